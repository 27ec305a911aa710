/*
 * Turns plain C++ records into a stream and back, with a Codec chosen at compile time by each
 * field's type. Encode writes a record's class and member values, while nested records, arrays and
 * lists leave a reference and queue their bodies on the shared Emitter, so the source must stay
 * unchanged until Finish. Decode collects the allowed class names, lets Parse build a Graph, then
 * matches it to the fields, with Check on the declared type before Read on the value. A Mapper
 * goes through the reading calls and carries the current path, the first error and the notes.
 */
#pragma once
// Maps typed records onto the object-graph format. A record type lists its fields with a static
// VisitFields(visit, records...) and gets its stream names from a SaveType specialization; the field
// types decide how each member is written:
//   int32_t, int64_t, bool, float, SaveDateTime  primitive members (Int32, Int64, Boolean, Single, DateTime)
//   std::string                                  a string record (a null one reads as empty)
//   an enumeration with a SaveType               a class record of that type with one Int32 member value__
//   a record with a SaveType                     a class record held by reference (std::optional: may be null)
//   std::array<primitive or string, N>           a single-dimension array of N elements; one of
//                                                another length (an older or foreign record) is read
//                                                cut or padded with blanks to N, with a note
//   std::vector<T>                               the core library's generic list: _items, _size, _version
// Reading maps members by name: a member the stream lacks keeps the record's blank value, one the
// record lacks is ignored; types must match exactly.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/save/Nrbf.h"
#include "core/save/SaveDateTime.h"
#include "core/save/SaveStatus.h"

namespace fh::nrbf {

// Specialize for every record and enumeration type a stream holds:
//   static constexpr std::string_view Name;     the full type name written into the stream
//   static constexpr std::string_view Library;  the library it lives in
//   static T Blank();                           records, optional: the values of absent members (else T{})
template <class T>
struct SaveType;

// Selects the enumeration and record codecs further down. SaveType is only declared above, so a
// type without a specialization fails this test instead of breaking the build here. The
// specialization must be visible before Codec is first used with the type.
template <class T>
concept Named = requires {
    { SaveType<T>::Name } -> std::convertible_to<std::string_view>;
    { SaveType<T>::Library } -> std::convertible_to<std::string_view>;
};

// Becomes part of the list type names built by QualifiedName. Those names are compared character
// by character on reading, so a change here makes lists in existing saves unreadable.
inline constexpr std::string_view kCoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

template <class R>
R BlankOf() {
    // Tested at compile time, so a SaveType without Blank() still compiles; R must then be
    // default-constructible.
    if constexpr (requires { SaveType<R>::Blank(); }) {
        return SaveType<R>::Blank();
    } else {
        return R{};
    }
}

// Where the mapping is and what went wrong there: "UserData.unlockItemInfo._items[2].roomID: ...".
class Mapper {
public:
    // Both arguments are borrowed: the graph and the characters behind rootName must outlive the
    // mapper.
    Mapper(const Graph& graph, std::string_view rootName) : graph(graph), root_(rootName) {}

    const Graph& graph;
    // Empty as long as nothing has failed.
    std::string error;
    std::vector<std::string> notes;  // what was read other than it stood, and where

    // Keeps only a view of the name, so the caller's text must live until the matching Pop. Each
    // Push or PushIndex needs one Pop on the failing path too, or later messages name the wrong
    // place.
    void Push(std::string_view member) { path_.push_back({member, 0, false}); }
    void PushIndex(std::size_t index) { path_.push_back({{}, index, true}); }
    void Pop() { path_.pop_back(); }

    // Returns false in both cases so that a reader can report and leave in one statement. The
    // first error wins: it is built while the path still points at the innermost member, and a
    // later, more general one cannot replace it.
    bool Fail(const std::string& what) {
        if (!error.empty()) return false;
        error = Here() + ": " + what;
        return false;
    }

    void Note(const std::string& what) { notes.push_back(Here() + ": " + what); }

    std::string Describe(const MemberType& t) const {
        switch (t.binaryType) {
            case BinaryType::Primitive:
                return PrimitiveName(t.primitiveType);
            case BinaryType::PrimitiveArray:
                return "an array of " + PrimitiveName(t.primitiveType);
            case BinaryType::SystemClass:
                return "the core class '" + t.className + "'";
            case BinaryType::Class:
                return "the class '" + t.className + "' of library '" + std::string(graph.LibraryName(t.libraryId)) +
                       "'";
            // The remaining kinds carry no additional information, so their name says it all.
            default:
                return BinaryTypeName(t.binaryType);
        }
    }

