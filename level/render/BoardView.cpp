/*
 * Draws a board as a tree of host objects and keeps that tree in step with the board's pieces.
 * Build clears the old objects, lays down cells, borders, edge markers and the hidden tap marker,
 * then calls Sync. Sync matches live pieces to views by piece id, creates what is new, copies
 * piece state through Apply and drops views whose piece has gone. Views sit in numbered slots
 * shared by views_, slotById_, freeSlots_ and the piece's own viewSlot, so these must change
 * together. A frame counter marks what a pass has seen, both for pieces and for their attachments.
 */
#include "level/render/BoardView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/config/GeneralConfig.h"
#include "host/engine.h"
#include "host/templates.h"
#include "match3/Board.h"
#include "match3/EffectType.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(BoardView);

namespace {

// Splits a packed 0xRRGGBB into channels from 0 to 1; alpha comes separately. 0xf08a24 gives red
// 240/255, green 138/255 and blue 36/255, about 0.94, 0.54 and 0.14.
constexpr host::Color Hex(unsigned rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, a};
}

using Shape = host::PlaceholderShape;

PieceLook Look(std::string label, host::Color color, Shape shape, float size) {
    PieceLook l;
    l.label = std::move(label);
    l.color = color;
    l.shape = shape;
    l.size = size;
    return l;
}

// Exact codes are settled by the switch, code families by the ranges after it, and anything else
// by the grey fallback. The picture path is not set here; LookOf adds it.
PieceLook LookByCode(int code) {
    constexpr float piece = 0.66f, full = 0.76f;
    switch (code) {
        case 1: return Look("Grn", Hex(0x3fae49), Shape::Circle, piece);
        case 2: return Look("Blu", Hex(0x2f6fd6), Shape::Circle, piece);
        case 3: return Look("Cyn", Hex(0x2cc6d2), Shape::Circle, piece);
        case 4: return Look("Org", Hex(0xf08a24), Shape::Circle, piece);
        case 5: return Look("Red", Hex(0xd93636), Shape::Circle, piece);
        case 6: return Look("Yel", Hex(0xe0bc12), Shape::Circle, piece);
        case 7: return Look("Pur", Hex(0x8e44c4), Shape::Circle, piece);
        case 10: return Look("Bee", Hex(0xf2b53c), Shape::Diamond, piece);
        case 11: return Look("H", Hex(0xe8e8f0), Shape::Diamond, piece);
        case 12: return Look("V", Hex(0xe8e8f0), Shape::Diamond, piece);
        case 13: return Look("Area", Hex(0xbf4c99), Shape::Diamond, piece);
        case 14: return Look("Color", Hex(0x222222), Shape::Diamond, piece);
        case 15: return Look("VH3", Hex(0xe8e8f0), Shape::Diamond, piece);
        case 16: return Look("Bee2", Hex(0xf2b53c), Shape::Diamond, piece);
        case 21: return Look("Shell", Hex(0xf2c4b0), Shape::RoundBox, piece);
        case 22: return Look("Jewel", Hex(0xa360f2), Shape::Diamond, piece);
        case 23: return Look("Bfly", Hex(0xf28acb), Shape::RoundBox, piece);
        case 24: return Look("Cat", Hex(0xa8bf2f), Shape::RoundBox, piece);
        case 25: return Look("Fish", Hex(0x60b0f2), Shape::RoundBox, piece);
        case 41: return Look("Cloud", Hex(0xf0f0f5), Shape::RoundBox, full);
        case 42: return Look("Dark", Hex(0x4a4a5a), Shape::RoundBox, full);
        case 43: return Look("Dark2", Hex(0x2a2a36), Shape::RoundBox, full);
        case 51:
        case 52: return Look("Chest", Hex(0xc9a040), Shape::Box, piece);
        case 61:
        case 62: return Look("Chest", Hex(0x8a7a5a), Shape::Box, piece);
        case 81: return Look("Pearl", Hex(0xf5eef8), Shape::Circle, piece);
        case 99: return Look("-", Hex(0x444444), Shape::Box, piece);
        case 100: return Look("Ice", Hex(0xa8e4f5), Shape::Box, full);
        case 200: return Look("Ice2", Hex(0x7ccbea), Shape::Box, full);
        case 300: return Look("Ice3", Hex(0x4fa9d6), Shape::Box, full);
        case 301:
        case 302: return Look("Belt", Hex(0x7a7f8a), Shape::Box, full);
        case 303:
        case 304: return Look("Trail", Hex(0xb89a6a), Shape::Box, full);
        case 600: return Look("Grass", Hex(0x6fcf5a), Shape::Box, full);
        case 601:
        case 602: return Look("Grass", Hex(0x6fcf5a), Shape::Box, full);
        case 603: return Look("Bomb?", Hex(0xe8e8f0), Shape::Box, full);
        default: break;
    }
    // The last part of the code becomes the number in the label: 33 reads "Box3", and 72 in the
    // next range reads "Btn2".
    if (code >= 31 && code <= 35) return Look("Box" + std::to_string(code - 30), Hex(0xa06a3a), Shape::Box, full);
    if (code >= 71 && code <= 74) return Look("Btn" + std::to_string(code - 70), Hex(0xd07040), Shape::Circle, piece);
    // Integer division drops the last three digits, so they do not affect the look. 10xxx reads
    // "Bram" with no number, and 11xxx gives 11 - 9, so "Bram2".
    if (code >= 10000 && code < 20000)
        return Look(code / 1000 == 10 ? "Bram" : "Bram" + std::to_string(code / 1000 - 9), Hex(0x2f6b2a), Shape::Box,
                    full);
    // Same scheme as the range above, one step of ten thousand later: 20xxx is "Honey" and 21xxx
    // gives 21 - 19, so "Honey2".
    if (code >= 20000 && code < 30000)
        return Look(code / 1000 == 20 ? "Honey" : "Honey" + std::to_string(code / 1000 - 19), Hex(0xe8a020, 0.92f),
                    Shape::RoundBox, full);
    if (code >= 1000000 && code < 10000000) {
        // One picture serves every vase: it is drawn for the 3 x 6 one and scaled down for the others.
        PieceLook l = Look("Vase", Hex(0x9d3cf2, 0.55f), Shape::RoundBox, 3 * Board::CellSize - 0.08f);
        // Width and height are each 0.08 short of the full cells, which leaves a gap of 0.04 on
        // every side between the vase and its neighbours.
        l.height = 6 * Board::CellSize - 0.08f;
        return l;
    }
    // A code without a look of its own still shows up, as a grey box labelled with its number.
    return Look(std::to_string(code), Hex(0x999999), Shape::Box, piece);
}

