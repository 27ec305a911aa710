#include "core/config/PlayGameData.h"

namespace fh {

PlayGameData::PlayGameData() {
    // Colours and butterflies are plain; specials are never worth aiming at; a jewel is never a
    // target of its own; obstacles weigh more the harder they are.
    for (int colour = 1; colour <= 7; ++colour) WeightDic[colour] = 1;
    WeightDic[23] = 1;
    for (int special = 10; special <= 14; ++special) WeightDic[special] = 0;
    WeightDic[22] = -151;
    WeightDic[21] = 18;
    for (int stage = 0; stage < 5; ++stage) WeightDic[31 + stage] = 7 + stage;   // boxes
    for (int stage = 0; stage < 4; ++stage) WeightDic[71 + stage] = 12 + stage;  // buttons
    WeightDic[51] = 22;
    WeightDic[52] = 21;
    WeightDic[61] = 19;
    WeightDic[62] = 20;
    for (int stage = 0; stage < 3; ++stage) WeightDic[41 + stage] = 24 + stage;            // clouds
    for (int stage = 0; stage < 4; ++stage) WeightDic[10000 + 1000 * stage] = 13 + stage;  // brambles
    for (int stage = 0; stage < 5; ++stage) WeightDic[20000 + 1000 * stage] = 13 + stage;  // honey

    // Each streak level adds one more special: area bomb, row rocket, bee, colour bomb.
    const int specials[] = {13, 11, 10, 14};
    ComboReward[0] = {};
    for (int streak = 1; streak <= 4; ++streak) {
        ComboReward[streak] = ComboReward[streak - 1];
        ComboReward[streak].push_back(Combo(specials[streak - 1], 1));
    }
    Init();
}

void PlayGameData::Init() { gameConfig = DemoConfig::Load("Config/GameConfig/DemoConfig"); }

int PlayGameData::PieceWeight(const std::map<int, int>& weights, int code, bool isOpenTarget) {
    auto it = weights.find(code);
    const int base = it == weights.end() ? -1 : it->second;
    return isOpenTarget ? base + TargetWeight : base;
}

}  // namespace fh
