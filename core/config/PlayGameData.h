#pragma once
// Gameplay tuning shared by every level: the piece weights, the win-streak rewards and the
// tuning record, made once on first use.
#include <map>
#include <vector>

#include "core/config/Combo.h"
#include "core/config/DemoConfig.h"
#include "core/events/Singleton.h"

namespace fh {

class PlayGameData final : public Singleton<PlayGameData> {
public:
    DemoConfig gameConfig;
    // Piece code -> weight. Ranks hint candidates and bee targets; each level copies it.
    std::map<int, int> WeightDic;
    // Win-streak count 0..4 -> the specials placed on the board when a level starts.
    std::map<int, std::vector<Combo>> ComboReward;

    // Loads the tuning record ("Config/GameConfig/DemoConfig").
    void Init();

    // Bonus a piece gets while it still counts for an unfinished target of the level.
    static constexpr int TargetWeight = 150;
    // The weight of a piece in `weights` (a level's copy of WeightDic): its entry, -1 without one,
    // plus TargetWeight while it is an open target.
    static int PieceWeight(const std::map<int, int>& weights, int code, bool isOpenTarget);

private:
    friend class Singleton<PlayGameData>;
    PlayGameData();
};

}  // namespace fh
