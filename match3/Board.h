#pragma once
// One level map: a grid of cells with their pieces, built once from a board record and then changed
// only by the match-3 rules. A plain model; the level scene's views draw what it keeps.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "host/material.h"
#include "host/math.h"
#include "host/object.h"
#include "level/controller/LevelData.h"
#include "match3/Cell.h"
#include "match3/EffectType.h"
#include "match3/Element.h"
#include "match3/GameLogicState.h"

namespace fh {

class Board final {
public:
    static constexpr float CellSize = 0.78f;

    Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    ~Board();

    // Things the board keeps for the views to draw.
    struct BorderTile {
        int row;
        int col;
        EffectType tile;
    };
    struct Marker {  // spawner marks, portal effects, jewel exits: a picture at a cell, turned about z
        Cell* cell;
        ElementType picture;  // None where the marker has no picture of its own
        float rotation;
    };
    struct TrackTile {  // a conveyor or cat-path tile; it is also the cell's bottom piece
        Cell* cell;
        ElementType code;
        float rotation;
        float scaleX;
        float scaleY;
        bool animate;
        int belt = -1;  // the conveyor it belongs to (its material in transMatList); -1 for a cat path
    };

    // Builds from `data` with the colour weights in probabilityList. False when the record has no
    // areas or does not fit its own size (logged); the board is then unusable.
    bool Create(const BoardData& data);
    // Board record number `index` of `level`; the colour weights are the level's unless the controller
    // holds a list already.
    bool Create(const LevelData& level, int index);

    // Creates the layer pieces of one cell from its map code.
    void InitOneElement(int row, int col, std::int32_t code);
    // Places the border tiles of one cell.
    void CreateMapBoard(int row, int col);
    // Recolours the free colour pieces of the area window so that no ready match remains.
    void RefreshBoard();
    // Turns one random free colour piece of the window into `type` (boosters, win-streak rewards).
    void RandomOneCellToCreateCustomElement(ElementType type);
    // Back to the first area with no moves made; every piece is dropped.
    void Reset();

    int movingCount() const { return _MovingCount; }
    // Every write tells the player to wait; a value of 0 or less is stored as 0.
    void setMovingCount(int value);

    // Inline: the rules ask for cells many thousands of times in one dead-board search.
    Cell* GetCell(int row, int col) const {
        if (row < 0 || col < 0 || row >= MaxRow || col >= MaxCol) return nullptr;
        const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(MaxCol) + static_cast<std::size_t>(col);
        return i < cells_.size() ? cells_[i].get() : nullptr;
    }
    // The neighbour in any of the eight directions inside the grid, else none.
    Cell* GetCellInMaxMap(Direction d, int row, int col) const;
    // Local position of the centre of a cell in the board's container.
    float CellX(int col) const { return offsetx + static_cast<float>(col) * CellSize; }
    float CellY(int row) const { return offsety + static_cast<float>(row) * CellSize; }

    // A colour drawn from the colour weights (1 when they are all 0).
    int RandomCreateElement() const;

    // The level controller this board plays for; a board built without one keeps its own.
    GameLogicState& Logic() const { return *logic; }
    void SetLogic(GameLogicState* controller) { logic = controller ? controller : ownLogic_.get(); }

    // Takes a new piece into the board's keeping.
    Element* AddPiece(std::unique_ptr<Element> piece);
    // Drops a piece from the board for good; its cell layers are not touched.
    void DestroyPiece(Element* piece);
    // Drops a piece for good, and the layers of its cell that still name it forget it.
    void DestroyPieceInCell(Element* piece);
    // Whether `piece` is still kept by this board.
    bool Owns(const Element* piece) const;
    // The piece whose touch area holds the world point, if any (the pick of a drag's target).
    Element* PieceAtWorld(host::Vec3 world) const;
    // Container-local to world and back (identity without a container).
    host::Vec3 ToWorld(host::Vec3 local) const;
    host::Vec3 ToLocal(host::Vec3 world) const;

    // Called when an emptied cell asks for its refill.
    void RequestRefill(Cell& cell);

