// The polylines of a plan, clipped to the plot window, drawn and labelled
// along their lines, and the title of each plan level.
//
// Plot coordinates are 4-byte reals with the origin at the window's
// lower-left corner. The window is closed: a point on an edge is inside.
// Outcodes: 2 left (x < left), 4 right (x > right), 8 below (y < bottom),
// 16 above (y > top); left is tested before right, below before above.
// Segments are clipped by the Cohen-Sutherland loop, the outside end with
// the first of its bits in the order 2, 4, 8, 16 moved onto that edge line.
//
// A polyline is drawn piece by piece: a visible piece that starts where
// the last one ended is one draw (code 1), any other a pen-up move (code 3)
// and a draw; the last pen position starts at 9e20 with every polyline. A
// one-point polyline is a cross of arms mark size / 10, each stroke clipped,
// and gets no label. A polyline with a visible piece is labelled with its
// value (format -1 a whole number truncated toward zero, 0 to 6 that many
// decimals; 8 characters, left-justified, eight asterisks when too wide).
//
// The label's characters are placed one at a time along every visible run
// of the polyline (a maximal piece inside the window, from its entry point
// on the window edge to its exit point), 0.8 label heights apart, each
// turned to the direction of its segment (GSCHUP), the first copy at the
// run's start and each next copy LDIST beyond the end of the one before; a
// copy that reaches the run's end loses its remaining characters.
//
//   lnplan::PolylinePlot lines;                                  // once per run
//   const lnplan::Window w{0, ncol * xsize, 0, nrow * ysize};
//   lnplan::PLTCLEV_LNPLAN(pl, 2, w.right, w.top, level, toe);
//   lines.PLOTCONT_LNPLAN(pl, 2, x, y, w, {lsize * ysize, ldist, labdec, std::min(xsize, ysize)}, value);
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plot.hpp"

namespace lnplan {

// The plot window: left x, right x, bottom y, top y.
struct Window {
    float left = 0, right = 0, bottom = 0, top = 0;
};

// How the polylines of a plot are drawn and labelled.
struct LineStyle {
    float label_height = 0;  // the text height already sent to the plot file; 0 or less: no labels
    float LDIST = 0;         // the gap between label copies, along the line
    int label_format = 0;    // -1 whole numbers, 0 to 6 decimals; held to that range
    float mark_size = 0;     // a one-point polyline's cross has arms of mark size / 10
};

// The outcode of a point.
int SETFLG(float x, float y, const Window& w);

// Clips the segment to the window in place; true when a part of it lies
// inside, the ends then holding that part in their order. A loop that has
// not settled after 8 clipping rounds (rounding at a corner can make it
// alternate) calls the segment invisible. When false the ends mean nothing.
bool CLIPIT_LNPLAN(float& x1, float& y1, float& x2, float& y2, const Window& w);

// The text angle of a segment: its bearing, clockwise from +y, in degrees
// (+x 90, +y 0, -x -90, -y 180); 0 for a zero-length segment.
float GSCHUP(float dx, float dy);

// The label of a value: I8 of the value truncated for format -1, F8.d for
// d = 0 to 6 (a format outside -1..6 is held to that range), then
// left-justified in 8 characters.
std::string label_text(float value, int format);

// The title of a plan level: "PLAN MAP OF LEVEL 12  (TOE 1250.0)", the
// level in 3 and the toe in F12.1 characters, each left-justified and cut.
std::string level_title(int level, float toe);

// Sets the text height to plot width / 80 (it stays current) and writes
// the level's title one text height above the window's top, from x = 0.
void PLTCLEV_LNPLAN(plot::Plot& pl, int iunit, float width, float height, int level, float toe);

// Places the label along one run XE, YE (at least two points for anything
// to show). A blank NAME or a label height of 0 or less places nothing; a
// copy that would not start beyond the one before (with a negative LDIST,
// or below the float resolution of the run) ends the walk.
void LBLOUT_LNPLAN(plot::Plot& pl, int iunit, std::string_view NAME, float LDIST, std::span<const float> XE,
                   std::span<const float> YE, float height);

// The label text and the run buffers of a whole run.
class PolylinePlot {
public:
    // Draws the polyline X, Y (as many points as the shorter holds) into
    // the plot on channel `iunit` with the current pen, and labels it.
    void PLOTCONT_LNPLAN(plot::Plot& pl, int iunit, std::span<const float> X, std::span<const float> Y,
                         const Window& w, const LineStyle& s, float value);

    // Places NAME along every visible run of the polyline X, Y.
    void LABLIN_LNPLAN(plot::Plot& pl, int iunit, std::string_view NAME, float height, float LDIST,
                       std::span<const float> X, std::span<const float> Y, const Window& w);

    // The last label text formed; blanks before the first.
    const std::string& NAME() const { return NAME_; }

private:
    std::string NAME_ = std::string(8, ' ');
    std::vector<float> XE, YE;  // the visible run being collected
};

}  // namespace lnplan
