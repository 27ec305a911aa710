/*
 * Reads and writes a stream of typed records, each opened by a type byte, that holds a graph of
 * objects known by ids. Parse runs a Parser in three steps: the header, the records up to
 * MessageEnd, then a check of the finished graph. The first failure stops it, and the caller gets
 * an error text and an empty graph. Nested objects are stored flat in the graph and leave a
 * reference in their place. Emitter goes the other way: its calls append records in the order they
 * are made, and Finish runs the queued writers and closes the stream.
 */
#include "core/save/Nrbf.h"

#include <algorithm>
#include <exception>
#include <new>
#include <unordered_set>
#include <utility>

#include "core/save/SaveDateTime.h"

namespace fh::nrbf {

// Takes the raw byte because error messages have to name types that were never checked. A byte
// outside the enumeration passes the switch: 200 gives "unknown record type 200".
std::string RecordName(std::uint8_t recordType) {
    switch (static_cast<RecordType>(recordType)) {
        case RecordType::SerializedStreamHeader:
            return "SerializationHeaderRecord";
        case RecordType::ClassWithId:
            return "ClassWithId";
        case RecordType::SystemClassWithMembers:
            return "SystemClassWithMembers";
        case RecordType::ClassWithMembers:
            return "ClassWithMembers";
        case RecordType::SystemClassWithMembersAndTypes:
            return "SystemClassWithMembersAndTypes";
        case RecordType::ClassWithMembersAndTypes:
            return "ClassWithMembersAndTypes";
        case RecordType::BinaryObjectString:
            return "BinaryObjectString";
        case RecordType::BinaryArray:
            return "BinaryArray";
        case RecordType::MemberPrimitiveTyped:
            return "MemberPrimitiveTyped";
        case RecordType::MemberReference:
            return "MemberReference";
        case RecordType::ObjectNull:
            return "ObjectNull";
        case RecordType::MessageEnd:
            return "MessageEnd";
        case RecordType::BinaryLibrary:
            return "BinaryLibrary";
        case RecordType::ObjectNullMultiple256:
            return "ObjectNullMultiple256";
        case RecordType::ObjectNullMultiple:
            return "ObjectNullMultiple";
        case RecordType::ArraySinglePrimitive:
            return "ArraySinglePrimitive";
        case RecordType::ArraySingleObject:
            return "ArraySingleObject";
        case RecordType::ArraySingleString:
            return "ArraySingleString";
        case RecordType::MethodCall:
            return "MethodCall";
        case RecordType::MethodReturn:
            return "MethodReturn";
    }
    return "unknown record type " + std::to_string(recordType);
}

// Safe to call with a value cast from an unchecked byte, which gives its number instead of a name.
std::string BinaryTypeName(BinaryType type) {
    switch (type) {
        case BinaryType::Primitive:
            return "Primitive";
        case BinaryType::String:
            return "String";
        case BinaryType::Object:
            return "Object";
        case BinaryType::SystemClass:
            return "SystemClass";
        case BinaryType::Class:
            return "Class";
        case BinaryType::ObjectArray:
            return "ObjectArray";
        case BinaryType::StringArray:
            return "StringArray";
        case BinaryType::PrimitiveArray:
            return "PrimitiveArray";
    }
    return "binary type " + std::to_string(static_cast<int>(type));
}

std::string PrimitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Char:
            return "Char";
        case PrimitiveType::Decimal:
            return "Decimal";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
        case PrimitiveType::Null:
            return "Null";
        case PrimitiveType::String:
            return "String";
    }
    return "primitive type " + std::to_string(static_cast<int>(type));
}

// 0 means that there is no fixed size: a Char takes one to three bytes, a Decimal is a text, and
// Null and String are no plain values. Primitive handles the first two itself, and ArrayBody
// counts an element of them as at least one byte.
std::size_t PrimitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;
    }
}

