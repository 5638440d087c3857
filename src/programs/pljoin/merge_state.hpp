// The state of one plot merge and the drawing primitives that write into
// the merged plot.
//
// One MergeRun lives for the whole run: the error flag, the merged window
// that the primitives widen, the output scale, the corner record of every
// part of the base plot, which plots have met their end, the offset of the
// plot being copied and the copying switch of the plot copy
// (plotcopy.hpp), and the text state that the annotation interpreter sets
// and GTX reads. Every primitive writes to the channel `out` (the merged
// plot) in absolute world codes and widens WINSAVE by what it draws:
//
//   pljoin::MergeRun r;
//   r.plot.PLTOPEN(r.out, "PLJOIN.PLT");
//   r.WINSAVE = {xmin, xmax, ymin, ymax};
//   r.GPL(2, xa, ya);                       // 3, 1 and 2 moves
//   r.text.horizontal = 2; r.GTX(x, y, 0.0f, "NORTH", 5, 2.5f);
//   r.RECTA(0, 0, 10, 5, 3);                // pen 3, code 15
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "plot/plot.hpp"

namespace pljoin {

// Plot files and annotation files a merge takes at most.
inline constexpr int kMaxPlots = 12;
// Channel of the merged plot.
inline constexpr int kMergedPlotChannel = 4;
// Characters of a text the primitives write.
inline constexpr int kTextLength = 80;

// Window of the merged plot in world units (the order of the scale file).
struct Window {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The corner record (code 39) of one part of the base plot, the base plot's
// offset removed; all zero for a part that has none.
struct Corners {
    double XN1 = 0, YN1 = 0, ZN1 = 0, XN2 = 0, YN2 = 0, ZN2 = 0;
};

// Text placement of the annotation interpreter: angle in degrees counter-
// clockwise from the x axis; horizontal 1 left, 2 centre, 3 right; vertical
// 1 top, 2 middle, 3 bottom; the last text height.
struct TextState {
    float angle = 0.0f;
    int horizontal = 1;
    int vertical = 3;
    float height = 1.0f;
};

class MergeRun {
public:
    plot::Plot plot;                 // record writers of the merged plot
    int out = kMergedPlotChannel;    // channel the primitives and the copy write to
    int IERR = 0;                    // 1: the merge failed or was aborted
    Window WINSAVE;                  // widened by every primitive
    float PSCALE = 1.0f;             // world units per plot inch (unit rule applied)

    // Filled by COPYPLOTFILE: parts of the base plot (at least 1 once
    // counted) and their corner records, corners[j - 1] for part j.
    int NUMPARTS = 0;
    std::vector<Corners> corners;
    const Corners& corner(int part) const { return corners.at(static_cast<std::size_t>(part - 1)); }
    // Plot i (1-based) has met its end code 9.
    std::array<bool, kMaxPlots> ENDPLOT{};
    bool ended(int plot) const { return ENDPLOT.at(static_cast<std::size_t>(plot - 1)); }
    float ZLAST = 0.0f;              // z1 of the last corner record read
    float XOFFCUR = 0.0f, YOFFCUR = 0.0f;  // offset of the plot being copied
    bool COPYON = false;             // commands read are also written

    TextState text;

    // --- drawing primitives ---
    // Widens WINSAVE by (X, Y) and, when W > 0, by the end of a baseline of
    // length W from it at ANG degrees.
    void UPMX(float x, float y, float w, float ang);
    // Polyline of N points (nothing below 2): 3 and 1 at point 1, then 2 at
    // each further point.
    void GPL(int n, std::span<const float> x, std::span<const float> y);
    // Filled polygon of N points (nothing below 3): code 16, N, the points.
    void GPLFILL(int n, std::span<const float> x, std::span<const float> y);
    // NCHAR characters of TEXTVAL (at most kTextLength) of height HEIGHT at
    // angle ANG, placed by the alignment of `text` about (X, Y): code 8 and
    // the height, code 4, the start point, 90 - ANG and the text. The
    // window takes the baseline as if the text were left aligned.
    void GTX(float x, float y, float ang, std::string_view textval, int nchar, float height);
    // Quadrilateral P1..P4 (N must be 4; X and Y have room for 5): outline,
    // then hatch lines STEP apart from side P1-P4 towards P2-P3, parallel to
    // it. Sets N to 5 and point 5 to point 1.
    void BFILL(int& n, std::span<float> x, std::span<float> y, float step);
    // Filled rectangle in pen PEN: code 6 and the pen, code 15, the corners.
    void RECTA(float x1, float y1, float x2, float y2, std::int32_t pen);

    // The code as the merged plot writes it: 11-14 as 1-4, 21-28 as 1-8,
    // 31-34 as 1-4, every other code as it is.
    void WRITECODE(int iunit, std::int32_t icode);

private:
    void move(std::int32_t code, float x, float y);
};

// The absolute form of a plot code (WRITECODE).
std::int32_t absolute_code(std::int32_t icode);

}  // namespace pljoin
