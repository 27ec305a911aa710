#pragma once
// The player's data folder, the key-value preferences kept in it, and the device facts.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace host {

// The persistent data folder: --data-dir, else $FERNHALLOW_DATA_DIR, else
// $XDG_DATA_HOME/fernhallow (~/.local/share/fernhallow). Created on first use.
class DataFolder final {
public:
    DataFolder() = delete;
    static const std::string& Path();
    static void Set(const std::string& path);  // before first use, or in tests
    static std::string File(const std::string& name);  // Path() + "/" + name

    // One game per data folder: two would share the temporary file names and drop each other's
    // saves. Lock takes an exclusive lock on LockFile in the folder and holds it until the process
    // ends (or Unlock); false, with the reason in `error`, when another process holds it or it
    // cannot be taken.
    static constexpr const char* LockFile = "fernhallow.lock";
    static bool Lock(std::string* error = nullptr);
    static void Unlock();
};

// Preferences: a JSON object in "prefs.json" in the data folder, written atomically on every change
// so a key set before a crash is still there after it. A file that cannot be used is reported and
// set aside as "prefs.json.bad-<time>" before anything replaces it; the keys start empty.
class Prefs final {
public:
    Prefs() = delete;
    static int GetInt(const std::string& key, int fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Reload();  // forget the cached copy (tests, a changed data folder)
};

enum class Reachability { NotReachable = 0, ViaCarrier = 1, ViaLocalArea = 2 };

// Device facts, from "device.json" in the data folder when present, else defaults. A member of the
// wrong type or out of range is reported with the file and its name, and keeps its default. A file
// that cannot be used at all is set aside as "device.json.bad-<time>" before a new one is written.
struct DeviceInfo {
    static constexpr int kMaxScreenSide = 16384;
    std::string model = "Desktop";
    std::string uniqueId;          // made once and kept in device.json
    std::string language = "English";
    std::string region = "United States";
    Reachability reachability = Reachability::ViaLocalArea;
    std::string versionName = "1.0.0";
    int screenWidth = 720;    // 1..kMaxScreenSide
    int screenHeight = 1280;  // 1..kMaxScreenSide
};

class Device final {
public:
    Device() = delete;
    static const DeviceInfo& Info();
    static DeviceInfo& Mutable();  // tests
    static void Reload();
};

}  // namespace host
