// The cost of one save and one load of a well-filled record: serialize, encipher and replace the file
// atomically (with its backup and the flushes to disk), and the reverse; and what a save costs the
// frame that asks for it (the save-data manager's Save, as the game calls it). The files go to a
// throw-away folder on the disk; debug logging is off unless --debug is given.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchMain.h"
#include "core/data/UserDataManager.h"
#include "core/save/FileIOHelper.h"
#include "core/save/SaveWriter.h"
#include "core/save/SaveFormat.h"
#include "host/engine.h"
#include "host/platform.h"

namespace {

const std::string kKey = "Fernhallow-bench-key-012345678";

fh::UserData FullRecord() {
    fh::UserData d;
    fh::NewGameFacts facts;
    facts.versionText = "1.0.12";
    facts.versionInt = 1012;
    fh::ApplyNewGameValues(d, facts);
    d.facebookId = "1234567890";
    d.castleName = "Fernhallow";
    d.catName = "Whiskers";
    d.finishTaskString = "1;2;3;4;5;6;7;8;9;10;11;12";
    d.currDoTaskString = "13,2;14,1";
    for (int room = 1; room <= 12; ++room) {
        for (int item = 1; item <= 10; ++item) d.unlockItemInfo.push_back(fh::ItemUnlockInfo{room, item, item % 3});
        d.UnlockRoomIDList.push_back(room);
    }
    for (int i = 0; i < 40; ++i) d.sentGiftFriendIds.push_back("friend-" + std::to_string(i));
    for (int i = 0; i < 7; ++i) d.DailyBonuseArray.push_back(static_cast<fh::DropType>(1 + i % 6));
    d.UnlockRoleIDList = {1, 2, 3, 4, 5};
    d.productData = fh::ShopConfigData{3, 1, 1, "ShopDlg_Pack3", 5000, "icon-pack3", "1,2;5,3", "9.99", 0};
    return d;
}

struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fh_save_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

void BM_SaveFullRecord(benchmark::State& state) {
    Folder folder;
    auto& helper = fh::FileIOHelper::Instance();
    if (!helper.InitDesEnc(kKey).ok()) {
        state.SkipWithError("key refused");
        return;
    }
    const fh::UserData record = FullRecord();
    const std::string path = folder.path + "/GameData.dat";
    for (auto _ : state) {
        if (!helper.SaveFile(path, record).ok()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveFullRecord)->Unit(benchmark::kMicrosecond);

void BM_ReadFullRecord(benchmark::State& state) {
    Folder folder;
    auto& helper = fh::FileIOHelper::Instance();
    const std::string path = folder.path + "/GameData.dat";
    if (!helper.InitDesEnc(kKey).ok() || !helper.SaveFile(path, FullRecord()).ok()) {
        state.SkipWithError("setup failed");
        return;
    }
    for (auto _ : state) {
        fh::ReadFileResult r = helper.ReadFile(path);
        if (!r.ok()) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ReadFullRecord)->Unit(benchmark::kMicrosecond);

// The same two without the disk: where the time goes when the flushes are cheap.
void BM_SerializeAndEncipher(benchmark::State& state) {
    const fh::UserData record = FullRecord();
    const fh::DesEncryption des(kKey);
    for (auto _ : state) {
        fh::CipherResult c = des.Encrypt(fh::SerializeUserData(record));
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_SerializeAndEncipher)->Unit(benchmark::kMicrosecond);

// What a save costs the frame that asks for it: a copy of the record for the writer thread.
void BM_CopyRecord(benchmark::State& state) {
    const fh::UserData record = FullRecord();
    for (auto _ : state) {
        fh::UserData copy = record;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyRecord)->Unit(benchmark::kMicrosecond);

// Turning the record into bytes (the writer thread's part, with the cipher and the disk).
void BM_SerializeOnly(benchmark::State& state) {
    const fh::UserData record = FullRecord();
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = fh::SerializeUserData(record);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SerializeOnly)->Unit(benchmark::kMicrosecond);

void BM_DecipherAndDeserialize(benchmark::State& state) {
    const fh::DesEncryption des(kKey);
    const fh::CipherResult cipher = des.Encrypt(fh::SerializeUserData(FullRecord()));
    for (auto _ : state) {
        fh::CipherResult plain = des.Decrypt(cipher.bytes);
        fh::UserData out;
        if (!fh::DeserializeUserData(plain.bytes, out).ok()) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DecipherAndDeserialize)->Unit(benchmark::kMicrosecond);

// What the frame that asks for a save pays: the manager stamps the record and saves it from a
// behaviour's per-frame call. The time is that of the call alone (wall, and the calling thread's
// CPU as "cpu_us"); between frames everything handed over is let finish, outside the figures.
struct Saver : host::Behaviour {
    fh::UserDataManager* manager = nullptr;
    double wallSeconds = 0, cpuSeconds = 0;
    bool ok = true;
    void OnFrame() override {
        const auto w0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpu();
        ok = manager->Save();
        cpuSeconds = ThreadCpu() - c0;
        wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    static double ThreadCpu() {
        timespec ts{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
};

void BM_SaveAskedByAFrame(benchmark::State& state) {
    Folder folder;
    host::DataFolder::Set(folder.path);
    host::Engine::Start(host::EngineOptions{});
    fh::UserDataManager::ResetForTests();
    fh::UserDataManager& manager = fh::UserDataManager::Instance();
    if (!manager.Load()) {
        state.SkipWithError("load failed");
        host::Engine::Stop();
        return;
    }
    manager.GetService() = FullRecord();
    Saver& saver = host::Engine::Get().CreateObject("Saver").Add<Saver>();
    saver.manager = &manager;
    host::Engine::Get().Step();  // it starts
    double cpu = 0;
    for (auto _ : state) {
        host::Engine::Get().Step();
        if (!saver.ok) {
            state.SkipWithError("save failed");
            break;
        }
        state.SetIterationTime(saver.wallSeconds);
        cpu += saver.cpuSeconds;
        fh::SaveWriter::Instance().Flush();  // every frame finds the writer idle
    }
    state.counters["cpu_us"] = benchmark::Counter(cpu * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
    fh::UserDataManager::ResetForTests();
    host::Engine::Stop();
}
BENCHMARK(BM_SaveAskedByAFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

FH_BENCHMARK_MAIN();
