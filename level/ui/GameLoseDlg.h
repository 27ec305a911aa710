#pragma once
// The dialog of a level lost on moves: the targets still missing and the player's coins, with
// three ways on: five more moves for coins, three more for a video (once an attempt), or giving up
// (after a confirmation), which leads to the pre-level dialog for a retry. While the win-streak
// event runs it shows the streak too.
//
// Template settings, paths below the dialog's object: "Grid" (where the missing targets go),
// "totalGold" (the coins' text; its parent is the coin panel that pops in), "Combo" (the streak
// badge with its picture in the child "Icon"), "WatchVideo", "retry" (the give-up confirmation),
// "buyBtn", "videoBtn" and "giveUpBtns" (a list).
#include <any>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/dialog/BaseUI.h"

namespace host {
class UiText;
}

namespace fh {

class GameLoseDlg : public BaseDialog {
public:
    static constexpr int kMovesPrice = 900;
    static constexpr int kBoughtMoves = 5;
    static constexpr int kVideoMoves = 3;
    static constexpr int kMovesPurchaseSlot = 6;  // of the booster purchase counts
    static constexpr float kComboMaskTime = 0.3f;
    static constexpr float kPanelDelay = 0.4f;
    static constexpr float kPanelPopTime = 0.3f;
    static constexpr float kRetryPopTime = 0.15f;
    static constexpr float kTargetSpacing = 130.0f;  // between the missing targets in their row
    static constexpr float kMusicLow = 0.3f;
    static constexpr float kMusicRampTime = 0.5f;
    static constexpr float kMusicBackAfter = 2.612f;
    static constexpr const char* kTargetTemplate = "Prefabs/GameScene/Image2";
    static GameLoseDlg* Instance() { return instance_; }

    host::Object* Grid = nullptr;
    host::UiText* totalGold = nullptr;
    host::Object* Combo = nullptr;
    host::Object* WatchVideo = nullptr;
    host::Object* retry = nullptr;
    std::vector<host::Object*> target;
    int quitNum = 0;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnDestroy() override;
    void Show(const std::any& obj) override;
    void Show() override;  // back on top after a dialog that covered it
    void PressEsc(std::uint32_t messageId, const std::any& arg) override;
    using BaseDialog::Close;
    void Close(bool isAnim);

    void BtnConfirmClicked();
    void BtnWatchVideoClick();
    void BtnCloseClicked();
    void BtnShareClicked() {}
    void PurchaseSuccess(std::uint32_t id, const std::any& arg);

    // The coin panel, the parent of totalGold.
    host::Object* CoinPanel() const;

private:
    void PopCoinPanel();
    void ShowCoins();
    void ShowTargets();
    // Input back after moves were added to the level.
    static void AddMoves(int moves);
    static inline GameLoseDlg* instance_ = nullptr;
    std::shared_ptr<const nlohmann::json> targetTemplate_;
    std::string gridPath_ = "Panel/Grid", goldPath_ = "Panel/CoinPanel/Text", comboPath_ = "Panel/Combo",
                videoPath_ = "Panel/WatchVideo", retryPath_ = "Panel/retry", buyPath_ = "Panel/BuyButton";
    std::vector<std::string> giveUpPaths_{"Panel/CloseButton"};
    bool registered_ = false;
};

}  // namespace fh
