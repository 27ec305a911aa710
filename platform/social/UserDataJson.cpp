/*
 * Turns a save record into JSON text and back by walking its fields with VisitFields and choosing
 * a conversion for each field's type at compile time. ToJson and FromJson mirror each other and
 * call themselves for optionals, nested records and lists, so a type added to one needs a matching
 * branch in the other. A mismatch travels up as false, and FromText turns the first one into the
 * error text.
 */
#include "platform/social/UserDataJson.h"

#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace fh {

namespace {

using nlohmann::json;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A struct qualifies through a static VisitFields that takes a visitor and an object. Giving a
// nested struct that function is enough to have it written and read, provided its own fields are
// of supported types.
template <class T>
concept Record = requires(T& t) { T::VisitFields([](const char*, auto&) {}, t); };

// Strings also have begin and size, so they are ruled out by name and left to their own branch.
template <class T>
concept Sequence = requires(T& t) {
    t.begin();
    t.size();
} && !std::is_same_v<T, std::string>;

template <class T>
json ToJson(const T& v);

json DateToJson(const SaveDateTime& d) { return json{{"Ticks", d.Ticks}, {"Kind", d.Kind}}; }

template <class T>
json ToJson(const T& v) {
    if constexpr (std::is_same_v<T, SaveDateTime>) {
        return DateToJson(v);
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        // Stored as the underlying number, so renumbering the enumerators would change what
        // existing records mean.
        return static_cast<std::underlying_type_t<T>>(v);
    } else if constexpr (IsOptional<T>::value) {
        return v ? ToJson(*v) : json(nullptr);
    } else if constexpr (Record<T>) {
        json j = json::object();
        T::VisitFields([&j](const char* name, const auto& field) { j[name] = ToJson(field); }, v);
        return j;
    } else {
        static_assert(Sequence<T>, "a field type the cloud copy cannot write");
        json a = json::array();
        // The cast hands ToJson the declared element type, which matters for containers such as
        // vector<bool>, whose iterators may yield proxy objects.
        for (const auto& e : v) a.push_back(ToJson(static_cast<const typename T::value_type&>(e)));
        return a;
    }
}

template <class T>
bool FromJson(const json& j, T& out);

// Accepts a number only if T can hold it, and leaves out untouched otherwise. A floating-point T
// also takes whole numbers, but an integer T refuses 5.0, which the parser keeps as a
// floating-point value.
template <class T>
bool Number(const json& j, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return false;
        out = static_cast<T>(j.get<double>());
        return true;
    } else {
        // The parser holds non-negative integers as unsigned, so they are compared in unsigned
        // arithmetic. For a 32-bit int, 3000000000 is refused instead of wrapping to a negative
        // number.
        if (j.is_number_unsigned()) {
            auto u = j.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(u);
            return true;
        }
        if (!j.is_number_integer()) return false;
        auto s = j.get<long long>();
        // Parsed integers that get this far are negative, so an unsigned T, whose minimum is 0,
        // refuses them here.
        if (s < static_cast<long long>(std::numeric_limits<T>::min()) ||
            s > static_cast<long long>(std::numeric_limits<T>::max()))
            return false;
        out = static_cast<T>(s);
        return true;
    }
}

template <class T>
bool FromJson(const json& j, T& out) {
    if constexpr (std::is_same_v<T, SaveDateTime>) {
        if (!j.is_object() || !j.contains("Ticks") || !j.contains("Kind")) return false;
        // Ticks may already be written when Kind fails; FromText drops its working record in that
        // case, so the half-read date goes no further.
        return Number(j["Ticks"], out.Ticks) && Number(j["Kind"], out.Kind) && out.Kind <= 3;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return Number(j, out);
    } else if constexpr (std::is_same_v<T, std::string>) {
        // ToJson never writes null for a string, but a null is still read as an empty one.
        if (j.is_null()) {
            out.clear();
            return true;
        }
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!Number(j, raw)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type v{};
        if (!FromJson(j, v)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (Record<T>) {
        if (!j.is_object()) return false;
        bool ok = true;
        T::VisitFields(
            [&](const char* name, auto& field) {
                // VisitFields has no way to stop early, so after the first failure ok turns the
                // remaining visits into no-ops. A missing member leaves its field as it was.
                if (ok && j.contains(name)) ok = FromJson(j[name], field);
            },
            out);
        return ok;
    } else {
        if (!j.is_array()) return false;
        using E = typename T::value_type;
        if constexpr (requires(T& t) { t.push_back(E{}); }) {
            if (j.size() > 100000) return false;
            // Filled apart from out, so a bad element halfway leaves the old list whole.
            T items;
            for (const auto& e : j) {
                E v{};
                if (!FromJson(e, v)) return false;
                items.push_back(std::move(v));
            }
            out = std::move(items);
        } else {  // a fixed-size array
            // A fixed-size array cannot grow or shrink, so a list of another length is refused
            // rather than cut or padded.
            if (j.size() != out.size()) return false;
            for (std::size_t i = 0; i < out.size(); ++i) {
                E v{};
                if (!FromJson(j[i], v)) return false;
                out[i] = std::move(v);
            }
        }
        return true;
    }
}

}  // namespace

std::string UserDataJson::ToText(const UserData& data) {
    json j = json::object();
    UserData::VisitFields([&j](const char* name, const auto& field) { j[name] = ToJson(field); }, data);
    return j.dump();
}

bool UserDataJson::FromText(const std::string& text, UserData& out, std::string& error) {
    // With exceptions turned off, malformed text gives a discarded value, which the next check
    // catches.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Read into a separate record, so the caller's out changes only when every member present was
    // accepted.
    UserData d = UserData::Blank();
    bool ok = true;
    UserData::VisitFields(
        [&](const char* name, auto& field) {
            // Fields after the first failure are skipped, so error keeps the name of the member
            // that caused it.
            if (!ok || !j.contains(name)) return;
            if (!FromJson(j[name], field)) {
                ok = false;
                error = std::string(name) + ": not of the field's type";
            }
        },
        d);
    if (ok) out = std::move(d);
    return ok;
}

}  // namespace fh
