// The class fill of the cell plots: model blocks drawn as filled
// rectangles in the pens of their cut-off classes.
//
// A run shows up to 10 items (model variables), each with an open lower
// and upper limit; one of them is the fill item, made the current set of
// the plot's colour classes by the caller (whose thresholds it has closed
// with plot::close_colour_classes). A block is drawn when every item lies
// strictly between its limits and the fill item's class pen is not 0: the
// pen of the first threshold above the value (a value equal to a threshold
// takes the class above). Neighbours in one pen along a line of blocks
// become one rectangle (codes 6 and 15 of plot::PLOTRECT; the extent of the
// scale file is not widened).
//
//   RECTFILL_SV  a vertical section: the cut cells of each level (or, in a
//                seam project, the band of the current seam in every cut
//                cell, one rectangle each). Item k is read from channel
//                5 + k, the seam's upper surface from 16, its lower from 17.
//   RECTFILL_UC  a plan of the blocks a pit surface exposes (channel 30, or
//                that of the item holding the surface), optionally only
//                where it departs from a mask surface (channel 35). Item k
//                is read from channel 19 + k.
//
// Each model record is read once per call (per row of a section; a plan
// reads its rows through cellplot::ExposedRow), however many cells it
// serves. A record that cannot be read stops the run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "plot/plot.hpp"

namespace cellplot {

inline constexpr int kMaxItems = 10;
inline constexpr int kSectionItemChannel = 5;  // + item number
inline constexpr int kSeamTopChannel = 16, kSeamBottomChannel = 17;
inline constexpr int kPlanItemChannel = 19;  // + item number
inline constexpr int kPitChannel = 30, kMaskChannel = 35;
// Pen of a line of blocks with no run open.
inline constexpr int kNoRun = 9999;

// The items of a run and their limits.
struct Items {
    int fill = 1;   // the fill item, 1 .. count
    int count = 0;  // NITEMS
    std::array<float, kMaxItems> COGLOW{}, COGUP{};
};

// True when every item's value (values[k-1], k from 1 to the count) lies
// strictly between its limits; the first that does not ends the test. With
// `missing_exempt`, a value of -999.99 is not tested.
bool within_limits(const Items& items, std::span<const float> values, bool missing_exempt);

// One line of blocks as filled rectangles, neighbours of one pen merged.
class RunWriter {
public:
    RunWriter(plot::Plot& p, int iunit) : p_(p), iunit_(iunit) {}
    // A new line between the heights `bottom` and `top`; no run open.
    void begin(float bottom, float top);
    // A drawn block from x, `width` wide: extends the open run when it has
    // this pen, else closes it and opens one over this block.
    void block(float x, float width, int pen);
    // An excluded block: the open run is closed, none stays open.
    void gap();
    void end() { gap(); }

private:
    plot::Plot& p_;
    int iunit_;
    float bottom_ = 0, top_ = 0, start_ = 0, end_ = 0;
    int pen_ = kNoRun;
    bool open_ = false;
};

// The section of SLCVU: the cut cells (from the section's cell walk) and
// what the plot of one pass needs.
struct SectionFill {
    int iunit = 3;
    std::span<const std::int32_t> INDEXROW, INDEXCOL;
    int NCUT = 0;
    int ISTART = 1, ISTOP = 1;  // levels drawn (1 and 1 in a seam project)
    float CELLW = 0;            // cell width along the section
    float level_height = 0;     // VSCALE x ZSIZE
    Items items;
    int NROW = 1, NCOL = 1, NLEV = 1;
    float XFIRST = 0;  // start of the first cell along the section
    bool seam = false;
    int seam_no = 1, NSEAM = 1;
    float window_bottom = 0, window_top = 0;  // ZBOT, ZTOP less ZORIG (seam project)
    float VSCALE = 1;
    int IFIXTHK = 0;
    float FIXTHK = 0;
    std::int32_t seam_code = 0;  // SCODES of the current seam
    int ISEAMITEM = -1;          // the item that holds the seam code; -1 none
    // The item values of the cut cells when the caller has read them
    // already, level `values_level` first: item k of cell j on level i at
    // ((i - values_level) x NCUT + j - 1) x kMaxItems + k - 1, for every
    // level of the model that is drawn. Empty: the item files are read.
    std::span<const float> values;
    int values_level = 1;
};

// The plan of UNCOVR.
class ExposedRow;

struct UncoverFill {
    int iunit = 3;
    int IR1 = 1, IR2 = 1, IC1 = 1, IC2 = 1;  // the window
    float YSIZE = 1, XSIZE = 1;
    Items items;
    int NROW = 1, NCOL = 1;
    int ISURF = 0;  // the item holding the pit surface; 0 none
    double ZORIG = 0;
    float ZSIZE = 1;
    int NLEV = 1;
    int mask = -1;     // negative: no mask surface
    float ZSTEP = 0.01f;  // rounding step of surface elevations (INTSCALE)
};

// The fill of one drawing; the buffers live from one call to the next.
class ClassFill {
public:
    void RECTFILL_SV(plot::Plot& p, const SectionFill& f);
    void RECTFILL_UC(plot::Plot& p, const UncoverFill& f);
    // The same reading the rows through `rows` (which may keep them for
    // the caller's own pass).
    void RECTFILL_UC(plot::Plot& p, const UncoverFill& f, ExposedRow& rows);

private:
    // Record `rec` of the file on `channel` (ncol values), read when it is
    // not the one read last on that channel.
    std::span<const float> record(int channel, std::int64_t rec, int ncol);
    void forget(int ncol);

    struct Slot {
        int channel = 0;
        std::int64_t rec = 0;  // 0: none read
        std::vector<float> row;
    };
    std::vector<Slot> slots_;
    std::array<float, kMaxItems> values_{};
};

}  // namespace cellplot
