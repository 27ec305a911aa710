#pragma once
// A throw-away content root for sound tests, with silent clips of exact lengths, a data folder of
// its own and no audio device.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "CoreFixture.h"
#include "core/data/UserDataManager.h"
#include "host/audio.h"
#include "host/platform.h"
#include "host/resources.h"

inline void PutLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A silent 8 kHz mono 16-bit PCM file of the given length.
inline std::string SilentWav(double seconds) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(seconds * 8000) * 2;
    std::string body = "WAVEfmt ";
    PutLe(body, 16, 4);
    PutLe(body, 1, 2);
    PutLe(body, 1, 2);
    PutLe(body, 8000, 4);
    PutLe(body, 16000, 4);
    PutLe(body, 2, 2);
    PutLe(body, 16, 2);
    body += "data";
    PutLe(body, dataBytes, 4);
    body.append(dataBytes, '\0');
    std::string out = "RIFF";
    PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
    return out + body;
}

class SoundFolderTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("fh_sound_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(dir.string());
        host::DataFolder::Set((dir / "data").string());
        fh::UserDataManager::ResetForTests();
        host::Audio::EnableDevice(false);
        host::Audio::Shutdown();
    }
    void TearDown() override {
        CoreTest::TearDown();
        host::Audio::Shutdown();
        host::Resources::SetRoot(oldRoot);
        fh::UserDataManager::ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A silent clip at `name` (a resource path without extension) lasting `seconds`.
    void Write(const std::string& name, double seconds) {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / (name + ".wav"), std::ios::binary) << SilentWav(seconds);
    }

    std::filesystem::path dir;
    std::string oldRoot;
};
