// The level controller's start: the level read and its boards built, the start tour, the target
// notice, the start pieces and the difficulty help.
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>

#include "core/audio/AudioManager.h"
#include "core/config/GameConfig.h"
#include "core/config/PlayGameData.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/events/Timer.h"
#include "core/loop/UpdateManager.h"
#include "core/pool/PoolManager.h"
#include "host/engine.h"
#include "host/resources.h"
#include "host/templates.h"
#include "level/controller/GameLogic.h"
#include "level/controller/LevelFile.h"
#include "level/render/BoardView.h"
#include "level/ui/GameSceneUIManager.h"
#include "match3/AreaMoveTool.h"
#include "match3/Board.h"
#include "match3/LogicMessageEvent.h"
#include "match3/ProcessTool.h"

namespace fh {

namespace {

void PlayEffect(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect(name, false, 1.0f);
}

// Takes the pre-level dialog's boosters for this level; the hand-over is reset for the next one.
void TakeBoosters(GameLogic& logic) {
    const GameConfig::HandOver h = GameConfig::TakeHandOver();
    logic.BeeLevel = h.BeeLevel;
    logic.CreateAreabomb = h.CreateOneAreaBoom;
    logic.CreateColorBomb = h.CreateOneColorBoom;
    logic.CreateAreabomb2 = h.CreateTwoAreaBoom;
    logic.CreateColorBomb2 = h.CreateTwoColorBoom;
}

}  // namespace

bool GameLogic::StartLevel() {
    // The scene manager may ask first so its heading can show the level's moves.
    if (startTried) return levelLoaded;
    startTried = true;
    host::Engine& engine = host::Engine::Get();
    if (!BoardParent) BoardParent = engine.Find("BoardParent");
    if (!BoardParent) BoardParent = &engine.CreateObject("BoardParent");

    // The attempt starts now: its report measures from here, and no moves were bought yet.
    watchVideoContinue = 0;
    GlobalVariables::LevelStartTime = AnalyticsNowSeconds();
    TakeBoosters(*this);
    GlobalVariables::UseAddStep = false;
    GlobalVariables::ChallenageNum += 1;
    GlobalVariables::FlyingGoldCoinCount = 0;
    WeightDic = PlayGameData::Instance().WeightDic;
    if (!LoadSaveData()) return false;
    tarIDArray = ProcessTool::TargetIds(levelData.targetList);
    // The effect copies a level's busiest frames take, made now rather than in those frames.
    PoolManager::Ins().GrowForPlay();

    boardArray.clear();
    boardViews.clear();
    for (std::size_t k = 0; k < levelData.boardData.size(); ++k)
        if (!BuildBoard(static_cast<int>(k))) {
            // A level missing one of its boards cannot be played through: none of them stays.
            for (BoardView* v : boardViews)
                if (host::Object* holder = v ? v->object().parent() : nullptr) engine.Destroy(*holder);
            boardArray.clear();
            boardViews.clear();
            return false;
        }
    if (boardArray.empty()) return false;
    currMap = 0;
    currentBoard = boardArray.front().get();
    levelLoaded = true;
    FitToScreen();
    // The targets are shown once the boards stand, so their grass and clouds can be counted.
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->InitTargetInfo(tarIDArray);
    UpdateManager::AfterMoreThan(TourDelay, aliveToken(), [this] { StartTour(); });
    return true;
}

bool GameLogic::LoadSaveData() {
    const int level = UserDataManager::Instance().GetService().curLevel;
    LevelData loaded;
    if (!LevelFile::TakeHandedOver(level, loaded) && !LevelFile::Load(level, loaded)) {
        DebugUtils::ContentError(LevelFile::ResourcePath(level), "level " + std::to_string(level) + " cannot be played");
        return false;
    }
    levelData = std::move(loaded);
    levelData.level = level;
    // Once a colour weight list is held for the process, level texts no longer carry their own.
    if (levelData.probabilityList.empty() && GlobalVariables::probabilityList)
        levelData.probabilityList = *GlobalVariables::probabilityList;
    if (levelData.level <= HelpedLevels) {
        AdjustHard(GlobalVariables::ChallenageNum);
    } else {
        // No help above it, but the attempts share their weights all the same.
        if (!GlobalVariables::probabilityList) GlobalVariables::probabilityList = levelData.probabilityList;
        probabilityList = GlobalVariables::probabilityList;
    }
    return true;
}

bool GameLogic::BuildBoard(int index) {
    const std::string source = LevelFile::ResourcePath(levelData.level);
    if (!GameTemplate) {
        DebugUtils::ContentError(GameTemplatePath, "the board template is missing or malformed; the level cannot be played");
        return false;
    }
    host::Object* holder = host::InstantiateJson(*GameTemplate, BoardParent, GameTemplatePath);
    if (!holder) return false;
    host::Engine& engine = host::Engine::Get();
    holder->name = "Board " + std::to_string(index);
    holder->SetLocalPosition({BoardSpacing * static_cast<float>(index), 0, 0});
    BoardView* view = holder->GetInChildren<BoardView>(true);
    if (!view) {
        DebugUtils::ContentError(GameTemplatePath, "the board template has no board view; the level cannot be played");
        engine.Destroy(*holder);
        return false;
    }
    auto board = std::make_unique<Board>();
    board->SetLogic(this);
    // Everything of a board hangs under its container, which an area change scrolls.
    board->container = view->object().ref();
    board->IsRefeshElementByInit = [this](Board& b) { IsRefeshElementByInit(b); };
    if (!board->Create(levelData, index)) {
        DebugUtils::ContentError(source, "board " + std::to_string(index) + " cannot be built");
        engine.Destroy(*holder);
        return false;
    }
    view->Build(*board);
    boardViews.push_back(view);
    boardArray.push_back(std::move(board));
    return true;
}

void GameLogic::StartTour() {
    if (!currentBoard) return;
    UpdateManager* loop = UpdateManager::Instance();
    const int areas = static_cast<int>(currentBoard->data.areaList.size());
    auto showAll = [this] {
        touring_ = true;
        for (BoardView* v : boardViews)
            if (v) v->ShowEveryArea(true);
    };
    if (boardArray.size() >= 2) {
        showAll();
        mapTour_ = true;
        if (loop) loop->AddMessageToLogicUpdate({LogicMessageType::ShowAllMap, currentBoard});
        Timer::Schedule(this, MapTourTime, [this] { Init(); });
    } else if (areas < 2) {
        Init();
    } else {
        showAll();
        if (loop) loop->AddMessageToLogicUpdate({LogicMessageType::ShowAllArea, currentBoard});
        Timer::Schedule(this, AreaTourStepTime * static_cast<float>(areas) - AreaTourStepTime, [this] { Init(); });
    }
}

void GameLogic::EndTour() {
    touring_ = false;
    for (BoardView* v : boardViews)
        if (v) v->ShowEveryArea(false);
    if (!mapTour_) return;
    mapTour_ = false;
    // The board pan leaves every board at its last area; play is on the current one, so each goes
    // there: the board in view scrolls while the notice shows, the others are placed at once.
    for (auto& b : boardArray) {
        const auto at = b->AreaPosDic.find(b->currArea);
        if (!b->container || at == b->AreaPosDic.end()) continue;
        const host::Vec3 p = b->container->localPosition();
        if (std::abs(p.x - at->second.x) < 1e-4f && std::abs(p.y - at->second.y) < 1e-4f) continue;
        AreaMoveTool::SetAnchorPointByInit(*b, b->currArea, b.get() == currentBoard);
    }
}

void GameLogic::Init() {
    EndTour();
    DialogManagerTemp* dialogs = DialogManagerTemp::Instance();
    const bool notice = dialogs && dialogs->Get(DialogType::TargetNoticeDlg);
    if (notice) dialogs->ShowDialog(DialogType::TargetNoticeDlg, tarIDArray, DialogType::None);
    RegisterMessageHandlers();
    if (!notice) {
        // Without the notice nothing would ever start the level.
        DebugUtils::LogErrorAlways(DebugType::UI, "no target notice to show; the level starts at once");
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::GameStart);
    }
}

