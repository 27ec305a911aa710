#pragma once
// The in-level guide: on the player's newest level, if it is one of the guided ones, each time the
// board is at rest and input opens it shows the next step of the level's script: the mask with a
// hole over the cells to use, the hand demonstrating the move, the character's tip bubble and a small
// picture of what the move makes. The player's move (or tool) hides the step; the next one comes
// when the board rests again. Nothing is saved: every attempt shows the guide from its first step.
//
// Its own canvas above the level interface; the settings name each part by a path below the
// guide's object (defaults in Guide.cpp).
#include <any>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/events/MessageDispatcher.h"
#include "core/scene/SceneSingleton.h"
#include "host/math.h"
#include "host/tween.h"
#include "level/tutorial/GuideScripts.h"

namespace host {
class Canvas;
class Object;
class UiImage;
}  // namespace host

namespace fh {

class Board;
class GuideMask;
class LocalizationText;

class Guide final : public SceneSingleton<Guide> {
public:
    static constexpr int kAnchorCount = 24;
    static constexpr float kHalfCell = 0.39f;
    static constexpr float kTipScale = 135.0f;  // the obstacle animation under SkillRoot

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    // The start: only on the newest level, and on a guided one it listens from here on.
    void OnStart() override;
    void OnDestroy() override;

    // ---- Message handlers.
    void StartGuide(std::uint32_t id, const std::any& arg);
    void PauseGuide(std::uint32_t id, const std::any& arg);
    void ActiveGuideListener(std::uint32_t id, const std::any& arg);
    void StopGuide();
    // The close control's action.
    void Pause();

    // ---- The mask, in canvas units from the lower-left corner.
    // Each cell's square, each followed by the outer ring; none: the whole canvas is blocked.
    void ShowGuidMask(const std::vector<guide::GuideCell>& cells);
    // One outline of screen points (none: the whole canvas is blocked), the outer ring appended.
    void ShowGuidMask(std::vector<host::Vec2> points);
    // The shared tip: the endless hand loop from handStartPos through each end point in turn, the
    // bubble at anchor textPosIndex with its key, the picture at the hand's start, the hole posList.
    // Points are world points of the board.
    void GeneralTip(host::Vec3 handStartPos, std::vector<host::Vec2> posList, const std::string& tipTextKey,
                    int textPosIndex, host::Object* tipArea, const std::vector<host::Vec3>& handEndPos, bool isLeft);
    // The tool buttons for a tool step: the mask takes interface taps exactly when not active.
    void GuideDropSetting(int index, bool isActive);

    // Whether the live mask covers a canvas point: the board's hit test finds the mask there.
    static bool MaskCoversBoardAt(host::Vec2 canvasPoint);

    int Step() const { return _Step; }
    void SetStep(int s) { _Step = s; }

    // ---- Outlines the scripts build, as screen points (canvas units before the rates).
    std::vector<host::Vec2> CellOutline(host::Vec3 centre) const;
    std::vector<host::Vec2> PairOutline(host::Vec3 a, host::Vec3 b) const;
    std::vector<host::Vec2> CrossOutline(host::Vec3 centre) const;
    host::Vec2 ScreenOf(host::Vec3 world) const;

    // The scene's parts.
    GuideMask* collider = nullptr;
    host::Object* hand = nullptr;
    host::UiImage* handImage = nullptr;
    host::Object* TipArea = nullptr;
    host::Object* TipText = nullptr;
    host::Object* Role = nullptr;
    host::Object* RoleLeftPos = nullptr;
    host::Object* RoleRightPos = nullptr;
    host::Object* TextLeftPos = nullptr;
    host::Object* TextRightPos = nullptr;
    host::Object* TargetTip = nullptr;
    host::Object* StepNumTip = nullptr;
    host::Object* standard = nullptr;
    host::Object* oneCell = nullptr;
    host::Object* flybomb = nullptr;
    host::Object* flybomb2 = nullptr;
    host::Object* areabomb = nullptr;
    host::Object* colorbomb = nullptr;
    host::Object* twoCell = nullptr;
    host::Object* vhbomb = nullptr;
    host::Object* dropTipSpoon = nullptr;
    host::Object* dropTipHammar = nullptr;
    host::Object* dropTipGlove = nullptr;
    host::Object* szTip = nullptr;
    host::Object* skillTip = nullptr;
    LocalizationText* skillTipText = nullptr;
    host::Object* SkillRoot = nullptr;
    host::Object* closeControl = nullptr;
    std::vector<host::Object*> TextAreaPos;
    host::Canvas* canvas = nullptr;

    float halfX = kHalfCell;
    float halfy = kHalfCell;
    float height = 0;
    float width = 0;
    float widthRate = 1;
    float heightRate = 1;
    float scaleFactor = 1;
    int level = 0;
    host::SequencePtr seq;
    MessageHandler handler;

    // The board-tip object or highlight a script names by field name; null when unknown.
    host::Object* TipObject(const std::string& name) const;
    // The language key of a step's text.
    std::string TipKey(int keyNumber) const { return "guide_" + std::to_string(level) + "_" + std::to_string(keyNumber); }

private:
    void RunStep(int step);
    bool RunBoardStep(int step, const guide::BoardStep& s, bool direct);
    void RunLevel1Tips();
    void RunToolStep(const guide::ToolScript& t);
    void RunObstacleStep(const std::string& templatePath);
    // The board's world point of a script cell; false (the guide stops, logged) when the board has
    // no such cell.
    bool CellWorld(int step, guide::GuideCell c, host::Vec3& out);
    void CheckSpecial(int step, guide::GuideCell c);
    // The step's hole as screen points.
    std::vector<host::Vec2> HoleOf(const guide::BoardStep& s, host::Vec3 from, const std::vector<host::Vec3>& to) const;
    // Level 1's moves: the same loop without the head move and without the scale reset.
    void DirectTip(host::Vec3 from, host::Vec3 to, const std::vector<host::Vec2>& hole, const std::string& key,
                   int anchor, host::Object* picture);
    void ShowTipArea(int anchor, bool isLeft, const std::string& key);
    void PlacePicture(host::Object* picture, host::Vec3 world, const std::vector<host::Vec2>&);
    void AppendPress(host::Vec3 end);
    host::SequencePtr NewLoop();
    void KillLoop();
    host::Vec3 OnGuide(host::Vec3 world) const;  // a board point in the guide canvas's space
    void Register();
    std::vector<host::Vec2> Ring() const;

    int _Step = 0;
    bool listening_ = false;
    std::vector<std::string> paths_;
};

}  // namespace fh
