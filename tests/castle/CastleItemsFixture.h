#pragma once
// Castle items built from small templates in a content root of their own: a castle with one room
// "Hall", the build handler and the cutscene player, and a depth-sorting camera that sees one world
// unit as one pixel (a point at world y = Y - H / 2 is at screen height Y).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "CoreFixture.h"
#include "castle/camera/CameraControl.h"
#include "castle/items/ChangeTexture.h"
#include "castle/items/ItemAnim.h"
#include "castle/items/ParitcleSystem.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/RoomManager.h"
#include "core/data/UserDataManager.h"
#include "cutscene/PlotItemAniManager.h"
#include "cutscene/PlotManager.h"
#include "host/components.h"
#include "host/platform.h"
#include "host/resources.h"
#include "host/templates.h"

// Build effects: a reporter whose animator plays 0.5 s, one without animators, particles of 0.25 s,
// particles of the default lifetime, particles of no lifetime, and a template with neither script.
inline constexpr const char* kEffectTemplates[][2] = {
    {"Effects/Reporter", R"({"name": "Reporter", "components": [
        {"type": "ChangeTexture", "childrenSprite1": ["Part1"], "childrenSprite2": ["Part2"],
         "meshRenderer1": ["Mesh1"], "meshRenderer2": ["Mesh2"]},
        {"type": "Animator", "defaultState": "grow", "clips": [{"name": "grow", "length": 0.5}]}], "children": [
        {"name": "Part1", "components": [{"type": "Sprite", "picture": "Fx/Part1"}]},
        {"name": "Part2", "components": [{"type": "Sprite", "picture": "Fx/Part2"}]},
        {"name": "Mesh1", "components": [{"type": "MeshRenderer", "material": {"textures": {"_MainTex": "Fx/Mesh1"}}}]},
        {"name": "Mesh2", "components": [{"type": "MeshRenderer", "material": {"textures": {"_MainTex": "Fx/Mesh2"}}}]}]})"},
    {"Effects/Quiet", R"({"name": "Quiet", "components": [{"type": "ChangeTexture"}]})"},
    {"Effects/Sparks", R"({"name": "Sparks", "components": [{"type": "ParitcleSystem", "lifetime": 0.25}]})"},
    {"Effects/Flash", R"({"name": "Flash", "components": [{"type": "ParitcleSystem"}]})"},
    {"Effects/Instant", R"({"name": "Instant", "components": [{"type": "ParitcleSystem", "lifetime": 0}]})"},
    {"Effects/Plain", R"({"name": "Plain", "components": [{"type": "Sprite", "picture": "Fx/Plain"}]})"},
};

class CastleItemsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("fh_items_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        oldRoot = host::Resources::Root();
        for (const auto& [path, text] : kEffectTemplates) Write(path, text);
        host::Resources::SetRoot((dir / "res").string());
        std::filesystem::create_directories(dir / "data");
        host::DataFolder::Set((dir / "data").string());
        fh::UserDataManager::ResetForTests();
        fh::PlotManager::ResetForTests();
        host::Object& camera = engine().CreateObject("Default Camera");
        depthCamera = &camera.Add<host::Camera>();
        depthCamera->drawing = false;
        SetScreenHeight(720);
        facade = &engine().CreateObject("Facade").Add<fh::CameraControl>();
        facade->defaultCamera = depthCamera->ref<host::Camera>();
        plot = &engine().CreateObject("PlotManager").Add<fh::PlotManager>();
        handler = &engine().CreateObject("PlotItemAniManager").Add<fh::PlotItemAniManager>();
        Step();  // the managers start, as the castle's do in its first frame
    }
    void TearDown() override {
        CoreTest::TearDown();
        host::Resources::SetRoot(oldRoot);
        fh::UserDataManager::ResetForTests();
        fh::PlotManager::ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Write(const std::string& resource, const std::string& text) const {
        auto full = dir / "res" / (resource + ".json");
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }
    void SetScreenHeight(int h) {
        depthCamera->SetPixelSize(720, h);
        depthCamera->orthographicSize = static_cast<float>(h) / 2.0f;
    }
    // The world point the depth camera sees at screen height y (pixels from the bottom).
    host::Vec3 AtScreenY(float y) const { return {0, y - static_cast<float>(depthCamera->pixelHeight()) / 2.0f, 0}; }

    // An item "name": an unbuilt look of `unbuilt` sprites ("Unbuilt" itself, or its parts
    // "Part0".. when more), three inactive styles "Style0".."Style2" and a "Cobweb" shown while
    // unbuilt; `settings` are merged over its ItemAnim's.
    static nlohmann::json ItemNode(const std::string& name, const nlohmann::json& settings = {}, int unbuilt = 1) {
        nlohmann::json item = {{"type", "ItemAnim"},
                               {"originalImage", "Unbuilt"},
                               {"hideObject", "Cobweb"},
                               {"imageArray", {"Style0", "Style1", "Style2"}},
                               {"effectObj", "Effects/Reporter"}};
        if (settings.is_object()) item.update(settings);
        auto sprite = [](const std::string& picture) {
            return nlohmann::json{{"type", "Sprite"}, {"picture", picture}};
        };
        nlohmann::json look = {{"name", "Unbuilt"}, {"position", {0, 0, 0}}};
        if (unbuilt == 1) look["components"] = nlohmann::json::array({sprite(name + "/Unbuilt")});
        for (int i = 0; unbuilt > 1 && i < unbuilt; ++i)
            look["children"].push_back({{"name", "Part" + std::to_string(i)},
                                        {"position", {i * 10, 0, 0}},
                                        {"components", nlohmann::json::array({sprite(name + "/Part" + std::to_string(i))})}});
        nlohmann::json node = {{"name", name}, {"components", {item}}, {"children", {look}}};
        for (int s = 0; s < 3; ++s)
            node["children"].push_back({{"name", "Style" + std::to_string(s)},
                                        {"active", false},
                                        {"components", nlohmann::json::array({sprite(name + "/Style" + std::to_string(s))})}});
        node["children"].push_back({{"name", "Cobweb"}, {"components", nlohmann::json::array({sprite(name + "/Cobweb")})}});
        return node;
    }
    // The castle "Castle" with the one room "Hall" holding these items at these places (a null
    // node keeps its place empty); woken, so every item is numbered.
    fh::RoomManager& MakeCastle(const std::vector<nlohmann::json>& items) {
        nlohmann::json places = nlohmann::json::array(), children = nlohmann::json::array();
        for (const auto& i : items) {
            places.push_back(i.is_null() ? nlohmann::json() : i["name"]);
            if (!i.is_null()) children.push_back(i);
        }
        nlohmann::json hall = {{"name", "Hall"}, {"children", children}};
        hall["components"] = nlohmann::json::array({{{"type", "RoomManager"}, {"items", places}}});
        nlohmann::json castle = {{"name", "Castle"}, {"children", nlohmann::json::array({hall})}};
        castle["components"] = nlohmann::json::array({{{"type", "CastleManager"}, {"rooms", {"Hall"}}}});
        host::Object* o = host::InstantiateJson(castle, nullptr, "test");
        EXPECT_NE(o, nullptr);
        return *o->Find("Hall")->Get<fh::RoomManager>();
    }
    fh::ItemAnim& Item(const char* name) { return *engine().Find(std::string("Castle/Hall/") + name)->Get<fh::ItemAnim>(); }
    host::Object& Part(const std::string& path) { return *engine().Find("Castle/Hall/" + path); }
    // Plays one build part of the room's item at `index` as a cutscene of one action.
    void PlayBuild(int itemIndex, float delay = 0, int stage = 0) {
        auto action = std::make_shared<fh::CDAction>();
        action->buildConfig = {true, 0, itemIndex, stage, delay, fh::BuildType::Build};
        auto task = std::make_shared<fh::Task>();
        task->actions.push_back(action);
        plot->StartNewPlot(task);
    }
    static int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

    std::filesystem::path dir;
    std::string oldRoot;
    host::Camera* depthCamera = nullptr;
    fh::CameraControl* facade = nullptr;
    fh::PlotManager* plot = nullptr;
    fh::PlotItemAniManager* handler = nullptr;
};
