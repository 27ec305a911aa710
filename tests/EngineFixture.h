#pragma once
// Starts a headless engine with 1/64 s frames for each test and stops it afterwards.
#include <gtest/gtest.h>

#include "host/engine.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::EngineOptions o;
        o.fixedFrameTime = 1.0 / 64.0;
        o.seed = 1234;
        host::Engine::Start(std::move(o));
    }
    void TearDown() override { host::Engine::Stop(); }
    host::Engine& engine() { return host::Engine::Get(); }
    void Step(int n = 1) { engine().Step(n); }
};
