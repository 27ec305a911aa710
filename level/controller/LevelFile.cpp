/*
 * Turns level JSON into a LevelData record and refuses one that could not be played. The nested
 * readers carry the path of the member they are on and throw Refused at the first problem, which
 * Guarded turns into a LevelProblem for the caller. ReadRoot checks types, sizes and number
 * ranges, and ValidateRoot then checks that the values fit together. A record is built in a local
 * copy and moved out only on success, so a refusal leaves the caller's record as it was. Load
 * prefers an override text and falls back to the built-in one, while HandOver and TakeHandedOver
 * pass on one finished record without reading. A colour weight list already held in
 * GlobalVariables makes the reader skip the text's own.
 */
#include "level/controller/LevelFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "core/content/HotFixScript.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "host/resources.h"

namespace fh {

namespace {

using nlohmann::json;

// A refusal carried out of the nested readers; local to this file and caught in Read.
struct Refused {
    LevelProblem problem;
};

// It is marked noreturn so that functions with a result, such as ToInt, can end in a call to it.
[[noreturn]] void Refuse(const std::string& member, const std::string& what) { throw Refused{{member, what}}; }

// Members of the root get no leading dot: an empty parent and "move" give "move", while
// "boardData[0]" and "map" give "boardData[0].map".
std::string Join(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}
std::string At(const std::string& parent, std::size_t i) { return parent + "[" + std::to_string(i) + "]"; }

// Decimal integer text: a JSON integer, or a string of an optional sign and digits, within 32 bits.
int ToInt(const json& v, const std::string& member) {
    // The limits are held in 64 bits so that a value is compared before it is narrowed to int.
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (v.is_number_integer()) {
        // The JSON library stores large positive integers as unsigned. They are compared as such,
        // since reading one above the signed 64-bit range as signed could turn it negative and
        // past the upper check. 3000000000 is refused here, being above 2147483647.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(hi)) Refuse(member, "number out of range");
            return static_cast<int>(u);
        }
        auto s = v.get<std::int64_t>();
        if (s < lo || s > hi) Refuse(member, "number out of range");
        return static_cast<int>(s);
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        std::size_t start = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
        // Catches the empty string (0 == 0) and a lone sign (1 == 1), which also makes s[0] valid
        // to read further down.
        if (start == s.size()) Refuse(member, "\"" + s + "\" is not an integer");
        for (std::size_t i = start; i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9') Refuse(member, "\"" + s + "\" is not an integer");
        std::int32_t out = 0;
        // from_chars accepts a minus but not a plus, so only the plus is stepped over: "+12" is
        // parsed from the 1, "-12" from its sign.
        const char* first = s.data() + (s[0] == '+' ? 1 : 0);
        auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), out);
        // Text such as "2147483648" is all digits and passes the loop above, so the range has to
        // be judged here.
        if (ec == std::errc::result_out_of_range) Refuse(member, "number out of range");
        if (ec != std::errc() || ptr != s.data() + s.size()) Refuse(member, "\"" + s + "\" is not an integer");
        return out;
    }
    // Fractions, booleans, null, arrays and objects end here; even 3.0 is refused, as the library
    // keeps it as a floating-point number.
    Refuse(member, std::string("must be an integer, is ") + v.type_name());
}

// A member that is present but null counts as found, and the type check of the caller then refuses
// it. The reference points into obj, so it is valid only as long as that JSON value.
const json& Required(const json& obj, const char* key, const std::string& parent) {
    auto it = obj.find(key);
    if (it == obj.end()) Refuse(Join(parent, key), "missing");
    return *it;
}

int RequiredInt(const json& obj, const char* key, const std::string& parent) {
    return ToInt(Required(obj, key, parent), Join(parent, key));
}

// Hands back the same reference, so a check can wrap a lookup in one expression.
const json& AsObject(const json& v, const std::string& member) {
    if (!v.is_object()) Refuse(member, std::string("must be an object, is ") + v.type_name());
    return v;
}
const json& AsArray(const json& v, const std::string& member) {
    if (!v.is_array()) Refuse(member, std::string("must be an array, is ") + v.type_name());
    return v;
}

