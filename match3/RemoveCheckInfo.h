#pragma once
// What a piece would produce if it were matched now: the special class, the pieces the match would take
// and their summed hint weight. Made by the dry run; the hints compare and show these records.
#include <algorithm>
#include <memory>
#include <vector>

#include "host/ref.h"
#include "host/tween.h"
#include "match3/ElementType.h"

namespace fh {

class Board;
class Cell;
class Element;

// Removes, in place, every later occurrence of an item seen earlier; first occurrences keep their order.
template <class T>
std::vector<T>& DelReapet(std::vector<T>& list) {
    std::vector<T> seen;
    seen.reserve(list.size());
    for (const T& item : list)
        if (std::find(seen.begin(), seen.end(), item) == seen.end()) seen.push_back(item);
    list.swap(seen);
    return list;
}

class RemoveCheckInfo final {
public:
    // A record without pieces: class only, weight 0.
    RemoveCheckInfo(ElementType type_, Board* board_, Element* owner_) : type(type_), board(board_), owner(owner_) {}
    // Keeps `list_` with its repeats dropped and sums the pieces' weights.
    RemoveCheckInfo(ElementType type_, std::vector<Element*> list_, Board* board_, Element* owner_);

    // The special class the match would make (None when it makes nothing).
    ElementType type = ElementType::None;
    // The pieces the match would remove; empty when there is no match.
    std::vector<Element*> list;
    // The partner of a candidate swap; the hint search fills it.
    std::vector<Element*> otherList;
    Board* board = nullptr;
    // The piece the dry run was made at.
    Element* owner = nullptr;
    int totalWeight = 0;

    // ---- The hint and auto-play of a candidate move.
    static constexpr float TipScale = 1.07f;
    static constexpr float TipHalfTime = 0.6f;  // out, then back: one pulse is twice this
    static constexpr float TipLean = 0.12f;     // how far the moved piece leans toward its partner

    // Starts the looping hint: the moved piece leans toward its partner and back while every piece of
    // the match pulses. Each sequence is kept for the cell under its piece (see HintSequences). When a
    // piece has gone nothing is shown, the line "<row>   <col>   is null!" is logged and the
    // controller's isTiping is cleared.
    void Tip();
    // Queues the move as the player would make it: the owner swapped with its partner, or a special
    // alone tapped twice. Nothing once the moves are used up or when a piece has gone.
    void AutoMatch();

    // Notes the pieces of list and otherList while the board is known to hold them, so that later
    // calls can tell a piece that has gone without touching it. Tip and AutoMatch take the note
    // themselves when none was taken, or when the lists have changed size since.
    void Track();
    // The pieces of list, then otherList, that are still there (a piece in both comes once).
    std::vector<Element*> PresentPieces();
    // True when every piece of list and otherList is still there.
    bool AllPresent();

private:
    struct Seen {
        Element* piece = nullptr;
        std::weak_ptr<host::AliveToken> alive;  // expired for a piece gone before the note
        int row = -1;
        int col = -1;
    };
    void TrackIfNeeded();
    std::vector<Seen> seen_;
};

// The hint sequence running on each cell's piece, so that a stop reaches it cell by cell. Killing a
// sequence gives its piece back its scale (and the moved piece its place).
class HintSequences final {
public:
    HintSequences() = delete;
    static void Set(const Cell* cell, const host::SequencePtr& seq);
    // The running sequence of the cell, or null.
    static host::SequencePtr Of(const Cell* cell);
    // Kills the cell's sequence, if one runs, and forgets it.
    static void Stop(const Cell* cell);
};

}  // namespace fh
