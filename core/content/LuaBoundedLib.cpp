/*
 * Replaces the string and table functions whose running time depends on their arguments with
 * versions that count their work as steps. A pattern call sets up a MatchState, runs Match at
 * successive start positions and turns the captures into Lua values. Steps gathers the cost in the
 * state and hands it to LuaSandbox::Charge in batches, and Flush hands over the rest. The table
 * functions charge a whole shift or move before doing it. OpenBoundedLibrary installs everything
 * and needs the string and table libraries to be open already.
 */
#include "core/content/LuaBoundedLib.h"

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstring>
#include <lua5.4/lua.hpp>

#include "core/content/LuaSandbox.h"

// Lua raises errors with longjmp, and LuaSandbox::Charge raises when the run is over its limits, from
// anywhere in here. So nothing below holds a C++ object with a destructor: plain C structures only.
//
// The pattern matcher follows the semantics of Lua's patterns exactly (classes, sets, the four
// repetitions, anchors, captures and position captures, back references, %b and %f), with the same
// recursion limit; what it adds is a charge of one step for every match attempt and every character
// a repetition or a balance scans.

namespace fh {

namespace {

constexpr char kEsc = '%';
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kMaxCalls = 200;     // recursion depth of one match, as Lua's own
constexpr int kMaxCaptures = 32;   // as Lua's own
// A larger batch means fewer calls to Charge but lets a match run further past its limit before it
// is noticed.
constexpr int kChargeEvery = 256;  // steps gathered before they are charged
// Both markers are negative so that they cannot be confused with a real capture length, which is
// zero or more.
constexpr std::ptrdiff_t kCapUnfinished = -1;
constexpr std::ptrdiff_t kCapPosition = -2;

// The pointers borrow Lua's own string memory, so both strings must stay reachable from Lua while
// the state is in use. Entries of `capture` below `level` are in use; the rest hold leftovers.
struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    const char* patEnd;
    lua_State* L;
    int matchDepth;
    int level;
    int pending;  // steps not charged yet
    struct {
        const char* init;
        std::ptrdiff_t len;
    } capture[kMaxCaptures];
};

// The character class functions take values of unsigned char; a byte above 127 in a signed char
// would reach them as a negative number.
inline unsigned char U(char c) { return static_cast<unsigned char>(c); }

void Steps(MatchState* ms, int n) {
    ms->pending += n;
    if (ms->pending >= kChargeEvery) {
        const int due = ms->pending;
        // Cleared before the call because Charge may not return; the same steps must not stay in
        // the state to be charged again.
        ms->pending = 0;
        LuaSandbox::Charge(ms->L, due);
    }
}

// Called when matching ends or pauses, so that short matches which never gather 256 steps are
// still paid for.
void Flush(MatchState* ms) {
    const int due = ms->pending;
    ms->pending = 0;
    if (due > 0) LuaSandbox::Charge(ms->L, due);
}

// Turns the digit of a back reference into an index: '1' becomes 0. '0' becomes -1 and is refused,
// as is a capture that is still open, such as %1 inside the first group itself.
int CheckCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
    return l;
}

