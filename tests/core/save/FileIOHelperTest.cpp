/*
 * Drives the save helper against real files in a temporary directory and checks both what it reads
 * back and what lies on disk. The stored bytes are also decoded by a second path, OpenSSL called
 * directly plus a small cursor, so a mistake shared by the helper's own writer and reader still
 * shows. The helper is a single shared instance whose key and crash point outlive a test, so the
 * fixture sets both before each one. In the replacement tests every save carries its own coin
 * value, which tells afterwards which save a file or backup holds.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/save/FileIOHelper.h"
#include "core/save/SaveFormat.h"
#include "core/save/SaveTestData.h"

namespace fh {
namespace {

using savetest::Bytes;
using savetest::MakeFullUserData;
using savetest::TempDir;

const std::string kKey = "Fernhallow-save-key-0123456789";
// What that key string gives, worked out by hand: its first 24 and its first 8 characters.
const std::string kKeyBytes = "Fernhallow-save-key-0123";
const std::string kIvBytes = "Fernhall";

// A file that cannot be opened gives empty bytes, not a test failure, so callers have to check the
// content or size.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream closes on return, so the helper can read the complete file straight afterwards.
// Binary mode keeps 0x0A bytes from being translated on platforms that do so.
void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// TripleDES-CBC straight through the OpenSSL API, independent of DesEncryption.
Bytes Evp(const Bytes& in, bool encrypt, bool* ok = nullptr) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr);
    // Encryption adds 1 to 8 bytes of padding, so one spare block is enough in either direction.
    Bytes out(in.size() + 8);
    int n = 0, last = 0;
    // Padding is on by default: the final call writes it when encrypting and checks it when
    // decrypting, so a wrong last block makes this false. The chain stops at the first failing
    // call, and the result is kept instead of returned so that both frees below still run.
    const bool good =
        EVP_CipherInit_ex2(ctx, cipher, reinterpret_cast<const unsigned char*>(kKeyBytes.data()),
                           reinterpret_cast<const unsigned char*>(kIvBytes.data()), encrypt ? 1 : 0, nullptr) == 1 &&
        EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, out.data() + n, &last) == 1;
    EVP_CIPHER_free(cipher);
    EVP_CIPHER_CTX_free(ctx);
    if (ok) *ok = good;
    out.resize(good ? static_cast<std::size_t>(n + last) : 0);
    return out;
}

// A reader of the few record parts the layout test needs, written apart from the game's reader.
struct Cursor {
    // Only a reference, so the bytes must outlive the cursor.
    const Bytes& b;
    std::size_t at = 0;
    std::uint8_t U8() { return b.at(at++); }
    std::int32_t I32() {
        std::uint32_t v = 0;
        // Little-endian: the bytes 72 00 00 00 (hex) give 114.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b.at(at++)) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    std::string Text() {
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = U8();
            // Seven bits per byte, lowest group first, and a set high bit means another byte
            // follows. For 0xC8 0x01 this is 72 + (1 << 7) = 200.
            length |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) break;
        }
        std::string s(b.begin() + static_cast<std::ptrdiff_t>(at),
                      b.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        return s;
    }
};

class FileIOHelperTest : public ::testing::Test {
protected:
    // Installing the key again matters because a test may leave the shared helper with another key
    // or with none.
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        helper.SetCrashPointForTest(SaveCrashPoint::None);
        ASSERT_TRUE(helper.InitDesEnc(kKey).ok());
    }
    // Runs even when an ASSERT has left the test early, so an armed crash point cannot reach a
    // later test.
    void TearDown() override { helper.SetCrashPointForTest(SaveCrashPoint::None); }

    // The record a file holds, or a failed test.
    UserData ReadUserData(const std::string& path) {
        // A failed read is recorded as non-fatal and a blank record is returned, so the calling
        // test runs on to its own comparison.
        ReadFileResult r = helper.ReadFile(path);
        EXPECT_TRUE(r.ok()) << path << ": " << r.error;
        const UserData* d = r.ok() ? std::get_if<UserData>(&*r.record) : nullptr;
        return d ? *d : UserData::Blank();
    }
    std::string ReadError(const std::string& path) {
        ReadFileResult r = helper.ReadFile(path);
        EXPECT_FALSE(r.ok()) << path;
        return r.error;
    }
    UserData Record(std::int32_t coin) {
        UserData d = MakeFullUserData();
        d.coin = coin;
        return d;
    }

    FileIOHelper& helper = FileIOHelper::Instance();
    TempDir dir;
    // Declared after dir because its initialiser uses it. The file name is significant: it decides
    // which kind of record may be saved or read there.
    std::string game = dir / "GameData.dat";
};

TEST_F(FileIOHelperTest, RecordsSurviveTheFile) {
    UserData noProduct = MakeFullUserData();
    noProduct.productData.reset();
    // Covers a default record, a filled one, and a filled one whose optional product data is null.
    for (const UserData& record : {UserData(), MakeFullUserData(), noProduct}) {
        ASSERT_TRUE(helper.SaveFile(game, record).ok());
        EXPECT_EQ(FirstDifference(ReadUserData(game), record), "");
    }

    const std::string version = dir / "VersionData.dat";
    ASSERT_TRUE(helper.SaveFile(version, VersionInfo{2310}).ok());
    ReadFileResult r = helper.ReadFile(version);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_TRUE(std::holds_alternative<VersionInfo>(*r.record));
    EXPECT_EQ(std::get<VersionInfo>(*r.record).Version, 2310);
}

TEST_F(FileIOHelperTest, TheFileIsTheStandardStreamUnderTripleDes) {
    ASSERT_TRUE(helper.SaveFile(game, MakeFullUserData()).ok());
    const Bytes file = ReadBytes(game);
    ASSERT_EQ(file.size() % 8, 0u);
    bool ok = false;
    const Bytes plain = Evp(file, false, &ok);
    ASSERT_TRUE(ok);
    // Padding is added even when the plain text already fills its blocks: 16 bytes become 24, and
    // so do 17.
    EXPECT_EQ(file.size(), 8 * (plain.size() / 8 + 1));

    // SerializationHeaderRecord: record 0, root id 1, header id -1, version 1.0.
    const Bytes header = {0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_GT(plain.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), plain.begin()));

    Cursor c{plain, header.size()};
    std::vector<std::string> libraries;
    // The type byte is only peeked at here, so the loop leaves the cursor in front of the first
    // record that is not a library.
    while (plain.at(c.at) == 0x0C) {  // BinaryLibrary
        c.U8();
        c.I32();
        libraries.push_back(c.Text());
    }
    ASSERT_FALSE(libraries.empty());
    EXPECT_EQ(libraries[0], "Quillfen.GameEngine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(c.U8(), 0x05);  // ClassWithMembersAndTypes
    // The object id must equal the root id given in the header.
    EXPECT_EQ(c.I32(), 1);
    EXPECT_EQ(c.Text(), "Quillfen.GameEngine.Common.UserData");
    const std::int32_t count = c.I32();
    ASSERT_EQ(count, 114);
    std::vector<std::string> names;
    // All member names come before the type information, so they can be read one after another.
    for (int i = 0; i < count; ++i) names.push_back(c.Text());
    EXPECT_EQ(names, savetest::kUserDataMemberNames);
    EXPECT_EQ(plain.back(), 0x0B);  // MessageEnd
}

TEST_F(FileIOHelperTest, UnreadableFilesFailWithAnError) {
    ASSERT_TRUE(helper.SaveFile(game, MakeFullUserData()).ok());
    const Bytes good = ReadBytes(game);
    bool ok = false;
    const Bytes plain = Evp(good, false, &ok);
    ASSERT_TRUE(ok);

    struct Case {
        const char* name;
        Bytes content;
        const char* expected;  // part of the error
    };
    Bytes garbledEnd = plain;
    // Damage is done to the plain text, which is then encrypted again. Decryption and padding
    // therefore succeed, and the error has to come from the stream reader.
    garbledEnd.at(garbledEnd.size() - 1) = 0x63;  // no MessageEnd but an unknown record type
    Bytes garbledMiddle = plain;
    std::fill(garbledMiddle.begin() + 400, garbledMiddle.begin() + 440, 0xFF);
    const Case cases[] = {
        {"cut to whole blocks", Bytes(good.begin(), good.end() - 16), ""},
        {"cut mid-block", Bytes(good.begin(), good.end() - 3), "8-byte blocks"},
        {"empty", Bytes{}, "8-byte blocks"},
        {"garbled end", Evp(garbledEnd, true), "unknown record type 99"},
        {"garbled middle", Evp(garbledMiddle, true), "at byte"},
        {"not a stream", Evp(Bytes(100, 0x00), true), ""},
    };
    for (const Case& c : cases) {
        WriteBytes(game, c.content);
        const std::string error = ReadError(game);
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }

    WriteBytes(game, good);
    // The intact file was put back first, so only the different key can make this read fail.
    ASSERT_TRUE(helper.InitDesEnc("Another-key-string-abcdefghijkl").ok());
    EXPECT_FALSE(ReadError(game).empty());
    EXPECT_NE(ReadError(dir / "missing/GameData.dat").find("cannot open"), std::string::npos);
}

TEST_F(FileIOHelperTest, TheRootMustMatchTheFileName) {
    // Encrypted directly because SaveFile refuses to put a VersionInfo under this name, as checked
    // below.
    const CipherResult version = DesEncryption(kKey).Encrypt(SerializeVersionInfo(VersionInfo{5}));
    WriteBytes(game, version.bytes);
    EXPECT_NE(ReadError(game).find("the root object is 'VersionInfo'"), std::string::npos);

    EXPECT_FALSE(helper.SaveFile(game, VersionInfo{5}).ok());
    EXPECT_FALSE(helper.SaveFile(dir / "VersionData.dat", UserData()).ok());
    EXPECT_FALSE(helper.SaveFile(dir / "Other.dat", UserData()).ok());
    EXPECT_NE(ReadError(dir / "Other.dat").find("not a save file name"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "Other.dat"));
}

TEST_F(FileIOHelperTest, NothingIsSavedOrReadWithoutAUsableKey) {
    ASSERT_TRUE(helper.SaveFile(game, Record(1)).ok());
    // A refused key also drops the one installed before; the helper does not carry on with the old
    // cipher.
    const SaveStatus refused = helper.InitDesEnc("short");
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("refused key"), std::string::npos) << refused.error();
    EXPECT_FALSE(helper.SaveFile(game, Record(2)).ok());
    EXPECT_NE(ReadError(game).find("no cipher"), std::string::npos);
    ASSERT_TRUE(helper.InitDesEnc(kKey).ok());
    EXPECT_EQ(ReadUserData(game).coin, 1);
}

TEST_F(FileIOHelperTest, ASaveKeepsThePreviousFileAsBackup) {
    ASSERT_TRUE(helper.SaveFile(game, Record(1)).ok());
    EXPECT_FALSE(std::filesystem::exists(game + ".bak"));
    ASSERT_TRUE(helper.SaveFile(game, Record(2)).ok());
    ASSERT_TRUE(helper.SaveFile(game, Record(3)).ok());
    EXPECT_EQ(ReadUserData(game).coin, 3);
    // Only one generation is kept: the third save replaced the backup holding coin 1.
    EXPECT_EQ(ReadUserData(game + ".bak").coin, 2);
    EXPECT_FALSE(std::filesystem::exists(game + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(game + ".bak.tmp"));
}

TEST_F(FileIOHelperTest, ACrashDuringASaveLeavesTheOldFileReadable) {
    for (SaveCrashPoint point : {SaveCrashPoint::AfterTempFile, SaveCrashPoint::BeforeRename}) {
        // Two saves give both rounds the same start, coin 11 in the file and 10 in the backup,
        // whatever the previous round left.
        ASSERT_TRUE(helper.SaveFile(game, Record(10)).ok());
        ASSERT_TRUE(helper.SaveFile(game, Record(11)).ok());
        // Not cleared before the save of 13 below, which must succeed, so an armed point has to
        // fire once only.
        helper.SetCrashPointForTest(point);
        EXPECT_FALSE(helper.SaveFile(game, Record(12)).ok());
        EXPECT_TRUE(std::filesystem::exists(game + ".tmp"));  // what the crash left behind
        EXPECT_EQ(ReadUserData(game).coin, 11);
        // Before the rename the backup already holds the file it replaces; a backup is never broken.
        EXPECT_EQ(ReadUserData(game + ".bak").coin, point == SaveCrashPoint::BeforeRename ? 11 : 10);

        // The next save goes through over the leftovers.
        ASSERT_TRUE(helper.SaveFile(game, Record(13)).ok());
        EXPECT_EQ(ReadUserData(game).coin, 13);
        EXPECT_EQ(ReadUserData(game + ".bak").coin, 11);
        EXPECT_FALSE(std::filesystem::exists(game + ".tmp"));
        EXPECT_FALSE(std::filesystem::exists(game + ".bak.tmp"));
    }
}

TEST_F(FileIOHelperTest, AFailedWriteLeavesTheOldFileAlone) {
    ASSERT_TRUE(helper.SaveFile(game, Record(20)).ok());
    // A directory occupying the temporary path makes the failure happen before the real file is
    // touched.
    std::filesystem::create_directory(game + ".tmp");  // the temporary file cannot be created
    const SaveStatus s = helper.SaveFile(game, Record(21));
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("nothing was replaced"), std::string::npos) << s.error();
    EXPECT_EQ(ReadUserData(game).coin, 20);
    EXPECT_FALSE(helper.SaveFile(dir / "missing/GameData.dat", Record(1)).ok());
}

TEST_F(FileIOHelperTest, UnreadableFilesAreSetAsideWithoutReplacingEarlierOnes) {
    const std::int64_t when = 1704164645;  // 2024-01-02 03:04:05 UTC
    const std::string stamp = game + ".bad-20240102-030405";
    const char* expected[] = {"", "-1", "-2"};
    // The time stays the same, so the names collide and need a counter. Each round writes its own
    // byte value, which shows that no earlier file was overwritten.
    for (int i = 0; i < 3; ++i) {
        WriteBytes(game, Bytes(16, static_cast<std::uint8_t>(i)));
        const SetAsideResult r = helper.SetAsideUnreadable(game, when);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.newPath, stamp + expected[i]);
        EXPECT_FALSE(std::filesystem::exists(game));
        EXPECT_EQ(ReadBytes(r.newPath), Bytes(16, static_cast<std::uint8_t>(i)));
    }
    EXPECT_EQ(ReadBytes(stamp), Bytes(16, 0));                 // the first one is still there
    EXPECT_FALSE(helper.SetAsideUnreadable(game, when).ok());  // nothing left to set aside
}

}  // namespace
}  // namespace fh
