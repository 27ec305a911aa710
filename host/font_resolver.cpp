/*
 * Chooses font files for a piece of text from the font name given by the content and the
 * characters in the text. ResolveFontPath gives the first choice: a shipped font, else the CJK
 * font if the text needs it, else a Latin one. FontFallbackChain starts from that choice and
 * appends the other fonts without repeats. The text test decodes UTF-8 into code points and checks
 * them against fixed ranges; EncodeUtf8 is the reverse step for one code point.
 */
#include "host/font_resolver.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "host/resources.h"

namespace host {

// Never fails: a malformed sequence yields U+FFFD for its first byte and decoding resumes at the
// very next byte. E4 B8 41 therefore gives U+FFFD, U+FFFD, 'A', so the valid 'A' is not swallowed.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    constexpr char32_t kBad = 0xFFFD;
    std::size_t i = 0;
    while (i < s.size()) {
        auto b0 = static_cast<unsigned char>(s[i]);
        int len;
        char32_t cp;
        if (b0 < 0x80) { out.push_back(b0); ++i; continue; }
        // C0 and C1 could only start overlong two-byte forms, so they are rejected here and the
        // overlong test below needs only lengths 3 and 4.
        if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; cp = b0 & 0x1F; }
        else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; cp = b0 & 0x0F; }
        else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; cp = b0 & 0x07; }
        else { out.push_back(kBad); ++i; continue; }
        // Must come before the loop, which would otherwise read past the end of a truncated
        // sequence.
        if (i + static_cast<std::size_t>(len) > s.size()) { out.push_back(kBad); ++i; continue; }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) { ok = false; break; }
            // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) { out.push_back(kBad); ++i; continue; }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string EncodeUtf8(char32_t cp) {
    std::string out;
    // Replaced before the length is chosen, so an invalid value is written as the three bytes EF
    // BF BD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool IsCjkCodePoint(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF)      // Hangul Jamo
           || (c >= 0x2E80 && c <= 0x2FDF)   // CJK and Kangxi radicals
           || (c >= 0x3000 && c <= 0x303F)   // CJK symbols and punctuation
           || (c >= 0x3040 && c <= 0x30FF)   // Hiragana, Katakana
           || (c >= 0x3100 && c <= 0x312F)   // Bopomofo
           || (c >= 0x3130 && c <= 0x318F)   // Hangul compatibility Jamo
           || (c >= 0x31C0 && c <= 0x31FF)   // CJK strokes, Katakana extensions
           || (c >= 0x3200 && c <= 0x33FF)   // enclosed CJK, CJK compatibility
           || (c >= 0x3400 && c <= 0x4DBF)   // CJK extension A
           || (c >= 0x4E00 && c <= 0x9FFF)   // CJK unified ideographs
           || (c >= 0xA960 && c <= 0xA97F)   // Hangul Jamo extended A
           || (c >= 0xAC00 && c <= 0xD7FF)   // Hangul syllables, Jamo extended B
           || (c >= 0xF900 && c <= 0xFAFF)   // CJK compatibility ideographs
           || (c >= 0xFE30 && c <= 0xFE4F)   // CJK compatibility forms
           || (c >= 0xFF00 && c <= 0xFFEF)   // half-width and full-width forms
           || (c >= 0x20000 && c <= 0x3FFFF);  // CJK extensions B and later
}

// One matching character is enough. Malformed bytes decode to U+FFFD, which lies outside the
// ranges, so they never select the CJK font.
bool NeedsCjkFont(std::string_view utf8) {
    auto cps = DecodeUtf8(utf8);
    return std::any_of(cps.begin(), cps.end(), IsCjkCodePoint);
}

namespace {

bool NamesBold(const std::string& name) {
    std::string lower(name);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("bold") != std::string::npos;
}

std::optional<std::string> ShippedFont(const std::string& contentFont) {
    if (contentFont.empty()) return std::nullopt;
    // The order matters: .ttf wins when both files exist.
    for (const char* ext : {".ttf", ".otf"})
        if (auto p = Resources::LocateWith(contentFont, ext)) return p;
    return std::nullopt;
}

}  // namespace

std::string ResolveFontPath(const std::string& contentFont, const std::string& utf8Text) {
    // A shipped font wins even for CJK text; missing glyphs are left to the later entries of the
    // fallback chain.
    if (auto shipped = ShippedFont(contentFont)) return *shipped;
    if (NeedsCjkFont(utf8Text)) return kCjkFontPath;
    return NamesBold(contentFont) ? kLatinBoldFontPath : kLatinFontPath;
}

std::vector<std::string> FontFallbackChain(const std::string& contentFont, const std::string& utf8Text) {
    std::vector<std::string> chain{ResolveFontPath(contentFont, utf8Text)};
    auto add = [&](const std::string& p) {
        // Keeps the first position of a repeated path. For CJK text with an unshipped bold name,
        // the chain begins CJK, Latin bold, Latin, and the later CJK entry is dropped.
        if (std::find(chain.begin(), chain.end(), p) == chain.end()) chain.push_back(p);
    };
    add(NamesBold(contentFont) ? kLatinBoldFontPath : kLatinFontPath);
    add(kLatinFontPath);
    add(kCjkFontPath);
    // The CJK font above has no Hangul; these cover it when installed.
    static const std::vector<std::string> extras = [] {
        // Filled once, on the first call, so fonts installed later are not noticed while the
        // process runs.
        std::vector<std::string> found;
        // Selects the non-throwing overload: a path that can't be examined counts as not
        // installed.
        std::error_code ec;
        for (const char* p : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                              "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"})
            if (std::filesystem::is_regular_file(p, ec)) found.emplace_back(p);
        return found;
    }();
    for (const auto& p : extras) add(p);
    return chain;
}

}  // namespace host