// Searches from the newest capture down, so a ')' closes the innermost open group. In "(a(b))" the
// first ')' closes index 1 and the second index 0.
int CaptureToClose(MatchState* ms) {
    for (int level = ms->level - 1; level >= 0; --level)
        if (ms->capture[level].len == kCapUnfinished) return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

// Returns the position just after one single-character item, which is where a repetition sign
// would stand. For "%d+" that is the '+', for "[a-z]*" the '*'. It may return patEnd; reading
// there is still valid because Lua ends its strings with a zero byte.
const char* ClassEnd(MatchState* ms, const char* p) {
    switch (*p++) {
        case kEsc:
            if (p == ms->patEnd) luaL_error(ms->L, "malformed pattern (ends with '%%')");
            return p + 1;
        case '[':
            if (*p == '^') p++;
            // The body runs before the test for ']', so a ']' directly after '[' or '[^' is a
            // member of the set: "[]]" is a set holding only ']'.
            do {  // look for a ']'
                if (p == ms->patEnd) luaL_error(ms->L, "malformed pattern (missing ']')");
                if (*(p++) == kEsc && p < ms->patEnd) p++;  // skip escapes (e.g. '%]')
            } while (*p != ']');
            return p + 1;
        default:
            return p;
    }
}

// `cl` is the letter after '%'. A capital letter inverts the class: for '5', 'd' gives true and
// 'D' gives false. Anything that is not a class letter stands for itself, so "%." matches only a
// dot.
bool MatchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
        case 'a':
            res = std::isalpha(c);
            break;
        case 'c':
            res = std::iscntrl(c);
            break;
        case 'd':
            res = std::isdigit(c);
            break;
        case 'g':
            res = std::isgraph(c);
            break;
        case 'l':
            res = std::islower(c);
            break;
        case 'p':
            res = std::ispunct(c);
            break;
        case 's':
            res = std::isspace(c);
            break;
        case 'u':
            res = std::isupper(c);
            break;
        case 'w':
            res = std::isalnum(c);
            break;
        case 'x':
            res = std::isxdigit(c);
            break;
        case 'z':  // the zero byte; an old form Lua still reads
            res = c == 0;
            break;
        default:
            return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// `p` is at the '[' of a set and `ec` at its ']'.
bool MatchBracketClass(int c, const char* p, const char* ec) {
    // `sig` is the answer for a character found in the set; a leading '^' swaps it, and falling
    // out of the loop returns the opposite.
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEsc) {
            p++;
            if (MatchClass(c, U(*p))) return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            // Moves to the upper end of the range, so p - 2 is the lower end. The condition p + 2
            // < ec keeps a '-' just before the ']' literal: "[a-]" holds 'a' and '-'.
            p += 2;
            if (U(*(p - 2)) <= c && c <= U(*p)) return sig;
        } else if (U(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

// Tests one subject character against the item from `p` to `ep`, without any repetition. The end
// of the subject matches nothing, not even '.', which is what stops the repetition loops.
bool SingleMatch(MatchState* ms, const char* s, const char* p, const char* ep) {
    if (s >= ms->srcEnd) return false;
    const int c = U(*s);
    switch (*p) {
        case '.':
            return true;
        case kEsc:
            return MatchClass(c, U(*(p + 1)));
        case '[':
            return MatchBracketClass(c, p, ep - 1);
        default:
            return U(*p) == c;
    }
}

const char* Match(MatchState* ms, const char* s, const char* p);

// `p` is at the two delimiters after "%b". The depth starts at 1 for the opening one: with "()" on
// "(a(b)c)d" it goes 1, 2, 1, 0 and the result points at 'd'.
const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
    if (p >= ms->patEnd - 1) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
    if (s >= ms->srcEnd || *s != *p) return nullptr;
    const char b = *p;
    const char e = *(p + 1);
    int open = 1;
    while (++s < ms->srcEnd) {
        Steps(ms, 1);
        // The closing delimiter is tested first, so when both are the same character the second
        // occurrence closes the first.
        if (*s == e) {
            if (--open == 0) return s + 1;
        } else if (*s == b) {
            open++;
        }
    }
    return nullptr;
}

// Counts how often the item fits, then asks Match whether the rest of the pattern fits behind it.
// For "a*ab" on "aaab" the count is 3, the rest "ab" fails there, and with 2 it succeeds. A count
// of zero is tried as well.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t i = 0;
    while (SingleMatch(ms, s + i, p, ep)) {
        i++;
        Steps(ms, 1);
    }
    // Tries the longest repetition first, then one less, and so on.
    while (i >= 0) {
        const char* res = Match(ms, s + i, ep + 1);
        if (res) return res;
        i--;
    }
    return nullptr;
}

// The opposite order to MaxExpand: the rest of the pattern is tried first and one more character
// is taken only when it fails. Every round is charged through its call to Match.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        const char* res = Match(ms, s, ep + 1);
        if (res) return res;
        if (!SingleMatch(ms, s, p, ep)) return nullptr;
        s++;
    }
}

