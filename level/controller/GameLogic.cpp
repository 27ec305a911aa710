#include "level/controller/GameLogic.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/save/SaveWriter.h"
#include "core/events/MessageDispatcher.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/object_tweens.h"
#include "host/draw_list.h"
#include "host/engine.h"
#include "host/ui_input.h"
#include "core/loop/UpdateManager.h"
#include <cmath>
#include "host/templates.h"
#include "level/render/BoardView.h"
#include "level/tutorial/Guide.h"
#include "level/controller/LevelFile.h"
#include "match3/AreaMoveTool.h"
#include "match3/Board.h"
#include "match3/MatchRules.h"
#include "match3/SkillManager.h"
#include "match3/ObstacleRules.h"
#include "core/audio/AudioManager.h"
#include "level/ui/GameSceneUIManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "match3/GetHaveElementAndCellTool.h"
#include "match3/LogicMessages.h"
#include "match3/ProcessTool.h"
#include "match3/RemoveMatchTool.h"
#include "core/config/PlayGameData.h"
#include "core/config/TestConfig.h"
#include "level/render/RenderManager.h"
#include "match3/DealElementTool.h"
#include "match3/PingYuType.h"
#include "platform/analytics/AnalyticsRecorder.h"
#include "platform/analytics/SdkManager.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameLogic);

GameLogic::GameLogic() = default;
GameLogic::~GameLogic() = default;

void GameLogic::Configure(const nlohmann::json& s) { yifenerPath_ = s.value("yifener", yifenerPath_); }

void GameLogic::OnWake() {
    SceneSingleton::OnWake();
    InstallMatchRules();
    GameTemplate = host::Resources::LoadJson(GameTemplatePath);
    if (!yifener && !yifenerPath_.empty()) yifener = host::Engine::Get().Find(yifenerPath_);
}

void GameLogic::OnStart() { StartLevel(); }

void GameLogic::OnDestroy() {
    UnRegisterMessageHandlers();
    SceneSingleton::OnDestroy();
    // The level's jobs, routines and queued messages refer to its boards: they end with them.
    if (UpdateManager* loop = UpdateManager::Instance()) loop->EndLevel();
    boardViews.clear();
    currentBoard = nullptr;
    boardArray.clear();
}

void GameLogic::MoveMap(int map, std::function<void()> arrived, int oldIndex, Board* asking) {
    if (map < 0 || static_cast<std::size_t>(map) >= boardArray.size()) {
        DebugUtils::LogError(DebugType::Other, "no board " + std::to_string(map) + " in this level");
        return;
    }
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    const int from = oldIndex == CurrentMap ? currMap : oldIndex;
    // The asking board holds its own board checks back; the board in play takes them up again.
    if (asking) asking->canCheckMapChange = true;
    if (currentBoard) currentBoard->canCheckMapChange = false;
    currMap = map;
    isMapMoving = true;
    // Play moves to the new board once it stands in view.
    auto done = [this, arrived = std::move(arrived)] {
        if (static_cast<std::size_t>(currMap) < boardArray.size()) currentBoard = boardArray[static_cast<std::size_t>(currMap)].get();
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, true);
        isMapMoving = false;
        if (arrived) arrived();
    };
    if (!BoardParent) {
        done();
        return;
    }
    // Boards hang BoardSpacing apart in the parent's own units, so the slide is scaled with it.
    host::Vec3 target = BoardParent->localPosition();
    target.x += BoardSpacing * BoardParent->localScale().x * static_cast<float>(from - map);
    AreaMoveTool::DoMapChange(*BoardParent, target, MapMoveTime, std::move(done));
}

void GameLogic::OnMoveCountChanged() {
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->SetMoveText(levelData.move - TotleMoveCount());
    // A hint waiting to show belongs to the board before the move.
    if (coroutin.Valid()) coroutin.Stop();
    coroutin = {};
    if (TotleMoveCount() < levelData.move) {
        isDestroyAnyThing = true;
        return;
    }
    if (isFinish || !currentBoard) return;
    ProcessTool::GameEndUIDeal(*currentBoard, [this] { LoseAction(); }, 1.5f);
}

