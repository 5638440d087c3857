// Offsets of overlays worked out from the plots themselves.
//
// AUTOCHECK reads the first corner record of the main plot and of every
// plot marked for an automatic offset, refuses plots of another kind of
// map or without corners, warns when an overlay lies off the main plot's
// plane, and sets the marked plots' offsets from the difference of their
// first corners along the main plot's axes, plus the main plot's own
// offsets. Every refusal shows its box and sets IERR = 1.
//
//   pljoin::OverlayPlots plots{numplots, names, xoff, yoff, autooffset, mainplot};
//   pljoin::AUTOCHECK(r, 51, plots);
//   if (r.IERR == 1) ... end of the run
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "programs/pljoin/merge_state.hpp"

namespace pljoin {

// A corner of a corner record: the first is the lower left (a section's
// left end at the bottom), the second the upper right.
struct Corner3 {
    float x = 0, y = 0, z = 0;
};

// The answers AUTOCHECK works on; the spans hold kMaxPlots entries, plot i
// at index i - 1.
struct OverlayPlots {
    int NUMPLOTS = 0;
    std::span<const std::string> PLOTNAME;  // blank-padded names
    std::span<float> PLOTXOFF, PLOTYOFF;    // in and out
    std::span<const std::int32_t> AUTOOFFSET;  // 1: work this plot's offsets out
    int MAINPLOT = 1;  // 1..NUMPLOTS whenever an offset is asked
};

// Kinds of map a corner record describes.
enum MapKind {
    kNoCorners = 0,
    kPlan = 1,
    kNorthSouthFromNorth = 2,  // left end to the north
    kNorthSouthFromSouth = 3,
    kEastWestFromWest = 4,     // left end to the west
    kEastWestFromEast = 5,
    kAngled = 6,
};

void AUTOCHECK(MergeRun& r, int iunit, const OverlayPlots& plots);

// True when AUTOCHECK has an offset to work out: more than one plot and a
// plot other than the main one marked. MAINPLOT must then lie in
// 1..NUMPLOTS.
bool offsets_asked(const OverlayPlots& plots);

// The first corner record of the plot file open on IUNIT, read from where
// it stands; the corners stay as passed when it has none in its first part
// or cannot be read. IERR = 1 after an illegal code.
void GETCORNERS(Corner3& ll, Corner3& ur, int iunit, int& ierr);

int MAPTYPE(const Corner3& ll, const Corner3& ur);

// A warning box when the overlay's value of the coordinate NAME differs
// from the main plot's by more than 1.
void CHECKVALUES(float overlay, float main, std::string_view name, std::string_view main_file,
                 std::string_view overlay_file);

// Distance of (PX, PY) from the infinite line through (X1, Y1) and (X2,
// Y2); from the point (X1, Y1) when the two are the same.
float line_distance(float px, float py, float x1, float y1, float x2, float y2);

}  // namespace pljoin