// Which edges of its cell a border tile runs along (bits: up, down, left, right).
enum Edge : unsigned { Up = 1, Down = 2, Left = 4, Right = 8 };

// Turns a border tile type into a mask of Edge bits. Straight lines give one bit, corner tiles
// two, and a type not listed gives 0, which AddBorder takes as nothing to draw.
unsigned EdgesOf(EffectType t) {
    switch (t) {
        case EffectType::Border_Up_Line:
        case EffectType::Border_Up_Line_N:
        case EffectType::Border_Up_SLine1:
        case EffectType::Border_Up_SLine2:
        case EffectType::Border_Up_SLine1_N:
        case EffectType::Border_Up_SLine2_N: return Up;
        case EffectType::Border_Down_Line:
        case EffectType::Border_Down_Line_N:
        case EffectType::Border_Down_SLine1:
        case EffectType::Border_Down_SLine2:
        case EffectType::Border_Down_SLine1_N:
        case EffectType::Border_Down_SLine2_N: return Down;
        case EffectType::Border_Left_Line:
        case EffectType::Border_Left_Line_N:
        case EffectType::Border_Left_SLine1:
        case EffectType::Border_Left_SLine2:
        case EffectType::Border_Left_SLine1_N:
        case EffectType::Border_Left_SLine2_N: return Left;
        case EffectType::Border_Right_Line:
        case EffectType::Border_Right_Line_n:
        case EffectType::Border_Right_SLine1:
        case EffectType::Border_Right_SLine2:
        case EffectType::Border_Right_SLine1_N:
        case EffectType::Border_Right_SLine2_N: return Right;
        case EffectType::Border_Left_Up_Line:
        case EffectType::Border_Left_Up_Line_N: return Left | Up;
        case EffectType::Border_Right_Up_Line:
        case EffectType::Border_Right_Up_Line_N: return Right | Up;
        case EffectType::Border_Left_Down_Line:
        case EffectType::Border_Left_Down_Line_N: return Left | Down;
        case EffectType::Border_Right_Down_Line:
        case EffectType::Border_Right_Down_Line_N: return Right | Down;
        default: return 0;
    }
}

bool IsTrack(int code) { return code >= 301 && code <= 304; }

}  // namespace

