/*
 * Takes the dialog kinds from value 1 upwards and checks that each template loads and validates
 * and that the manager creates its dialog hidden. All but two kinds are then opened and closed
 * with their transitions. One manager serves the whole loop, so a dialog has to be fully closed
 * before the next is shown; the last checks of the body make sure of that.
 */
#include <string>

#include "CoreFixture.h"
#include "core/dialog/DialogManagerTemp.h"
#include "host/components.h"
#include "host/resources.h"
#include "host/templates.h"

namespace {

using fh::DialogType;

class AllDialogsTest : public CoreTest {};

TEST_F(AllDialogsTest, EveryKindHasAValidTemplateAndOpensAndClosesWithItsTransition) {
    auto& canvas = engine().CreateObject("DialogCanvas");
    canvas.Add<host::Canvas>();
    auto& manager = canvas.Add<fh::DialogManagerTemp>();
    for (int i = 1; i < fh::kDialogTypeCount; ++i) {
        const auto kind = static_cast<DialogType>(i);
        const std::string path = std::string("Prefabs/Dialogs/") + fh::DialogTypeName(kind);
        auto doc = host::Resources::LoadJson(path);
        // A missing template ends the whole test, because the lines below read the document.
        ASSERT_TRUE(doc.has_value()) << path;
        EXPECT_TRUE(host::ValidateTemplate(*doc, path).empty()) << path;
        manager.CreateDialog(kind);
        fh::BaseDialog* d = manager.Get(kind);
        ASSERT_NE(d, nullptr) << path;
        EXPECT_FALSE(d->object().activeSelf()) << path;
        // The target notice and the win banner move their own boards in and out (their own tests
        // follow them).
        if (kind == DialogType::TargetNoticeDlg || kind == DialogType::CongratulationDlg) continue;
        EXPECT_GT(d->TransitionLength(), 0.0f) << path;

        manager.ShowDialog(kind);
        EXPECT_TRUE(d->isOpenning && d->isAniming) << path;
        // 16 frames of 1/64 s are exactly 0.25 s.
        Step(16);  // the 0.25 s show transition
        EXPECT_TRUE(d->object().activeInHierarchy()) << path;
        EXPECT_TRUE(d->isCanClose && !d->isAniming) << path;
        manager.CloseDialog(kind, true, true);
        // The close has only started the hide transition, so the object must still be active here.
        EXPECT_TRUE(d->object().activeSelf()) << path << " closes with its hide transition";
        Step(16);
        EXPECT_FALSE(d->object().activeSelf()) << path;
        EXPECT_FALSE(manager.IsDialogShowing()) << path;
    }
}

}  // namespace