void GameLogic::LoseAction() {
    // A cascade of the last move met the last target meanwhile.
    if (isFinish) return;
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    DebugUtils::Log(DebugType::Other, "Game Lose Level " + std::to_string(user.curLevel));
    // The targets still missing at the first loss of the attempt; the report below carries them.
    if (continueNum == 0)
        for (std::size_t k = 1; k < tarIDArray.size() && k - 1 < target.size(); ++k) {
            const std::size_t slot = static_cast<std::size_t>(tarIDArray[k]);
            target[k - 1] = slot < levelData.targetListByCollect.size() ? levelData.targetListByCollect[slot] : 0;
        }
    {
        // The record and the level report go to the writer together.
        SaveWriter::Batch handOver;
        StartAnalyticsIEnumerator(2);
        if (SdkManager::InEventBounds(user.coin, user.scrollNum)) ReportOutOfLives();
    }
    ++continueNum;
    isLost = true;
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->ShowDialog(DialogType::GameLoseDlg);
}

void GameLogic::OnFrame() {
    UpdateManager* loop = UpdateManager::Instance();
    if (!levelLoaded || !currentBoard) return;
    // Developer shortcut: report the attempt as won.
    if (TestConfig::active && host::Engine::Get().input().KeyDown(host::Key::A)) StartAnalyticsIEnumerator(1);
    if (loop && (loop->isPause || !loop->isCanUpdateInGameScene())) return;
    const float dt = host::Engine::Get().clock().deltaTime;
    StepEndUpdate(dt);
    HintUpdate(dt);
    TapUpdate(dt);
}

void GameLogic::EnableOrDeEnablePlayerControll(std::uint32_t, const std::any& arg) {
    const bool* v = std::any_cast<bool>(&arg);
    if (!v) return;
    if (*v && (isFinish || TotleMoveCount() >= levelData.move)) return;
    isUserCanPlay = *v;
    if (*v) autoSearchPending_ = true;
    if (currentBoard) StopTip(0, currentBoard);
    isTipEnable = *v;
}

void GameLogic::TapUpdate(float dt) {
    currentClickCD += dt;
    Board& board = *currentBoard;
    const host::InputState& in = host::Engine::Get().input();
    // Without a press, a hold or a release there is nothing to do: the camera is not even asked for.
    if (!in.pointer.wentDown && !in.pointer.down && !in.pointer.wentUp) return;
    const host::Camera* cam = host::Camera::Main();
    if (!cam) return;
    const host::Vec3 world = cam->CanvasToWorld(in.pointer.position);

    // A held drag hands over to the piece once the pointer leaves its square.
    if (in.pointer.down && !in.pointer.wentDown) {
        if (Element* drag = board.currentDragElem; drag && drag->dragged && board.Owns(drag)) {
            const host::Vec3 local = board.ToLocal(world);
            const float half = Board::CellSize * 0.5f;
            if (std::fabs(local.x - drag->localPosition.x) > half || std::fabs(local.y - drag->localPosition.y) > half) {
                board.currentDragElem = nullptr;
                drag->OnPointerExit(world);
            }
        }
    }

    // The guide's mask lies over the board outside its holes, whether or not it takes interface taps.
    const bool tap = in.pointer.wentDown && currentClickCD > pressClickCD && board.movingCount() == 0 && !host::PressBeganOverUi() &&
                     !Guide::MaskCoversBoardAt(in.pointer.position);
    if (!tap) {
        if (in.pointer.wentUp && board.currentDragElem) {
            board.currentDragElem->dragged = false;
            board.currentDragElem = nullptr;
        }
        return;
    }
    currentClickCD = 0;
    Element* piece = board.PieceAtWorld(world);
    if (!piece || !isUserCanPlay || !AreaMoveTool::InWindow(board, piece->row(), piece->col())) return;
    Cell* cell = piece->cell();
    if (cell && (dropType() == DropType::Hammer || dropType() == DropType::Spoon)) UseTool(board, *cell);
    // The same tap goes on to the selection, with the tool given back by then.
    const bool selectable = piece->IsBomb() || piece->IsStandard() || piece->IsJewel() || piece->IsShell() || piece->IsTreasure();
    if (!cell || cell->Blocked() || !selectable || piece->moving()) return;
    Element* selected = board.currentTouchElem;
    if (isCanDoubleActiveBomb && dropType() != DropType::Glove && piece == selected) {
        board.currentTouchElem = nullptr;
        piece->ProcessDoubleClick();
        return;
    }
    if (!selected || !board.Owns(selected) || !GetHaveElementAndCellTool::ElementsIsNeighbor(*selected, *piece)) {
        board.currentTouchElem = piece;
        board.currentDragElem = piece;
        piece->dragged = true;
        piece->dragStartPos = world;
        board.tapMarkerPosition = ProcessTool::GetPosition(board, piece->row(), piece->col());
        board.tapMarkerShown = true;
        if (co.Valid()) StopRoutine(co);
        Board* b = &board;
        if (UpdateManager* loop = UpdateManager::Instance())
            loop->AddUpdateToManager(MakeAction([this, b](float) {
                co = StartRoutine(CancelCurrentTouchElem(b));
                return true;
            }));
        return;
    }
    if (selected->moving() || piece->moving()) return;
    board.tapMarkerShown = false;
    if (UpdateManager* loop = UpdateManager::Instance())
        loop->AddMessageToLogicUpdate({LogicMessageType::SwitchElement,
                                       SwitchMessage(&board, selected, piece, true,
                                                     GetHaveElementAndCellTool::GetDirToElements(*selected, *piece))});
    board.currentTouchElem = nullptr;
}

