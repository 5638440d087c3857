// STGTAB: sums the ton files of up to ten mining phases into reserves by
// material category, level group by level group, and writes the category
// matrices, the level-by-level and the cumulative summaries to STGTAB.PRN.
#pragma once

namespace stgtab {

// The program: 0 when the report was written, 1 otherwise.
int STGTAB(int argc, char** argv);

}  // namespace stgtab
