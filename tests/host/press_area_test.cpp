// Press areas in the world: where a box or a circle is hit through the main camera, which area takes
// a press when several lie under the pointer, and that the release goes to the one that took it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/press_area.h"
#include "host/ui_build.h"
#include "host/ui_input.h"

namespace {

using namespace host;

// Counts what its object's area hears.
class Listener : public Behaviour, public PressAreaReceiver {
public:
    int downs = 0, ups = 0;
    // Optional and owned by the test. Listeners sharing one log show the order of calls across
    // objects; null means only the counts are kept.
    std::vector<std::string>* log = nullptr;
    void OnPressAreaDown() override {
        ++downs;
        if (log) log->push_back(object().name + " down");
    }
    void OnPressAreaUp() override {
        ++ups;
        if (log) log->push_back(object().name + " up");
    }
};

// A main camera seeing 100 canvas pixels per world unit, turned by `turn`.
class PressAreaTest : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up has to run before engine() is used below.
        EngineTest::SetUp();
        Object& o = engine().CreateObject("Camera");
        o.tag = "MainCamera";
        camera = &o.Add<Camera>();
        // Half the view is 6.4 units for 640 canvas pixels, which gives the 100 pixels per unit.
        camera->orthographicSize = 6.4f;
    }
    void Turn(Vec3 euler) {
        camera->object().SetLocalEulerAngles(euler);
        // Forward is read after the new angles are set. Stepping back ten units along it keeps the
        // world origin in the middle of the view.
        camera->object().SetPosition(camera->forward() * -10.0f);
    }
    // An object facing the camera at `world`, with a box or circle area and a sprite of `order`.
    Object& Area(const std::string& name, Vec3 world, PressArea::Shape shape, Vec2 size, int order = 0, bool sprite = true) {
        Object& o = engine().CreateObject(name);
        // The camera's rotation is copied once, so Turn has to be called before Area for the
        // object to face the camera.
        o.SetRotation(camera->object().rotation());
        o.SetPosition(world);
        auto& area = o.Add<PressArea>();
        area.shape = shape;
        area.size = size;
        // Both shapes are filled from one size: {2, 1} gives a box of half sizes 1 and 0.5, or a
        // circle of radius 1.
        area.radius = size.x / 2;
        // The sprite supplies the drawing order. Without it the area can still be pressed but
        // draws nothing.
        if (sprite) o.Add<Sprite>().sortingOrder = order;
        o.Add<Listener>();
        return o;
    }
    // The point goes through the object's transform before the camera's, so a local offset stays
    // on the same spot of the area however both are turned.
    Vec2 CanvasOf(const Object& o, Vec3 local = {}) const { return camera->WorldToCanvas(o.TransformPoint(local)); }
    // Press and release get a frame each, so the area hears them one after the other. Both happen
    // at the same place.
    void Tap(Vec2 at) {
        PressAt(at);
        Step();
        ReleaseAt(at);
        Step();
    }
    // Dereferences without a check, so it is for objects that carry a Listener, as those from Area
    // do.
    static Listener& Heard(Object& o) { return *o.Get<Listener>(); }

    // Belongs to the camera's object in the engine. The fixture only keeps a pointer to it.
    Camera* camera = nullptr;
};

struct HitCase {
    const char* what;
    Vec3 turn;
    PressArea::Shape shape;
    Vec3 local;  // where the pointer goes, in the area's own plane
    bool hit;
};