// nullptr when absent; a present member must be an array.
const json* OptionalArray(const json& obj, const char* key, const std::string& parent) {
    // Only a missing key is optional: an explicit null is present, and AsArray refuses it.
    auto it = obj.find(key);
    if (it == obj.end()) return nullptr;
    return &AsArray(*it, Join(parent, key));
}

std::vector<int> IntList(const json& arr, const std::string& member) {
    std::vector<int> out;
    out.reserve(arr.size());
    // Each element is given its own path, so a refusal names the exact entry, for example
    // targetList[3].
    for (std::size_t i = 0; i < arr.size(); ++i) out.push_back(ToInt(arr[i], At(member, i)));
    return out;
}

// Accepts coordinates off the board, negative ones included, because the board's size is not known
// here; ValidateBoard judges them later.
Pos ReadPos(const json& v, const std::string& member) {
    const json& o = AsObject(v, member);
    Pos p;
    p.x = RequiredInt(o, "x", member);
    p.y = RequiredInt(o, "y", member);
    return p;
}

// Paths and transList entries share this shape: an object whose array "v" holds the cells in
// order. An empty array is accepted at this stage.
std::vector<Pos> ReadCells(const json& v, const std::string& member) {
    const json& o = AsObject(v, member);
    const std::string vm = Join(member, "v");
    const json& arr = AsArray(Required(o, "v", member), vm);
    std::vector<Pos> out;
    out.reserve(arr.size());
    for (std::size_t i = 0; i < arr.size(); ++i) out.push_back(ReadPos(arr[i], At(vm, i)));
    return out;
}

std::vector<Path> ReadPaths(const json& arr, const std::string& member) {
    std::vector<Path> out;
    for (std::size_t i = 0; i < arr.size(); ++i) out.push_back(Path{ReadCells(arr[i], At(member, i))});
    return out;
}

// Both ends are allowed. It runs while reading and again while validating, because Validate can be
// given a record that did not come from the reader.
void CheckSize(int side, const std::string& member) {
    if (side < 1 || side > LevelFile::kMaxBoardSide)
        Refuse(member, "must be 1 to " + std::to_string(LevelFile::kMaxBoardSide) + ", is " + std::to_string(side));
}

BoardData ReadBoard(const json& v, const std::string& member) {
    const json& o = AsObject(v, member);
    BoardData b;
    b.width = RequiredInt(o, "width", member);
    b.height = RequiredInt(o, "height", member);
    // Checked before the map so a huge size never decides how much is read.
    CheckSize(b.width, Join(member, "width"));
    CheckSize(b.height, Join(member, "height"));
    if (const json* a = OptionalArray(o, "pathList", member)) b.pathList = ReadPaths(*a, Join(member, "pathList"));
    // This list and catPathList stay empty optionals when the member is absent, so an absent list
    // can be told from an empty one. For pathList both cases give an empty vector.
    if (const json* a = OptionalArray(o, "transporterPathList", member))
        b.transporterPathList = ReadPaths(*a, Join(member, "transporterPathList"));
    if (const json* a = OptionalArray(o, "catPathList", member))
        b.catPathList = ReadPaths(*a, Join(member, "catPathList"));
    if (const json* a = OptionalArray(o, "transList", member)) {
        const std::string m = Join(member, "transList");
        for (std::size_t i = 0; i < a->size(); ++i) b.transList.push_back(Trans{ReadCells((*a)[i], At(m, i))});
    }
    if (const json* a = OptionalArray(o, "areaList", member)) {
        const std::string m = Join(member, "areaList");
        // Corners are taken as they stand; their order and whether they lie on the board are
        // checked in ValidateBoard.
        for (std::size_t i = 0; i < a->size(); ++i) {
            const std::string em = At(m, i);
            const json& e = AsObject((*a)[i], em);
            Area area;
            area.index = RequiredInt(e, "index", em);
            area.start = ReadPos(Required(e, "start", em), Join(em, "start"));
            area.end = ReadPos(Required(e, "end", em), Join(em, "end"));
            b.areaList.push_back(area);
        }
    }
    if (const json* a = OptionalArray(o, "createrList", member)) {
        const std::string m = Join(member, "createrList");
        for (std::size_t i = 0; i < a->size(); ++i) {
            const std::string em = At(m, i);
            const json& e = AsObject((*a)[i], em);
            Creater c;
            c.index = RequiredInt(e, "index", em);
            c.probability = RequiredInt(e, "probability", em);
            c.p = ReadPos(Required(e, "p", em), Join(em, "p"));
            b.createrList.push_back(c);
        }
    }
    const std::string mm = Join(member, "map");
    const json& map = AsArray(Required(o, "map", member), mm);
    // Widened before multiplying, so the product is formed in 64 bits.
    const std::int64_t cells = static_cast<std::int64_t>(b.width) * b.height;
    if (cells > 0) {
        // Too few codes are refused before the loop below indexes the array, while extra ones are
        // ignored: a 3 x 2 board given 8 codes keeps the first 6.
        if (static_cast<std::int64_t>(map.size()) < cells)
            Refuse(mm, "has " + std::to_string(map.size()) + " codes, needs " + std::to_string(b.width) + " x " +
                           std::to_string(b.height) + " = " + std::to_string(cells));
        b.map.reserve(static_cast<std::size_t>(cells));
        for (std::size_t i = 0; i < static_cast<std::size_t>(cells); ++i) b.map.push_back(ToInt(map[i], At(mm, i)));
    }
    return b;
}