    std::string Describe(const Value& v) const {
        switch (v.kind) {
            case Value::Kind::Null:
                return "null";
            case Value::Kind::Primitive:
                return "a primitive " + PrimitiveName(v.type);
            case Value::Kind::Reference: {
                const Object* o = graph.Find(v.ref);
                // Find gives null for an id the graph does not hold; this text is built while
                // reporting an error and must not fail itself.
                if (!o) return "a reference to a missing object";
                switch (o->kind) {
                    case Object::Kind::String:
                        return "a string";
                    case Object::Kind::Array:
                        // Goes to the MemberType overload, which does not follow references, so
                        // the description ends here however deeply the graph is nested.
                        return "an array of " + Describe(o->elementType);
                    case Object::Kind::Class:
                        return "an object of class '" + graph.Info(*o).name + "'";
                }
                return "an object";
            }
        }
        return "an unknown value";
    }

    // The class object a reference leads to, when it is one of the given class.
    const Object* ClassObject(const Value& v, std::string_view name, std::string_view library) {
        // Null and primitive values end up as a null pointer here and are refused below. A caller
        // for which null is a legal value has to test for it before calling.
        const Object* o = v.kind == Value::Kind::Reference ? graph.Find(v.ref) : nullptr;
        if (!o || o->kind != Object::Kind::Class || graph.Info(*o).name != name ||
            graph.LibraryName(graph.Info(*o).libraryId) != library) {
            Fail("holds " + Describe(v) + ", expected an object of class '" + std::string(name) + "'");
            return nullptr;
        }
        return o;
    }

    // Checks only that the object is an array. Whether its elements have the right type is left to
    // ReadArrayElements.
    const Object* ArrayObject(const Value& v) {
        const Object* o = v.kind == Value::Kind::Reference ? graph.Find(v.ref) : nullptr;
        if (!o || o->kind != Object::Kind::Array) {
            Fail("holds " + Describe(v) + ", expected an array");
            return nullptr;
        }
        return o;
    }

    static std::size_t FindMember(const ClassInfo& info, std::string_view name, std::size_t hint) {
        // The hint is the position where the name is expected, which saves the search when the
        // stream has the members in the usual order. A wrong or too large hint only costs the
        // linear search; a missing name gives the largest size_t, which callers must test before
        // indexing.
        if (hint < info.memberNames.size() && info.memberNames[hint] == name) return hint;
        auto it = std::find(info.memberNames.begin(), info.memberNames.end(), name);
        return it == info.memberNames.end() ? static_cast<std::size_t>(-1)
                                            : static_cast<std::size_t>(it - info.memberNames.begin());
    }

private:
    std::string Here() const {
        std::string at(root_);
        for (const auto& seg : path_) {
            // Members are joined with a dot and indexes put in brackets: root UserData with the
            // segments _items, 2 and roomID gives UserData._items[2].roomID.
            at += seg.isIndex ? "[" + std::to_string(seg.index) + "]" : "." + std::string(seg.name);
        }
        return at;
    }

    struct Segment {
        std::string_view name;
        std::size_t index;
        bool isIndex;
    };
    std::string_view root_;
    std::vector<Segment> path_;
};

// The primary template has no body, so a field of an unsupported type stops the build. Each
// specialization supplies the same set: Type gives the declared member type and may write a
// library record, Write emits the value, Check compares a declared type, Read converts a value,
// Known collects class names, and IsNull tells whether an array element is written as null.
template <class T>
struct Codec;

// Field visitors see their argument as a reference, often a const one; without stripping that, no
// specialization would match.
template <class T>
using CodecOf = Codec<std::remove_cvref_t<T>>;

// --- primitives ---------------------------------------------------------------------------------------

template <class T, PrimitiveType P>
struct PrimitiveCodec {
    // Makes arrays of T use the primitive array record and not the array of class records.
    static constexpr bool kPrimitive = true;
    static constexpr PrimitiveType kType = P;