// `what` is kCapUnfinished for a group that a later ')' closes, or kCapPosition for "()", which is
// complete at once. The rest of the pattern is matched from in here, so a failure can give the
// capture slot back before another alternative is tried.
const char* StartCapture(MatchState* ms, const char* s, const char* p, std::ptrdiff_t what) {
    const int level = ms->level;
    if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = Match(ms, s, p);
    if (!res) ms->level--;  // undo the capture
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
    const int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = Match(ms, s, p);
    // Opens the capture again, so that a repetition inside the group can give up a character and
    // reach the ')' at another place.
    if (!res) ms->capture[l].len = kCapUnfinished;
    return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
    l = CheckCapture(ms, l);
    const auto len = static_cast<std::size_t>(ms->capture[l].len);
    // Comparing bytes is cheap, so one step covers 64 of them: a capture of 640 bytes costs 10.
    Steps(ms, static_cast<int>(len / 64));
    if (static_cast<std::size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

// Matches the pattern from `p` against the subject from `s` and returns the end of the match, or
// nullptr. Simple items continue in the loop; captures and repetitions recurse through the helpers
// for the whole rest of the pattern, so their result is final. This way only those use up
// recursion depth, not the length of the pattern.
const char* Match(MatchState* ms, const char* s, const char* p) {
    if (ms->matchDepth-- == 0) luaL_error(ms->L, "pattern too complex");
    Steps(ms, 1);
    for (;;) {
        if (p == ms->patEnd) break;  // end of pattern
        bool again = false;          // continue with the next pattern item at (s, p)
        switch (*p) {
            case '(':
                if (*(p + 1) == ')')
                    s = StartCapture(ms, s, p + 2, kCapPosition);
                else
                    s = StartCapture(ms, s, p + 1, kCapUnfinished);
                break;
            case ')':
                s = EndCapture(ms, s, p + 1);
                break;
            case '$':
                if (p + 1 != ms->patEnd) goto plain;  // not at the end: a plain '$'
                s = s == ms->srcEnd ? s : nullptr;
                break;
            case kEsc:
                switch (*(p + 1)) {
                    case 'b':
                        s = MatchBalance(ms, s, p + 2);
                        if (s) {
                            // Skips the four characters of the item, such as "%b()".
                            p += 4;
                            again = true;
                        }
                        break;
                    case 'f': {
                        p += 2;
                        if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                        const char* ep = ClassEnd(ms, p);
                        // Beyond either end of the subject a zero byte is assumed. So "%f[%a]"
                        // matches at the start of "cat": the zero before it is outside the set and
                        // 'c' is inside.
                        const char previous = s == ms->srcInit ? '\0' : *(s - 1);
                        const char current = s < ms->srcEnd ? *s : '\0';
                        if (!MatchBracketClass(U(previous), p, ep - 1) && MatchBracketClass(U(current), p, ep - 1)) {
                            // The frontier consumes no subject characters; only the pattern moves
                            // on.
                            p = ep;
                            again = true;
                        } else {
                            s = nullptr;
                        }
                        break;
                    }
                    case '0':
                    case '1':
                    case '2':
                    case '3':
                    case '4':
                    case '5':
                    case '6':
                    case '7':
                    case '8':
                    case '9':
                        s = MatchCapture(ms, s, U(*(p + 1)));
                        if (s) {
                            p += 2;
                            again = true;
                        }
                        break;
                    default:
                        // An escape such as "%d" or "%." is a single-character item and may carry
                        // a repetition, so it is handled with the plain characters.
                        goto plain;
                }
                break;
            default:
            plain : {
                const char* ep = ClassEnd(ms, p);
                if (!SingleMatch(ms, s, p, ep)) {
                    // These three repetitions allow zero occurrences, so a character that does not
                    // fit just drops the item. For '+' or no repetition the match fails here.
                    if (*ep == '*' || *ep == '?' || *ep == '-') {  // accept the empty repetition
                        p = ep + 1;
                        again = true;
                    } else {
                        s = nullptr;
                    }
                } else {
                    switch (*ep) {
                        case '?': {
                            // Taking the character is tried first; if the rest then fails, the
                            // loop goes on without it.
                            const char* res = Match(ms, s + 1, ep + 1);
                            if (res) {
                                s = res;
                            } else {
                                p = ep + 1;
                                again = true;
                            }
                            break;
                        }
                        case '+':
                            // The one required occurrence was just matched by SingleMatch, so the
                            // expansion starts behind it.
                            s = MaxExpand(ms, s + 1, p, ep);
                            break;
                        case '*':
                            s = MaxExpand(ms, s, p, ep);
                            break;
                        case '-':
                            s = MinExpand(ms, s, p, ep);
                            break;
                        default:
                            s++;
                            p = ep;
                            again = true;
                    }
                }
                break;
            }
        }
        if (!again) break;
        Steps(ms, 1);
    }
    // Gives the level back on a normal return. An error jumps past this line, which is why
    // RePrepState sets the depth anew.
    ms->matchDepth++;
    return s;
}

// The length of capture i, pushing a position capture; the whole match when there are no captures.
std::ptrdiff_t GetOneCapture(MatchState* ms, int i, const char* s, const char* e, const char** cap) {
    if (i >= ms->level) {
        // Without captures, index 0 stands for the whole match, so "%1" in a replacement works for
        // a pattern that has no groups; a higher index is an error.
        if (i != 0) luaL_error(ms->L, "invalid capture index %%%d", i + 1);
        *cap = s;
        return e - s;
    }
    const std::ptrdiff_t len = ms->capture[i].len;
    *cap = ms->capture[i].init;
    // A position capture leaves its value on the Lua stack as a position from 1: an offset of 3
    // bytes is pushed as 4. Callers must test for kCapPosition before treating the result as a
    // length.
    if (len == kCapUnfinished)
        luaL_error(ms->L, "unfinished capture");
    else if (len == kCapPosition)
        lua_pushinteger(ms->L, (ms->capture[i].init - ms->srcInit) + 1);
    return len;
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
    const char* cap = nullptr;
    const std::ptrdiff_t len = GetOneCapture(ms, i, s, e, &cap);
    if (len != kCapPosition) lua_pushlstring(ms->L, cap, static_cast<std::size_t>(len));
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
    // find passes nullptr for `s` and so gets only real captures, while match, gmatch and gsub get
    // the whole match when there are none.
    const int levels = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++) PushOneCapture(ms, i, s, e);
    return levels;
}

// No special characters: a plain search will do.
bool NoSpecials(const char* p, std::size_t l) {
    std::size_t upto = 0;
    // strpbrk stops at a zero byte, which a Lua string may contain, so the pattern is searched
    // piece by piece. For "a\0b", of length 3, the pieces start at 0 and 2, and the loop ends when
    // `upto` is 4.
    do {
        if (std::strpbrk(p + upto, kSpecials)) return false;
        upto += std::strlen(p + upto) + 1;  // past the next embedded zero
    } while (upto <= l);
    return true;
}

// `p` and `lp` must already exclude a leading '^' where it is an anchor, because Match would read
// it as a plain character.
void PrepState(MatchState* ms, lua_State* L, const char* s, std::size_t ls, const char* p, std::size_t lp) {
    ms->L = L;
    ms->matchDepth = kMaxCalls;
    ms->srcInit = s;
    ms->srcEnd = s + ls;
    ms->patEnd = p + lp;
    ms->level = 0;
    ms->pending = 0;
}

// Before each match attempt; also after a run was stopped in the middle of one.
void RePrepState(MatchState* ms) {
    ms->level = 0;
    ms->matchDepth = kMaxCalls;
}

// A relative start position (negative counts from the end) as a position from 1.
std::size_t PosRelative(lua_Integer pos, std::size_t len) {
    if (pos > 0) return static_cast<std::size_t>(pos);
    if (pos == 0) return 1;
    if (pos < -static_cast<lua_Integer>(len)) return 1;
    // The unsigned addition wraps around to the right value: length 5 and position -2 give 4. A
    // positive position beyond the end is returned unchanged, so callers have to compare it with
    // the length.
    return len + static_cast<std::size_t>(pos) + 1;
}

// Plain search, charged by the bytes it compares.
const char* FindPlain(MatchState* ms, const char* s, std::size_t ls, const char* p, std::size_t lp) {
    if (lp == 0) return s;
    if (lp > ls) return nullptr;
    // The last place where the whole pattern still fits; stopping there keeps memcmp inside the
    // subject.
    const char* const last = s + (ls - lp);
    // One step per candidate plus one for every 64 pattern bytes, so 200 bytes cost 4. The cap
    // keeps the sum within an int.
    const int costPerTry = 1 + static_cast<int>(lp / 64 > INT_MAX / 2 ? INT_MAX / 2 : lp / 64);
    while (s <= last) {
        const void* hit = std::memchr(s, *p, static_cast<std::size_t>(last - s) + 1);
        if (!hit) return nullptr;
        const char* at = static_cast<const char*>(hit);
        Steps(ms, costPerTry);
        if (std::memcmp(at + 1, p + 1, lp - 1) == 0) return at;
        s = at + 1;
    }
    return nullptr;
}

// Serves both find and match. They differ in their results, and only find may take the plain
// search, either on request or because the pattern has no special characters.
int FindAux(lua_State* L, bool find) {
    std::size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const std::size_t init = PosRelative(luaL_optinteger(L, 3, 1), ls) - 1;
    // A start just behind the last character is allowed, since an empty pattern can match there;
    // anything later fails at once.
    if (init > ls) {
        luaL_pushfail(L);
        return 1;
    }
    MatchState ms;
    if (find && (lua_toboolean(L, 4) || NoSpecials(p, lp))) {
        PrepState(&ms, L, s, ls, p, lp);
        const char* at = FindPlain(&ms, s + init, ls - init, p, lp);
        Flush(&ms);
        if (at) {
            lua_pushinteger(L, (at - s) + 1);
            // The end position is inclusive: "ll" in "hello" is at offset 2, which gives 3 and 4.
            lua_pushinteger(L, static_cast<lua_Integer>((at - s) + static_cast<std::ptrdiff_t>(lp)));
            return 2;
        }
    } else {
        const char* s1 = s + init;
        const bool anchor = *p == '^';
        if (anchor) {
            p++;
            lp--;
        }
        PrepState(&ms, L, s, ls, p, lp);
        // The test uses `s1` before it is advanced, so the end of the subject is tried too, where
        // an empty match or "$" can succeed. An anchored pattern gets a single attempt.
        do {
            RePrepState(&ms);
            if (const char* res = Match(&ms, s1, p)) {
                Flush(&ms);
                if (find) {
                    lua_pushinteger(L, (s1 - s) + 1);  // start
                    lua_pushinteger(L, res - s);       // end
                    // The two positions are already on the stack below the captures, hence the 2
                    // in the number of results.
                    return PushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(&ms, s1, res);
            }
        } while (s1++ < ms.srcEnd && !anchor);
        Flush(&ms);
    }
    luaL_pushfail(L);
    return 1;
}

int Find(lua_State* L) { return FindAux(L, true); }
int MatchFn(lua_State* L) { return FindAux(L, false); }

// Lives in a Lua userdata between calls of the iterator. Lua frees it as raw memory, so it must
// stay free of anything that needs a destructor.
struct GMatchState {
    const char* src;        // where the next search starts
    const char* p;          // the pattern
    const char* lastMatch;  // end of the last match, so an empty match is not found twice
    MatchState ms;
};

int GMatchNext(lua_State* L) {
    auto* gm = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    // The iterator may be called from a different coroutine than the one that made it, so errors
    // and results must go to the current state.
    gm->ms.L = L;
    // A call that ended in an error can leave uncharged steps behind.
    gm->ms.pending = 0;
    for (const char* src = gm->src; src <= gm->ms.srcEnd; src++) {
        RePrepState(&gm->ms);
        const char* e = Match(&gm->ms, src, gm->p);
        // For "a*" on "ba" this yields "" at 'b' and then "a"; the empty match at the end is
        // dropped because it ends where "a" ended.
        if (e && e != gm->lastMatch) {
            Flush(&gm->ms);
            gm->src = gm->lastMatch = e;
            return PushCaptures(&gm->ms, src, e);
        }
    }
    Flush(&gm->ms);
    return 0;
}

int GMatch(lua_State* L) {
    std::size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    std::size_t init = PosRelative(luaL_optinteger(L, 3, 1), ls) - 1;
    // Removes the optional start argument as well, so that exactly the subject, the pattern and
    // the new userdata become upvalues 1 to 3, the order GMatchNext expects.
    lua_settop(L, 2);  // the two strings stay alive as upvalues of the iterator
    auto* gm = static_cast<GMatchState*>(lua_newuserdatauv(L, sizeof(GMatchState), 0));
    if (init > ls) init = ls + 1;  // start past the end: nothing is found
    PrepState(&gm->ms, L, s, ls, p, lp);
    gm->src = s + init;
    gm->p = p;
    gm->lastMatch = nullptr;
    lua_pushcclosure(L, &GMatchNext, 3);
    return 1;
}

// Copies the replacement text in pieces: the stretch up to each '%', then what the escape stands
// for. "%%" gives a percent sign, "%0" the whole match and "%1" to "%9" a capture.
void AddString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms->L;
    std::size_t l = 0;
    // Index 3 is counted from the bottom because the buffer may keep a value of its own on top of
    // the stack. A number given as the replacement is turned into a string here.
    const char* news = lua_tolstring(L, 3, &l);
    const char* p;
    while ((p = static_cast<const char*>(std::memchr(news, kEsc, l))) != nullptr) {
        luaL_addlstring(b, news, static_cast<std::size_t>(p - news));
        p++;  // past the escape
        if (*p == kEsc) {
            luaL_addchar(b, *p);
        } else if (*p == '0') {
            luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
        } else if (std::isdigit(U(*p))) {
            const char* cap = nullptr;
            const std::ptrdiff_t len = GetOneCapture(ms, *p - '1', s, e, &cap);
            if (len == kCapPosition)
                luaL_addvalue(b);  // the position was pushed
            else
                luaL_addlstring(b, cap, static_cast<std::size_t>(len));
        } else {
            luaL_error(L, "invalid use of '%c' in replacement string", kEsc);
        }
        // Drops the copied stretch and both characters of the escape: for "x%1y", 4 becomes 1 and
        // only "y" is left.
        l -= static_cast<std::size_t>(p + 1 - news);
        news = p + 1;
    }
    luaL_addlstring(b, news, l);
}

// Adds the replacement of one match; false when the match is kept as it was.
bool AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int tr) {
    lua_State* L = ms->L;
    switch (tr) {
        case LUA_TFUNCTION: {
            lua_pushvalue(L, 3);
            // The captures are the arguments of the function, or the whole match when the pattern
            // has none. Exactly one result is kept, so the stack is as the buffer expects when it
            // is added.
            const int n = PushCaptures(ms, s, e);
            lua_call(L, n, 1);
            break;
        }
        case LUA_TTABLE:
            // Only the first capture, or the whole match, is used as the key.
            PushOneCapture(ms, 0, s, e);
            lua_gettable(L, 3);
            break;
        default:
            AddString(ms, b, s, e);
            return true;
    }
    if (!lua_toboolean(L, -1)) {  // nil or false: keep the original text
        lua_pop(L, 1);
        luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
        return false;
    }
    // Numbers pass this test too, and luaL_addvalue writes them as text.
    if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(b);
    return true;
}

