#pragma once
// The save files' object-graph format. These names are written into every save file and are read back
// by them; they are part of the file format and must never change:
//
//   library of the game's records   "Quillfen.GameEngine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"
//     UserData        "Quillfen.GameEngine.Common.UserData"        (the root of "GameData.dat")
//     ItemUnlockInfo  "Quillfen.GameEngine.Common.ItemUnlockInfo"
//     PositionInfo    "PositionInfo"
//     RotationInfo    "RotationInfo"
//     VersionInfo     "VersionInfo"                                (the root of "VersionData.dat")
//     ShopConfigData  "ShopConfigData"
//     DropType        "DropType"                                   (enumeration, member value__)
//   library of the platform types   "Quillfen.Platform, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"
//     SystemLanguage  "Quillfen.Platform.SystemLanguage"           (enumeration, member value__)
//   lists: the core library's generic list (a system class, members _items, _size, _version), e.g.
//     "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral,
//     PublicKeyToken=b77a5c561934e089]]" "System.Collections.Generic.List`1[[Quillfen.GameEngine.Common.ItemUnlockInfo,
//     Quillfen.GameEngine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]"
//   and likewise System.String, System.Boolean, DropType, PositionInfo and RotationInfo.
//
// Members are the records' fields under their own names in declaration order; see NrbfMapping.h for
// how each field type is written.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/save/NrbfMapping.h"
#include "core/save/SaveStatus.h"
#include "core/save/UserData.h"

namespace fh {

inline constexpr std::string_view kGameLibrary =
    "Quillfen.GameEngine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kPlatformLibrary =
    "Quillfen.Platform, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// The plain text of the two save files.
std::vector<std::uint8_t> SerializeUserData(const UserData& data);
std::vector<std::uint8_t> SerializeVersionInfo(const VersionInfo& info);
// Never throw; on failure the record is left as it was and the status says what is wrong and where.
// A member read other than it stood (a fixed array of another length, cut or padded) is told in
// `notes`, one line a member.
SaveStatus DeserializeUserData(std::span<const std::uint8_t> bytes, UserData& out,
                               std::vector<std::string>* notes = nullptr);
SaveStatus DeserializeVersionInfo(std::span<const std::uint8_t> bytes, VersionInfo& out,
                                  std::vector<std::string>* notes = nullptr);

}  // namespace fh

namespace fh::nrbf {

template <>
struct SaveType<UserData> {
    static constexpr std::string_view Name = "Quillfen.GameEngine.Common.UserData";
    static constexpr std::string_view Library = kGameLibrary;
    static UserData Blank() { return UserData::Blank(); }
};
template <>
struct SaveType<ItemUnlockInfo> {
    static constexpr std::string_view Name = "Quillfen.GameEngine.Common.ItemUnlockInfo";
    static constexpr std::string_view Library = kGameLibrary;
};
template <>
struct SaveType<PositionInfo> {
    static constexpr std::string_view Name = "PositionInfo";
    static constexpr std::string_view Library = kGameLibrary;
};
template <>
struct SaveType<RotationInfo> {
    static constexpr std::string_view Name = "RotationInfo";
    static constexpr std::string_view Library = kGameLibrary;
};
template <>
struct SaveType<VersionInfo> {
    static constexpr std::string_view Name = "VersionInfo";
    static constexpr std::string_view Library = kGameLibrary;
    static VersionInfo Blank() { return VersionInfo::Blank(); }
};
template <>
struct SaveType<ShopConfigData> {
    static constexpr std::string_view Name = "ShopConfigData";
    static constexpr std::string_view Library = kGameLibrary;
};
template <>
struct SaveType<DropType> {
    static constexpr std::string_view Name = "DropType";
    static constexpr std::string_view Library = kGameLibrary;
};
template <>
struct SaveType<SystemLanguage> {
    static constexpr std::string_view Name = "Quillfen.Platform.SystemLanguage";
    static constexpr std::string_view Library = kPlatformLibrary;
};

}  // namespace fh::nrbf