namespace {

constexpr float kHalfCell = Board::CellSize * 0.5f;

// Where an attachment sits on its piece and how it is drawn. Ropes and grass joints point from the
// piece towards the neighbour they join, so they are drawn across the seam between the two cells.
struct AttachmentPlacement {
    host::Vec3 position;
    float angle = 0;  // degrees about z
    PieceLook look;
    int orderOffset = 0;
};

// A plain, case-sensitive search, so the part may stand anywhere in the resource string.
bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The resource name picks the kind of attachment, and its rotation gives both the direction and
// the turn. The result is relative to the piece's object, since SeeAttachment makes the attachment
// a child of it.
AttachmentPlacement PlaceAttachment(const PieceAttachment& a) {
    AttachmentPlacement p;
    // Puts the attachment `distance` from the piece's centre in direction `deg` and turns it the
    // same way. With 90 degrees and half a cell it lands in the middle of the upper seam.
    auto along = [&](float deg, float distance) {
        const float r = deg * std::numbers::pi_v<float> / 180.0f;
        p.position = {std::cos(r) * distance, std::sin(r) * distance, 0};
        p.angle = deg;
    };
    if (Contains(a.resource, "Shengzi")) {
        // The rope lies from its button to the neighbour's, over both.
        along(a.rotation, kHalfCell);
        // One cell long and centred on the seam, the rope reaches from the centre of this piece to
        // the centre of the neighbour.
        p.look = Look(" ", Hex(0x8a5a2b, 0.8f), Shape::Box, Board::CellSize);
        p.look.height = 0.06f;
        p.orderOffset = 1;
    } else if (Contains(a.resource, "caodizuoyou") || Contains(a.resource, "caodishangxia")) {
        // The left-right joint points right unturned, the up-down one up.
        along(a.rotation + (Contains(a.resource, "caodishangxia") ? 90.0f : 0.0f), kHalfCell);
        // The box's own x axis points at the neighbour, so 0.18 is the reach across the seam and
        // the height of 0.6 cell runs along it.
        p.look = Look(" ", Hex(0x5cb84a), Shape::Box, 0.18f);
        p.look.height = Board::CellSize * 0.6f;
    } else {
        // A belt (or anything else hung on the picture) covers the piece.
        p.angle = a.rotation;
        p.look = Look("Belt", Hex(0x5f646e), Shape::Box, 0.76f);
    }
    // Must come after the branches, because each of them replaces the whole look and would wipe
    // the picture.
    p.look.picture = a.resource;
    return p;
}

// The turn of a rope laid from a piece towards the neighbour on that side.
constexpr float kSideAngle[4] = {180.0f, 0.0f, 90.0f, -90.0f};  // left, right, up, down

// Compares directions, not numbers: -90 and 270 differ by 360, which fmod brings to 0, so they
// match. The second test catches differences just short of a full turn, such as 359.8.
bool SameAngle(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return d < 0.5f || d > 359.5f;
}

}  // namespace

// The look for a code with its picture filled in. Without a configured picture the path is built
// from the number, so code 5 gives "Textures/GameElements/5".
PieceLook LookOf(int code) {
    PieceLook l = LookByCode(code);
    // The shipped picture wins once it exists; the placeholder keeps our label and colour.
    if (const SpriteAsset* a = GeneralConfig::ElementPicture(code)) l.picture = a->picture;
    else l.picture = "Textures/GameElements/" + std::to_string(code);
    return l;
}

BoardView::BoardView() = default;
BoardView::~BoardView() = default;

// In board units, not cells; both this and Height give 0 until a board has been built.
float BoardView::Width() const { return board_ ? static_cast<float>(board_->MaxCol) * Board::CellSize : 0.0f; }
float BoardView::Height() const { return board_ ? static_cast<float>(board_->MaxRow) * Board::CellSize : 0.0f; }

// Finds the view of a piece, first by the slot number kept on the piece, then by id. Returns null
// when this view has not drawn the piece yet. A view found here may belong to a destroyed object,
// which Sync checks for.
BoardView::PieceView* BoardView::SlotOf(const Element& piece) {
    const std::uint32_t slot = piece.viewSlot;
    // Slots count from 1, so 0 means no number and the index is slot - 1. The id must match too,
    // because the slot may have been reused or the number may come from another view.
    if (slot > 0 && slot <= views_.size() && views_[slot - 1].id == piece.id()) return &views_[slot - 1];
    // Another view of the same board numbered it last: find it by its id.
    auto it = slotById_.find(piece.id());
    if (it == slotById_.end()) return nullptr;
    // Stores the number again so that the next lookup takes the short way. Two views of one board
    // overwrite each other's numbers, which costs a map lookup but does not give a wrong view.
    piece.viewSlot = it->second;
    return &views_[it->second - 1];
}

// Looks up by id alone and leaves the piece's viewSlot as it is. Null is returned for a null
// piece, for one not drawn, and for one whose object has been destroyed, so the accessors below
// can use the child pointers of a view they get.
const BoardView::PieceView* BoardView::ViewOf(const Element* piece) const {
    if (!piece) return nullptr;
    auto it = slotById_.find(piece->id());
    if (it == slotById_.end()) return nullptr;
    const PieceView& v = views_[it->second - 1];
    return v.object ? &v : nullptr;
}

host::Object* BoardView::ObjectOf(const Element* piece) const {
    const PieceView* v = ViewOf(piece);
    return v ? v->object.get() : nullptr;
}

// For callers that hold an id but no piece. The answer is null once the view has been dropped or
// its object is gone.
host::Object* BoardView::ObjectOf(std::uint64_t pieceId) const {
    auto it = slotById_.find(pieceId);
    return it != slotById_.end() ? views_[it->second - 1].object.get() : nullptr;
}

host::Object* BoardView::PictureOf(const Element* piece) const {
    const PieceView* v = ViewOf(piece);
    return v ? v->picture : nullptr;
}