    static MemberType Type(Emitter&) { return {BinaryType::Primitive, P, {}, 0}; }
    // The derived Codec supplies ToRaw and FromRaw, so this base handles the type checks and the
    // derived class only the bits.
    static void Write(Emitter& e, const T& v) { e.Primitive(P, Codec<T>::ToRaw(v)); }
    static bool Check(Mapper& m, const MemberType& t) {
        if (t.binaryType == BinaryType::Primitive && t.primitiveType == P) return true;
        return m.Fail("declared as " + m.Describe(t) + ", expected " + PrimitiveName(P));
    }
    static bool Read(Mapper& m, const Value& v, T& out) {
        // Check has looked at the declaration; this looks at the value itself. On a mismatch out
        // is not touched.
        if (v.kind != Value::Kind::Primitive || v.type != P) {
            return m.Fail("holds " + m.Describe(v) + ", expected " + PrimitiveName(P));
        }
        out = Codec<T>::FromRaw(v.raw);
        return true;
    }
    static void Known(KnownClasses&) {}
    static bool IsNull(const T&) { return false; }
};

template <>
struct Codec<std::int32_t> : PrimitiveCodec<std::int32_t, PrimitiveType::Int32> {
    // QualifiedName tests for this constant, and the text becomes part of the name of a list of
    // this type.
    static constexpr std::string_view kSystemName = "System.Int32";
    // Goes through uint32_t so that the upper half stays zero, as Value::raw requires: -1 becomes
    // 0xFFFFFFFF, where a direct cast to 64 bits would set all the upper bits as well.
    static std::uint64_t ToRaw(std::int32_t v) { return static_cast<std::uint32_t>(v); }
    static std::int32_t FromRaw(std::uint64_t raw) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
    }
};

template <>
struct Codec<std::int64_t> : PrimitiveCodec<std::int64_t, PrimitiveType::Int64> {
    static constexpr std::string_view kSystemName = "System.Int64";
    static std::uint64_t ToRaw(std::int64_t v) { return static_cast<std::uint64_t>(v); }
    static std::int64_t FromRaw(std::uint64_t raw) { return static_cast<std::int64_t>(raw); }
};

template <>
struct Codec<bool> : PrimitiveCodec<bool, PrimitiveType::Boolean> {
    static constexpr std::string_view kSystemName = "System.Boolean";
    static std::uint64_t ToRaw(bool v) { return v ? 1 : 0; }
    // Accepts any non-zero value as true, while ToRaw writes only 0 or 1.
    static bool FromRaw(std::uint64_t raw) { return raw != 0; }
};

template <>
struct Codec<float> : PrimitiveCodec<float, PrimitiveType::Single> {
    static constexpr std::string_view kSystemName = "System.Single";
    // Stores the bit pattern and not a converted number: 1.0f becomes 0x3F800000.
    static std::uint64_t ToRaw(float v) { return std::bit_cast<std::uint32_t>(v); }
    static float FromRaw(std::uint64_t raw) { return std::bit_cast<float>(static_cast<std::uint32_t>(raw)); }
};

