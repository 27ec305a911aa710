// The camera turned by its object: where world points land on its screen and back, and how sprites
// are drawn through it (flat facing it, foreshortened at an angle).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/render.h"

namespace {

using namespace host;

constexpr Vec3 kCastleTurn{30, -45, 0};

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class CameraTest : public EngineTest {
protected:
    Camera& MakeCamera(Vec3 at, Vec3 euler, float size) {
        Object& o = engine().CreateObject("Camera");
        o.SetLocalPosition(at);
        o.SetLocalEulerAngles(euler);
        Camera& c = o.Add<Camera>();
        c.orthographicSize = size;
        return c;
    }
    Sprite& MakeSprite(Vec3 at, Vec3 euler, Vec2 size) {
        Object& o = engine().CreateObject("Sprite");
        o.SetLocalPosition(at);
        o.SetLocalEulerAngles(euler);
        Sprite& s = o.Add<Sprite>();
        s.size = size;
        return s;
    }
    std::vector<DrawCommand> Draw() {
        DrawList list;
        BuildDrawList(engine(), list);
        return list.commands;
    }
};

TEST_F(CameraTest, ItsAxesComeFromItsObjectsRotation) {
    Camera& c = MakeCamera({78.5f, 66.1f, -102}, kCastleTurn, 3.2f);
    const Vec3 r = c.right(), u = c.up(), f = c.forward();
    // Turned 30 degrees down and 45 about the vertical: right runs along x and z alike, the view looks down.
    EXPECT_NEAR(r.x, 0.70710677f, 1e-5);
    EXPECT_NEAR(r.y, 0.0f, 1e-5);
    EXPECT_NEAR(r.z, 0.70710677f, 1e-5);
    EXPECT_NEAR(u.y, 0.8660254f, 1e-5);
    EXPECT_NEAR(f.y, -0.5f, 1e-5);
    EXPECT_NEAR(Dot(r, u), 0.0f, 1e-6);
    EXPECT_NEAR(Dot(u, f), 0.0f, 1e-6);
}

struct ProjectionCase {
    const char* what;
    int pixelWidth, pixelHeight;
    float size;
    float pixelsPerUnit;
};

TEST_F(CameraTest, OneUnitAlongItsAxesLandsPixelsPerUnitFromTheCentre) {
    for (const auto& c : {ProjectionCase{"canvas", 720, 1280, 3.2f, 200},
                          ProjectionCase{"1080 x 1920", 1080, 1920, 3.2f, 300},
                          ProjectionCase{"1440 x 2560, zoomed out", 1440, 2560, 6.4f, 200}}) {
        SCOPED_TRACE(c.what);
        Camera& cam = MakeCamera({10, 20, -30}, kCastleTurn, c.size);
        cam.SetPixelSize(c.pixelWidth, c.pixelHeight);
        const Vec3 at = cam.object().position();
        const Vec3 centre = cam.WorldToScreen(at + cam.forward() * 5);
        EXPECT_NEAR(centre.x, c.pixelWidth / 2.0f, 1e-3);
        EXPECT_NEAR(centre.y, c.pixelHeight / 2.0f, 1e-3);
        EXPECT_NEAR(centre.z, 5.0f, 1e-4);
        const Vec3 right = cam.WorldToScreen(at + cam.right());
        EXPECT_NEAR(right.x, c.pixelWidth / 2.0f + c.pixelsPerUnit, 1e-3);
        EXPECT_NEAR(right.y, c.pixelHeight / 2.0f, 1e-3);
        const Vec3 up = cam.WorldToScreen(at + cam.up() * 2);
        EXPECT_NEAR(up.y, c.pixelHeight / 2.0f + 2 * c.pixelsPerUnit, 1e-3);
        // Back from the screen, on the view plane and in front of it.
        const Vec3 back = cam.ScreenToWorld({right.x, right.y, 7});
        const Vec3 want = at + cam.right() + cam.forward() * 7;
        EXPECT_NEAR(back.x, want.x, 1e-4);
        EXPECT_NEAR(back.y, want.y, 1e-4);
        EXPECT_NEAR(back.z, want.z, 1e-4);
        const Vec3 viewport = cam.ScreenToViewport({c.pixelWidth / 4.0f, c.pixelHeight * 0.75f, 0});
        EXPECT_FLOAT_EQ(viewport.x, 0.25f);
        EXPECT_FLOAT_EQ(viewport.y, 0.75f);
        engine().Destroy(cam.object());
        Step();
    }
}

TEST_F(CameraTest, ACanvasPointOfATurnedCameraMeetsTheWorldsFlatPlane) {
    Camera& cam = MakeCamera({5, 8, -12}, {20, 35, 0}, 4);
    const Vec3 w = cam.CanvasToWorld({500, 300});
    EXPECT_NEAR(w.z, 0.0f, 1e-4);
    const Vec2 back = cam.WorldToCanvas(w);
    EXPECT_NEAR(back.x, 500.0f, 1e-2);
    EXPECT_NEAR(back.y, 300.0f, 1e-2);
}

TEST_F(CameraTest, TheMainCameraIsOneThatDraws) {
    Camera& projecting = MakeCamera({}, {}, 5);
    projecting.drawing = false;
    projecting.object().tag = "MainCamera";
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& drawing = MakeCamera({}, {}, 5);
    drawing.background = {0, 1, 0, 1};
    EXPECT_EQ(Camera::Main(), &drawing);
    DrawList list;
    BuildDrawList(engine(), list);
    EXPECT_EQ(list.clearColor, (Color{0, 1, 0, 1}));
}

struct SpriteTurnCase {
    const char* what;
    Vec3 euler;
    bool quad;
    float width;  // of its bounding box on the canvas, pixels
};

TEST_F(CameraTest, ASpriteTurnedAwayIsForeshortened) {
    // Size 3.2: 200 pixels a unit. A 2 x 1 sprite on the view's centre.
    MakeCamera({0, 0, -10}, {}, 3.2f);
    for (const auto& c : {SpriteTurnCase{"facing the camera", {0, 0, 0}, false, 400},
                          SpriteTurnCase{"turned about the view only", {0, 0, 30}, false, 400},
                          SpriteTurnCase{"turned 60 degrees about its vertical axis", {0, 60, 0}, true, 200},
                          SpriteTurnCase{"turned 90 degrees about its vertical axis", {0, 90, 0}, true, 0},
                          SpriteTurnCase{"seen from behind", {0, 180, 0}, true, 400}}) {
        SCOPED_TRACE(c.what);
        Sprite& s = MakeSprite({0, 0, 0}, c.euler, {2, 1});
        auto cmds = Draw();
        ASSERT_EQ(cmds.size(), 1u);
        const DrawCommand& d = cmds[0];
        EXPECT_EQ(d.quad, c.quad);
        EXPECT_NEAR(d.rect.w, c.width, 0.05);
        EXPECT_NEAR(d.rect.h, 200, 0.05);
        EXPECT_NEAR(d.rect.x + d.rect.w / 2, 360, 0.05);
        if (c.quad) {
            // Corners: lower-left, lower-right, upper-right, upper-left of the picture.
            EXPECT_NEAR(d.corners[0].y, 540, 0.05);
            EXPECT_NEAR(d.corners[2].y, 740, 0.05);
            EXPECT_NEAR(std::fabs(d.corners[1].x - d.corners[0].x), c.width, 0.05);
        } else {
            EXPECT_NEAR(d.rotationDeg, c.euler.z, 1e-3);
        }
        engine().Destroy(s.object());
        Step();
    }
}

TEST_F(CameraTest, ASpriteTurnedLikeATurnedCameraFacesIt) {
    Camera& cam = MakeCamera({40, 30, -40}, kCastleTurn, 3.2f);
    Object& land = engine().CreateObject("Land");
    land.SetLocalPosition({0, 0, 0});
    land.SetLocalEulerAngles(kCastleTurn);
    // A room in the land's plane, one unit right of where the camera looks.
    Object& room = engine().CreateObject("Room", &land);
    Vec3 centreOnLand = land.InverseTransformPoint(cam.object().position() + cam.forward() * 50);
    room.SetLocalPosition({centreOnLand.x + 1, centreOnLand.y, 0});
    room.Add<Sprite>().size = {1, 0.5f};
    // A rug on the floor where the view meets it: seen from above at an angle.
    Vec3 floor = cam.object().position() + cam.forward() * 60;
    MakeSprite({floor.x, 0, floor.z}, {90, 0, 0}, {1, 1}).sortingOrder = 1;
    auto cmds = Draw();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_FALSE(cmds[0].quad);
    EXPECT_NEAR(cmds[0].rect.x + cmds[0].rect.w / 2, 560, 0.05);
    EXPECT_NEAR(cmds[0].rect.y + cmds[0].rect.h / 2, 640, 0.05);
    EXPECT_NEAR(cmds[0].rect.w, 200, 0.05);
    EXPECT_NEAR(cmds[0].rect.h, 100, 0.05);
    EXPECT_TRUE(cmds[1].quad);
    // A square on the floor is a diamond twice as wide as it is tall.
    EXPECT_NEAR(cmds[1].rect.w, 2 * cmds[1].rect.h, 0.1);
}

TEST_F(CameraTest, SpritesOutsideTheViewAreNotDrawnTurnedOrNot) {
    MakeCamera({0, 0, -10}, {}, 3.2f);
    MakeSprite({3, 0, 0}, {}, {1, 1});        // 600 pixels right of the centre: off the canvas
    MakeSprite({3, 0, 0}, {0, 45, 0}, {1, 1});
    MakeSprite({1, 0, 0}, {0, 45, 0}, {1, 1});  // still in view
    auto cmds = Draw();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_TRUE(cmds[0].quad);
}

}  // namespace
