#pragma once
// The process-wide state the game finds when it starts afresh on a data folder: for the tests and
// benchmarks that start the real first scene, many times in one process.
#include <string>

#include "core/app/InitGame.h"
#include "core/config/TestConfig.h"
#include "core/data/UserDataManager.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "host/platform.h"
#include "platform/sdk/MyAppClientFactory.h"
#include "platform/sdk/SdkProxy.h"

inline void ResetForFreshGame(const std::string& dataFolder) {
    host::DataFolder::Set(dataFolder);
    host::Prefs::Reload();
    host::Device::Reload();
    fh::TestConfig::ResetForTests();
    fh::DebugUtils::ResetForTests();
    fh::UserDataManager::ResetForTests();
    fh::GlobalVariables::ResetForTests();
    fh::InitGame::startupFailed = false;
    fh::MyAppClientFactory::Reset();
    fh::SdkProxy::Reset();
}