void GameLogic::UseTool(Board& board, Cell& cell) {
    const DropType tool = dropType();
    board.tapMarkerShown = false;
    RenderManager::Send(tool == DropType::Hammer ? RenderMessageType::HammerHit : RenderMessageType::SpoonHit,
                        board.ToWorld(ProcessTool::GetPosition(board, cell.row, cell.col)));
    DropUsed(tool, true);
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::DoubleClickSuccess, &board);
    // The blow lands when the tool's effect does; the board counts as moving until then.
    board.setMovingCount(board.movingCount() + 1);
    Board* b = &board;
    Cell* c = &cell;
    UpdateManager::AfterLevelTime(ToolHitTime, board.aliveToken(), [b, c, tool] {
        constexpr int kFromTool = ToInt(ElementType::None);
        if (tool == DropType::Hammer) {
            if (DealElementTool::RemoveRow) DealElementTool::RemoveRow(*b, c->row, c->col, c->isHavaGrass, kFromTool);
            if (DealElementTool::RemoveCol) DealElementTool::RemoveCol(*b, c->row, c->col, c->isHavaGrass, kFromTool);
        } else if (UpdateManager* loop = UpdateManager::Instance()) {
            RemoveInfoList list = MakeRemoveInfoList();
            list->push_back(std::make_shared<ElementRemoveInfo>(c, false, true, false, SpoonRemoveDelay, nullptr,
                                                                ElementType::None, ElementType::None, true));
            loop->AddMessageToLogicUpdate(
                {LogicMessageType::RemoveElementList, RemoveElementListMessage(list, 0, b, 0, nullptr, ElementType::None)});
        }
        b->setMovingCount(b->movingCount() - 1);
    });
}

void GameLogic::ReportOutOfLives() {
    UserDataManager& data = UserDataManager::Instance();
    UserData& user = data.GetService();
    if (user.life > 0 || user.NoLifeLevelSend) return;
    const std::string level = std::to_string(user.level);
    AnalyticsRecorder::Event("NoLifeLevel", {{"NoLifeLevel", level}});
    AnalyticsRecorder::Event("NoLifeLevelCalculate", {{"NoLifeLevel", level}}, user.level);
    user.NoLifeLevelSend = true;
    data.Save();
}

void GameLogic::DropUsed(DropType type, bool isSuccessful) {
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->DropUsed(type, isSuccessful);
    else setDropType(DropType::None);
}

