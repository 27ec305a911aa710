/*
 * Loads the level number held in the save, builds one Board and one BoardView per board record,
 * and places them in a row under BoardParent. boardArray owns the models, while boardViews and
 * currentBoard only point at things owned elsewhere. currMap indexes both lists. StartLevel must
 * succeed before MoveMap has any board to go to.
 */
#include "level/GameLogic.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "host/components.h"
#include "host/draw_list.h"
#include "host/engine.h"
#include "host/templates.h"
#include "level/BoardView.h"
#include "level/LevelFile.h"
#include "match3/AreaMoveTool.h"
#include "match3/Board.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(GameLogic);

// Defined here, where Board is a complete type, because the header only declares it and unique_ptr
// needs the full type to delete the boards.
GameLogic::GameLogic() = default;
GameLogic::~GameLogic() = default;

void GameLogic::OnStart() { StartLevel(); }

// The pointers into the boards are dropped before boardArray frees them.
void GameLogic::OnDestroy() {
    SceneSingleton::OnDestroy();
    boardViews.clear();
    currentBoard = nullptr;
    boardArray.clear();
}

bool GameLogic::StartLevel() {
    // The scene manager may ask first so its heading can show the level's moves.
    if (startTried) return levelLoaded;
    // Set before any work, so a failed start is not repeated: later calls, including the one from
    // OnStart, return false without logging again.
    startTried = true;
    host::Engine& engine = host::Engine::Get();
    if (!BoardParent) BoardParent = engine.Find("BoardParent");
    if (!BoardParent) BoardParent = &engine.CreateObject("BoardParent");

    const int level = UserDataManager::Instance().GetService().curLevel;
    // Loaded into a local first, so a failed load leaves levelData as it was.
    LevelData loaded;
    if (!LevelFile::Load(level, loaded)) {
        DebugUtils::ContentError(LevelFile::ResourcePath(level), "level " + std::to_string(level) + " cannot be played");
        return false;
    }
    levelData = std::move(loaded);
    levelData.level = level;
    // Once a colour weight list is held for the process, level texts no longer carry their own.
    if (levelData.probabilityList.empty() && GlobalVariables::probabilityList)
        levelData.probabilityList = *GlobalVariables::probabilityList;
    probabilityList = levelData.probabilityList;

    for (std::size_t k = 0; k < levelData.boardData.size(); ++k) {
        auto board = std::make_unique<Board>();
        if (!board->Create(levelData, static_cast<int>(k))) {
            DebugUtils::ContentError(LevelFile::ResourcePath(level), "board " + std::to_string(k) + " cannot be built");
            continue;
        }
        host::Object& holder = engine.CreateObject("Board " + std::to_string(k), BoardParent);
        holder.SetLocalPosition({BoardSpacing * static_cast<float>(k), 0, 0});
        BoardView& view = holder.Add<BoardView>();
        view.Build(*board);
        boardViews.push_back(&view);
        // Moving the unique_ptr does not move the Board itself, so the address the view stored in
        // Build stays valid.
        boardArray.push_back(std::move(board));
    }
    if (boardArray.empty()) return false;
    currMap = 0;
    currentBoard = boardArray.front().get();
    levelLoaded = true;
    // Has to come last, as it reads the finished views and currMap.
    FitToScreen();
    return true;
}

// A rejected index changes nothing and does not run `arrived`. Otherwise currMap and currentBoard
// switch at once, before the slide has finished.
void GameLogic::MoveMap(int map, std::function<void()> arrived) {
    if (map < 0 || static_cast<std::size_t>(map) >= boardArray.size()) {
        DebugUtils::LogError(DebugType::Other, "no board " + std::to_string(map) + " in this level");
        return;
    }
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    const int from = currMap;
    currMap = map;
    currentBoard = boardArray[static_cast<std::size_t>(map)].get();
    if (!BoardParent) {
        // With nothing to slide, the callback runs immediately, so a waiting caller still
        // continues.
        if (arrived) arrived();
        return;
    }
    // Boards hang BoardSpacing apart in the parent's own units, so the slide is scaled with it.
    host::Vec3 target = BoardParent->localPosition();
    // Going from board 0 to 2 at scale 0.5 moves the parent 12 * 0.5 * 2 = 12 units left; going
    // back makes the difference negative and moves it right.
    target.x -= BoardSpacing * BoardParent->localScale().x * static_cast<float>(map - from);
    AreaMoveTool::DoMapChange(*BoardParent, target, MapMoveTime, std::move(arrived));
}

void GameLogic::FitToScreen() {
    if (boardViews.empty()) return;
    const host::Camera* cam = host::Camera::Main();
    const float halfH = cam ? cam->orthographicSize : 6.755f;
    const float halfW = halfH * static_cast<float>(host::kCanvasWidth) / static_cast<float>(host::kCanvasHeight);
    const host::Vec3 camPos = cam ? cam->object().position() : host::Vec3{};

    // Every board shares one scale, so a board change keeps the pieces' size.
    float w = 0, h = 0;
    for (const BoardView* v : boardViews) {
        w = std::max(w, v->Width());
        h = std::max(h, v->Height());
    }
    if (w <= 0 || h <= 0) return;
    // The tighter direction decides. With a half height of 6.755 and a grid 8 units tall, the
    // height allows (13.51 - 2.2 - 0.6) / 8, about 1.34, and the width may force less.
    const float scale =
        std::min((2 * halfW - 2 * SideMargin) / w, (2 * halfH - TopReserve - BottomReserve) / h);
    BoardParent->SetLocalScale({scale, scale, 1});
    // Centres the boards in the free band between the reserves: (0.6 - 2.2) / 2 puts them 0.8
    // below the camera.
    const float centreY = camPos.y + (BottomReserve - TopReserve) * 0.5f;
    BoardParent->SetPosition({camPos.x - BoardSpacing * scale * static_cast<float>(currMap), centreY, 0});

    // The scene's frame sits behind the board being played.
    if (host::Object* frame = host::Engine::Get().Find("Board"))
        if (auto* s = frame->Get<host::Sprite>()) {
            const BoardView& v = *boardViews[static_cast<std::size_t>(currMap)];
            // Uses the current board's own size, not the shared maximum, plus 0.15 on each side.
            s->size = {v.Width() * scale + 0.3f, v.Height() * scale + 0.3f};
            frame->SetPosition({camPos.x, centreY, 0});
        }
}

}  // namespace fh
