#pragma once
// The back key (Escape on the desktop): the first press shows a notice, a second one within three
// seconds of it asks the SDK for its exit dialog.
#include "host/object.h"

namespace fh {

class AndroidBackButtonHandler final : public host::Behaviour {
public:
    // How close the second press must follow the notice, in milliseconds.
    static constexpr double kSecondPressMs = 3000;

    // Local wall time of the last press that showed the notice, in milliseconds since 1970; 0 at start.
    double lastTime = 0;

    void OnFrame() override;
};

}  // namespace fh
