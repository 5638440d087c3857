// wintest [SCRIPT=FILE] [SHOT=PREFIX] [IX=n IY=n]
//
// With SCRIPT= the run is headless: the events come from the script
// (platform::ScriptedBackend::load_script) and its "shot" steps save the
// window's picture. Without it the window backend is used when there is a
// display. SHOT= saves the window's picture as PREFIX-0.png once the window
// is drawn and PREFIX-N.png after the N-th button or menu event.
//
// The window: menu 11903, a toolbar ("Grid" sends 40004, "Save" 40008), a
// status bar, the model panel 11900 in the dialog pane and a variogram-like
// drawing in the graphics pane. "&Next" and "&Prev" change the figure,
// "Synchronize Sills..." opens the colour picker 20010 in a loop of its
// own, a left drag draws a line (exclusive-or while dragging), "Show Counts"
// and "Show Variance Line" toggle their check marks and parts of the
// drawing, field 4000 (nugget) redraws when left, "Grid" shows the
// scheduling dialog 10430 with cells filled, "&Quit", "Exit" and the close
// box end the run.
#pragma once

namespace wintest {

int WINTEST(int argc, char** argv);

}  // namespace wintest