void GameLogic::PressEsc(std::uint32_t, const std::any&) {
    DialogManagerTemp* dialogs = DialogManagerTemp::Instance();
    if ((dialogs && dialogs->IsDialogShowing()) || isFinish || !isUserCanPlay || isGuiding) return;
    if (dropType() != DropType::None) DropUsed(dropType(), false);
    else if (dialogs) dialogs->ShowDialog(DialogType::QuitLevelDlg);
}

void GameLogic::TryToMoveCamera(std::uint32_t, const std::any& arg) {
    Board* const* asked = std::any_cast<Board*>(&arg);
    if (!asked || !*asked || !currentBoard) return;
    Board& board = **asked;
    // The first jewel not on its way out, rows upward and columns rightward.
    const Element* jewel = nullptr;
    const int rows = std::min(currentBoard->MaxRow, board.MaxRow), cols = std::min(currentBoard->MaxCol, board.MaxCol);
    for (int row = 0; row < rows && !jewel; ++row)
        for (int col = 0; col < cols; ++col) {
            const Cell* cell = board.GetCell(row, col);
            const Element* e = cell ? cell->element() : nullptr;
            if (e && e->IsJewel() && !e->removed) {
                jewel = e;
                break;
            }
        }
    MessageDispatcher& bus = MessageDispatcher::Instance();
    if (!jewel) {
        // No jewel on the board: while jewels are still wanted the view goes back to the first area.
        constexpr std::size_t jewelSlot = 10;
        const std::vector<int>& wanted = levelData.targetListByCollect;
        if (jewelSlot < wanted.size() && wanted[jewelSlot] >= 1) bus.SendMessage(MessageDispatcherType::MoveArea, MoveAreaInfo(&board, 0));
        return;
    }
    if (GetHaveElementAndCellTool::CheckCellInCrrentArea(board, *jewel) &&
        !GetHaveElementAndCellTool::CheckCellInNextArea(board, *jewel))
        return;
    for (int area = static_cast<int>(board.data.areaList.size()) - 1; area >= 0; --area)
        if (GetHaveElementAndCellTool::CheckCellInCustomArea(board, *jewel, area)) {
            bus.SendMessage(MessageDispatcherType::MoveArea, MoveAreaInfo(&board, area));
            return;
        }
}

void GameLogic::GameEnd(std::uint32_t, const std::any&) {
    // The win chain and a skip of it may both ask; the level ends once.
    if (gameEnded_) return;
    gameEnded_ = true;
    UpdateManager* loop = UpdateManager::Instance();
    if (loop) loop->PauseGame();
    if (GameSceneUIManager* ui = GameSceneUIManager::Instance()) ui->setIsCanSkipFinish(false);
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    GlobalVariables::ChallenageNum = -1;
    GlobalVariables::probabilityList.reset();
    auto openWinDialog = [this] {
        for (BoardView* v : boardViews)
            if (v) v->object().SetActive(false);
        if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) {
            dialogs->CloseAllDialogs();
            dialogs->ShowDialog(DialogType::GameWinDlg);
        }
    };
    if (!loop) {
        FadeOutBoard();
        openWinDialog();
        return;
    }
    // On the general list: the level is paused by now. The board's fade begins in the next frame,
    // so its walk over the board is not added to the frame that ends the level, the busiest one.
    const std::weak_ptr<host::AliveToken> me = aliveToken();
    auto waited = std::make_shared<float>(0.0f);
    const std::uint64_t endFrame = host::Time().frameCount;
    auto faded = std::make_shared<bool>(false);
    loop->AddNormalUpdateToManager(MakeAction([this, me, waited, openWinDialog, endFrame, faded](float dt) {
        if (me.expired()) return true;
        if (!*faded && host::Time().frameCount != endFrame) {
            *faded = true;
            FadeOutBoard();
        }
        if (*waited > WinDialogDelay) {
            openWinDialog();
            return true;
        }
        *waited += dt;
        return false;
    }));
}

