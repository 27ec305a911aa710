#pragma once
// The chapter-reward dialog; the chapters' work grows it (the reward itself, its collection). For now
// it holds the reward box, where the bar's chapter-reward flight ends.
//
// Template setting: "boxImage" (a path below the dialog, to an image).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/dialog/BaseUI.h"
#include "core/scene/SceneSingleton.h"
#include "host/ref.h"

namespace host {
class UiImage;
}

namespace fh {

class StageRewardDlg : public SceneSingleton<StageRewardDlg, BaseDialog> {
public:
    host::Ref<host::UiImage> boxImage;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

private:
    std::string boxImagePath_;
};

}  // namespace fh