int GSub(lua_State* L) {
    std::size_t srcl = 0, lp = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checklstring(L, 2, &lp);
    const char* lastMatch = nullptr;
    const int tr = lua_type(L, 3);
    // By default the limit is one more than the length, enough for an empty match before every
    // character and one at the end.
    const lua_Integer maxN = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
    const bool anchor = *p == '^';
    lua_Integer n = 0;
    bool changed = false;
    MatchState ms;
    luaL_Buffer b;
    luaL_argexpected(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                     "string/function/table");
    luaL_buffinit(L, &b);
    if (anchor) {
        p++;
        lp--;
    }
    PrepState(&ms, L, src, srcl, p, lp);
    while (n < maxN) {
        RePrepState(&ms);
        const char* e = Match(&ms, src, p);
        // An empty match right where the last one ended is not counted. For "%w*" on "abc" the
        // first match takes everything, the empty one at the end is refused, and the count is 1.
        if (e && e != lastMatch) {
            n++;
            Flush(&ms);  // a replacement function runs under the hook's own count
            changed = AddValue(&ms, &b, src, e, tr) || changed;
            src = lastMatch = e;
        } else if (src < ms.srcEnd) {
            // No match starts here, so the character is copied and the search moves on by one.
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor) break;
    }
    Flush(&ms);
    // When nothing was replaced, the subject itself is returned and the buffer is dropped, even if
    // matches were counted because a function or table answered nil or false.
    if (!changed) {
        lua_pushvalue(L, 1);  // the original string
    } else {
        // Adds what was not scanned, which remains when the limit was reached or the pattern was
        // anchored.
        luaL_addlstring(&b, src, static_cast<std::size_t>(ms.srcEnd - src));
        luaL_pushresult(&b);
    }
    lua_pushinteger(L, n);
    return 2;
}