namespace {

// One tween fades a whole list: each entry goes from the alpha it has when the fade begins to 0,
// as a tween of its own would, without a tween per sprite in the frame the level ends.
template <class T, class Get, class Set>
void FadeAll(std::vector<std::pair<host::Ref<T>, float>> list, float duration, const std::shared_ptr<host::AliveToken>& owner,
             Get get, Set set) {
    if (list.empty()) return;
    auto all = std::make_shared<std::vector<std::pair<host::Ref<T>, float>>>(std::move(list));
    host::Run(host::TweenFloat(
                  [all, get] {
                      for (auto& [r, from] : *all) from = r ? get(*r) : 0.0f;
                      return 1.0f;
                  },
                  [all, set](float f) {
                      for (auto& [r, from] : *all)
                          if (r) set(*r, from * f);
                  },
                  0.0f, duration),
              owner);
}

}  // namespace

void GameLogic::FadeOutBoard() {
    if (static_cast<std::size_t>(currMap) >= boardViews.size() || !boardViews[static_cast<std::size_t>(currMap)]) return;
    host::Object& root = boardViews[static_cast<std::size_t>(currMap)]->object();
    // Not the level's tweens: those stand still while the level is paused.
    // One walk finds both kinds.
    std::vector<host::Renderer*> found;
    root.GetAllInChildren(found);
    std::vector<std::pair<host::Ref<host::Sprite>, float>> sprites;
    std::vector<std::pair<host::Ref<host::MeshRenderer>, float>> tinted, coloured;
    sprites.reserve(found.size());
    for (host::Renderer* r : found) {
        if (auto* s = dynamic_cast<host::Sprite*>(r)) {
            sprites.emplace_back(s->ref<host::Sprite>(), 0.0f);
            continue;
        }
        auto* m = dynamic_cast<host::MeshRenderer*>(r);
        if (!m) continue;
        // Effects drawn with a material fade the colour it has, the tint first.
        const bool tint = m->material.HasColor(host::Material::kTintColor);
        if (!tint && !m->material.HasColor(host::Material::kColor)) continue;
        // A skeletal animation drawn with the colour would set it again: it stops.
        if (!tint)
            if (auto* anim = m->object().Get<host::Animator>()) anim->Stop();
        (tint ? tinted : coloured).emplace_back(m->ref<host::MeshRenderer>(), 0.0f);
    }
    FadeAll(std::move(sprites), BoardFadeTime, root.aliveToken(), [](host::Sprite& s) { return s.color.a; },
            [](host::Sprite& s, float a) { s.color.a = a; });
    auto fadeMaterials = [&root](std::vector<std::pair<host::Ref<host::MeshRenderer>, float>> list, const char* property) {
        FadeAll(
            std::move(list), EffectFadeTime, root.aliveToken(),
            [property](host::MeshRenderer& m) { return m.material.GetColor(property).a; },
            [property](host::MeshRenderer& m, float a) {
                host::Color c = m.material.GetColor(property);
                c.a = a;
                m.material.SetColor(property, c);
            });
    };
    fadeMaterials(std::move(tinted), host::Material::kTintColor);
    fadeMaterials(std::move(coloured), host::Material::kColor);
}

host::Routine GameLogic::CancelCurrentTouchElem(Board* board) {
    if (UpdateManager* loop = UpdateManager::Instance()) co_await loop->WaitLevelTime(2.0f);
    if (board) {
        board->currentTouchElem = nullptr;
        board->tapMarkerShown = false;
    }
    co_return;
}

void GameLogic::StepEndUpdate(float dt) {
    StepFinish += dt;
    if (StepFinish <= StillTime || StepFinish >= 30000.0f || currentBoard->movingCount() >= 1) return;
    if (SkillManager* skills = SkillManager::Instance(); skills && skills->GetIsSkilling()) return;
    Board& board = *currentBoard;
    // After a spent move the fish swim and the belts run, once each; the step ends when neither
    // starts in this frame (the belts hold the board moving until they are done).
    bool fishStarted = false;
    if (!board.FishCellDic.empty() && isMoveCountReduce && IsReadyToFindFish) {
        IsReadyToFindFish = false;
        StartFindFish(board);
        fishStarted = true;
    }
    if (!board.transporterCellDic.empty() && isMoveCountReduce && IsReadyToTrasport) {
        IsReadyToTrasport = false;
        StartTransporter(board);
    } else if (!fishStarted) {
        StepFinish = 300000000.0f;  // off until something moves again
        PlayerControlFinish(board);
    }
}

