#pragma once
// Kinds of interface pictures (GeneralConfig::UIPictures): shared buttons and panels in three
// difficulty looks, plus a few single pictures.
namespace fh {

enum class UIType : int {
    blueBtn = 1,
    DefultHeadPic = 2,
    Vase = 3,
    Easy_buttonRuZhan = 4,
    Normal_buttonRuZhan = 5,
    Hard_buttonRuZhan = 6,
    Easy_green = 7,
    Normal_green = 8,
    Hard_green = 9,
    Easy_red = 10,
    Normal_red = 11,
    Hard_red = 12,
    Easy_title = 13,
    Normal_title = 14,
    Hard_title = 15,
    Easy_tishiban = 16,
    Normal_tishiban = 17,
    Hard_tishiban = 18,
    Easy_DlgBG = 19,
    Normal_DlgBG = 20,
    Hard_DlgBG = 21,
    Easy_DlgBG2 = 22,
    Normal_DlgBG2 = 23,
    Hard_DlgBG2 = 24,
    Easy_DlgBG3 = 25,
    Normal_DlgBG3 = 26,
    Hard_DlgBG3 = 27,
    // 28..33 have no picture in the table.
    Easy_GameLeft = 28,
    Normal_GameLeft = 29,
    Hard_GameLeft = 30,
    Easy_GameRight = 31,
    Normal_GameRight = 32,
    Hard_GameRight = 33,
    ComboLevel1 = 34,
    ComboLevel2 = 35,
    ComboLevel3 = 36,
    ComboLevel4 = 37,
};

}  // namespace fh