// Puts the original function, held as upvalue 1, below the arguments and passes on everything it
// returns. It works only for functions installed with `keepOriginal`.
int CallOriginal(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// string.rep loops once for every copy. A result that is not empty is bounded by the memory limit
// (it is allocated before the loop); an empty one is not, so it is answered without the loop.
int Rep(lua_State* L) {
    std::size_t l = 0, lsep = 0;
    // The arguments are checked before the shortcut, so a wrong type is an error even when the
    // result would be empty.
    luaL_checklstring(L, 1, &l);
    luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &lsep);
    if (l == 0 && lsep == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    return CallOriginal(L);
}

// table.move does its work in one loop whose length its arguments give: the loop is charged in
// full before the original function runs it.

int Move(lua_State* L) {
    const lua_Integer f = luaL_checkinteger(L, 2);
    const lua_Integer e = luaL_checkinteger(L, 3);
    luaL_checkinteger(L, 4);
    luaL_checktype(L, 1, LUA_TTABLE);
    if (!lua_isnoneornil(L, 5)) luaL_checktype(L, 5, LUA_TTABLE);
    if (e >= f) {
        // e - f + 1 without overflow; the original checks the range itself.
        const lua_Unsigned count = static_cast<lua_Unsigned>(e) - static_cast<lua_Unsigned>(f) + 1u;
        // Charge takes a signed number, so a larger count is cut to the greatest one. For f = 2
        // and e = 5 the charge is 4.
        LuaSandbox::Charge(L, count > static_cast<lua_Unsigned>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(count));
    }
    return CallOriginal(L);
}

// table.insert and table.remove shift every element after the position; the length comes from the
// table's __len, which may answer anything, so it is read once and the shift is charged by it.
lua_Integer TableLength(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    return luaL_len(L, 1);
}

void ChargeShift(lua_State* L, lua_Integer from, lua_Integer to) {
    if (to > from) {
        // Unsigned subtraction gives the right distance even when the signed one would overflow.
        const lua_Unsigned count = static_cast<lua_Unsigned>(to) - static_cast<lua_Unsigned>(from);
        LuaSandbox::Charge(L, count > static_cast<lua_Unsigned>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(count));
    }
}

int Insert(lua_State* L) {
    const lua_Integer size = TableLength(L);
    // The sum is unsigned because a length of the greatest integer would overflow a signed one.
    const lua_Integer e = static_cast<lua_Integer>(static_cast<lua_Unsigned>(size) + 1u);  // first empty slot
    lua_Integer pos = e;
    switch (lua_gettop(L)) {
        case 2:
            break;
        case 3: {
            pos = luaL_checkinteger(L, 2);
            // pos in [1, e]
            luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u < static_cast<lua_Unsigned>(e), 2,
                          "position out of bounds");
            ChargeShift(L, pos, e);
            // Runs from the end downwards so that no element is overwritten before it has moved.
            // With 3 elements and position 2, t[3] goes to t[4] and t[2] to t[3], which are the 2
            // steps charged.
            for (lua_Integer i = e; i > pos; i--) {
                lua_geti(L, 1, i - 1);
                lua_seti(L, 1, i);  // t[i] = t[i - 1]
            }
            break;
        }
        default:
            return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    // The value to insert is the last argument, so in both forms it is on top of the stack here
    // and is popped by the store.
    lua_seti(L, 1, pos);  // t[pos] = v
    return 0;
}

int Remove(lua_State* L) {
    const lua_Integer size = TableLength(L);
    lua_Integer pos = luaL_optinteger(L, 2, size);
    // The default position skips the check so that removing from an empty table, where it is 0, is
    // no error. The unsigned form also turns a position of 0 or less into a huge number, which is
    // refused.
    if (pos != size)  // pos in [1, size + 1]
        luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u <= static_cast<lua_Unsigned>(size), 2,
                      "position out of bounds");
    // Read before the shift overwrites it; it stays on the stack below the working values and is
    // returned.
    lua_geti(L, 1, pos);  // the result
    ChargeShift(L, pos, size);
    for (; pos < size; pos++) {
        lua_geti(L, 1, pos + 1);
        lua_seti(L, 1, pos);  // t[pos] = t[pos + 1]
    }
    // After the shift `pos` is at the old last element, which is now a duplicate and is cleared.
    // With 4 elements and position 2, t[3] and t[4] move down and t[4] is cleared.
    lua_pushnil(L);
    lua_seti(L, 1, pos);
    return 1;
}

