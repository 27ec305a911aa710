#pragma once
// Sound files for tests: silent, so clip lengths are exact.
#include <cstdint>
#include <string>

inline void PutLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A silent 8 kHz mono 16-bit PCM file of the given length.
inline std::string SilentWav(double seconds) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(seconds * 8000) * 2;
    std::string body = "WAVEfmt ";
    PutLe(body, 16, 4);
    PutLe(body, 1, 2);
    PutLe(body, 1, 2);
    PutLe(body, 8000, 4);
    PutLe(body, 16000, 4);
    PutLe(body, 2, 2);
    PutLe(body, 16, 2);
    body += "data";
    PutLe(body, dataBytes, 4);
    body.append(dataBytes, '\0');
    std::string out = "RIFF";
    PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
    return out + body;
}