// The pointer leads into the graph's own map, so it must not be used after the graph is cleared or
// the object removed.
const Object* Graph::Find(std::int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

// An unknown id gives an empty name. ClassWithTypes relies on this for classes without a library,
// and Library refuses ids below 1, so no defined library can be taken for "none".
std::string_view Graph::LibraryName(std::int32_t libraryId) const {
    auto it = libraries.find(libraryId);
    return it == libraries.end() ? std::string_view() : std::string_view(it->second);
}

// ---------------------------------------------------------------------------------------------------
// Reading

namespace {

constexpr int kMaxDepth = 32;  // our records nest four deep; anything far beyond is hostile
// 65,536 members, tested before the lists of names and types are sized.
constexpr std::int64_t kMaxMembers = 1 << 16;
// About 16.8 million elements for one array; elementBudget_ sets the tighter limit for all but
// very large inputs.
constexpr std::int64_t kMaxArrayLength = 1 << 24;

// Codes 1 to 16 without 4, which the format leaves unused. Null (17) and String (18) are left out
// because no plain value can have them.
bool IsValuePrimitive(std::uint8_t code) { return code >= 1 && code <= 16 && code != 4; }

// Reads one stream from front to back with a single cursor, pos_. A reading method returns false
// once something has failed, with the reason already in error_, and its callers hand that false
// straight up. It refers to the input, the class list and the graph without owning them, so they
// must outlive it; Parse makes a new one for each call.
class Parser {
public:
    Parser(std::span<const std::uint8_t> data, const KnownClasses& known, std::string_view rootClass, Graph& graph)
        // A run of nulls costs a few bytes for any number of elements, so the elements of all arrays
        // together are bounded by the input's size (with room for small streams).
        : data_(data),
          known_(known),
          rootClass_(rootClass),
          g_(graph),
          elementBudget_(static_cast<std::int64_t>(data.size()) + 1024) {}

    std::string Run() {
        // The order matters: Records needs the root id that Header stores, and Validate needs
        // every object to be in the graph.
        if (!Header() || !Records() || !Validate()) return error_.empty() ? "unreadable stream" : error_;
        return {};
    }

private:
    // --- errors -------------------------------------------------------------------------------------
    bool Fail(const std::string& what) {
        // The first error wins, so a later Fail on the way up cannot hide the cause. The cursor
        // already stands behind the bytes taken: a wrong first byte of the stream is reported "at
        // byte 1".
        if (error_.empty()) error_ = "at byte " + std::to_string(pos_) + ", " + what;
        return false;
    }
    // For faults found after the whole stream was read, when a byte position would say nothing.
    bool FailGraph(const std::string& what) {
        if (error_.empty()) error_ = what;
        return false;
    }
    // Called while a failure travels outwards, so the places are listed from the innermost member
    // or element to the outermost. Returns false so that a caller can return it directly.
    bool Context(const std::string& where) {
        error_ += " (" + where + ")";
        return false;
    }

    // --- bytes --------------------------------------------------------------------------------------
    std::size_t Remaining() const { return data_.size() - pos_; }
    // Every read asks here, or compares with Remaining() itself, before pos_ moves; therefore the
    // subtraction in Remaining() cannot wrap around.
    bool Need(std::size_t n, const char* what) {
        if (Remaining() < n) return Fail(std::string("the stream ends inside ") + what);
        return true;
    }
    bool U8(std::uint8_t& v, const char* what) {
        if (!Need(1, what)) return false;
        v = data_[pos_++];
        return true;
    }
    bool Bits(std::size_t n, std::uint64_t& v, const char* what) {
        if (!Need(n, what)) return false;
        v = 0;
        // Least significant byte first, for n up to 8: the bytes 2C 01 00 00 give 0x012C = 300.
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
        pos_ += n;
        return true;
    }
    bool I32(std::int32_t& v, const char* what) {
        std::uint64_t bits = 0;
        if (!Bits(4, bits, what)) return false;
        // Goes through the unsigned type to keep the bit pattern: FF FF FF FF becomes -1.
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        return true;
    }
    // LengthPrefixedString: a 7-bit encoded length (at most five bytes, below 2^31), then UTF-8 bytes.
    bool Lps(std::string& s, const char* what) {
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b = 0;
            if (!U8(b, what)) return false;
            // Four bytes carry 28 bits, so the fifth may add only three. A continuation bit in it
            // also exceeds 0x07, which is what ends the loop after five bytes at the latest.
            if (i == 4 && b > 0x07) return Fail(std::string("the length of ") + what + " is not a valid 31-bit count");
            // The low seven bits come first: AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
            length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Compared with the bytes left before the string is filled, so a false length cannot cause
        // a large allocation.
        if (length > Remaining()) {
            return Fail(std::string("the length ") + std::to_string(length) + " of " + what + " is more than the " +
                        std::to_string(Remaining()) + " bytes left");
        }
        s.assign(reinterpret_cast<const char*>(data_.data() + pos_), length);
        pos_ += length;
        return true;
    }

    // --- the stream ---------------------------------------------------------------------------------
    bool Header() {
        std::uint8_t type = 0;
        if (!U8(type, "the header")) return false;
        if (type != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
            return Fail("the stream does not start with a SerializationHeaderRecord (found " + RecordName(type) + ")");
        }
        std::int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
        // The header id is read only to get past it; nothing uses it.
        if (!I32(rootId, "the header") || !I32(headerId, "the header") || !I32(major, "the header") ||
            !I32(minor, "the header")) {
            return false;
        }
        if (major != 1 || minor != 0) {
            return Fail("SerializationHeaderRecord: format version " + std::to_string(major) + "." +
                        std::to_string(minor) + " is not 1.0");
        }
        // ObjectId refuses 0 for every object, so a root with this id could never be found.
        if (rootId == 0) return Fail("SerializationHeaderRecord: root id 0");
        // Must be stored before the records are read, because RootIs compares each class object
        // with it as soon as the class name is known.
        g_.rootId = rootId;
        return true;
    }

    bool Records() {
        for (;;) {
            if (Remaining() == 0) return Fail("the stream ends without MessageEnd");
            const std::uint8_t type = data_[pos_++];
            switch (static_cast<RecordType>(type)) {
                case RecordType::BinaryLibrary:
                    if (!Library()) return false;
                    break;
                case RecordType::MessageEnd:
                    // MessageEnd has to be the last byte of the input; anything after it makes the
                    // whole stream invalid.
                    if (Remaining() != 0) {
                        return Fail(std::to_string(Remaining()) + " bytes follow MessageEnd");
                    }
                    return true;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: {
                    // The id is not needed at this level, since ObjectRecord has already put the
                    // object into the graph.
                    std::int32_t id = 0;
                    if (!ObjectRecord(type, id)) return false;
                    break;
                }
                // These two class records give member names without types, so the parser could not
                // tell how to read the values that follow.
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::MethodCall:
                case RecordType::MethodReturn:
                    return Fail(RecordName(type) + " records are not supported");
                default:
                    // ObjectNull and MemberReference also land here: they mean something only as a
                    // member or an element.
                    return Fail(RecordName(type) + " where an object record belongs");
            }
        }
    }

    bool Library() {
        std::int32_t id = 0;
        std::string name;
        if (!I32(id, "BinaryLibrary") || !Lps(name, "the library name")) return false;
        // Ids below 1 are refused so that 0 stays free to mean that a class has no library.
        if (id <= 0) return Fail("BinaryLibrary: library id " + std::to_string(id));
        // emplace does not overwrite, so a second definition is noticed and the first one stays.
        if (!g_.libraries.emplace(id, std::move(name)).second) {
            return Fail("BinaryLibrary: library id " + std::to_string(id) + " is defined twice");
        }
        return true;
    }

    bool LibraryKnown(std::int32_t id, const std::string& user) {
        // Libraries must be defined before they are used, so this is checked at once, whereas
        // references between objects may point forward and wait for Validate.
        if (!g_.libraries.contains(id)) {
            return Fail(user + " names library " + std::to_string(id) + ", which no BinaryLibrary before it defines");
        }
        return true;
    }

    // One record that stands for a value: a member of a class or an element of an array. nullRun is
    // given in arrays, where the null-run records may stand for several elements.
    bool ValueRecord(Value& out, std::uint32_t* nullRun) {
        for (;;) {
            std::uint8_t type = 0;
            if (!U8(type, "a value record")) return false;
            switch (static_cast<RecordType>(type)) {
                // A library definition may stand in front of the value that first needs it. It is
                // taken in, and the loop goes on to the value itself.
                case RecordType::BinaryLibrary:
                    if (!Library()) return false;
                    continue;
                case RecordType::ObjectNull:
                    out = Value{};
                    return true;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    // ClassObject passes no nullRun, because a run would cover several members
                    // while the caller expects a single value.
                    if (!nullRun) return Fail(RecordName(type) + " outside an array");
                    std::uint32_t count = 0;
                    if (type == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256)) {
                        std::uint8_t c = 0;
                        if (!U8(c, "ObjectNullMultiple256")) return false;
                        count = c;
                    } else {
                        std::int32_t c = 0;
                        if (!I32(c, "ObjectNullMultiple")) return false;
                        if (c < 0) return Fail("ObjectNullMultiple: negative count " + std::to_string(c));
                        count = static_cast<std::uint32_t>(c);
                    }
                    // ArrayBody takes a run of 0 to mean an ordinary element, so a count of 0
                    // would be stored as one null.
                    if (count == 0) return Fail(RecordName(type) + " with a count of 0");
                    out = Value{};
                    *nullRun = count;
                    return true;
                }
                case RecordType::MemberReference: {
                    std::int32_t id = 0;
                    if (!I32(id, "MemberReference")) return false;
                    if (id == 0) return Fail("MemberReference to object 0");
                    // The target may come later in the stream, so only Validate can tell whether
                    // it exists.
                    out = Value{Value::Kind::Reference, PrimitiveType::Null, 0, id};
                    return true;
                }
                case RecordType::MemberPrimitiveTyped: {
                    std::uint8_t prim = 0;
                    if (!U8(prim, "MemberPrimitiveTyped")) return false;
                    // The type stands in the stream here, unlike that of a member declared
                    // Primitive, so it has to be checked before it is used.
                    if (!IsValuePrimitive(prim)) {
                        return Fail("MemberPrimitiveTyped of " + PrimitiveName(static_cast<PrimitiveType>(prim)));
                    }
                    return Primitive(static_cast<PrimitiveType>(prim), out);
                }
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: {
                    // The nested object goes into the graph under its id and only a reference is
                    // kept here, so a reader of the graph sees no difference between an object
                    // written in place and one referred to by MemberReference.
                    std::int32_t id = 0;
                    if (!ObjectRecord(type, id)) return false;
                    out = Value{Value::Kind::Reference, PrimitiveType::Null, 0, id};
                    return true;
                }
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::MethodCall:
                case RecordType::MethodReturn:
                    return Fail(RecordName(type) + " records are not supported");
                default:
                    return Fail(RecordName(type) + " where a value belongs");
            }
        }
    }

    bool Primitive(PrimitiveType type, Value& v) {
        // raw takes the bits as they stand in the stream, without sign extension: an Int16 of -1
        // is stored as 0xFFFF, and a Single as its 32-bit pattern. Whoever reads the value has to
        // convert it by its type.
        v = Value{Value::Kind::Primitive, type, 0, 0};
        const std::string name = PrimitiveName(type);
        switch (type) {
            case PrimitiveType::Boolean: {
                std::uint8_t b = 0;
                if (!U8(b, "a Boolean")) return false;
                if (b > 1) return Fail("a Boolean byte of " + std::to_string(b));
                v.raw = b;
                return true;
            }
            case PrimitiveType::Char: {
                // One UTF-8 encoded character of the basic plane.
                std::uint8_t b0 = 0;
                if (!U8(b0, "a Char")) return false;
                // The number of continuation bytes, or -1 for a byte that cannot begin a character
                // here. Four-byte forms are refused because such a character does not fit one
                // UTF-16 unit.
                int extra = b0 < 0x80 ? 0 : (b0 >= 0xC2 && b0 <= 0xDF) ? 1 : (b0 >= 0xE0 && b0 <= 0xEF) ? 2 : -1;
                if (extra < 0) return Fail("a Char that is not UTF-8 of the basic plane");
                std::uint32_t cp = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1Fu) : (b0 & 0x0Fu);
                for (int i = 0; i < extra; ++i) {
                    std::uint8_t b = 0;
                    if (!U8(b, "a Char")) return false;
                    if ((b & 0xC0) != 0x80) return Fail("a Char that is not UTF-8");
                    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82
                    // and ends as 0x20AC, the euro sign.
                    cp = (cp << 6) | (b & 0x3Fu);
                }
                // Refuses three-byte forms of characters that fit into two bytes, and surrogate
                // halves. Overlong two-byte forms have already failed, because 0xC0 and 0xC1 are
                // not accepted as first bytes.
                if ((extra == 2 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF))
                    return Fail("a Char that is not UTF-8");
                v.raw = cp;
                return true;
            }
            case PrimitiveType::Decimal: {
                std::string text;  // kept as nothing: no record of ours holds one
                // Read only to move the cursor past it; raw stays 0.
                return Lps(text, "a Decimal");
            }
            case PrimitiveType::DateTime: {
                if (!Bits(8, v.raw, "a DateTime")) return false;
                // The upper two bits hold the kind of the date and the lower 62 the ticks. Only
                // the ticks are checked, and raw keeps both.
                const auto ticks = static_cast<std::int64_t>(v.raw & 0x3FFF'FFFF'FFFF'FFFFull);
                if (ticks > SaveDateTime::MaxTicks) return Fail("a DateTime of " + std::to_string(ticks) + " ticks");
                return true;
            }
            default: {
                const std::size_t size = PrimitiveSize(type);
                if (size == 0) return Fail(name + " is not a primitive value type");
                return Bits(size, v.raw, name.c_str());
            }
        }
    }

    bool MemberTypeInfo(std::size_t count, std::vector<MemberType>& types, const std::string& owner) {
        // The stream gives the type bytes of all members first and only then the extra data of
        // those that need it, hence two loops. Members of Int32, String and Boolean are written as
        // 0 1 0, followed by 8 1: the String adds nothing.
        types.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t b = 0;
            if (!U8(b, "the member types")) return false;
            // PrimitiveArray has the highest code, so this one test keeps the cast below within
            // the enumeration.
            if (b > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
                return Fail(owner + ": binary type " + std::to_string(b) + " of member " + std::to_string(i));
            }
            types[i].binaryType = static_cast<BinaryType>(b);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!AdditionalInfo(types[i], owner)) return false;
        }
        return true;
    }

    bool AdditionalInfo(MemberType& t, const std::string& owner) {
        switch (t.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                std::uint8_t prim = 0;
                if (!U8(prim, "a member type")) return false;
                if (!IsValuePrimitive(prim)) {
                    return Fail(owner + ": " + BinaryTypeName(t.binaryType) + " of " +
                                PrimitiveName(static_cast<PrimitiveType>(prim)));
                }
                t.primitiveType = static_cast<PrimitiveType>(prim);
                return true;
            }
            case BinaryType::SystemClass:
                return Lps(t.className, "a class name");
            case BinaryType::Class:
                // A class type is a name followed by a library id, and that library must already
                // be defined.
                return Lps(t.className, "a class name") && I32(t.libraryId, "a class type") &&
                       LibraryKnown(t.libraryId, owner + ": member type " + t.className);
            // String, Object and the arrays of these carry no extra data, so no byte may be read
            // for them.
            default:
                return true;
        }
    }

    bool Define(std::int32_t id, Object&& object, const std::string& what) {
        // ObjectId has already looked for the id, but an object is stored only once its contents
        // are read, and a nested object may have taken the same id in between. This second test
        // catches that.
        if (!g_.objects.emplace(id, std::move(object)).second) {
            return Fail(what + ": object id " + std::to_string(id) + " is used twice");
        }
        return true;
    }

    bool ObjectRecord(std::uint8_t type, std::int32_t& id) {
        // Nested records recurse through ObjectRecord, ClassObject or ArrayBody, and ValueRecord,
        // so this limit bounds the call stack: 32 open records pass and the next one fails. A
        // failure ends the parse, so depth_ need not be restored on that path.
        if (++depth_ > kMaxDepth) return Fail("records nested more than " + std::to_string(kMaxDepth) + " deep");
        const bool ok = ObjectRecordBody(static_cast<RecordType>(type), id);
        --depth_;
        return ok;
    }

    bool ObjectId(std::int32_t& id, const std::string& what) {
        if (!I32(id, what.c_str())) return false;
        // Only 0 is refused; negative ids are accepted.
        if (id == 0) return Fail(what + " with object id 0");
        if (g_.objects.contains(id)) return Fail(what + ": object id " + std::to_string(id) + " is used twice");
        return true;
    }

    bool ObjectRecordBody(RecordType type, std::int32_t& id) {
        switch (type) {
            case RecordType::BinaryObjectString: {
                Object o;
                o.kind = Object::Kind::String;
                o.record = type;
                if (!ObjectId(id, "BinaryObjectString") || !Lps(o.text, "a BinaryObjectString")) return false;
                return Define(id, std::move(o), "BinaryObjectString");
            }
            case RecordType::ClassWithId: {
                std::int32_t metadataId = 0;
                if (!ObjectId(id, "ClassWithId") || !I32(metadataId, "ClassWithId")) return false;
                // metadataOf_ is filled by ClassWithTypes alone, so the id must be that of an
                // object whose record spelled out its class. The id of another ClassWithId object
                // does not count.
                auto it = metadataOf_.find(metadataId);
                if (it == metadataOf_.end()) {
                    return Fail("ClassWithId (object " + std::to_string(id) + ") refers to the metadata of object " +
                                std::to_string(metadataId) + ", which carries none");
                }
                // Checked before the members are read, so a file with the wrong root is refused
                // early and with a clear message.
                if (!RootIs(id, g_.classes[it->second].name)) return false;
                return ClassObject(type, id, it->second);
            }
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                return ClassWithTypes(type, id);
            case RecordType::ArraySinglePrimitive: {
                std::int32_t length = 0;
                std::uint8_t prim = 0;
                if (!ObjectId(id, "ArraySinglePrimitive") || !I32(length, "ArraySinglePrimitive") ||
                    !U8(prim, "ArraySinglePrimitive")) {
                    return false;
                }
                if (!IsValuePrimitive(prim)) {
                    return Fail("ArraySinglePrimitive of " + PrimitiveName(static_cast<PrimitiveType>(prim)));
                }
                // An array of primitives is described like a primitive member, which lets
                // ArrayBody read its elements as bare values without record bytes.
                MemberType element{BinaryType::Primitive, static_cast<PrimitiveType>(prim), {}, 0};
                return ArrayBody(type, id, length, element);
            }
            case RecordType::ArraySingleString:
            case RecordType::ArraySingleObject: {
                std::int32_t length = 0;
                const std::string name = RecordName(static_cast<std::uint8_t>(type));
                if (!ObjectId(id, name) || !I32(length, name.c_str())) return false;
                MemberType element;
                element.binaryType = type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
                return ArrayBody(type, id, length, element);
            }
            case RecordType::BinaryArray: {
                std::uint8_t shape = 0;
                std::int32_t rank = 0, length = 0;
                if (!ObjectId(id, "BinaryArray") || !U8(shape, "BinaryArray")) return false;
                // Other shapes carry several lengths or lower bounds, which the fields read below
                // do not allow for.
                if (shape != static_cast<std::uint8_t>(BinaryArrayType::Single)) {
                    return Fail("BinaryArray (object " + std::to_string(id) + ") of shape " + std::to_string(shape) +
                                ": only single-dimension arrays from 0 are supported");
                }
                if (!I32(rank, "BinaryArray")) return false;
                if (rank != 1)
                    return Fail("BinaryArray (object " + std::to_string(id) + ") of rank " + std::to_string(rank));
                // With a rank of 1 there is exactly one length, and the element type follows
                // directly.
                if (!I32(length, "BinaryArray")) return false;
                std::uint8_t b = 0;
                if (!U8(b, "BinaryArray")) return false;
                if (b > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
                    return Fail("BinaryArray (object " + std::to_string(id) + ") of binary type " + std::to_string(b));
                }
                MemberType element;
                element.binaryType = static_cast<BinaryType>(b);
                // The extra type data stands between the type byte and the elements, so it has to
                // be read even where only the type byte matters.
                if (!AdditionalInfo(element, "BinaryArray (object " + std::to_string(id) + ")")) return false;
                return ArrayBody(type, id, length, element);
            }
            default:
                return Fail(RecordName(static_cast<std::uint8_t>(type)) + " where an object record belongs");
        }
    }

    bool ClassWithTypes(RecordType type, std::int32_t& id) {
        const std::string record = RecordName(static_cast<std::uint8_t>(type));
        ClassInfo info;
        std::int32_t count = 0;
        if (!ObjectId(id, record) || !Lps(info.name, "a class name")) return false;
        const std::string owner = record + " '" + info.name + "' (object " + std::to_string(id) + ")";
        // The root and the list of accepted classes are tested before any member is read, so
        // little work is done for a class that is refused anyway.
        if (!RootIs(id, info.name)) return false;
        // known_ maps each accepted class name to the library it must come from.
        auto known = known_.find(info.name);
        if (known == known_.end()) return Fail(owner + ": not a class this file may hold");
        if (!I32(count, "the member count")) return false;
        // Every member needs at least its name's length byte and its type byte.
        if (count < 0 || count > kMaxMembers || static_cast<std::uint64_t>(count) * 2 > Remaining()) {
            return Fail(owner + ": a member count of " + std::to_string(count) + " is more than the input can hold");
        }
        info.memberNames.resize(static_cast<std::size_t>(count));
        std::unordered_set<std::string_view> seen;
        for (auto& name : info.memberNames) {
            if (!Lps(name, "a member name")) return false;
        }
        // A second loop, because the set holds views into the names and each name must have been
        // read in full before it is viewed. The vector already has its final size, so the views
        // stay valid.
        for (const auto& name : info.memberNames) {
            if (!seen.insert(name).second) return Fail(owner + ": member '" + name + "' appears twice");
        }
        if (!MemberTypeInfo(info.memberNames.size(), info.memberTypes, owner)) return false;
        if (type == RecordType::ClassWithMembersAndTypes) {
            // In this record the library id comes after all member types. The other record kind
            // has none, and its library name is then empty below.
            if (!I32(info.libraryId, "the library id") || !LibraryKnown(info.libraryId, owner)) return false;
        }
        const std::string_view library = g_.LibraryName(info.libraryId);
        // A class has to match in both name and library, so a known name from another library is
        // refused. A class expected without a library needs an empty entry in known_.
        if (library != known->second) {
            return Fail(owner + ": in library '" + std::string(library) + "', expected '" + known->second + "'");
        }
        g_.classes.push_back(std::move(info));
        // Registered before the values are read, so an object of the same class nested inside this
        // one can already refer to this definition through ClassWithId.
        metadataOf_[id] = g_.classes.size() - 1;
        return ClassObject(type, id, g_.classes.size() - 1);
    }

    bool RootIs(std::int32_t id, const std::string& className) {
        // Objects other than the root pass, and an empty rootClass_ accepts a root of any class.
        if (id != g_.rootId || rootClass_.empty() || className == rootClass_) return true;
        return Fail("the root object is '" + className + "', expected '" + std::string(rootClass_) + "'");
    }

    bool ClassObject(RecordType type, std::int32_t id, std::size_t classIndex) {
        Object o;
        o.kind = Object::Kind::Class;
        o.record = type;
        o.classInfo = classIndex;
        const std::size_t count = g_.classes[classIndex].memberTypes.size();
        // A value takes at least one byte. The check is repeated for each object because a short
        // ClassWithId record can ask for a class with many members again.
        if (count > Remaining()) {
            return Fail("object " + std::to_string(id) + " of class '" + g_.classes[classIndex].name + "' has " +
                        std::to_string(count) + " members, more than the input can hold");
        }
        o.values.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Nested records may add classes, so the metadata is looked up anew for every member.
            const BinaryType binaryType = g_.classes[classIndex].memberTypes[i].binaryType;
            const PrimitiveType primitiveType = g_.classes[classIndex].memberTypes[i].primitiveType;
            Value v;
            // A member declared Primitive is written as its bare bytes, whereas any other member
            // starts with a record type byte. Mixing up the two would shift everything that
            // follows.
            const bool ok = binaryType == BinaryType::Primitive ? Primitive(primitiveType, v) : ValueRecord(v, nullptr);
            if (!ok) {
                return Context("member '" + g_.classes[classIndex].memberNames[i] + "' of '" +
                               g_.classes[classIndex].name + "', object " + std::to_string(id));
            }
            // Values are kept in the order of the class's members, so values[i] belongs to
            // memberNames[i].
            o.values.push_back(v);
        }
        return Define(id, std::move(o), g_.classes[classIndex].name);
    }

    bool ArrayBody(RecordType type, std::int32_t id, std::int32_t length, const MemberType& element) {
        const std::string owner = RecordName(static_cast<std::uint8_t>(type)) + " (object " + std::to_string(id) + ")";
        const bool primitive = element.binaryType == BinaryType::Primitive;
        // Elements that are not primitive count as 0 bytes, since one null-run record can stand
        // for many of them; elementBudget_ is their limit instead. Char and Decimal have size 0
        // and count as one byte.
        const std::size_t minBytes = primitive ? std::max<std::size_t>(1, PrimitiveSize(element.primitiveType)) : 0;
        // The negative test must come first, because the last comparison casts the length to an
        // unsigned type. An Int32 array of 1,000 elements needs 4,000 bytes left in the stream.
        if (length < 0 || length > kMaxArrayLength || length > elementBudget_ ||
            static_cast<std::uint64_t>(length) * minBytes > Remaining()) {
            return Fail(owner + ": a length of " + std::to_string(length) + " is more than the input can hold");
        }
        // The allowance is shared by all arrays and never given back: a stream of 100 bytes may
        // hold 1,124 elements in total, however they are divided.
        elementBudget_ -= length;
        Object o;
        o.kind = Object::Kind::Array;
        o.record = type;
        o.elementType = element;
        const auto n = static_cast<std::size_t>(length);
        o.values.reserve(n);
        while (o.values.size() < n) {
            Value v;
            std::uint32_t run = 0;
            const bool ok = primitive ? Primitive(element.primitiveType, v) : ValueRecord(v, &run);
            if (!ok) return Context("element " + std::to_string(o.values.size()) + " of " + owner);
            // run stays 0 for an ordinary element and is at least 1 for a null-run record, whose
            // elements are added together below.
            if (run > 0) {
                // Checked before resizing, so a run cannot make the array longer than its declared
                // length. The loop condition keeps the subtraction above 0.
                if (run > n - o.values.size()) {
                    return Fail(owner + ": a run of " + std::to_string(run) + " nulls where " +
                                std::to_string(n - o.values.size()) + " elements are left");
                }
                // The new entries are default values, which is also how ObjectNull is stored. In
                // an array of 5, one string and then a run of 4 fill it completely.
                o.values.resize(o.values.size() + run);
            } else {
                o.values.push_back(v);
            }
        }
        return Define(id, std::move(o), owner);
    }

    // --- the graph ----------------------------------------------------------------------------------
    bool Validate() {
        // The root may stand anywhere in the stream, so it can be looked up only now.
        const Object* root = g_.Find(g_.rootId);
        if (!root) return FailGraph("the root object " + std::to_string(g_.rootId) + " is not in the stream");
        if (root->kind != Object::Kind::Class) {
            return FailGraph("the root object " + std::to_string(g_.rootId) + " is not a class record");
        }
        std::vector<std::int32_t> ids;
        ids.reserve(g_.objects.size());
        for (const auto& [id, object] : g_.objects) {
            ids.push_back(id);
            for (const Value& v : object.values) {
                // This pass only notes that some target is missing; the pass over the sorted ids
                // below finds which one to report.
                if (v.kind == Value::Kind::Reference && !g_.objects.contains(v.ref)) {
                    dangling_ = true;
                }
            }
        }
        // Sorted so that the order in which the map yields its objects does not affect which fault
        // is reported.
        std::sort(ids.begin(), ids.end());
        if (dangling_) {
            for (std::int32_t id : ids) {
                for (const Value& v : g_.objects.at(id).values) {
                    if (v.kind == Value::Kind::Reference && !g_.objects.contains(v.ref)) {
                        return FailGraph("object " + std::to_string(id) + " refers to object " + std::to_string(v.ref) +
                                         ", which the stream does not hold");
                    }
                }
            }
        }
        // Our records are trees (shared strings and arrays aside): a path that comes back is refused.
        enum : std::uint8_t { White, Grey, Black };
        // An id that is not in the map yet starts as 0, which is White.
        std::unordered_map<std::int32_t, std::uint8_t> colour;
        colour.reserve(ids.size());
        // An object on the current path and the index of its next value. The explicit stack
        // replaces recursion because objects linked by ids can form a chain far longer than
        // kMaxDepth, which limits only records written inside each other.
        struct Frame {
            std::int32_t id;
            std::size_t next;
        };
        std::vector<Frame> stack;
        for (std::int32_t start : ids) {
            // Already walked from an earlier start.
            if (colour[start] != White) continue;
            colour[start] = Grey;
            stack.push_back({start, 0});
            while (!stack.empty()) {
                // Refers into the stack, so it must not be used after the push_back below, which
                // may move the frames. This is why next is advanced before that.
                Frame& top = stack.back();
                // at() finds every id pushed here, since missing targets were ruled out above.
                const auto& values = g_.objects.at(top.id).values;
                if (top.next == values.size()) {
                    // Black means that everything reachable from the object has been followed
                    // without coming back. A shared object met again is skipped, so each one is
                    // walked only once.
                    colour[top.id] = Black;
                    stack.pop_back();
                    continue;
                }
                const Value& v = values[top.next++];
                if (v.kind != Value::Kind::Reference) continue;
                std::uint8_t& c = colour[v.ref];
                // Grey objects are on the current path. If 1 refers to 2 and 2 back to 1, the walk
                // reaches 2 with 1 still Grey and reports that object 2 refers back to object 1.
                if (c == Grey) {
                    return FailGraph("cyclic reference: object " + std::to_string(top.id) + " refers back to object " +
                                     std::to_string(v.ref));
                }
                if (c == White) {
                    c = Grey;
                    stack.push_back({v.ref, 0});
                }
            }
        }
        return true;
    }

    std::span<const std::uint8_t> data_;
    const KnownClasses& known_;
    std::string_view rootClass_;
    Graph& g_;
    // What is left of the allowance for array elements. Signed, so that it compares directly with
    // a length.
    std::int64_t elementBudget_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool dangling_ = false;
    std::string error_;
    std::unordered_map<std::int32_t, std::size_t> metadataOf_;  // object id -> its class metadata
};

}  // namespace

