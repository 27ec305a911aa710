#pragma once
// Shared set-up of the ad tests: a headless engine, a data folder of the test's own, and the
// recording SDK side installed for every ad client the test makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "EngineFixture.h"
#include "RecordingSdkBridge.h"
#include "host/platform.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"

class AdsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("fh_ads_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
               std::to_string(++counter));
        std::filesystem::remove_all(dir);
        host::DataFolder::Set(dir.string());
        host::Prefs::Reload();
        language = host::Device::Info().language;
        fh::MyAppClientFactory::SetBridge(sdk);
        fh::SdkProxy::Reset();
    }
    void TearDown() override {
        EXPECT_THAT(sdk->Violations(), ::testing::IsEmpty());
        EngineTest::TearDown();
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        host::Device::Mutable().language = language;
        std::filesystem::remove_all(dir);
        host::Prefs::Reload();
    }

    // Calls of `method` so far.
    std::vector<fh::test::RecordedCall> CallsTo(const std::string& method) const {
        std::vector<fh::test::RecordedCall> out;
        for (auto& call : sdk->Calls())
            if (call.method == method) out.push_back(call);
        return out;
    }
    // The listener handed over with the last call of `method`.
    std::shared_ptr<fh::OnAdListener> ListenerOf(const std::string& method) const {
        std::shared_ptr<fh::OnAdListener> found;
        for (auto& call : CallsTo(method))
            for (auto& arg : call.args)
                if (auto* l = std::get_if<std::shared_ptr<fh::OnAdListener>>(&arg)) found = *l;
        return found;
    }
    // Frames of 1/64 s until `seconds` of real time have passed.
    static int FramesFor(double seconds) {
        int frames = 0;
        while (frames / 64.0 + 1e-9 < seconds) ++frames;
        return frames;
    }

    std::shared_ptr<fh::test::RecordingSdkBridge> sdk = std::make_shared<fh::test::RecordingSdkBridge>();
    std::filesystem::path dir;
    std::string language;
    static inline int counter = 0;
};
