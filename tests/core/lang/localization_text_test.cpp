/*
 * Checks that a LocalizationText component keeps the UiText beside it in step with the current
 * language. Labels are instantiated from JSON as templates are, stepped one frame so that they
 * fill themselves, and then driven by LanguageConfig::ChangeLangage or by the component's own
 * setters. Both take effect within the call, so the tests read the text without another step.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "EngineFixture.h"
#include "core/lang/LangFixture.h"
#include "core/lang/LocalizationText.h"
#include "host/components.h"
#include "host/templates.h"

using fh::LanguageConfig;
using fh::LocalizationText;
using fh::SystemLanguage;

class LocalizationTextTest : public EngineTest {
protected:
    void SetUp() override {
        // The engine comes up first, then the table, so labels made in a test body find both
        // ready. "Play" has no French text and "Hello" holds a name marker only in English.
        EngineTest::SetUp();
        const nlohmann::json table = {{"data",
                                       {LangRow("Play", "Play", "开始", "Spielen", "", "플레이"),
                                        LangRow("Hello", "Hello #CatName", "你好", "Hallo")}}};
        lang.Load(table);
    }

    // A label as templates describe it.
    host::Object* Label(const std::string& key, const nlohmann::json& extra = nlohmann::json::object()) {
        nlohmann::json loc = {{"type", "LocalizationText"}, {"key", key}};
        // Extra fields are merged last, so a test can add fields or override the type and key.
        loc.update(extra);
        // The UiText's own text appears in no table row, so a test can tell whether the component
        // has replaced it.
        const nlohmann::json node = {{"name", "Label"},
                                     {"components", {{{"type", "UiText"}, {"text", "from the template"}}, loc}}};
        return host::InstantiateJson(node, nullptr, "test");
    }
    // Both helpers dereference the result of Get, so the label must hold the component.
    static host::UiText& TextOf(host::Object* o) { return *o->Get<host::UiText>(); }
    static LocalizationText& LocOf(host::Object* o) { return *o->Get<LocalizationText>(); }

    LangState lang;
};

TEST_F(LocalizationTextTest, ATemplateLabelShowsItsKeyAndFollowsLanguageChanges) {
    host::Object* label = Label("Play");
    ASSERT_NE(label, nullptr);
    Step();
    EXPECT_EQ(TextOf(label).text, "Play");
    EXPECT_EQ(TextOf(label).font, "Font/Poetsen One");

    LanguageConfig::ChangeLangage(SystemLanguage::German);
    EXPECT_EQ(TextOf(label).text, "Spielen");
    LanguageConfig::ChangeLangage(SystemLanguage::Chinese);
    EXPECT_EQ(TextOf(label).text, "开始");
    LanguageConfig::ChangeLangage(SystemLanguage::French);  // no French text: the key
    EXPECT_EQ(TextOf(label).text, "Play");
    EXPECT_EQ(LocOf(label).GetText(), "Play");
}

TEST_F(LocalizationTextTest, SetKeyStringShowsTheTextAtOnceAndAnEmptyKeyShowsNothing) {
    LanguageConfig::SetNameProvider([] { return fh::PlayerNames{"Tom", "Ivyhold"}; });
    host::Object* label = Label("");
    Step();
    // An empty key in the template leaves the text alone, whereas SetKeyString("") below clears
    // it.
    EXPECT_EQ(TextOf(label).text, "from the template");  // no key: its own text
    LocOf(label).SetKeyString("Hello");
    EXPECT_EQ(TextOf(label).text, "Hello Tom");
    LocOf(label).SetKeyString("");
    EXPECT_EQ(TextOf(label).text, "");
    // With no key set, a language change has nothing to look up, so text set by hand survives it.
    LocOf(label).SetText("typed by the conversation box");
    LanguageConfig::ChangeLangage(SystemLanguage::German);
    EXPECT_EQ(TextOf(label).text, "typed by the conversation box");
}

TEST_F(LocalizationTextTest, AnElementThatDoesNotFollowTheTableKeepsItsText) {
    // With isOpenLocalize false the key is ignored, both at start and on a language change.
    host::Object* label = Label("Play", {{"isOpenLocalize", false}});
    Step();
    EXPECT_EQ(TextOf(label).text, "from the template");
    LocOf(label).SetText("Unlocks at level 9");
    LanguageConfig::ChangeLangage(SystemLanguage::German);
    EXPECT_EQ(TextOf(label).text, "Unlocks at level 9");
    EXPECT_EQ(LocOf(label).GetText(), "Unlocks at level 9");
}

TEST_F(LocalizationTextTest, TextSetDirectlyShowsUntilTheNextRefresh) {
    host::Object* label = Label("Play");
    Step();
    LocOf(label).SetText("for a moment");
    EXPECT_EQ(TextOf(label).text, "for a moment");
    // English is already the current language, yet the change still notifies, and the keyed text
    // replaces the one set by hand.
    LanguageConfig::ChangeLangage(SystemLanguage::English);
    EXPECT_EQ(TextOf(label).text, "Play");
}

TEST_F(LocalizationTextTest, FontsFollowTheLanguageAndKoreanAlwaysTakesTheSharedFont) {
    // The Chinese font is honoured, but the Korean one is overwritten in the component by the
    // shared font.
    host::Object* label = Label("Play", {{"koreanFont", "Font/MyKorean"}, {"chineseFont", "Font/MyChinese"}});
    Step();
    LanguageConfig::ChangeLangage(SystemLanguage::Chinese);
    EXPECT_EQ(TextOf(label).font, "Font/MyChinese");
    LanguageConfig::ChangeLangage(SystemLanguage::Korean);
    EXPECT_EQ(TextOf(label).font, "Font/Poetsen One");
    EXPECT_EQ(LocOf(label).KoreanFont, "Font/Poetsen One");
    EXPECT_EQ(TextOf(label).text, "플레이");
    // No Russian font was given, so the shared one is used and stored in the field.
    LanguageConfig::ChangeLangage(SystemLanguage::Russian);
    EXPECT_EQ(TextOf(label).font, "Font/Poetsen One");
    EXPECT_EQ(LocOf(label).RussianFont, "Font/Poetsen One");  // remembered
}

TEST_F(LocalizationTextTest, ADestroyedLabelNoLongerListens) {
    host::Object* label = Label("Play");
    // The second label is the control: its new text shows that the change was broadcast at all.
    host::Object* other = Label("Hello");
    Step();
    engine().Destroy(*label);
    Step();
    LanguageConfig::ChangeLangage(SystemLanguage::German);  // must not reach the destroyed label
    EXPECT_EQ(TextOf(other).text, "Hallo");
}