// Returns an empty text on success. On any failure the graph is emptied again, so a caller never
// sees one that is half read. An empty rootClass accepts a root of any accepted class.
std::string Parse(std::span<const std::uint8_t> bytes, const KnownClasses& known, std::string_view rootClass,
                  Graph& out) {
    out = Graph{};
    try {
        Parser parser(bytes, known, rootClass, out);
        std::string error = parser.Run();
        if (!error.empty()) out = Graph{};
        return error;
    } catch (const std::bad_alloc&) {
        out = Graph{};
        return "out of memory while reading the stream";
    } catch (const std::exception& e) {
        out = Graph{};
        return std::string("reading the stream failed: ") + e.what();
    }
}

// ---------------------------------------------------------------------------------------------------
// Writing

Emitter::Emitter() {
    out_.reserve(4096);
    Byte(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
    // The header names RootId as the root, so the caller has to write a class object under that
    // id; without one Parse refuses the stream.
    Int32(RootId);
    Int32(-1);  // header id
    Int32(1);   // major version
    Int32(0);   // minor version
}

void Emitter::Int32(std::int32_t v) {
    // Shifting the unsigned value gives the bytes from low to high for negative numbers too: -1 is
    // written as FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(u >> (8 * i)));
}

void Emitter::Lps(std::string_view text) {
    text = text.substr(0, 0x7FFF'FFFF);  // the format's limit; no text of ours comes near it
    auto length = static_cast<std::uint32_t>(text.size());
    // A do loop, because an empty text still needs its length byte of 0. For 200 it writes C8 01:
    // the low seven bits, 0x48, with the continuation bit, then 1.
    do {
        std::uint8_t b = length & 0x7F;
        length >>= 7;
        if (length) b |= 0x80;
        Byte(b);
    } while (length);
    out_.insert(out_.end(), text.begin(), text.end());
}

std::int32_t Emitter::Library(std::string_view name) {
    auto it = libraries_.find(std::string(name));
    // Each library is written once; later calls only return its id.
    if (it != libraries_.end()) return it->second;
    const std::int32_t id = NewId();
    libraries_.emplace(std::string(name), id);
    // The definition goes out at the moment of the first call, so Library must not be called in
    // the middle of another record.
    Byte(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
    Int32(id);
    Lps(name);
    return id;
}

// Counterpart of Parser::AdditionalInfo: the two must agree on which types carry extra data, or
// the rest of the stream is misread.
void Emitter::TypeInfo(const MemberType& type) {
    switch (type.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            Byte(static_cast<std::uint8_t>(type.primitiveType));
            break;
        case BinaryType::SystemClass:
            Lps(type.className);
            break;
        case BinaryType::Class:
            Lps(type.className);
            Int32(type.libraryId);
            break;
        default:
            break;
    }
}

// Writes only the head of a class object; the caller has to follow it with one value per member,
// in the order of the names. Both spans must have the same length, since only the number of names
// is written.
void Emitter::ClassRecord(std::int32_t id, std::string_view name, std::string_view library,
                          std::span<const std::string_view> memberNames, std::span<const MemberType> memberTypes) {
    // Classes are told apart by name alone. For a name used before, the members given now are
    // ignored and the object takes over the earlier definition.
    auto it = classIds_.find(std::string(name));
    if (it != classIds_.end()) {
        Byte(static_cast<std::uint8_t>(RecordType::ClassWithId));
        Int32(id);
        Int32(it->second);
        return;
    }
    // Has to come before the type byte below, because a new library writes a whole record of its
    // own, which would otherwise land inside this one.
    const std::int32_t libraryId = library.empty() ? 0 : Library(library);
    Byte(static_cast<std::uint8_t>(library.empty() ? RecordType::SystemClassWithMembersAndTypes
                                                   : RecordType::ClassWithMembersAndTypes));
    Int32(id);
    Lps(name);
    Int32(static_cast<std::int32_t>(memberNames.size()));
    for (std::string_view member : memberNames) Lps(member);
    // All type bytes first, then the extra data, as Parser::MemberTypeInfo expects.
    for (const MemberType& t : memberTypes) Byte(static_cast<std::uint8_t>(t.binaryType));
    for (const MemberType& t : memberTypes) TypeInfo(t);
    if (!library.empty()) Int32(libraryId);
    // Later ClassWithId records name this object, the one that carries the definition.
    classIds_.emplace(std::string(name), id);
}

void Emitter::Primitive(PrimitiveType type, std::uint64_t raw) {
    // The parser accepts only 0 and 1 as a Boolean, so any other non-zero value is reduced to 1.
    if (type == PrimitiveType::Boolean) {
        Byte(raw ? 1 : 0);
        return;
    }
    // Meant for types of fixed size; for the others the size is 0 and nothing is written.
    const std::size_t size = PrimitiveSize(type);
    for (std::size_t i = 0; i < size; ++i) Byte(static_cast<std::uint8_t>(raw >> (8 * i)));
}

void Emitter::String(std::string_view text) {
    // Equal texts share one object: the first is written in full and the later ones as a reference
    // to its id.
    auto it = strings_.find(std::string(text));
    if (it != strings_.end()) {
        Reference(it->second);
        return;
    }
    const std::int32_t id = NewId();
    strings_.emplace(std::string(text), id);
    Byte(static_cast<std::uint8_t>(RecordType::BinaryObjectString));
    Int32(id);
    Lps(text);
}

// The id may belong to an object that is written later, since the reader checks references only at
// the end.
void Emitter::Reference(std::int32_t id) {
    Byte(static_cast<std::uint8_t>(RecordType::MemberReference));
    Int32(id);
}

void Emitter::Null() { Byte(static_cast<std::uint8_t>(RecordType::ObjectNull)); }

void Emitter::Nulls(std::size_t count) {
    // Nothing is written for 0, because the parser refuses a run without elements.
    if (count == 0) return;
    if (count == 1) {
        Null();
    } else if (count < 256) {
        Byte(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256));
        Byte(static_cast<std::uint8_t>(count));
    } else {
        Byte(static_cast<std::uint8_t>(RecordType::ObjectNullMultiple));
        Int32(static_cast<std::int32_t>(count));
    }
}

// Writes only the head; the caller then writes exactly length elements with Primitive, which adds
// no record bytes of its own.
void Emitter::ArraySinglePrimitive(std::int32_t id, std::size_t length, PrimitiveType type) {
    Byte(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
    Int32(id);
    Int32(static_cast<std::int32_t>(length));
    Byte(static_cast<std::uint8_t>(type));
}

// The elements follow as strings, references or nulls, and a run of nulls counts with its full
// length.
void Emitter::ArraySingleString(std::int32_t id, std::size_t length) {
    Byte(static_cast<std::uint8_t>(RecordType::ArraySingleString));
    Int32(id);
    Int32(static_cast<std::int32_t>(length));
}

// For element types that the two short array records cannot express. When the elements are of a
// class with a library, Library must have been called before, as the reader wants the definition
// first.
void Emitter::BinaryArraySingle(std::int32_t id, std::size_t length, const MemberType& elementType) {
    Byte(static_cast<std::uint8_t>(RecordType::BinaryArray));
    Int32(id);
    Byte(static_cast<std::uint8_t>(BinaryArrayType::Single));
    Int32(1);  // rank
    Int32(static_cast<std::int32_t>(length));
    Byte(static_cast<std::uint8_t>(elementType.binaryType));
    TypeInfo(elementType);
}

std::vector<std::uint8_t> Emitter::Finish() {
    // Runs the queued writers in the order they were added. Each is taken off the queue before it
    // is called, so it may queue more, and the loop goes on until none is left.
    while (!queue_.empty()) {
        auto write = std::move(queue_.front());
        queue_.pop_front();
        write();
    }
    // Only after the queue is empty, because the parser refuses any byte behind MessageEnd.
    Byte(static_cast<std::uint8_t>(RecordType::MessageEnd));
    // The buffer is handed over, not copied, so the emitter is not to be used afterwards.
    return std::move(out_);
}

}  // namespace fh::nrbf
