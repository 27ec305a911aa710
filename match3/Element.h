#pragma once
// One piece of any layer: a colour piece, a special, an obstacle, a vase, a track tile or a port marker.
// A piece is model only: its picture (`img`) and placement are fields the board's view draws, and
// looks change through render messages, outcomes through logic messages.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/math.h"
#include "host/ref.h"
#include "host/tween.h"
#include "match3/Direction.h"
#include "match3/ElementType.h"

namespace host {
class Object;
}

namespace fh {

class Board;
class Cell;

// A piece's picture child: which piece code it shows and how it is placed on the piece.
struct PieceImage {
    int sprite = 0;         // the piece code whose picture is shown; 0 shows nothing
    bool enabled = true;    // the sprite renderer
    int sortingOrder = 15;
    host::Vec3 localPosition;
    host::Vec3 localScale{1, 1, 1};
    host::Vec3 localRotation;       // degrees
    bool colliderEnabled = true;    // the touch area; a piece that cannot be hit refuses a swap onto it
    bool spriteHidden = false;      // the picture's own sprite is off (an animated belt shows instead)
};

// A picture hung under a piece: a rope between two buttons, a grass joint, an animated belt.
struct PieceAttachment {
    std::string resource;  // the picture's resource path
    float rotation = 0;    // degrees about z
    bool alive = true;     // cleared when it is destroyed; the holders drop it
};

class Element final {
public:
    Element(Board* owner, int row, int col);
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    ~Element();

    // Grid position; a changed value clears isWaitForMatch.
    int row() const { return _row; }
    int col() const { return _col; }
    void setRow(int r);
    void setCol(int c);

    // In motion; the board counts the pieces that are.
    bool moving() const { return _Moving; }
    void setMoving(bool on);

    // The piece's kind. Setting it also marks treasures that may close, asks for the idle effect and,
    // for a special during the end-of-level bonus, sets it off shortly after.
    ElementType type() const { return _type; }
    void setType(ElementType t);
    std::int32_t typeCode() const { return static_cast<std::int32_t>(_type); }

    bool IsBomb() const { return typeCode() >= 10 && typeCode() <= 14; }
    bool IsStandard() const { return IsStandard(typeCode()); }
    static bool IsStandard(int code) { return code >= 1 && code <= 7; }
    bool IsJewel() const { return _type == ElementType::Jewel; }
    bool IsShell() const { return _type == ElementType::Shell; }
    bool IsTreasure() const;

    // Makers: each turns this piece into a piece of its layer.
    void CreateStandard(std::int32_t code, bool animate, bool isUpdateTargetInfo = false);
    void CreateBomb(ElementType special, bool grassFlag, bool isUpdateTarget, bool dropCheck, bool animate,
                    bool isUpdateTarget2 = false);
    void CreateBottom(std::int32_t code, bool animate, bool isUpdateTarget = false);
    void CreateTop(std::int32_t code, bool animate, bool isUpdateTarget = false);
    void CreateFirst(std::int32_t code, bool animate, bool isUpdateTarget = false) { CreateTop(code, animate, isUpdateTarget); }
    void CreateLast(std::int32_t code, float sx, float sy, float sz, float rx, float ry, float rz, bool animate,
                    bool isUpdateTarget = false);

    // The hint weight of the current look (-1 without one), plus the target bonus while it is an
    // open target of the level.
    int getWeight() const;

    // The pointer left this piece's touch area at `pointerWorld`: a drag becomes a swap request.
    void OnPointerExit(host::Vec3 pointerWorld);
    // A drag of `delta` (from the pointer back to where the touch began, world units).
    void ProcessDrag(host::Vec3 delta);
    // The direction a drag of `delta` asks for, or Mix when it asks for none.
    static Direction DragDirection(host::Vec3 delta);
    // The refusal wiggle towards `dir`.
    void MoveFail(Direction dir);
    void ProcessDoubleClick();
    // Sets a special off; colour -1 lets a colour bomb pick the board's commonest colour.
    void Explode(bool grassFlag, int colour);
    // A treasure (or an empty one) that may close does.
    void Upgrade();

    void SpeedUp(float frameTime);
    void ResetSpeed();
    int CompareTo(const Element& other) const { return _row <= other._row ? 1 : 0; }

    // The cell this piece stands on, if any.
    Cell* cell() const;
    // World position (the board's container applied).
    host::Vec3 WorldPosition() const;
    // The piece can be hit: it exists on the board, shows, and its touch area is on.
    bool Hittable() const { return active && !destroyed && img.colliderEnabled; }

    // Whether a piece exists at this address now (a record may name one that is gone).
    static bool Lives(const Element* piece);
    // Stops every tween running on this piece.
    void KillTweens();
    // Starts a tween on this piece, registered with the level so it pauses with it.
    void RunTween(host::TweenPtr t);

    Board* board = nullptr;
    PieceImage img;
    host::Vec3 localPosition;   // in the board's container
    host::Vec3 localScale{1, 1, 1};
    bool active = true;         // the piece's object is active (a hidden piece stays on the board)
    bool destroyed = false;     // removed from the board for good; the view lets it go
    std::string name;
    ElementLayerType layer = ElementLayerType::middleLayer;

    std::int32_t color = 0;  // the code of the current look and strength stage; -1 for a rule-made special
    bool dragged = false;
    Direction dragDirection = Direction::Left;
    host::Vec3 dragStartPos;
    float minSpeed = 6;
    float moveMaxSpeed = 1000;
    float moveSpeed = 8;
    int FindFishCount = 0;
    bool isMoveToTargetCell = false;
    bool exploded = false;
    bool removed = false;
    bool isShowAnim = true;
    bool isReadyToRemove = false;
    bool isReadyToBomb = false;
    bool isWaitForMatch = false;
    bool isCanClose = false;
    std::shared_ptr<PieceAttachment> LeftXian, RightXian, UpXian, DownXian;
    std::vector<std::shared_ptr<PieceAttachment>> attachments;  // grass joints, belts
    ElementType TypeShow = ElementType::None;
    bool isPipeLine = false;
    host::Object* StandByBomb = nullptr;  // the special's pooled idle effect, if any

    // A serial number unique over the run, for views that follow pieces.
    std::uint64_t id() const { return id_; }
    // Where the view that draws this piece keeps it (its own number; 0: none yet). The view checks the
    // id before it trusts it.
    mutable std::uint32_t viewSlot = 0;
    const std::shared_ptr<host::AliveToken>& aliveToken() const { return alive_; }

private:
    void LinkButtons();
    void AddGrassJoints(Cell& at);
    void StartAutoExplode();

    int _row = 0;
    int _col = 0;
    bool _Moving = false;
    ElementType _type = ElementType::None;
    std::uint64_t id_ = 0;
    std::shared_ptr<host::AliveToken> alive_;
    std::vector<host::TweenPtr> tweens_;
};

}  // namespace fh
