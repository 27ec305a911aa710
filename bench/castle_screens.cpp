// Pictures of every castle room, run by hand: a new game's rooms as they open, and the same rooms
// after a headless tour has built every item (each in a style of its own, every stage of the staged
// ones) and the story has opened every room. The camera is moved to each room in turn; the window
// is SDL's offscreen one, 720 x 1280.
//   castle_screens OUTDIR    writes OUTDIR/room<N>-<name>-new.png and OUTDIR/room<N>-<name>-built.png
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CastleRun.h"
#include "GameRun.h"
#include "castle/camera/Camera3DManager.h"
#include "castle/camera/CameraControl.h"
#include "host/backend.h"
#include "host/components.h"

namespace {

// One picture per room, the camera framing the room.
int Pictures(const std::string& folder, const std::string& out, const char* suffix) {
    if (!castle_run::EnterCastle(folder, true)) return 1;
    host::Engine& e = host::Engine::Get();
    fh::CameraControl* facade = fh::CameraControl::Instance();
    fh::CastleManager* castle = fh::CastleManager::Instance();
    int failed = 0;
    for (int r = 0; r < static_cast<int>(castle->rooms.size()); ++r) {
        host::Object& room = castle->GetRoom(r)->object();
        facade->BuildControlMoveToPosition(room.position(), 0);
        // Wide enough for the widest room, inside the sizes the camera rests at.
        facade->camera3D->cam->orthographicSize = 4.4f;
        e.Step(castle_tour::Frames(0.5));
        const std::string file = out + "/room" + std::to_string(r) + "-" + room.name + "-" + suffix + ".png";
        if (!e.backend().SaveScreenshot(file)) {
            std::fprintf(stderr, "castle_screens: %s was not written\n", file.c_str());
            ++failed;
        } else {
            std::printf("%s\n", file.c_str());
        }
    }
    castle_run::Leave();
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = bench::Positional(argc, argv);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: castle_screens OUTDIR\n");
        return 2;
    }
    const std::string out = args[0];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    bench::DataFolder fresh, built;
    if (!fresh.ok() || !built.ok()) return 1;
    int status = bench::RunInChild([&] { return Pictures(fresh.path(), out, "new"); });
    if (bench::RunInChild([&] { return castle_run::Tour(built.path()); }) != 0) {
        std::fprintf(stderr, "castle_screens: the tour did not build every item\n");
        status = 1;
    }
    if (bench::RunInChild([&] { return Pictures(built.path(), out, "built"); }) != 0) status = 1;
    return status;
}
