// A tour of the whole castle as the story would make it: every item built through the cutscene's
// build handler (in each of its styles when it asks for one, each stage of a staged one), every
// restylable item restyled by a long press and the picker, and the castle entered again to find
// every item in the style the save keeps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "castle/CastleSceneFixture.h"
#include "castle/CastleTour.h"
#include "host/components.h"
#include "host/ui_controls.h"

namespace {

using castle_tour::Frames;
using castle_tour::ItemAt;
using castle_tour::kPanel;
using castle_tour::Place;

class CastleTourTest : public CastleSceneTest {
protected:
    fh::CastleSceneUIManager& Bar() { return *fh::CastleSceneUIManager::Instance(); }
    static ::testing::AssertionResult Build(const Place& p, int stage, int style) {
        const std::string why = castle_tour::Build(p, stage, style);
        if (why.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << why;
    }

    // The camera on the item, at rest, as a player would pan there.
    void LookAt(fh::ItemAnim& item) {
        facade->BuildControlMoveToPosition(item.object().position(), 0);
        Step(Frames(0.5));
    }

    // A held press on the item opens the picker; another style is chosen and confirmed.
    ::testing::AssertionResult Restyle(fh::ItemAnim& item, int style) {
        LookAt(item);
        const host::Vec2 at = camera->cam->WorldToCanvas(item.object().position());
        host::PressAt(at);
        Step(Frames(0.9));
        host::ReleaseAt(at);
        Step();
        if (!Bar().GetSelectItemUIStatu()) return ::testing::AssertionFailure() << "no picker after a held press at " << at.x << "," << at.y;
        if (!host::ClickPath(std::string(kPanel) + "Style" + std::to_string(style) + "/Icon"))
            return ::testing::AssertionFailure() << "no style icon";
        Step();
        if (!host::ClickPath(std::string(kPanel) + "Confirm")) return ::testing::AssertionFailure() << "no Confirm";
        if (!engine().StepUntil([&] { return !Bar().GetSelectItemUIStatu() && item.SavedStyle() == style; }, Frames(30)))
            return ::testing::AssertionFailure() << "the restyle was not kept (saved " << item.SavedStyle() << ")";
        Step(Frames(3));  // the restyle's effect plays out
        return ::testing::AssertionSuccess();
    }

    // The style objects show the style and only it (items whose styles are objects of their own).
    static void ExpectShows(fh::ItemAnim& item, int style) {
        EXPECT_EQ(item.SavedStyle(), style);
        EXPECT_EQ(item.selectImage, style);
        if (item.imageArray.size() != 3 || dynamic_cast<fh::ItemStageAnim*>(&item)) return;
        for (int s = 0; s < 3; ++s) {
            if (!item.imageArray[s]) continue;
            EXPECT_EQ(item.imageArray[s]->activeInHierarchy(), s == style) << s;
        }
    }
};

TEST_F(CastleTourTest, EveryItemIsBuiltInEachStyleRestyledByAHeldPressAndShowsItsStyleOnTheNextVisit) {
    Step(Frames(3));  // the castle settles, the bar slides in
    const std::vector<Place> places = castle_tour::Places();
    ASSERT_FALSE(places.empty());
    std::vector<std::pair<Place, int>> restylable;
    for (const Place& p : places) {
        SCOPED_TRACE(p.path);
        fh::ItemAnim* item = ItemAt(p);
        ASSERT_NE(item, nullptr);
        const bool selects = item->JudgeIsSelectItem();
        const std::vector<int> stages = castle_tour::Stages(*item);
        if (selects && stages == std::vector<int>{0}) {
            for (int style : {1, 2, 0}) {
                ASSERT_TRUE(Build(p, 0, style)) << "style " << style;
                EXPECT_EQ(item->SavedStyle(), style);
            }
            if (item->HasStyles()) restylable.push_back({p, 1});
        } else {
            for (int stage : stages) ASSERT_TRUE(Build(p, stage, 0));
            EXPECT_GE(item->SavedStyle(), 0);
            if (selects && item->HasStyles()) restylable.push_back({p, 1});
        }
    }
    for (const auto& [p, style] : restylable) {
        SCOPED_TRACE(p.path);
        ASSERT_TRUE(Restyle(*ItemAt(p), style));
    }
    std::vector<int> saved;
    for (const Place& p : places) saved.push_back(ItemAt(p)->SavedStyle());

    fh::UserDataManager::Instance().Save();
    ASSERT_TRUE(engine().LoadScene("_Scenes/CastleScene"));
    ASSERT_TRUE(engine().StepUntil([&] { return fh::CastleManager::Instance() != nullptr; }, 300));
    Step(Frames(1));
    for (std::size_t k = 0; k < places.size(); ++k) {
        SCOPED_TRACE(places[k].path);
        fh::ItemAnim* item = ItemAt(places[k]);
        ASSERT_NE(item, nullptr);
        if (dynamic_cast<fh::ItemStageAnim*>(item) || !item->JudgeIsSelectItem()) {
            EXPECT_EQ(item->SavedStyle(), saved[k]);
            continue;
        }
        ExpectShows(*item, saved[k]);
    }
}

}  // namespace
