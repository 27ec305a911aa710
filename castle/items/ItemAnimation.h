#pragma once
// A stand-alone animation on one object: StartAnim plays a step-animation string on the object's
// own transform (S scales to the numbers themselves, M moves from where the object stood when it
// started) and then reports the end to the cutscene's build handler. A scene reaches it through an
// animation event of the object's animator: {"function": "StartAnim", "string": "M(0,0.1,0)0.5"}.
//
// Template setting: "reportsEnd" (true): whether the end of a run is reported to the build handler.
// A decoration that runs on its own (a looping clip's event) sets it false, or every loop would end
// whatever build a cutscene is waiting on.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "host/animator.h"
#include "host/math.h"
#include "host/object.h"

namespace fh {

class ItemAnimation : public host::Behaviour, public host::AnimationEventReceiver {
public:
    host::Vec3 startPosition;  // world, taken when the component starts
    bool reportsEnd = true;

    void Configure(const nlohmann::json& s) override;
    void OnStart() override;
    // Stops a run in progress (its tweens go on) and plays `animStep` from the next frame.
    void StartAnim(const std::string& animStep);
    bool ReceiveAnimationEvent(const std::string& function, const host::AnimationEventArgument& argument) override;
};

}  // namespace fh
