// The CPU cost of the trigger areas: one contact pass over N live areas (two doors and walkers
// pacing across them), and a whole headless castle frame while three tagged walkers go in and out
// of its two doors.
//   trigger_areas [--benchmark_filter=Castle]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/FreshGame.h"
#include "BenchMain.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/trigger_area.h"

namespace {

// Walkers back and forth across a door's area, each a little out of step with the last.
struct Walkers {
    // Index i in bodies and in homes is the same walker. The pointers refer to objects made by the
    // engine, so Step must not be called after the engine stops.
    std::vector<host::Object*> bodies;
    std::vector<host::Vec3> homes;
    int frame = 0;
    void Add(host::Engine& e, host::Vec3 at) {
        host::Object& o = e.CreateObject("Walker" + std::to_string(bodies.size()));
        o.tag = "Player";
        o.Add<host::TriggerArea>().size = {0.2f, 0.2f};
        o.SetPosition(at);
        bodies.push_back(&o);
        homes.push_back(at);
    }
    // Moves every walker one frame along a 60-frame round trip in the given direction; walker i
    // runs 7 frames ahead of walker i - 1.
    void Step(host::Vec3 right) {
        ++frame;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const float phase = static_cast<float>((frame + static_cast<int>(i) * 7) % 60) / 60.0f;
            // A triangle wave from -0.6 to 0.6 and back: phase 0 gives -0.6, 0.25 gives 0, 0.5
            // gives 0.6 and 0.75 gives 0 again.
            const float off = (phase < 0.5f ? phase : 1.0f - phase) * 2.4f - 0.6f;
            // Placed from the fixed home each time rather than moved from the last position, so
            // rounding errors do not add up.
            bodies[i]->SetPosition(homes[i] + right * off);
        }
    }
};

// The argument counts all areas, doors included: 4 means two doors and two walkers, 24 means 22
// walkers. The loop calls the contact test directly instead of running engine frames, and the
// walkers' own moves are part of the time.
void BM_ContactPass(benchmark::State& state) {
    host::EngineOptions o;
    o.fixedFrameTime = 1.0 / 60.0;
    host::Engine& e = host::Engine::Start(std::move(o));
    host::Object& cam = e.CreateObject("Camera");
    cam.tag = "MainCamera";
    cam.Add<host::Camera>();
    for (float x : {-3.0f, 3.0f}) {
        host::Object& door = e.CreateObject("Door");
        door.Add<host::TriggerArea>().size = {1, 1};
        door.SetPosition({x, 0, 0});
    }
    Walkers walkers;
    const int n = static_cast<int>(state.range(0));
    // Starts at 2 because the doors are the first two areas. Even walkers go to the left door and
    // odd ones to the right, at heights from 0 to 0.4: walker 7 stands at x = 3, y = 0.2.
    for (int i = 2; i < n; ++i) walkers.Add(e, {i % 2 ? 3.0f : -3.0f, 0.1f * static_cast<float>(i % 5), 0});
    e.Step();
    for (auto _ : state) {
        walkers.Step({1, 0, 0});
        host::TriggerArea::TestContacts();
    }
    // A single reading after the last pass, not an average, taken while the engine still runs.
    state.counters["contacts"] = static_cast<double>(host::TriggerArea::ContactCount());
    host::Engine::Stop();
}

void BM_CastleFrameWithWalkersAtTheDoors(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "fh_trigger_bench_XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the real folder name is there only after
    // the call.
    const std::string folder = ::mkdtemp(pattern.data()) ? pattern : std::string();
    ResetForFreshGame(folder);
    fh::DebugUtils::SetSink([](fh::LogType, const std::string&) {});
    fh::TestConfig::active = true;
    fh::TestConfig::devEnterCastle = true;
    host::EngineOptions o;
    o.fixedFrameTime = 1.0 / 60.0;
    host::Engine& e = host::Engine::Start(std::move(o));
    bool ready = e.LoadScene("_Scenes/LogoScene") &&
                 e.StepUntil([&] { return e.activeScene().name() == "CastleScene"; }, 900);
    host::Object* door = ready ? e.Find("Land/Antechamber/DoorToBedroom") : nullptr;
    host::Object* doors = ready ? e.Find("Land/GreatHall/DoorsToGarden") : nullptr;
    const host::Camera* cam = host::Camera::Main();
    if (!door || !doors || !cam) {
        state.SkipWithError("the castle's doors were not reached");
        host::Engine::Stop();
        return;
    }
    // Three seconds of game time pass before the walkers are added and the timing begins.
    e.Step(180);
    Walkers walkers;
    // Points in the door's own space, turned into world positions. The first two walkers share
    // this door, 0.1 apart and 7 frames out of step; the third paces at the garden doors.
    walkers.Add(e, door->TransformPoint({0.27f, 0, 0}));
    walkers.Add(e, door->TransformPoint({0.27f, 0.1f, 0}));
    walkers.Add(e, doors->position());
    // Read once, so the walkers keep pacing along the same line, sideways as the camera saw it at
    // this moment.
    const host::Vec3 right = cam->right();
    for (auto _ : state) {
        walkers.Step(right);
        // The time covers the whole castle frame, not just the contact test.
        e.RunFrame();
    }
    host::Engine::Stop();
    fh::SdkProxy::Reset();
    fh::MyAppClientFactory::Reset();
    std::error_code ec;
    // The folder goes last, after the engine has stopped; with an error code passed in, a failed
    // removal does not throw.
    std::filesystem::remove_all(folder, ec);
}

BENCHMARK(BM_ContactPass)->Arg(4)->Arg(10)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CastleFrameWithWalkersAtTheDoors)->Unit(benchmark::kMicrosecond);

}  // namespace

FH_BENCHMARK_MAIN();