void GameLogic::RegisterMessageHandlers() {
    UnRegisterMessageHandlers();
    MessageDispatcher& bus = MessageDispatcher::Instance();
    RegisterHintHandlers();
    auto camera = [this](std::uint32_t id, const std::any& a) { TryToMoveCamera(id, a); };
    for (MessageDispatcherType t : {MessageDispatcherType::CreateOneJewel, MessageDispatcherType::RemoveOneJewel,
                                    MessageDispatcherType::JewelArrivalNextArea})
        bus.RegisterMessageHandler(t, MessageHandler(*this, "TryToMoveCamera", camera));
    bus.RegisterMessageHandler(MessageDispatcherType::PlayerCanPlay,
                               MessageHandler(*this, "PlayerCanPlay", [this](std::uint32_t id, const std::any& a) {
                                   EnableOrDeEnablePlayerControll(id, a);
                               }));
    bus.RegisterMessageHandler(MessageDispatcherType::MoveArea,
                               MessageHandler(*this, "MoveArea", [this](std::uint32_t id, const std::any& a) { MoveArea(id, a); }));
    bus.RegisterMessageHandler(MessageDispatcherType::MoveMap,
                               MessageHandler(*this, "MoveMap", [this](std::uint32_t id, const std::any& a) { MoveMapRequest(id, a); }));
    bus.RegisterMessageHandler(MessageDispatcherType::GameStart,
                               MessageHandler(*this, "GameStart", [this](std::uint32_t id, const std::any& a) { GameStart(id, a); }));
    bus.RegisterMessageHandler(MessageDispatcherType::GameEnd,
                               MessageHandler(*this, "GameEnd", [this](std::uint32_t id, const std::any& a) { GameEnd(id, a); }));
    handlersRegistered_ = true;
}

