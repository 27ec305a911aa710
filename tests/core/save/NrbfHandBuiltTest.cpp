// Streams laid out by hand from the published format, record by record, and what the reader makes of
// them; where our writer should produce the same layout, it is compared byte for byte.
#include <gtest/gtest.h>

#include "core/save/SaveFormat.h"
#include "core/save/SaveTestData.h"
#include "core/save/TinySchema.h"

namespace fh {
namespace {

using savetest::Bytes;
using savetest::Cat;
using savetest::Tiny;
using savetest::TinyBag;
using savetest::TinyColour;
using savetest::TinyPoint;

const char* const kIntList =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";  // 126 characters
const char* const kStringList =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";                                                   // 127 characters
const char* const kPointList = "System.Collections.Generic.List`1[[TinyPoint, TinyLib]]";  // 55 characters

// clang-format off
// VersionInfo { Version = 7 } in the game's library.
const Bytes kVersionInfo7 = Cat({
    // SerializationHeaderRecord: root id 1, header id -1, major 1, minor 0
    {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    // BinaryLibrary: id 2, name of 74 characters
    {0x0C, 0x02, 0x00, 0x00, 0x00, 0x4A}, "Quillfen.GameEngine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
    // ClassWithMembersAndTypes: object 1, "VersionInfo", 1 member "Version", Primitive Int32, library 2
    {0x05, 0x01, 0x00, 0x00, 0x00, 0x0B}, "VersionInfo", {0x01, 0x00, 0x00, 0x00, 0x07}, "Version",
    {0x00, 0x08, 0x02, 0x00, 0x00, 0x00},
    //   Version = 7
    {0x07, 0x00, 0x00, 0x00},
    // MessageEnd
    {0x0B},
});

// Tiny { count 42, label "hello", nothing null, numbers [10, 20], colour Blue }, with the list's
// backing array longer than its count, as a growing list leaves it.
const Bytes kTiny = Cat({
    // SerializationHeaderRecord: root id 1, header id -1, version 1.0
    {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    // BinaryLibrary: id 2, "TinyLib"
    {0x0C, 0x02, 0x00, 0x00, 0x00, 0x07}, "TinyLib",
    // ClassWithMembersAndTypes: object 1, "Tiny", 5 members
    {0x05, 0x01, 0x00, 0x00, 0x00, 0x04}, "Tiny", {0x05, 0x00, 0x00, 0x00},
    {0x05}, "count", {0x05}, "label", {0x07}, "nothing", {0x07}, "numbers", {0x06}, "colour",
    //   binary types: Primitive, String, Class, SystemClass, Class
    {0x00, 0x01, 0x04, 0x03, 0x04},
    //   additional infos: Int32; TinyPoint of library 2; the list's name; TinyColour of library 2
    {0x08},
    {0x09}, "TinyPoint", {0x02, 0x00, 0x00, 0x00},
    {0x7E}, kIntList,
    {0x0A}, "TinyColour", {0x02, 0x00, 0x00, 0x00},
    //   library id 2
    {0x02, 0x00, 0x00, 0x00},
    //   count = 42
    {0x2A, 0x00, 0x00, 0x00},
    //   label: BinaryObjectString, object 3, "hello"
    {0x06, 0x03, 0x00, 0x00, 0x00, 0x05}, "hello",
    //   nothing: ObjectNull
    {0x0A},
    //   numbers: MemberReference to object 4
    {0x09, 0x04, 0x00, 0x00, 0x00},
    //   colour: a value type nested in place, ClassWithMembersAndTypes object -5, "TinyColour",
    //   1 member "value__" Primitive Int32, library 2; value__ = 2
    {0x05, 0xFB, 0xFF, 0xFF, 0xFF, 0x0A}, "TinyColour", {0x01, 0x00, 0x00, 0x00, 0x07}, "value__",
    {0x00, 0x08, 0x02, 0x00, 0x00, 0x00}, {0x02, 0x00, 0x00, 0x00},
    // SystemClassWithMembersAndTypes: object 4, the list, members _items, _size, _version
    {0x04, 0x04, 0x00, 0x00, 0x00, 0x7E}, kIntList, {0x03, 0x00, 0x00, 0x00},
    {0x06}, "_items", {0x05}, "_size", {0x08}, "_version",
    //   PrimitiveArray Int32, Primitive Int32, Primitive Int32
    {0x07, 0x00, 0x00, 0x08, 0x08, 0x08},
    //   _items: MemberReference to object 6; _size 2; _version 5
    {0x09, 0x06, 0x00, 0x00, 0x00}, {0x02, 0x00, 0x00, 0x00}, {0x05, 0x00, 0x00, 0x00},
    // ArraySinglePrimitive: object 6, 4 elements of Int32: 10, 20 and two unused slots
    {0x0F, 0x06, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08},
    {0x0A, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    // MessageEnd
    {0x0B},
});

const std::string kLongWord(200, 'x');  // its length takes two bytes: 0xC8 0x01

// TinyBag { points [ {1}, null, null, {-2}, null ], words [ "ab", "ab", 200 × 'x', "" ] } exactly as
// the standard writer lays it out: objects by reference in the order they are met, a class's
// metadata once, runs of nulls, and a repeated text referred to.
const Bytes kTinyBag = Cat({
    // SerializationHeaderRecord: root id 1, header id -1, version 1.0
    {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    // BinaryLibrary: id 2, "TinyLib"
    {0x0C, 0x02, 0x00, 0x00, 0x00, 0x07}, "TinyLib",
    // ClassWithMembersAndTypes: object 1, "TinyBag", 2 members, both SystemClass, library 2
    {0x05, 0x01, 0x00, 0x00, 0x00, 0x07}, "TinyBag", {0x02, 0x00, 0x00, 0x00}, {0x06}, "points", {0x05}, "words",
    {0x03, 0x03}, {0x37}, kPointList, {0x7F}, kStringList, {0x02, 0x00, 0x00, 0x00},
    //   points: MemberReference 3; words: MemberReference 4
    {0x09, 0x03, 0x00, 0x00, 0x00}, {0x09, 0x04, 0x00, 0x00, 0x00},
    // SystemClassWithMembersAndTypes: object 3, the list of points
    {0x04, 0x03, 0x00, 0x00, 0x00, 0x37}, kPointList, {0x03, 0x00, 0x00, 0x00},
    {0x06}, "_items", {0x05}, "_size", {0x08}, "_version",
    //   Class "TinyPoint[]" of library 2, Primitive Int32, Primitive Int32
    {0x04, 0x00, 0x00}, {0x0B}, "TinyPoint[]", {0x02, 0x00, 0x00, 0x00}, {0x08, 0x08},
    //   _items: MemberReference 5; _size 5; _version 0
    {0x09, 0x05, 0x00, 0x00, 0x00}, {0x05, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00},
    // SystemClassWithMembersAndTypes: object 4, the list of words
    {0x04, 0x04, 0x00, 0x00, 0x00, 0x7F}, kStringList, {0x03, 0x00, 0x00, 0x00},
    {0x06}, "_items", {0x05}, "_size", {0x08}, "_version",
    //   StringArray, Primitive Int32, Primitive Int32
    {0x06, 0x00, 0x00, 0x08, 0x08},
    //   _items: MemberReference 6; _size 4; _version 0
    {0x09, 0x06, 0x00, 0x00, 0x00}, {0x04, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00},
    // BinaryArray: object 5, single, rank 1, length 5, elements Class "TinyPoint" of library 2
    {0x07, 0x05, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x04, 0x09}, "TinyPoint",
    {0x02, 0x00, 0x00, 0x00},
    //   MemberReference 7, ObjectNullMultiple256 of 2, MemberReference 8, ObjectNull
    {0x09, 0x07, 0x00, 0x00, 0x00}, {0x0D, 0x02}, {0x09, 0x08, 0x00, 0x00, 0x00}, {0x0A},
    // ArraySingleString: object 6, length 4
    {0x11, 0x06, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00},
    //   BinaryObjectString 9 "ab"; MemberReference 9; BinaryObjectString 10 of 200 'x'; BinaryObjectString 11 ""
    {0x06, 0x09, 0x00, 0x00, 0x00, 0x02}, "ab", {0x09, 0x09, 0x00, 0x00, 0x00},
    {0x06, 0x0A, 0x00, 0x00, 0x00, 0xC8, 0x01}, kLongWord, {0x06, 0x0B, 0x00, 0x00, 0x00, 0x00},
    // ClassWithMembersAndTypes: object 7, "TinyPoint", 1 member "x" Primitive Int32, library 2; x = 1
    {0x05, 0x07, 0x00, 0x00, 0x00, 0x09}, "TinyPoint", {0x01, 0x00, 0x00, 0x00, 0x01}, "x",
    {0x00, 0x08, 0x02, 0x00, 0x00, 0x00}, {0x01, 0x00, 0x00, 0x00},
    // ClassWithId: object 8 with the metadata of object 7; x = -2
    {0x01, 0x08, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00}, {0xFE, 0xFF, 0xFF, 0xFF},
    // MessageEnd
    {0x0B},
});

// clang-format on

TEST(NrbfHandBuilt, VersionMark) {
    VersionInfo info;
    const SaveStatus s = DeserializeVersionInfo(kVersionInfo7, info);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(info.Version, 7);
    EXPECT_EQ(SerializeVersionInfo(VersionInfo{7}), kVersionInfo7);
}

TEST(NrbfHandBuilt, IntStringNullListAndEnumeration) {
    Tiny tiny;
    const SaveStatus s = nrbf::Decode(kTiny, tiny);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(tiny.count, 42);
    EXPECT_EQ(tiny.label, "hello");
    EXPECT_FALSE(tiny.nothing.has_value());
    EXPECT_EQ(tiny.numbers, (std::vector<std::int32_t>{10, 20}));
    EXPECT_EQ(tiny.colour, TinyColour::Blue);
}

TEST(NrbfHandBuilt, SharedMetadataNullRunsAndStringReferences) {
    TinyBag bag;
    const SaveStatus s = nrbf::Decode(kTinyBag, bag);
    ASSERT_TRUE(s.ok()) << s.error();
    const TinyBag expected{{TinyPoint{1}, std::nullopt, std::nullopt, TinyPoint{-2}, std::nullopt},
                           {"ab", "ab", kLongWord, ""}};
    EXPECT_EQ(bag, expected);
    EXPECT_EQ(nrbf::Encode(expected), kTinyBag);
}

}  // namespace
}  // namespace fh