namespace {

// The praise grade of a count against its four thresholds (None when below the first).
PingYuType Grade(int n, int awesome, int amazing, int terrific, int magnificent) {
    if (n >= magnificent) return PingYuType::Magnificent;
    if (n >= terrific) return PingYuType::Terrific;
    if (n >= amazing) return PingYuType::Amazing;
    if (n >= awesome) return PingYuType::Awesome;
    return PingYuType::None;
}

// The clouds spread or grow and the treasures rise a stage; true when a cloud spread was tried.
bool ObstaclesTurn(GameLogic& logic, Board& board) {
    bool tried = false;
    if (logic.currentWhiteCloudNum != 0 && !logic.isDestroyWhiteCloud) {
        if (Element* target = ObstacleRules::GetWhiteCloudTarget(board)) {
            if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect("cloud_spread", false, 1.0f);
            target->CreateStandard(ToInt(ElementType::Cloud_0), true, true);
        }
        tried = true;
    }
    if (logic.currentBlackCloudNum != 0 && !logic.isDestroyBlackCloud) {
        const std::vector<Element*> targets = ObstacleRules::GetBlackCloudTarget(board);
        for (std::size_t k = 0; k < targets.size() && k < 2; ++k) {
            if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect("cloud_spread", false, 1.0f);
            Element* t = targets[k];
            t->CreateStandard(t->color == ToInt(ElementType::Cloud_1) ? ToInt(ElementType::Cloud_2) : ToInt(ElementType::Cloud_1),
                              true, true);
        }
        tried = true;
    }
    // A treasure that was marked at the last spent move rises a stage; the others are marked now.
    for (Cell* cell : ObstacleRules::GetTreasures(board)) {
        Element* t = cell->element();
        if (!t) continue;
        if (t->isCanClose) t->Upgrade();
        else t->isCanClose = true;
    }
    return tried;
}

}  // namespace

void GameLogic::PlayerControlFinish(Board& board) {
    if (isFinish && !isFinishStep) return;
    const bool moveSpent = isDestroyAnyThing;
    canDropJewel = true;
    IsReadyToTrasport = true;
    IsReadyToFindFish = true;
    isFinishStep = false;
    isMoveCountReduce = false;

    // The obstacles take their turn after a spent move.
    const bool spreadTried = moveSpent && ObstaclesTurn(*this, board);

    const DemoConfig& c = PlayGameData::Instance().gameConfig;
    const PingYuType removed =
        Grade(RemoveNum, c.awesomeRemoveNum, c.amazingRemoveNum, c.terrificRemoveNum, c.magnificentRemoveNum);
    const PingYuType matched =
        Grade(matchNum, c.awesomeComborNum, c.amazingComborNum, c.terrificComborNum, c.magnificentComborNum);
    RemoveNum = 0;
    matchNum = 0;
    float wait = spreadTried ? 0.3f : 0.0f;
    const PingYuType best = std::max(removed, matched);
    if (best != PingYuType::None) {
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PingYu, static_cast<int>(best));
        wait = 0.0f;
    }
    isDestroyWhiteCloud = isDestroyBlackCloud = isDestroyAnyThing = false;

    Board* b = &board;
    const std::weak_ptr<host::AliveToken> boardAlive = board.aliveToken();
    auto finish = [this, b] {
        if (currMap < static_cast<int>(boardArray.size()) - 1 && !isMapMoving) {
            if (ProcessTool::targetIsZero(*b)) {
                MessageDispatcher::Instance().SendMessage(MessageDispatcherType::MoveMap, MoveAreaInfo(b, MoveAreaInfo::NoArea, currMap + 1));
                return;
            }
        } else if (b->currArea < static_cast<int>(b->data.areaList.size()) - 1 && !isAreaMoving) {
            if (ProcessTool::targetIsZero(*b)) {
                MessageDispatcher::Instance().SendMessage(MessageDispatcherType::MoveArea, MoveAreaInfo(b, b->currArea + 1));
                return;
            }
        }
        // The dead-board check is also the hint search.
        if (IsRefeshElement(*b)) return;
        MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, true);
    };
    UpdateManager* loop = UpdateManager::Instance();
    if (!loop) {
        finish();
        return;
    }
    // After the wait, and at least one frame later, as every level job.
    auto counted = std::make_shared<float>(0.0f);
    const std::weak_ptr<host::AliveToken> me = aliveToken();
    loop->AddUpdateToManager(MakeAction([counted, wait, finish, me, boardAlive](float frame) {
        if (me.expired() || boardAlive.expired()) return true;
        if (*counted > wait) {
            finish();
            return true;
        }
        *counted += frame;
        return false;
    }));
}

