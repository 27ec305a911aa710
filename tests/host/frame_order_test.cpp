#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/object_tweens.h"
#include "host/render.h"
#include "host/tween.h"

namespace {

std::vector<std::string> g_order;

struct Probe : host::Behaviour {
    bool sawPointer = false;
    void OnStart() override { g_order.push_back("start"); }
    void OnFixedStep() override { g_order.push_back("fixed"); }
    void OnFrame() override {
        g_order.push_back("frame");
        sawPointer = host::Engine::Get().input().pointer.wentDown;
    }
};

struct Doomed : host::Behaviour {
    void OnDestroy() override { g_order.push_back("destroy"); }
};

host::Routine Mark() {
    co_await host::NextFrame();
    g_order.push_back("routine");
}

class FrameOrderTest : public EngineTest {};

TEST_F(FrameOrderTest, OneFrameRunsItsPhasesInTheFixedOrder) {
    g_order.clear();
    engine().clock().fixedDeltaTime = 1.0f / 64.0f;  // one fixed step per frame
    auto& o = engine().CreateObject("Probe");
    auto& p = o.Add<Probe>();
    p.StartRoutine(Mark());
    float value = 0;
    auto t = host::TweenValue(p, [&] { return value; }, [&](float v) { value = v; }, 1, 0.001f);
    t->WhenCompleted([] { g_order.push_back("tween"); });
    engine().input().PointerDown({10, 10});
    auto& doomed = engine().CreateObject("Doomed");
    doomed.Add<Doomed>();
    engine().Destroy(doomed);
    Step();
    EXPECT_EQ(g_order, (std::vector<std::string>{"start", "fixed", "frame", "routine", "tween", "destroy"}));
    EXPECT_TRUE(p.sawPointer);
}

TEST_F(FrameOrderTest, PerFrameInputFlagsLastOneFrame) {
    bool seen[2] = {false, false};
    int frame = 0;
    struct Reader : host::Behaviour {
        bool* seen;
        int* frame;
        void OnFrame() override { seen[(*frame)++] = host::Engine::Get().input().KeyDown(host::Key::Escape); }
    };
    auto& r = engine().CreateObject("R").Add<Reader>();
    r.seen = seen;
    r.frame = &frame;
    engine().input().PressKey(host::Key::Escape);
    Step(2);
    EXPECT_TRUE(seen[0]);
    EXPECT_FALSE(seen[1]);
    EXPECT_TRUE(engine().input().KeyHeld(host::Key::Escape));
}

TEST_F(FrameOrderTest, TweenCompletesOnTheFrameItsTimeIsReachedWithOneCallback) {
    auto& o = engine().CreateObject("Mover");
    int completed = 0;
    auto t = host::TweenLocalMove(o, {4, 0, 0}, 0.25f);
    t->Easing(host::Ease::Linear).WhenCompleted([&] { ++completed; });
    Step(8);
    EXPECT_FLOAT_EQ(o.localPosition().x, 2.0f);
    Step(7);
    EXPECT_EQ(completed, 0);
    Step();
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(o.localPosition().x, 4.0f);
    Step(4);
    EXPECT_EQ(completed, 1);
}

TEST_F(FrameOrderTest, TweenOfADestroyedObjectDiesWithoutCompleting) {
    auto& o = engine().CreateObject("Mover");
    int completed = 0, killed = 0;
    auto t = host::TweenLocalMove(o, {4, 0, 0}, 0.25f);
    t->WhenCompleted([&] { ++completed; }).Finally([&] { ++killed; });
    Step(2);
    engine().Destroy(o);
    Step(20);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t->IsActive());
}

TEST_F(FrameOrderTest, DrawListSortsSpritesByLayerThenOrderAndDrawsCanvasesLast) {
    host::SetSortingLayers({"Back", "Default", "Front"});
    auto& cam = engine().CreateObject("Cam");
    cam.tag = "MainCamera";
    cam.Add<host::Camera>().orthographicSize = 6.4f;
    auto add = [&](const char* name, const char* layer, int order) {
        auto& s = engine().CreateObject(name).Add<host::Sprite>();
        s.picture = name;
        s.sortingLayer = layer;
        s.sortingOrder = order;
    };
    add("front0", "Front", 0);
    add("back5", "Back", 5);
    add("default1", "Default", 1);
    add("back1", "Back", 1);
    auto& canvas = engine().CreateObject("UI");
    canvas.Add<host::Canvas>();
    auto& label = engine().CreateObject("Label", &canvas).Add<host::UiText>();
    label.text = "hello";
    host::DrawList list;
    host::BuildDrawList(engine(), list);
    std::vector<std::string> order;
    for (auto& c : list.commands) order.push_back(c.kind == host::DrawKind::Text ? c.text : c.picture);
    EXPECT_EQ(order, (std::vector<std::string>{"back1", "back5", "default1", "front0", "hello"}));
    // A sprite at the world origin is drawn at the canvas centre; 1 unit is 100 pixels at size 6.4.
    const auto& first = list.commands[0];
    EXPECT_FLOAT_EQ(first.rect.x + first.rect.w / 2, 360.0f);
    EXPECT_FLOAT_EQ(first.rect.y + first.rect.h / 2, 640.0f);
    EXPECT_FLOAT_EQ(first.rect.w, 100.0f);
    host::SetSortingLayers({"Default"});
}

TEST_F(FrameOrderTest, CameraConvertsBetweenWorldAndCanvas) {
    auto& cam = engine().CreateObject("Cam");
    cam.SetLocalPosition({1, 2, -10});
    auto& c = cam.Add<host::Camera>();
    c.orthographicSize = 3.2f;  // 200 pixels per unit
    host::Vec2 p = c.WorldToCanvas({2, 2, 0});
    EXPECT_FLOAT_EQ(p.x, 560.0f);
    EXPECT_FLOAT_EQ(p.y, 640.0f);
    host::Vec3 w = c.CanvasToWorld({160, 840});
    EXPECT_FLOAT_EQ(w.x, 0.0f);
    EXPECT_FLOAT_EQ(w.y, 3.0f);
}

}  // namespace