    int levelRowStart = 0, levelRowEnd = 8, levelColStart = 0, levelColEnd = 10;
    int MaxRow = 9;
    int MaxCol = 11;
    float offsetx = 0.0f;
    float offsety = 0.0f;
    int currArea = 0;
    // Raised by the level controller when it asks for an area or a board change; an area change
    // lowers its flag when it ends.
    bool canCheckAreaChange = false;
    bool canCheckMapChange = false;
    // The object every cell and piece of this board hangs under; moving it scrolls the board.
    host::Ref<host::Object> container;
    // Area index -> local position of the container that centres that area.
    std::map<int, host::Vec2> AreaPosDic;
    int moveStep = 0;
    int JewelNum = 0;
    BoardData data;
    std::vector<int> colorList;  // the colours that may appear in this level
    // The touch state kept by the level controller's input.
    Element* currentDragElem = nullptr;
    Element* currentTouchElem = nullptr;
    // The tap marker: shown on the touched piece, hidden when a drag or tap is taken.
    bool tapMarkerShown = false;
    host::Vec3 tapMarkerPosition;
    std::map<int, Element*> FishCellDic;
    std::map<int, std::vector<Cell*>> transporterCellDic;
    // One material per conveyor, by its index: the belts scroll their "_MainTex" offset while they
    // run, and the views draw the tracks from it.
    std::vector<host::Material> transMatList;
    std::map<int, std::vector<Cell*>> catCellDic;
    std::vector<Cell*> HeadCellCollect;

    std::vector<BorderTile> borderTiles;
    std::vector<Marker> spawnerMarkers;
    std::vector<Marker> portalEffects;
    std::vector<Marker> jewelTips;
    std::vector<TrackTile> trackTiles;
    std::vector<Element*> portMarkers;  // the Row and Col marks of port cells; no cell's layer

    // Hooks to the rules that are not on the board.
    // The ready-match test at a piece, the dry run over the whole grid unless a test replaces it;
    // cleared, every piece counts as making no match.
    std::function<bool(Board&, Element&)> RemoveMatchCheck;
    // The dead-board test and reshuffle, run once per cell during the build.
    std::function<void(Board&)> IsRefeshElementByInit;
    // The refill request of an emptied cell. Unset, the cell waits a moment of level time and then
    // asks for its next piece; a test may install its own answer instead of the wait.
    class CellEmptiedHook {
    public:
        CellEmptiedHook() = default;
        CellEmptiedHook(const CellEmptiedHook& other) : fn_(other.fn_) {}
        // Only the answer is taken: the token stays this board's own.
        CellEmptiedHook& operator=(const CellEmptiedHook& other) {
            fn_ = other.fn_;
            return *this;
        }
        CellEmptiedHook& operator=(std::function<void(Cell&)> fn) {
            fn_ = std::move(fn);
            return *this;
        }
        explicit operator bool() const { return static_cast<bool>(fn_); }
        void operator()(Cell& cell) const { fn_(cell); }
        // Expires with the board, so a wait still pending never reaches a board that is gone.
        std::weak_ptr<host::AliveToken> boardAlive() const { return alive_; }

    private:
        std::function<void(Cell&)> fn_;
        std::shared_ptr<host::AliveToken> alive_ = std::make_shared<host::AliveToken>();
    };
    CellEmptiedHook onCellEmptied;
    // Every write of the moving count, with the stored value (resets the controller's idle timers).
    std::function<void(int stored)> onMovingCountWritten;

    const std::vector<std::unique_ptr<Element>>& pieces() const { return pieces_; }
    // Expires when the board goes, for those that follow it from elsewhere.
    const std::shared_ptr<host::AliveToken>& aliveToken() const { return boardAlive_; }

private:
    void ScheduleSettleSweep();
    bool sweepPending_ = false;
    std::shared_ptr<host::AliveToken> boardAlive_ = std::make_shared<host::AliveToken>();
    std::unique_ptr<GameLogicState> ownLogic_;
    GameLogicState* logic = nullptr;
    Element* MakePiece(std::int32_t code, int row, int col, bool animate);
    bool HasReadyMatch(Element& piece);
    void RecolourUntilNoMatch(Element& piece);
    void BuildFlowPaths();
    void MarkPortals(Cell& cell);
    void BuildConveyors();
    void BuildCatPaths();

    std::vector<std::unique_ptr<Cell>> cells_;  // row * MaxCol + col
    std::vector<std::unique_ptr<Element>> pieces_;
    int _MovingCount = 0;
};

}  // namespace fh
