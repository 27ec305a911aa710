/*
 * Surrounds each test with a fresh engine, cleared global state and one object that carries the
 * frame loop. SetUp starts the engine before it creates that object, and TearDown stops the engine
 * before it clears the state again.
 */
#pragma once
// An engine with the frame loop attached, as start-up leaves it, and the process-wide state reset.
#include "EngineFixture.h"
#include "core/config/TestConfig.h"
#include "core/debug/DebugUtils.h"
#include "core/events/GlobalVariables.h"
#include "core/events/MessageDispatcher.h"
#include "core/loop/UpdateManager.h"

class CoreTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fh::TestConfig::ResetForTests();
        fh::GlobalVariables::ResetForTests();
        fh::MessageDispatcher::ResetForTests();
        fh::UpdateManager::Executor() = nullptr;
        loopObject = &engine().CreateObject("InitGame");
        loop = &loopObject->Add<fh::UpdateManager>();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Cleared after the engine has stopped, so nothing registered up to then reaches the next
        // test.
        fh::MessageDispatcher::ResetForTests();
        fh::UpdateManager::Executor() = nullptr;
        fh::DebugUtils::SetSink(nullptr);
        fh::DebugUtils::SetListener(nullptr);
        fh::DebugUtils::DebugMode = true;
    }
    // Both point into the engine's scene and must not be used after TearDown.
    host::Object* loopObject = nullptr;
    fh::UpdateManager* loop = nullptr;
};
