/*
 * Enciphers and deciphers whole buffers through OpenSSL's EVP calls, with the key and the
 * initialisation vector cut from one string. The constructor does once what can fail early: it
 * derives the key, refuses a degenerate one and fetches the cipher, leaving any complaint in
 * error_. Both directions then pass through Guarded, which turns exceptions into an error text, to
 * Run, which looks at error_ first and makes its own context, so no chain state is carried between
 * calls.
 */
#include "core/save/DesEncryption.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <exception>
#include <memory>

namespace fh {

namespace {

// The key string as single bytes: ASCII stays, every other character becomes '?'. A character beyond
// the basic plane counts twice, as it does in the UTF-16 text the key lengths are measured in.
std::string AsciiUnits(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 1;
        std::size_t units = 1;
        // 0xC0 and 0xC1 could only begin overlong forms, so they keep length 1 and end up as a
        // single '?'.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            units = 2;
        }
        // Tested before any continuation byte is read, so a sequence cut off by the end of the
        // string counts as broken and is not read past.
        bool valid = i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        }
        if (!valid) {  // a broken sequence: one replacement character for its first byte
            length = 1;
            units = 1;
        }
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.append(units, '?');
        }
        i += length;
    }
    return out;
}

template <std::size_t N>
std::array<std::uint8_t, N> PadCut(std::string_view input) {
    std::string units = AsciiUnits(input);
    // resize cuts and pads alike: with N = 8, "abc" becomes "abc00000" and "abcdefghij" becomes
    // "abcdefgh". The filler is the character '0', not a zero byte.
    units.resize(N, '0');
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(units[i]);
    return out;
}

// Two DES keys are the same key when they differ only in the parity bits (the low bit of each byte).
bool SameDesKey(const std::uint8_t* a, const std::uint8_t* b) {
    for (int i = 0; i < 8; ++i) {
        // '0' (0x30) and '1' (0x31) differ only in the masked bit and so count as equal.
        if ((a[i] & 0xFE) != (b[i] & 0xFE)) return false;
    }
    return true;
}

std::string OpenSslError(const char* what) {
    const unsigned long code = ERR_get_error();
    // The rest of the queue is dropped so that a later failure does not report an error left over
    // from this one.
    ERR_clear_error();
    std::string out = what;
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof(buffer));
        out += " (";
        out += buffer;
        out += ")";
    }
    return out;
}

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

std::array<std::uint8_t, DesEncryption::KeyLength> DesEncryption::MakeKey(std::string_view input) {
    return PadCut<KeyLength>(input);
}

std::array<std::uint8_t, DesEncryption::IVLength> DesEncryption::MakeIV(std::string_view input) {
    return PadCut<IVLength>(input);
}

std::string DesEncryption::WhyRefused(const std::array<std::uint8_t, KeyLength>& key) {
    // TripleDES enciphers, deciphers and enciphers again, so two equal neighbouring parts cancel
    // out. A key string of eight characters or fewer fails the second test, because padding fills
    // both later parts with '0'.
    if (SameDesKey(key.data(), key.data() + 8)) return "the key's first and second parts are the same DES key";
    if (SameDesKey(key.data() + 8, key.data() + 16)) return "the key's second and third parts are the same DES key";
    return {};
}

DesEncryption::DesEncryption(std::string_view key) : key_(MakeKey(key)), iv_(MakeIV(key)) {
    if (std::string why = WhyRefused(key_); !why.empty()) {
        error_ = "refused key: " + why + " (it would be single DES)";
        return;
    }
    algorithm_ = EVP_CIPHER_fetch(nullptr, "DES-EDE3-CBC", nullptr);
    if (!algorithm_) error_ = OpenSslError("the DES-EDE3-CBC cipher is not available");
}

DesEncryption::~DesEncryption() {
    // Still null after a refused key or a failed fetch; EVP_CIPHER_free accepts that.
    EVP_CIPHER_free(algorithm_);
    OPENSSL_cleanse(key_.data(), key_.size());
    OPENSSL_cleanse(iv_.data(), iv_.size());
}

CipherResult DesEncryption::Encrypt(std::span<const std::uint8_t> data) const { return Guarded(data, true); }

CipherResult DesEncryption::Decrypt(std::span<const std::uint8_t> data) const { return Guarded(data, false); }

CipherResult DesEncryption::Guarded(std::span<const std::uint8_t> data, bool encrypt) const {
    try {
        return Run(data, encrypt);
    } catch (const std::exception& e) {
        CipherResult result;
        result.error = std::string(encrypt ? "enciphering" : "deciphering") + " failed: " + e.what();
        return result;
    }
}

CipherResult DesEncryption::Run(std::span<const std::uint8_t> data, bool encrypt) const {
    CipherResult result;
    if (!error_.empty()) {
        result.error = error_;
        return result;
    }
    // Padding adds at least one byte, so even an empty plain text enciphers to one block and empty
    // cipher text cannot be genuine.
    if (!encrypt && (data.empty() || data.size() % 8 != 0)) {
        result.error =
            "cipher text of " + std::to_string(data.size()) + " bytes is not a whole number of 8-byte blocks";
        return result;
    }
    // The EVP calls take and return lengths as int; the margin leaves room for the padding.
    if (data.size() > static_cast<std::size_t>(INT32_MAX) - 16) {
        result.error = "too much data for one cipher call";
        return result;
    }
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex2(ctx.get(), algorithm_, key_.data(), iv_.data(), encrypt ? 1 : 0, nullptr) != 1) {
        result.error = OpenSslError("setting up the cipher failed");
        return result;
    }
    // One extra block holds the padding: 13 bytes encipher to 16, and 16 bytes to 24.
    result.bytes.resize(data.size() + 8);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), result.bytes.data(), &written, data.data(), static_cast<int>(data.size())) != 1) {
        result.bytes.clear();
        result.error = OpenSslError(encrypt ? "enciphering failed" : "deciphering failed");
        return result;
    }
    if (EVP_CipherFinal_ex(ctx.get(), result.bytes.data() + written, &last) != 1) {
        // The update may already have put deciphered bytes here, and clear() alone would leave
        // them in memory.
        OPENSSL_cleanse(result.bytes.data(), result.bytes.size());
        result.bytes.clear();
        result.error = OpenSslError(encrypt ? "enciphering failed"
                                            : "deciphering failed: bad padding (a wrong key or a damaged file)");
        return result;
    }
    // Drops the spare room: 16 bytes of cipher text with 3 bytes of padding give 8 + 5 = 13.
    result.bytes.resize(static_cast<std::size_t>(written + last));
    return result;
}

}  // namespace fh
