#pragma once
// The skill book of a level. Removed colour pieces fill the skill meter (UpdateSkillPower, the
// removal layer's entry point); the level interface sends ActiveSkill each time it is full; the
// book then opens, drops the level's skill specials onto the board one skill every PlaceInterval,
// and closes. Which skill a level has comes from its skill probability list.
#include <any>
#include <cstdint>
#include <vector>

#include "core/scene/SceneSingleton.h"
#include "match3/ElementType.h"

namespace fh {

class Board;
class Cell;

// One skill entry: `num` times the special `boomType`. VH3Bomb stands for an area bomb and a column
// rocket side by side, DoubleFlyBomb for two bees side by side.
struct ActiveSkill {
    int num = 0;
    ElementType boomType = ElementType::None;
    ActiveSkill() = default;
    ActiveSkill(int n, ElementType t) : num(n), boomType(t) {}
};

// The skill panel's set-up record; nothing makes one yet.
struct InitSkillPanel {
    int num = 0;
    int type = 0;
    ElementType boomType = ElementType::None;
};

class SkillManager final : public SceneSingleton<SkillManager> {
public:
    static constexpr float BookTime = 1.0f;          // the book opens, and closes, in this long
    static constexpr float PlaceInterval = 0.2f;     // between two skills of one opening
    static constexpr float PowerFlySpeed = 9.0f;     // skill power flying to the book
    static constexpr float SpecialFlySpeed = 14.0f;  // a special flying from the book to its cell
    static constexpr float PlaceDelay = 0.2f;        // the landing cell's removal delay

    // Listens for ActiveSkill from here until destroyed.
    void OnStart() override;
    // Opens the book when a skill is asked for and none runs (not while the level is paused).
    void OnFrame() override;
    void OnDestroy() override;

    // Bus handler of ActiveSkill: one more skill to place.
    void ActiveSkill(std::uint32_t id, const std::any& arg);
    void OpenBook();
    // Places one skill's specials on the current board's free colour pieces.
    void Attack();
    void CloseBook();
    bool GetIsSkilling() const { return isSkilling; }

    int requestNum = 0;  // skills asked for and not yet placed
    bool isOpeningBook = false;
    bool isClosingBook = false;
    bool isSkilling = false;  // from the opening until the book has closed
    // What the book's picture shows, as the render queue plays the open and close messages.
    bool bookShownOpen = false;

    // The skill of a level: decided by the first colour whose entry is above 0 (none: no skill).
    static std::vector<fh::ActiveSkill> GetSkillInfo(const std::vector<int>& skillProbabilityList);
    // The running level's.
    static std::vector<fh::ActiveSkill> GetSkillInfo();
    // Feeds the meter for one removed piece: a colour whose entry is N sends 1/N once its flight to
    // the book has landed, so N pieces fill it. Installed as the removal layer's entry point.
    static void UpdateSkillPower(Board& board, int code, Cell* cell);

private:
    // Cells a special is flying to: the next skill of the opening leaves them alone.
    std::vector<const Cell*> landing_;
};

}  // namespace fh
