#include <gtest/gtest.h>

#include <algorithm>
#include <lua5.4/lua.hpp>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "DataFolderScope.h"
#include "core/content/HotFixScript.h"
#include "core/content/LuaSandbox.h"

namespace {

using fh::LuaResult;
using fh::LuaSandbox;

// A real compiled chunk, made by a plain interpreter outside the sandbox.
std::string BinaryChunk(const char* source) {
    lua_State* L = luaL_newstate();
    std::string bytes;
    if (luaL_loadstring(L, source) == LUA_OK)
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t n, void* ud) {
                static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
                return 0;
            },
            &bytes, 0);
    lua_close(L);
    return bytes;
}

class LuaSandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        data.Write("Lua/plain.lua.txt",
                   "local m = { answer = 42 }\n"
                   "function m.greet(n) return 'hi ' .. n end\n"
                   "return m\n");
        data.Write("secret.lua.txt", "return 'outside the Lua folder'");
    }
    // Runs quietly: refusals are logged to stderr, which the tests that care look at.
    LuaResult Run(LuaSandbox& lua, const std::string& code) {
        testing::internal::CaptureStderr();
        LuaResult r = lua.DoString(code);
        lastErr = testing::internal::GetCapturedStderr();
        return r;
    }
    DataFolderScope data;
    std::string lastErr;
};

TEST_F(LuaSandboxTest, APlainModuleReturningATableWorks) {
    LuaSandbox lua(data.Path("Lua"));
    ASSERT_TRUE(lua.Valid());
    LuaResult r = Run(lua, "local m = require 'plain'\nreturn m.answer, m.greet('Tina'), require('plain') == m");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.results, (std::vector<std::string>{"42", "hi Tina", "true"}));

    LuaResult direct = lua.Require("plain");
    ASSERT_TRUE(direct.ok) << direct.error;
    EXPECT_EQ(direct.results, (std::vector<std::string>{"table"}));
}

TEST_F(LuaSandboxTest, TheStringTableAndMathLibrariesAreThere) {
    LuaSandbox lua(data.Path("Lua"));
    LuaResult r = Run(lua,
                      "return string.upper('ab'), table.concat({1, 2, 3}, ','), math.max(2, 9), "
                      "select('#', 1, 2), tostring(nil), pcall(error, 'x') == false");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.results, (std::vector<std::string>{"AB", "1,2,3", "9", "2", "nil", "true"}));
}

TEST_F(LuaSandboxTest, WhatReachesFilesProcessesOrLoadsCodeIsRefused) {
    struct Case {
        const char* code;
        const char* error;  // part of the message
    };
    const Case cases[] = {
        {"return io.open('/etc/hostname')", "global 'io'"},
        {"os.execute('true')", "global 'os'"},
        {"return load('return 1')()", "global 'load'"},
        {"return dofile('/etc/hostname')", "global 'dofile'"},
        {"return loadfile('/etc/hostname')", "global 'loadfile'"},
        {"return package.loadlib('libc.so.6', 'system')", "global 'package'"},
        {"return debug.getinfo(1)", "global 'debug'"},
        {"return collectgarbage('count')", "global 'collectgarbage'"},
        {"return string.dump(print)", "field 'dump'"},
        {"return require('../secret')", "refused"},
        {"return require('Lua/plain')", "refused"},
        {"return require('plain.lua')", "refused"},
        {"return require('')", "refused"},
        {"return require('missing')", "not found"},
    };
    LuaSandbox lua(data.Path("Lua"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LuaResult r = Run(lua, c.code);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_NE(lastErr.find(r.error.substr(0, r.error.find('\n'))), std::string::npos) << "logged: " << lastErr;
    }
    // Still usable afterwards.
    EXPECT_TRUE(Run(lua, "return 1").ok);
}

TEST_F(LuaSandboxTest, BinaryChunksAreRefused) {
    const std::string bytes = BinaryChunk("return 'compiled'");
    ASSERT_FALSE(bytes.empty());
    data.Write("Lua/compiled.lua.txt", bytes);
    LuaSandbox lua(data.Path("Lua"));
    LuaResult viaRequire = Run(lua, "return require 'compiled'");
    EXPECT_FALSE(viaRequire.ok);
    EXPECT_NE(viaRequire.error.find("binary chunk"), std::string::npos) << viaRequire.error;
    testing::internal::CaptureStderr();
    LuaResult direct = lua.DoString(bytes);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(direct.ok);
    EXPECT_NE(direct.error.find("binary chunk"), std::string::npos) << direct.error;
}

TEST_F(LuaSandboxTest, BrokenModulesReportTheirFileAndCanBeRetried) {
    data.Write("Lua/broken.lua.txt", "return {\n");
    data.Write("Lua/selfish.lua.txt", "return require 'selfish'");
    data.Write("Lua/throws.lua.txt", "error('not today')");
    LuaSandbox lua(data.Path("Lua"));
    LuaResult broken = Run(lua, "return require 'broken'");
    EXPECT_FALSE(broken.ok);
    EXPECT_NE(broken.error.find("Lua/broken.lua.txt"), std::string::npos) << broken.error;
    LuaResult selfish = Run(lua, "return require 'selfish'");
    EXPECT_FALSE(selfish.ok);
    EXPECT_NE(selfish.error.find("requires itself"), std::string::npos) << selfish.error;
    EXPECT_NE(Run(lua, "return require 'throws'").error.find("not today"), std::string::npos);
    data.Write("Lua/throws.lua.txt", "return 'better'");
    LuaResult retried = Run(lua, "return require 'throws'");
    ASSERT_TRUE(retried.ok) << retried.error;
    EXPECT_EQ(retried.results, (std::vector<std::string>{"better"}));
    // An error that is not a string.
    LuaResult table = Run(lua, "error({})");
    EXPECT_FALSE(table.ok);
    EXPECT_NE(table.error.find("table value"), std::string::npos) << table.error;
}

TEST_F(LuaSandboxTest, ARunawayScriptIsStopped) {
    LuaSandbox::Limits limits;
    limits.instructions = 200'000;
    LuaSandbox lua(data.Path("Lua"), limits);
    for (const char* code : {"while true do end", "local n = 0 repeat n = n + 1 until false",
                             "while true do pcall(function() while true do end end) end"}) {
        SCOPED_TRACE(code);
        LuaResult r = Run(lua, code);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("script stopped"), std::string::npos) << r.error;
    }
    // The budget is per run.
    LuaResult after = Run(lua, "local n = 0 for i = 1, 1000 do n = n + i end return n");
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.results, (std::vector<std::string>{"500500"}));
}

