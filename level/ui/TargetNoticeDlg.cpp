/*
 * Drops a board in with the level's targets, lets them pop up, waits, and lifts the board out
 * again. The steps are chained by tween callbacks: Enter moves the board, FillAndPop fills and
 * scales the items, then HideSelf counts down. A tap, the back key or the end of the wait leads to
 * Close, and CloseAndStart announces the start of the level. isCanCheck opens the dialog to taps
 * only between the pop and the close, and closing_ lets just one close through.
 */
#include "level/ui/TargetNoticeDlg.h"

#include <nlohmann/json.hpp>

#include "core/audio/AudioManager.h"
#include "core/config/SpriteAsset.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/MessageDispatcher.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/object_tweens.h"
#include "host/templates.h"
#include "level/controller/GameLogic.h"
#include "match3/GetHaveElementAndCellTool.h"

namespace fh {

HOST_REGISTER_BEHAVIOUR(TargetNoticeDlg);

namespace {

// The names, the default paths and paths_ are all indexed by these values, so their order must
// match. kSettings is the number of entries and must not exceed the size of paths_.
enum Setting { kBG, kItem1, kItem2, kImage1, kImage2, kText1, kText2, kSettings };
const char* const kSettingNames[kSettings] = {"BG",         "targetItem1",     "targetItem2",      "firstTargetImage",
                                              "secondTargetImage", "firstTargetText", "secondTargetText"};
const char* const kDefaultPaths[kSettings] = {"BG",
                                              "BG/targetItem1",
                                              "BG/targetItem2",
                                              "BG/targetItem1/Image",
                                              "BG/targetItem2/Image",
                                              "BG/targetItem1/Count",
                                              "BG/targetItem2/Count"};

void PlayEffect(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioEffect(name, false, 1.0f);
}

}  // namespace

void TargetNoticeDlg::Configure(const nlohmann::json& s) {
    BaseDialog::Configure(s);
    for (int k = 0; k < kSettings; ++k) paths_[k] = s.value(kSettingNames[k], std::string(kDefaultPaths[k]));
}

void TargetNoticeDlg::OnWake() {
    BaseDialog::OnWake();
    instance_ = this;
    // Covers a path set to an empty string as well as a dialog that was never configured, whose
    // paths are all still empty.
    for (int k = 0; k < kSettings; ++k)
        if (paths_[k].empty()) paths_[k] = kDefaultPaths[k];
    auto find = [this](int k) {
        host::Object* o = object().Find(paths_[k]);
        if (!o) DebugUtils::ContentError("Prefabs/Dialogs/TargetNoticeDlg", std::string("no ") + kSettingNames[k] + " at \"" + paths_[k] + "\"");
        return o;
    };
    BG = find(kBG);
    targetItem1 = find(kItem1);
    targetItem2 = find(kItem2);
    auto image = [&](int k) -> host::UiImage* {
        host::Object* o = find(k);
        return o ? o->Get<host::UiImage>() : nullptr;
    };
    auto text = [&](int k) -> host::UiText* {
        host::Object* o = find(k);
        return o ? o->Get<host::UiText>() : nullptr;
    };
    firstTargetImage = image(kImage1);
    secondTargetImage = image(kImage2);
    firstTargetText = text(kText1);
    secondTargetText = text(kText2);
    for (host::Object* item : {targetItem1, targetItem2})
        if (item) item->SetLocalScale({0, 0, 0});
    // Kept before any showing, because FillAndPop moves this item to 0 for a single target and
    // needs the old place when two are shown again.
    if (targetItem1) item1X_ = targetItem1->localPosition().x;
    // The template's position is where the board waits and returns to; the visible place is the
    // local origin.
    if (BG) pos = BG->localPosition();
}

void TargetNoticeDlg::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void TargetNoticeDlg::Show(const std::any& obj) {
    // The pointer form of any_cast gives null for an empty or differently typed argument instead
    // of throwing.
    const std::vector<int>* ids = std::any_cast<std::vector<int>>(&obj);
    if (!ids) DebugUtils::LogErrorAlways(DebugType::UI, "target notice data is null!");
    object().SetActive(true);
    object().SetAsLastSibling();
    isCanClose = true;
    isCanOpen = false;
    isAniming = false;
    Enter(ids ? *ids : std::vector<int>{});
}

void TargetNoticeDlg::Enter(const std::vector<int>& tarIDArray) {
    for (host::Object* item : {targetItem1, targetItem2})
        if (item) item->SetLocalScale({0, 0, 0});
    closing_ = false;
    isCanCheck = false;
    // A countdown left from an earlier showing would otherwise close this one too soon.
    if (hideSelf_.Valid()) StopRoutine(hideSelf_);
    PlayEffect("board_moving");
    if (BG) {
        BG->SetLocalPosition(pos);
        // The list is copied into the callback: it runs 0.7 seconds later, when the caller's
        // vector, possibly a temporary from Show, is gone.
        host::TweenLocalMove(*BG, {0, 0, 0}, DropTime)->Easing(host::Ease::OutBack).WhenCompleted([this, ids = tarIDArray] {
            FillAndPop(ids);
        });
    } else {
        FillAndPop(tarIDArray);
    }
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::PlayerCanPlay, false);
    object().SetActive(true);
}

