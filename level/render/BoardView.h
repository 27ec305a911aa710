#pragma once
// Draws one board model as sprites under the board's own object. The grid itself (cell backgrounds,
// border tiles, spawner, portal and exit marks) is built once; the pieces, what hangs under them and
// the tap marker follow the model every frame. It only reads the model.
#include <cstdint>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/components.h"
#include "host/object.h"

namespace fh {

class Board;
class Element;
struct PieceAttachment;

// How a piece code is drawn while its picture is not shipped.
struct PieceLook {
    std::string picture;  // resource path without extension
    std::string label;
    host::Color color = host::Color::White();
    host::PlaceholderShape shape = host::PlaceholderShape::RoundBox;
    float size = 0.68f;    // world units at scale 1
    float height = 0.0f;   // 0: as wide as high
};
PieceLook LookOf(int code);

// Sorting orders of the board's own sprites. Pieces draw at their picture's order (vases 3, bottom 10,
// middle 15, top 35); these sit between and above them.
struct BoardSortingOrder {
    static constexpr int Cell = 1;
    static constexpr int Border = 5;
    static constexpr int BeltStripe = 11;  // over the belt, under the pieces it carries
    static constexpr int Tag = 16;  // the name of a bottom piece or vase that a middle piece covers
    static constexpr int TapMarker = 40;
    static constexpr int Marker = 50;
};

class BoardView : public host::Behaviour {
public:
    BoardView();
    ~BoardView() override;

    // Replaces whatever this view showed with `board`: the grid is built now, the pieces follow it
    // from now on (the first Sync runs at once).
    void Build(const Board& board);
    // Brings the piece objects in line with the model: new pieces get objects, pieces that are
    // destroyed or no longer kept by the board lose theirs, the rest take the model's placement
    // and picture. Nothing is allocated while no piece, picture or attachment changed.
    void Sync();
    void OnFrame() override { Sync(); }
    // On, every area of the board is drawn (the start tour shows what the level holds); off, only
    // what stands in the board's frame.
    void ShowEveryArea(bool on);
    bool showsEveryArea() const { return everyArea_; }

    const Board* board() const { return board_; }
    // One object per live piece, in the order they appeared. Its local position, scale and active
    // flag are the piece's; its child "Img" carries the picture; a bottom piece or vase that a middle
    // piece covers shows its name on a child "Tag".
    const std::vector<host::Object*>& pieceObjects() const { return pieces_; }
    const std::vector<host::Object*>& cellObjects() const { return cells_; }
    const std::vector<host::Object*>& borderObjects() const { return borders_; }
    // The piece objects of conveyor and cat-path tiles, turned and flipped as their tile says.
    const std::vector<host::Object*>& trackObjects() const { return tracks_; }
    const std::vector<host::Object*>& markerObjects() const { return markers_; }
    // The tap marker (a ring of dots), active while the board shows it.
    host::Object* tapMarker() const { return tapMarker_; }

    // The object drawn for a live piece, by the piece or its id; null for none.
    host::Object* ObjectOf(const Element* piece) const;
    host::Object* ObjectOf(std::uint64_t pieceId) const;
    // The picture child of that object and its sprite.
    host::Object* PictureOf(const Element* piece) const;
    host::Sprite* SpriteOf(const Element* piece) const;
    // The objects drawn for the piece's ropes, grass joints and belts, in the order they appeared.
    std::vector<host::Object*> AttachmentObjectsOf(const Element* piece) const;
    // The stripes drawn on the straight tiles of conveyor `belt`; they run along the belt as its
    // material's "_MainTex" offset moves (one whole offset is one cell).
    std::vector<host::Object*> BeltStripesOf(int belt) const;
    static constexpr int StripesPerTile = 2;

    // Width and height of the whole grid in the board's local units.
    float Width() const;
    float Height() const;

private:
    struct AttachmentView {
        std::shared_ptr<const PieceAttachment> model;  // held so a new one never takes its address
        host::Object* object = nullptr;
        float rotation = 0;
        std::uint32_t seen = 0;
    };
    struct PieceView {
        std::uint64_t id = 0;  // 0: a free slot
        host::Ref<host::Object> object;
        host::Object* raw = nullptr;  // the same object, for dropping it from the lists once it is gone
        host::Object* picture = nullptr;
        host::Sprite* sprite = nullptr;
        host::Object* tag = nullptr;
        host::Sprite* tagSprite = nullptr;
        int shownCode = 0;
        bool shownTagged = false;
        bool fresh = true;           // nothing applied yet
        bool canTag = false;         // a bottom piece or a vase
        host::Vec3 pictureRotation;  // last applied, so the turn is only rebuilt on a change
        host::Vec3 trackFlip{1, 1, 1};
        std::vector<AttachmentView> attachments;
        std::uint32_t seen = 0;
    };

    host::Object& AddSprite(host::Object& parent, const std::string& name, const PieceLook& look, int order);
    void AddBorder(int row, int col, int tile);
    void BuildTapMarker();
    PieceView& AddPieceView(const Element& piece);
    void Apply(PieceView& v, const Element& piece);
    void SyncAttachments(PieceView& v, const Element& piece);
    void SeeAttachment(PieceView& v, const std::shared_ptr<PieceAttachment>& a, int order);
    void DropPieceView(PieceView& v);
    const PieceView* ViewOf(const Element* piece) const;
    PieceView* SlotOf(const Element& piece);

    void AddBeltStripes(host::Object& tile, int belt);
    void PlaceBeltStripes();
    struct BeltStripes {
        int belt = -1;
        std::array<host::Ref<host::Object>, StripesPerTile> stripes;
    };
    std::vector<BeltStripes> beltStripes_;
    std::vector<float> beltOffsets_;  // the offsets placed last, by belt

    bool InWindow(host::Vec3 local) const;
    void UpdateWindow();
    // What the board's frame shows, in the board's local units: left, right, bottom, top.
    std::array<float, 4> window_{-1e9f, 1e9f, -1e9f, 1e9f};
    bool everyArea_ = false;
    const Board* board_ = nullptr;
    std::weak_ptr<host::AliveToken> boardAlive_;
    // The piece views; a piece keeps its slot's number (Element::viewSlot), so following it costs no
    // lookup. Freed slots are used again.
    std::vector<PieceView> views_;
    std::vector<std::uint32_t> freeSlots_;
    std::unordered_map<std::uint64_t, std::uint32_t> slotById_;  // for the lookups by id
    std::uint32_t frame_ = 0;  // the stamp of the current Sync
    std::vector<host::Object*> pieces_;
    std::vector<host::Object*> cells_;
    std::vector<host::Object*> borders_;
    std::vector<host::Object*> tracks_;
    std::vector<host::Object*> markers_;
    host::Object* tapMarker_ = nullptr;
};

}  // namespace fh