// Starts from a copy of base, so what is not read survives: the level number, and the colour
// weights when a global list is held.
LevelData ReadRoot(const json& root, const LevelData& base) {
    const json& o = AsObject(root, "");
    LevelData d = base;
    d.move = RequiredInt(o, "move", "");
    d.hard = RequiredInt(o, "hard", "");
    // While a global list is held the member is not looked at, so a text without it, or with a
    // malformed one, still reads.
    if (!GlobalVariables::probabilityList) {
        const json& arr = AsArray(Required(o, "probabilityList", ""), "probabilityList");
        d.probabilityList = IntList(arr, "probabilityList");
    }
    // The copy brought in the old record's list, which must not stay when this text has none. The
    // same holds for targetList and boardData below.
    d.skillProbabilityList.clear();
    if (const json* a = OptionalArray(o, "skillProbabilityList", ""))
        d.skillProbabilityList = IntList(*a, "skillProbabilityList");
    d.targetList.clear();
    if (const json* a = OptionalArray(o, "targetList", "")) d.targetList = IntList(*a, "targetList");
    // Not a member of the text: it begins as a copy of the targets.
    d.targetListByCollect = d.targetList;
    d.boardData.clear();
    if (const json* a = OptionalArray(o, "boardData", "")) {
        for (std::size_t i = 0; i < a->size(); ++i) d.boardData.push_back(ReadBoard((*a)[i], At("boardData", i)));
    }
    return d;
}

std::string PosText(const Pos& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

bool OnBoard(const BoardData& b, const Pos& p) { return p.x >= 0 && p.x < b.width && p.y >= 0 && p.y < b.height; }

void CheckOnBoard(const BoardData& b, const Pos& p, const std::string& member) {
    if (!OnBoard(b, p))
        Refuse(member, "cell " + PosText(p) + " is off the " + std::to_string(b.width) + " x " +
                           std::to_string(b.height) + " board");
}

void CheckPaths(const BoardData& b, const std::vector<Path>& paths, const std::string& member) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string pm = At(member, i);
        // The first cell of a path is its head, so a path needs at least one.
        if (paths[i].v.empty()) Refuse(Join(pm, "v"), "has no cells");
        for (std::size_t k = 0; k < paths[i].v.size(); ++k) CheckOnBoard(b, paths[i].v[k], At(Join(pm, "v"), k));
    }
}

