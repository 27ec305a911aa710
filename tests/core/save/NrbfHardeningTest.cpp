// The reader against hostile and damaged streams: every case fails with a text that says what is
// wrong, allocates no more than the input justifies, and never crashes.
#include <gtest/gtest.h>

#include <random>

#include "core/save/SaveFormat.h"
#include "core/save/SaveTestData.h"
#include "core/save/TinySchema.h"

namespace fh {
namespace {

using savetest::Bytes;
using savetest::Cat;
using savetest::Tiny;

// Its 126 characters fit a one-byte length prefix, the 0x7E written before each use. A name of 128
// or more would need two bytes.
const char* const kIntList =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// clang-format off
const Bytes kHeader = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// A Tiny stream (as in the hand-built test) with the given records for label, nothing and numbers,
// followed by the given records and MessageEnd.
Bytes TinyStream(const Bytes& label, const Bytes& nothing, const Bytes& numbers, const Bytes& after = {},
                 const Bytes& header = kHeader) {
    // Ends with the value of count, 42, the first of the five members. The values of the others
    // carry no names, so they must follow in the declared order.
    const Bytes root = Cat({
        {0x0C, 0x02, 0x00, 0x00, 0x00, 0x07}, "TinyLib",
        {0x05, 0x01, 0x00, 0x00, 0x00, 0x04}, "Tiny", {0x05, 0x00, 0x00, 0x00},
        {0x05}, "count", {0x05}, "label", {0x07}, "nothing", {0x07}, "numbers", {0x06}, "colour",
        {0x00, 0x01, 0x04, 0x03, 0x04}, {0x08}, {0x09}, "TinyPoint", {0x02, 0x00, 0x00, 0x00}, {0x7E}, kIntList,
        {0x0A}, "TinyColour", {0x02, 0x00, 0x00, 0x00}, {0x02, 0x00, 0x00, 0x00},
        {0x2A, 0x00, 0x00, 0x00},
    });
    // The enumeration is a value type and sits in place as a nested record, with object id -5 and
    // value 2, instead of being referred to.
    const Bytes colour = Cat({{0x05, 0xFB, 0xFF, 0xFF, 0xFF, 0x0A}, "TinyColour", {0x01, 0x00, 0x00, 0x00, 0x07},
                              "value__", {0x00, 0x08, 0x02, 0x00, 0x00, 0x00}, {0x02, 0x00, 0x00, 0x00}});
    Bytes out = header;
    // The four remaining member values complete the root object. Records that a reference points
    // to, such as the list, come after it in the last part.
    for (const Bytes* part : {&root, &label, &nothing, &numbers, &colour, &after}) out.insert(out.end(), part->begin(), part->end());
    // Added in every case, so a case that needs the end mark missing has to cut it off the
    // finished stream.
    out.push_back(0x0B);
    return out;
}

// Takes object id 3, so records added by a case must use another id unless the clash is intended.
const Bytes kHello = Cat({{0x06, 0x03, 0x00, 0x00, 0x00, 0x05}, "hello"});
const Bytes kNull = {0x0A};
// Refers to object 4, which ListRecord defines. Passing this without such a record would leave the
// reference dangling.
const Bytes kListRef = {0x09, 0x04, 0x00, 0x00, 0x00};

// The list object 4 whose _items is the given record, with the given _size.
Bytes ListRecord(const Bytes& items, std::uint8_t size) {
    // The size fills only the low byte of _size, so it ranges from 0 to 255. Cases that spoil
    // something else in the list can pass 0, which no backing array is too short for.
    return Cat({{0x04, 0x04, 0x00, 0x00, 0x00, 0x7E}, kIntList, {0x03, 0x00, 0x00, 0x00}, {0x06}, "_items", {0x05},
                "_size", {0x08}, "_version", {0x07, 0x00, 0x00, 0x08, 0x08, 0x08}, items, {size, 0x00, 0x00, 0x00},
                {0x00, 0x00, 0x00, 0x00}});
}
// Points to object 6, the id that kFourInts and the spoiled arrays in the cases carry.
const Bytes kItemsRef = {0x09, 0x06, 0x00, 0x00, 0x00};
// Holds 1, 2, 3, 4. With a _size of 2 the list reads as {1, 2} and the other two slots are
// ignored.
const Bytes kFourInts = {0x0F, 0x06, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};

// The records are deliberately left open: none gets its numbers or colour, so the result only
// suits a depth beyond the reader's limit, where the refusal comes before those members are due. A
// depth of 40 passes the limit of 32.
Bytes Nested(int depth) {
    // Tiny records nested in each other's "nothing" member, each a ClassWithId of the root's metadata.
    Bytes out;
    for (int i = 0; i < depth; ++i) {
        // Ids start at 10 to stay clear of the root, string, list and array. A depth of 40 uses 10
        // to 49, and beyond 246 the byte would wrap round.
        const auto id = static_cast<std::uint8_t>(10 + i);
        // Object id, metadata of object 1, count 0 and a null label. The next member due is
        // nothing, which is where the following record lands.
        out.insert(out.end(), {0x01, id, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A});
    }
    return out;
}

// clang-format on

struct Case {
    // Printed when a check fails, as the cases share one loop.
    const char* name;
    Bytes stream;
    // A part of the error text, so a stream refused for some other reason than the intended one
    // still fails the test.
    const char* expected;
};

// Each stream departs from a valid one in one chosen way. The sizes sit at limits: the length
// bytes FF FF FF FF 07 give 4 × 7 + 3 = 31 set bits, or 2147483647, while a last byte of 0F sets a
// 32nd bit and is no longer a valid count. The array of 268435456 nulls takes only a few bytes of
// input, so its length must be refused before memory is set aside for it. The cut at 20 bytes
// leaves the 17 of the header and 3 of the library record.
TEST(NrbfHardening, HostileStreamsAreRefusedWithAReason) {
    const Bytes valid = TinyStream(kHello, kNull, kListRef, Cat({ListRecord(kItemsRef, 2), kFourInts}));
    {
        Tiny ok;
        ASSERT_TRUE(nrbf::Decode(valid, ok).ok());  // the base that the cases below spoil
        // Proves that _size, not the array length of 4, decides how many elements are taken.
        ASSERT_EQ(ok.numbers, (std::vector<std::int32_t>{1, 2}));
    }
    // clang-format off
    const Case cases[] = {
        {"unknown class", TinyStream(kHello, Cat({{0x05, 0x05, 0, 0, 0, 0x04}, "Evil", {0, 0, 0, 0, 2, 0, 0, 0}}), kNull),
         "ClassWithMembersAndTypes 'Evil' (object 5): not a class this file may hold"},
        {"known class in another library",
         TinyStream(kHello,
                    Cat({{0x0C, 0x03, 0, 0, 0, 0x08}, "OtherLib", {0x05, 0x05, 0, 0, 0, 0x09}, "TinyPoint",
                         {1, 0, 0, 0, 1}, "x", {0x00, 0x08, 0x03, 0, 0, 0, 1, 0, 0, 0}}),
                    kNull),
         "in library 'OtherLib', expected 'TinyLib'"},
        {"library used before it is defined",
         TinyStream(kHello, Cat({{0x05, 0x05, 0, 0, 0, 0x09}, "TinyPoint", {1, 0, 0, 0, 1}, "x", {0x00, 0x08, 0x07, 0, 0, 0}}),
                    kNull),
         "names library 7, which no BinaryLibrary before it defines"},
        {"huge string length", TinyStream({0x06, 0x03, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}, kNull, kNull),
         "the length 2147483647 of a BinaryObjectString is more than the"},
        {"string length beyond 31 bits", TinyStream({0x06, 0x03, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, kNull, kNull),
         "is not a valid 31-bit count"},
        {"huge member count", TinyStream(kHello, Cat({{0x05, 0x05, 0, 0, 0, 0x09}, "TinyPoint", {0xFF, 0xFF, 0xFF, 0x7F}}), kNull),
         "a member count of 2147483647 is more than the input can hold"},
        {"huge array length",
         TinyStream(kHello, kNull, kListRef, Cat({ListRecord(kItemsRef, 2), {0x0F, 0x06, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x08}})),
         "a length of 2147483647 is more than the input can hold"},
        {"many nulls from a few bytes",
         TinyStream(kHello, kNull, kListRef,
                    Cat({ListRecord(kItemsRef, 0), {0x10, 0x06, 0, 0, 0, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0x00, 0x00, 0x10}})),
         "a length of 268435456 is more than the input can hold"},
        {"null run beyond the array",
         TinyStream(kHello, kNull, kListRef, Cat({ListRecord(kItemsRef, 0), {0x10, 0x06, 0, 0, 0, 0x02, 0, 0, 0, 0x0D, 0x05}})),
         "a run of 5 nulls where 2 elements are left"},
        {"null run outside an array", TinyStream(kHello, {0x0D, 0x02}, kNull), "ObjectNullMultiple256 outside an array"},
        {"dangling reference", TinyStream(kHello, kNull, {0x09, 0x09, 0, 0, 0}),
         "object 1 refers to object 9, which the stream does not hold"},
        {"list that holds itself", TinyStream(kHello, kNull, kListRef, ListRecord({0x09, 0x04, 0, 0, 0}, 0)),
         "cyclic reference: object 4 refers back to object 4"},
        {"longer cycle",
         TinyStream(kHello, kNull, kListRef,
                    Cat({ListRecord(kItemsRef, 0), {0x10, 0x06, 0, 0, 0, 0x01, 0, 0, 0, 0x09, 0x04, 0, 0, 0}})),
         "cyclic reference"},
        {"root of another class",
         Cat({kHeader, {0x0C, 0x02, 0, 0, 0, 0x07}, "TinyLib", {0x05, 0x01, 0, 0, 0, 0x09}, "TinyPoint", {1, 0, 0, 0, 1}, "x",
              {0x00, 0x08, 0x02, 0, 0, 0, 1, 0, 0, 0, 0x0B}}),
         "the root object is 'TinyPoint', expected 'Tiny'"},
        {"root missing", Cat({kHeader, {0x0B}}), "the root object 1 is not in the stream"},
        {"unknown record type", TinyStream(kHello, {0x63}, kNull), "unknown record type 99 where a value belongs"},
        {"method call", TinyStream(kHello, kNull, kNull, {0x15}), "MethodCall records are not supported"},
        {"members without types", TinyStream(kHello, {0x03, 0x05, 0, 0, 0}, kNull), "ClassWithMembers records are not supported"},
        {"no MessageEnd", Bytes(valid.begin(), valid.end() - 1), "the stream ends without MessageEnd"},
        {"cut inside a record", Bytes(valid.begin(), valid.begin() + 20), "the stream ends inside BinaryLibrary"},
        {"bytes after MessageEnd", Cat({valid, {0x00}}), "1 bytes follow MessageEnd"},
        {"object id used twice", TinyStream({0x06, 0x01, 0, 0, 0, 0x01, 'a'}, kNull, kNull), "object id 1 is used twice"},
        {"other format version", TinyStream(kHello, kNull, kNull, {}, {0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0}),
         "format version 2.0 is not 1.0"},
        {"no header", Bytes(valid.begin() + 17, valid.end()), "does not start with a SerializationHeaderRecord"},
        {"nesting too deep", TinyStream(kHello, Nested(40), kNull), "records nested more than 32 deep"},
        {"boolean of 2", TinyStream(kHello, {0x08, 0x01, 0x02}, kNull), "a Boolean byte of 2"},
        {"date beyond the calendar", TinyStream(kHello, {0x08, 0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F}, kNull),
         "a DateTime of 4611686018427387903 ticks"},
        {"metadata of nothing", TinyStream(kHello, {0x01, 0x05, 0, 0, 0, 0x63, 0, 0, 0}, kNull),
         "refers to the metadata of object 99, which carries none"},
        {"jagged array",
         TinyStream(kHello, kNull, kListRef, Cat({ListRecord(kItemsRef, 0), {0x07, 0x06, 0, 0, 0, 0x01, 1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x08}})),
         "of shape 1: only single-dimension arrays"},
        {"list count beyond its array", TinyStream(kHello, kNull, kListRef, Cat({ListRecord(kItemsRef, 9), kFourInts})),
         "Tiny.numbers._items: _size 9 is more than the 4 elements of the backing array"},
        {"text member holding a list", TinyStream({0x09, 0x04, 0, 0, 0}, kNull, kListRef, Cat({ListRecord(kItemsRef, 0), kFourInts})),
         "Tiny.label: holds an object of class 'System.Collections.Generic.List`1[[System.Int32"},
        {"list of the wrong element type",
         TinyStream(kHello, kNull, kListRef, Cat({ListRecord(kItemsRef, 1), {0x0F, 0x06, 0, 0, 0, 0x01, 0, 0, 0, 0x09, 0, 0, 0, 0, 0, 0, 0, 0}})),
         "Tiny.numbers._items.<elements>: declared as Int64, expected Int32"},
    };
    // clang-format on
    for (const Case& c : cases) {
        Tiny out;
        // A marker no stream contains. The streams built by TinyStream carry count 42 ahead of the
        // damaged part, so a reader that filled the caller's object as it went would leave 42
        // here.
        out.count = -99;
        const SaveStatus s = nrbf::Decode(c.stream, out);
        // Fatal, so the first stream wrongly accepted ends the loop and the later cases do not
        // run.
        ASSERT_FALSE(s.ok()) << c.name;
        EXPECT_NE(s.error().find(c.expected), std::string::npos) << c.name << ": " << s.error();
        EXPECT_EQ(out.count, -99) << c.name;  // left as it was
    }
}

TEST(NrbfHardening, ASaveCutShortIsRefused) {
    const std::vector<std::uint8_t> bytes = SerializeUserData(savetest::MakeFullUserData());
    // Starts with empty input and stays below the full size, so at least the closing MessageEnd is
    // missing in each round. The step of 3 moves the cut through different places within records.
    for (std::size_t n = 0; n < bytes.size(); n += 3) {
        UserData out;
        // The span views the first n bytes without copying them.
        const SaveStatus s = DeserializeUserData(std::span(bytes.data(), n), out);
        ASSERT_FALSE(s.ok()) << n;
    }
}

TEST(NrbfHardening, DamagedSavesNeverCrashAndWhatIsReadCanBeWrittenBack) {
    const std::vector<std::uint8_t> good = SerializeUserData(savetest::MakeFullUserData());
    // The fixed seed gives the same damage on every run, so the round number in a failure is
    // enough to reproduce it.
    std::mt19937 rng(20240102);
    int accepted = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<std::uint8_t> bytes = good;
        // One to four bytes. Positions may repeat and a new value may equal the old one, so a
        // round can change fewer bytes, or none.
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            // Every third round writes 0xFF, which pushes counts, lengths and ids to extremes; the
            // others write random values. The right side is evaluated first, so the value is drawn
            // before the position, and changing the number of draws changes all later rounds.
            bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(round % 3 == 0 ? 0xFF : rng());
        }
        UserData out;
        // A refusal is a valid outcome here. Damage may also hit a plain value such as a number,
        // which leaves a readable stream and goes on to the checks below.
        if (!DeserializeUserData(bytes, out).ok()) continue;
        ++accepted;
        // Compared as bytes: a damaged float may have become a NaN, which equals nothing.
        const std::vector<std::uint8_t> written = SerializeUserData(out);
        UserData again;
        // The writer's output must be readable and must give the same bytes when written again. It
        // is not compared with the damaged input, which may differ from what the writer would
        // produce.
        ASSERT_TRUE(DeserializeUserData(written, again).ok()) << round;
        ASSERT_EQ(SerializeUserData(again), written) << round;
    }
    // Guards against a reader that accepts everything: it fails only if not one of the 1500 rounds
    // was refused.
    EXPECT_LT(accepted, 1500);  // most damage is noticed
}

}  // namespace
}  // namespace fh
