#pragma once
namespace fh {
// The purchase flow; the platform work grows it. Without a store nothing is initialized.
class Purchaser final {
public:
    Purchaser() = delete;
    static bool IsInitialized() { return false; }
    static void InitializePurchasing() { ++initializeCalls; }
    static inline int initializeCalls = 0;
};
}  // namespace fh