// Pieces fall from a cell's previous cell; where paths cross, the later path's link wins. A loop in
// those links would let a refill chase itself for ever.
void CheckFlowLinks(const BoardData& b, const std::string& member) {
    // Every cell id below indexes these vectors directly, so sizes and path cells must have been
    // checked before this runs.
    const int n = b.width * b.height;
    std::vector<int> pre(static_cast<std::size_t>(n), -1);
    // Which path entry set each link, to name it in the message.
    std::vector<std::pair<std::size_t, std::size_t>> setBy(static_cast<std::size_t>(n));
    // Same numbering as the map: on a board 9 wide, (4,2) becomes 4 + 2 * 9 = 22.
    auto id = [&](const Pos& p) { return p.x + p.y * b.width; };
    for (std::size_t i = 0; i < b.pathList.size(); ++i) {
        const auto& v = b.pathList[i].v;
        // Starts at the second cell, as a head has no previous cell in its own path. It keeps -1
        // unless another path runs through it.
        for (std::size_t k = 1; k < v.size(); ++k) {
            // Overwriting is intended: it makes the later path's link win, and setBy is replaced
            // along with it so the two agree.
            pre[static_cast<std::size_t>(id(v[k]))] = id(v[k - 1]);
            setBy[static_cast<std::size_t>(id(v[k]))] = {i, k};
        }
    }
    // 0 unseen, 1 on the walk being followed, 2 known to end.
    std::vector<char> state(static_cast<std::size_t>(n), 0);
    // Follows the links back from each cell. Finished cells are not walked again, so the total
    // work grows with the number of cells, not with the length of every chain from every start.
    for (int s = 0; s < n; ++s) {
        std::vector<int> walk;
        int c = s;
        while (c >= 0 && state[static_cast<std::size_t>(c)] == 0) {
            state[static_cast<std::size_t>(c)] = 1;
            walk.push_back(c);
            c = pre[static_cast<std::size_t>(c)];
        }
        // A cell still marked 1 belongs to this very walk, so the walk has run into itself. Ending
        // on -1 or on a 2 means the chain ends. For a path (0,0), (1,0), (0,0) the walk goes from
        // (0,0) to (1,0) and back to (0,0).
        if (c >= 0 && state[static_cast<std::size_t>(c)] == 1) {
            // Blame the newest link of the loop: it is the one that closed it.
            int blame = c;
            // Pairs compare by path first and by position in it second, so the greatest is the
            // link written last. In a path (0,0), (1,0), (0,0) that is entry 2, and the message
            // points to v[2].
            for (int d = pre[static_cast<std::size_t>(c)]; d != c; d = pre[static_cast<std::size_t>(d)])
                if (setBy[static_cast<std::size_t>(d)] > setBy[static_cast<std::size_t>(blame)]) blame = d;
            std::string cells;
            int d = blame;
            // The loop starts and stops on the same cell, so the test has to come after the first
            // step; a cell linked to itself is still listed once.
            do {
                cells += PosText({d % b.width, d / b.width});
                d = pre[static_cast<std::size_t>(d)];
            } while (d != blame);
            const auto [pi, k] = setBy[static_cast<std::size_t>(blame)];
            Refuse(At(Join(At(Join(member, "pathList"), pi), "v"), k),
                   "the previous-cell links loop: " + cells + " back to " + PosText({blame % b.width, blame / b.width}));
        }
        // The whole walk is known to end, so later walks can stop as soon as they meet one of its
        // cells.
        for (int w : walk) state[static_cast<std::size_t>(w)] = 2;
    }
}

