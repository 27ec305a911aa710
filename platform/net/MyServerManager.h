#pragma once
// Uploads the castle's and the cat's names after the player renames them. Names are not queued:
// one that does not arrive is lost.
#include <string>

#include "core/scene/SceneSingleton.h"
#include "host/routine.h"

namespace fh {

class MyServerManager final : public SceneSingleton<MyServerManager> {
public:
    // Unless the castle still has its default name in the current language: posts
    // "FernhallowAnalyticsAndroid|" + the name as the field "data" to the castle-name address.
    void SendCastleNameData();
    // The same for the cat's name and the cat-name address.
    void SendCatNameData();

    static constexpr const char* NamePrefix = "FernhallowAnalyticsAndroid|";

private:
    host::Routine SendNameDataIEnumerator(std::string data, std::string address);
};

}  // namespace fh
