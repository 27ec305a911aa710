// The purchase component in the real first scene, drawn by the window back-end on SDL's offscreen
// driver: a purchase granted over the title opens the result page with what was bought, and is
// reported as a grant during start-up a second later. Set FH_PURCHASE_PNG to a file name prefix
// to keep the picture.
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TitleWindowFixture.h"
#include "core/app/InitGame.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "host/backend.h"
#include "host/engine.h"
#include "host/platform.h"
#include "meta/PurchaseSuccessDlg.h"
#include "platform/purchase/Purchaser.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"
#include "platform/shop/ShopConfig.h"

namespace {

namespace fs = std::filesystem;

class PurchaseResultScreenTest : public TitleWindowTest {
protected:
    int AnalyticsLines(const std::string& what) {
        std::ifstream in(dir / "analytics.log");
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.find(what) != std::string::npos;
        return n;
    }
};

TEST_F(PurchaseResultScreenTest, AGrantOverTheTitleShowsWhatWasBoughtAndIsReportedASecondLater) {
    auto& engine = host::Engine::Get();
    fh::Purchaser* purchaser = fh::Purchaser::Instance();
    ASSERT_NE(purchaser, nullptr) << "the first scene holds the purchase component";
    EXPECT_TRUE(fh::Purchaser::IsInitialized());
    const int bundle = 9;
    const fh::ShopConfigData row = fh::ShopConfig::GetshopData(bundle);
    ASSERT_EQ(row.ID, bundle);
    EXPECT_EQ(purchaser->iapItems[bundle].productID, fh::Purchaser::ShopProductId(row));
    fh::GlobalVariables::PurchasingID = bundle;
    fh::UserDataManager::Instance().GetService().productData = row;
    purchaser->FakeProcessPurchase(purchaser->iapItems[bundle].productID);
    engine.Step(20);
    auto* dlg = dynamic_cast<fh::PurchaseSuccessDlg*>(
        fh::DialogManagerTemp::Instance()->Get(fh::DialogType::PurchaseSuccessDlg));
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isOpenning && dlg->success);
    EXPECT_EQ(dlg->picture, std::string(fh::PurchaseSuccessDlg::PictureFolder) + row.ImageName);
    EXPECT_EQ(dlg->bodyText, fh::PurchaseSuccessDlg::GrantText(row));
    EXPECT_THAT(dlg->bodyText, ::testing::HasSubstr(std::to_string(row.GoldNum)));
    Shot("result", "FH_PURCHASE_PNG");

    // Granting while the first scene is active is unusual (a resume that restarted the game).
    EXPECT_EQ(AnalyticsLines("Crash When Resume!"), 0);
    engine.Step(50);
    EXPECT_EQ(AnalyticsLines("Crash When Resume!"), 1);
}

}  // namespace
