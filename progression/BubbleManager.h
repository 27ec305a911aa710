#pragma once
// A character's speech bubble on the interface: it follows the character on the screen, shows its
// text in a box sized to it, and goes by itself after a while. The characters' work grows it (the
// bubble's appearance, its tail).
//
// Template settings: "text" (path of the UiText below the bubble), "background" (path of the UiImage
// sized to the text), "height" (canvas pixels above the character's feet, 150 by default).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "host/object.h"

namespace host {
class UiImage;
class UiText;
}  // namespace host

namespace fh {

class Role;

class BubbleManager : public host::Behaviour {
public:
    host::Ref<Role> target;
    host::Ref<host::UiText> text;
    host::Ref<host::UiImage> background;
    float height = 150;
    float shownFor = 0;  // seconds since Enter

    void Configure(const nlohmann::json& s) override;
    void OnWake() override;
    void OnFrame() override;
    // Shows `content` over `role`, first among the interface's elements (drawn behind the others).
    void Enter(Role& role, const std::string& content);
    // Takes the bubble down for good.
    void Hide();

private:
    void Follow();
    std::string textPath_, backgroundPath_;
};

}  // namespace fh
