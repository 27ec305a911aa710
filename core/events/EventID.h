/*
 * Names three event ids, held as text rather than as numbers.
 */
#pragma once
namespace fh {
struct EventID {
    static constexpr const char* UserDataChanged = "1000";
    static constexpr const char* CloseDialog = "1001";
    static constexpr const char* NextLevel = "1002";
};
}  // namespace fh
