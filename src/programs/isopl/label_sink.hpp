// The contour plot's point sink: every traced point goes into the plot
// file the moment it is found, and index contours get their value written
// into gaps opened along the line at regular distances.
//
// Plot position of a point of cell (i, j) at (x, y):
// ((i - 1 + x + 0.5) col_width, (j - 1 + y + 0.5) row_height) in the plan
// of the contoured window, never 0 in x. A line's first label comes after
// 0.25 x spacing of plotted length, later ones after the spacing. A gap
// runs from its first point B1 to the first point P farther than the label
// length (a straight distance) from it; on an index contour the label is
// written at B1, turned along B1-P and read with increasing x (the ends
// swapped for a line running towards -x), and the line resumes from the
// label's end to P; on other levels the gap's points are drawn after all.
// A point passed over in a cell with a missing corner drops a pending gap
// and starts the spacing again; a gap still open at the end of a line is
// drawn as line; a gap whose buffer fills is drawn as line and the spacing
// starts again. After a stop on the error flag nothing more is drawn.
#pragma once

#include <array>
#include <limits>

#include "contour/trace.hpp"

namespace plot {
class Plot;
}

namespace isopl {

constexpr int kGapPoints = 500;

class LabelSink final : public contour::PointSink {
public:
    // spacing: label spacing (infinite: no labels); height: label text
    // height; ndec: label decimals.
    LabelSink(plot::Plot& plot, int channel, float spacing, float height, int ndec);

    // The level about to be traced: its label length and whether it is an
    // index contour (labelled).
    void set_level(float label_length, bool index) {
        lablen_ = label_length;
        index_ = index;
    }

    void point(int i, int j, float col_width, float row_height, float x, float y, int& pen, float level,
               int& error) override;
    void line_end() override;
    void line_stopped() override { start_ = true; }
    void point_missed() override;

private:
    struct P2 {
        float x, y;
    };
    void plot_point(P2 p, int& pen);
    void flush_gap();
    void label(P2 s, P2 e, float level);

    plot::Plot& plot_;
    const int channel_;
    const float spacing_, height_;
    const int ndec_;
    float lablen_ = 0;
    bool index_ = false;

    bool start_ = true;   // no point of the current line yet
    bool has_last_ = false;
    P2 last_{0, 0};
    float dist_ = 0;
    int nb_ = 0;
    std::array<P2, kGapPoints> gap_{};
};

}  // namespace isopl