void GameLogic::MoveArea(std::uint32_t, const std::any& arg) {
    const MoveAreaInfo* info = std::any_cast<MoveAreaInfo>(&arg);
    if (!info)
        if (auto* shared = std::any_cast<std::shared_ptr<MoveAreaInfo>>(&arg)) info = shared->get();
    if (!info || !info->board) {
        DebugUtils::LogError(DebugType::Other, "MoveArea without a board");
        return;
    }
    Board& board = *info->board;
    board.canCheckAreaChange = true;
    board.currArea = info->newAreaIndex;
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    AreaMoveTool::SetAnchorPoint(board, info->newAreaIndex, true);
}

void GameLogic::MoveMapRequest(std::uint32_t, const std::any& arg) {
    const MoveAreaInfo* info = std::any_cast<MoveAreaInfo>(&arg);
    if (!info)
        if (auto* shared = std::any_cast<std::shared_ptr<MoveAreaInfo>>(&arg)) info = shared->get();
    if (!info) {
        DebugUtils::LogError(DebugType::Other, "MoveMap without a target board");
        return;
    }
    MoveMap(info->newAreaIndex, {}, info->oldAreaIndex, info->board);
}

void GameLogic::setTipTarget(std::optional<RemoveCheckInfo> info) {
    if (info) EffectTipTarget = *info;
    _tipTarget = std::move(info);
}

void GameLogic::setBomb(Element* piece) {
    _bomb = piece;
    if (piece) {
        EffectTipBomb = piece;
        effectTipBombAlive_ = piece->aliveToken();
    }
}

void GameLogic::SetTipTarget(const RemoveCheckInfo& info) {
    if (info.list.size() <= 1 || info.otherList.empty()) return;
    const std::optional<RemoveCheckInfo>& kept = _tipTarget;
    if (!kept || info.type > kept->type || (info.type == kept->type && info.totalWeight > kept->totalWeight))
        setTipTarget(info);
}

namespace {

// Whether `moved`, swapped into `at` from `from`, can make anything there: a plain piece needs one
// of its colour beside it (every run and square has that), so the match test is spared the others.
bool MayMatchAt(const Board& board, const Element& moved, const Cell& at, const Cell& from) {
    if (!moved.IsStandard()) return true;
    constexpr int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : steps) {
        const Cell* n = board.GetCell(at.row + s[0], at.col + s[1]);
        if (!n || n == &from) continue;
        if (const Element* e = n->element(); e && e->color == moved.color) return true;
    }
    return false;
}

}  // namespace

