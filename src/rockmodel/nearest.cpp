/*
 * Finds the code of the drill-hole interval nearest to a block centre, working in a rotated and
 * scaled frame where the search ellipsoid becomes a ball. search_frame builds the matrix,
 * search_box maps the block window through it, and PREP3D keeps the interval midpoints that fall
 * in that box, which the caller must already have put in ctx.window. CLOSE_NL then searches the
 * bucket grid of ctx. PREP3D narrows the window after adding the points, so the grid has to be
 * built for the window it leaves behind.
 */
#include "rockmodel/nearest.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "fortio/channels.hpp"
#include "platform/boxes.hpp"
#include "presort/grid.hpp"
#include "presort/point_files.hpp"
#include "store/dh_layout.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"

namespace rockmodel {

geom::Mat3 search_frame(const SearchSpec& spec, float project_rotation) {
    float azimuth = spec.angles[0] - project_rotation;
    // One turn is added at most: 30 less a rotation of 45 gives -15, which becomes 345.
    if (azimuth < 0.0f) azimuth += 360.0f;
    // Axes of 100, 50 and 25 give ratios 0.5 and 0.25, so the primary length must not be zero.
    // Distances stay in units of the primary axis.
    const float r2 = spec.axes[1] / spec.axes[0], r3 = spec.axes[2] / spec.axes[0];
    return geom::search_matrix(spec.tilt, {azimuth, spec.angles[1], spec.angles[2]}, 1.0f, r2, r3);
}

presort::Window search_box(const SearchSpec& spec, const geom::Mat3& s, const store::Project& p) {
    // The window runs from the lower edge of its first block to the upper edge of its last:
    // columns 3 to 5 of size 10 span 20 to 50.
    const float xs[2] = {static_cast<float>(spec.c1 - 1) * p.col_size, static_cast<float>(spec.c2) * p.col_size};
    const float ys[2] = {static_cast<float>(spec.r1 - 1) * p.row_size, static_cast<float>(spec.r2) * p.row_size};
    const float zs[2] = {static_cast<float>(spec.l1 - 1) * p.lev_size, static_cast<float>(spec.l2) * p.lev_size};
    presort::Window w;
    for (const float x : xs)
        for (const float y : ys)
            for (const float z : zs) {
                // ROTATE3 works in place, so each corner starts from a fresh copy. The map is
                // linear, so the extremes over the eight corners bound the whole window.
                float c[3] = {x, y, z};
                geom::ROTATE3(s, c[0], c[1], c[2]);
                for (int a = 0; a < 3; ++a) {
                    w.lo[a] = std::min(w.lo[a], c[a]);
                    w.hi[a] = std::max(w.hi[a], c[a]);
                }
            }
    // A range of 50 with blocks of 10 x 10 x 5 gives a margin of 51. Any point within range of a
    // centre in the window therefore falls inside the box.
    const float margin = spec.range + 0.1f * std::max({p.col_size, p.row_size, p.lev_size});
    for (int a = 0; a < 3; ++a) {
        w.lo[a] -= margin;
        w.hi[a] += margin;
    }
    return w;
}

CollectResult PREP3D(presort::Context& ctx, const CollectInput& in, const geom::Mat3& s, const store::Project& p) {
    CollectResult res;
    ctx.clear_points();
    if (store::DBEXIST(in.data_type) != 0) {
        res.status = 1;
        return res;
    }
    constexpr int kHeadUnit = 3, kLabelUnit = 4;
    store::DBOPEN(kHeadUnit, in.data_type, 1, 0, 0, 32);
    store::DBOPEN(kLabelUnit, in.data_type, 2, 0, 0, static_cast<int>(store::dh::interval_recl(in.nlabels)));
    geom::Mat3 proj, back;
    geom::ROTMAT(p.rotation, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, proj, back);
    fortio::DirectFile& work = fortio::channels().direct(in.work_channel);
    std::array<std::byte, presort::PointRec::kSize> buf{};
    // At least one element is kept, even when there are no labels.
    std::vector<float> values(static_cast<std::size_t>(std::max(in.nlabels, 1)), 0.0f);
    // The bounds start inverted, so the first point kept sets both of them.
    std::array<float, 3> lo{presort::kHuge, presort::kHuge, presort::kHuge};
    std::array<float, 3> hi{-presort::kHuge, -presort::kHuge, -presort::kHuge};
    store::DhReadState st;
    st.rewind();
    for (std::int32_t h = 1; h <= in.holes; ++h) {
        // The read state is shared by all holes; clearing the flag keeps one hole's survey from
        // being taken for the next.
        st.survey.loaded = false;
        const store::HoleHeader head = store::Readhead(st, kHeadUnit);
        // The loop itself does not advance rec; moving on to the next interval is left to
        // Readlabel.
        std::int32_t rec = head.first_interval;
        for (std::int32_t n = 0; n < head.n_intervals; ++n) {
            float from = 0, to = 0, rock = 0;
            store::Readlabel(kLabelUnit, in.nlabels, from, to, rec, rock, values);
            // Labels count from 1, so code_label 2 takes values[1]; it must not exceed nlabels.
            const float code = in.code_label == 0 ? rock : values[static_cast<std::size_t>(in.code_label - 1)];
            store::HolePoint w = store::READSURV(st, head.east, head.north, head.elev, head.azimuth, head.dip,
                                                 (from + to) * 0.5f);
            geom::XFORM3(p.origin_east, p.origin_north, p.origin_elev, proj, w.east, w.north, w.elev);
            // Narrowing to float comes after the shift to the project origin, because large world
            // coordinates would lose digits if narrowed first.
            const float x = static_cast<float>(w.east), y = static_cast<float>(w.north), z = static_cast<float>(w.elev);
            // The model coordinates stay unrotated for the work file, and z also goes into the
            // stored point; only the copies enter the search frame.
            float sx = x, sy = y, sz = z;
            geom::ROTATE3(s, sx, sy, sz);
            const presort::Window& box = ctx.window;
            if (sx < box.lo[0] || sx > box.hi[0] || sy < box.lo[1] || sy > box.hi[1] || sz < box.lo[2] ||
                sz > box.hi[2])
                continue;
            fortio::layout::encode(presort::PointRec{x, y, z, code}, buf);
            work.write(res.count + 1, buf);
            ++res.count;
            // Past the memory limit points are still written and counted, but neither held nor
            // used for the bounds. With a limit of 1000 and 1200 points in the box, count is 1200
            // and 1000 are held.
            if (res.count > ctx.max_points()) continue;
            const float c[3] = {sx, sy, sz};
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
            }
            ctx.add_point(presort::Point{sx, sy, sz, 0.0f, code, h, z});
        }
    }
    // The window can only shrink here, to the extent of the held points.
    for (int a = 0; a < 3; ++a) {
        ctx.window.lo[a] = std::max(ctx.window.lo[a], lo[a]);
        ctx.window.hi[a] = std::min(ctx.window.hi[a], hi[a]);
    }
    if (res.count == 0) {
        fortio::channels().close_quietly(in.work_channel);
        platform::ERRBOX("ERROR: No data was found - check your sort parameters");
        res.status = 1;
    }
    return res;
}

