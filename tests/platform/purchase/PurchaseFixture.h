#pragma once
// A game's purchase objects over the desktop SDK in a developer run: a data folder with a save and
// the sample sdk.json, the SDK object with the controller and the purchase component, and the
// dialog canvas with the purchase-result dialog. Restart() ends the engine and boots a new one on
// the same data folder, as the next run of the game would.
#include <unistd.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "core/lang/LanguageConfig.h"
#include "core/config/GeneralConfig.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/dialog/DialogManagerTemp.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/time/TimeHelper.h"
#include "core/loop/UpdateManager.h"
#include "host/components.h"
#include "host/platform.h"
#include "meta/PurchaseSuccessDlg.h"
#include "platform/purchase/Purchaser.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"
#include "platform/sdk/SdkProxyController.h"
#include "platform/shop/ShopConfig.h"

class PurchaseTest : public EngineTest {
protected:
    static constexpr double kNow = 1'800'000'000.0;  // a fixed "now" (UTC seconds)
    // The same instant as the record counts time: local seconds since year 1 (the zone is UTC here).
    static constexpr std::int64_t kNowInRecord = static_cast<std::int64_t>(kNow) + fh::TimeHelper::kEpochOffsetSeconds;

    void SetUp() override {
        EngineTest::SetUp();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterized tests
        dir = std::filesystem::temp_directory_path() / ("fh_purchase_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        host::DataFolder::Set(dir.string());
        host::Prefs::Reload();
        host::Device::Reload();
        WriteSdkFile([](nlohmann::json&) {});
        // Start-up loads the language table; a test run on its own must too.
        if (!fh::LanguageConfig::Loaded()) fh::LanguageConfig::Load();
    }
    void TearDown() override {
        fh::DebugUtils::SetSink(nullptr);
        EngineTest::TearDown();
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        fh::UserDataManager::ResetForTests();
        fh::TestConfig::ResetForTests();
        fh::GlobalVariables::ResetForTests();
        fh::MessageDispatcher::ResetForTests();
        fh::UpdateManager::Executor() = nullptr;
        fh::ShopConfig::shopConfig.clear();
        fh::ShopConfig::saleConfig.clear();
        host::Prefs::Reload();
        std::filesystem::remove_all(dir);
        host::Device::Reload();
    }

    // The sample sdk.json with pays and re-checks succeeding at once, then `change`.
    void WriteSdkFile(const std::function<void(nlohmann::json&)>& change) {
        std::ifstream in(std::string(FH_FIXTURES_DIR) + "/sdk/sdk.json");
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json file = nlohmann::json::parse(text.str(), nullptr, false);
        ASSERT_FALSE(file.is_discarded());
        file["pay"] = {{"policy", "succeed"}, {"delayMs", 0}};
        file["checkPay"] = {{"policy", "succeed"}, {"delayMs", 0}};
        change(file);
        std::ofstream(dir / "sdk.json") << file.dump(2);
    }

    // What the first scene holds for buying, in its order: the save is loaded before the purchase
    // component starts. `withSdk` false leaves the SDK controller out.
    void Boot(bool withSdk = true) {
        fh::TestConfig::active = true;  // a developer run: the desktop SDK's pays may succeed
        engine().clock().SetNowUtc(kNow);
        engine().clock().SetLocalOffset(0);
        fh::MyAppClientFactory::Reset();
        fh::SdkProxy::Reset();
        fh::UpdateManager::Executor() = nullptr;
        engine().CreateObject("InitGame").Add<fh::UpdateManager>();
        fh::UserDataManager::ResetForTests();  // its file path follows the data folder of this test
        ASSERT_TRUE(fh::UserDataManager::Instance().Load());
        host::Object& canvas = engine().CreateObject("DialogCanvas");
        canvas.Add<host::Canvas>();
        dialogs = &canvas.Add<fh::DialogManagerTemp>();
        dialogs->CreateDialog(fh::DialogType::PurchaseSuccessDlg);
        host::Object& sdk = engine().CreateObject("SDK");
        engine().KeepAcrossScenes(sdk);
        if (withSdk) sdk.Add<fh::SdkProxyController>();
        purchaser = &sdk.Add<fh::Purchaser>();
        Step();
        auto& bus = fh::MessageDispatcher::Instance();
        bus.RegisterMessageHandler(fh::MessageDispatcherType::ProcessPurchaseSuccess,
                                   fh::MessageHandler(this, "test34", [this](std::uint32_t, const std::any& a) {
                                       ++successMessages;
                                       if (auto* r = std::any_cast<fh::ShopConfigData>(&a)) lastSuccessRecord = *r;
                                   }));
        bus.RegisterMessageHandler(
            fh::MessageDispatcherType::ProcessPurchaseFail,
            fh::MessageHandler(this, "test33", [this](std::uint32_t, const std::any&) { ++failMessages; }));
    }

    // The next run of the game on the same data folder; the flags of this run are gone.
    void Restart() {
        host::Engine::Stop();
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        fh::UserDataManager::ResetForTests();
        fh::GlobalVariables::ResetForTests();
        fh::MessageDispatcher::ResetForTests();
        host::Prefs::Reload();
        EngineTest::SetUp();
        successMessages = failMessages = 0;
        lastSuccessRecord.reset();
        Boot();
    }

    // The save as it is on disk.
    fh::UserData SavedRecord() {
        fh::UserDataManager::ResetForTests();
        fh::UserDataManager::Instance().Load();
        return fh::UserDataManager::Instance().GetService();
    }
    fh::UserData& Record() { return fh::UserDataManager::Instance().GetService(); }

    fh::PurchaseSuccessDlg* Dialog() {
        return dynamic_cast<fh::PurchaseSuccessDlg*>(dialogs->Get(fh::DialogType::PurchaseSuccessDlg));
    }
    bool DialogOpen() { return Dialog() && Dialog()->isOpenning; }
    // Steps until the result dialog opens; false when it never does.
    bool StepUntilResult(int maxFrames = 120) {
        return engine().StepUntil([this] { return DialogOpen(); }, maxFrames);
    }
    bool StepUntilMarker(int maxFrames = 120) {
        return engine().StepUntil([] { return fh::Purchaser::GrantPending(); }, maxFrames);
    }

    // Sets the flags a buying dialog sets for a shop (or sale) row and buys it.
    void BuyRow(int id, bool sale = false) {
        fh::GlobalVariables::Purchasing = true;
        fh::GlobalVariables::isSale = sale;
        fh::GlobalVariables::isBank = false;
        fh::GlobalVariables::PurchasingID = id;
        purchaser->BuyProduct(sale ? id + fh::ShopConfig::GetShopItemCount() : id);
    }

    // The printed log lines from now on, into `logLines`.
    void CaptureLog() {
        fh::DebugUtils::SetSink([this](fh::LogType, const std::string& line) { logLines.push_back(line); });
    }
    bool Logged(const std::string& part) const {
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    std::filesystem::path dir;
    std::vector<std::string> logLines;
    fh::DialogManagerTemp* dialogs = nullptr;
    fh::Purchaser* purchaser = nullptr;
    int successMessages = 0, failMessages = 0;
    std::optional<fh::ShopConfigData> lastSuccessRecord;
};