TEST_F(PressAreaTest, AnAreaIsHitInItsOwnPlaneAsTheCameraSeesIt) {
    const Vec3 turned{30, -45, 0};
    // The box reaches 1 across and 0.5 up, so 0.95 and 0.45 are just inside, 1.05 and 0.55 just
    // outside. For the circle of radius 1, (0.6, 0.6) is 0.85 from the centre and (0.8, 0.8) is
    // 1.13, although a square of the same width would hold it.
    for (const auto& c : {HitCase{"box centre", {}, PressArea::Shape::Box, {0, 0, 0}, true},
                          HitCase{"box corner", {}, PressArea::Shape::Box, {0.95f, 0.45f, 0}, true},
                          HitCase{"past the box's side", {}, PressArea::Shape::Box, {1.05f, 0, 0}, false},
                          HitCase{"box corner, turned camera", turned, PressArea::Shape::Box, {-0.95f, -0.45f, 0}, true},
                          HitCase{"above the box, turned camera", turned, PressArea::Shape::Box, {0, 0.55f, 0}, false},
                          HitCase{"inside the circle", turned, PressArea::Shape::Circle, {0.6f, 0.6f, 0}, true},
                          HitCase{"the box's corner is past the circle", turned, PressArea::Shape::Circle, {0.8f, 0.8f, 0}, false}}) {
        SCOPED_TRACE(c.what);
        Turn(c.turn);
        Object& o = Area("Item", {3, 2, 0}, c.shape, {2, 1});
        Tap(CanvasOf(o, c.local));
        // A miss must bring neither call, so a stray release without a press would fail as well.
        EXPECT_EQ(Heard(o).downs, c.hit ? 1 : 0);
        EXPECT_EQ(Heard(o).ups, c.hit ? 1 : 0);
        engine().Destroy(o);
        // Destroyed objects go at the end of a frame. Without this step the next case's item would
        // share its place with the old one.
        Step();
    }
}

TEST_F(PressAreaTest, AnAreaSeenEdgeOnIsNeverHit) {
    Object& o = Area("Edge", {0, 0, 0}, PressArea::Shape::Box, {2, 2});
    // The camera looks along the area's plane here. The centre still has a canvas position, but
    // the line of sight does not cross the plane at one point.
    o.SetLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(o.Get<PressArea>()->Contains(CanvasOf(o)));
    Tap(CanvasOf(o));
    EXPECT_EQ(Heard(o).downs, 0);
}

TEST_F(PressAreaTest, ThePressGoesToTheAreaDrawnInFront) {
    struct Case {
        const char* what;
        int backOrder, frontOrder;
        bool backDraws;
        bool frontWins;
    };
    // In the last case the back area has no sprite, so even an order of -100 beats it: an area
    // that draws goes before one that does not.
    for (const auto& c : {Case{"higher order", 5, 9, true, true}, Case{"lower order", 9, 5, true, false},
                          Case{"equal orders: the later one", 5, 5, true, true},
                          Case{"only one draws", 0, -100, false, true}}) {
        SCOPED_TRACE(c.what);
        // Back is created first, which is what makes Front the later one when the orders are
        // equal.
        Object& back = Area("Back", {0, 0, 0}, PressArea::Shape::Box, {2, 2}, c.backOrder, c.backDraws);
        Object& front = Area("Front", {0.5f, 0, 0}, PressArea::Shape::Box, {2, 2}, c.frontOrder);
        // Back covers x from -1 to 1 and Front from -0.5 to 1.5, so 0.3 lies in both and only the
        // drawing order can decide.
        Tap(CanvasOf(back, {0.3f, 0, 0}));
        EXPECT_EQ(Heard(front).downs, c.frontWins ? 1 : 0);
        EXPECT_EQ(Heard(back).downs, c.frontWins ? 0 : 1);
        engine().Destroy(back);
        engine().Destroy(front);
        Step();
    }
}

TEST_F(PressAreaTest, ASortingGroupPlacesTheSpritesUnderItAsOne) {
    // Made first and with the lower sprite order, this area would lose on its own. It wins because
    // its group's 20 is compared with 10.
    Object& grouped = Area("Grouped", {0, 0, 0}, PressArea::Shape::Box, {2, 2}, -50);
    grouped.Add<SortingGroup>().sortingOrder = 20;
    Object& plain = Area("Plain", {0, 0, 0}, PressArea::Shape::Box, {2, 2}, 10);
    Tap(CanvasOf(plain));
    EXPECT_EQ(Heard(grouped).downs, 1);
    EXPECT_EQ(Heard(plain).downs, 0);
}

TEST_F(PressAreaTest, TheReleaseGoesToThePressedAreaWhereverItHappens) {
    std::vector<std::string> log;
    Object& a = Area("A", {-2, 0, 0}, PressArea::Shape::Box, {1, 1});
    Object& b = Area("B", {2, 0, 0}, PressArea::Shape::Box, {1, 1});
    // One shared log would also catch a call that reached B.
    Heard(a).log = Heard(b).log = &log;
    // A second receiver on the same object hears the same.
    auto& second = a.Add<Listener>();
    PressAt(CanvasOf(a));
    Step();
    EXPECT_EQ(PressedAreaObject(), &a);
    // The pointer rests on B for three frames while held. B must hear nothing and A must not be
    // released early.
    MoveTo(CanvasOf(b));
    Step(3);
    ReleaseAt(CanvasOf(b));
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"A down", "A up"}));
    // The second listener has no log, so its calls are checked by count, and the log holds only
    // one pair.
    EXPECT_EQ(second.downs, 1);
    EXPECT_EQ(second.ups, 1);
    EXPECT_EQ(PressedAreaObject(), nullptr);
}

