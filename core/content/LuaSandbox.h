#pragma once
// A Lua environment for scripts from the data folder. Scripts are outside input, so it is a sandbox:
// only the safe part of the base library and the string, table and math libraries; no files, no
// processes, no loading of code other than `require` of a module by a plain name from its own
// folder, as text. Memory, the number of instructions and the wall-clock time of each run are
// capped, so a runaway or greedy script stops with an error; the library functions that can work
// long charge the same budget, and finalizers (which Lua runs with no hook at all) cannot be set, so
// nothing a script does runs past the limits, the closing of the environment included. Errors are
// logged and answered, never thrown.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace fh {

struct LuaResult {
    bool ok = false;
    std::string error;                 // the message (with a traceback) when not ok
    std::vector<std::string> results;  // the values the chunk returned, as text
};

class LuaSandbox final {
public:
    struct Limits {
        std::size_t memoryBytes = 32u << 20;
        long long instructions = 50'000'000;  // per run, modules required by it included
        double seconds = 2.0;                  // wall clock per run, and for the close
        std::size_t scriptBytes = 1u << 20;    // largest module file read
    };

    // Modules are read from `moduleFolder` + "/" + name + ".lua.txt".
    explicit LuaSandbox(std::string moduleFolder);
    LuaSandbox(std::string moduleFolder, const Limits& limits);
    ~LuaSandbox();
    LuaSandbox(const LuaSandbox&) = delete;
    LuaSandbox& operator=(const LuaSandbox&) = delete;

    // False when the environment could not be made (logged); every run then fails.
    bool Valid() const { return L_ != nullptr; }

    // Runs a text chunk; binary chunks are refused. An error is logged under the chunk name.
    LuaResult DoString(std::string_view code, const std::string& chunkName = "chunk");
    // require(name), answering what the module returned.
    LuaResult Require(const std::string& module);

    // [A-Za-z0-9_]+
    static bool IsModuleName(std::string_view name);

    const std::string& moduleFolder() const { return folder_; }
    std::size_t memoryInUse() const { return used_; }

    // Counts `steps` of work against the running script's budget; past the instruction budget or
    // the wall-clock limit it raises the run's error (a Lua error: call it only where Lua may raise).
    static void Charge(lua_State* L, long long steps);

private:
    static void* Alloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize);
    static void CountHook(lua_State* L, lua_Debug* ar);
    static int Setup(lua_State* L);
    static int LuaRequire(lua_State* L);
    static int LuaPrint(lua_State* L);
    static int LuaSetMetatable(lua_State* L);
    void StartRun(double seconds);
    static LuaSandbox& Of(lua_State* L);

    std::string folder_;
    Limits limits_;
    lua_State* L_ = nullptr;
    std::size_t used_ = 0;
    long long steps_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
};

}  // namespace fh
