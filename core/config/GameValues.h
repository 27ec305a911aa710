#pragma once
// An old settings record that stayed in the code base; nothing creates or reads it.
#include <string>

namespace fh {

struct GameValues {
    double version = 0;
    bool showVideo = true;
    int totalCoins = 0;
    float musicVolume = 1.0f;
    std::string randomText = "Random Text";
};

}  // namespace fh
