#pragma once
// Rows of a music step and of a sound step of the cutscenes, and their tables
// ("Config/Plot/MusicConfig", "Config/Plot/EffectConfig": one object with the member "data").
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace fh {

struct MusicConfigData {
    std::string Key;
    std::string MusicName;  // clip name
    int Loop = 0;
    float LoopDelayTime = 0;
    int Stop = 0;
    int Fade = 0;
    float FadeInTime = 0;
    float FadeOutTime = 0;
};

struct EffectConfigData {
    std::string Key;
    std::string EffectName;  // clip name
    int Loop = 0;
    float LoopDelayTime = 0;
    int Stop = 0;
    int Fade = 0;
    float FadeInTime = 0;
    float FadeOutTime = 0;
};

struct MusicConfigDataList {
    std::vector<MusicConfigData> data;
    // A table as read from content. Bad rows and members are reported with `source` and skipped
    // (a bad member keeps its default); a root that is not a table gives nothing.
    static std::optional<MusicConfigDataList> FromJson(const nlohmann::json& root, const std::string& source);
    static std::optional<MusicConfigDataList> Load(const std::string& resourcePath = "Config/Plot/MusicConfig");
};

struct EffectConfigDataList {
    std::vector<EffectConfigData> data;
    static std::optional<EffectConfigDataList> FromJson(const nlohmann::json& root, const std::string& source);
    static std::optional<EffectConfigDataList> Load(const std::string& resourcePath = "Config/Plot/EffectConfig");
};

}  // namespace fh
