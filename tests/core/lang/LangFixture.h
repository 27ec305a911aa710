/*
 * Builds table rows in memory and gives a test its own data folder and a fresh LanguageConfig.
 * Constructing a LangState sets both up; Load then installs a language store backed by the
 * object's own members and loads the tables; destruction resets the state again and deletes the
 * folder.
 */
#pragma once
// A small language table in memory, and the language state reset around each test.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "core/lang/LanguageConfig.h"
#include "host/platform.h"

inline nlohmann::json LangRow(const std::string& key, const std::string& en, const std::string& cn = "",
                              const std::string& de = "", const std::string& fr = "", const std::string& kr = "") {
    // Columns without a parameter stay empty strings, so a row still carries all eleven.
    return {{"Key", key}, {"CN", cn}, {"EN", en}, {"ES", ""}, {"DE", de}, {"FR", fr},
            {"PT", ""},   {"KR", kr}, {"RU", ""}, {"IT", ""}, {"JP", ""}};
}

// The device facts come from a data folder of the test's own.
class LangState {
public:
    LangState() {
        data_ = std::filesystem::temp_directory_path() / ("fh_lang_" + std::to_string(::getpid()));
        std::filesystem::create_directories(data_);
        host::DataFolder::Set(data_.string());
        fh::LanguageConfig::ResetForTests();
    }
    ~LangState() {
        fh::LanguageConfig::ResetForTests();
        host::Device::Reload();
        // The error_code overload keeps a failed delete from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }
    LangState(const LangState&) = delete;
    LangState& operator=(const LangState&) = delete;

    // Loads the two tables with a saved language.
    void Load(const nlohmann::json& main, const nlohmann::json* plot = nullptr,
              fh::SystemLanguage saved = fh::SystemLanguage::English) {
        savedLanguage = saved;
        // Installed before the load, which reads the saved language and writes the settled one
        // back. The callbacks capture this, hence the deleted copy operations.
        fh::LanguageConfig::SetLanguageStore({[this] { return savedLanguage; },
                                              [this](fh::SystemLanguage l) { savedLanguage = l; },
                                              [this] { ++saves; }});
        fh::LanguageConfig::LoadTables(&main, "main.json", plot, "plot.json");
    }
    fh::SystemLanguage savedLanguage = fh::SystemLanguage::English;
    int saves = 0;

private:
    std::filesystem::path data_;
};