host::Sprite* BoardView::SpriteOf(const Element* piece) const {
    const PieceView* v = ViewOf(piece);
    return v ? v->sprite : nullptr;
}

std::vector<host::Object*> BoardView::AttachmentObjectsOf(const Element* piece) const {
    std::vector<host::Object*> out;
    if (const PieceView* v = ViewOf(piece))
        for (const AttachmentView& a : v->attachments) out.push_back(a.object);
    return out;
}

// Creates a child object with a sprite made from `look`. A height of 0 or less means the size is
// used both ways, and an empty label becomes a single space. The caller still has to place the
// object.
host::Object& BoardView::AddSprite(host::Object& parent, const std::string& name, const PieceLook& look, int order) {
    host::Object& o = host::Engine::Get().CreateObject(name, &parent);
    auto& s = o.Add<host::Sprite>();
    s.picture = look.picture;
    s.label = look.label.empty() ? std::string(" ") : look.label;
    s.color = look.color;
    s.shape = look.shape;
    s.size = {look.size, look.height > 0 ? look.height : look.size};
    s.sortingOrder = order;
    return o;
}

// Makes one parent object at the cell's centre with a bar for each edge in the tile's mask. A type
// without edges creates nothing.
void BoardView::AddBorder(int row, int col, int tile) {
    const unsigned edges = EdgesOf(static_cast<EffectType>(tile));
    if (!edges) return;
    const Board& b = *board_;
    host::Object& o = host::Engine::Get().CreateObject("Border " + std::to_string(row) + "," + std::to_string(col),
                                                       &object());
    o.SetLocalPosition({b.CellX(col), b.CellY(row), 0});
    // Bars are longer than the cell by one thickness, half of it at each end. On a corner tile the
    // two bars therefore overlap and close the corner instead of leaving a notch.
    constexpr float half = Board::CellSize * 0.5f, thick = 0.07f;
    PieceLook line = Look(" ", Hex(0xf0dca0), Shape::Box, 1.0f);
    line.picture = "Sprites/Board/Border";
    auto bar = [&](const char* name, float x, float y, float w, float h) {
        host::Object& s = AddSprite(o, name, line, BoardSortingOrder::Border);
        // Overrides the size AddSprite took from the shared look, whose 1.0 is a mere filler.
        s.Get<host::Sprite>()->size = {w, h};
        s.SetLocalPosition({x, y, 0});
    };
    if (edges & Up) bar("Up", 0, half, Board::CellSize + thick, thick);
    if (edges & Down) bar("Down", 0, -half, Board::CellSize + thick, thick);
    if (edges & Left) bar("Left", -half, 0, thick, Board::CellSize + thick);
    if (edges & Right) bar("Right", half, 0, thick, Board::CellSize + thick);
    // The bars are not listed one by one: UpdateWindow switches this parent, and the bars go with
    // it.
    borders_.push_back(&o);
}

// The dots are children of one ring object, so Sync can move, show or hide the marker as a whole.
void BoardView::BuildTapMarker() {
    // No ring shape among the placeholders: a ring of dots reads as one and leaves the piece visible.
    host::Object& ring = host::Engine::Get().CreateObject("TapMarker", &object());
    PieceLook dot = Look(" ", Hex(0xfff6c8), Shape::Circle, 0.08f);
    dot.picture = "Sprites/Board/TapMarker";
    constexpr int dots = 12;
    constexpr float radius = Board::CellSize * 0.5f;
    for (int i = 0; i < dots; ++i) {
        // Twelve dots stand 30 degrees apart, starting on the right; dot 3 is at 90 degrees, the
        // top.
        const float r = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / dots;
        host::Object& d = AddSprite(ring, "Dot", dot, BoardSortingOrder::TapMarker);
        d.SetLocalPosition({std::cos(r) * radius, std::sin(r) * radius, 0});
    }
    ring.SetActive(false);
    tapMarker_ = &ring;
}

