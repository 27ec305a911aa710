#pragma once
// Developer switches. The values are those of a release build; the test values act only while
// `active` is on, which only a developer aid of the command line turns on for a run.
#include <optional>

namespace fh {

class TestConfig final {
public:
    TestConfig() = delete;
    static inline bool active = false;
    static inline int startLevel = 37;
    static inline bool levelPlus = true;
    static inline int scrollNum = 8888;
    static inline int startStage = 8;
    static inline int startTask = 1;
    static inline bool cinemaMode = false;
    static inline bool idleDirectorMode = false;
    static inline bool roleMoveTest = false;
    static inline bool isEnableDebug = false;
    static inline bool isCommitBugToServer = true;
    static inline bool isShowBugWindow = false;
    static inline bool isAutoMatch = false;
    static inline bool isEnableFrameAndMemoryInfo = false;
    static inline bool noCoin = false;
    static inline bool noLife = false;

    // The developer aids of the command line (design: `--level N`, `--castle`, `--autoplay`, `--debug`).
    static inline int devStartLevel = 0;  // 0: none
    static inline bool devEnterCastle = false;
    // `--build ROOM:ITEM[:STAGE]`: one build part played in the castle (positions 0-based, stage 0: none).
    struct DevBuild {
        int room = 0, item = 0, stage = 0;
    };
    static inline std::optional<DevBuild> devBuild;

    // Developer keys and aids act only in a developer run.
    static bool DeveloperRun() { return active; }
    static void ResetForTests();
};

}  // namespace fh
