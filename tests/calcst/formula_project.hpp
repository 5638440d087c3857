// The project of CALCST's tests: a rotated grade project whose page head
// shows 3 sample, 12 composite and 2 grade labels, a description beyond the
// grade labels and every count.
#pragma once

#include "fortio/text.hpp"
#include "store/project.hpp"
#include "support/project_builder.hpp"

namespace calcst_test {

inline store::Project formula_project() {
    store::Project p = support::grid_project(40, 30, 12, 25, 20, 15);
    p.title = fortio::pad("Formula project", 64);
    p.origin_east = 5000.25, p.origin_north = 12000.5, p.origin_elev = 850;
    p.rotation = 30;
    p.unit = "METERS";
    p.ITYPE = 5;
    p.sample_holes = 14, p.sample_assays = 321, p.composite_holes = 13, p.composite_assays = 98;
    support::set_labels(p.LABSNAM, p.n_sample_labels, {"AU", "CU", "ROCK"});
    support::set_labels(p.LABCNAM, p.n_composite_labels,
                        {"AU", "CU", "AG", "ZN", "PB", "MO", "FE", "S", "AS", "SB", "BI", "ROCK"});
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU"});
    p.grade_texts[0] = fortio::pad("Gold, g/t", 64);
    p.grade_texts[1] = fortio::pad("Copper, %", 64);
    p.grade_texts[10] = fortio::pad("Beyond the grade labels", 64);
    return p;
}

// The run title of the golden head.
inline constexpr const char* kHeadTitle = "Batch formula run";
inline constexpr const char* kHeadGolden = "head_3_12_2_labels.PRN";

}  // namespace calcst_test
