#pragma once
// The castle interface bar of the real castle scene, with what its tests ask of it: its parts by
// path, whether a dialog is open, where a slot stands.
#include <string>

#include "castle/CastleSceneFixture.h"
#include "castle/scene/CastleSceneUIManager.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/components.h"
#include "host/engine.h"
#include "host/ui_controls.h"
#include "host/ui_input.h"

class CastleBarTest : public CastleSceneTest {
protected:
    static int Frames(double seconds) { return static_cast<int>(seconds * 64 + 0.5); }
    fh::CastleSceneUIManager& bar() { return *fh::CastleSceneUIManager::Instance(); }
    fh::DialogManagerTemp& dialogs() { return *fh::DialogManagerTemp::Instance(); }
    bool Open(fh::DialogType type) {
        fh::BaseDialog* d = dialogs().Get(type);
        return d && d->isOpenning;
    }
    host::Object& Part(const std::string& path) {
        host::Object* o = bar().object().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string Text(const std::string& path) { return Part(path).Get<host::UiText>()->text; }
    bool Click(const std::string& path) { return host::ClickPath("UI/CastleSceneUI/" + path); }
    static bool Near(host::Vec3 a, host::Vec3 b) {
        const host::Vec3 d = a - b;
        return d.x * d.x + d.y * d.y + d.z * d.z < 1e-2f;
    }
    // Where a slot stands: at its hidden place, at its shown place.
    bool Out(host::Object& slot) { return Near(slot.position(), bar().GetBtnEndPosition(&slot)); }
    bool In(host::Object& slot) { return Near(slot.position(), bar().GetBtnStartPosition(&slot)); }
    static host::Object& Of(const host::Ref<host::Button>& b) { return b->object(); }
};
