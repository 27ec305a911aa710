#pragma once
// The cloud copy of the save record: a JSON object with one member per field of UserData, named as
// the fields. Reading is strict about types and never throws.
#include <string>

#include "core/save/UserData.h"

namespace fh {

class UserDataJson final {
public:
    UserDataJson() = delete;
    static std::string ToText(const UserData& data);
    // Members that are missing keep their blank values; a member of the wrong type fails the read
    // and `error` names it.
    static bool FromText(const std::string& text, UserData& out, std::string& error);
};

}  // namespace fh
