// The board's render queue: when messages play, which it plays itself and which it skips.
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "level/render/RenderManager.h"
#include "match3/Element.h"

namespace {

using fh::Element;
using fh::RenderManager;
using fh::RenderMessageEvent;
using Kind = fh::RenderMessageType;
namespace render = fh::render;

// Every test gets one manager whose player is a recording stub, so a test can tell what the queue
// hands out from what it plays by itself. The flow is the same throughout: queue with
// AddMessageToRenderList, run a frame with Step, then compare the piece, `handed` and
// `rm->played`.
class RenderManagerTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        rm = &engine().CreateObject("RenderManager").Add<RenderManager>();
        rm->player = [this](const RenderMessageEvent& e) {
            // The kind is recorded before the hook runs, so a message still counts as handed over
            // when the hook queues more work or ends the level.
            handed.push_back(e.type);
            if (onPlay) onPlay(e);
        };
    }

    RenderManager* rm = nullptr;
    std::vector<Kind> handed;  // what reached the player
    // Optional hook for acting in the middle of a drain. It stays empty in tests that just watch,
    // hence the check before the call.
    std::function<void(const RenderMessageEvent&)> onPlay;
    // Messages carry this piece's address, so it has to outlive the frames that play them; as a
    // fixture member it lasts for the whole test.
    Element piece{nullptr, 0, 0};
};

// Four messages go in: one picture change to 12, then hide, show, hide. They are not merged:
// `played` lists all four, and the piece ends hidden because the last one wins.
TEST_F(RenderManagerTest, PictureKindsChangeThePieceOneFrameAfterTheyAreQueued) {
    ASSERT_EQ(RenderManager::Instance(), rm);
    piece.img.sprite = 1;
    rm->AddMessageToRenderList({Kind::ChangeSprite, render::ChangeSprite(&piece, 12)});
    rm->AddMessageToRenderList({Kind::ShowOrHideSprite, render::ShowOrHideSprite(&piece, false)});
    rm->AddMessageToRenderList({Kind::ShowOrHideSprite, render::ShowOrHideSprite(&piece, true)});
    rm->AddMessageToRenderList({Kind::ShowOrHideSprite, render::ShowOrHideSprite(&piece, false)});
    EXPECT_EQ(piece.img.sprite, 1);
    EXPECT_TRUE(piece.img.enabled);
    EXPECT_TRUE(rm->played.empty());

    Step();
    EXPECT_EQ(piece.img.sprite, 12);
    EXPECT_FALSE(piece.img.enabled);  // the last of the three, in arrival order
    EXPECT_EQ(rm->played, (std::vector<Kind>{Kind::ChangeSprite, Kind::ShowOrHideSprite, Kind::ShowOrHideSprite,
                                             Kind::ShowOrHideSprite}));
    EXPECT_TRUE(handed.empty());  // played by the queue itself
    EXPECT_TRUE(rm->renderMessageList.empty());
    EXPECT_TRUE(rm->currentRenderMessageList.empty());
}

// Playing StopTip queues a picture change from inside the drain. It must land in the waiting list
// and not in the batch being played, or a message that queues another could keep one frame busy
// without end.
TEST_F(RenderManagerTest, AMessageQueuedWhileTheQueuePlaysWaitsForTheNextFrame) {
    onPlay = [this](const RenderMessageEvent& e) {
        if (e.type == Kind::StopTip) rm->AddMessageToRenderList({Kind::ChangeSprite, render::ChangeSprite(&piece, 7)});
    };
    rm->AddMessageToRenderList({Kind::StopTip, {}});
    Step();
    EXPECT_EQ(rm->played, std::vector<Kind>{Kind::StopTip});
    EXPECT_EQ(piece.img.sprite, 0);
    // The new message is already waiting, though the sprite is still 0.
    EXPECT_EQ(rm->renderMessageList.size(), 1u);
    Step();
    EXPECT_EQ(piece.img.sprite, 7);
    EXPECT_EQ(rm->played, (std::vector<Kind>{Kind::StopTip, Kind::ChangeSprite}));
    // A third frame with nothing queued leaves the count at 2, which shows that played messages
    // are not repeated.
    Step();
    EXPECT_EQ(rm->played.size(), 2u);
}

