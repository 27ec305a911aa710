/*
 * Binds the two root records of the save files to the nrbf encoder and decoder: callers get one
 * plain function per record and direction, and the argument's type selects the record.
 */
#include "core/save/SaveFormat.h"

namespace fh {

std::vector<std::uint8_t> SerializeUserData(const UserData& data) { return nrbf::Encode(data); }

std::vector<std::uint8_t> SerializeVersionInfo(const VersionInfo& info) { return nrbf::Encode(info); }

SaveStatus DeserializeUserData(std::span<const std::uint8_t> bytes, UserData& out, std::vector<std::string>* notes) {
    return nrbf::Decode(bytes, out, notes);
}

SaveStatus DeserializeVersionInfo(std::span<const std::uint8_t> bytes, VersionInfo& out,
                                  std::vector<std::string>* notes) {
    return nrbf::Decode(bytes, out, notes);
}

}  // namespace fh
