/*
 * Checks how content under the resource root becomes text, object trees and scenes. The
 * fixture-based tests read from the fixtures directory, while the template copy test writes its
 * own temporary root and starts and stops the engine itself. The root is shared static state, so
 * whoever changes it puts the old one back. Scene loads are either stepped frame by frame or done
 * in one call, and their results are read back by looking objects up in the engine.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/resources.h"
#include "host/templates.h"

namespace {

// Looks up an object of a later root when it wakes.
struct FindsLater : host::Behaviour {
    // Static because the scene load makes the instance and the test never holds it; the result is
    // read from the type.
    static inline bool found = false;
    void OnWake() override { found = host::Engine::Get().Find("Later/Deep") != nullptr; }
};
HOST_REGISTER_BEHAVIOUR(FindsLater);

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Saved before the change below, so that TearDown can hand the previous root to whatever
        // runs next.
        oldRoot = host::Resources::Root();
        host::Resources::SetRoot(std::string(FH_FIXTURES_DIR) + "/resources");
    }
    void TearDown() override {
        host::Resources::SetRoot(oldRoot);
        EngineTest::TearDown();
    }
    std::string oldRoot;
};

// A template is read once and kept: every copy is built from the same parse and is a tree of its own.
TEST(TemplateCopies, AreMadeFromOneReadingOfTheFileAndStandApart) {
    // A plain TEST has no fixture, so the engine started here has to be stopped by the last line.
    host::Engine::Start(host::EngineOptions{});
    const std::string oldRoot = host::Resources::Root();
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto root = std::filesystem::temp_directory_path() / ("fh_tpl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Prefabs");
    auto write = [&](const char* text) { std::ofstream(root / "Prefabs" / "Card.json") << text; };
    write(R"({"name": "Card", "children": [{"name": "Face", "position": [1, 2, 0]}]})");
    host::Resources::SetRoot(root.string());
    host::Object* first = host::Instantiate("Prefabs/Card");
    ASSERT_NE(first, nullptr);
    first->Find("Face")->SetLocalPosition({9, 9, 0});
    first->Find("Face")->name = "Changed";
    // The file changes on disk under the same root; the second copy is still named Card, so it
    // came from the kept parse.
    write(R"({"name": "Other"})");
    host::Object* second = host::Instantiate("Prefabs/Card");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, "Card");
    ASSERT_NE(second->Find("Face"), nullptr);
    // 1 as first read from the file, not the 9 set on the first copy.
    EXPECT_FLOAT_EQ(second->Find("Face")->localPosition().x, 1.0f);
    // Another content root is read anew.
    host::Resources::SetRoot(oldRoot);
    // The path is the same as before, so it is the change of root that drops the kept parse and
    // lets Other show up.
    host::Resources::SetRoot(root.string());
    host::Object* third = host::Instantiate("Prefabs/Card");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->name, "Other");
    host::Resources::SetRoot(oldRoot);
    std::filesystem::remove_all(root);
    host::Engine::Stop();
}

TEST_F(SceneTest, ExtensionsAreTriedInOrder) {
    EXPECT_EQ(host::Resources::LoadText("Order/a").value_or(""), "text wins over xml\n");
    EXPECT_EQ(host::Resources::LoadText("Order/b").value_or(""), "{\"json\": true}\n");
    EXPECT_FALSE(host::Resources::LoadText("Order/none").has_value());
    // Paths stay inside the content root.
    EXPECT_FALSE(host::Resources::LoadText("../resources/Order/a").has_value());
    EXPECT_FALSE(host::Resources::LoadText("/etc/passwd").has_value());
}

TEST_F(SceneTest, APathWithAParentStepAnywhereIsRefusedAndOtherDotsAreNot) {
    struct Case {
        const char* path;
        bool found;
    };
    const Case cases[] = {
        {"Order/a", true},     {"Order/./a", true},       {"Order//a", true},
        {"../Order/a", false}, {"Order/../Order/a", false}, {"Order/..", false},
        {"..", false},         {"Order/a/..", false},     {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::Resources::LoadText(c.path).has_value(), c.found) << "\"" << c.path << "\"";
}

TEST_F(SceneTest, HeldActivationStopsAtNineTenthsThenActivates) {
    int loadedEvents = 0;
    std::string loadedName;
    engine().OnSceneLoaded([&](const std::string& n) { ++loadedEvents; loadedName = n; });
    auto& old = engine().CreateObject("OldThing");
    (void)old;
    auto load = engine().LoadSceneAsync("_Scenes/Small");
    load->allowSceneActivation = false;
    // With activation held, five frames leave progress at 0.9 and the old scene's objects in
    // place; the swap waits for the flag.
    Step(5);
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_FALSE(load->isDone);
    EXPECT_NE(engine().Find("OldThing"), nullptr);
    load->allowSceneActivation = true;
    Step();
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_EQ(loadedEvents, 1);
    // The event carries the last part of the path: _Scenes/Small is reported as Small.
    EXPECT_EQ(loadedName, "Small");
    EXPECT_EQ(engine().activeScene().name(), "Small");
    EXPECT_EQ(engine().Find("OldThing"), nullptr);
    host::Object* leaf = engine().Find("Root/Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_FLOAT_EQ(leaf->position().y, 2.0f);
    EXPECT_EQ(engine().FindWithTag("Marker"), engine().Find("Root"));
}

TEST_F(SceneTest, EveryRootIsBuiltBeforeTheFirstWakes) {
    // The flag outlives a single run of the test in one process, so an earlier true is cleared
    // first.
    FindsLater::found = false;
    ASSERT_TRUE(engine().LoadScene("_Scenes/Lookup"));
    EXPECT_TRUE(FindsLater::found);
}

TEST_F(SceneTest, MissingSceneFailsWithoutReplacingTheActiveOne) {
    engine().CreateObject("Stays");
    auto load = engine().LoadSceneAsync("_Scenes/Nope");
    Step(3);
    EXPECT_TRUE(load->failed);
    EXPECT_NE(engine().Find("Stays"), nullptr);
}

TEST_F(SceneTest, TemplatesBuildTheirTreeAndSkipUnknownComponents) {
    host::Object* panel = host::Instantiate("Prefabs/Panel");
    ASSERT_NE(panel, nullptr);
    auto* image = panel->Get<host::UiImage>();
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->size.x, 200.0f);
    EXPECT_FLOAT_EQ(image->color.r, 1.0f);
    EXPECT_EQ(panel->Find("Label")->Get<host::UiText>()->text, "Hi");

    // An unknown component type costs only that component: the object is still built, with no
    // behaviours on it.
    host::Object* bad = host::Instantiate("Prefabs/Unknown");
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(bad->behaviours().empty());
    EXPECT_EQ(host::Instantiate("Prefabs/Broken"), nullptr);
    EXPECT_EQ(host::Instantiate("Prefabs/Missing"), nullptr);

    auto errors = host::ValidateTemplate(nlohmann::json::parse(R"({"name":"X","components":[{"type":"Nope"}]})"), "x");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("unknown component type \"Nope\""), std::string::npos);
}

}  // namespace
