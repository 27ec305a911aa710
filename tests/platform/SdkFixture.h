#pragma once
// An engine, a fresh data folder and the recording SDK side installed under the client factory,
// so the facade and everything above it talk to the fake.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "EngineFixture.h"
#include "host/platform.h"
#include "platform/RecordingSdkBridge.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"
#include "platform/sdk/SdkProxyController.h"

class SdkTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("fh_sdk_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        host::DataFolder::Set(dir.string());
        host::Prefs::Reload();
        fake = std::make_shared<fh::test::RecordingSdkBridge>();
        if (installFake) fh::MyAppClientFactory::SetBridge(fake);
        else fh::MyAppClientFactory::SetBridge(nullptr);
        fh::SdkProxy::Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        fh::SdkProxy::Reset();
        fh::MyAppClientFactory::Reset();
        std::filesystem::remove_all(dir);
    }
    // The controller on a kept object, woken and started.
    fh::SdkProxyController& Controller() {
        if (!controller) {
            host::Object& o = engine().CreateObject("SDK");
            engine().KeepAcrossScenes(o);
            controller = &o.Add<fh::SdkProxyController>();
            Step();
        }
        return *controller;
    }
    // Frames of 1/64 s until the answer delay of 0.1 s has passed.
    static constexpr int kFramesPastDelay = 7;

    bool installFake = true;
    std::filesystem::path dir;
    std::shared_ptr<fh::test::RecordingSdkBridge> fake;
    fh::SdkProxyController* controller = nullptr;
};
