// SRFPRO: vertical sections through the project's surface grids. For every
// chosen section (one from the answers, a series along rows or columns, one
// named in SCOORD.ANS, or an include set of it) one plot of SRFPRO.PLT: the
// window between its bottom and top elevation, the profile of every
// selected surface (the topography and up to 99 pit surfaces, or seam grids
// outside a pit-design project) with the parts that lie on an earlier
// profile hidden, elevation lines, end-point coordinates, the title and the
// plan strip with the world grid, then the frame and title block. A surface
// project (type 2) names its answer set and outputs SEAMPRO.
//
// Every grid the answers select and the title block are checked before the
// old plot goes.
#pragma once

#include <cstdint>
#include <string>

namespace srfpro {

// The stem of the program's files in a project of the given type.
std::string file_stem(std::int32_t project_type);

int SRFPRO(int argc, char** argv);

}  // namespace srfpro
