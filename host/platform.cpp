#include "host/platform.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>

#include "host/resources.h"

namespace host {

namespace fs = std::filesystem;

static std::optional<std::string>& DataPathRef() {
    static std::optional<std::string> p;
    return p;
}

const std::string& DataFolder::Path() {
    auto& p = DataPathRef();
    if (!p) {
        std::string path;
        if (const char* env = std::getenv("FERNHALLOW_DATA_DIR"); env && *env) {
            path = env;
        } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            path = std::string(xdg) + "/fernhallow";
        } else if (const char* home = std::getenv("HOME"); home && *home) {
            path = std::string(home) + "/.local/share/fernhallow";
        } else {
            path = "fernhallow-data";
        }
        p = path;
    }
    std::error_code ec;
    fs::create_directories(*p, ec);
    return *p;
}

void DataFolder::Set(const std::string& path) {
    DataPathRef() = path;
    Prefs::Reload();
    Device::Reload();
}

std::string DataFolder::File(const std::string& name) { return Path() + "/" + name; }

// ---- prefs ----

// An SDK may answer on its own thread and touch a key; every access takes this lock.
static std::recursive_mutex& PrefsLock() {
    static std::recursive_mutex lock;
    return lock;
}

static std::optional<nlohmann::json>& PrefsCache() {
    static std::optional<nlohmann::json> cache;
    return cache;
}

static nlohmann::json& PrefsDoc() {
    auto& c = PrefsCache();
    if (!c) {
        c = nlohmann::json::object();
        std::string file = DataFolder::File("prefs.json");
        if (auto text = ReadFile(file)) {
            auto j = nlohmann::json::parse(*text, nullptr, false);
            if (j.is_object()) c = std::move(j);
            else std::cerr << "prefs: " << file << ": not a JSON object; starting empty\n";
        }
    }
    return *c;
}

static void PrefsWrite() {
    std::string err;
    // Values may come from outside (store texts): a broken byte sequence must not throw.
    const std::string text = PrefsDoc().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!WriteFileAtomic(DataFolder::File("prefs.json"), text, &err)) std::cerr << "prefs: " << err << "\n";
}

int Prefs::GetInt(const std::string& key, int fallback) {
    std::lock_guard lock(PrefsLock());
    auto& d = PrefsDoc();
    auto it = d.find(key);
    return it != d.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

float Prefs::GetFloat(const std::string& key, float fallback) {
    std::lock_guard lock(PrefsLock());
    auto& d = PrefsDoc();
    auto it = d.find(key);
    return it != d.end() && it->is_number() ? it->get<float>() : fallback;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
    std::lock_guard lock(PrefsLock());
    auto& d = PrefsDoc();
    auto it = d.find(key);
    return it != d.end() && it->is_string() ? it->get<std::string>() : fallback;
}

void Prefs::SetInt(const std::string& key, int value) {
    std::lock_guard lock(PrefsLock());
    PrefsDoc()[key] = value;
    PrefsWrite();
}
void Prefs::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(PrefsLock());
    PrefsDoc()[key] = value;
    PrefsWrite();
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(PrefsLock());
    PrefsDoc()[key] = value;
    PrefsWrite();
}
bool Prefs::HasKey(const std::string& key) {
    std::lock_guard lock(PrefsLock());
    return PrefsDoc().contains(key);
}
void Prefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(PrefsLock());
    if (PrefsDoc().erase(key)) PrefsWrite();
}
void Prefs::DeleteAll() {
    std::lock_guard lock(PrefsLock());
    PrefsDoc() = nlohmann::json::object();
    PrefsWrite();
}
void Prefs::Reload() {
    std::lock_guard lock(PrefsLock());
    PrefsCache().reset();
}

// ---- device ----

static std::optional<DeviceInfo>& DeviceCache() {
    static std::optional<DeviceInfo> d;
    return d;
}

static std::string MakeId() {
    std::random_device rd;
    std::string s;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) s += hex[rd() % 16];
    return s;
}

const DeviceInfo& Device::Info() { return Mutable(); }

DeviceInfo& Device::Mutable() {
    auto& c = DeviceCache();
    if (c) return *c;
    DeviceInfo d;
    std::string file = DataFolder::File("device.json");
    nlohmann::json j = nlohmann::json::object();
    if (auto text = ReadFile(file)) {
        auto parsed = nlohmann::json::parse(*text, nullptr, false);
        if (parsed.is_object()) j = std::move(parsed);
        else std::cerr << "device: " << file << ": not a JSON object; using defaults\n";
    }
    d.model = j.value("model", d.model);
    d.uniqueId = j.value("uniqueId", std::string());
    d.language = j.value("language", d.language);
    d.region = j.value("region", d.region);
    d.reachability = static_cast<Reachability>(std::clamp(j.value("reachability", 2), 0, 2));
    d.versionName = j.value("versionName", d.versionName);
    d.screenWidth = j.value("screenWidth", d.screenWidth);
    d.screenHeight = j.value("screenHeight", d.screenHeight);
    if (d.uniqueId.empty()) {
        // The id is made once and kept, like a device's; the file then shows every fact it can set.
        d.uniqueId = MakeId();
        j["uniqueId"] = d.uniqueId;
        j["model"] = d.model;
        j["language"] = d.language;
        j["region"] = d.region;
        j["reachability"] = static_cast<int>(d.reachability);
        j["versionName"] = d.versionName;
        j["screenWidth"] = d.screenWidth;
        j["screenHeight"] = d.screenHeight;
        std::string err;
        if (!WriteFileAtomic(file, j.dump(2), &err)) std::cerr << "device: " << err << "\n";
    }
    c = d;
    return *c;
}

void Device::Reload() { DeviceCache().reset(); }

}  // namespace host
