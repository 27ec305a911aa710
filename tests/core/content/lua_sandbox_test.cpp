/*
 * Exercises the Lua sandbox: which libraries and modules a script can reach, and how runs are cut
 * off by instruction, time and memory limits. Most tests write modules into a scratch Lua folder
 * or use the fixture scripts, run a chunk through Run, and compare the LuaResult, which holds
 * either the results as texts or an error. The sandbox must stay usable after a failed run, so
 * several tests finish with a harmless script. Pattern functions are compared with a plain
 * interpreter, and the last test drives the sandbox through the HotFixScript component.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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
    // Loading compiles the source without running it. If that fails, the returned string stays
    // empty, which the caller checks for.
    if (luaL_loadstring(L, source) == LUA_OK)
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t n, void* ud) {
                // lua_dump hands over the chunk in several pieces, so each one is appended. The
                // length matters because the bytes can contain zeros.
                static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
                // Zero tells lua_dump to go on; any other value would end the dump as an error.
                return 0;
            },
            &bytes, 0);
    lua_close(L);
    return bytes;
}

class LuaSandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Module files carry the ending .lua.txt, while require is given the bare name.
        data.Write("Lua/plain.lua.txt",
                   "local m = { answer = 42 }\n"
                   "function m.greet(n) return 'hi ' .. n end\n"
                   "return m\n");
        // Lies one level above the module folder, so that require('../secret') points at a file
        // that really exists.
        data.Write("secret.lua.txt", "return 'outside the Lua folder'");
    }
    // Runs quietly: refusals are logged to stderr, which the tests that care look at.
    LuaResult Run(LuaSandbox& lua, const std::string& code) {
        // Only one stderr capture can be open at a time in GoogleTest, so a test must not call Run
        // while it holds a capture of its own.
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
    // The last result compares the tables of two require calls. It is true only if the module ran
    // once and its table was kept.
    LuaResult r = Run(lua, "local m = require 'plain'\nreturn m.answer, m.greet('Tina'), require('plain') == m");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.results, (std::vector<std::string>{"42", "hi Tina", "true"}));

    LuaResult direct = lua.Require("plain");
    ASSERT_TRUE(direct.ok) << direct.error;
    // A table is reported by its type name, not by its contents.
    EXPECT_EQ(direct.results, (std::vector<std::string>{"table"}));
}

TEST_F(LuaSandboxTest, TheStringTableAndMathLibrariesAreThere) {
    LuaSandbox lua(data.Path("Lua"));
    LuaResult r = Run(lua,
                      "return string.upper('ab'), table.concat({1, 2, 3}, ','), math.max(2, 9), "
                      "select('#', 1, 2), tostring(nil), pcall(error, 'x') == false");
    ASSERT_TRUE(r.ok) << r.error;
    // The comparison with false keeps just the first value of pcall, so the last expression yields
    // the single text "true".
    EXPECT_EQ(r.results, (std::vector<std::string>{"AB", "1,2,3", "9", "2", "nil", "true"}));
}

TEST_F(LuaSandboxTest, WhatReachesFilesProcessesOrLoadsCodeIsRefused) {
    struct Case {
        const char* code;
        const char* error;  // part of the message
    };
    // Three kinds of refusal. A global or field that is absent raises an error naming it instead
    // of reading as nil. A module name with a slash or dot, or an empty one, is refused even where
    // a file would match, as with 'Lua/plain'. A well-formed name without a file is "not found".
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
        // Only the first line of the error is looked up in the log, since a message can run over
        // several lines. Without a newline, find gives npos and substr takes the whole text.
        EXPECT_NE(lastErr.find(r.error.substr(0, r.error.find('\n'))), std::string::npos) << "logged: " << lastErr;
    }
    // Still usable afterwards.
    EXPECT_TRUE(Run(lua, "return 1").ok);
}

TEST_F(LuaSandboxTest, BinaryChunksAreRefused) {
    const std::string bytes = BinaryChunk("return 'compiled'");
    // An empty string would mean that the helper failed to compile, and the checks below would
    // then test nothing.
    ASSERT_FALSE(bytes.empty());
    data.Write("Lua/compiled.lua.txt", bytes);
    LuaSandbox lua(data.Path("Lua"));
    LuaResult viaRequire = Run(lua, "return require 'compiled'");
    EXPECT_FALSE(viaRequire.ok);
    EXPECT_NE(viaRequire.error.find("binary chunk"), std::string::npos) << viaRequire.error;
    testing::internal::CaptureStderr();
    // The same bytes go straight in as a chunk, so the refusal must hold for both ways in: module
    // files and DoString.
    LuaResult direct = lua.DoString(bytes);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(direct.ok);
    EXPECT_NE(direct.error.find("binary chunk"), std::string::npos) << direct.error;
}

TEST_F(LuaSandboxTest, BrokenModulesReportTheirFileAndCanBeRetried) {
    data.Write("Lua/broken.lua.txt", "return {\n");
    // This module requires itself while it is still loading. It has to end with a clear error
    // rather than recurse until the stack is full.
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
    // The module failed once above. Replacing its file and requiring it again in the same sandbox
    // shows that a failure is not remembered, unlike a successful load.
    data.Write("Lua/throws.lua.txt", "return 'better'");
    LuaResult retried = Run(lua, "return require 'throws'");
    ASSERT_TRUE(retried.ok) << retried.error;
    EXPECT_EQ(retried.results, (std::vector<std::string>{"better"}));
    // An error that is not a string.
    LuaResult table = Run(lua, "error({})");
    EXPECT_FALSE(table.ok);
    // error() accepts any value, so the message has to be built even when there is no text to take
    // it from.
    EXPECT_NE(table.error.find("table value"), std::string::npos) << table.error;
}

TEST_F(LuaSandboxTest, ARunawayScriptIsStopped) {
    LuaSandbox::Limits limits;
    // Small enough to end the endless loops quickly, yet far more than the 1000-step loop at the
    // end needs.
    limits.instructions = 200'000;
    LuaSandbox lua(data.Path("Lua"), limits);
    // The third script wraps an endless loop in pcall inside another endless loop. The stop must
    // end the whole run, even though pcall would normally catch an error and let the outer loop go
    // on.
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
    // The sum of 1 to 1000 is 1000 * 1001 / 2 = 500500. A budget still used up by the stopped
    // scripts would fail this run.
    EXPECT_EQ(after.results, (std::vector<std::string>{"500500"}));
}

TEST_F(LuaSandboxTest, AGreedyScriptRunsOutOfMemoryAndTheEnvironmentLivesOn) {
    LuaSandbox::Limits limits;
    // 2 shifted left by 20 is 2097152 bytes, or 2 MiB.
    limits.memoryBytes = 2u << 20;
    LuaSandbox lua(data.Path("Lua"), limits);
    // Three ways to grow: a table that is enlarged step by step, one single request of 1 GiB, and
    // a string that doubles each time.
    for (const char* code : {"local t = {} for i = 1, 1e9 do t[i] = i end", "return string.rep('x', 1 << 30)",
                             "local s = 'x' while true do s = s .. s end"}) {
        SCOPED_TRACE(code);
        LuaResult r = Run(lua, code);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("not enough memory"), std::string::npos) << r.error;
        // The limit is a ceiling on what is held, so a request that would pass it must fail
        // instead of being granted first.
        EXPECT_LE(lua.memoryInUse(), limits.memoryBytes);
    }
    LuaResult after = Run(lua, "return #string.rep('x', 1000)");
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.results, (std::vector<std::string>{"1000"}));
}

// The inputs that got past the limits, kept as they were found.
std::string FixtureLua() { return std::string(FH_FIXTURES_DIR) + "/lua"; }

TEST_F(LuaSandboxTest, LibraryCallsThatWorkLongAreStoppedByTheBudget) {
    LuaSandbox::Limits limits;
    limits.instructions = 1'000'000;
    // Ten minutes, so that the clock cannot be what ends these runs.
    limits.seconds = 600;  // the budget alone must stop them
    LuaSandbox lua(FixtureLua(), limits);
    // One library call is a single instruction to the interpreter however long it works, so the
    // functions must charge their inner work to the budget. Forty lazy 'a-' items over forty
    // letters, followed by a 'b' that never comes, can be split in about 10^23 ways. The plain
    // find compares some 2^19 letters at each of 2^19 starts. The table cases claim 2^50 elements,
    // two of them through a false __len.
    const char* const cases[] = {
        "return require 'pattern_backtrack'",
        "return string.match(('a'):rep(40), ('a-'):rep(40) .. 'b')",
        "for w in string.gmatch(('a'):rep(40), ('a-'):rep(40) .. 'b') do end",
        "return string.gsub(('a'):rep(40), ('a-'):rep(40) .. 'b', '')",
        "return (('a'):rep(40)):find(('a*'):rep(40) .. 'b')",
        "return string.find(('a'):rep(1 << 20), ('a'):rep(1 << 19) .. 'b', 1, true)",
        "while true do pcall(string.find, ('a'):rep(40), ('a-'):rep(40) .. 'b') end",
        "return table.move({}, 1, 1 << 50, 2)",
        "local t = setmetatable({}, {__len = function() return 1 << 50 end}) table.insert(t, 1, 'x')",
        "local t = setmetatable({}, {__len = function() return 1 << 50 end}) table.remove(t, 1)",
    };
    for (const char* code : cases) {
        SCOPED_TRACE(code);
        LuaResult r = Run(lua, code);
        EXPECT_FALSE(r.ok);
        // The number in the message is limits.instructions, so the two have to change together.
        EXPECT_NE(r.error.find("script stopped: more than 1000000 instructions"), std::string::npos) << r.error;
    }
    // Work whose result bounds it goes through; an empty repetition answers at once.
    LuaResult fine = Run(lua,
                         "return #string.rep('', 1 << 50), #string.rep('ab', 1000, ','), "
                         "select(2, string.gsub(('x'):rep(5000), 'x', 'y')), #table.move({1, 2, 3}, 1, 3, 2)");
    ASSERT_TRUE(fine.ok) << fine.error;
    // 1000 times 'ab' is 2000 letters plus 999 commas, which makes 2999. The gsub count is one per
    // letter, 5000. Moving elements 1 to 3 to position 2 gives {1, 1, 2, 3}, of length 4.
    EXPECT_EQ(fine.results, (std::vector<std::string>{"0", "2999", "5000", "4"}));
}

TEST_F(LuaSandboxTest, EveryRunKeepsAWallClockLimit) {
    LuaSandbox::Limits limits;
    limits.instructions = LLONG_MAX;  // only the clock can stop these
    limits.seconds = 0.05;
    LuaSandbox lua(FixtureLua(), limits);
    // One script loops in the interpreter and the other works inside a pattern function, so the
    // clock has to be checked in both places.
    for (const char* code : {"while true do end", "return require 'pattern_backtrack'"}) {
        SCOPED_TRACE(code);
        LuaResult r = Run(lua, code);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("script stopped: ran longer than 0.05"), std::string::npos) << r.error;
    }
    // The clock starts again for each run.
    LuaResult after = Run(lua, "return 1 + 1");
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.results, (std::vector<std::string>{"2"}));
}

TEST_F(LuaSandboxTest, ScriptsCannotSetFinalizers) {
    {
        // The inner block destroys the sandbox while the test is still running. Lua runs
        // outstanding finalizers when a state is closed, so one that loops would hang at the
        // closing brace.
        LuaSandbox lua(FixtureLua());
        LuaResult r = Run(lua, "return require 'finalizer_loop'");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("__gc is refused"), std::string::npos) << r.error;
        // Other metatables work as before, a protected one stays protected.
        LuaResult other = Run(lua,
                              "local t = setmetatable({}, {__index = function(_, k) return k .. '!' end}) "
                              "local p = setmetatable({}, {__metatable = 'locked'}) "
                              "return t.hi, select('#', setmetatable(t, nil)), getmetatable(p), "
                              "pcall(setmetatable, p, {})");
        ASSERT_TRUE(other.ok) << other.error;
        // t.hi is evaluated before setmetatable(t, nil) removes the metatable, hence "hi!". The 1
        // shows that setmetatable still returns its table, and "locked" is the __metatable value
        // that getmetatable gives in place of the real one.
        EXPECT_EQ(other.results,
                  (std::vector<std::string>{"hi!", "1", "locked", "false", "cannot change a protected metatable"}));
    }  // and the environment closes: no finalizer of the script is left to run
}

// Lua's own string library, outside any sandbox: what the bounded functions must answer alike.
std::vector<std::string> RunPlainLua(const std::string& code) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    std::vector<std::string> out;
    // Mode "t" admits source text only. The second call is reached only when loading succeeded,
    // and both failures leave their message on top of the stack.
    if (luaL_loadbufferx(L, code.data(), code.size(), "chunk", "t") != LUA_OK ||
        lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
        out.push_back(std::string("error: ") + lua_tostring(L, -1));
    } else {
        // luaL_tolstring pushes the text it makes, so it is popped straight after being copied.
        // That keeps lua_gettop, which is read again on each pass, at the number of results.
        for (int i = 1; i <= lua_gettop(L); ++i) out.push_back(luaL_tolstring(L, i, nullptr)), lua_pop(L, 1);
    }
    lua_close(L);
    return out;
}

// Runs each chunk twice, in a plain interpreter and in the sandbox, and demands the same texts. No
// expected value is written down, so the linked Lua library is the reference.
TEST_F(LuaSandboxTest, PatternFunctionsAnswerAsLuasOwn) {
    // Chosen for the edges of Lua's rules. A start of -2 in 'hello' means position 4, and an empty
    // pattern matches at 6, just past the end, but not at 10. The pcall lines compare the error
    // texts too, including 33 captures where Lua allows 32. A new case must give the same text on
    // every run, so it cannot return a table or function, which prints as an address.
    const char* const cases[] = {
        // find: plain and pattern, start positions, anchors, captures
        "return string.find('hello world', 'o w')",
        "return string.find('hello world', 'o', 6)",
        "return string.find('hello', 'l', -2)",
        "return string.find('hello', 'l', -100)",
        "return string.find('hello', '', 10)",
        "return string.find('hello', '', 6)",
        "return string.find('a.b', '.', 1, true)",
        "return string.find('a+b', 'a+b')",
        "return string.find('key = value', '(%w+)%s*=%s*(%w+)')",
        "return string.find('  x', '^%s*()')",
        "return string.find('abc', '^b')",
        "return string.find('abc', 'c$')",
        "return string.find('a$c', 'a$c')",
        "return string.find('a\\0b', '\\0')",
        "return string.find('a\\0b', '%z')",
        // match: classes, sets, repetitions
        "return string.match('2024-01-02', '(%d+)-(%d+)-(%d+)')",
        "return string.match('Hello, World!', '%u%l+'), string.match('x_y9', '[%w_]+')",
        "return string.match('abc123', '[^%d]+'), string.match('abc-def', '[a-c%-]+')",
        "return string.match('aaa', 'a-'), string.match('aaa', 'a-$'), string.match('aaab', 'a*b')",
        "return string.match('ab', 'a?b'), string.match('b', 'a?b'), string.match('aab', 'a+')",
        "return string.match('f(a(b)c)d', '%b()'), string.match('THE (quick) fox', '%f[%a]%a+', 5)",
        "return string.match('hello hello', '(h%a+) %1'), string.match('x = \"q\"', '([\"\\'])(.-)%1')",
        "return string.match('  trim me  ', '^%s*(.-)%s*$')",
        "return string.match('[]x', '[]]'), string.match('a]', '[^]]')",
        "return string.match('%', '%%'), string.match('tab\\there', '%c')",
        "return string.match('abc', '()b()')",
        "return string.match(12345, '3(4)')",
        // gmatch
        "local t = {} for k, v in string.gmatch('a=1, b=2, c=3', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ',')",
        "local t = {} for w in string.gmatch('one two  three', '%a*') do t[#t + 1] = '<' .. w .. '>' end "
        "return table.concat(t)",
        "local t = {} for w in string.gmatch('abcabc', 'b', 3) do t[#t + 1] = w end return #t",
        "local t = {} for w in string.gmatch('hello', '^h') do t[#t + 1] = w end return #t",
        // gsub: strings, captures, tables, functions, limits
        "return string.gsub('hello world', 'o', '0')",
        "return string.gsub('hello world', '(%w+)', '<%1>')",
        "return string.gsub('abc', '%w', '%0%0')",
        "return string.gsub('abc', '', '-')",
        "return string.gsub('hello world', '%w+', '%%')",
        "return string.gsub('$name is $age', '%$(%w+)', {name = 'Tina', age = 7})",
        "return string.gsub('$x $y', '%$(%w+)', {x = false})",
        "return string.gsub('1 2 3', '%d', function(d) return d * 2 end)",
        "return string.gsub('1 2 3', '%d', function(d) if d == '2' then return nil end return 'n' end)",
        "return string.gsub('aaaa', 'a', 'b', 2)",
        "return string.gsub('abc', '^a', 'X')",
        "return string.gsub('hello', '()l', '%1')",
        // errors
        "return pcall(string.find, 'a', '%')",
        "return pcall(string.find, 'a', '[a')",
        "return pcall(string.find, 'a', '(a')",
        "return pcall(string.find, 'a', 'a)')",
        "return pcall(string.find, 'a', '%1')",
        "return pcall(string.find, 'a', '%b')",
        "return pcall(string.find, 'a', '%fa')",
        "return pcall(string.gsub, 'a', 'a', '%2')",
        "return pcall(string.gsub, 'a', 'a', '%x')",
        "return pcall(string.gsub, 'a', 'a', function() return {} end)",
        "return pcall(string.gsub, 'a', 'a', true)",
        "return pcall(string.find, ('a'):rep(300), ('(a)'):rep(33))",
        "return pcall(string.match, ('a'):rep(300), ('a?'):rep(250))",
        // the other bounded functions
        "return string.rep('ab', 3, '-'), string.rep('x', 0), string.rep('x', -1)",
        "local t = {1, 2, 3} table.insert(t, 'x') table.insert(t, 1, 'y') return table.concat(t, ',')",
        "local t = {1, 2, 3} return table.remove(t), table.remove(t, 1), table.concat(t, ','), table.remove({})",
        "return pcall(setmetatable, 1, {})",
        "return pcall(setmetatable, {}, 1)",
        "return pcall(table.move, 1, 1, 2, 3)",
        "return pcall(table.move, {}, 1, 2)",
        "return pcall(string.rep)",
        "return pcall(string.rep, 'x', 1 << 62)",
        "return pcall(table.insert, {1}, 5, 'x')",
        "return pcall(table.insert, {1}, 1, 2, 3)",
        "return table.concat(table.move({1, 2, 3, 4}, 2, 4, 1), ','), table.concat(table.move({1, 2}, 1, 2, 3, {9}), "
        "',')",
    };
    LuaSandbox lua(data.Path("Lua"));
    for (const char* code : cases) {
        SCOPED_TRACE(code);
        const std::vector<std::string> expected = RunPlainLua(code);
        LuaResult r = Run(lua, code);
        if (expected.size() == 1 && expected[0].starts_with("error: ")) {
            EXPECT_FALSE(r.ok);
            // The sandbox's error is cut at its first newline, so further lines after the message
            // do not count as a difference.
            EXPECT_EQ("error: " + r.error.substr(0, r.error.find('\n')), expected[0]);
        } else {
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.results, expected);
        }
    }
}

TEST(LuaModuleName, OnlyLettersDigitsAndUnderscore) {
    for (const char* good : {"level", "levelDispose", "util_2", "A"})
        EXPECT_TRUE(LuaSandbox::IsModuleName(good)) << good;
    // Slashes and dots are out because the name becomes part of a file path. Accented letters and
    // a trailing newline are refused as well.
    for (const char* bad : {"", "../level", "a/b", "a.b", "a b", "lév", "level\n", "-x"})
        EXPECT_FALSE(LuaSandbox::IsModuleName(bad)) << bad;
    // The length is given explicitly because a view made from the literal alone would end at the
    // zero byte and see the valid name "a".
    EXPECT_FALSE(LuaSandbox::IsModuleName(std::string_view("a\0b", 3)));
}

// The component: its environment reads modules from the data folder's "Lua" and lives until it is destroyed.
class HotFixScriptTest : public CoreTest {
protected:
    void SetUp() override {
        // The data member is built before SetUp runs, so the scratch data folder is already set
        // when the base fixture starts.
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
    // The instance is registered and the holder marked to survive scene switches as soon as the
    // component is added, before any Step.
    EXPECT_EQ(fh::HotFixScript::Instance(), &hotFix);
    EXPECT_TRUE(holder.survivesSceneSwitch());
    EXPECT_EQ(hotFix.luaEnv, nullptr);  // made when it starts
    // The first step starts the component, which creates the environment and runs its start-up
    // chunk. The module file and the sink must be in place by then.
    Step();
    ASSERT_NE(hotFix.luaEnv, nullptr);
    // The start-up chunk prints this line, so finding it shows that the chunk ran and that its
    // output reaches the debug log.
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Other : LUA: asdfasdf1"), lines.end());
    EXPECT_EQ(hotFix.luaEnv->moduleFolder(), data.Path("Lua"));
    // Twice 21 is 42. The function comes from the file written above, so the component's
    // environment really loads modules from this data folder.
    LuaResult r = hotFix.luaEnv->DoString("return require('util').twice(21)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.results, (std::vector<std::string>{"42"}));

    engine().Destroy(holder);
    // The instance pointer is checked only after another step has followed the Destroy call.
    Step();
    EXPECT_EQ(fh::HotFixScript::Instance(), nullptr);
}

}  // namespace
