#pragma once
// A castle camera built in code, turned as the castle's is, in a throw-away data folder, with
// helpers that press, drag and release the mouse or fingers on its screen (canvas pixels).
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CoreFixture.h"
#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraMoveLimitManager.h"
#include "core/config/GeneralConfig.h"
#include "core/data/UserDataManager.h"
#include "cutscene/PlotManager.h"
#include "host/components.h"
#include "host/platform.h"

inline constexpr host::Vec3 kCastleTurn{30, -45, 0};
inline constexpr host::Vec3 kCameraAt{78.5f, 66.1f, -102.0f};

class CastleCameraTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("fh_castlecam_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        host::DataFolder::Set(dir.string());
        fh::UserDataManager::ResetForTests();
        fh::PlotManager::ResetForTests();
        fh::PanZoomCamera::PanSpeedX = 30;
        fh::PanZoomCamera::PanSpeedY = 16;
    }
    void TearDown() override {
        CoreTest::TearDown();  // the camera saves as it goes
        fh::UserDataManager::ResetForTests();
        fh::PlotManager::ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    fh::Camera3DManager& MakeCastleCamera(host::Vec3 at = kCameraAt) {
        host::Object& o = engine().CreateObject("Castle Camera");
        o.SetLocalPosition(at);
        o.SetLocalEulerAngles(kCastleTurn);
        o.tag = "MainCamera";
        o.Add<host::Camera>();
        return o.Add<fh::Camera3DManager>();
    }
    // The four limit markers, put where the camera now sees the given screen positions (pixels;
    // x for left and right, y for up and down).
    fh::CameraMoveLimitManager& MakeLimits(const host::Camera& cam, float left, float right, float up, float down) {
        host::Object& o = engine().CreateObject("Limits");
        auto& limits = o.Add<fh::CameraMoveLimitManager>();
        auto marker = [&](const char* name, float x, float y) {
            host::Object& m = engine().CreateObject(name, &o);
            m.SetPosition(cam.ScreenToWorld({x, y, 40}));
            return m.ref();
        };
        limits.leftLimit = marker("Left", left, 640);
        limits.rightLimit = marker("Right", right, 640);
        limits.upLimit = marker("Up", 360, up);
        limits.downLimit = marker("Down", 360, down);
        return limits;
    }
    // Markers far outside the view: they never stop or push the camera.
    fh::CameraMoveLimitManager& MakeFarLimits(const host::Camera& cam) { return MakeLimits(cam, -5000, 5000, 5000, -5000); }

    // The mouse: one frame each.
    void Press(host::Vec2 p) {
        engine().input().PointerDown(p);
        Step();
    }
    void DragTo(host::Vec2 p) {
        engine().input().PointerMove(p);
        Step();
    }
    void Release(host::Vec2 p) {
        engine().input().PointerUp(p);
        Step();
    }
    // A press at `from`, `moves` frames moving evenly to `to`, and the release there.
    void Drag(host::Vec2 from, host::Vec2 to, int moves) {
        Press(from);
        for (int i = 1; i <= moves; ++i) DragTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
        Release(to);
    }

    std::filesystem::path dir;
};
