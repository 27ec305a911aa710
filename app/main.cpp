// fernhallow: the game.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/app/CommandLine.h"
#include "core/app/InitGame.h"
#include "core/debug/DebugUtils.h"
#include "host/audio.h"
#include "host/engine.h"
#include "host/platform.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = fh::ParseCommandLine(args, error);
    if (!cl) {
        std::cerr << "fernhallow: " << error << "\n" << fh::UsageLine() << "\n";
        return 2;
    }
    if (cl->help) {
        std::cout << fh::UsageLine() << "\n";
        return 0;
    }
    fh::ApplyDeveloperAids(*cl);
    if (cl->dataDir) host::DataFolder::Set(*cl->dataDir);
    // Before anything of the folder is read or written: a second game on it would drop this one's saves.
    if (std::string why; !host::DataFolder::Lock(&why)) {
        std::cerr << "fernhallow: " << why << "\n";
        return 1;
    }

    host::EngineOptions options;
    options.headless = cl->headless;
    if (cl->seed) options.seed = *cl->seed;
    if (cl->headless) {
        options.fixedFrameTime = 1.0 / 60.0;
    } else {
        bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
        options.backend = host::MakeSdlBackend("Fernhallow", noDisplay);
        if (!options.backend) return 1;
        // A screenshot run is a recording: fixed frames make it the same every time.
        options.fixedFrameTime = cl->screenshot ? 1.0 / 60.0 : 0;
    }
    if (cl->screenshot) {
        // Fail before running, not after: the picture's folder must exist.
        auto folder = std::filesystem::path(*cl->screenshot).parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder)) {
            std::cerr << "fernhallow: --screenshot: no folder " << folder << "\n";
            return 2;
        }
    }
    int frames = cl->frames;
    if (cl->screenshot && frames == 0) frames = 60;

    // Without a sound card there is nothing to open: stay silent rather than let the sound library
    // complain on the console.
    bool soundCard = std::filesystem::exists("/dev/snd") || std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER");
    host::Audio::EnableDevice(!cl->headless && soundCard);
    auto& engine = host::Engine::Start(std::move(options));
    engine.SetExceptionSink([](const std::string& what, const std::string& where) {
        fh::DebugUtils::PlatformLog(fh::LogType::Exception, what, where);
    });
    if (!cl->pointer.empty()) fh::PointerScript::Install(engine, cl->pointer);
    if (!engine.LoadScene("_Scenes/LogoScene")) {
        std::cerr << "fernhallow: the first scene cannot be loaded\n";
        host::Engine::Stop();
        return 1;
    }
    int ran = 0;
    while (!engine.quitRequested() && (frames == 0 || ran < frames)) {
        engine.RunFrame();
        ++ran;
    }
    int status = fh::InitGame::startupFailed ? 1 : 0;
    if (cl->screenshot && !engine.backend().SaveScreenshot(*cl->screenshot)) status = 1;
    // Closing the window is an application pause (which saves), then the game quits.
    if (!fh::InitGame::startupFailed) engine.SendAppPause(true);
    host::Engine::Stop();
    host::Audio::Shutdown();
    return status;
}
