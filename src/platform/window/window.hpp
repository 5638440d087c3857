// The window backend: the kit's records shown in a real window on the
// display (FLTK 1.3). The main window holds the menu bar, the toolbar, the
// dialog pane with the dialog's widgets, the graphics pane showing the
// kit's raster, and the status bar; modeless dialogs are windows of their
// own, modal dialogs and message boxes block in a loop of their own. Mouse
// and keyboard become the kit's events; typed fields, check boxes, lists
// and grid check boxes travel with them as edits.
//
// An interactive program hands make_window_backend to the frame
// (frame::ProgramInfo::window_backend); the frame uses it when the run is
// interactive and a display is there.
#pragma once

#include <memory>

#include "platform/kit.hpp"

namespace platform::window {

// True when an X display named by DISPLAY can be opened.
bool display_available();
// The backend; nullptr when no display can be opened.
std::unique_ptr<Backend> make_window_backend();

}  // namespace platform::window