template <>
struct Codec<SaveDateTime> : PrimitiveCodec<SaveDateTime, PrimitiveType::DateTime> {
    static constexpr std::string_view kSystemName = "System.DateTime";
    // Out-of-range ticks are clamped so that a save never holds what its reader refuses.
    static std::uint64_t ToRaw(const SaveDateTime& v) {
        // The lower bound also keeps the sign bit clear: negative ticks would have their top bits
        // set and so overwrite the kind that shares the word.
        const std::int64_t ticks = std::clamp<std::int64_t>(v.Ticks, 0, SaveDateTime::MaxTicks);
        // Puts the kind into the top two bits. Ticks 5 with kind 2 give 0x8000000000000005, which
        // FromRaw splits into 5 and 2 again. The mask drops kind bits that do not fit.
        return static_cast<std::uint64_t>(ticks) | (static_cast<std::uint64_t>(v.Kind & 3u) << 62);
    }
    static SaveDateTime FromRaw(std::uint64_t raw) {
        return {static_cast<std::int64_t>(raw & 0x3FFF'FFFF'FFFF'FFFFull), static_cast<std::uint8_t>(raw >> 62)};
    }
};

// --- strings ------------------------------------------------------------------------------------------

template <>
struct Codec<std::string> {
    static constexpr bool kPrimitive = false;
    static constexpr std::string_view kSystemName = "System.String";

    static MemberType Type(Emitter&) { return {BinaryType::String, PrimitiveType::Int32, {}, 0}; }
    static void Write(Emitter& e, const std::string& v) { e.String(v); }
    static bool Check(Mapper& m, const MemberType& t) {
        if (t.binaryType == BinaryType::String) return true;
        return m.Fail("declared as " + m.Describe(t) + ", expected a string");
    }
    static bool Read(Mapper& m, const Value& v, std::string& out) {
        // Null and the empty string become the same here, and Write never emits a null, so a null
        // string that is loaded and saved again comes back as an empty one.
        if (v.kind == Value::Kind::Null) {
            out.clear();
            return true;
        }
        const Object* o = v.kind == Value::Kind::Reference ? m.graph.Find(v.ref) : nullptr;
        if (!o || o->kind != Object::Kind::String) return m.Fail("holds " + m.Describe(v) + ", expected a string");
        out = o->text;
        return true;
    }
    static void Known(KnownClasses&) {}
    static bool IsNull(const std::string&) { return false; }
};

// --- class types: shared checks -------------------------------------------------------------------------

inline bool CheckClassType(Mapper& m, const MemberType& t, std::string_view name, std::string_view library) {
    // Library ids are numbers local to one stream, so the library is compared by its name.
    if (t.binaryType == BinaryType::Class && t.className == name && m.graph.LibraryName(t.libraryId) == library) {
        return true;
    }
    return m.Fail("declared as " + m.Describe(t) + ", expected the class '" + std::string(name) + "' of library '" +
                  std::string(library) + "'");
}

// --- enumerations: value types, nested in place ------------------------------------------------------------

template <class E>
requires(Named<E>&& std::is_enum_v<E>) struct Codec<E> {
    // Although it holds a single Int32, an enumeration travels as a class record, so an array of
    // them takes the class branch of the array functions.
    static constexpr bool kPrimitive = false;

    static MemberType Type(Emitter& e) {
        // Asking for the library id writes the library record on first use. Type must therefore
        // run before the record that will contain this member type is begun.
        return {BinaryType::Class, PrimitiveType::Int32, std::string(SaveType<E>::Name),
                e.Library(SaveType<E>::Library)};
    }
    static void Write(Emitter& e, const E& v) {
        static constexpr std::string_view names[] = {"value__"};
        static const MemberType types[] = {{BinaryType::Primitive, PrimitiveType::Int32, {}, 0}};
        // Value types carry negative ids, taken from the same counter as the objects: when NewId
        // gives 7, this record is -7 and no object gets 7.
        const std::int32_t id = -e.NewId();
        // Names and types are passed each time; the emitter decides whether the full record or a
        // ClassWithId is due. The record goes straight into the stream, with no reference and
        // nothing queued.
        e.ClassRecord(id, SaveType<E>::Name, SaveType<E>::Library, names, types);
        // Widened through int32_t and uint32_t, so a negative enumerator keeps its 32-bit pattern
        // with a zero upper half.
        e.Primitive(PrimitiveType::Int32, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
    }
    static bool Check(Mapper& m, const MemberType& t) {
        return CheckClassType(m, t, SaveType<E>::Name, SaveType<E>::Library);
    }
    static bool Read(Mapper& m, const Value& v, E& out) {
        const Object* o = m.ClassObject(v, SaveType<E>::Name, SaveType<E>::Library);
        if (!o) return false;
        const ClassInfo& info = m.graph.Info(*o);
        const std::size_t i = Mapper::FindMember(info, "value__", 0);
        if (i == static_cast<std::size_t>(-1)) return m.Fail("an enumeration record without value__");
        std::int32_t value = 0;
        m.Push("value__");
        const bool ok =
            Codec<std::int32_t>::Check(m, info.memberTypes[i]) && Codec<std::int32_t>::Read(m, o->values[i], value);
        m.Pop();
        // Assigned only after both checks have passed, so a failed read leaves out as it was.
        if (ok) out = static_cast<E>(value);
        return ok;
    }
    static void Known(KnownClasses& k) { k.emplace(SaveType<E>::Name, SaveType<E>::Library); }
    static bool IsNull(const E&) { return false; }
};

// --- records: held by reference ------------------------------------------------------------------------

template <class R>
void WriteRecord(Emitter& e, const R& r, std::int32_t id) {
    using Info = SaveType<R>;
    // A later record of the same class refers to the first one's metadata, so names and types are
    // not collected again.
    if (e.HasClass(Info::Name)) {
        e.ClassRecord(id, Info::Name, Info::Library, {}, {});
    } else {
        // Library records have to be complete before the class record starts. For the same reason
        // the visit below gathers all member types first, since Type may write the libraries of
        // the members.
        e.Library(Info::Library);
        std::vector<std::string_view> names;
        std::vector<MemberType> types;
        R::VisitFields(
            [&](std::string_view name, const auto& field) {
                names.push_back(name);
                types.push_back(CodecOf<decltype(field)>::Type(e));
            },
            r);
        e.ClassRecord(id, Info::Name, Info::Library, names, types);
    }
    // A second pass writes the values. They carry no names, so VisitFields has to list the fields
    // in the same order on every call, or values end up under the wrong members.
    R::VisitFields([&](std::string_view, const auto& field) { CodecOf<decltype(field)>::Write(e, field); }, r);
}

template <class R>
bool ReadRecord(Mapper& m, const Object& o, R& out) {
    // The caller must have made sure that o is a class object of type R. Member i of the class has
    // its type in memberTypes[i] and its value in o.values[i].
    const ClassInfo& info = m.graph.Info(o);
    std::size_t hint = 0;
    bool ok = true;
    R::VisitFields(
        [&](std::string_view name, auto& field) {
            // VisitFields cannot be stopped half way, so after a failure the remaining fields are
            // passed over here.
            if (!ok) return;
            const std::size_t i = Mapper::FindMember(info, name, hint);
            if (i == static_cast<std::size_t>(-1)) return;  // written before the field existed: stays blank
            // The next field is expected right after this one. With stream members a, x, b and
            // fields a, b, the field b is tried at index 1, not matched there, and then found at 2
            // by the search.
            hint = i + 1;
            m.Push(name);
            using C = CodecOf<decltype(field)>;
            // The declaration is checked even when the value is null, so a null member of the
            // wrong class is still an error.
            ok = C::Check(m, info.memberTypes[i]) && C::Read(m, o.values[i], field);
            m.Pop();
        },
        out);
    return ok;
}

template <class R>
requires(Named<R>&& std::is_class_v<R>) struct Codec<R> {
    static constexpr bool kPrimitive = false;

    static MemberType Type(Emitter& e) {
        return {BinaryType::Class, PrimitiveType::Int32, std::string(SaveType<R>::Name),
                e.Library(SaveType<R>::Library)};
    }
    static void Write(Emitter& e, const R& r) {
        const std::int32_t id = e.NewId();
        e.Reference(id);
        // The body is written later so that the values of the referring record stay together. The
        // closure holds a reference to r and to the emitter: neither may move or go away before
        // Finish, and a list holding r must not be resized.
        e.Defer([&e, &r, id] { WriteRecord(e, r, id); });
    }
    static bool Check(Mapper& m, const MemberType& t) {
        return CheckClassType(m, t, SaveType<R>::Name, SaveType<R>::Library);
    }
    static bool Read(Mapper& m, const Value& v, R& out) {
        // Set first, so that a null value, or members the stream lacks, leave blanks and not what
        // out held before.
        out = BlankOf<R>();
        if (v.kind == Value::Kind::Null) return true;
        const Object* o = m.ClassObject(v, SaveType<R>::Name, SaveType<R>::Library);
        return o && ReadRecord(m, *o, out);
    }
    static void Known(KnownClasses& k) {
        // The name is entered before the fields are visited. A type met a second time stops here,
        // which also ends the recursion for a record that contains a list of itself.
        if (!k.emplace(SaveType<R>::Name, SaveType<R>::Library).second) return;
        // VisitFields needs an instance to visit; only the types of its fields matter here.
        const R blank = BlankOf<R>();
        R::VisitFields([&](std::string_view, const auto& field) { CodecOf<decltype(field)>::Known(k); }, blank);
    }
    static bool IsNull(const R&) { return false; }
};

// In the stream an optional looks like R itself; only a null value tells them apart. A null reads
// as an empty optional, where a plain R would read as its blank record.
template <class R>
struct Codec<std::optional<R>> {
    static constexpr bool kPrimitive = false;
    using Inner = Codec<R>;
    using Element = R;

    static MemberType Type(Emitter& e) { return Inner::Type(e); }
    static void Write(Emitter& e, const std::optional<R>& v) {
        if (v) {
            Inner::Write(e, *v);
        } else {
            e.Null();
        }
    }
    static bool Check(Mapper& m, const MemberType& t) { return Inner::Check(m, t); }
    static bool Read(Mapper& m, const Value& v, std::optional<R>& out) {
        if (v.kind == Value::Kind::Null) {
            out.reset();
            return true;
        }
        // Read into a local first, so out keeps its old state when the inner read fails.
        R r = BlankOf<R>();
        if (!Inner::Read(m, v, r)) return false;
        out = std::move(r);
        return true;
    }
    static void Known(KnownClasses& k) { Inner::Known(k); }
    static bool IsNull(const std::optional<R>& v) { return !v.has_value(); }
};

// --- arrays and lists ----------------------------------------------------------------------------------

// The assembly-qualified name of an element type, as it appears inside a generic list's name.
template <class T>
std::string QualifiedName() {
    // For int32_t the result is System.Int32, a comma and the core library's name; a record or
    // enumeration gives its own name and library instead.
    if constexpr (requires { Codec<T>::kSystemName; }) {
        return std::string(Codec<T>::kSystemName) + ", " + std::string(kCoreLibrary);
        // cppcheck-suppress identicalConditionAfterEarlyExit ; two different requirements
    } else if constexpr (requires { typename Codec<T>::Element; }) {
        return QualifiedName<typename Codec<T>::Element>();
    } else {
        return std::string(SaveType<T>::Name) + ", " + std::string(SaveType<T>::Library);
    }
}

// Strings are neither primitives nor class records: their arrays have a record and a declared type
// of their own.
template <class T>
constexpr bool kStringElement = std::is_same_v<T, std::string>;

// The declared type of a member that holds an array of T.
template <class T>
MemberType ArrayTypeOf(Emitter& e) {
    if constexpr (Codec<T>::kPrimitive) {
        return {BinaryType::PrimitiveArray, Codec<T>::kType, {}, 0};
    } else if constexpr (kStringElement<T>) {
        return {BinaryType::StringArray, PrimitiveType::Int32, {}, 0};
    } else {
        MemberType element = Codec<T>::Type(e);
        // An element class Foo is declared as Foo[] with the same library id; the binary type
        // stays Class.
        element.className += "[]";
        return element;
    }
}

template <class T>
bool CheckArrayType(Mapper& m, const MemberType& t) {
    if constexpr (Codec<T>::kPrimitive) {
        if (t.binaryType == BinaryType::PrimitiveArray && t.primitiveType == Codec<T>::kType) return true;
        return m.Fail("declared as " + m.Describe(t) + ", expected an array of " + PrimitiveName(Codec<T>::kType));
    } else if constexpr (kStringElement<T>) {
        if (t.binaryType == BinaryType::StringArray) return true;
        return m.Fail("declared as " + m.Describe(t) + ", expected an array of strings");
    } else {
        // The element class followed by "[]", in the element's library.
        if (t.binaryType == BinaryType::Class && t.className.size() > 2 && t.className.ends_with("[]")) {
            MemberType element = t;
            element.className.resize(t.className.size() - 2);
            return Codec<T>::Check(m, element);
        }
        return m.Fail("declared as " + m.Describe(t) + ", expected an array of class records");
    }
}

template <class T, class Range>
void WriteArrayObject(Emitter& e, const Range& items, std::int32_t id) {
    const std::size_t n = std::size(items);
    if constexpr (Codec<T>::kPrimitive) {
        e.ArraySinglePrimitive(id, n, Codec<T>::kType);
        for (const auto& item : items) Codec<T>::Write(e, item);
    } else if constexpr (kStringElement<T>) {
        e.ArraySingleString(id, n);
        for (const auto& item : items) e.String(item);
    } else {
        // The argument is evaluated before the call, so a library record that Type writes comes
        // out ahead of the array record. The length n counts the null elements too.
        e.BinaryArraySingle(id, n, Codec<T>::Type(e));
        std::size_t nulls = 0;
        for (const auto& item : items) {
            if (Codec<T>::IsNull(item)) {
                ++nulls;
                continue;
            }
            // Nulls are gathered into runs. For null, null, A, null the calls are Nulls(2), A,
            // Nulls(1). With no nulls pending the count is 0, which must write nothing.
            e.Nulls(nulls);
            nulls = 0;
            Codec<T>::Write(e, item);
        }
        // Writes the run at the end of the array; without it the stream would hold fewer elements
        // than the length promises.
        e.Nulls(nulls);
    }
}

// Reads the first count elements of an array object into add(element).
template <class T, class Add>
bool ReadArrayElements(Mapper& m, const Object& array, std::size_t count, Add&& add) {
    // A made-up path segment, so that a message about the array's own element type differs from
    // one about the member's declaration.
    m.Push("<elements>");
    const bool typeOk = Codec<T>::Check(m, array.elementType);
    m.Pop();
    if (!typeOk) return false;
    // The caller guarantees that count is no larger than the number of values; there is no bounds
    // check here.
    for (std::size_t i = 0; i < count; ++i) {
        T element{};
        m.PushIndex(i);
        const bool ok = Codec<T>::Read(m, array.values[i], element);
        m.Pop();
        if (!ok) return false;
        add(std::move(element));
    }
    return true;
}

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
    // Known below registers no class, so the classes of record elements would be missing from the
    // list the parser accepts.
    static_assert(Codec<T>::kPrimitive || kStringElement<T>, "fixed arrays hold primitives or strings");
    static constexpr bool kPrimitive = false;

    static MemberType Type(Emitter& e) { return ArrayTypeOf<T>(e); }
    static void Write(Emitter& e, const std::array<T, N>& a) {
        const std::int32_t id = e.NewId();
        e.Reference(id);
        // Holds the array by reference, so it must stay in place until Finish, as with records.
        e.Defer([&e, &a, id] { WriteArrayObject<T>(e, a, id); });
    }
    static bool Check(Mapper& m, const MemberType& t) { return CheckArrayType<T>(m, t); }
    static bool Read(Mapper& m, const Value& v, std::array<T, N>& out) {
        // Blanks all N elements first, since a shorter array overwrites only the front.
        out = {};
        if (v.kind == Value::Kind::Null) return true;  // written before the field existed
        const Object* o = m.ArrayObject(v);
        if (!o) return false;
        // With N = 5, a stream array of 3 fills the first three and leaves two blank, while one of
        // 7 is read up to the fifth element. Both cases are noted and count as success.
        const std::size_t count = std::min(o->values.size(), N);
        if (o->values.size() != N) {
            // Refusing the record would cost the player the whole save for one counter.
            m.Note("an array of " + std::to_string(o->values.size()) + " elements, expected " + std::to_string(N) +
                   (o->values.size() > N ? "; the elements past " + std::to_string(N) + " are dropped"
                                         : "; the missing ones read as blank"));
        }
        std::size_t i = 0;
        return ReadArrayElements<T>(m, *o, count, [&](T&& element) { out[i++] = std::move(element); });
    }
    static void Known(KnownClasses&) {}
    static bool IsNull(const std::array<T, N>&) { return false; }
};

template <class T>
struct Codec<std::vector<T>> {
    static constexpr bool kPrimitive = false;

    static const std::string& ListName() {
        // Built once for each T and kept for the life of the program, so views of it stay valid.
        static const std::string name = "System.Collections.Generic.List`1[[" + QualifiedName<T>() + "]]";
        return name;
    }

    static MemberType Type(Emitter&) { return {BinaryType::SystemClass, PrimitiveType::Int32, ListName(), 0}; }
    static void Write(Emitter& e, const std::vector<T>& v) {
        const std::int32_t id = e.NewId();
        e.Reference(id);
        e.Defer([&e, &v, id] { WriteList(e, v, id); });
    }
    static void WriteList(Emitter& e, const std::vector<T>& v, std::int32_t id) {
        // Core classes have no library, hence the empty library argument here and below.
        if (e.HasClass(ListName())) {
            e.ClassRecord(id, ListName(), {}, {}, {});
        } else {
            static constexpr std::string_view names[] = {"_items", "_size", "_version"};
            // Must be built before ClassRecord is called, since ArrayTypeOf may write the library
            // record of the element class.
            const MemberType types[] = {ArrayTypeOf<T>(e), Codec<std::int32_t>::Type(e), Codec<std::int32_t>::Type(e)};
            e.ClassRecord(id, ListName(), {}, names, types);
        }
        // An empty list also gets its own array, of length 0, and not a null. The array is exactly
        // as long as the list, with no spare capacity.
        const std::int32_t items = e.NewId();
        e.Reference(items);
        e.Defer([&e, &v, items] { WriteArrayObject<T>(e, v, items); });
        e.Primitive(PrimitiveType::Int32, static_cast<std::uint32_t>(v.size()));
        e.Primitive(PrimitiveType::Int32, 0);  // _version: a change counter nobody reads back
    }
    static bool Check(Mapper& m, const MemberType& t) {
        // The name includes the element type, so a list of another element type is refused here
        // already.
        if (t.binaryType == BinaryType::SystemClass && t.className == ListName()) return true;
        return m.Fail("declared as " + m.Describe(t) + ", expected the core class '" + ListName() + "'");
    }
    static bool Read(Mapper& m, const Value& v, std::vector<T>& out) {
        out.clear();
        if (v.kind == Value::Kind::Null) return true;  // a list an older version never made reads as empty
        // The empty library matches because LibraryName gives an empty text for core classes.
        const Object* o = m.ClassObject(v, ListName(), {});
        if (!o) return false;
        const ClassInfo& info = m.graph.Info(*o);
        std::int32_t size = 0;
        // The hints 1 and 0 are the positions WriteList uses. When _size is absent, size stays 0
        // and the list reads as empty.
        const std::size_t sizeAt = Mapper::FindMember(info, "_size", 1);
        if (sizeAt != static_cast<std::size_t>(-1)) {
            m.Push("_size");
            const bool ok = Codec<std::int32_t>::Check(m, info.memberTypes[sizeAt]) &&
                            Codec<std::int32_t>::Read(m, o->values[sizeAt], size);
            m.Pop();
            if (!ok) return false;
        }
        const std::size_t itemsAt = Mapper::FindMember(info, "_items", 0);
        m.Push("_items");
        const bool ok = ReadItems(m, *o, info, itemsAt, size, out);
        m.Pop();
        return ok;
    }
    static void Known(KnownClasses& k) {
        // The list class itself has to be accepted as well as the classes its elements need.
        k.emplace(ListName(), "");
        Codec<T>::Known(k);
    }
    static bool IsNull(const std::vector<T>&) { return false; }

private:
    static bool ReadItems(Mapper& m, const Object& list, const ClassInfo& info, std::size_t itemsAt, std::int32_t size,
                          std::vector<T>& out) {
        // Must come before the cast to size_t below, which would turn -1 into a huge count.
        if (size < 0) return m.Fail("the list's _size is " + std::to_string(size));
        // The test for a missing member comes first because itemsAt is not a valid index then. No
        // array is acceptable only for a list that claims no elements.
        if (itemsAt == static_cast<std::size_t>(-1) || list.values[itemsAt].kind == Value::Kind::Null) {
            if (size == 0) return true;
            return m.Fail("no backing array for a _size of " + std::to_string(size));
        }
        if (!CheckArrayType<T>(m, info.memberTypes[itemsAt])) return false;
        const Object* array = m.ArrayObject(list.values[itemsAt]);
        if (!array) return false;
        const auto count = static_cast<std::size_t>(size);
        // The backing array may be longer than the list, as a list keeps spare capacity: 4
        // elements with _size 3 read as 3. A larger _size is refused, which also bounds the
        // reserve below by what was really parsed.
        if (count > array->values.size()) {
            return m.Fail("_size " + std::to_string(size) + " is more than the " +
                          std::to_string(array->values.size()) + " elements of the backing array");
        }
        out.reserve(count);
        return ReadArrayElements<T>(m, *array, count, [&](T&& element) { out.push_back(std::move(element)); });
    }
};

// --- whole streams ---------------------------------------------------------------------------------------

template <class R>
std::vector<std::uint8_t> Encode(const R& record) {
    Emitter e;
    // The root takes the fixed id 1 and is written at once; NewId starts at 2, so the two never
    // clash. Finish then writes what was queued while record is still alive.
    WriteRecord(e, record, Emitter::RootId);
    return e.Finish();
}

template <class R>
const KnownClasses& KnownClassesOf() {
    // Depends only on the type, so it is worked out on the first call for R and shared by later
    // ones.
    static const KnownClasses known = [] {
        KnownClasses k;
        Codec<R>::Known(k);
        return k;
    }();
    return known;
}

// Reads a stream whose root must be an R. Never throws; on failure out is left as it was. What was
// read other than it stood (an array of another length) is added to `notes`, each naming its member.
template <class R>
SaveStatus Decode(std::span<const std::uint8_t> bytes, R& out, std::vector<std::string>* notes = nullptr) {
    try {
        Graph graph;
        if (std::string error = Parse(bytes, KnownClassesOf<R>(), SaveType<R>::Name, graph); !error.empty()) {
            return SaveStatus::Fail(error);
        }
        const Object* root = graph.Find(graph.rootId);
        const std::string_view name = SaveType<R>::Name;
        if (root->kind != Object::Kind::Class || graph.Info(*root).name != name ||
            graph.LibraryName(graph.Info(*root).libraryId) != SaveType<R>::Library) {
            const std::string found =
                root->kind == Object::Kind::Class ? "'" + graph.Info(*root).name + "'" : "not a class record";
            return SaveStatus::Fail("the root object is " + found + ", expected '" + std::string(name) + "'");
        }
        Mapper m(graph, name);
        // Filled apart from out, so that an error half way through leaves the caller's record
        // alone.
        R record = BlankOf<R>();
        if (!ReadRecord(m, *root, record)) return SaveStatus::Fail(m.error);
        out = std::move(record);
        if (notes) notes->insert(notes->end(), m.notes.begin(), m.notes.end());
        return {};
    } catch (const std::exception& e) {
        // Turns an exception, such as a failed allocation during reading, into an ordinary failure
        // status.
        return SaveStatus::Fail(std::string("reading the stream failed: ") + e.what());
    }
}

}  // namespace fh::nrbf
