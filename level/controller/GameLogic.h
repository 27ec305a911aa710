#pragma once
// The level controller: loads the running level when its scene starts, builds its boards and
// shows them. Play itself grows here with the rules.
#include <functional>
#include <memory>
#include <vector>

#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "core/scene/SceneSingleton.h"
#include "host/routine.h"
#include "level/controller/LevelData.h"
#include "match3/ElementType.h"
#include "match3/GameLogicState.h"
#include "match3/RemoveCheckInfo.h"

namespace fh {

class Board;
class BoardView;
class Cell;

class GameLogic : public SceneSingleton<GameLogic>, public GameLogicState {
public:
    GameLogic();
    ~GameLogic() override;

    void OnWake() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    // ---- Input. The gate: the bus message PlayerCanPlay opens or closes touch input on pieces.
    void EnableOrDeEnablePlayerControll(std::uint32_t id, const std::any& canPlay);
    // Taps select a piece, swap it with a tapped neighbour or set a selected special off; a drag of
    // the selected piece is the piece's own. Runs every frame the level is not paused.
    void TapUpdate(float dt);
    // Drops the selection of `board` after 2 s of level time.
    host::Routine CancelCurrentTouchElem(Board* board);
    float pressClickCD = 0.1f;  // least time between two taps
    bool isTipEnable = false;
    bool isCanDoubleActiveBomb = true;
    host::RoutineHandle co;

    // ---- The step end: once the board has been still for StillTime, the step's bookkeeping runs
    // and input opens again.
    static constexpr float StillTime = 0.4f;
    void StepEndUpdate(float dt);
    void PlayerControlFinish(Board& board);
    bool isFinishStep = false;
    bool isDestroyAnyThing = false;

    // Boards sit this far apart along x, in the order of their records.
    static constexpr float BoardSpacing = 12.0f;
    // World units kept free at each side of the screen, and above and below for the interface.
    static constexpr float SideMargin = 0.3f;
    static constexpr float TopReserve = 2.2f;
    static constexpr float BottomReserve = 0.6f;

    // Loads the save's current level and builds its boards, once; false (logged) when it cannot be played.
    bool StartLevel();

    // Switches play to board `map` and slides the row of boards there over MapMoveTime; `arrived`
    // runs when it stands. An index outside the level is logged and ignored.
    void MoveMap(int map, std::function<void()> arrived = {});
    static constexpr float MapMoveTime = 2.0f;

    // The hint search and dead-board test: notes the highest special of the current area and offers
    // every swap with a neighbour to SetTipTarget; true (dead) when there is no special and no kept
    // candidate that makes something.
    bool isDie(Board& board);
    // Keeps the best candidate: a higher class, or the same class with a strictly higher weight.
    void SetTipTarget(const RemoveCheckInfo& info);
    // Reshuffles a dead board until it can be played, at most MaxRefresh times; false when it was
    // playable already.
    bool IsRefeshElementByInit(Board& board);
    static constexpr int MaxRefresh = 12;
    // The kept candidate of the last search, and the highest special it found.
    std::optional<RemoveCheckInfo> tipInfo;
    Element* bestBomb = nullptr;

    // The bus requests: move the current board to another area, or play another board.
    void MoveArea(std::uint32_t id, const std::any& info);
    void MoveMapRequest(std::uint32_t id, const std::any& info);

    // ---- The outcome of an attempt. The moves are counted by the rules; when the last one is used
    // with targets still open, the lose path waits for a still board and opens the lose dialog.
    void LoseAction();
    int continueNum = 0;  // how often the lose path ran in this attempt
    bool isLost = false;  // the lose dialog is up
    // The win bookkeeping: the level's coins (base plus the specials' values), scrolls and the
    // bank share, the next level, the life back, saved. Once per won level.
    void SettleAccounts(const std::vector<Cell*>& bombCells, const std::vector<ElementType>& bombTypes);
    bool settled = false;

    // ---- Hints, auto-play and the in-play reshuffle (their own source file).
    // Once per frame after the step end: the hint wait, and the developer auto-play.
    void HintUpdate(float dt);
    // Stops a running hint (bus handler of SwitchElement and DoubleClickSuccess).
    void StopTip(std::uint32_t id, const std::any& board);
    // Plays a candidate move unless the level is finished.
    void AutoMatch(const RemoveCheckInfo& info);
    // During play: reshuffles a dead board with its timed steps; true when it started one.
    bool IsRefeshElement(Board& board);
    float maxRefreshTime = 2.0f;
    float maxWaitTime = 2.0f;
    bool isGuiding = false;
    host::RoutineHandle coroutin;
    // Waits maxWaitTime of level time, then shows the move unless the level is finished.
    host::Routine TipShow(RemoveCheckInfo info);
    // The move to show or play from the last search: one that makes a special; else the board's best
    // special (tapped twice) over a plain match; else the plain match; else the special alone.
    std::optional<RemoveCheckInfo> ChooseTip();
    // The move last shown; a stop reaches the cells of its pieces.
    std::optional<RemoveCheckInfo> EffectTipTarget;
    // The in-play reshuffle: input closes, the pieces gather for RefreshGatherTime, the board is
    // reshuffled (at most MaxRefresh times), and input opens RefreshReturnTime later.
    static constexpr float RefreshGatherTime = 0.6f;
    static constexpr float RefreshReturnTime = 0.3f;
    // StopTip on the bus messages SwitchElement and DoubleClickSuccess; registering again is harmless.
    void RegisterHintHandlers();
    void UnregisterHintHandlers();

    // ---- The per-level report (its own source file). finishIndex: 1 won, 2 lost or quit, 3 quit and
    // the retry dialog left without playing.
    // Starts SendAnalyticsData on this controller; the report ends with the level scene.
    // saveRecord false: the caller writes the record itself right after, with the reset counters.
    void StartAnalyticsIEnumerator(int finishIndex, bool saveRecord = true);
    // Builds the attempt's report line, resets the attempt's and the record's booster counters,
    // posts the line to the level-report address and queues it unless the reply is exactly "success".
    host::Routine SendAnalyticsData(int finishIndex, bool saveRecord = true);
    // Adds a report to "/levelData.txt".
    static void SendAnalyticsDataFailSave(const std::string& savaData);
    // The report line of this attempt for the given duration in seconds; reads, changes nothing.
    std::string AnalyticsDataLine(int finishIndex, int duration) const;
    // Local seconds since 0001-01-01 with the high bits dropped, the unit of LevelStartTime.
    static int AnalyticsNowSeconds();

    std::vector<std::unique_ptr<Board>> boardArray;
    std::vector<BoardView*> boardViews;  // one per board, same order
    Board* currentBoard = nullptr;
    int currMap = 0;
    host::Object* BoardParent = nullptr;
    bool levelLoaded = false;

protected:
    void OnMoveCountChanged() override;

private:
    void FitToScreen();
    bool startTried = false;
};

}  // namespace fh
