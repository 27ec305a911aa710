// The castle's rooms in the window: the Antechamber in full colour and the other rooms greyed, and
// the Library's unlock played by the developer key. Set FH_CASTLE_SHOTS to a path prefix to keep
// the pictures.
#include <gtest/gtest.h>

#include "ScreenshotReader.h"
#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraControl.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/RoomManager.h"
#include "host/components.h"
#include "host/tilemap.h"
#include "platform/TitleWindowFixture.h"

namespace {

using host::Vec2;

class CastleRoomsWindowTest : public TitleWindowTest {
protected:
    // The colour a room's own picture is drawn in: its look under its tint.
    static SDL_Color Expected(const host::Sprite& s) {
        const host::Color c = s.color * s.placeholder;
        auto byte = [](float v) { return static_cast<Uint8>(v * 255.0f + 0.5f); };
        return {byte(c.r), byte(c.g), byte(c.b), 255};
    }
    static bool Near(SDL_Color a, SDL_Color b, int tol = 10) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    // A point of the room's own picture near its top corner, clear of its walls and furniture.
    Vec2 RoomPoint(const char* room, Vec2 local) const {
        return camera->cam->WorldToCanvas(host::Engine::Get().Find(room)->TransformPoint({local.x, local.y, 0}));
    }
    SDL_Color At(const ::Shot& shot, Vec2 p) const { return shot.At(static_cast<int>(p.x), static_cast<int>(p.y)); }

    // Into the castle, zoomed out as far as the wheel goes, with `path` in the middle of the view.
    void EnterAndLookAt(const char* path) {
        auto& engine = host::Engine::Get();
        fh::InitGame::Instance()->asyncMainScene->allowSceneActivation = true;  // as Play does
        ASSERT_TRUE(engine.StepUntil([&] { return engine.activeScene().name() == "CastleScene"; }, 120));
        engine.Step(90);  // the fade-in is over
        camera = fh::CameraControl::Instance()->camera3D.get();
        ASSERT_NE(camera, nullptr);
        auto& in = engine.input();
        in.PointerMove({360, 640});
        in.wheel = -60;
        engine.Step(40);
        host::Object& eye = camera->object();
        const host::Vec3 to = engine.Find(path)->position() - eye.position();
        const host::Vec3 right = camera->cam->right(), up = camera->cam->up();
        auto dot = [](host::Vec3 a, host::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        eye.SetPosition(eye.position() + right * dot(to, right) + up * dot(to, up));
        engine.Step(2);
    }

    fh::Camera3DManager* camera = nullptr;
};

TEST_F(CastleRoomsWindowTest, TheLockedRoomsAreGreyAndTheDeveloperKeyBrightensTheLibrary) {
    auto& engine = host::Engine::Get();
    fh::TestConfig::active = true;  // a developer run: the U key answers
    fh::TestConfig::startLevel = 1;  // at the first level no booster's unlock gift opens on arrival
    EnterAndLookAt("Land/Library");
    auto& in = engine.input();

    const host::Sprite* ante = engine.Find("Land/Antechamber")->Get<host::Sprite>();
    const host::Sprite* library = engine.Find("Land/Library")->Get<host::Sprite>();
    const host::Sprite* bedroom = engine.Find("Land/Bedroom")->Get<host::Sprite>();
    ASSERT_EQ(ante->color, host::Color::White());
    ASSERT_NE(library->color, host::Color::White());
    ASSERT_NE(bedroom->color, host::Color::White());
    const Vec2 antePoint = RoomPoint("Land/Antechamber", {-1.3f, -1.12f});
    const Vec2 libraryPoint = RoomPoint("Land/Library", {1.55f, -1.12f});
    const Vec2 bedroomPoint = RoomPoint("Land/Bedroom", {-2.0f, -1.2f});
    ::Shot before = LoadShot(Shot("rooms_locked", "FH_CASTLE_SHOTS"));
    ASSERT_GT(before.w, 0);
    EXPECT_TRUE(Near(At(before, antePoint), Expected(*ante)));
    EXPECT_TRUE(Near(At(before, libraryPoint), Expected(*library)));
    EXPECT_TRUE(Near(At(before, bedroomPoint), Expected(*bedroom)));

    // U: the Library's pictures brighten in 0.5 s under its unlock effect; the other rooms stay grey.
    in.PressKey(host::Key::U);
    engine.Step();
    in.ReleaseKey(host::Key::U);
    engine.Step(16);
    Shot("library_unlocking", "FH_CASTLE_SHOTS");
    EXPECT_NE(library->color, host::Color::White());
    engine.Step(24);
    Shot("library_unlocked", "FH_CASTLE_SHOTS");
    EXPECT_EQ(library->color, host::Color::White());
    EXPECT_TRUE(engine.Find("Land/Library/UnlockEffect")->activeInHierarchy());
    // The effect is gone once its 3.5 s are over, and the Library shows its own colours.
    engine.Step(static_cast<int>(3.5 * 64) - 40);
    EXPECT_FALSE(engine.Find("Land/Library/UnlockEffect")->activeInHierarchy());
    ::Shot after = LoadShot(Shot("library_after", "FH_CASTLE_SHOTS"));
    EXPECT_TRUE(Near(At(after, libraryPoint), Expected(*library)));
    EXPECT_FALSE(Near(At(after, libraryPoint), At(before, libraryPoint), 20));
    EXPECT_TRUE(Near(At(after, bedroomPoint), At(before, bedroomPoint)));
    EXPECT_TRUE(Near(At(after, antePoint), At(before, antePoint)));
}

TEST_F(CastleRoomsWindowTest, TheGardenWindmillTurnsAndItsDoorsStandClosed) {
    auto& engine = host::Engine::Get();
    EnterAndLookAt("Land/Garden");
    ::Shot first = LoadShot(Shot("garden", "FH_CASTLE_SHOTS"));
    ASSERT_GT(first.w, 0);
    // A point on a sail, off its hub: a quarter of a second later the sail has moved on.
    host::Object* blade = engine.Find("Land/Garden/Windmill/Sails/Blade1");
    ASSERT_NE(blade, nullptr);
    const Vec2 onSail = camera->cam->WorldToCanvas(blade->TransformPoint({0, 0.6f, 0}));
    engine.Step(16);
    ::Shot later = LoadShot(Shot("garden_later", "FH_CASTLE_SHOTS"));
    EXPECT_FALSE(Near(At(first, onSail), At(later, onSail), 6));
    // The double door to the great hall stands closed: its leaves face the camera.
    host::Object* leaf = engine.Find("Land/GreatHall/DoorsToGarden/Left/Panel");
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(host::SameRotation(leaf->rotation(), camera->object().rotation()));
}

}  // namespace
