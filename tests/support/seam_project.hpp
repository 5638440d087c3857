// Seam project folders for tests and benchmarks: the project record (seam
// mode 1), the seam hierarchy SEAMDEF.ANS, the topography T200, the seam
// top grids A000s, the per-seam money grids Q1nnssss, pit surfaces T2nn and
// the money parameter file APXSCnn.PRM.
//
//   support::SeamProject prj(support::seam_project(6, 5, 10, 10, 10, 10),
//                            {{11, 1, "UPPER"}, {12, 1, "LOWER"}});
//   prj.topography([](int c, int r) { return 100.0f; });
//   prj.seam_top(2, [](int, int) { return 60.0f; });   // seam 2 of the hierarchy
//   prj.money(1, 1, [](int c, int r) { return 5.0f; }); // label 1, seam 1
//   prj.parameters(1, -5000, 12000);                    // APXSC01.PRM
//
// Money grids are numbered by the seam's place in the hierarchy (1 = the top
// seam, whose top is the topography).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "store/project.hpp"
#include "support/defs_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace support {

// A seam project (seam mode 1, grade project type 5) of the given grid, with
// the grade label names given (label 1 first).
store::Project seam_project(int ncol, int nrow, int nlev, float col_size = 10, float row_size = 10,
                            float lev_size = 10, std::initializer_list<std::string_view> grade_labels = {"MONEY"});

// Seams of a block model: one per level, codes 1.. from the top.
std::vector<SeamSpec> level_seams(int nlev);

class SeamProject : public ProjectFolder {
public:
    SeamProject(const store::Project& p, const std::vector<SeamSpec>& seams);

    int ncol() const { return ncol_; }
    int nrow() const { return nrow_; }

    // The original topography T200.
    void topography(const SurfaceFn& height) const;
    // The adjusted top surface A<nnnn> of a seam: `seam` is the grid's
    // number, the seam's place in the hierarchy (2..) for the pit programs,
    // its code for the presort.
    void seam_top(int seam, const SurfaceFn& height) const;
    // The money grid of grade label `label` for seam s.
    void money(int label, int s, const SurfaceFn& value) const;
    // The surface grid of pit `pit` (1..99).
    void pit_surface(int pit, const SurfaceFn& height) const;
    // APXSCnn.PRM: the money model's smallest and largest value and a third
    // number (not read by the pit programs).
    void parameters(int label, float minimum, float maximum, int third = 0) const;

    // A regular block model as seams, one per level (seam s holds level
    // nlev + 1 - s): the topography `top`, the seam tops at the level
    // boundaries below it, the money grids of label 1 from `value` (column,
    // row, level) and its parameter file with the smallest and largest value
    // of those grids.
    void block_model(int nlev, float lev_size, const SurfaceFn& top, const ModelFn& value) const;

private:
    int ncol_, nrow_;
};

}  // namespace support
