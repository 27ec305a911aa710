#pragma once
// Small helpers of the content readers: positions written as text, weighted random choice.
#include <map>
#include <optional>
#include <string>

#include "host/math.h"

namespace fh {

class MathTool final {
public:
    MathTool() = delete;

    // "(1.5,2,-3)" or "1.5,2,-3": every "(" and ")" is dropped, the rest split at ',' and the first
    // three parts read as decimals with a point (blanks around a part allowed). Fewer than three
    // parts, or a part that is not a number, is reported as a content error of `source` (the file
    // the text came from, when the caller knows it) and gives nothing.
    static std::optional<host::Vec3> GetVec3ByString(const std::string& str, const std::string& source = {});

    // A key drawn with probability weight / total, using the game's one random source. Keys of
    // weight 0 or less are never drawn; an empty map, or one without a positive weight, gives "None".
    static std::string GetRandomKeyFromWeightDict(const std::map<std::string, int>& dict);
};

}  // namespace fh
