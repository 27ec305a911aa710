/*
 * Checks the cipher for saved data: how a key string becomes key and vector, which keys are
 * refused, and how text is padded, enciphered and read back. A DesEncryption is built from a key
 * string and reports by IsUsable whether it accepted it. Encrypt and Decrypt return a
 * CipherResult, holding either bytes or an error text, so tests look at ok() first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/save/DesEncryption.h"

namespace fh {
namespace {

// Only the first 24 characters reach the key and the first 8 the vector, so the last 6 have no
// influence.
const std::string kKey = "Fernhallow-save-key-0123456789";  // 30 characters, like the game's

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

template <std::size_t N>
std::string AsText(const std::array<std::uint8_t, N>& a) {
    return std::string(a.begin(), a.end());
}

// Padding is added even when the text already fills its blocks, so the reader can always take it
// off: 7 bytes give 8, 8 give 16, and 0 give 8.
TEST(DesEncryption, CipherTextIsWholeBlocksWithOneToEightBytesOfPadding) {
    const DesEncryption des(kKey);
    ASSERT_TRUE(des.IsUsable()) << des.Error();
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 1000u, 1024u}) {
        const std::vector<std::uint8_t> plain(n, 0x5A);
        const CipherResult c = des.Encrypt(plain);
        ASSERT_TRUE(c.ok()) << c.error;
        EXPECT_EQ(c.bytes.size(), 8 * (n / 8 + 1)) << n;
        const CipherResult back = des.Decrypt(c.bytes);
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_EQ(back.bytes, plain) << n;
    }
}

TEST(DesEncryption, SamePlainTextGivesSameCipherText) {
    const DesEncryption a(kKey);
    const DesEncryption b(kKey);
    const auto plain = Bytes("the same plain text, twice over and again");
    const CipherResult first = a.Encrypt(plain);
    const CipherResult second = a.Encrypt(plain);  // the chain starts anew at every call
    const CipherResult other = b.Encrypt(plain);
    ASSERT_TRUE(first.ok() && second.ok() && other.ok());
    EXPECT_EQ(first.bytes, second.bytes);
    EXPECT_EQ(first.bytes, other.bytes);
    // A different key string changes the result, so the equal results above do not come from
    // ignoring the key.
    EXPECT_NE(first.bytes, DesEncryption("Another-key-string-abcdefghijkl").Encrypt(plain).bytes);
}

// The string is cut or filled up with the character '0', not with zero bytes, to 24 for the key
// and 8 for the vector. Each UTF-16 unit outside ASCII becomes one '?', so an emoji takes two
// places.
TEST(DesEncryption, KeyAndVectorComeFromTheKeyString) {
    struct Case {
        std::string input, key, iv;
    };
    const Case cases[] = {
        {"", "000000000000000000000000", "00000000"},
        {"abc", "abc000000000000000000000", "abc00000"},
        {"abcdefghij", "abcdefghij00000000000000", "abcdefgh"},
        {"0123456789abcdefghijklmn", "0123456789abcdefghijklmn", "01234567"},
        {kKey, "Fernhallow-save-key-0123", "Fernhall"},
        {"k\xC3\xA9y", "k?y000000000000000000000", "k?y00000"},         // one character outside ASCII
        {"\xF0\x9F\x98\x80z", "??z000000000000000000000", "??z00000"},  // two UTF-16 units
        {"a\xFF"
         "b",
         "a?b000000000000000000000", "a?b00000"},  // a broken sequence
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AsText(DesEncryption::MakeKey(c.input)), c.key) << c.input;
        EXPECT_EQ(AsText(DesEncryption::MakeIV(c.input)), c.iv) << c.input;
    }
}

// Triple DES enciphers with part one, deciphers with part two and enciphers with part three. If
// two neighbouring parts are equal, those steps cancel out and one DES pass remains. DES ignores
// the lowest bit of each key byte, so 'h' (0x68) and 'i' (0x69) count as the same.
TEST(DesEncryption, RefusesKeysThatWouldBeSingleDes) {
    struct Case {
        std::string input;
        const char* why;  // nullptr: accepted
    };
    const Case cases[] = {
        {"", "first and second"},       // all '0'
        {"short", "second and third"},  // parts two and three are all '0'
        {"abcdefghabcdefghXYZ", "first and second"},
        {"abcdefghabcdefgiXYZ", "first and second"},  // differs only in a parity bit
        {"abcdefgh", "second and third"},             // a key string of eight characters or fewer
        {"ABCDEFGH12345678123456780", "second and third"},
        {"ABCDEFGHabcdefgh", nullptr},  // third part all '0', unlike the second
        {"abcdefgh12345678", nullptr},
        {kKey, nullptr},
    };
    for (const Case& c : cases) {
        const std::string why = DesEncryption::WhyRefused(DesEncryption::MakeKey(c.input));
        const DesEncryption des(c.input);
        if (c.why) {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.input << ": " << why;
            EXPECT_FALSE(des.IsUsable()) << c.input;
            // A refused key does not throw. The object can still be called, but it returns an
            // error and no bytes.
            const CipherResult r = des.Encrypt(Bytes("data"));
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.bytes.empty());
            EXPECT_NE(r.error.find("refused key"), std::string::npos) << r.error;
        } else {
            EXPECT_EQ(why, "") << c.input;
            EXPECT_TRUE(des.IsUsable()) << c.input << ": " << des.Error();
        }
    }
}

TEST(DesEncryption, DecipheringRejectsWrongKeysAndDamagedText) {
    const DesEncryption des(kKey);
    const CipherResult c = des.Encrypt(Bytes("some save content that spans blocks"));
    ASSERT_TRUE(c.ok());

    // The 35 characters encipher to 40 bytes, and cutting 3 leaves 37, which is no multiple of 8.
    std::vector<std::uint8_t> cut(c.bytes.begin(), c.bytes.end() - 3);
    const CipherResult notBlocks = des.Decrypt(cut);
    EXPECT_FALSE(notBlocks.ok());
    EXPECT_NE(notBlocks.error.find("not a whole number of 8-byte blocks"), std::string::npos) << notBlocks.error;
    // Even an empty text enciphers to one block, so empty input cannot be a real cipher text.
    EXPECT_FALSE(des.Decrypt({}).ok());

    // A wrong key mostly fails the padding check; when the last byte happens to look like padding the
    // result is still not the plain text, and the stream reader catches it.
    const CipherResult wrong = DesEncryption("Another-key-string-abcdefghijkl").Decrypt(c.bytes);
    if (wrong.ok()) {
        EXPECT_NE(wrong.bytes, Bytes("some save content that spans blocks"));
    } else {
        EXPECT_NE(wrong.error.find("bad padding"), std::string::npos) << wrong.error;
    }
}

}  // namespace
}  // namespace fh