TEST_F(RenderManagerTest, TheOtherKindsGoToThePlayerInArrivalOrder) {
    // Kinds whose playing is looks only: no rule installs a handler for them.
    const std::vector<Kind> sent = {Kind::ButterFly, Kind::ShakeOneElement, Kind::VHExploed, Kind::PingYu,
                                    Kind::SpoonHit};
    for (Kind k : sent) rm->AddMessageToRenderList({k, &piece});
    std::vector<const Element*> payloads;
    onPlay = [&](const RenderMessageEvent& e) {
        // As gives a pointer to the payload, tested before use. A payload that did not arrive as
        // an Element* would be recorded as null and fail the comparison with five copies of
        // &piece.
        const auto* p = e.As<Element*>();
        payloads.push_back(p ? *p : nullptr);
    };
    Step();
    EXPECT_EQ(handed, sent);
    EXPECT_EQ(rm->played, sent);
    EXPECT_EQ(payloads, std::vector<const Element*>(sent.size(), &piece));

    // Without a player they still count as played: nothing else is there to play them.
    rm->player = nullptr;
    rm->AddMessageToRenderList({Kind::HammerHit, host::Vec3{1, 2, 3}});
    Step();
    EXPECT_EQ(rm->played.back(), Kind::HammerHit);
}

