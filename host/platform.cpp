#include "host/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>

#include "host/engine.h"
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

static int& LockFd() {
    static int fd = -1;
    return fd;
}

bool DataFolder::Lock(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    if (LockFd() >= 0) return true;
    const std::string file = File(LockFile);
    std::string why;
    const int fd = OpenRegularFile(file, O_RDWR | O_CREAT, &why);
    if (fd < 0) return fail("the lock file " + file + " cannot be made: " + (why.empty() ? "no such folder" : why));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        // The holder wrote its process number into the file.
        std::string unused;
        std::string holder = ReadFile(file, &unused, 64).value_or("");
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        ::close(fd);
        if (e == EWOULDBLOCK)
            return fail("the data folder " + Path() + " is in use by another game" +
                        (holder.empty() ? std::string() : " (process " + holder + ")") + "; only one game may use it");
        return fail("the lock file " + file + " cannot be locked: " + std::strerror(e));
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // Only the message to a second game loses the process number.
    }
    LockFd() = fd;
    return true;
}

void DataFolder::Unlock() {
    if (LockFd() < 0) return;
    ::close(LockFd());  // closing the only descriptor releases the lock
    LockFd() = -1;
}

// Seconds since 1970 UTC for the names of files set aside.
static std::int64_t NowForNames() {
    const double now = Engine::Running() ? Engine::Get().clock().NowUtcSeconds() : Clock().NowUtcSeconds();
    return static_cast<std::int64_t>(std::floor(now));
}

// Moves a data file that cannot be used out of the way before it is replaced, so nothing in it is
// lost; answers what became of it, for the report.
static std::string SetAsideDamaged(const std::string& file) {
    const SetAsideResult r = SetAsideFile(file, NowForNames());
    return r.ok() ? "kept aside as " + r.newPath : r.error;
}

// Reads a JSON object from a data file. Nothing when the file is missing; an empty object, with the
// reason in `damage`, when it exists but cannot be used.
static std::optional<nlohmann::json> ReadJsonObject(const std::string& file, std::string& damage) {
    damage.clear();
    auto text = ReadFile(file, &damage);
    if (!text) {
        if (damage.empty()) return std::nullopt;
        return nlohmann::json::object();
    }
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_object()) return j;
    damage = "not a JSON object";
    return nlohmann::json::object();
}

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
        const std::string file = DataFolder::File("prefs.json");
        std::string damage;
        c = ReadJsonObject(file, damage).value_or(nlohmann::json::object());
        if (!damage.empty()) {
            // It may hold a purchase that is still to be granted: keep it for a person to look at.
            std::cerr << "prefs: " << file << ": " << damage << "; starting with no preferences, the file "
                      << SetAsideDamaged(file) << "\n";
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

namespace {

const char* TypeName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a true/false value";
        case nlohmann::json::value_t::string:
            return "a text";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

// Reads the members of device.json by type; a bad one is reported and keeps its default.
class DeviceReader {
public:
    DeviceReader(const nlohmann::json& j, const std::string& file) : j_(j), file_(file) {}

    void Text(const char* name, std::string& out, bool quietWhenBad = false) {
        auto it = j_.find(name);
        if (it == j_.end()) return;
        if (it->is_string()) {
            out = it->get<std::string>();
            return;
        }
        Bad(name, std::string(TypeName(*it)) + ", expected a text",
            quietWhenBad ? std::string() : "\"" + out + "\"");
    }

    void Whole(const char* name, int& out, int lo, int hi) {
        auto it = j_.find(name);
        if (it == j_.end()) return;
        const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
        if (!it->is_number()) {
            Bad(name, std::string(TypeName(*it)) + ", expected a whole number " + range, std::to_string(out));
            return;
        }
        // Read wide first: a huge value (1e300) must never reach an int conversion.
        const double v = it->get<double>();
        if (!std::isfinite(v) || v != std::floor(v) || v < lo || v > hi) {
            Bad(name, it->dump() + ", outside " + range, std::to_string(out));
            return;
        }
        out = static_cast<int>(v);
    }

    bool anyBad() const { return bad_; }

private:
    void Bad(const char* name, const std::string& what, const std::string& kept) {
        bad_ = true;
        std::cerr << "device: " << file_ << ": member \"" << name << "\" is " << what
                  << (kept.empty() ? std::string("; a new one is made") : "; the default " + kept + " is kept") << "\n";
    }

    const nlohmann::json& j_;
    const std::string& file_;
    bool bad_ = false;
};

}  // namespace

DeviceInfo& Device::Mutable() {
    auto& c = DeviceCache();
    if (c) return *c;
    DeviceInfo d;
    const std::string file = DataFolder::File("device.json");
    std::string damage;
    nlohmann::json j = ReadJsonObject(file, damage).value_or(nlohmann::json::object());
    if (!damage.empty()) std::cerr << "device: " << file << ": " << damage << "; using the defaults\n";
    DeviceReader read(j, file);
    read.Text("model", d.model);
    read.Text("uniqueId", d.uniqueId, true);
    read.Text("language", d.language);
    read.Text("region", d.region);
    int reachability = static_cast<int>(d.reachability);
    read.Whole("reachability", reachability, 0, 2);
    d.reachability = static_cast<Reachability>(reachability);
    read.Text("versionName", d.versionName);
    read.Whole("screenWidth", d.screenWidth, 1, DeviceInfo::kMaxScreenSide);
    read.Whole("screenHeight", d.screenHeight, 1, DeviceInfo::kMaxScreenSide);
    if (d.uniqueId.empty()) {
        // The id is made once and kept, like a device's; the file then shows every fact it can set.
        // What it held before is kept aside when any of it could not be used.
        if (!damage.empty() || read.anyBad())
            std::cerr << "device: " << file << ": a new one is written, the old file " << SetAsideDamaged(file) << "\n";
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
        if (!WriteFileAtomic(file, j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), &err))
            std::cerr << "device: " << err << "\n";
    }
    c = d;
    return *c;
}

void Device::Reload() { DeviceCache().reset(); }

}  // namespace host
