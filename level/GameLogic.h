#pragma once
// The level controller: loads the running level when its scene starts, builds its boards and
// shows them. Play itself grows here with the rules.
#include <functional>
#include <memory>
#include <vector>

#include "core/scene/SceneSingleton.h"
#include "level/LevelData.h"
#include "match3/ElementType.h"

namespace fh {

class Board;
class BoardView;

class GameLogic : public SceneSingleton<GameLogic> {
public:
    GameLogic();
    ~GameLogic() override;

    void OnStart() override;
    void OnDestroy() override;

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

    LevelData levelData;
    std::vector<int> probabilityList;  // colour weights, index 0 for colour 1
    std::vector<std::unique_ptr<Board>> boardArray;
    std::vector<BoardView*> boardViews;  // one per board, same order
    Board* currentBoard = nullptr;
    int currMap = 0;
    host::Object* BoardParent = nullptr;
    bool levelLoaded = false;
    // An area change is running (input stays off until its sweep ends).
    bool isAreaMoving = false;
    // The result of the last match test; None when it found nothing.
    ElementType removeTrue = ElementType::None;

private:
    void FitToScreen();
    bool startTried = false;
};

}  // namespace fh
