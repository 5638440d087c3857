// STGTAB.PRN: the run title, the ton files, the category list, each
// process's cut-offs and category matrix, the level-by-level summary with
// its total line and, unless NOCUM, the cumulative summary from the top
// down.
#pragma once

#include "programs/stgtab/category_sums.hpp"
#include "programs/stgtab/stgtab_answers.hpp"
#include "reserves/pit_design.hpp"
#include "store/project.hpp"

namespace stgtab {

constexpr int kReportChannel = 11;
inline constexpr const char* kReport = "STGTAB.PRN";

// Writes the report on `kReportChannel` (opened here, replacing an earlier
// report). The cumulative summary reuses level 0 of `sums`.
void write_report(const store::Project& project, const reserves::PitDesign& kvr, const Answers& a,
                  CategorySums& sums);

}  // namespace stgtab
