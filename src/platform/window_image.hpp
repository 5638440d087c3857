// The picture of the main window as the headless backend shows it: the
// menu bar, toolbar, the dialog pane with its controls, the graphics pane,
// the status bar, and the modeless dialogs shown over the window. Drawn
// into the raster with the kit's glyphs, so the same state gives the same
// pixels everywhere: tests compare screenshots exactly.
#pragma once

#include "platform/kit.hpp"
#include "platform/raster.hpp"

namespace platform {

Raster window_image(const Kit& k);
// One dialog drawn with its top left corner at (x, y) of `out`.
void paint_dialog(const Kit& k, const Dialog& d, Raster& out, int x, int y);

}  // namespace platform
