/*
 * Drives the dialog manager through a table of scenarios and compares its state after each step.
 * An Action names one operation and the expected return stack, opening list, active objects and
 * bus messages; the parameterised test performs the operation and checks all four. Steps of a
 * scenario build on one another, while each scenario starts with a fresh fixture. The fixture
 * loads its dialogs from the test resources and records bus messages as short strings in the order
 * sent. The separate tests at the end cover the registry, the close button and delayed opening.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/components.h"
#include "host/resources.h"
#include "host/ui_input.h"

namespace {

using fh::DialogType;
using K = DialogType;

// One step of a scenario and what must hold after it.
struct Action {
    enum Op { Show, Close, Recover, CloseAll, Destroy, Wait } op;
    K kind = K::None;
    K closeType = K::None;     // Show
    bool anim = true;          // Close
    bool check = true;         // Close
    int frames = 0;            // Wait
    std::vector<K> stack;      // bottom to top, after the step
    std::vector<K> open;       // the opening list, after the step
    // Can differ from the opening list: a closing dialog leaves that list at once, but its object
    // stays active until the hide transition ends.
    std::vector<K> active;     // the dialogs whose objects are active, after the step
    std::vector<std::string> messages;  // bus messages the step sent, in order
};

struct Scenario {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    std::vector<Action> steps;
};

// The close type comes last because most rows do without it.
Action ShowS(K k, std::vector<K> stack, std::vector<K> open, std::vector<K> active, std::vector<std::string> msgs, K closeType = K::None) {
    return {Action::Show, k, closeType, true, true, 0, stack, open, active, msgs};
}
// With anim false the object goes inactive in the same step. With check false the covered dialog
// stays hidden and no message is sent.
Action CloseS(K k, bool anim, bool check, std::vector<K> stack, std::vector<K> open, std::vector<K> active, std::vector<std::string> msgs) {
    return {Action::Close, k, K::None, anim, check, 0, stack, open, active, msgs};
}
// The messages default to none, so anything sent while a transition runs or ends fails the step.
Action WaitS(int frames, std::vector<K> stack, std::vector<K> open, std::vector<K> active, std::vector<std::string> msgs = {}) {
    return {Action::Wait, K::None, K::None, true, true, frames, stack, open, active, msgs};
}
// For the operations without options of their own. CloseAll ignores the kind, so its rows pass
// None.
Action Other(Action::Op op, K k, std::vector<K> stack, std::vector<K> open, std::vector<K> active, std::vector<std::string> msgs) {
    return {op, k, K::None, true, true, 0, stack, open, active, msgs};
}

// The five kinds behave differently in the scenarios. A and B fade, H opens and closes at once,
// closing R opens F, and F is destroyed when it closes.
const K A = K::SettingDlg, B = K::ShopDlg, H = K::HelpDlg, R = K::RateDlg, F = K::FeedbackDlg;
// These strings have to stand above kScenarios. Objects of one file are initialised in the order
// of their definition, and the table copies the strings while it is built.
const std::string BlockInput = "PlayerCanPlay:false", AllowInput = "PlayerCanPlay:true", AllClosed = "CloseAllDialogs";
std::string Opened(K k) { return std::string("OpenDlg:") + fh::DialogTypeName(k); }
std::string Recovered(K k) { return std::string("RecoverDlg:") + fh::DialogTypeName(k); }

// A wait of 20 frames outlasts the 16-frame transition, so the close that follows is not refused.
// Showing B over A leaves both on the stack, but only B is open and active; closing B brings A
// back with a RecoverDlg message. The last dialog fades instead: after 15 frames it is still
// active, after one more it is gone. The order of messages matters as well. Closing R sends
// CloseAllDialogs before F opens, whereas CloseAllDialogs() opens F first and sends its message
// last.
const std::vector<Scenario> kScenarios = {
    {"CoverAndRecover",
     {ShowS(A, {A}, {A}, {A}, {BlockInput, Opened(A)}),
      WaitS(20, {A}, {A}, {A}),
      ShowS(B, {A, B}, {B}, {B}, {BlockInput, Opened(B)}),
      WaitS(20, {A, B}, {B}, {B}),
      // A lies below: B closes without animation, and neither 32 nor "input allowed" is sent.
      CloseS(B, true, true, {A}, {A}, {A}, {BlockInput, Recovered(A)})}},
    {"LastDialogAnimatesThenSendsCloseAllAndAllowsInput",
     {ShowS(A, {A}, {A}, {A}, {BlockInput, Opened(A)}),
      WaitS(20, {A}, {A}, {A}),
      CloseS(A, true, true, {}, {}, {A}, {AllClosed, AllowInput}),  // still fading out
      WaitS(15, {}, {}, {A}),
      WaitS(1, {}, {}, {})}},
    {"ShowWithCloseTypeReplacesAndComesBack",
     {ShowS(A, {A}, {A}, {A}, {BlockInput, Opened(A)}),
      WaitS(20, {A}, {A}, {A}),
      ShowS(B, {A, B}, {B}, {B}, {BlockInput, Opened(B)}, A),
      WaitS(20, {A, B}, {B}, {B}),
      CloseS(B, true, true, {A}, {A}, {A}, {BlockInput, Recovered(A)})}},
    {"CloseWithoutCheckLeavesTheCoveredOneHidden",
     {ShowS(A, {A}, {A}, {A}, {BlockInput, Opened(A)}),
      WaitS(20, {A}, {A}, {A}),
      ShowS(B, {A, B}, {B}, {B}, {BlockInput, Opened(B)}),
      WaitS(20, {A, B}, {B}, {B}),
      CloseS(B, false, false, {A}, {}, {}, {}),
      ShowS(H, {A, H}, {H}, {H}, {BlockInput, Opened(H)})}},
    {"RefusedDuringTheShowTransition",
     {ShowS(A, {A}, {A}, {A}, {BlockInput, Opened(A)}),
      ShowS(A, {A}, {A}, {A}, {}),
      CloseS(A, true, true, {A}, {A}, {A}, {}),
      WaitS(16, {A}, {A}, {A}),
      CloseS(A, false, true, {}, {}, {}, {AllClosed, AllowInput})}},
    {"ADialogWithoutAnimatorOpensAndClosesAtOnce",
     {ShowS(H, {H}, {H}, {H}, {BlockInput, Opened(H)}),
      CloseS(H, true, true, {}, {}, {}, {AllClosed, AllowInput})}},
    {"ReturnTypeOpensItsDialogAfterTheMessages",
     {ShowS(R, {R}, {R}, {R}, {BlockInput, Opened(R)}),
      WaitS(20, {R}, {R}, {R}),
      CloseS(R, true, true, {F}, {F}, {F}, {AllClosed, AllowInput, BlockInput, Opened(F)})}},
    {"CloseAllSendsOnlyCloseAllAndForgetsCoveredDialogs",
     {ShowS(A, {A}, {A}, {A}, {BlockInput, Opened(A)}),
      WaitS(20, {A}, {A}, {A}),
      ShowS(B, {A, B}, {B}, {B}, {BlockInput, Opened(B)}),
      WaitS(20, {A, B}, {B}, {B}),
      Other(Action::CloseAll, K::None, {}, {}, {}, {AllClosed})}},
    {"CloseAllKeepsAReturnDialogListed",
     {ShowS(R, {R}, {R}, {R}, {BlockInput, Opened(R)}),
      WaitS(20, {R}, {R}, {R}),
      Other(Action::CloseAll, K::None, {F}, {F}, {F}, {BlockInput, Opened(F), AllClosed})}},
    {"DestroyedBelowTheTopLeavesTheStack",
     {ShowS(A, {A}, {A}, {A}, {BlockInput, Opened(A)}),
      WaitS(20, {A}, {A}, {A}),
      ShowS(B, {A, B}, {B}, {B}, {BlockInput, Opened(B)}),
      WaitS(20, {A, B}, {B}, {B}),
      Other(Action::Destroy, A, {B}, {B}, {B}, {}),
      CloseS(B, true, true, {}, {}, {B}, {AllClosed, AllowInput})}},
    {"ADialogMarkedForDestroyGoesAfterItCloses",
     {ShowS(F, {F}, {F}, {F}, {BlockInput, Opened(F)}),
      WaitS(20, {F}, {F}, {F}),
      Other(Action::CloseAll, K::None, {}, {}, {}, {AllClosed})}},
};

class DialogManagerTest : public CoreTest, public ::testing::WithParamInterface<Scenario> {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The resource root is static, so the old value is kept for TearDown. The new root must be
        // set before the dialogs are created, since their templates come from it.
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(std::string(FH_FIXTURES_DIR) + "/dialogs");
        auto& canvas = engine().CreateObject("DialogCanvas");
        canvas.Add<host::Canvas>();
        manager = &canvas.Add<fh::DialogManagerTemp>();
        // ShowDialog refuses a kind that was not created. A test that uses a kind beyond these
        // five has to create it first.
        for (K k : {A, B, H, R, F}) manager->CreateDialog(k);
        auto& bus = fh::MessageDispatcher::Instance();
        // One handler serves the four messages. The casts need the exact type sent, a bool for
        // PlayerCanPlay and a DialogType for the two dialog messages; with another type any_cast
        // throws.
        auto record = [this](std::uint32_t id, const std::any& arg) {
            switch (static_cast<fh::MessageDispatcherType>(id)) {
                case fh::MessageDispatcherType::PlayerCanPlay:
                    messages.push_back(std::any_cast<bool>(arg) ? AllowInput : BlockInput);
                    break;
                case fh::MessageDispatcherType::CloseAllDialogs: messages.push_back(AllClosed); break;
                case fh::MessageDispatcherType::OpenDlg: messages.push_back(Opened(std::any_cast<K>(arg))); break;
                case fh::MessageDispatcherType::RecoverDlg: messages.push_back(Recovered(std::any_cast<K>(arg))); break;
                default: break;
            }
        };
        for (auto id : {fh::MessageDispatcherType::PlayerCanPlay, fh::MessageDispatcherType::CloseAllDialogs,
                        fh::MessageDispatcherType::OpenDlg, fh::MessageDispatcherType::RecoverDlg})
            bus.RegisterMessageHandler(id, fh::MessageHandler(this, "record", record));
    }
    void TearDown() override {
        // Without this, later tests in the same process would load their templates from the
        // fixtures folder.
        host::Resources::SetRoot(oldRoot);
        CoreTest::TearDown();
    }
    // Turns references into kinds in list order. References whose dialog no longer exists are
    // skipped.
    std::vector<K> Kinds(const std::vector<host::Ref<fh::BaseDialog>>& list) {
        std::vector<K> out;
        for (auto& d : list)
            if (d) out.push_back(d->type);
        return out;
    }
    // A dialog waiting to be destroyed counts as gone, although its object may last until the
    // frame ends.
    std::vector<K> Active() {
        std::vector<K> out;
        for (K k : {A, B, H, R, F})
            if (auto* d = manager->Get(k); d && d->object().activeSelf() && !d->object().DestroyPending()) out.push_back(k);
        return out;
    }
    // Works on a copy, so the scenario's row keeps its order.
    static std::vector<K> Sorted(std::vector<K> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    std::string oldRoot;
    fh::DialogManagerTemp* manager = nullptr;
    std::vector<std::string> messages;
};

TEST_P(DialogManagerTest, ReturnStackScenario) {
    const Scenario& sc = GetParam();
    int i = 0;
    for (const Action& s : sc.steps) {
        // Leaves just the messages of the coming step to compare, and also drops those sent during
        // set-up.
        messages.clear();
        switch (s.op) {
            case Action::Show: manager->ShowDialog(s.kind, {}, s.closeType); break;
            case Action::Close: manager->CloseDialog(s.kind, s.anim, s.check); break;
            case Action::Recover: manager->RecoveryDialog(s.kind); break;
            case Action::CloseAll: manager->CloseAllDialogs(); break;
            case Action::Destroy: manager->DestroyDialog(s.kind); break;
            case Action::Wait: Step(s.frames); break;
        }
        // Adds the scenario and the step, counted from 0, to the failures reported in the rest of
        // this loop body.
        SCOPED_TRACE(std::string(sc.name) + " step " + std::to_string(i++));
        EXPECT_EQ(Kinds(manager->ReturnDialogStack), s.stack);
        EXPECT_EQ(Kinds(manager->OpenningDialog), s.open);
        EXPECT_EQ(Active(), Sorted(s.active));
        EXPECT_EQ(messages, s.messages);
        // The opening list always holds exactly the dialogs whose open flag is set.
        std::vector<K> flagged;
        for (K k : {A, B, H, R, F})
            if (auto* d = manager->Get(k); d && d->isOpenning) flagged.push_back(k);
        EXPECT_EQ(Sorted(Kinds(manager->OpenningDialog)), flagged);
        EXPECT_EQ(manager->IsDialogShowing(), !flagged.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogManagerTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// This test and those after it use the fixture without a parameter, so neither they nor the
// fixture's set-up may call GetParam.
TEST_F(DialogManagerTest, ClosedDestroyDialogLeavesTheRegistry) {
    manager->ShowDialog(F);
    Step(20);
    manager->CloseDialog(F, true, true);
    // The registry forgets the dialog within the close call, although an animated close was asked
    // for and no frame has run.
    EXPECT_EQ(manager->Get(F), nullptr);
    Step();
    manager->ShowDialog(F);  // refused: not created
    EXPECT_FALSE(manager->IsDialogShowing());
}

TEST_F(DialogManagerTest, TheCloseButtonClosesItsDialog) {
    manager->ShowDialog(A);
    // Lets the show transition finish, because a close during it is refused and the click would
    // have no effect.
    Step(20);
    auto* close = manager->Get(A)->object().Find("Panel/Close");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(host::Click(*close));
    // The flag falls with the click; the object may still be fading out.
    EXPECT_FALSE(manager->Get(A)->isOpenning);
}

TEST_F(DialogManagerTest, OpenOperationsWaitTheirDelayAndDropTheMasks) {
    for (K k : {K::BankDlg, K::FreeCoinsDlg, K::SaleDlg}) manager->CreateDialog(k);
    // The masks are set so that the opening below has something to drop.
    manager->MaskAllDlg();
    manager->OpenBankDlg(0.01f, false, K::None);  // below 0.05 s: at once
    EXPECT_TRUE(manager->Get(K::BankDlg)->isOpenning);
    EXPECT_FALSE(fh::GlobalVariables::IsMaskDialog);
    // Closes the bank dialog again, so that the flag checked below can only come from the delayed
    // opening.
    manager->CloseAllDialogs();
    manager->OpenBankDlg(0.05f, false, K::None);  // 0.05 s: four frames of 1/64 s
    // Three frames are 0.047 s, just short of the delay; the fourth brings the time to 0.0625 s
    // and opens the dialog.
    Step(3);
    EXPECT_FALSE(manager->Get(K::BankDlg)->isOpenning);
    Step();
    EXPECT_TRUE(manager->Get(K::BankDlg)->isOpenning);
    manager->CloseAllDialogs();
    // Without in-app purchases the shop is the free-coins dialog; the sale needs a store.
    manager->OpenShopDlg("castle", K::None);
    EXPECT_TRUE(manager->Get(K::FreeCoinsDlg)->isOpenning);
    manager->CloseAllDialogs();
    manager->OpenSaleDlg(0.5f, {}, K::None);
    // 64 frames are 1 s, twice the delay, so the dialog is not merely late: it does not open.
    Step(64);
    EXPECT_FALSE(manager->Get(K::SaleDlg)->isOpenning);
}

}  // namespace