// Gives a piece a slot and its objects. The outer object carries the piece's position and scale,
// the inner "Img" the picture's own offset, scale and turn. The piece must have no slot in this
// view yet, otherwise the map entry would be overwritten and the old slot left behind.
BoardView::PieceView& BoardView::AddPieceView(const Element& piece) {
    host::Engine& engine = host::Engine::Get();
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        views_.emplace_back();
        // Taken after the append, so the size is already the new slot's number counted from 1; the
        // first view gets slot 1.
        slot = static_cast<std::uint32_t>(views_.size());
    }
    PieceView& v = views_[slot - 1];
    v = PieceView{};
    v.id = piece.id();
    piece.viewSlot = slot;
    slotById_[piece.id()] = slot;
    host::Object& o = engine.CreateObject(
        piece.name.empty() ? "elem_" + std::to_string(piece.row()) + "_" + std::to_string(piece.col()) : piece.name,
        &object());
    host::Object& pic = engine.CreateObject("Img", &o);
    v.object = o.ref();
    // The bare address is kept beside the reference because DropPieceView needs it to clear the
    // lists even when the object no longer exists.
    v.raw = &o;
    v.picture = &pic;
    v.sprite = &pic.Add<host::Sprite>();
    pieces_.push_back(&o);

    if (IsTrack(piece.color)) {
        // A tile is turned and flipped as a whole; the board keeps how, per tile.
        for (const Board::TrackTile& t : board_->trackTiles)
            if (t.cell && t.cell->bottomElement == &piece && ToInt(t.code) == piece.color) {
                // Set once, here: Apply writes the outer object's position and scale but leaves
                // its angles alone.
                o.SetLocalEulerAngles({0, 0, t.rotation});
                // The flip is stored and not applied directly, because Apply writes the scale anew
                // on each sync and multiplies this in.
                v.trackFlip = {t.scaleX, t.scaleY, 1};
                tracks_.push_back(&o);
                if (t.belt >= 0 && t.code == ElementType::TransporterBian) AddBeltStripes(o, t.belt);
                break;
            }
    }
    return v;
}

void BoardView::AddBeltStripes(host::Object& tile, int belt) {
    PieceLook stripe = Look(" ", Hex(0xa9afba), Shape::Box, 0.09f);
    stripe.height = Board::CellSize * 0.8f;
    stripe.picture = "Sprites/Board/BeltStripe";
    BeltStripes b;
    b.belt = belt;
    // Stripes are children of the tile and may vanish with it. The entry in beltStripes_ stays, so
    // whoever walks it has to test each reference first.
    for (auto& s : b.stripes) s = AddSprite(tile, "Stripe", stripe, BoardSortingOrder::BeltStripe).ref();
    beltStripes_.push_back(std::move(b));
    // Placed at the next sync.
    beltOffsets_.clear();
}

std::vector<host::Object*> BoardView::BeltStripesOf(int belt) const {
    std::vector<host::Object*> out;
    for (const BeltStripes& b : beltStripes_)
        if (b.belt == belt)
            for (const auto& s : b.stripes)
                if (s) out.push_back(s.get());
    return out;
}

// Moves the stripes by the texture offset of their belt's material, so they run at the pace the
// board gives the belt. If no offset has changed since the last call, nothing is touched.
void BoardView::PlaceBeltStripes() {
    if (beltStripes_.empty()) return;
    const std::vector<host::Material>& materials = board_->transMatList;
    // NaN is unequal to every number, so after a refill each belt counts as moved on its first
    // comparison.
    if (beltOffsets_.size() != materials.size()) beltOffsets_.assign(materials.size(), std::nanf(""));
    bool moved = false;
    for (std::size_t k = 0; k < materials.size(); ++k) {
        const float x = materials[k].GetTextureOffset(host::Material::kMainTex).x;
        if (x == beltOffsets_[k]) continue;
        beltOffsets_[k] = x;
        moved = true;
    }
    if (!moved) return;
    // A tile runs towards its own -x; a stripe leaving it at one end comes back in at the other.
    for (const BeltStripes& b : beltStripes_) {
        // A belt number with no material behind it has no offset to follow, so its stripes stay
        // where they are.
        if (b.belt < 0 || static_cast<std::size_t>(b.belt) >= beltOffsets_.size()) continue;
        const float x = beltOffsets_[static_cast<std::size_t>(b.belt)];
        for (std::size_t k = 0; k < b.stripes.size(); ++k) {
            host::Object* s = b.stripes[k].get();
            if (!s) continue;
            // The whole part is dropped below, leaving a place from 0 to 1 along the tile. For k =
            // 0 and x = 0.9 this is 1.15, so 0.15, and the stripe sits 0.35 cell right of the
            // centre. Using floor keeps the result in range for negative offsets too.
            const float at = static_cast<float>(k) / StripesPerTile + 0.25f + x;
            s->SetLocalPosition({kHalfCell - (at - std::floor(at)) * Board::CellSize, 0, 0});
        }
    }
}

// Destroys the piece's object if it is still there, takes it off the lists and frees its slot. It
// also works when something else has destroyed the object already.
void BoardView::DropPieceView(PieceView& v) {
    if (host::Object* o = v.object.get(); o && !o->DestroyPending()) host::Engine::Get().Destroy(*o);
    // Compared by address only: the object may be gone already.
    const auto drop = [o = v.raw](std::vector<host::Object*>& list) {
        if (auto it = std::find(list.begin(), list.end(), o); it != list.end()) list.erase(it);
    };
    drop(pieces_);
    drop(tracks_);
    // The slot is free for the next piece.
    if (auto it = slotById_.find(v.id); it != slotById_.end()) {
        freeSlots_.push_back(it->second);
        slotById_.erase(it);
    }
    v = PieceView{};
}

