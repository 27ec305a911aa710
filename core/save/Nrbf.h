#pragma once
// Reader and writer of the published binary object-graph format [MS-NRBF], as far as our save files
// need it. The reader treats its input as hostile: it accepts only the class records the caller knows,
// bounds every length and count by what the input can hold, refuses unknown record types, dangling and
// cyclic references, and reports every problem as a text instead of throwing.
//
// Typed records are mapped onto it in NrbfMapping.h; the names our files use are in SaveFormat.h.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fh::nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryArrayType : std::uint8_t { Single = 0, Jagged = 1, Rectangular = 2 };

std::string RecordName(std::uint8_t recordType);
std::string BinaryTypeName(BinaryType type);
std::string PrimitiveName(PrimitiveType type);

// The type of a member (or of an array's elements) with its additional information.
struct MemberType {
    BinaryType binaryType = BinaryType::Primitive;
    PrimitiveType primitiveType = PrimitiveType::Int32;  // Primitive and PrimitiveArray
    std::string className;                               // SystemClass and Class
    std::int32_t libraryId = 0;                          // Class

    bool operator==(const MemberType&) const = default;
};

// A member or array element as read: null, a primitive (its little-endian bits, zero-extended; a
// date-time is ticks | kind << 62; a decimal keeps no value) or a reference to an object of the graph.
struct Value {
    enum class Kind : std::uint8_t { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::Null;
    std::uint64_t raw = 0;
    std::int32_t ref = 0;
};

// The metadata of a class record; ClassWithId records share the one of an earlier object.
struct ClassInfo {
    std::string name;
    std::int32_t libraryId = 0;  // 0: a class of the core library
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;
};

struct Object {
    enum class Kind : std::uint8_t { Class, String, Array };
    Kind kind = Kind::Class;
    RecordType record = RecordType::ClassWithMembersAndTypes;
    std::size_t classInfo = 0;  // Class: index into Graph::classes
    std::string text;           // String
    MemberType elementType;     // Array
    std::vector<Value> values;  // Class: member values in member order; Array: the elements
};

struct Graph {
    std::int32_t rootId = 0;
    std::unordered_map<std::int32_t, std::string> libraries;
    std::vector<ClassInfo> classes;
    std::unordered_map<std::int32_t, Object> objects;

    const Object* Find(std::int32_t id) const;
    const ClassInfo& Info(const Object& object) const { return classes[object.classInfo]; }
    // The library's name, or "" for a class of the core library (and for an unknown id).
    std::string_view LibraryName(std::int32_t libraryId) const;
};

// The class records a stream may hold: full type name -> library name ("" for the core library).
using KnownClasses = std::unordered_map<std::string, std::string>;

// Reads a whole stream (header to MessageEnd, nothing after it) whose root object must be a class
// record of rootClass. Empty on success, else what is wrong and where. Never throws.
std::string Parse(std::span<const std::uint8_t> bytes, const KnownClasses& known, std::string_view rootClass,
                  Graph& out);

// Writes a stream the way the format's standard writer lays it out: the root first, objects held by
// reference queued and written after the object that refers to them, value types (enumerations)
// nested in place with negative ids, strings in place, libraries just before their first use, full
// member metadata on the first record of each class and ClassWithId records for the later ones.
class Emitter final {
public:
    Emitter();  // writes the header; the root is object 1
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    static constexpr std::int32_t RootId = 1;
    std::int32_t NewId() { return nextId_++; }

    // The id of a library, writing its BinaryLibrary record the first time.
    std::int32_t Library(std::string_view name);

    // The class record of an object: the full record the first time the class is written (system
    // class when library is empty), a ClassWithId after that. The member values follow.
    void ClassRecord(std::int32_t id, std::string_view name, std::string_view library,
                     std::span<const std::string_view> memberNames, std::span<const MemberType> memberTypes);
    bool HasClass(std::string_view name) const { return classIds_.contains(std::string(name)); }

    void Primitive(PrimitiveType type, std::uint64_t raw);
    void String(std::string_view text);  // a BinaryObjectString, or a reference to an equal one
    void Reference(std::int32_t id);
    void Null();
    void Nulls(std::size_t count);  // a run of null array elements

    void ArraySinglePrimitive(std::int32_t id, std::size_t length, PrimitiveType type);
    void ArraySingleString(std::int32_t id, std::size_t length);
    void BinaryArraySingle(std::int32_t id, std::size_t length, const MemberType& elementType);

    // Queues the writing of an object that has been referred to.
    void Defer(std::function<void()> write) { queue_.push_back(std::move(write)); }

    // Writes the queued objects and the message end; the emitter is spent afterwards.
    std::vector<std::uint8_t> Finish();

private:
    void Byte(std::uint8_t b) { out_.push_back(b); }
    void Int32(std::int32_t v);
    void Lps(std::string_view text);
    void TypeInfo(const MemberType& type);

    std::vector<std::uint8_t> out_;
    std::int32_t nextId_ = RootId + 1;
    std::unordered_map<std::string, std::int32_t> libraries_;
    std::unordered_map<std::string, std::int32_t> classIds_;
    std::unordered_map<std::string, std::int32_t> strings_;
    std::deque<std::function<void()>> queue_;
};

std::size_t PrimitiveSize(PrimitiveType type);  // fixed byte size, 0 for Char, Decimal, Null and String

}  // namespace fh::nrbf
