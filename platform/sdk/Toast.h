#pragma once
// Short notices to the player. On the phone this is the system toast; on the desktop a small panel
// near the bottom of the screen, drawn over everything, that goes by itself.
#include <string>

#include "host/draw_list.h"
#include "host/object.h"

namespace fh {

class Toast final : public host::Behaviour {
public:
    // How long a notice stays up, in real seconds (the system's short length).
    static constexpr double kShortSeconds = 2.0;

    // Returns at once; a newer notice replaces the one on screen. Needs no instance.
    static void ShowMessage(const std::string& msg);

    // The notice on screen now, or "" when none.
    static std::string Showing();
    // Adds the panel of the notice on screen, if any, to a frame's draw list.
    static void DrawShowing(host::DrawList& list);
};

}  // namespace fh
