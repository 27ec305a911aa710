#include "core/save/SaveFormat.h"

namespace fh {

std::vector<std::uint8_t> SerializeUserData(const UserData& data) { return nrbf::Encode(data); }

std::vector<std::uint8_t> SerializeVersionInfo(const VersionInfo& info) { return nrbf::Encode(info); }

SaveStatus DeserializeUserData(std::span<const std::uint8_t> bytes, UserData& out) { return nrbf::Decode(bytes, out); }

SaveStatus DeserializeVersionInfo(std::span<const std::uint8_t> bytes, VersionInfo& out) {
    return nrbf::Decode(bytes, out);
}

}  // namespace fh
