// SHLCUT: the outline a digitized pit (or waste dump) design cuts along
// section lines. For every chosen section (one from the answers, a series
// along rows or columns, one named in SCOORD.ANS, or an include set of it)
// one plot of SHLCUT.PLT: the frame with its titles, end-point coordinates,
// plan strip and grid, elevation lines, the topography line, and the
// outline of the contour file (or of a map of the mapping product) with
// its bench faces, drawn alone or merged with a surface grid's profile;
// then the frame and title block.
//
// The program takes no batch override: TF= is read and ignored, and every
// run shows the status dialog and asks about aborting. FL= takes names of
// up to 128 characters. The grids a section samples, a plain contour file
// and the title block are checked before the old plot goes.
#pragma once

namespace shlcut {

int SHLCUT(int argc, char** argv);

}  // namespace shlcut
