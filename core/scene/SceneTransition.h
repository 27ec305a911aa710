#pragma once
// The full-screen fader between the title and the castle: a black image whose alpha runs from
// clear to opaque (PlayFadeOutAnim) or back (PlayFadeInAnim) on fixed steps, at `transVelo` of the
// fade per second, so a fade lasts about 1 / transVelo seconds. A fade to a state the screen is
// already in ends at once. The mask routines grow and shrink the "Mask" child; nothing starts them.
#include "core/scene/SceneSingleton.h"
#include "host/math.h"
#include "host/ref.h"
#include "host/routine.h"

namespace host {
class UiImage;
}

namespace fh {

class SceneTransition : public SceneSingleton<SceneTransition> {
public:
    // Template settings: "bg" and "maskTransform" (paths below this object, default
    // "MaskBackground" and "Mask"), "transVelo" (> 0), "min" and "max".
    void Configure(const nlohmann::json& s) override;
    void OnWake() override;

    host::Ref<host::Object> bg;
    host::Ref<host::Object> maskTransform;
    host::Color TotalTrans{0, 0, 0, 0};
    host::Color NoTrans{0, 0, 0, 1};
    float transVelo = 2.5f;  // fraction of the fade per second
    float min = 0.0f;
    float max = 1.0f;
    float x = 1.0f;
    float y = 1.0f;

    // Fade to black and back to clear; a new fade takes over from one still running.
    void PlayFadeOutAnim();
    void PlayFadeInAnim();
    // Shrink the mask from max to min, and grow it back from min to max (start with StartRoutine).
    host::Routine SceneTransFadeOut();
    host::Routine SceneTransFadeIn();

    // The alpha of bg's image; 0 without one.
    float BgAlpha() const;

private:
    host::UiImage* Image() const;
    host::Routine Fade(host::Color from, host::Color to, bool toOpaque);
    host::Routine Scale(float from, float to);
    void StartFade(host::Color from, host::Color to, bool toOpaque);
    std::string bgPath_ = "MaskBackground";
    std::string maskPath_ = "Mask";
    host::RoutineHandle fade_;
};

}  // namespace fh
