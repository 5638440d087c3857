// SLCVU: vertical sections through the block model along section lines of
// any direction. For every chosen section (one from the answers, one named
// in SCOORD.ANS, or an include set of it) one plot of SLCVU.PLT: the cells
// the line cuts, level by level (or, in a seam project, one band per seam
// between its upper and lower surface), with the values of up to 10 items,
// a fill by the classes of one item, the key of the items, the section box,
// the topography profile, elevation lines, end-point coordinates, ticks and
// the row, column and level numbers, then the frame and title block.
//
// Every file the answers name is checked before the old plot goes. A level
// outside the model is drawn empty. A level reads, per item, only the
// values of its cut cells, from the records of their rows.
#pragma once

namespace slcvu {

inline constexpr const char* kPlotFile = "SLCVU.PLT";
inline constexpr const char* kScaleFile = "SLCVU.SCL";

int SLCVU(int argc, char** argv);

}  // namespace slcvu
