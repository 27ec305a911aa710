#pragma once
// Turns the scene into a draw list: world sprites by sorting layer and order, then each canvas.
#include "host/draw_list.h"

namespace host {
class Engine;
class UiElement;
void BuildDrawList(Engine& engine, DrawList& out);
// The topmost interface element under a canvas point that takes raycasts, or null. Groups with
// blocksRaycasts off let the pointer through to what lies below; clipped-away parts are not hit.
// Whether the element reacts (Interactable) is for the caller to ask.
UiElement* PickUiElement(Engine& engine, Vec2 canvasPoint);
// The same test on one canvas only (not the canvases nested in it): null when nothing of it is hit
// or the canvas is not shown.
class Canvas;
UiElement* PickUiElementIn(const Canvas& canvas, Vec2 canvasPoint);
}  // namespace host
