#pragma once
// The outcome of a save-file operation: success, or a text saying what went wrong and where.
#include <string>
#include <utility>

namespace fh {

class [[nodiscard]] SaveStatus {
public:
    SaveStatus() = default;
    static SaveStatus Fail(std::string what) {
        SaveStatus s;
        s.error_ = what.empty() ? std::string("unknown error") : std::move(what);
        return s;
    }

    bool ok() const { return error_.empty(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
};

}  // namespace fh
