#pragma once
// What a piece would produce if it were matched now: the special class, the pieces the match would take
// and their summed hint weight. Made by the dry run; the hints compare and show these records.
#include <algorithm>
#include <vector>

#include "match3/ElementType.h"

namespace fh {

class Board;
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
};

}  // namespace fh
