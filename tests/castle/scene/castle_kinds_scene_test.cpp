// The castle's items of the picker-less, grouped, staged and singly animated kinds as the game ships
// them: each stands at its place with its kind, a press area exactly when a long press may open the
// picker on it, style names in the item table and the authored parts its build needs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "castle/CastleSceneFixture.h"
#include "castle/items/ItemAnim.h"
#include "castle/scene/CastleManager.h"
#include "cutscene/PlotItemAniManager.h"
#include "host/animator.h"
#include "host/components.h"
#include "host/press_area.h"
#include "host/resources.h"

namespace {

struct Kind {
    int room, item;
    const char* name;
    const char* type;
    bool selects;  // asks for a style, so a long press may open the picker
};

const std::vector<Kind> kKinds = {
    {1, 1, "Wardrobe", "ItemSelectSingleAnim", true},
    {1, 2, "Dresser", "ItemFixedSelected", true},
    {1, 4, "Vanity", "ItemSelectWithDiffEffect", true},
};

bool HasPressArea(const host::Object& o) {
    for (const auto& b : o.behaviours())
        if (dynamic_cast<const host::PressArea*>(b.get())) return true;
    return false;
}

std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, by);) out.push_back(part);
    return out;
}

TEST_F(CastleSceneTest, EveryItemOfTheseKindsStandsAtItsPlaceAndOnlyTheSelectingOnesTakeAPress) {
    fh::CastleManager* castle = fh::CastleManager::Instance();
    ASSERT_NE(castle, nullptr);
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.name);
        fh::ItemAnim* item = castle->GetItem(k.room, k.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->object().name, k.name);
        EXPECT_EQ(item->TypeName(), k.type);
        EXPECT_EQ(item->JudgeIsSelectItem(), k.selects);
        EXPECT_EQ(HasPressArea(item->object()), k.selects);
        EXPECT_NE(item->originalImage, nullptr);
        const auto names = Split(fh::PlotItemAniManager::Instance()->GetItemNameWithID(k.room, k.item), ';');
        EXPECT_FALSE(names.empty());
        if (k.selects) {
            EXPECT_EQ(names.size(), 3u);
            EXPECT_EQ(item->iconImageArray.size(), 3u);
            ASSERT_EQ(item->imageArray.size(), 3u);
            for (const auto& style : item->imageArray) ASSERT_NE(style, nullptr);
        }
    }
}

TEST_F(CastleSceneTest, TheDresserIsTheTutorialsItemWithItsEffectAndItsExtraPressArea) {
    fh::ItemAnim* dresser = fh::CastleManager::Instance()->GetItem(1, 2);
    ASSERT_NE(dresser, nullptr);
    EXPECT_EQ(dresser->roomID, 2);
    EXPECT_EQ(dresser->itemID, 3);
    ASSERT_NE(dresser->specialBoxCollider, nullptr);
    EXPECT_NE(engine().Find("Land/Bedroom/Dresser/Sparkles"), nullptr);
    EXPECT_FALSE(engine().Find("Land/Bedroom/Dresser/Sparkles")->activeSelf());
    // The builders of the animated items play their state for a stated time.
    for (const char* builder : {"Land/Bedroom/Dresser/Body", "Land/Bedroom/Wardrobe/Body"}) {
        auto* animator = engine().Find(builder)->Get<host::Animator>();
        ASSERT_NE(animator, nullptr) << builder;
        EXPECT_FALSE(animator->enabled());
        EXPECT_GT(animator->ClipLength(animator->defaultState), 0.5f);
    }
}

}  // namespace