// Copies the state of a piece into its objects. Position, scale and visibility are written each
// time, while the look is rebuilt only when the code or the tag state changes. The view's object
// must be alive, since it is used without a test.
void BoardView::Apply(PieceView& v, const Element& piece) {
    host::Object& o = *v.object;
    o.SetLocalPosition(piece.localPosition);
    // For a tile flipped in x, a piece scale of 1 times -1 gives the mirrored picture.
    o.SetLocalScale(piece.localScale.Scaled(v.trackFlip));
    // Only the board's current area shows; a piece entering it from outside comes into view.
    o.SetActive(piece.active && InWindow(piece.localPosition));

    const PieceImage& img = piece.img;
    // A bottom piece or vase under a middle piece would be hidden, name and all: its name moves to a tag.
    if (v.fresh || img.sprite != v.shownCode) {
        v.canTag = (piece.layer == ElementLayerType::bottomLayer || piece.layer == ElementLayerType::lastLayer) &&
                   !IsTrack(img.sprite);
    }
    const Cell* at = v.canTag ? piece.cell() : nullptr;
    // True while the cell holds another piece as its element, so the tag comes and goes as that
    // piece arrives or leaves.
    const bool tagged = at && at->element() && at->element() != &piece;
    if (v.fresh || img.sprite != v.shownCode || tagged != v.shownTagged) {
        PieceLook look = LookOf(img.sprite);
        host::Sprite& s = *v.sprite;
        s.picture = look.picture;
        s.color = look.color;
        s.shape = look.shape;
        s.size = {look.size, look.height > 0 ? look.height : look.size};
        // While the tag carries the name, the picture's own label is blanked so that it is not
        // written twice.
        s.label = tagged || look.label.empty() ? std::string(" ") : look.label;
        if (tagged) {
            PieceLook tag = look;
            tag.shape = Shape::Box;
            // The tag is made opaque even if the look is translucent, as the vase's is with 0.55,
            // to keep the name readable.
            tag.color.a = 1.0f;
            tag.size = Board::CellSize * 0.74f;
            tag.height = Board::CellSize * 0.3f;
            // The tag is created on first need and then kept. Its shape and size are the same for
            // all codes, so a later change renews just picture, colour and label.
            if (!v.tag) {
                v.tag = &AddSprite(o, "Tag", tag, BoardSortingOrder::Tag);
                v.tagSprite = v.tag->Get<host::Sprite>();
            } else {
                v.tagSprite->picture = tag.picture;
                v.tagSprite->color = tag.color;
                v.tagSprite->label = tag.label.empty() ? std::string(" ") : tag.label;
            }
            // Tags of the two layers go to opposite halves of the cell. At 0.3 cell high they
            // cover 0.15 to 0.45 cell above or below the centre, before the piece's scale, so both
            // fit in one cell.
            const float dy = piece.layer == ElementLayerType::lastLayer ? 0.3f : -0.3f;
            v.tag->SetLocalPosition({0, dy * Board::CellSize, 0});
        }
        v.shownCode = img.sprite;
        v.shownTagged = tagged;
    }

    const bool shown = img.enabled && !img.spriteHidden && img.sprite != 0;
    v.sprite->sortingOrder = img.sortingOrder;
    v.sprite->SetEnabled(shown);
    // Unlike the picture, the tag does not look at spriteHidden. It is hidden here rather than
    // destroyed when the piece is uncovered.
    if (v.tag) v.tag->SetActive(tagged && img.enabled && img.sprite != 0);
    v.picture->SetLocalPosition(img.localPosition);
    v.picture->SetLocalScale(img.localScale);
    if (v.fresh || !(img.localRotation == v.pictureRotation)) {
        v.picture->SetLocalEulerAngles(img.localRotation);
        v.pictureRotation = img.localRotation;
    }
    SyncAttachments(v, piece);
    // Cleared last, because the tests above use it to force a first write of look and rotation.
    v.fresh = false;
}

// Marks an attachment as seen in this pass and creates its object if it is new. Attachments are
// told apart by the shared model itself, not by resource or angle.
void BoardView::SeeAttachment(PieceView& v, const std::shared_ptr<PieceAttachment>& a, int order) {
    for (AttachmentView& seen : v.attachments)
        if (seen.model == a) {
            // The same attachment may be reached twice in one pass, through the list and through a
            // side; the second time there is nothing left to do.
            if (seen.seen == frame_) return;
            seen.seen = frame_;
            // Compared with the angle last drawn, not last seen, so slow turning adds up: 0.2 and
            // 0.4 degrees are passed over, and 0.6 places it anew.
            if (!SameAngle(seen.rotation, a->rotation)) {
                const AttachmentPlacement p = PlaceAttachment(*a);
                seen.object->SetLocalPosition(p.position);
                seen.object->SetLocalEulerAngles({0, 0, p.angle});
                seen.rotation = a->rotation;
            }
            return;
        }
    const AttachmentPlacement p = PlaceAttachment(*a);
    host::Object& o = AddSprite(*v.object, "Attachment", p.look, order + p.orderOffset);
    o.SetLocalPosition(p.position);
    o.SetLocalEulerAngles({0, 0, p.angle});
    // The entry shares ownership of the model, so its address cannot pass to another attachment
    // while this entry exists.
    v.attachments.push_back({a, &o, a->rotation, frame_});
}

