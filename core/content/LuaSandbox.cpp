#include "core/content/LuaSandbox.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lua5.4/lua.hpp>
#include <optional>

#include "core/content/LuaBoundedLib.h"
#include "core/debug/DebugUtils.h"
#include "host/resources.h"

// Lua reports errors with longjmp. The C functions below therefore keep their C++ objects in inner
// blocks that call nothing of Lua that can raise, and raise only once those objects are gone; no C++
// exception leaves them either.

namespace fh {

namespace {

constexpr int kHookEvery = 1000;               // instructions between two looks at the budget
constexpr long long kCloseBudget = 1'000'000;  // finalizers run by the close
constexpr std::size_t kMaxModuleName = 64;
const char* const kModulesKey = "fh.modules";  // registry table of the loaded modules
char kLoadingMark;                             // its address marks a module being loaded

// What a script keeps of the base library.
const char* const kBaseKept[] = {"assert",   "error",    "getmetatable", "ipairs", "next",   "pairs",   "pcall",
                                 "print",    "rawequal", "rawget",       "rawlen", "rawset", "select",  "setmetatable",
                                 "tonumber", "tostring", "type",         "xpcall", "_G",     "_VERSION"};

bool KeptInBase(const char* name) {
    for (const char* k : kBaseKept)
        if (std::strcmp(k, name) == 0) return true;
    return false;
}

// A value as text without asking Lua for memory (so it cannot raise outside a protected call).
std::string ToText(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNIL:
            return "nil";
        case LUA_TBOOLEAN:
            return lua_toboolean(L, idx) ? "true" : "false";
        case LUA_TNUMBER: {
            char buf[64];
            if (lua_isinteger(L, idx))
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(lua_tointeger(L, idx)));
            else
                std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(lua_tonumber(L, idx)));
            return buf;
        }
        case LUA_TSTRING: {
            std::size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            return std::string(s, len);
        }
        default:
            return luaL_typename(L, idx);
    }
}

// Message handler: the error with a traceback.
int Traceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
        msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, msg, 1);
    return 1;
}

int Panic(lua_State* L) {
    const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "unknown error";
    std::fprintf(stderr, "Lua: unprotected error: %s\n", msg);
    return 0;
}

// Reads a module file into `out`. On failure writes the reason into `why`.
bool ReadModule(const std::string& path, std::size_t limit, std::string& out, char* why, std::size_t whySize) {
    std::string error;
    std::optional<std::string> text = host::ReadFile(path, &error, limit);
    if (!text) {
        if (error.empty())
            std::snprintf(why, whySize, "module file %s not found", path.c_str());
        else
            std::snprintf(why, whySize, "module file %s cannot be read: %s", path.c_str(), error.c_str());
        return false;
    }
    out = std::move(*text);
    // Editors and exporters may put a byte-order mark in front; Lua does not read it.
    if (out.size() >= 3 && out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
    return true;
}

}  // namespace

LuaSandbox::LuaSandbox(std::string moduleFolder) : LuaSandbox(std::move(moduleFolder), Limits{}) {}

LuaSandbox::LuaSandbox(std::string moduleFolder, const Limits& limits)
    : folder_(std::move(moduleFolder)), limits_(limits) {
    L_ = lua_newstate(&LuaSandbox::Alloc, this);
    if (!L_) {
        DebugUtils::ContentError(folder_, "Lua: the environment cannot be made");
        return;
    }
    *static_cast<LuaSandbox**>(lua_getextraspace(L_)) = this;
    lua_atpanic(L_, &Panic);
    lua_pushcfunction(L_, &LuaSandbox::Setup);
    if (lua_pcall(L_, 0, 0, 0) != LUA_OK) {
        DebugUtils::ContentError(folder_, "Lua: the environment cannot be set up: " + ToText(L_, -1));
        lua_close(L_);
        L_ = nullptr;
    }
}

LuaSandbox::~LuaSandbox() {
    if (!L_) return;
    // Scripts cannot leave finalizers behind; what the close may still run of theirs (variables
    // still to be closed) gets a short budget and the wall-clock limit of its own.
    StartRun(limits_.seconds);
    steps_ = limits_.instructions > kCloseBudget ? limits_.instructions - kCloseBudget : 0;
    lua_close(L_);
}

void LuaSandbox::StartRun(double seconds) {
    steps_ = 0;
    // Real elapsed time, not the game clock: this limit guards against a script that never ends,
    // and a test or a paused game must not be able to stretch it.
    deadline_ = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    lua_sethook(L_, &LuaSandbox::CountHook, LUA_MASKCOUNT, kHookEvery);
}

LuaSandbox& LuaSandbox::Of(lua_State* L) { return **static_cast<LuaSandbox**>(lua_getextraspace(L)); }

void* LuaSandbox::Alloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
    auto* self = static_cast<LuaSandbox*>(ud);
    const std::size_t old = ptr ? osize : 0;  // without a block, osize tells the kind of object
    if (nsize == 0) {
        std::free(ptr);
        self->used_ -= old;
        return nullptr;
    }
    if (nsize > old && self->used_ - old + nsize > self->limits_.memoryBytes) return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (!block) return nullptr;
    self->used_ = self->used_ - old + nsize;
    return block;
}

void LuaSandbox::CountHook(lua_State* L, lua_Debug*) { Charge(L, kHookEvery); }

