#pragma once
// The castle items of CastleItemsFixture with what a restyle needs around them: a main camera that
// sees 100 canvas pixels per world unit (the world's origin at the canvas centre), the interface
// bar on its canvas with the style picker panel, the long press's ring, and the build step.
#include <string>

#include <nlohmann/json.hpp>

#include "castle/CastleItemsFixture.h"
#include "castle/items/BuildManager.h"
#include "castle/items/ItemSelect.h"
#include "castle/items/SelectItemLoading.h"
#include "castle/items/SelectItemUIManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/events/GlobalVariables.h"
#include "host/ui_controls.h"
#include "host/ui_input.h"

inline constexpr const char* kRingTemplate = R"({"name": "Ring", "components": [
    {"type": "SelectItemLoading", "progressImage": "Progress"}], "children": [
    {"name": "Progress", "components": [{"type": "UiImage", "size": [100, 100], "fillMethod": "radial"}]}]})";

class PickerTest : public CastleItemsTest {
protected:
    void SetUp() override {
        CastleItemsTest::SetUp();
        Write(fh::SelectItemLoading::kTemplatePath, kRingTemplate);
        // The bar reads the shop's catalogues when it wakes.
        for (const char* table : {"Config/Shop/ShopConfig", "Config/Sale/SaleConfig"}) {
            const auto to = dir / "res" / (std::string(table) + ".json");
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy_file(std::filesystem::path(FH_RESOURCES_DIR) / (std::string(table) + ".json"), to);
        }
        host::Object& main = engine().CreateObject("Main Camera");
        main.tag = "MainCamera";
        main.SetPosition({0, 0, -10});
        main.Add<host::Camera>().orthographicSize = 6.4f;
        build = &engine().CreateObject("BuildManager").Add<fh::BuildManager>();
        host::InstantiateJson(nlohmann::json{{"name", "UI"}, {"components", {{{"type", "Canvas"}}}}}, nullptr, "test");
        host::InstantiateJson(BarNode(), nullptr, "test");
        bar = fh::CastleSceneUIManager::Instance();
        picker = bar->SelectItemUI.get();
        Step();
    }

    // The bar: the lives button, a scroll counter, the two bottom groups (Play in the right one), and the
    // picker panel.
    static nlohmann::json BarNode() {
        auto image = [](double w, double h) { return nlohmann::json{{"type", "UiImage"}, {"size", {w, h}}}; };
        auto button = [&](const char* name, double x, double y) {
            return nlohmann::json{{"name", name}, {"position", {x, y, 0}},
                                  {"components", {image(120, 60), {{"type", "Button"}}}}};
        };
        nlohmann::json panel = {{"name", "SelectItemUI"}, {"active", false}, {"position", {0, -500, 0}}};
        panel["components"] = {image(700, 260),
                               {{"type", "SelectItemUIManager"},
                                {"imageArray", {"Style0/Icon", "Style1/Icon", "Style2/Icon"}},
                                {"bgImageArray", {"Style0/Highlight", "Style1/Highlight", "Style2/Highlight"}},
                                {"textArray", {"Style0/LabelBox/Label", "Style1/LabelBox/Label", "Style2/LabelBox/Label"}},
                                {"confirmButton", "Confirm"},
                                {"cancelButton", "Cancel"}}};
        for (int k = 0; k < 3; ++k) {
            nlohmann::json slot = {{"name", "Style" + std::to_string(k)}, {"position", {-200 + 200 * k, 30, 0}}};
            slot["children"] = {{{"name", "Highlight"}, {"active", false}, {"components", {image(150, 150)}}},
                                {{"name", "Icon"}, {"components", {image(120, 120), {{"type", "Button"}}}}},
                                {{"name", "LabelBox"}, {"active", false}, {"children", {{{"name", "Label"},
                                                                                         {"components", {{{"type", "UiText"}}}}}}}}};
            panel["children"].push_back(slot);
        }
        panel["children"].push_back(button("Cancel", -150, -90));
        panel["children"].push_back(button("Confirm", 150, -90));
        auto slot = [&](const char* name, double x, double y, nlohmann::json children) {
            children.push_back({{"name", "EndPos"}, {"position", {0, -400, 0}}});
            return nlohmann::json{{"name", name}, {"position", {x, y, 0}}, {"children", children}};
        };
        nlohmann::json life = button("LifeBtn", -200, 580);
        life["children"] = {{{"name", "EndPos"}, {"position", {0, 300, 0}}}};
        nlohmann::json scrolls = button("ScrollBtn", 200, 580);
        scrolls["children"] = {{{"name", "Num"}, {"components", {{{"type", "UiText"}}}}}, {{"name", "EndPos"}, {"position", {0, 300, 0}}}};
        nlohmann::json play = button("EnterGameBtn", 0, 0);
        play["children"] = {{{"name", "EndPos"}, {"position", {0, -400, 0}}}};
        return {{"name", "CastleSceneUI"},
                {"components", {{{"type", "CastleSceneUIManager"}, {"lifeBtn", "LifeBtn"}, {"scrollBtn", "ScrollBtn"},
                                 {"scrollNumText", "ScrollBtn/Num"}, {"LeftGrid", "LeftGrid"}, {"RightGrid", "RightGrid"},
                                 {"enterGameBtn", "RightGrid/EnterGameBtn"}, {"SelectItemUI", "SelectItemUI"}}}},
                {"children", {life, scrolls, slot("LeftGrid", -200, -540, nlohmann::json::array()),
                              slot("RightGrid", 200, -540, {play}), panel}}};
    }

