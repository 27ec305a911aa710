#pragma once
namespace fh {
// The configured upload addresses (the uploads grow this); the flag that the game's backend answered.
struct NetworkConfig {
    static inline bool isSuccessfulGetDataFromService = false;
};
}  // namespace fh
