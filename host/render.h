#pragma once
// Turns the scene into a draw list: world sprites by sorting layer and order, then each canvas.
#include "host/draw_list.h"

namespace host {
class Engine;
class UiElement;
void BuildDrawList(Engine& engine, DrawList& out);
// The topmost interface element under a canvas point that accepts input, or null.
UiElement* PickUiElement(Engine& engine, Vec2 canvasPoint);
}  // namespace host
