// Every content file the configuration reads must be there and well formed, so that a broken or
// missing file cannot land.
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/config/DemoConfig.h"
#include "core/config/GeneralConfig.h"
#include "core/config/SpriteAsset.h"
#include "host/resources.h"
#include "host/templates.h"

TEST(ConfigContent, EveryTemplateTheTablesNameLoadsAndDrawsALabelledPlaceholder) {
    const auto paths = fh::GeneralConfig::TemplatePaths();
    EXPECT_EQ(paths.size(), 210u);
    std::set<std::string> colours;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto j = host::Resources::LoadJson(path);
        ASSERT_TRUE(j.has_value());
        ASSERT_TRUE(j->is_object());
        EXPECT_TRUE(host::ValidateTemplate(*j, path).empty());
        // The first sprite of the tree is what shows the effect on the board (its root or a part).
        const nlohmann::json* first = host::FirstSpriteSettings(*j);
        ASSERT_NE(first, nullptr);
        const auto& root = *first;
        EXPECT_FALSE(root.value("label", "").empty());
        ASSERT_TRUE(root.contains("color"));
        colours.insert(root["color"].dump());
        auto sprite = fh::SpriteAsset::FromTemplateJson(*j, path);
        ASSERT_TRUE(sprite.has_value());
    }
    EXPECT_EQ(colours.size(), paths.size()) << "every placeholder has a colour of its own";
}

TEST(ConfigContent, LoadingTheTablesReportsNothing) {
    fh::GeneralConfig::ResetForTests();
    testing::internal::CaptureStderr();
    fh::GeneralConfig::Load();
    (void)fh::DemoConfig::Load();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    fh::GeneralConfig::ResetForTests();
}