bool GameLogic::isDie(Board& board) {
    setTipTarget(std::nullopt);
    setBomb(nullptr);
    auto swapPieces = [](Cell& a, Cell& b) {
        Element* pa = a.element();
        Element* pb = b.element();
        a.setElement(pb);
        b.setElement(pa);
        pa->setRow(b.row);
        pa->setCol(b.col);
        pb->setRow(a.row);
        pb->setCol(a.col);
    };
    // Rows upward, and in each row columns from the right.
    for (int row = board.levelRowStart; row <= board.levelRowEnd; ++row)
        for (int col = board.levelColEnd; col >= board.levelColStart; --col) {
            Cell* cell = board.GetCell(row, col);
            if (!cell || !cell->element() || cell->element()->typeCode() <= 0 || cell->Blocked()) continue;
            Element* scanned = cell->element();
            if (scanned->IsBomb() && (!_bomb || _bomb->typeCode() < scanned->typeCode())) setBomb(scanned);
            for (Cell* other : GetHaveElementAndCellTool::GetCellAround4(board, row, col)) {
                Element* partner = other->element();
                if (!partner || partner->typeCode() < 1 || partner->typeCode() > 14 || other->topElement) continue;
                if (!MayMatchAt(board, *partner, *cell, *other)) continue;
                swapPieces(*cell, *other);
                RemoveCheckInfo info = RemoveMatchTool::RemoveMatchCheck(board, *partner, false);
                swapPieces(*cell, *other);
                // A swap that matches nothing is no candidate (SetTipTarget would pass it by).
                if (info.list.size() <= 1) continue;
                info.otherList.push_back(scanned);
                SetTipTarget(info);
            }
        }
    const bool kept = _tipTarget && _tipTarget->type != ElementType::None;
    return !_bomb && !kept;
}

bool GameLogic::IsRefeshElementByInit(Board& board) {
    if (!isDie(board)) return false;
    DebugUtils::Log(DebugType::Other, "死局！");
    for (int k = 0; k < MaxRefresh; ++k) {
        board.RefreshBoard();
        if (!isDie(board)) {
            DebugUtils::Log(DebugType::Other, "刷新成功！");
            return true;
        }
    }
    // A board no reshuffle can save is a content fault: say so even in release runs.
    DebugUtils::LogErrorAlways(DebugType::Other, "刷新次数过多，场景中无法形成可消除组合！");
    return true;
}

void GameLogic::FitToScreen() {
    if (boardViews.empty()) return;
    const host::Camera* cam = host::Camera::Main();
    const float halfH = cam ? cam->orthographicSize : 6.755f;
    const float halfW = halfH * static_cast<float>(host::kCanvasWidth) / static_cast<float>(host::kCanvasHeight);
    const host::Vec3 camPos = cam ? cam->object().position() : host::Vec3{};

    // Every board shares one scale, so a board change keeps the pieces' size.
    // Only the current area of a board shows, so the largest area sets the scale.
    float w = 0, h = 0;
    for (const auto& b : boardArray)
        for (const Area& a : b->data.areaList) {
            w = std::max(w, static_cast<float>(a.end.x - a.start.x + 1) * Board::CellSize);
            h = std::max(h, static_cast<float>(a.start.y - a.end.y + 1) * Board::CellSize);
        }
    if (w <= 0 || h <= 0) return;
    const float room = 2 * halfH - InterfaceTop - InterfaceBottom;
    const float scale = std::min({(2 * halfW - 2 * SideMargin) / w, (2 * halfH - TopReserve - BottomReserve) / h,
                                  room > 0 ? room / h : 1.0f});
    BoardParent->SetLocalScale({scale, scale, 1});
    float centreY = camPos.y + (BottomReserve - TopReserve) * 0.5f;
    if (room > 0) {
        const float half = h * scale / 2;
        centreY = std::clamp(centreY, camPos.y - halfH + InterfaceBottom + half, camPos.y + halfH - InterfaceTop - half);
    }
    // The last board stands in view, so the board pan of the start tour ends on the first.
    boardsHomeX_ = camPos.x;
    const float boards = static_cast<float>(boardArray.size());
    BoardParent->SetPosition({camPos.x + BoardSpacing * scale * (1.0f - boards), centreY, 0});

    // The scene's frame sits behind the board being played.
    if (host::Object* frame = host::Engine::Get().Find("Board"))
        if (auto* s = frame->Get<host::Sprite>()) {
            s->size = {w * scale + 0.3f, h * scale + 0.3f};
            frame->SetPosition({camPos.x, centreY, 0});
        }
}

}  // namespace fh
