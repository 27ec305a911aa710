/*
 * Turns a key name into a Key by upper-casing it, then trying single characters, function keys and
 * a table of names.
 */
#include "host/input.h"

#include <cctype>

namespace host {

Key KeyFromName(std::string_view name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Relies on the letters being consecutive in Key: "c" becomes Key::A + 2.
    if (n.size() == 1 && n[0] >= 'A' && n[0] <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'A'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (n[0] - '0'));
    // The digit test keeps std::stoi from throwing on names such as "FX".
    if ((n.size() == 2 || n.size() == 3) && n[0] == 'F' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        const int f = std::stoi(n.substr(1));
        // Converting back rejects "F01" and "F1X", which stoi both reads as 1.
        if (f >= 1 && f <= 12 && n.substr(1) == std::to_string(f)) return static_cast<Key>(static_cast<int>(Key::F1) + f - 1);
        return Key::None;
    }
    static constexpr std::pair<const char*, Key> kNamed[] = {
        {"ESCAPE", Key::Escape}, {"RETURN", Key::Return}, {"SPACE", Key::Space}, {"BACKSPACE", Key::Backspace},
        {"TAB", Key::Tab},       {"LEFT", Key::Left},     {"RIGHT", Key::Right}, {"UP", Key::Up},
        {"DOWN", Key::Down}};
    for (const auto& [text, key] : kNamed)
        if (n == text) return key;
    return Key::None;
}

}  // namespace host