// Repeats the size and map checks of ReadBoard, since a record passed to Validate may have been
// made elsewhere. The order matters: the steps below rely on the size, and the link check relies
// on the paths.
void ValidateBoard(const BoardData& b, const std::string& member) {
    CheckSize(b.width, Join(member, "width"));
    CheckSize(b.height, Join(member, "height"));
    const std::size_t cells = static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height);
    if (b.map.size() < cells)
        Refuse(Join(member, "map"), "has " + std::to_string(b.map.size()) + " codes, needs " +
                                        std::to_string(b.width) + " x " + std::to_string(b.height) + " = " +
                                        std::to_string(cells));
    // Looks only at the codes that belong to the board, as the map of a record from elsewhere may
    // be longer.
    if (std::all_of(b.map.begin(), b.map.begin() + static_cast<std::ptrdiff_t>(cells), [](int code) { return code == -1; }))
        Refuse(Join(member, "map"), "the board has no cell (every code is -1)");
    if (b.areaList.empty()) Refuse(Join(member, "areaList"), "a board needs at least one area");
    for (std::size_t i = 0; i < b.areaList.size(); ++i) {
        const Area& a = b.areaList[i];
        const std::string am = At(Join(member, "areaList"), i);
        CheckOnBoard(b, a.start, Join(am, "start"));
        CheckOnBoard(b, a.end, Join(am, "end"));
        // Equal columns or rows pass, so an area may be a single column, row or cell. Rows count
        // from the bottom, so a start of (0,8) with an end of (8,0) is the right way round.
        if (a.start.x > a.end.x)
            Refuse(am, "start column " + std::to_string(a.start.x) + " is right of end column " +
                           std::to_string(a.end.x));
        if (a.start.y < a.end.y)
            Refuse(am, "start row " + std::to_string(a.start.y) + " is below end row " + std::to_string(a.end.y) +
                           " (start is the top row)");
    }
    CheckPaths(b, b.pathList, Join(member, "pathList"));
    if (b.transporterPathList) CheckPaths(b, *b.transporterPathList, Join(member, "transporterPathList"));
    if (b.catPathList) CheckPaths(b, *b.catPathList, Join(member, "catPathList"));
    for (std::size_t i = 0; i < b.createrList.size(); ++i)
        CheckOnBoard(b, b.createrList[i].p, Join(At(Join(member, "createrList"), i), "p"));
    // Comes after CheckPaths because it turns path cells into vector indices without checking them
    // again.
    CheckFlowLinks(b, member);
}

// The level number comes as an argument because the reader does not write the record's own.
void ValidateRoot(const LevelData& d, int level) {
    // The difficulty help of the early levels has a table per grade only: another grade would stop
    // the level from ever starting.
    if (level <= LevelFile::kHelpedLevels && (d.hard < 0 || d.hard > 2))
        Refuse("hard", "must be 0 to 2 on a level up to " + std::to_string(LevelFile::kHelpedLevels) + ", is " +
                           std::to_string(d.hard));
    // A level is won by meeting its targets; without one there is nothing to win.
    if (std::none_of(d.targetList.begin(), d.targetList.end(), [](int n) { return n != 0; }))
        Refuse("targetList", "the level has no target (no count other than 0)");
    if (d.boardData.empty()) Refuse("boardData", "the level has no board");
    // An empty list passes, here and below: that is what a record can hold when the weights were
    // left to the global list. A list of nothing but zeros is refused, as no colour could be drawn
    // from it.
    if (d.probabilityList.size() > 7)
        Refuse("probabilityList", "has " + std::to_string(d.probabilityList.size()) + " weights, at most 7 colours");
    bool anyWeight = false;
    for (std::size_t i = 0; i < d.probabilityList.size(); ++i) {
        if (d.probabilityList[i] < 0) Refuse(At("probabilityList", i), "a weight cannot be negative");
        if (d.probabilityList[i] > LevelFile::kMaxColourWeight)
            Refuse(At("probabilityList", i), "must be 0 to " + std::to_string(LevelFile::kMaxColourWeight) + ", is " +
                                                 std::to_string(d.probabilityList[i]));
        anyWeight = anyWeight || d.probabilityList[i] > 0;
    }
    if (!d.probabilityList.empty() && !anyWeight) Refuse("probabilityList", "no colour has a weight above 0");
    for (std::size_t i = 0; i < d.boardData.size(); ++i) ValidateBoard(d.boardData[i], At("boardData", i));
}

