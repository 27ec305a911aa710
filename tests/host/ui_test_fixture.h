#pragma once
// A headless engine with an interface canvas "UI" whose origin is the canvas centre (360, 640).
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components.h"
#include "host/ui_build.h"
#include "host/ui_input.h"

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ui = &host::MakeUiCanvas("UI");
        engine().SetExceptionSink([this](const std::string& what, const std::string&) { errors.push_back(what); });
    }
    // Canvas pixels of a point given relative to the canvas centre.
    static host::Vec2 At(float x, float y) { return {360 + x, 640 + y}; }
    static host::Vec2 Centre(const host::Object& o) {
        host::Vec2 c;
        EXPECT_TRUE(host::ElementCentre(o, c)) << o.Path();
        return c;
    }
    static host::Vec2 Centre(const host::Behaviour& b) { return Centre(b.object()); }

    host::Object* ui = nullptr;
    std::vector<std::string> errors;
};
