// What a widget of another library asks of the window backend (the GL
// view of platform/window/gl/): the main window, a widget put where the
// graphics pane goes, and the backend's event queue. Included only by
// sources built against FLTK.
#pragma once

#include <FL/Fl_Window.H>

#include "platform/kit.hpp"

namespace platform::window {

// The main window of the window backend; nullptr when `b` is another
// backend or no window is open.
Fl_Window* main_window(Backend& b);
// `w` (a child of the main window) placed and sized as the graphics pane
// from now on, the kit's raster pane hidden; nullptr gives the pane back.
void set_graphics_widget(Backend& b, Fl_Widget* w);
// An event for the kit's next look at the queue.
void post(Backend& b, Event e);

}  // namespace platform::window