// A message whose kind and payload disagree, or whose number is no known kind, must neither touch
// the piece nor stop the drain, nor may it appear in `played` or `handed`.
TEST_F(RenderManagerTest, MessagesOfNoKindOrWithTheWrongPayloadAreSkippedAndTheRestPlay) {
    struct Case {
        const char* name;
        RenderMessageEvent message;
    };
    const std::vector<Case> cases = {
        {"picture change carrying a show flag", {Kind::ChangeSprite, render::ShowOrHideSprite(&piece, false)}},
        {"show flag carrying a picture change", {Kind::ShowOrHideSprite, render::ChangeSprite(&piece, 5)}},
        {"picture change with no payload", {Kind::ChangeSprite, {}}},
        {"show flag carrying a bare bool", {Kind::ShowOrHideSprite, false}},
        {"kind 56", {static_cast<Kind>(fh::RenderMessageTypeCount), {}}},
        {"kind -1", {static_cast<Kind>(-1), {}}},
        {"kind 1000", {static_cast<Kind>(1000), render::ChangeSprite(&piece, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one manager and one piece, so the state is set afresh. Sprite 3 and a
        // visible picture differ from what the bad payloads carry (5 and hidden), so applying one
        // by mistake would show.
        piece.img.sprite = 3;
        piece.img.enabled = true;
        rm->played.clear();
        handed.clear();
        rm->AddMessageToRenderList(c.message);
        rm->AddMessageToRenderList({Kind::StopTip, {}});  // still plays after the skipped one
        Step();
        EXPECT_EQ(piece.img.sprite, 3);
        EXPECT_TRUE(piece.img.enabled);
        EXPECT_EQ(rm->played, std::vector<Kind>{Kind::StopTip});
        EXPECT_EQ(handed, std::vector<Kind>{Kind::StopTip});
        EXPECT_TRUE(rm->currentRenderMessageList.empty());
    }
}

// The first two messages have the right payload type but a null piece. The third, for a real
// piece, shows that the drain goes on past them.
TEST_F(RenderManagerTest, APictureMessageWithoutAPieceChangesNothing) {
    rm->AddMessageToRenderList({Kind::ChangeSprite, render::ChangeSprite(nullptr, 5)});
    rm->AddMessageToRenderList({Kind::ShowOrHideSprite, render::ShowOrHideSprite(nullptr, false)});
    rm->AddMessageToRenderList({Kind::ChangeSprite, render::ChangeSprite(&piece, 6)});
    Step();
    EXPECT_EQ(piece.img.sprite, 6);
    EXPECT_TRUE(piece.img.enabled);
}

// Covers two moments of clearing: between frames, when the waiting message is lost, and during a
// drain, when StopTip has played but the picture change behind it has not.
TEST_F(RenderManagerTest, ClearDataDropsWhatWaitsAndTheRestOfADrain) {
    rm->AddMessageToRenderList({Kind::ChangeSprite, render::ChangeSprite(&piece, 5)});
    rm->ClearData();
    Step();
    EXPECT_EQ(piece.img.sprite, 0);
    EXPECT_TRUE(rm->played.empty());

    // The level ends while a frame's messages play: those after it are dropped.
    onPlay = [this](const RenderMessageEvent&) { loop->ClearLoopData(); };
    rm->AddMessageToRenderList({Kind::StopTip, {}});
    rm->AddMessageToRenderList({Kind::ChangeSprite, render::ChangeSprite(&piece, 5)});
    Step();
    EXPECT_EQ(rm->played, std::vector<Kind>{Kind::StopTip});
    EXPECT_EQ(piece.img.sprite, 0);
    EXPECT_TRUE(rm->renderMessageList.empty());
    EXPECT_TRUE(rm->currentRenderMessageList.empty());
    onPlay = nullptr;
    // Clearing empties the queue without closing it: a message added afterwards plays in the next
    // frame.
    rm->AddMessageToRenderList({Kind::ChangeSprite, render::ChangeSprite(&piece, 4)});
    Step();
    EXPECT_EQ(piece.img.sprite, 4);
}

TEST_F(RenderManagerTest, WhileTheLevelIsPausedMessagesWaitAndThenAllPlayInOrder) {
    loop->PauseGame();
    rm->AddMessageToRenderList({Kind::ChangeSprite, render::ChangeSprite(&piece, 5)});
    rm->AddMessageToRenderList({Kind::StopTip, {}});
    rm->AddMessageToRenderList({Kind::ChangeSprite, render::ChangeSprite(&piece, 6)});
    // Three paused frames pass without anything being played or lost. The first frame after
    // PlayGame then plays the whole backlog, so the sprite goes through 5 and ends at 6.
    Step(3);
    EXPECT_EQ(piece.img.sprite, 0);
    EXPECT_TRUE(rm->played.empty());
    loop->PlayGame();
    Step();
    EXPECT_EQ(piece.img.sprite, 6);
    EXPECT_EQ(rm->played, (std::vector<Kind>{Kind::ChangeSprite, Kind::StopTip, Kind::ChangeSprite}));
}

TEST_F(RenderManagerTest, AKindWithAHandlerOfItsOwnIsPlayedByItNotByThePlayer) {
    int handled = 0;
    // The handler is set through the class, not through `rm`, and holds a reference to the local
    // `handled`. It therefore has to be removed before this test returns, or a later HammerHit
    // would write to a dead variable.
    fh::RenderManager::SetKindHandler(Kind::HammerHit, [&](fh::RenderManager&, const RenderMessageEvent&) { ++handled; });
    rm->AddMessageToRenderList({Kind::HammerHit, &piece});
    rm->AddMessageToRenderList({Kind::PingYu, &piece});
    Step();
    fh::RenderManager::SetKindHandler(Kind::HammerHit, nullptr);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(handed, std::vector<Kind>{Kind::PingYu});
    // A message played by its own handler still counts as played and keeps its place in the order,
    // even though the player never sees it.
    EXPECT_EQ(rm->played, (std::vector<Kind>{Kind::HammerHit, Kind::PingYu}));
}

}  // namespace
