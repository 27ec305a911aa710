/*
 * Checks three pieces of core state: the message bus, the timer and the global variables. Bus
 * tests register handlers that write to a shared log, send a message and compare the log, so both
 * the order and the number of calls are visible. Timer tests schedule a task for an owner
 * component and step the engine frame by frame. The bus calls its handlers inside SendMessage,
 * while a timer task waits for a later frame.
 */
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/events/Timer.h"

namespace {

using fh::MessageDispatcher;
using fh::MessageHandler;
using fh::MessageDispatcherType;

class BusTest : public CoreTest {
protected:
    MessageDispatcher& bus() { return MessageDispatcher::Instance(); }
    std::vector<std::string> log;
    // Makes a handler that logs its key and the message id, such as "h:21". The key is copied into
    // the callback because the bus keeps the handler after this call returns.
    MessageHandler Handler(const void* target, const std::string& key) {
        return MessageHandler(target, key, [this, key](std::uint32_t id, const std::any&) {
            log.push_back(key + ":" + std::to_string(id));
        });
    }
    // Only their addresses matter: they serve as two distinct targets.
    int a = 0, b = 0;
};

TEST_F(BusTest, SameHandlerTwiceIsCalledTwiceAndOneRemovalLeavesOne) {
    // The bus does not merge equal handlers; each registration is an entry of its own.
    bus().RegisterMessageHandler(MessageDispatcherType::PressEsc, Handler(&a, "h"));
    bus().RegisterMessageHandler(MessageDispatcherType::PressEsc, Handler(&a, "h"));
    bus().SendMessage(MessageDispatcherType::PressEsc);
    EXPECT_EQ(log, (std::vector<std::string>{"h:21", "h:21"}));
    log.clear();
    // Handlers are matched by target and key, so removal needs no callback. One call takes away
    // one entry, not both.
    bus().UnRegisterMessageHandler(MessageDispatcherType::PressEsc, MessageHandler(&a, "h", nullptr));
    bus().SendMessage(MessageDispatcherType::PressEsc);
    EXPECT_EQ(log, (std::vector<std::string>{"h:21"}));
}

TEST_F(BusTest, HandlersRunInRegistrationOrderWithTheArgument) {
    std::vector<bool> seen;
    bus().RegisterMessageHandler(MessageDispatcherType::PlayerCanPlay,
                                 MessageHandler(&a, "first", [&](std::uint32_t, const std::any& arg) {
                                     // any_cast throws unless the argument holds exactly a bool,
                                     // so this also checks that the sent type arrives unchanged.
                                     seen.push_back(std::any_cast<bool>(arg));
                                 }));
    bus().RegisterMessageHandler(MessageDispatcherType::PlayerCanPlay, Handler(&b, "second"));
    bus().SendMessage(MessageDispatcherType::PlayerCanPlay, true);
    EXPECT_EQ(seen, (std::vector<bool>{true}));
    EXPECT_EQ(log, (std::vector<std::string>{"second:6"}));
}

TEST_F(BusTest, RemovingUnknownOrLastHandlerAndSendingToSilentIds) {
    bus().UnRegisterMessageHandler(MessageDispatcherType::GameEnd, MessageHandler(&a, "never", nullptr));
    bus().SendMessage(MessageDispatcherType::PressEsc);  // nothing registered: nothing happens
    bus().RegisterMessageHandler(MessageDispatcherType::GameEnd, Handler(&a, "h"));
    // The key matches but the target does not, so the handler stays and the next send logs one
    // entry. Only the removal with &a silences it, which keeps the size at 1.
    bus().UnRegisterMessageHandler(MessageDispatcherType::GameEnd, MessageHandler(&b, "h", nullptr));  // other target
    bus().SendMessage(MessageDispatcherType::GameEnd);
    EXPECT_EQ(log.size(), 1u);
    bus().UnRegisterMessageHandler(MessageDispatcherType::GameEnd, MessageHandler(&a, "h", nullptr));
    bus().SendMessage(MessageDispatcherType::GameEnd);
    EXPECT_EQ(log.size(), 1u);
    // An empty handler is ignored.
    EXPECT_FALSE(bus().RegisterMessageHandler(MessageDispatcherType::GameEnd, MessageHandler()));
    EXPECT_EQ(bus().HandlerCount(fh::Id(MessageDispatcherType::GameEnd)), 0u);
}

TEST_F(BusTest, ChangesDuringASendTakeEffectFromTheNextSend) {
    const auto id = MessageDispatcherType::CloseAllDialogs;
    // A send works on the handlers registered when it began: "victim" is still called after its
    // removal, and "late" waits for the next send. Targets must therefore stay usable until the
    // running send ends.
    bus().RegisterMessageHandler(id, MessageHandler(&a, "remover", [&](std::uint32_t, const std::any&) {
                                     log.push_back("remover");
                                     bus().UnRegisterMessageHandler(id, MessageHandler(&b, "victim", nullptr));
                                     bus().RegisterMessageHandler(id, Handler(&a, "late"));
                                 }));
    bus().RegisterMessageHandler(id, Handler(&b, "victim"));
    bus().SendMessage(id);
    EXPECT_EQ(log, (std::vector<std::string>{"remover", "victim:32"}));
    log.clear();
    // Removed before the second send, or it would run again and register another "late".
    bus().UnRegisterMessageHandler(id, MessageHandler(&a, "remover", nullptr));
    bus().SendMessage(id);
    EXPECT_EQ(log, (std::vector<std::string>{"late:32"}));
}

TEST_F(BusTest, NestedSendsAreDeliveredAtOnce) {
    bus().RegisterMessageHandler(MessageDispatcherType::GameStart, MessageHandler(&a, "outer", [&](std::uint32_t, const std::any&) {
                                     log.push_back("outer.begin");
                                     // The inner message is not queued: its handler runs before
                                     // this call returns, so its entry lands between begin and
                                     // end.
                                     bus().SendMessage(MessageDispatcherType::GameEnd);
                                     log.push_back("outer.end");
                                 }));
    bus().RegisterMessageHandler(MessageDispatcherType::GameEnd, Handler(&b, "inner"));
    bus().SendMessage(MessageDispatcherType::GameStart);
    EXPECT_EQ(log, (std::vector<std::string>{"outer.begin", "inner:10", "outer.end"}));
}

TEST_F(BusTest, HandlerOfADestroyedOwnerIsNeverCalled) {
    struct Listener : host::Behaviour {};
    auto& o = engine().CreateObject("L");
    auto& l = o.Add<Listener>();
    int calls = 0;
    bus().RegisterMessageHandler(MessageDispatcherType::PressEsc,
                                 MessageHandler(l, "OnEsc", [&](std::uint32_t, const std::any&) { ++calls; }));
    bus().SendMessage(MessageDispatcherType::PressEsc);
    engine().Destroy(o);
    Step();
    bus().SendMessage(MessageDispatcherType::PressEsc);
    EXPECT_EQ(calls, 1);
}

TEST_F(BusTest, AFailingHandlerStopsTheSendAndReachesTheSender) {
    bus().RegisterMessageHandler(MessageDispatcherType::GameEnd,
                                 MessageHandler(&a, "bad", [](std::uint32_t, const std::any&) { throw std::runtime_error("bad"); }));
    bus().RegisterMessageHandler(MessageDispatcherType::GameEnd, Handler(&b, "after"));
    // The exception passes through SendMessage to the caller, and the handlers after the failing
    // one are not run for that message.
    EXPECT_THROW(bus().SendMessage(MessageDispatcherType::GameEnd), std::runtime_error);
    EXPECT_TRUE(log.empty());
}

// Ids are compared as plain numbers, so inserting a value in the middle of the enum would shift
// the later ones and fail here. The count is the last id plus one: 40 + 1 = 41.
TEST(MessageIds, KeepTheirNumbers) {
    EXPECT_EQ(fh::Id(MessageDispatcherType::BuyInShop), 0u);
    EXPECT_EQ(fh::Id(MessageDispatcherType::PlayerCanPlay), 6u);
    EXPECT_EQ(fh::Id(MessageDispatcherType::PressEsc), 21u);
    EXPECT_EQ(fh::Id(MessageDispatcherType::CloseAllDialogs), 32u);
    EXPECT_EQ(fh::Id(MessageDispatcherType::ComboStart), 40u);
    EXPECT_EQ(fh::kMessageDispatcherTypeCount, 41u);
}

// ---- Timer ----

class TimerTest : public CoreTest {
protected:
    struct Owner : host::Behaviour {};
    Owner& owner(const char* name = "Owner") { return engine().CreateObject(name).Add<Owner>(); }
};

TEST_F(TimerTest, ZeroDelayRunsNextFrameNeverInTheFrameOfTheCall) {
    int ran = 0;
    // Even a zero delay does not run inside Schedule, so callers can finish their own work first.
    // The three further steps show that a task runs only once.
    fh::Timer::Schedule(&owner(), 0, [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    Step();
    EXPECT_EQ(ran, 1);
    Step(3);
    EXPECT_EQ(ran, 1);
}

TEST_F(TimerTest, RunsAfterTheDelayInScaledTime) {
    int ranAt = -1;
    // Records the frame of the run; -1 means not yet. Half a second is about 30 frames here, and
    // the task must still be waiting after 31 steps and run in the 32nd.
    fh::Timer::Schedule(&owner(), 0.5f, [&] { ranAt = static_cast<int>(host::Time().frameCount); });
    Step(31);
    EXPECT_EQ(ranAt, -1);
    Step();
    EXPECT_EQ(ranAt, 32);
}

TEST_F(TimerTest, OwnerDestroyedOrDeactivatedFirstDropsTheTask) {
    int ran = 0;
    auto& gone = owner("Gone");
    auto& off = owner("Off");
    fh::Timer::Schedule(&gone, 0.5f, [&] { ++ran; });
    fh::Timer::Schedule(&off, 0.5f, [&] { ++ran; });
    Step(6);  // about 0.1 s
    engine().Destroy(gone.object());
    // Deactivating cancels the task instead of pausing it. After reactivation, 40 more frames
    // pass, longer than the whole delay, and it still must not run.
    off.object().SetActive(false);
    Step(40);
    off.object().SetActive(true);
    Step(40);
    EXPECT_EQ(ran, 0);
}

TEST_F(TimerTest, NoOwnerFailsAtOnce) {
    // The error comes from Schedule itself, not from a later frame, so the faulty caller is on the
    // stack.
    EXPECT_THROW(fh::Timer::Schedule(nullptr, 1, [] {}), std::invalid_argument);
}

TEST(GlobalVariablesTest, ComboNumIsClampedAndInitialValuesHold) {
    fh::GlobalVariables::ResetForTests();
    // Values are clamped to 0 through 4: -1 becomes 0, 7 becomes 4, and 3 is kept.
    fh::GlobalVariables::SetComboNum(-1);
    EXPECT_EQ(fh::GlobalVariables::ComboNum(), 0);
    fh::GlobalVariables::SetComboNum(7);
    EXPECT_EQ(fh::GlobalVariables::ComboNum(), 4);
    fh::GlobalVariables::SetComboNum(3);
    EXPECT_EQ(fh::GlobalVariables::ComboNum(), 3);
    // The remaining checks read what the reset left, since setting the combo number touches none
    // of these. The two numbers start at -1, not at 0, and the list starts absent, not empty.
    EXPECT_TRUE(fh::GlobalVariables::ResumeFromDesktop);
    EXPECT_EQ(fh::GlobalVariables::PurchasingID, -1);
    EXPECT_EQ(fh::GlobalVariables::ChallenageNum, -1);
    EXPECT_EQ(fh::GlobalVariables::targetScene, fh::SceneType::GameScene);
    EXPECT_EQ(fh::GlobalVariables::fromScene, fh::SceneType::LoadingScene);
    EXPECT_FALSE(fh::GlobalVariables::probabilityList.has_value());
}

}  // namespace
