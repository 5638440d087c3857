// The window backend's GL view: the graphics pane of the main window shown
// by an FLTK GL window (double-buffered, with a depth buffer) that the
// 3-D layer's renderer draws into. Its mouse buttons, moves, drags (held by
// the pane while a button is down), wheel and keys reach the kit as events;
// an expose or a new size asks for a redraw (Expose).
//
//   auto gl = platform::window::make_gl_view(platform::kit().backend());
//   if (gl) orbvue::DRAW3D(view, scene, mode, *gl);
#pragma once

#include <memory>

#include "platform/kit.hpp"
#include "platform/view3d.hpp"

namespace platform::window {

// nullptr when `b` is not the window backend or its window is not open.
std::unique_ptr<GlView> make_gl_view(Backend& b);

}  // namespace platform::window
