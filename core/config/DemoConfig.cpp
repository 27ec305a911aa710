/*
 * Turns a JSON object into a tuning record and back, driven by one table that pairs each JSON name
 * with a member pointer and an allowed range. Load fetches the JSON and hands it to FromJson,
 * which starts from a record of built-in values and overwrites just the members that pass their
 * checks, so one bad entry doesn't spoil the others. ToJson walks the same table, so reading and
 * writing agree on the names.
 */
#include "core/config/DemoConfig.h"

#include <cmath>
#include <limits>
#include <set>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/config/ContentPath.h"
#include "core/debug/DebugUtils.h"
#include "host/resources.h"

namespace fh {

namespace {

// Divisors and sizes must be above 0; everything else may be 0.
enum class Range { NonNegative, Positive };

// The variant lets one table hold float, int and 64-bit members. std::visit later recovers the
// exact pointer type, and that type selects the checks in Read.
struct Field {
    const char* name;
    std::variant<float DemoConfig::*, int DemoConfig::*, std::int64_t DemoConfig::*> member;
    Range range;
};

constexpr Range P = Range::Positive;
constexpr Range N = Range::NonNegative;

// A member left out of this table is neither read nor written, and its name in a file is reported
// as unknown. A new member therefore needs a row here as well as its declaration.
const Field kFields[] = {
    {"DropSpeed", &DemoConfig::DropSpeed, P},
    {"DropdelayTime", &DemoConfig::DropdelayTime, N},
    {"BombDropdelayTime", &DemoConfig::BombDropdelayTime, N},
    {"CreateBombSpeed", &DemoConfig::CreateBombSpeed, P},
    {"StepToBoomSpeed", &DemoConfig::StepToBoomSpeed, P},
    {"BeeBoomFlySpeed", &DemoConfig::BeeBoomFlySpeed, P},
    {"powerValueSpeed", &DemoConfig::powerValueSpeed, P},
    {"AreaBombNum", &DemoConfig::AreaBombNum, P},
    {"CombineAreaBombNum", &DemoConfig::CombineAreaBombNum, P},
    {"BeeBombNum", &DemoConfig::BeeBombNum, P},
    {"CombineBeeBombNum", &DemoConfig::CombineBeeBombNum, P},
    {"OneCoinNum", &DemoConfig::OneCoinNum, P},
    {"CoinFlySpeed", &DemoConfig::CoinFlySpeed, P},
    {"WinCoinFlyTime", &DemoConfig::WinCoinFlyTime, P},
    {"WinScrollFlyTime", &DemoConfig::WinScrollFlyTime, P},
    {"normalCoinNum", &DemoConfig::normalCoinNum, N},
    {"hardCoinNum", &DemoConfig::hardCoinNum, N},
    {"normalBookNum", &DemoConfig::normalBookNum, N},
    {"hardBookNum", &DemoConfig::hardBookNum, N},
    {"colorBombCoin", &DemoConfig::colorBombCoin, N},
    {"VBombCoin", &DemoConfig::VBombCoin, N},
    {"HBombCoin", &DemoConfig::HBombCoin, N},
    {"ABombCoin", &DemoConfig::ABombCoin, N},
    {"flyBombCoin", &DemoConfig::flyBombCoin, N},
    {"rate", &DemoConfig::rate, P},
    {"normalRate", &DemoConfig::normalRate, P},
    {"awesomeRemoveNum", &DemoConfig::awesomeRemoveNum, N},
    {"amazingRemoveNum", &DemoConfig::amazingRemoveNum, N},
    {"terrificRemoveNum", &DemoConfig::terrificRemoveNum, N},
    {"magnificentRemoveNum", &DemoConfig::magnificentRemoveNum, N},
    {"awesomeComborNum", &DemoConfig::awesomeComborNum, N},
    {"amazingComborNum", &DemoConfig::amazingComborNum, N},
    {"terrificComborNum", &DemoConfig::terrificComborNum, N},
    {"magnificentComborNum", &DemoConfig::magnificentComborNum, N},
    {"SaleTime", &DemoConfig::SaleTime, N},
    {"HighUserCheckTime", &DemoConfig::HighUserCheckTime, N},
    {"SaleActiveLevel", &DemoConfig::SaleActiveLevel, N},
    {"FirstSaleType", &DemoConfig::FirstSaleType, N},
    {"SaleCDTime", &DemoConfig::SaleCDTime, N},
    {"BankSaleCDTime", &DemoConfig::BankSaleCDTime, N},
    {"BankSaleActiveLevel", &DemoConfig::BankSaleActiveLevel, N},
    {"BankSaleTime", &DemoConfig::BankSaleTime, N},
    {"BankSaleMultiple", &DemoConfig::BankSaleMultiple, N},
    {"ComboActiveLevel", &DemoConfig::ComboActiveLevel, N},
    {"ComboTime", &DemoConfig::ComboTime, N},
    {"ComboCDTime", &DemoConfig::ComboCDTime, N},
    {"MaxTimeToWinWatchVideo", &DemoConfig::MaxTimeToWinWatchVideo, N},
    {"TaskVideoLimit", &DemoConfig::TaskVideoLimit, N},
    {"ActvieWatchVideoInGameWin", &DemoConfig::ActvieWatchVideoInGameWin, N},
    {"ActvieWatchVideoInTask", &DemoConfig::ActvieWatchVideoInTask, N},
};

template <class T>
bool InRange(T v, Range r) {
    return r == Range::Positive ? v > 0 : v >= 0;
}

// Reads one member; answers a complaint, empty when the value was taken.
template <class T>
std::string Read(const nlohmann::json& j, Range r, T& out) {
    if constexpr (std::is_same_v<T, float>) {
        if (!j.is_number()) return "must be a number";
        const double v = j.get<double>();
        // Checked while still a double: 1e30 lies well inside float's limit of about 3.4e38, so
        // the cast below can't overflow.
        if (!std::isfinite(v) || std::fabs(v) > 1e30) return "is out of range";
        if (!InRange(v, r)) return r == Range::Positive ? "must be above 0" : "must not be negative";
        out = static_cast<float>(v);
    } else {
        if (!j.is_number_integer()) return "must be a whole number";
        // An unsigned JSON number can be too large for int64, and get would convert it without
        // complaint, so it is compared as unsigned first. For an int member, 3000000000 stops here
        // because it is above 2147483647.
        if (j.is_number_unsigned() &&
            j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return "is out of range";
        const std::int64_t v = j.get<std::int64_t>();
        // Left for this test are negative numbers below the type's minimum, such as -3000000000
        // for an int member. For a 64-bit member it can't be true.
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return "is out of range";
        if (!InRange(v, r)) return r == Range::Positive ? "must be above 0" : "must not be negative";
        out = static_cast<T>(v);
    }
    return {};
}

}  // namespace

DemoConfig DemoConfig::FromJson(const nlohmann::json& root, const std::string& source) {
    DemoConfig c;
    // In an array or a bare number no name would be found, giving one complaint per table row;
    // returning here leaves a single line.
    if (!root.is_object()) {
        DebugUtils::ContentError(source, "the tuning record must be an object; using the built-in values");
        return c;
    }
    std::set<std::string> known;
    for (const Field& f : kFields) {
        known.insert(f.name);
        auto it = root.find(f.name);
        if (it == root.end()) {
            DebugUtils::ContentError(source, std::string("\"") + f.name + "\" is missing; using the built-in value");
            continue;
        }
        // The member pointer makes c.*member a typed reference, from which Read deduces T. Read
        // assigns only after its last check, so after a complaint the member still holds its
        // built-in value.
        std::string complaint = std::visit([&](auto member) { return Read(*it, f.range, c.*member); }, f.member);
        if (!complaint.empty())
            DebugUtils::ContentError(source,
                                     std::string("\"") + f.name + "\" " + complaint + "; using the built-in value");
    }
    // Unknown names are reported without changing the result. A misspelt "DropSped" thus gives two
    // lines: "DropSpeed" missing above, and "DropSped" unknown here.
    for (const auto& [name, value] : root.items())
        if (!known.count(name)) DebugUtils::ContentError(source, "unknown member \"" + name + "\"");
    return c;
}

DemoConfig DemoConfig::Load(const std::string& resourcePath) {
    auto j = host::Resources::LoadJson(resourcePath);  // reports a missing or malformed file
    if (!j) {
        DebugUtils::ContentError(ContentPath(resourcePath), "no tuning record; using the built-in values");
        return DemoConfig{};
    }
    return FromJson(*j, ContentPath(resourcePath));
}

// ordered_json keeps insertion order, so the members come out in table order instead of sorted by
// name.
nlohmann::ordered_json DemoConfig::ToJson() const {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const Field& f : kFields) std::visit([&](auto member) { o[f.name] = this->*member; }, f.member);
    return o;
}

}  // namespace fh