// First marks what the piece still carries, then removes the objects that were not marked. A dead
// attachment is not marked, so it goes in the same pass.
void BoardView::SyncAttachments(PieceView& v, const Element& piece) {
    const std::shared_ptr<PieceAttachment>* sides[4] = {&piece.LeftXian, &piece.RightXian, &piece.UpXian,
                                                        &piece.DownXian};
    const bool anySide = *sides[0] || *sides[1] || *sides[2] || *sides[3];
    // The view's own list must be empty as well, otherwise the last attachment taken off a piece
    // would stay on screen.
    if (piece.attachments.empty() && !anySide && v.attachments.empty()) return;

    const int order = piece.img.sortingOrder;
    for (const auto& a : piece.attachments)
        if (a && a->alive) SeeAttachment(v, a, order);
    // Two buttons share one rope; it hangs under the one that laid it, whose side points the way
    // the rope is turned. The other button holds it on its opposite side and draws nothing.
    for (int k = 0; k < 4; ++k) {
        const auto& a = *sides[k];
        // A rope with rotation 0 held as RightXian matches that side's 0 degrees and is drawn. The
        // neighbour holds it as LeftXian, whose 180 does not match, so the rope is not drawn
        // twice.
        if (a && a->alive && SameAngle(a->rotation, kSideAngle[k])) SeeAttachment(v, a, order);
    }
    // Runs backwards so that erasing an entry does not shift one still to be visited.
    for (std::size_t i = v.attachments.size(); i-- > 0;) {
        AttachmentView& a = v.attachments[i];
        if (a.seen == frame_) continue;
        if (a.object && !a.object->DestroyPending()) host::Engine::Get().Destroy(*a.object);
        v.attachments.erase(v.attachments.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The window holds lowest x, highest x, lowest y and highest y in the view's own coordinates;
// points on the edge count as inside.
bool BoardView::InWindow(host::Vec3 local) const {
    return local.x >= window_[0] && local.x <= window_[1] && local.y >= window_[2] && local.y <= window_[3];
}

void BoardView::UpdateWindow() {
    // What stands in the board's frame: a rectangle of the current area's size round the point of
    // the board that the container brings to the frame's middle, with a little more so the border
    // tiles stay in view. Placed at its area, that is the area itself; while an area change waits
    // and scrolls, the rectangle follows the container, so the old area stays where it stood until
    // the board slides under the frame.
    static constexpr std::array<float, 4> kEverything{-1e9f, 1e9f, -1e9f, 1e9f};
    const float m = 0.1f;
    // Both end columns belong to the area, hence the + 1: columns 0 to 8 are 9 cells, so 4.5 cells
    // to either side plus the margin.
    const float halfW = static_cast<float>(board_->levelColEnd - board_->levelColStart + 1) * Board::CellSize * 0.5f + m;
    const float halfH = static_cast<float>(board_->levelRowEnd - board_->levelRowStart + 1) * Board::CellSize * 0.5f + m;
    const host::Vec3 at = object().localPosition();
    // The position is negated because moving the container left brings a part of the board further
    // right into the frame: at x = -2 the window is centred on 2.
    const std::array<float, 4> w =
        everyArea_ ? kEverything : std::array<float, 4>{-at.x - halfW, -at.x + halfW, -at.y - halfH, -at.y + halfH};
    if (w == window_) return;
    window_ = w;
    // These objects stand still, so they need a new test only when the window changes. Pieces move
    // and are tested in Apply instead.
    for (auto* list : {&cells_, &borders_, &markers_})
        for (host::Object* o : *list)
            if (o) o->SetActive(InWindow(o->localPosition()));
}

void BoardView::ShowEveryArea(bool on) {
    everyArea_ = on;
    // The pieces follow the new window at once, not at the next frame.
    Sync();
}

// One pass over the board. The window comes first because Apply tests against it, and the frame
// number rises before anything is marked, so marks of earlier passes no longer count.
void BoardView::Sync() {
    // The board may go before its view (the level controller ends first); the view then stands still.
    if (!board_ || boardAlive_.expired()) return;
    UpdateWindow();
    ++frame_;
    std::size_t live = 0;
    for (const auto& owned : board_->pieces()) {
        const Element& piece = *owned;
        // A destroyed piece is left unmarked and uncounted, which is what gets its view removed
        // further down.
        if (piece.destroyed) continue;
        PieceView* v = SlotOf(piece);
        if (v && !v->object) {
            // Someone destroyed the object under us: draw the piece afresh.
            DropPieceView(*v);
            // The old view has been wiped and its slot freed, so the pointer must not be used
            // again. AddPieceView takes the last freed slot, which is this same one.
            v = nullptr;
        }
        if (!v) v = &AddPieceView(piece);
        v->seen = frame_;
        ++live;
        Apply(*v, piece);
    }
    // Each live piece has one entry in the map by now, so equal counts mean there are no leftovers
    // and the walk over the slots can be skipped.
    if (live != slotById_.size()) {
        for (std::uint32_t slot = 1; slot <= views_.size(); ++slot) {
            PieceView& v = views_[slot - 1];
            // Id 0 marks a free slot.
            if (v.id == 0 || v.seen == frame_) continue;
            DropPieceView(v);
        }
    }
    // Has to follow the loop over the pieces, which may have added tiles with stripes that are not
    // placed yet.
    PlaceBeltStripes();
    if (tapMarker_) {
        tapMarker_->SetActive(board_->tapMarkerShown);
        if (board_->tapMarkerShown) tapMarker_->SetLocalPosition(board_->tapMarkerPosition);
    }
}

// Starts the view over for a board. The board is not owned: the token taken from it lets Sync
// notice when it has gone, so the pointer is not followed after that.
void BoardView::Build(const Board& board) {
    for (const auto& child : object().children()) host::Engine::Get().Destroy(*child);
    board_ = &board;
    boardAlive_ = board.aliveToken();
    // The views need no dropping one by one, as their objects were children destroyed above. Slot
    // numbers left on pieces from before do no harm, because SlotOf checks the id as well.
    views_.clear();
    freeSlots_.clear();
    slotById_.clear();
    pieces_.clear();
    cells_.clear();
    borders_.clear();
    tracks_.clear();
    markers_.clear();
    beltStripes_.clear();
    beltOffsets_.clear();
    tapMarker_ = nullptr;

    for (int row = 0; row < board.MaxRow; ++row)
        for (int col = 0; col < board.MaxCol; ++col) {
            const Cell* cell = board.GetCell(row, col);
            // An empty cell is left out unless it is a port, which is drawn even when empty.
            if (!cell || (cell->empty && !cell->isPort)) continue;
            // A checkerboard of two tones, ports darker: the grid reads at a glance.
            PieceLook bg = Look(" ", (row + col) % 2 ? Hex(0x5a4d7a) : Hex(0x6a5c8c), Shape::Box, Board::CellSize);
            if (cell->isPort) bg.color = Hex(0x3a3050);
            bg.picture = "Sprites/Board/Cell";
            host::Object& o = AddSprite(object(), "Cell " + std::to_string(row) + "," + std::to_string(col), bg,
                                        BoardSortingOrder::Cell);
            o.SetLocalPosition({board.CellX(col), board.CellY(row), 0});
            cells_.push_back(&o);
        }

    for (const Board::BorderTile& t : board.borderTiles) AddBorder(t.row, t.col, static_cast<int>(t.tile));

    // Marks sit as a bar on the cell edge pieces cross: `toward` the flow, or against it.
    auto marker = [&](const Board::Marker& m, const char* label, host::Color color, bool toward) {
        if (!m.cell) return;
        const GridStep step = StepOf(m.cell->pathDirection());
        // 0.42 cell from the centre puts the bar just inside the cell edge, which lies at 0.5. For
        // a flow with dCol 1 and `toward` false, the bar stands upright 0.42 cell left of the
        // centre.
        const float sign = toward ? 1.0f : -1.0f, edge = Board::CellSize * 0.42f;
        const bool across = step.dCol != 0;  // a side edge: the bar stands upright
        PieceLook look = Look(label, color, Shape::RoundBox, 1.0f);
        // A marker with a picture code of its own borrows that code's picture; the label and
        // colour still come from the caller.
        look.picture = m.picture != ElementType::None ? LookOf(ToInt(m.picture)).picture : "Sprites/Board/Marker";
        host::Object& o = AddSprite(object(), std::string("Marker ") + label, look, BoardSortingOrder::Marker);
        o.Get<host::Sprite>()->size = across ? host::Vec2{0.2f, 0.5f} : host::Vec2{0.5f, 0.2f};
        o.SetLocalPosition({board.CellX(m.cell->col) + sign * edge * static_cast<float>(step.dCol),
                            board.CellY(m.cell->row) + sign * edge * static_cast<float>(step.dRow), 0});
        markers_.push_back(&o);
    };
    for (const Board::Marker& m : board.spawnerMarkers) marker(m, "In", Hex(0xf5f0c0), false);
    // An entrance is marked on the side the flow leaves by, an exit on the side it comes in. The
    // cell is tested here too, because this argument is worked out before the marker function
    // makes its own test.
    for (const Board::Marker& m : board.portalEffects) marker(m, "Gate", Hex(0x9ff0ff), m.cell && m.cell->isPortalEnter);
    for (const Board::Marker& m : board.jewelTips) marker(m, "Out", Hex(0xd0a0ff), true);

    BuildTapMarker();
    // Creates the piece views, so a built board is complete at once. The tap marker must exist
    // before this call for its state to be set in the same pass.
    Sync();
}

}  // namespace fh
