/*
 * Builds seam projects whose surfaces and values come from functions of column and row. The
 * constructor sets up the folder and the seam definitions; the methods then add one file each,
 * named by the store's own DBNAME, on the grid size remembered from the project. block_model
 * combines them to express a plain block model as seams, one per level. It needs a project whose
 * seams match its levels, as level_seams makes them.
 */
#include "support/seam_project.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"

namespace support {

store::Project seam_project(int ncol, int nrow, int nlev, float col_size, float row_size, float lev_size,
                            std::initializer_list<std::string_view> grade_labels) {
    store::Project p = grid_project(ncol, nrow, nlev, col_size, row_size, lev_size);
    p.seam_mode = 1;
    p.ITYPE = 5;
    set_labels(p.LABGNAM, p.n_grade_labels, grade_labels);
    return p;
}

std::vector<SeamSpec> level_seams(int nlev) {
    std::vector<SeamSpec> seams;
    // Seams count from the top and levels from the bottom: with three levels, seams 1, 2 and 3 are
    // named L3, L2 and L1.
    for (int i = 1; i <= nlev; ++i) seams.push_back({i, 1, "L" + std::to_string(nlev + 1 - i)});
    return seams;
}

SeamProject::SeamProject(const store::Project& p, const std::vector<SeamSpec>& seams)
    : ProjectFolder(p), ncol_(p.NCOL), nrow_(p.NROW) {
    // The base class has already entered the new folder and loaded the project when the
    // definitions are written.
    write_defs(store::defs::kSeamFile, std::vector{seam_hierarchy(seams)});
}

void SeamProject::topography(const SurfaceFn& height) const {
    write_surface(store::DBNAME(2, 2, 0, 0), ncol_, nrow_, height);
}

void SeamProject::seam_top(int seam, const SurfaceFn& height) const {
    // Trailing blanks of the name are removed, as they would otherwise become part of the file
    // name.
    write_surface(std::string(fortio::rtrim(store::DBNAME(13, 0, 0, seam))), ncol_, nrow_, height);
}

void SeamProject::money(int label, int s, const SurfaceFn& value) const {
    write_surface(std::string(fortio::rtrim(store::DBNAME(15, 1, label, s))), ncol_, nrow_, value);
}

void SeamProject::pit_surface(int pit, const SurfaceFn& height) const {
    // Pit 0 would give the same name as the topography and overwrite it.
    if (pit < 1 || pit > 99) throw std::invalid_argument("pit_surface: pit numbers run from 1 to 99");
    write_surface(store::DBNAME(2, 2, pit, 0), ncol_, nrow_, height);
}

void SeamProject::parameters(int label, float minimum, float maximum, int third) const {
    // Label 1 gives APXSC01.PRM.
    std::ofstream f("APXSC" + fortio::fmt_i(label, 2, 2) + ".PRM", std::ios::binary);
    f << fortio::fmt_f(minimum, 15, 2) << ' ' << fortio::fmt_f(maximum, 15, 2) << ' ' << third << "\r\n";
    if (!f) throw std::runtime_error("parameters: cannot write the parameter file");
}

void SeamProject::block_model(int nlev, float lev_size, const SurfaceFn& top, const ModelFn& value) const {
    topography(top);
    // Each top is the upper edge of its level, but not above the ground. With five levels of 10,
    // seam 2 tops at 40 and seam 3 at 30; where the ground is at 25 both get 25, so seam 2 has no
    // thickness there. Seam 1 gets no top file of its own.
    for (int s = 2; s <= nlev; ++s)
        seam_top(s, [&](int c, int r) { return std::min(top(c, r), lev_size * static_cast<float>(nlev + 1 - s)); });
    // Seam s takes the values of level nlev + 1 - s, so seam 1 holds the highest level.
    for (int s = 1; s <= nlev; ++s) money(1, s, [&](int c, int r) { return value(c, r, nlev + 1 - s); });
    // The range of the values written, the missing marker left out.
    float lo = 0, hi = 0;
    // The first value found sets both limits, so values from 2 to 7 give 2 and 7 and not 0 and 7.
    // If all are missing, both limits stay 0.
    bool any = false;
    for (int l = 1; l <= nlev; ++l)
        for (int r = 1; r <= nrow_; ++r)
            for (int c = 1; c <= ncol_; ++c) {
                const float v = value(c, r, l);
                if (v == store::kMissing) continue;
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
    // Label 1 again, to go with the value files written above.
    parameters(1, lo, hi);
}

}  // namespace support
