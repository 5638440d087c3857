// Seam stack: the per-seam grids of a seam project gathered into one
// scratch file laid out like a block model, one level per seam of the seam
// hierarchy in its order (level i: records (i - 1) * NROW + 1 .. i * NROW).
// A seam without a file gives a level of -999.99.
#pragma once

#include <cstdint>
#include <string_view>

namespace store {

// Builds the stack of the grids DBNAME(itype, isub, label, i), i = 1 .. the
// number of seams, in the file `name` (deleted first) on `unit`, records of
// `recl` bytes, and leaves it open there. For type 13 level 1 is the
// topography T200. `ierr`: 0 done; 1 when a seam's file failed its size
// check (the stack is incomplete and stays open) or the project has no seam
// hierarchy. A project that is not a seam project stops the run.
void DBMAKE(int unit, int itype, int isub, int label, int unused, int recl, std::string_view name, int& ierr);

}  // namespace store
