// What a block section draws around its cells: the topography profile
// along the section line, the elevation lines, the world coordinates of the
// line's two end points, the ticks at the cell and level boundaries and the
// row, column and level numbers.
//
// Section plot coordinates: x runs along the section line from its first
// end point (world length units), y = (elevation - window bottom) x VSCALE,
// so the section box spans x from 0 to the section length and y from 0 to
// VSCALE x (window top - window bottom). Texts are written at angle 90
// (along +x); every text width is worked with a character 6/7 of the text
// height wide.
#pragma once

#include <array>
#include <cstdint>

#include "plot/plot.hpp"
#include "sections/cut_cells.hpp"

namespace cellplot {

// Channel of the topography grid read for the profile.
inline constexpr int kTopoChannel = 4;

// The topography T200 along the section from world (X1, Y1) to (X2, Y2),
// which become the local end points of the stretch between the grid's
// first and last cell centres. The grid is read once (a second, reading
// handle when this run already holds it open, as a seam project's first
// upper surface) and sampled at 10,241 equal steps of that stretch; each
// sample lies at its distance from the first end point. A sample without a
// value is passed over, so the line bridges it; one above ZT or below ZB
// (heights above the origin elevation) breaks the line: the next sample in
// the window starts it again with a move (code 3), then a draw (1), then
// draws on (2). A grid that fails its check draws nothing; a read error
// shows its box and leaves the rest of the profile out.
void PTOPO_SV(plot::Plot& p, int iunit, double& X1, double& Y1, double& X2, double& Y2, float ZB, float ZT,
              int NCOL, int NROW, double XORIG, double YORIG, float ROT, float XSIZE, float YSIZE, int topo_unit,
              float VSCALE);

// The elevations that are whole multiples of ELEVINT inside the window
// ZBOT .. ZTOP (absolute), each more than half a character width from the
// box's bottom and top: its whole number and " EL " at the left, then a
// line from the end of the label to the section's end. Windows below sea
// level keep their lines (the first and last multiple are taken with floor).
void PLTELEV_SV(plot::Plot& p, int iunit, double X1, double Y1, float ZBOT, double X2, double Y2, float ZTOP,
                float ELEVINT, float H2, float VSCALE);

// The world east and north of the section's first end point at its left
// end and of its second at its right end, with 1 decimal, each followed one
// blank further by "E" or "N", the north above the east coordinate; 1.5 and
// 3 text heights below the box, or 7.5 and 9 when IFRAME is above 1 (under
// the row, column and level numbers). Pen FRPENS[0], height H1.
void PLTB_SV(plot::Plot& p, double EASTMIN, double NORTHMIN, double EASTMAX, double NORTHMAX, float H1,
             const std::array<std::int32_t, 5>& FRPENS, int iunit, int IFRAME);

// The levels and heights the frame of a section is drawn for.
struct SectionLevels {
    int ISTART = 1, ISTOP = 1;  // 1 and 1 in a seam project
    float level_height = 0;     // VSCALE x ZSIZE
    bool seam = false;          // seam project: no side ticks, no level numbers
};

// Ticks one eighth of the smaller of cell width and level height long
// outside the box (in the pen the caller selected, when tick_pen is not 0):
// at every cell boundary below and above the box, and, in block mode, at
// every level boundary right and left of it; then, when number_pen is not
// 0, that pen and SIDELABX. The top edge is box_height in a seam project,
// the levels' height otherwise.
void TICPLTX_SV(plot::Plot& p, int iunit, const sections::CutCells& cut, const SectionLevels& lev, int number_pen,
                float SECLEN, float box_height, int tick_pen);

// The row and column of every cut cell centred under it, "ROW" and
// "COLUMN" under them, and in block mode each level's number right-aligned
// a third of a text height left of the box; the text height lets four
// characters fill a cell width, at most half a level high.
void SIDELABX(plot::Plot& p, int iunit, const sections::CutCells& cut, const SectionLevels& lev);

}  // namespace cellplot
