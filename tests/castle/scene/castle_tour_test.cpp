// A tour of the whole castle as the story would make it: every item built through the cutscene's
// build handler (in each of its styles when it asks for one, each stage of a staged one), every
// restylable item restyled by a long press and the picker, and the castle entered again to find
// every item in the style the save keeps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "castle/CastleSceneFixture.h"
#include "castle/items/ItemAnim.h"
#include "castle/items/ItemStageAnim.h"
#include "castle/items/Item_Select_GroupWIthStage.h"
#include "castle/scene/CastleManager.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "castle/scene/RoomManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "cutscene/CDAction.h"
#include "host/components.h"
#include "host/ui_controls.h"
#include "host/ui_input.h"

namespace {

constexpr const char* kPanel = "UI/CastleSceneUI/SelectItemUI/";
int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }

struct Place {
    int room, item;
    std::string path;
};

class CastleTourTest : public CastleSceneTest {
protected:
    std::vector<Place> Places() {
        std::vector<Place> out;
        fh::CastleManager* castle = fh::CastleManager::Instance();
        for (int r = 0; r < static_cast<int>(castle->rooms.size()); ++r)
            for (int i = 0; i < static_cast<int>(castle->GetRoom(r)->items.size()); ++i)
                if (fh::ItemAnim* item = castle->GetItem(r, i)) out.push_back({r, i, item->object().Path()});
        return out;
    }
    fh::ItemAnim* Item(const Place& p) { return fh::CastleManager::Instance()->GetItem(p.room, p.item); }
    fh::CastleSceneUIManager& Bar() { return *fh::CastleSceneUIManager::Instance(); }

    // The builds the story makes of an item: stage 0 for a whole build, else stages from 1.
    static std::vector<int> Stages(fh::ItemAnim& item) {
        if (auto* staged = dynamic_cast<fh::ItemStageAnim*>(&item)) {
            std::vector<int> out;
            for (std::size_t s = 1; s < staged->imageArray.size(); ++s) out.push_back(static_cast<int>(s));
            return out;
        }
        if (dynamic_cast<fh::Item_Select_GroupWIthStage*>(&item)) return {0, 2};
        return {0};
    }

    // One build part of a cutscene, played to its report; a picker that opens gets `style`.
    ::testing::AssertionResult Build(const Place& p, int stage, int style) {
        if (auto* dialogs = fh::DialogManagerTemp::Instance()) dialogs->CloseAllDialogs();
        auto action = std::make_shared<fh::CDAction>();
        action->buildConfig.isSet = true;
        action->buildConfig.roomID = p.room;
        action->buildConfig.itemID = p.item;
        action->buildConfig.stageID = stage;
        auto task = std::make_shared<fh::Task>();
        task->actions.push_back(action);
        fh::PlotManager::Instance()->StartNewPlot(task);
        bool picked = false;
        for (int f = 0; f < Frames(30); ++f) {
            Step();
            if (fh::PlotManager::isPlotFinish) {
                // The pieces' last effects play on after the report: the next build waits for them,
                // as the next cutscene of the story would.
                Step(Frames(3));
                return ::testing::AssertionSuccess();
            }
            if (!picked && Bar().GetSelectItemUIStatu()) {
                picked = true;
                const std::string icon = std::string(kPanel) + "Style" + std::to_string(style) + "/Icon";
                if (!host::ClickPath(icon)) return ::testing::AssertionFailure() << "no " << icon;
                Step();
                if (!host::ClickPath(std::string(kPanel) + "Confirm")) return ::testing::AssertionFailure() << "no Confirm";
            }
        }
        return ::testing::AssertionFailure() << "the build of stage " << stage << " did not report within 30 s"
                                             << (picked ? " (style picked)" : "");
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
    const std::vector<Place> places = Places();
    ASSERT_FALSE(places.empty());
    std::vector<std::pair<Place, int>> restylable;
    for (const Place& p : places) {
        SCOPED_TRACE(p.path);
        fh::ItemAnim* item = Item(p);
        ASSERT_NE(item, nullptr);
        const bool selects = item->JudgeIsSelectItem();
        const std::vector<int> stages = Stages(*item);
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
        ASSERT_TRUE(Restyle(*Item(p), style));
    }
    std::vector<int> saved;
    for (const Place& p : places) saved.push_back(Item(p)->SavedStyle());

    fh::UserDataManager::Instance().Save();
    ASSERT_TRUE(engine().LoadScene("_Scenes/CastleScene"));
    ASSERT_TRUE(engine().StepUntil([&] { return fh::CastleManager::Instance() != nullptr; }, 300));
    Step(Frames(1));
    for (std::size_t k = 0; k < places.size(); ++k) {
        SCOPED_TRACE(places[k].path);
        fh::ItemAnim* item = Item(places[k]);
        ASSERT_NE(item, nullptr);
        if (dynamic_cast<fh::ItemStageAnim*>(item) || !item->JudgeIsSelectItem()) {
            EXPECT_EQ(item->SavedStyle(), saved[k]);
            continue;
        }
        ExpectShows(*item, saved[k]);
    }
}

}  // namespace