void LuaSandbox::Charge(lua_State* L, long long steps) {
    LuaSandbox& self = Of(L);
    self.steps_ = steps > LLONG_MAX - self.steps_ ? LLONG_MAX : self.steps_ + steps;
    const bool overBudget = self.steps_ > self.limits_.instructions;
    if (!overBudget && std::chrono::steady_clock::now() <= self.deadline_) return;
    // From now on at every instruction, so a script that catches the error cannot run on.
    lua_sethook(L, &LuaSandbox::CountHook, LUA_MASKCOUNT, 1);
    if (overBudget)
        luaL_error(L, "script stopped: more than %I instructions", static_cast<lua_Integer>(self.limits_.instructions));
    luaL_error(L, "script stopped: ran longer than %f s", static_cast<lua_Number>(self.limits_.seconds));
}

// setmetatable without finalizers: Lua runs __gc with every hook off, so a finalizer could run for
// ever, when the garbage collector or the close of the environment calls it.
int LuaSandbox::LuaSetMetatable(lua_State* L) {
    // The argument checks come first so that their errors name this function.
    const int t = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argexpected(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table");
    if (t == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)  // raw, as Lua looks for it
            return luaL_error(L, "setmetatable: a metatable with __gc is refused (finalizers cannot be limited)");
    }
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

int LuaSandbox::Setup(lua_State* L) {
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    lua_pop(L, 1);
    // Strip the base library down to what cannot reach files or load code.
    lua_pushglobaltable(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING && !KeptInBase(lua_tostring(L, -1))) {
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, -4);  // clearing a field during the walk is allowed
        }
    }
    lua_pop(L, 1);

    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");  // nothing may load what it makes
    lua_pop(L, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
    lua_pop(L, 1);

    OpenBoundedLibrary(L);

    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, &LuaSandbox::LuaSetMetatable, 1);
    lua_setglobal(L, "setmetatable");
    lua_pushcfunction(L, &LuaSandbox::LuaPrint);
    lua_setglobal(L, "print");
    lua_pushcfunction(L, &LuaSandbox::LuaRequire);
    lua_setglobal(L, "require");
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kModulesKey);

    lua_sethook(L, &LuaSandbox::CountHook, LUA_MASKCOUNT, kHookEvery);
    return 0;
}

bool LuaSandbox::IsModuleName(std::string_view name) {
    if (name.empty() || name.size() > kMaxModuleName) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

int LuaSandbox::LuaPrint(lua_State* L) {
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, '\t');
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    std::size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    try {
        DebugUtils::Log(DebugType::Other, "LUA: " + std::string(text, len));
    } catch (...) {
    }
    return 0;
}

int LuaSandbox::LuaRequire(lua_State* L) {
    std::size_t len = 0;
    const char* name = luaL_checklstring(L, 1, &len);
    if (!IsModuleName(std::string_view(name, len)))
        return luaL_error(L, "module name '%s' refused: only letters, digits and '_'", name);
    lua_settop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kModulesKey);  // 2
    lua_getfield(L, 2, name);                         // 3
    if (lua_touserdata(L, 3) == &kLoadingMark) return luaL_error(L, "module '%s' requires itself", name);
    if (lua_toboolean(L, 3)) return 1;
    lua_pop(L, 1);

    LuaSandbox& self = Of(L);
    char why[512] = "";
    int status = LUA_OK;
    {
        try {
            const std::string module(name, len);
            const std::string path = self.folder_ + "/" + module + ".lua.txt";
            const std::string chunkName = "@Lua/" + module + ".lua.txt";
            std::string text;
            if (!ReadModule(path, self.limits_.scriptBytes, text, why, sizeof why))
                status = -1;
            else  // protected: a syntax error or a binary chunk comes back as a status
                status = luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t");
        } catch (const std::exception& ex) {
            std::snprintf(why, sizeof why, "module '%s' cannot be read: %s", name, ex.what());
            status = -1;
        }
    }
    if (status == -1) return luaL_error(L, "%s", why);
    if (status != LUA_OK) return lua_error(L);

    lua_pushlightuserdata(L, &kLoadingMark);
    lua_setfield(L, 2, name);
    lua_pushvalue(L, 1);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
        lua_pushnil(L);
        lua_setfield(L, 2, name);  // a later require may try again
        return lua_error(L);
    }
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, 2, name);
    return 1;
}

LuaResult LuaSandbox::DoString(std::string_view code, const std::string& chunkName) {
    LuaResult result;
    if (!L_) {
        result.error = "no Lua environment";
        DebugUtils::ContentError(chunkName, "Lua: " + result.error);
        return result;
    }
    StartRun(limits_.seconds);
    const int base = lua_gettop(L_);
    lua_pushcfunction(L_, &Traceback);
    int status = luaL_loadbufferx(L_, code.data(), code.size(), chunkName.c_str(), "t");
    if (status == LUA_OK) status = lua_pcall(L_, 0, LUA_MULTRET, base + 1);
    if (status != LUA_OK) {
        result.error = ToText(L_, -1);
        DebugUtils::ContentError(chunkName, "Lua: " + result.error);
    } else {
        result.ok = true;
        for (int i = base + 2; i <= lua_gettop(L_); ++i) result.results.push_back(ToText(L_, i));
    }
    lua_settop(L_, base);
    return result;
}

LuaResult LuaSandbox::Require(const std::string& module) {
    if (!IsModuleName(module)) {
        LuaResult refused;
        refused.error = "module name '" + module + "' refused: only letters, digits and '_'";
        DebugUtils::ContentError(folder_, "Lua: " + refused.error);
        return refused;
    }
    return DoString("return require('" + module + "')", "require " + module);
}

}  // namespace fh