TEST_F(LuaSandboxTest, AGreedyScriptRunsOutOfMemoryAndTheEnvironmentLivesOn) {
    LuaSandbox::Limits limits;
    limits.memoryBytes = 2u << 20;
    LuaSandbox lua(data.Path("Lua"), limits);
    for (const char* code : {"local t = {} for i = 1, 1e9 do t[i] = i end", "return string.rep('x', 1 << 30)",
                             "local s = 'x' while true do s = s .. s end"}) {
        SCOPED_TRACE(code);
        LuaResult r = Run(lua, code);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("not enough memory"), std::string::npos) << r.error;
        EXPECT_LE(lua.memoryInUse(), limits.memoryBytes);
    }
    LuaResult after = Run(lua, "return #string.rep('x', 1000)");
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.results, (std::vector<std::string>{"1000"}));
}

TEST(LuaModuleName, OnlyLettersDigitsAndUnderscore) {
    for (const char* good : {"level", "levelDispose", "util_2", "A"})
        EXPECT_TRUE(LuaSandbox::IsModuleName(good)) << good;
    for (const char* bad : {"", "../level", "a/b", "a.b", "a b", "lév", "level\n", "-x"})
        EXPECT_FALSE(LuaSandbox::IsModuleName(bad)) << bad;
    EXPECT_FALSE(LuaSandbox::IsModuleName(std::string_view("a\0b", 3)));
}

// The component: its environment reads modules from the data folder's "Lua" and lives until it is destroyed.
class HotFixScriptTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        fh::DebugUtils::DebugMode = true;
    }
    DataFolderScope data;
};

TEST_F(HotFixScriptTest, StartsItsEnvironmentWithTheStartUpChunkAndReleasesItWhenDestroyed) {
    data.Write("Lua/util.lua.txt", "return { twice = function(x) return 2 * x end }");
    std::vector<std::string> lines;
    fh::DebugUtils::SetSink([&](fh::LogType, const std::string& line) { lines.push_back(line); });
    host::Object& holder = engine().CreateObject("HotFix");
    auto& hotFix = holder.Add<fh::HotFixScript>();
    EXPECT_EQ(fh::HotFixScript::Instance(), &hotFix);
    EXPECT_TRUE(holder.survivesSceneSwitch());
    EXPECT_EQ(hotFix.luaEnv, nullptr);  // made when it starts
    Step();
    ASSERT_NE(hotFix.luaEnv, nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Other : LUA: asdfasdf1"), lines.end());
    EXPECT_EQ(hotFix.luaEnv->moduleFolder(), data.Path("Lua"));
    LuaResult r = hotFix.luaEnv->DoString("return require('util').twice(21)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.results, (std::vector<std::string>{"42"}));

    engine().Destroy(holder);
    Step();
    EXPECT_EQ(fh::HotFixScript::Instance(), nullptr);
}

}  // namespace