TEST_F(PressAreaTest, ASwitchedOffAreaIsNotPressedAndLetsTheOneBelowBe) {
    Object& below = Area("Below", {0, 0, 0}, PressArea::Shape::Box, {2, 2}, 1);
    Object& above = Area("Above", {0, 0, 0}, PressArea::Shape::Box, {2, 2}, 9);
    // Only the area is switched off. The sprite still draws on top, yet it does not shield the
    // area below.
    above.Get<PressArea>()->SetEnabled(false);
    Tap(CanvasOf(above));
    EXPECT_EQ(Heard(above).downs, 0);
    EXPECT_EQ(Heard(below).downs, 1);
    above.Get<PressArea>()->SetEnabled(true);
    Tap(CanvasOf(above));
    EXPECT_EQ(Heard(above).downs, 1);
    // The count is still 1 from the first tap, so the second went to the upper area alone.
    EXPECT_EQ(Heard(below).downs, 1);
}

TEST_F(PressAreaTest, APressOverTheInterfaceStillReachesTheArea) {
    Object& o = Area("Item", {0, 0, 0}, PressArea::Shape::Box, {2, 2});
    Object& ui = MakeUiCanvas("UI");
    // The subtraction turns the pointer's canvas position into the panel's own placement, so that
    // the panel lies under the pointer.
    MakeImage(ui, "Panel", CanvasOf(o) - Vec2{360, 640}, {300, 300}, Color::White());
    PressAt(CanvasOf(o));
    Step();
    // Proves the panel really covers the spot. Otherwise the press reaching the area would show
    // nothing.
    EXPECT_TRUE(PointerOverUi());
    EXPECT_EQ(Heard(o).downs, 1);
    ReleaseAt(CanvasOf(o));
    Step();
    EXPECT_EQ(Heard(o).ups, 1);
}

TEST_F(PressAreaTest, AQuickTapInOneFramePressesAndReleases) {
    Object& o = Area("Item", {0, 0, 0}, PressArea::Shape::Box, {2, 2});
    PressAt(CanvasOf(o));
    ReleaseAt(CanvasOf(o));
    // Both events wait for this one frame. The release must not cancel the press, nor be lost with
    // it.
    Step();
    EXPECT_EQ(Heard(o).downs, 1);
    EXPECT_EQ(Heard(o).ups, 1);
    // Nothing more is heard while the pointer rests.
    Step(3);
    EXPECT_EQ(Heard(o).downs, 1);
    EXPECT_EQ(Heard(o).ups, 1);
}

TEST_F(PressAreaTest, TheAreaReadsItsShapeFromItsSettings) {
    Object& o = engine().CreateObject("Read");
    auto& area = o.Add<PressArea>();
    // This object has no sprite or listener, since only the settings and Contains are tested.
    area.Configure(nlohmann::json{{"shape", "circle"}, {"radius", 0.75}, {"center", {0.5, -0.25}}});
    EXPECT_EQ(area.shape, PressArea::Shape::Circle);
    EXPECT_FLOAT_EQ(area.radius, 0.75f);
    EXPECT_EQ(area.center, (Vec2{0.5f, -0.25f}));
    area.Configure(nlohmann::json{{"shape", "box"}, {"size", {3, 1}}});
    EXPECT_EQ(area.shape, PressArea::Shape::Box);
    EXPECT_EQ(area.size, (Vec2{3, 1}));
    // Off-centre: the circle lies around its centre, not the object.
    area.Configure(nlohmann::json{{"shape", "circle"}});
    // Radius 0.75 and the centre from the first call still hold, because the later calls did not
    // name them.
    EXPECT_TRUE(area.Contains(CanvasOf(o, {0.5f, -0.25f, 0})));
    // This point is 0.5 from the object, which a circle around the object would include, but 1.03
    // from the circle's own centre.
    EXPECT_FALSE(area.Contains(CanvasOf(o, {-0.5f, 0, 0})));
}

}  // namespace
