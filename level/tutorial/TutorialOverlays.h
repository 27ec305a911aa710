#pragma once
// The seven tutorial overlays. Each has one button of its own, placed over the control it points
// at; a press does what that control does and moves the tutorial on. Each looks up the interface
// camera when it starts; our overlays carry their own canvas, so the lookup is all there is to it.
//
// Template settings: the button's path below the overlay ("taskBtn", "doTaskBtn", "boosterBtn",
// "startBtn"); Tutorial3: "arrow", "maskImage", "dialog", "hand" and "target" (the part placed over
// the castle item on screen).
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "core/dialog/BaseUI.h"
#include "host/math.h"
#include "host/ref.h"
#include "host/routine.h"
#include "host/tween.h"

namespace host {
class Button;
}

namespace fh {

class ItemAnim;

class TutorialOverlay : public BaseUI {
public:
    host::Ref<host::Object> uiCamera;
    void OnStart() override;

protected:
    virtual void Bind() = 0;
    // Reads a button's path from the settings under `member`.
    void ReadButton(const nlohmann::json& s, const char* member);
    // The button the settings named, looked up once the overlay is built.
    host::Button* FindButton() const;
    // A press on `button` runs `action` while the overlay lives; nothing for a missing button.
    void BindButton(host::Button* button, std::function<void()> action);

private:
    std::string member_, path_;
};

// Over the castle bar's Tasks button.
class Tutorial1 final : public TutorialOverlay {
public:
    host::Button* taskBtn = nullptr;
    void Configure(const nlohmann::json& s) override { ReadButton(s, "taskBtn"); }

protected:
    void Bind() override;
};

// Over the do-task button of the task panel's first row.
class Tutorial2 final : public TutorialOverlay {
public:
    host::Button* doTaskBtn = nullptr;
    void Configure(const nlohmann::json& s) override { ReadButton(s, "doTaskBtn"); }

protected:
    void Bind() override;
};

// Over a castle item to long-press: an arrow bobbing over it, the text and the hand a moment later.
class Tutorial3 final : public TutorialOverlay {
public:
    static constexpr int kRoomIndex = 1, kItemIndex = 2;
    static constexpr float kArrowRise = 20, kArrowTime = 0.5f;
    static constexpr float kDialogDelay = 1.1f, kHandDelay = 0.1f;

    host::Ref<host::Object> arrow, maskImage, dialog, hand;
    host::Ref<ItemAnim> currItemAnim;
    host::Vec3 arrowStartPosition{};
    host::TweenPtr arrowTweener;

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnFrame() override;
    void OnDisable() override;

protected:
    void Bind() override;

private:
    host::Routine DelayShowMask();
    void PlaceOverItem();
    host::Ref<host::Object> target_;
    std::string arrowPath_, maskPath_, dialogPath_, handPath_, targetPath_;
};

// Over pre-level slot `Slot` (0 area bomb, 1 colour bomb, 2 double bee).
template <int Slot>
class BoosterTutorial final : public TutorialOverlay {
public:
    host::Button* boosterBtn = nullptr;
    void Configure(const nlohmann::json& s) override { ReadButton(s, "boosterBtn"); }

protected:
    void Bind() override;
};
using Tutorial4 = BoosterTutorial<0>;
using Tutorial5 = BoosterTutorial<1>;
using Tutorial6 = BoosterTutorial<2>;

// Over the pre-level dialog's Play.
class Tutorial7 final : public TutorialOverlay {
public:
    host::Button* startBtn = nullptr;
    void Configure(const nlohmann::json& s) override { ReadButton(s, "startBtn"); }

protected:
    void Bind() override;
};

}  // namespace fh