// Changes the field inside the existing library table. Method calls such as s:find look functions
// up in that same string table, so they get the new version as well.
void Replace(lua_State* L, const char* library, const char* name, lua_CFunction fn, bool keepOriginal) {
    lua_getglobal(L, library);
    if (keepOriginal) {
        lua_getfield(L, -1, name);
        // The closure takes the original function from the stack as its first upvalue, where
        // CallOriginal looks for it.
        lua_pushcclosure(L, fn, 1);
    } else {
        lua_pushcfunction(L, fn);
    }
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

}  // namespace

// Must run once per Lua state: on a second run rep and move would wrap their own wrappers, and
// move would charge twice.
void OpenBoundedLibrary(lua_State* L) {
    Replace(L, LUA_STRLIBNAME, "find", &Find, false);
    Replace(L, LUA_STRLIBNAME, "match", &MatchFn, false);
    Replace(L, LUA_STRLIBNAME, "gmatch", &GMatch, false);
    Replace(L, LUA_STRLIBNAME, "gsub", &GSub, false);
    Replace(L, LUA_STRLIBNAME, "rep", &Rep, true);
    Replace(L, LUA_TABLIBNAME, "move", &Move, true);
    Replace(L, LUA_TABLIBNAME, "insert", &Insert, false);
    Replace(L, LUA_TABLIBNAME, "remove", &Remove, false);
}

}  // namespace fh