// The same slot is used in two ways: slot 2 takes picture 3 but count targetList[2]. A slot
// outside the list shows 0, and a missing picture clears the image so that nothing from an earlier
// showing remains.
void TargetNoticeDlg::ShowTarget(int slot, host::UiImage* image, host::UiText* text) {
    if (image) {
        if (const SpriteAsset* picture = GetHaveElementAndCellTool::GetPicture(slot + 1)) {
            picture->ApplyTo(*image);
        } else {
            image->picture.clear();
            image->label.clear();
        }
    }
    int count = 0;
    if (const GameLogic* logic = GameLogic::Instance()) {
        const std::vector<int>& counts = logic->levelData.targetList;
        if (slot >= 0 && static_cast<std::size_t>(slot) < counts.size()) count = counts[static_cast<std::size_t>(slot)];
    }
    if (text) text->text = std::to_string(count);
}

void TargetNoticeDlg::FillAndPop(const std::vector<int>& ids) {
    // Entry 0 carries no target: the targets are entries 1 and 2.
    const std::size_t targets = ids.size() > 1 ? ids.size() - 1 : 0;
    // An empty list passes without a message here, since Show turns wrong data into one and has
    // already reported it.
    if (targets == 0 && !ids.empty()) DebugUtils::LogErrorAlways(DebugType::UI, "target notice without a target");
    if (targetItem1) {
        targetItem1->SetActive(targets >= 1);
        // A single target stands in the middle.
        host::Vec3 p = targetItem1->localPosition();
        // {0, 4} has one target and puts the item at 0; {0, 4, 7} has two and puts it back at
        // item1X_. Entries after the third are not shown.
        p.x = targets == 1 ? 0.0f : item1X_;
        targetItem1->SetLocalPosition(p);
    }
    if (targetItem2) targetItem2->SetActive(targets >= 2);
    if (targets >= 1) ShowTarget(ids[1], firstTargetImage, firstTargetText);
    if (targets >= 2) ShowTarget(ids[2], secondTargetImage, secondTargetText);

    // Runs when the pop ends, about 0.7 + 0.58 = 1.28 seconds after Enter if there is a board.
    // Earlier taps do nothing. Untouched, the notice starts to lift at about 4.28 seconds.
    auto popped = [this] {
        hideSelf_ = StartRoutine(HideSelf());
        isCanCheck = true;
    };
    // Both items pop together; the first one's tween carries the end, even when it shows nothing.
    if (targetItem2 && targets >= 2) host::TweenScale(*targetItem2, {1, 1, 1}, PopTime)->Easing(host::Ease::OutBack);
    if (targetItem1) {
        host::TweenScale(*targetItem1, {1, 1, 1}, PopTime)->Easing(host::Ease::OutBack).WhenCompleted(popped);
    } else {
        popped();
    }
}

host::Routine TargetNoticeDlg::HideSelf() {
    co_await host::Seconds(WaitTime);
    // Taps are shut out before the lift begins. The routine does not stop itself, unlike the other
    // ways to close, which must cancel it.
    isCanCheck = false;
    Close(true);
}

void TargetNoticeDlg::OnFrame() {
    if (!isCanCheck || !host::Engine::Get().input().pointer.wentDown) return;
    isCanCheck = false;
    // The tap replaces the countdown, so the countdown is stopped before closing.
    if (hideSelf_.Valid()) StopRoutine(hideSelf_);
    Close(true);
}

void TargetNoticeDlg::PressEsc(std::uint32_t, const std::any&) {
    if (!isCanCheck) return;
    isCanCheck = false;
    if (hideSelf_.Valid()) StopRoutine(hideSelf_);
    Close(true);
}

// Cancels the countdown and taps before hiding. Hide itself sends no GameStart.
void TargetNoticeDlg::Hide() {
    isCanCheck = false;
    if (hideSelf_.Valid()) StopRoutine(hideSelf_);
    BaseDialog::Hide();
}

void TargetNoticeDlg::Close(bool isAnim) {
    // A second call during the lift would start the level twice. Enter clears the flag for the
    // next showing.
    if (closing_) return;
    closing_ = true;
    // With animation the level starts only when the 0.7 second lift has ended; otherwise the board
    // jumps back and the level starts at once.
    if (isAnim && BG) {
        PlayEffect("board_moving_up");
        host::TweenLocalMove(*BG, pos, DropTime)->Easing(host::Ease::InBack).WhenCompleted([this] { CloseAndStart(); });
        return;
    }
    if (BG) BG->SetLocalPosition(pos);
    CloseAndStart();
}

// The dialog is closed before the message goes out, so listeners to GameStart run after the close
// request. No member is used after the close.
void TargetNoticeDlg::CloseAndStart() {
    if (DialogManagerTemp* dialogs = DialogManagerTemp::Instance()) dialogs->CloseDialog(type, true, true);
    else BaseDialog::Close(false, true);
    MessageDispatcher::Instance().SendMessage(MessageDispatcherType::GameStart);
}

}  // namespace fh