bool CLOSE_NL(const presort::Context& ctx, float x, float y, float z, float range, float& code) {
    const float r2 = range * range;
    float best = presort::kHuge;
    std::int32_t found = -1;
    const presort::CellRange cr = presort::cell_range(ctx.grid, ctx.window, x, y, z, range);
    if (cr.empty) return false;
    const presort::BucketGrid& g = ctx.grid;
    // A cell farther than the range, or than the best point so far, holds
    // none that the scan would take; its least squared distance is shrunk
    // against the rounding of the candidates' own.
    presort::CellGaps gap2;
    presort::cell_gaps(g, ctx.window, cr, x, y, z, gap2);
    for (int cy = cr.lo[1]; cy <= cr.hi[1]; ++cy) {
        // The row and column parts of the squared gap are summed outside the inner loop, which
        // then adds only the level part.
        const double gy = gap2[1][static_cast<std::size_t>(cy)];
        for (int cx = cr.lo[0]; cx <= cr.hi[0]; ++cx) {
            const double gxy = gy + gap2[0][static_cast<std::size_t>(cx)];
            for (int cz = cr.lo[2]; cz <= cr.hi[2]; ++cz) {
                const std::size_t slot = presort::BucketGrid::slot(1, cx, cy, cz);
                const std::int32_t n = g.SGRID[slot];
                if (n == 0) continue;
                const double near = (gxy + gap2[2][static_cast<std::size_t>(cz)]) * presort::kGapShrink;
                if (near > static_cast<double>(r2) || near > static_cast<double>(best)) continue;
                // The slot holds the number of points and the entry after it their 1-based start:
                // a count of 3 and a start of 4 cover indices 3 to 5.
                const std::int32_t first = g.SGRID[slot + 1] - 1;
                for (std::int32_t j = first; j < first + n; ++j) {
                    const auto k = static_cast<std::size_t>(j);
                    const float dx = ctx.bx[k] - x, dy = ctx.by[k] - y, dz = ctx.bz[k] - z;
                    const float d2 = dx * dx + dy * dy + dz * dz;
                    // A point at exactly the range is accepted, while one that only equals the
                    // best distance is refused, so the first met keeps its place.
                    if (d2 > r2 || d2 >= best) continue;
                    best = d2;
                    found = j;
                }
            }
        }
    }
    if (found < 0) return false;
    code = ctx.bv[static_cast<std::size_t>(found)];
    return true;
}

}  // namespace rockmodel
