#pragma once
// Reading template settings without trusting them: a member of the wrong type is reported and the
// fallback is used, so a bad template never throws out of Configure.
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

namespace host {

template <class T>
T SettingOr(const nlohmann::json& s, const char* key, T fallback) {
    if (!s.is_object()) return fallback;
    auto it = s.find(key);
    if (it == s.end() || it->is_null()) return fallback;
    try {
        return it->template get<T>();
    } catch (const nlohmann::json::exception&) {
        std::cerr << "template: setting \"" << key << "\" has the wrong type (" << it->type_name()
                  << "); using the default\n";
        return fallback;
    }
}

// String literals as fallbacks read as strings.
inline std::string SettingOr(const nlohmann::json& s, const char* key, const char* fallback) {
    return SettingOr<std::string>(s, key, std::string(fallback));
}

}  // namespace host
