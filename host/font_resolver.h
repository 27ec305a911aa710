#pragma once
// Which font file draws a text. Content names fonts we do not ship ("Font/Poetsen One"); those
// resolve to the system fonts by the script of the text, so every language the game speaks
// draws without boxes.
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr const char* kLatinFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kLatinBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kCjkFontPath = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// Code points of a UTF-8 string; every malformed byte becomes U+FFFD, so outside text never fails.
std::vector<char32_t> DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(char32_t cp);
// Han, kana, Hangul, and the CJK punctuation and full-width forms that go with them.
bool IsCjkCodePoint(char32_t cp);
// True when any code point of the text needs the CJK font.
bool NeedsCjkFont(std::string_view utf8);

// The font file for a text: Resources/<contentFont>.ttf or .otf when we ship it, else the
// system font for the text's script (bold when the name says "Bold").
std::string ResolveFontPath(const std::string& contentFont, const std::string& utf8Text);
// The fonts to try in order for each glyph of the text: the resolved font first, then the system
// fonts of the other scripts (the CJK font has no Latin letters or digits, DejaVu has no Han), then
// a Korean-capable font when one is installed (Droid Sans Fallback has no Hangul).
std::vector<std::string> FontFallbackChain(const std::string& contentFont, const std::string& utf8Text);

}  // namespace host
