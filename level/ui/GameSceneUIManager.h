#pragma once
// The level interface: the level and moves shown, the target counters, the coin counter, the skill
// meter, and where collected pieces, coins and skill power fly to. `Instance` is set while the
// level interface is up. Its pictures are placeholders until the level's art is in.
#include <any>
#include <cstdint>
#include <vector>

#include "core/scene/SceneSingleton.h"
#include "host/math.h"
#include "match3/DropType.h"

namespace host {
class Object;
class UiText;
class UiImage;
class ClipPlayer;
}  // namespace host

namespace fh {

class GameSceneUIManager : public SceneSingleton<GameSceneUIManager> {
public:
    void OnWake() override;
    void OnDestroy() override;

    // Builds the target panel for the level's target id list (0, then the target slots), once the
    // level's boards stand. The level file's counts for grass and clouds only mark those targets:
    // here they take the real totals, in both target lists.
    void InitTargetInfo(const std::vector<int>& tarIDArray);

    void SetLevelText(int level);  // "Lv." and the level
    void SetMoveText(int moves);   // the number, 0 for a negative value
    // Refreshes every target counter from the level's shown counts; true when all are 0 or below.
    bool UpdateTargetNum();
    // World position of the target icon at position `index` of the controller's target id list.
    host::Vec3 GetCollectEndPos(int index) const;
    // Where coins fly to: the coin counter, or a fixed point above the board while it is missing.
    host::Vec3 GetGoldEndPos() const;
    // Adds to the coins shown during the level; display only.
    void UpdateCoinNumInGameScene(int amount);
    // At the level end the coin and scroll counters show in place of the targets.
    void ActiveCoinAndBookGrid(bool active);
    void setIsCanSkipFinish(bool can);
    bool isCanSkipFinish() const { return canSkipFinish_; }
    host::Vec3 GetSkillCollectEndPos() const;
    // The skill meter: a value of 1 or more wraps to its remainder and sets the skill off.
    void AddSkillPower(std::uint32_t id, const std::any& power);
    // The in-level boosters follow input; never after the level has finished.
    void EnableOrDeEnablePlayerControll(std::uint32_t id, const std::any& canPlay);
    // Refreshes the in-level booster buttons (none yet in this interface).
    void ShowItem() {}
    // The skill meter for the running level: hidden when the level has no skill, else empty.
    void InitSkillPanel();
    // The skill book's clip player (clips "shu" to open, "shu 2" to close): the one on the interface's
    // object named "Book", or null when there is none.
    host::ClipPlayer* AnimBook() const;
    // An in-level tool was used (or given up): it is disarmed.
    void DropUsed(DropType type, bool isSuccessful);

    float skillPower = 0;
    int coinNum = 0;
    bool boostersInteractable = false;
    host::Object* moveText = nullptr;
    host::Object* coinCounter = nullptr;
    host::Object* SkillRoot = nullptr;
    host::Object* flyBombStartFlyPos = nullptr;
    host::Object* VHBombStartFlyPos = nullptr;
    host::Object* AreaBombStartFlyPos = nullptr;
    host::Object* ColorBombStartFlyPos = nullptr;

    // The piece code drawn for a target id (slot + 1); 0 for none.
    static int TargetPieceCode(int targetId);

private:
    host::Vec3 WorldOf(const host::Object* o) const;
    host::Object* ui_ = nullptr;
    host::Object* targetRow_ = nullptr;
    host::Object* coinGrid_ = nullptr;
    host::UiImage* skillBar_ = nullptr;
    std::vector<host::UiText*> targetTexts_;  // by position in the target id list, from 1
    std::vector<host::Object*> targetIcons_;
    bool canSkipFinish_ = false;
};

}  // namespace fh