void GameLogic::UnRegisterMessageHandlers() {
    MessageDispatcher& bus = MessageDispatcher::Instance();
    UnregisterHintHandlers();
    for (MessageDispatcherType t : {MessageDispatcherType::CreateOneJewel, MessageDispatcherType::RemoveOneJewel,
                                    MessageDispatcherType::JewelArrivalNextArea})
        bus.UnRegisterMessageHandler(t, MessageHandler(this, "TryToMoveCamera", nullptr));
    bus.UnRegisterMessageHandler(MessageDispatcherType::PlayerCanPlay, MessageHandler(this, "PlayerCanPlay", nullptr));
    bus.UnRegisterMessageHandler(MessageDispatcherType::MoveArea, MessageHandler(this, "MoveArea", nullptr));
    bus.UnRegisterMessageHandler(MessageDispatcherType::MoveMap, MessageHandler(this, "MoveMap", nullptr));
    bus.UnRegisterMessageHandler(MessageDispatcherType::GameStart, MessageHandler(this, "GameStart", nullptr));
    bus.UnRegisterMessageHandler(MessageDispatcherType::GameEnd, MessageHandler(this, "GameEnd", nullptr));
    handlersRegistered_ = false;
}

std::vector<Combo> GameLogic::TakeStartPieces() {
    std::vector<Combo> pieces;
    if (UserDataManager::Instance().GetIsComboing()) {
        const auto& rewards = PlayGameData::Instance().ComboReward;
        if (auto it = rewards.find(GlobalVariables::ComboNum()); it != rewards.end()) pieces = it->second;
    }
    const int area = ToInt(ElementType::AreaBomb), colour = ToInt(ElementType::ColorBomb);
    if (CreateAreabomb) {
        pieces.emplace_back(area, 1);
        boosterUsageData[0] = 1;
        CreateAreabomb = false;
    }
    if (CreateColorBomb) {
        pieces.emplace_back(colour, 1);
        boosterUsageData[1] = 1;
        CreateColorBomb = false;
    }
    if (CreateAreabomb2) {
        pieces.emplace_back(area, 1);
        boosterUsageData[0] += 1;
        CreateAreabomb2 = false;
    }
    if (CreateColorBomb2) {
        pieces.emplace_back(colour, 1);
        boosterUsageData[1] += 1;
        CreateColorBomb2 = false;
    }
    return pieces;
}