    // A selectable item at world (x, y) with a press area over its one-unit sprites and three icons.
    static nlohmann::json SelectNode(const std::string& name, float x, float y, const nlohmann::json& settings = {}) {
        nlohmann::json s = {{"type", "ItemSelect"},
                            {"iconImageArray", {"Icons/" + name + "0", "Icons/" + name + "1", "Icons/" + name + "2"}}};
        if (settings.is_object()) s.update(settings);
        nlohmann::json node = ItemNode(name, s);
        node["position"] = {x, y, 0};
        node["components"].push_back({{"type", "PressArea"}, {"size", {1, 1}}});
        return node;
    }
    static void Save(int item, int style) {
        fh::UserDataManager::Instance().AddUnlockItemInfo(1, item, style);
        fh::UserDataManager::Instance().Save();
    }
    // The saved style as a new run reads it from the save file.
    static int SavedOnDisk(int item) {
        fh::UserDataManager::ResetForTests();
        return fh::UserDataManager::Instance().GetItemUnlockInfo(1, item);
    }

    host::Vec2 CanvasOf(host::Object& o) const { return host::Camera::Main()->WorldToCanvas(o.position()); }
    // The pointer goes down on the item: the press is heard in the frame stepped here.
    void PressOn(host::Object& o) {
        host::PressAt(CanvasOf(o));
        Step();
    }
    void Release() {
        host::ReleaseAt(engine().input().pointer.position);
        Step();
    }
    // Holds the pointer on the item for `frames` frames (the press's frame included), then lets go.
    void HoldOn(host::Object& o, int frames) {
        PressOn(o);
        Step(frames - 1);
        Release();
    }
    bool PanelShows() const { return bar->GetSelectItemUIStatu(); }
    std::string PanelPath(const std::string& part) const { return "UI/CastleSceneUI/SelectItemUI/" + part; }
    bool Click(const std::string& part) { return host::ClickPath(PanelPath(part)); }
    bool Highlighted(int k) { return engine().Find(PanelPath("Style" + std::to_string(k) + "/Highlight"))->activeSelf(); }
    // The style object that shows, -1 for none.
    int StyleShown(const char* item) {
        int shown = -1;
        for (int s = 0; s < 3; ++s)
            if (Part(std::string(item) + "/Style" + std::to_string(s)).activeInHierarchy()) shown = s;
        return shown;
    }

    fh::BuildManager* build = nullptr;
    fh::CastleSceneUIManager* bar = nullptr;
    fh::SelectItemUIManager* picker = nullptr;
};
