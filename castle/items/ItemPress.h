#pragma once
// A press area of the older castle: pressing it pops it and opens the style picker for the
// table-driven Item of id 1 (on the first frame of the press; its hold times are 0).
#include "host/math.h"
#include "host/object.h"
#include "host/press_area.h"

namespace fh {

class ItemPress : public host::Behaviour, public host::PressAreaReceiver {
public:
    static constexpr int kPickerItemID = 1;

    bool itemPress = false;
    float pressTime = 0;      // nothing sets it
    float showArrowTime = 0;  // nothing sets it
    host::Vec3 startPosition;
    float pressTimer = 0;

    void OnStart() override;
    void OnPressAreaDown() override;
    void OnPressAreaUp() override;

private:
    void OpenPicker();
    bool PressStep(float dt);
    bool pressStepping_ = false;
};

}  // namespace fh
