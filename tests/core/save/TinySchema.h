/*
 * Defines three records and an enum that are small enough to write out byte by byte. Together they
 * cover a number, a text, a null record, a number list, an enum and lists of nullable records and
 * of texts. VisitFields supplies the member names and their order, while the SaveType
 * specialisations supply the class and library names. The defaulted comparisons let a test check a
 * decoded record as a whole.
 */
#pragma once
// Small records of a library of their own, for streams worked out by hand.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/save/NrbfMapping.h"

namespace fh::savetest {

enum class TinyColour : std::int32_t { Red = 0, Green = 1, Blue = 2 };

struct TinyPoint {
    std::int32_t x = 0;
    template <class Visit, class... R>
    static void VisitFields(Visit&& visit, R&... r) {
        visit("x", r.x...);
    }
    bool operator==(const TinyPoint&) const = default;
};

struct Tiny {
    std::int32_t count = 0;
    std::string label;
    // Empty unless a test sets it, which puts a null member in the middle of the record.
    std::optional<TinyPoint> nothing;
    std::vector<std::int32_t> numbers;
    TinyColour colour = TinyColour::Red;
    template <class Visit, class... R>
    static void VisitFields(Visit&& visit, R&... r) {
        visit("count", r.count...);
        visit("label", r.label...);
        visit("nothing", r.nothing...);
        visit("numbers", r.numbers...);
        visit("colour", r.colour...);
    }
    bool operator==(const Tiny&) const = default;
};

// Holds lists whose elements are objects, unlike the plain numbers in Tiny.
struct TinyBag {
    std::vector<std::optional<TinyPoint>> points;
    std::vector<std::string> words;
    template <class Visit, class... R>
    static void VisitFields(Visit&& visit, R&... r) {
        visit("points", r.points...);
        visit("words", r.words...);
    }
    bool operator==(const TinyBag&) const = default;
};

}  // namespace fh::savetest

namespace fh::nrbf {
// Specialisations belong in the template's own namespace and must be seen before the type is first
// encoded or decoded.
template <>
struct SaveType<savetest::TinyColour> {
    static constexpr std::string_view Name = "TinyColour";
    static constexpr std::string_view Library = "TinyLib";
};
template <>
struct SaveType<savetest::TinyPoint> {
    static constexpr std::string_view Name = "TinyPoint";
    static constexpr std::string_view Library = "TinyLib";
};
template <>
struct SaveType<savetest::Tiny> {
    static constexpr std::string_view Name = "Tiny";
    static constexpr std::string_view Library = "TinyLib";
};
template <>
struct SaveType<savetest::TinyBag> {
    static constexpr std::string_view Name = "TinyBag";
    static constexpr std::string_view Library = "TinyLib";
};
}  // namespace fh::nrbf
