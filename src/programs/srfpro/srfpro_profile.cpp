/*
 * Turns the grids under a section line into plot profiles and finds the segments that would be
 * drawn over an earlier surface. The sampler clips the line, loads the rows it spans and writes
 * each height twice: packed into the profile for drawing, and by sample number into the height
 * table. Hiding compares those sample numbers, so surfaces must be sampled in ascending order
 * along the same line before a later one is tested.
 */
#include "programs/srfpro/srfpro_profile.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fortio/channels.hpp"
#include "frame/run.hpp"
#include "geom/rotation.hpp"

namespace srfpro {

namespace {

constexpr int kSteps = sections::kTopoSteps;
constexpr int kPoints = sections::kTopoPoints;
// A height no sample has: every comparison with it fails.
constexpr float kNoSample = std::numeric_limits<float>::quiet_NaN();

std::size_t at(int k) { return static_cast<std::size_t>(k); }

}  // namespace

// The surface number is a pit label in a type 6 project and a seam number otherwise: surface 7
// gives {2, 2, 7, 0} there, and {12, 0, 0, 7} for raw seams.
GridId surface_grid(int s, std::int32_t project_type, std::int32_t irawseam) {
    if (s == 0) return {2, 2, 0, 0};
    if (project_type == 6) return {2, 2, s, 0};
    return {irawseam == 1 ? 12 : 13, 0, 0, s};
}

std::string_view section_title(std::int32_t project_type, std::int32_t irawseam) {
    if (project_type != 2) return "CROSS-SECTION";
    return irawseam == 1 ? "RAW MODELED SEAMS" : "ADJUSTED SEAMS";
}

int ProfileSampler::PTOPO_SRFPRO(SectionEnds line, const store::Project& p, float base,
                                 const plot::SectionSettings& window, int unit, int s, std::int32_t irawseam,
                                 bool interactive, SurfaceProfile& out, std::span<float> by_sample) {
    out.TPX.resize(at(kPoints));
    out.TPTMP.resize(at(kPoints));
    out.sample.resize(at(kPoints));
    // Reset before the grid check, so a refused grid leaves an empty profile and not the last
    // one's points.
    out.NTP = 0;
    rows_read_ = 0;
    const GridId g = surface_grid(s, p.ITYPE, irawseam);
    if (store::DBCHECK(unit, g.type, g.digit, g.label, g.number) != 0) return 1;
    store::DBOPEN(unit, g.type, g.digit, g.label, g.number, store::RECL4(p.NCOL * 4));

    double ax = line.x1, ay = line.y1, az = 0.0, bx = line.x2, by = line.y2, bz = 0.0;
    geom::WLD2LOC(p.origin_east, p.origin_north, 0.0, p.rotation, ax, ay, az);
    geom::WLD2LOC(p.origin_east, p.origin_north, 0.0, p.rotation, bx, by, bz);
    float xa = static_cast<float>(ax), ya = static_cast<float>(ay), za = 0.0f;
    float xb = static_cast<float>(bx), yb = static_cast<float>(by), zb = 0.0f;
    // The unclipped start is kept because plot distances count from the section's own end point.
    const float xs = xa, ys = ya;
    // Clipped to the box of cell centres; a line that misses it along an
    // axis stays as it is, and its samples find no cells.
    int inside = 0;
    plot::SFRAME3(xa, ya, za, xb, yb, zb, 0.5f * p.col_size, (static_cast<float>(p.NCOL) - 0.5f) * p.col_size,
                  inside, 1);
    plot::SFRAME3(xa, ya, za, xb, yb, zb, 0.5f * p.row_size, (static_cast<float>(p.NROW) - 0.5f) * p.row_size,
                  inside, 2);
    // A line clipped 30 units after its start gives d0 = 30, and its first sample is plotted
    // there, not at 0.
    const float d0 = std::sqrt((xa - xs) * (xa - xs) + (ya - ys) * (ya - ys));
    const float dx = (xb - xa) / static_cast<float>(kSteps);
    const float dy = (yb - ya) / static_cast<float>(kSteps);

    // The rows the samples look at, from the first and the last sample's y
    // (y moves one way along the line).
    const float y_first = ya + 0.0f * dy, y_last = ya + static_cast<float>(kSteps) * dy;
    // Starts as an empty range, for which the row count below is 0.
    int r1 = 1, r2 = 0;
    store::topoz_rows(std::min(y_first, y_last), std::max(y_first, y_last), p.row_size, p.NROW, r1, r2);
    grid_.load_rows(unit, p.NCOL, p.NROW, r1, r2);
    rows_read_ = std::max(r2 - r1 + 1, 0);
    // Sampling works from the rows in memory, so the channel is free for the next surface.
    fortio::channels().close(unit);

    const float exag = window.S;
    for (int i = 0; i <= kSteps; ++i) {
        if (interactive && frame::user_aborted()) return 1;
        const float fi = static_cast<float>(i);
        // Every position from the start, none by accumulation.
        const float t = std::sqrt((fi * dx) * (fi * dx) + (fi * dy) * (fi * dy)) + d0;
        const float x = xa + fi * dx, y = ya + fi * dy;
        float z = 0.0f;
        int no_value = 0, error = 0;
        store::TOPOZ(z, x, y, no_value, error, grid_, p.col_size, p.row_size, p.origin_elev);
        if (error == 1) return 1;
        // The sample leaves no point and its table entry stays NaN. Neighbouring profile points
        // can thus be several samples apart, which is why each keeps its sample number.
        if (no_value == 1) continue;
        // Heights outside the window are drawn along its edge, not dropped.
        if (z > window.ZTOP) z = window.ZTOP;
        if (z < window.ZBOT) z = window.ZBOT;
        // With ZBOT 1000, exaggeration 2 and base 10, elevation 1050 is plotted at 110.
        const float height = (z - window.ZBOT) * exag + base;
        const auto k = at(out.NTP++);
        out.TPX[k] = t;
        out.TPTMP[k] = height;
        out.sample[k] = i;
        by_sample[at(i)] = height;
    }
    return 0;
}

HeightTable::HeightTable() : heights_(at(kSurfaces) * at(kPoints), kNoSample) {}

// The span looks into the table itself, so samples written through it are stored at once. Clearing
// also removes heights left from a previous section.
std::span<float> HeightTable::clear(int s) {
    const std::span<float> row = std::span<float>(heights_).subspan(at(s) * at(kPoints), at(kPoints));
    std::fill(row.begin(), row.end(), kNoSample);
    return row;
}

std::span<const float> HeightTable::surface(int s) const {
    return std::span<const float>(heights_).subspan(at(s) * at(kPoints), at(kPoints));
}

void HeightTable::hide(int s, const SurfaceProfile& prof, const std::array<std::int32_t, kSurfaces>& ITOPO, float tol,
                       std::vector<char>& use) const {
    const int n = prof.NTP;
    // At least one flag exists even for an empty profile. The last point's flag stays 1, as no
    // segment starts there.
    use.assign(at(std::max(n, 1)), 1);
    if (s == 0 || n < 2) return;
    // Counts the segments still shown, so the search ends once all are hidden.
    int visible = n - 1;
    for (int r = 0; r < s && visible > 0; ++r) {
        // Unselected surfaces are passed over, so whatever their rows hold cannot hide anything.
        if (ITOPO[at(r)] <= 0) continue;
        const std::span<const float> earlier = surface(r);
        // A missing sample of the earlier surface compares false.
        auto near = [&](int l) {
            // Both heights are plot heights, so tol applies after exaggeration: at 2, elevations 1
            // apart differ by 2 here.
            return std::fabs(prof.TPTMP[at(l)] - earlier[at(prof.sample[at(l)])]) < tol;
        };
        bool last_near = near(0);
        for (int l = 0; l + 1 < n; ++l) {
            const bool next_near = near(l + 1);
            // Both ends must be near the same earlier surface. The flag is tested first so that a
            // segment hidden twice is counted once.
            if (last_near && next_near && use[at(l)]) use[at(l)] = 0, --visible;
            last_near = next_near;
        }
    }
}

// The call rounds the end points in line, so a profile sampled afterwards from the same variable
// would follow the rounded line.
void PLTB_SRFPRO(plot::Plot& p, SectionEnds& line, float h, float b, const Answers& a, int iunit,
                 std::int32_t project_type) {
    p.SECFRAME(line.x1, line.y1, line.x2, line.y2, h, b, a.IPLNGRD, a.PLNGRD, a.IPLAN, iunit, a.PENTITLE, a.PENTITLE,
               a.PENSECL, a.PENCOORD, a.PENGRID, a.PENFRAME, section_title(project_type, a.IRAWSEAM));
}

}  // namespace srfpro
