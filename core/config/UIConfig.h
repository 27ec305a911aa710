#pragma once
// Sorting orders and sorting-layer names shared by the board and the interface.
namespace fh {

struct UIConfig final {
    UIConfig() = delete;
    static constexpr int BaseUISortingOrder = 0;
    static constexpr int DialogSortingOrder = 200;  // every dialog's canvas
    static constexpr const char* SORTING_LAYER_BOARD = "Board";
    static constexpr const char* SORTING_LAYER_UI = "UI";
};

}  // namespace fh