void GameLogic::GameStart(std::uint32_t, const std::any&) {
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->InitSkillPanel();
    const std::vector<Combo> pieces = TakeStartPieces();
    if (BeeLevel == 1 && pieces.empty()) {
        StartLogic();
        return;
    }
    // Closing the notice through the dialog manager has just opened the gate: it stays shut until
    // the start pieces are down.
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    float delay = StartPieceDelay;
    if (BeeLevel == 2) {
        PlayEffect("booster3_double_bee");
        if (yifener) yifener->SetActive(true);
        boosterUsageData[2] = 1;
        delay = DoubleBeeDelay;
    }
    if (currentBoard)
        for (const Combo& c : pieces)
            for (int k = 0; k < c.num; ++k) currentBoard->RandomOneCellToCreateCustomElement(static_cast<ElementType>(c.type));
    UpdateManager::AfterLevelTime(delay, aliveToken(), [this] { StartLogic(); });
}

void GameLogic::StartLogic() { MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, true); }

void GameLogic::AdjustHard(int n) {
    const int level = levelData.level;
    const auto& table = level < 21 ? hardDic1 : (level <= 40 ? hardDic2 : hardDic3);
    // The attempts share one list until the level is won.
    if (!GlobalVariables::probabilityList) GlobalVariables::probabilityList = levelData.probabilityList;
    probabilityList = GlobalVariables::probabilityList;
    const auto entry = table.find(levelData.hard);
    if (entry == table.end()) {
        // The level reader refuses such a grade; a record made elsewhere gets no help.
        DebugUtils::LogErrorAlways(DebugType::Other, "no difficulty help for grade " + std::to_string(levelData.hard));
        return;
    }
    if (std::find(entry->second.begin(), entry->second.end(), n) == entry->second.end()) return;

    std::vector<int>& weights = probabilityList.Mutable();
    const std::vector<int>& wanted = levelData.targetListByCollect;
    auto isWanted = [&](std::size_t i) { return i < wanted.size() && wanted[i] >= 1; };
    int raised = 0;
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (isWanted(i)) {
            weights[i] += 1;
            ++raised;
        }
    if (raised <= AdjustNum) {
        std::vector<int> candidates;
        for (std::size_t i = 0; i < weights.size(); ++i)
            if (weights[i] > 0 && !isWanted(i)) candidates.push_back(static_cast<int>(i));
        ProcessTool::ListRandom(candidates);
        // One pass: a candidate heavier than the one in front goes in front, the others behind.
        std::deque<int> ordered;
        for (int c : candidates) {
            if (!ordered.empty() && weights[static_cast<std::size_t>(c)] > weights[static_cast<std::size_t>(ordered.front())])
                ordered.push_front(c);
            else
                ordered.push_back(c);
        }
        // With fewer candidates than points left, the rest is not given.
        const std::size_t give = std::min<std::size_t>(ordered.size(), static_cast<std::size_t>(AdjustNum - raised));
        for (std::size_t k = 0; k < give; ++k) weights[static_cast<std::size_t>(ordered[k])] += 1;
    }
    std::string line;
    for (int w : weights) line += std::to_string(w) + "  |  ";
    DebugUtils::Log(DebugType::Other, line);
}

void GameLogic::ResetGame() {
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->ActiveCoinAndBookGrid(false);
    isGuiding = false;
    isFinishing = false;
    BombToGold = false;
    setBombAutoBomb(false);
    for (auto& b : boardArray) b->Reset();
    currentWhiteCloudNum = 0;
    currentBlackCloudNum = 0;
    totalNumBeGrass = 0;
    isFinish = false;
    gameEnded_ = false;
    settled = false;
    MovedFishCell.clear();
    setTotleMoveCount(0);
    currMap = 0;
    currentBoard = boardArray.empty() ? nullptr : boardArray.front().get();
    TakeBoosters(*this);
    for (std::size_t k = 0; k < boardArray.size(); ++k) {
        Board& b = *boardArray[k];
        b.Create(levelData, static_cast<int>(k));
        if (k < boardViews.size() && boardViews[k]) boardViews[k]->Build(b);
    }
    // Nothing tours a reset level: every board stands at its first area, and the first board in view.
    for (auto& b : boardArray) AreaMoveTool::SetAnchorPointByInit(*b, b->currArea, false);
    if (BoardParent) {
        host::Vec3 p = BoardParent->position();
        p.x = boardsHomeX_;
        BoardParent->SetPosition(p);
    }
}

}  // namespace fh
