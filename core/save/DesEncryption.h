#pragma once
// TripleDES in cipher-block chaining with PKCS#7 padding, the cipher of the save files. The key and the
// initialisation vector both come from one key string; every call starts the chain anew from the same
// vector, so the same plain text always gives the same cipher text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct evp_cipher_st;

namespace fh {

struct CipherResult {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

class DesEncryption final {
public:
    static constexpr std::size_t KeyLength = 24;
    static constexpr std::size_t IVLength = 8;

    // A key that the cipher refuses leaves the object unusable: Encrypt and Decrypt then fail with Error().
    explicit DesEncryption(std::string_view key);
    ~DesEncryption();
    DesEncryption(const DesEncryption&) = delete;
    DesEncryption& operator=(const DesEncryption&) = delete;

    bool IsUsable() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // The key string padded on the right with '0' to 24 characters, cut to 24, as ASCII ('?' for any
    // other character, one per UTF-16 unit so the length holds).
    static std::array<std::uint8_t, KeyLength> MakeKey(std::string_view input);
    // The same with 8 characters.
    static std::array<std::uint8_t, IVLength> MakeIV(std::string_view input);
    // Why a key degenerates to single DES (its first and second or second and third parts are the same
    // DES key, parity bits aside), or empty when it does not.
    static std::string WhyRefused(const std::array<std::uint8_t, KeyLength>& key);

    CipherResult Encrypt(std::span<const std::uint8_t> data) const;
    CipherResult Decrypt(std::span<const std::uint8_t> data) const;

private:
    CipherResult Guarded(std::span<const std::uint8_t> data, bool encrypt) const;
    CipherResult Run(std::span<const std::uint8_t> data, bool encrypt) const;

    evp_cipher_st* algorithm_ = nullptr;  // TripleDES-CBC; a fresh transform is made from it for every call
    std::array<std::uint8_t, KeyLength> key_{};
    std::array<std::uint8_t, IVLength> iv_{};
    std::string error_;
};

}  // namespace fh