// Runs f and turns what it throws into a problem; problem is written only on failure.
template <typename F>
bool Guarded(LevelProblem& problem, F&& f) {
    try {
        f();
        return true;
    } catch (const Refused& r) {
        // Refused does not derive from std::exception, so it needs its own handler.
        problem = r.problem;
    } catch (const std::exception& ex) {
        // Covers exceptions of the JSON and standard libraries; no member is known at this point,
        // so its name stays empty.
        problem = {"", std::string("cannot be read: ") + ex.what()};
    }
    return false;
}

// The record serves as both base and target: ReadRoot copies it, and it is replaced only after
// reading and validation have both passed.
bool Accept(const json& root, LevelData& record, LevelProblem& problem, int level) {
    LevelData d;
    const bool ok = Guarded(problem, [&] {
        d = ReadRoot(root, record);
        ValidateRoot(d, level);
    });
    if (ok) record = std::move(d);
    return ok;
}

}  // namespace

// Reads without the playability checks, so a record with no target or no board is accepted here;
// Validate is the separate step for those.
bool LevelFile::Read(const json& root, LevelData& record, LevelProblem& problem) {
    LevelData d;
    if (!Guarded(problem, [&] { d = ReadRoot(root, record); })) return false;
    record = std::move(d);
    return true;
}

bool LevelFile::Validate(const LevelData& record, LevelProblem& problem, int level) {
    return Guarded(problem, [&] { ValidateRoot(record, level); });
}

bool LevelFile::ReadText(const std::string& text, LevelData& record, LevelProblem& problem, int level) {
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value and is reported below.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        problem = {"", "is not JSON"};
        return false;
    }
    return Accept(root, record, problem, level);
}

namespace {

// A single slot for the whole process, created on first use.
std::optional<std::pair<int, LevelData>>& HandedOver() {
    static std::optional<std::pair<int, LevelData>> kept;
    return kept;
}

}  // namespace

// Replaces a record still waiting, so only the latest hand-over can be taken.
void LevelFile::HandOver(int level, LevelData record) { HandedOver().emplace(level, std::move(record)); }

bool LevelFile::TakeHandedOver(int level, LevelData& record) {
    auto& kept = HandedOver();
    const bool match = kept && kept->first == level;
    if (match) record = std::move(kept->second);
    // Emptied on a mismatch too, so a record left for one level cannot turn up in a later request.
    // On a mismatch the caller's record is not touched.
    kept.reset();
    return match;
}

// An override that is refused is reported and the built-in text takes its place; the load fails
// only when that text is missing or refused as well.
bool LevelFile::Load(int level, LevelData& record, bool adoptColourWeights) {
    const std::string resource = ResourcePath(level);
    DebugUtils::Log(DebugType::Other, resource);
    const std::optional<std::string> builtIn = host::Resources::LoadText(resource);
    const std::optional<json> over = HotFixScript::LoadLevelData(level);

    bool loaded = false;
    LevelProblem problem;
    if (over) {
        DebugUtils::Log(DebugType::Other, "levelDataLoadFrom ab");
        // A refusal leaves record untouched, so the built-in text below starts from the same base
        // as if there had been no override.
        loaded = Accept(*over, record, problem, level);
        if (!loaded)
            DebugUtils::ContentError(HotFixScript::LevelDataPath(level),
                                     problem.Text() + "; the built-in level is used");
    }
    if (!loaded) {
        DebugUtils::Log(DebugType::Other, "levelDataLoadFrom local");
        // Used only to name the text in error reports; when it cannot be located, the path is put
        // together from the resource root.
        const std::string path = host::Resources::Locate(resource).value_or(host::Resources::Root() + "/" + resource);
        if (!builtIn) {
            DebugUtils::ContentError(path, "no level text; the level cannot be played");
            return false;
        }
        if (!ReadText(*builtIn, record, problem, level)) {
            DebugUtils::ContentError(path, problem.Text() + "; the level cannot be played");
            return false;
        }
    }
    // Only the first adopting load sets the shared list. From then on ReadRoot skips the weights
    // of later texts, so the order of loads decides whose weights are kept.
    if (adoptColourWeights && !GlobalVariables::probabilityList) GlobalVariables::probabilityList = record.probabilityList;
    return true;
}

}  // namespace fh
