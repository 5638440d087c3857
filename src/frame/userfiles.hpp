// Per-user folders, the screen palette, help pages, path shortening and
// environment queries.
//
//   std::string p; frame::PAppData("SCREEN.PAL", p, "GEN");
//       $APPDATA (else the XDG data folder) + "/Quintvale/General/SCREEN.PAL"
//   frame::READPAL();  frame::screen_palette().colours[16].red
//   frame::HELPEDIT("STEPPLAN", "QX");  // DOCS/STEPPLAN.HTM, else DOCS/NONE.HTM
//   frame::RELPATH(path);               // bare name when in the working folder
//   frame::WINFOQ(2), frame::WINFOS(1, text)   // argument count, argument 1
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace frame {

// Keys "QX" (product), "TS" (sibling product), "GEN" (general), exact case.
// An unknown key: error box, `path` holds only the application-data folder.
void PAppData(std::string_view name, std::string& path, std::string_view key);

struct PaletteColour {
    int red = 255, green = 255, blue = 255;
    std::string name = std::string(24, ' ');
    float width = 0.0f;  // line width
    int type = 1;        // line type
};

// The screen palette of the run: colour indices 0..100.
struct ScreenPalette {
    std::array<PaletteColour, 101> colours;
    int outline = 16;          // outline colour index
    bool true_colour = false;  // the kit draws in 24-bit colour
    int kit_colours = 0;       // the kit's colour count
    int current = -99;         // colour the drawing code selected last (-99 none)
    ScreenPalette();           // index 0 black, width 0, type 0
};
ScreenPalette& screen_palette();

// Reads SCREEN.PAL from the general per-user folder into the screen
// palette and the kit. A missing file: warning box and defaults; a
// malformed one: " FATAL Pallette Read Error " and the program stops.
void READPAL();

// Opens DOCS/<program>.HTM of the per-user folder of the key ("QX", "TS"),
// falling back to DOCS/NONE.HTM.
void HELPEDIT(std::string_view program, std::string_view key);

// A path in the working folder becomes its bare file name in capitals; a
// path on the working folder's drive loses its drive letter; others stay.
void RELPATH(std::string& path);

// Environment queries passed to the kit (10 and 11 as 165 and 166, 0 or 1;
// 17 the free disk space). WINFOS: blank for a negative code.
int WINFOQ(int code);
void WINFOS(int code, std::string& text);

}  // namespace frame
