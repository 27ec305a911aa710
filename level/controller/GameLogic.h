#pragma once
// The level controller: loads the running level when its scene starts, builds its boards, shows
// them on the start tour and opens the target notice; when the notice closes the start pieces are
// placed and play begins. It holds the running attempt's state that the rules, the interface and the
// level dialogs read and write.
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/config/Combo.h"
#include "core/scene/SceneSingleton.h"
#include "host/object.h"
#include "host/routine.h"
#include "level/controller/LevelData.h"
#include "level/controller/LevelFile.h"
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

    // Wake: becomes Instance and loads the board template. Start: the level is read and its boards
    // built (StartLevel); the start tour follows a second later.
    // Scene settings: "yifener", the path of the double-bee effect.
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnStart() override;
    // Key A (developer runs), then nothing while the level is paused; the step end, auto-play and
    // the hint timer, and last the taps.
    void OnFrame() override;
    void OnDestroy() override;

    // ---- The start. Reads the save's current level, takes the boosters chosen for it over, builds
    // its boards from GameTemplate and queues the start tour; once. False (logged) when the level
    // cannot be played: no board is built and the tour never runs.
    bool StartLevel();
    // The level read into levelData (an override file first), then the difficulty help; false when
    // it cannot be read.
    bool LoadSaveData();
    // The start tour, a second after the start: a level of several boards pans across them, a board
    // of several areas scrolls through them; then Init.
    void StartTour();
    // Opens the target notice with tarIDArray and only then starts hearing the level's messages.
    void Init();
    // Whether the start tour still runs (every area of every board is drawn meanwhile).
    bool IsTouring() const { return touring_; }
    // The ten handlers of the level's dispatcher messages; removed when the controller goes.
    void RegisterMessageHandlers();
    void UnRegisterMessageHandlers();
    // Back to the start of the attempt without reading the level again.
    void ResetGame();

    // Seconds before the start tour, and how long each leg of it takes.
    static constexpr float TourDelay = 1.0f;
    static constexpr float MapTourTime = 2.0f;
    static constexpr float AreaTourStepTime = 2.0f;

    // Board template, loaded when the controller wakes.
    std::optional<nlohmann::json> GameTemplate;
    static constexpr const char* GameTemplatePath = "Prefabs/GameScene/Game";
    // The double-bee effect of the level scene, shown when that booster starts the level.
    host::Object* yifener = nullptr;

    // The booster hand-over of the pre-level dialog, taken over at start and placed by GameStart.
    bool CreateAreabomb = false;
    bool CreateColorBomb = false;
    bool CreateAreabomb2 = false;
    bool CreateColorBomb2 = false;

    // ---- The start pieces (when the notice closes) and the start of play.
    // Places the win-streak reward and the pre-level boosters, then opens input after a moment.
    void GameStart(std::uint32_t id, const std::any& arg);
    // Opens the input gate.
    void StartLogic();
    // The start pieces of this attempt: the streak reward while a streak runs, then the boosters;
    // consumes the booster flags and records them in boosterUsageData.
    std::vector<Combo> TakeStartPieces();
    static constexpr float StartPieceDelay = 1.0f;
    static constexpr float DoubleBeeDelay = 3.0f;

    // ---- The difficulty help: on some repeated attempts at a level up to 100, the colours still
    // wanted spawn more often. `n` is the attempt number (GlobalVariables::ChallenageNum).
    void AdjustHard(int n);
    int AdjustNum = 2;
    // Grade (hard 0..2) -> the attempts that get the help: levels up to 20, 21 to 40, above 40.
    const std::map<int, std::array<int, 4>> hardDic1{{0, {1, 2, 3, 4}}, {1, {2, 3, 4, 5}}, {2, {3, 4, 5, 6}}};
    const std::map<int, std::array<int, 4>> hardDic2{{0, {2, 3, 4, 5}}, {1, {4, 5, 6, 7}}, {2, {6, 7, 8, 9}}};
    const std::map<int, std::array<int, 4>> hardDic3{{0, {3, 4, 5, 6}}, {1, {6, 7, 8, 9}}, {2, {9, 10, 11, 12}}};
    static constexpr int HelpedLevels = LevelFile::kHelpedLevels;

    // ---- Input. The gate: the bus message PlayerCanPlay opens or closes touch input on pieces.
    void EnableOrDeEnablePlayerControll(std::uint32_t id, const std::any& canPlay);
    // Taps select a piece, swap it with a tapped neighbour, set a selected special off or apply the
    // armed hammer or spoon; a drag of the selected piece is the piece's own. Runs every frame the
    // level is not paused.
    void TapUpdate(float dt);
    // Drops the selection of `board` after 2 s of level time.
    host::Routine CancelCurrentTouchElem(Board* board);
    // The back key in a level: gives an armed tool up, else asks whether to quit. Registered for no
    // message.
    void PressEsc(std::uint32_t id, const std::any& arg);
    // An in-level tool's outcome, handed to the interface.
    void DropUsed(DropType type, bool isSuccessful) override;
    // Level seconds between a tool's tap and its blow.
    static constexpr float ToolHitTime = 0.9f;
    static constexpr float SpoonRemoveDelay = 0.2f;
    float pressClickCD = 0.1f;  // least time between two taps
    // Hints follow the gate, and start shut: a hint chosen during the start tour or the notice would
    // use the board's only candidate up, leaving the first move without one (and auto-play stuck).
    bool isTipEnable = false;
    bool isCanDoubleActiveBomb = true;
    host::RoutineHandle co;

    // ---- The step end: once the board has been still for StillTime, the step's bookkeeping runs
    // and input opens again.
    static constexpr float StillTime = 0.4f;
    void StepEndUpdate(float dt);
    void PlayerControlFinish(Board& board);
    bool isFinishStep = true;
    bool isDestroyAnyThing = false;

    // Boards sit this far apart along x, in the order of their records.
    static constexpr float BoardSpacing = 12.0f;
    // World units kept free at each side of the screen, and above and below for the interface.
    static constexpr float SideMargin = 0.3f;
    static constexpr float TopReserve = 2.2f;
    static constexpr float BottomReserve = 0.6f;
    // What the interface covers for good at the top (moves, targets, the skill meter) and at the
    // bottom (the tools): a board never reaches under either, shrinking to fit between them if tall.
    static constexpr float InterfaceTop = 3.1f;
    static constexpr float InterfaceBottom = 1.95f;

    // Switches play to board `map` and slides the row of boards BoardSpacing per index from
    // `oldIndex` (CurrentMap: the board in play) over MapMoveTime; `arrived` runs when it stands.
    // `asking` is the board whose step asked for it (the board in play when none). An index outside
    // the level is logged and ignored.
    static constexpr int CurrentMap = 9999;
    void MoveMap(int map, std::function<void()> arrived = {}, int oldIndex = CurrentMap, Board* asking = nullptr);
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
    // The kept candidate of the last search; storing one also keeps it as EffectTipTarget.
    const std::optional<RemoveCheckInfo>& tipTarget() const { return _tipTarget; }
    void setTipTarget(std::optional<RemoveCheckInfo> info);
    // The highest special the last search found; storing one also keeps it as EffectTipBomb.
    Element* Bomb() const { return _bomb; }
    void setBomb(Element* piece);
    // The last special hinted, kept to stop its hint.
    Element* EffectTipBomb = nullptr;

    // The bus requests: move the current board to another area, or play another board.
    void MoveArea(std::uint32_t id, const std::any& info);
    void MoveMapRequest(std::uint32_t id, const std::any& info);
    // Follows the jewel to the area that holds it (jewel messages): the highest area whose window
    // holds the board's first jewel, unless it stands in the current area and not in the next; with
    // no jewel left while jewels are still wanted, back to area 0.
    void TryToMoveCamera(std::uint32_t id, const std::any& board);
    // The level is won and its bonus is over: the level pauses and input closes, the next level starts
    // at attempt 0 with its own weights, the board fades out and, WinDialogDelay later (on the general
    // list, so while paused), the boards are hidden, every dialog closes and the win dialog opens.
    void GameEnd(std::uint32_t id, const std::any& arg);
    static constexpr float BoardFadeTime = 0.5f;   // sprites
    static constexpr float EffectFadeTime = 0.3f;  // materials' "_TintColor" or "_Color"
    static constexpr float WinDialogDelay = 0.35f;

    // ---- The outcome of an attempt. The moves are counted by the rules; when the last one is used
    // with targets still open, the lose path waits for a still board and opens the lose dialog.
    void LoseAction();
    // Out of lives at this level: told once per save record (and saved).
    static void ReportOutOfLives();
    int continueNum = 0;  // how often the lose path ran in this attempt
    bool isLost = false;  // the lose dialog has opened in this attempt
    // The win bookkeeping: the level's coins (base plus the specials' values), scrolls and the
    // bank share, the next level, the life back, saved. Once per won level.
    void SettleAccounts(const std::vector<Cell*>& bombCells, const std::vector<ElementType>& bombTypes);
    bool settled = false;
    // The player's coins, scrolls and bank coins just before the win settlement.
    int initCoinsNum = 0;
    int initScrollNum = 0;
    int initBankNum = 0;
    int DropUseNum = 0;          // in-level tools used in this attempt
    int watchVideoAddMoves = 0;  // the interface's moves-by-video offer
    int watchVideoContinue = 0;  // video continues taken in this attempt
    // The stars of the won level: 3, or 2 when moves were added.
    int stars = 0;
    // Cells a fish swam out of during the current swim: true when it was left without a piece,
    // false when the piece the fish swapped with moved in. A cell recorded again keeps the later
    // record, which is what it holds at the end.
    std::map<Cell*, bool> MovedFishCell;

    // ---- Conveyor belts and fish (their own source file), once per step with a spent move.
    // Every belt carries the pieces of both layers on it one cell on; the board counts as moving
    // until the end check, BeltCheckTime after the start.
    void StartTransporter(Board& board);
    // Every fish that may still swim starts towards its cat.
    void StartFindFish(Board& board);
    // One swim step of `fish`: a swap with the piece ahead, or a hit on the top layer ahead.
    void MoveFinsh(Board& board, Element* fish);
    // The end of a swim: cells left without a piece are cleared, the pieces the fish swapped with
    // are tested for matches and falls.
    void FinishFishSwim(Board& board);
    static constexpr float BeltStepTime = 0.36f;
    static constexpr float BeltScrollTime = 0.31f;  // the tracks scroll until then
    static constexpr float BeltCheckTime = 0.41f;
    static constexpr float BeltSoundGap = 0.1f;
    static constexpr float FishStepTime = 0.2f;
    static constexpr float FishRetryTime = 0.1f;
    static constexpr float FishEndTime = 0.23f;

    // ---- Hints, auto-play and the in-play reshuffle (their own source file).
    // Once per frame after the step end: the hint wait, and the developer auto-play.
    void HintUpdate(float dt);
    // Stops a running hint and its look on the cells of the last hinted move and special (bus
    // handler of SwitchElement and DoubleClickSuccess).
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
    // The move last picked; a stop reaches the cells of its pieces.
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
    // The current board's pieces and effects fade out (GameEnd).
    void FadeOutBoard();
    // Builds board record `index` from GameTemplate under BoardParent; false (logged) when it cannot.
    bool BuildBoard(int index);
    void EndTour();
    // The armed hammer or spoon falls on `cell`.
    void UseTool(Board& board, Cell& cell);
    bool startTried = false;
    bool gameEnded_ = false;
    bool touring_ = false;
    bool mapTour_ = false;
    float boardsHomeX_ = 0;  // where BoardParent stands with the first board in view
    bool handlersRegistered_ = false;
    std::string yifenerPath_;
    bool autoSearchPending_ = false;  // input opened since auto-play last looked for a move
    std::optional<RemoveCheckInfo> _tipTarget;
    Element* _bomb = nullptr;
    std::weak_ptr<host::AliveToken> effectTipBombAlive_;
};

}  // namespace fh
