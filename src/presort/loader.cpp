/*
 * Turns drill-hole intervals into presort points. Each hole's header is read, then its intervals
 * one by one; those passing the class, missing-value, code, window and seam tests are placed at
 * their midpoint by the hole's survey and turned into the grid frame. The files receive grid-frame
 * coordinates, while the context receives search-frame ones. At the end the window shrinks to the
 * points stored, so the grid must be built after this load.
 */
#include "presort/loader.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "presort/point_files.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"

namespace presort {

namespace {

// Nearest integer, halves away from zero; false for values no integer code
// can match.
bool round_code(float r, long& out) {
    // Written as a negated test so that NaN is rejected too. The limit lies below 2147483647, so
    // the conversion fits even a 32-bit long.
    if (!(std::fabs(r) < 2.0e9f)) return false;
    out = std::lround(r);
    return true;
}

// Integer part toward zero; false as above.
bool trunc_code(float r, long& out) {
    if (!(std::fabs(r) < 2.0e9f)) return false;
    out = static_cast<long>(r);
    return true;
}

void report_line(const LoadInput& in, std::string_view text) {
    if (in.report) in.report->write_line(std::string(" ") + std::string(text));
}

}  // namespace

LoadResult PREP3D_NB(Context& ctx, const LoadInput& in) {
    LoadResult res;
    // Checked before any reading, because VAL is later indexed by these label numbers minus 1 with
    // no further test.
    store::check_data_label("INPUTLABEL", in.INPUTLABEL, in.nlabels);
    if (in.INPUTROCKLABEL != 0) store::check_data_label("INPUTROCKLABEL", in.INPUTROCKLABEL, in.nlabels);
    if (in.UKRIGE > 0) store::check_data_label("UKLABNUM", in.UKLABNUM, in.nlabels);

    std::array<float, 3> runlo{kHuge, kHuge, kHuge}, runhi{-kHuge, -kHuge, -kHuge};
    std::unordered_map<std::string, std::int32_t> first_of_name;

    const int dtype = in.ITSORT == 1 ? 1 : 4;
    if (store::DBEXIST(dtype) != 0) {
        res.error = 1;
        return res;
    }
    constexpr int kHeadUnit = 3, kLabelUnit = 4;
    store::DBOPEN(kHeadUnit, dtype, 1, 0, 0, 32);
    store::DBOPEN(kLabelUnit, dtype, 2, 0, 0, static_cast<int>(store::dh::interval_recl(in.nlabels)));

    geom::Mat3 proj, back;
    geom::ROTMAT(in.rotation, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, proj, back);

    auto& channels = fortio::channels();
    fortio::DirectFile& points = channels.direct(in.point_channel);
    fortio::DirectFile& holes = channels.direct(in.hole_channel);
    // Only UKRIGE 1 writes the external value to the point file; 2 to 4 use it as a search
    // coordinate instead.
    const bool with_u = in.UKRIGE == 1;
    const std::size_t precl = point_recl(with_u ? 1 : 0);
    std::array<std::byte, point_recl(1)> pbuf{};
    std::array<std::byte, HoleRec::kSize> hbuf{};

    ctx.reserve_holes(in.hole_count);
    // JCODE has 20 places, so a larger count is cut to 20.
    const int mcode = std::min(in.MCODE, 20);
    std::vector<float> VAL(static_cast<std::size_t>(std::max(in.nlabels, 1)), 0.0f);
    std::int64_t nonfinite = 0;  // label values read as missing because they were not finite
    store::DhReadState st;
    st.rewind();
    PointRec prec;
    HoleRec hrec;

    for (std::int32_t i = 1; i <= in.hole_count; ++i) {
        // Cleared for each hole so that a survey loaded for the previous hole is not taken for
        // this one.
        st.survey.loaded = false;
        const store::HoleHeader head = store::Readhead(st, kHeadUnit);
        bool accepted = true;
        if (in.class_test) {
            bool class_error = false;
            accepted = in.class_test(head.hole_class, class_error);
            if (class_error) {
                report_line(in, "DH CLASS ERROR");
                accepted = false;
            }
        }
        std::int32_t hole = i;
        // Holes with the same name share the number of the first: if holes 2 and 5 match, both
        // count as hole 2 towards the limit per hole.
        if (in.DHBYNAME == 1) hole = first_of_name.emplace(head.name, i).first->second;

        std::int32_t rec = head.first_interval;
        for (std::int32_t n = 0; n < head.n_intervals; ++n) {
            float from = 0, to = 0, rock = 0;
            // The loop never advances rec itself and relies on this call to do so. A rejected
            // hole's intervals are read as well, so their non-finite values enter the count.
            nonfinite += store::Readlabel(kLabelUnit, in.nlabels, from, to, rec, rock, VAL);
            const float v = VAL[static_cast<std::size_t>(in.INPUTLABEL - 1)];
            // The replacement serves the code filter, the seam lookup and the hole file alike.
            if (in.INPUTROCKLABEL != 0) rock = VAL[static_cast<std::size_t>(in.INPUTROCKLABEL - 1)];
            if (v == kMissing) continue;
            if (!accepted) continue;
            float u = 0.0f;
            if (in.UKRIGE > 0) {
                u = VAL[static_cast<std::size_t>(in.UKLABNUM - 1)];
                if (u == kMissing) continue;
            }
            if (mcode != 0) {
                long code = 0;
                bool match = false;
                // Codes are rounded here but truncated in the seam lookup: 12.6 matches code 13
                // here and seam code 12 there.
                if (mcode > 0 && round_code(rock, code))
                    for (int k = 0; k < mcode; ++k) match = match || in.JCODE[static_cast<std::size_t>(k)] == code;
                if (!match) continue;
            }

            const float mid = (from + to) * 0.5f;
            store::HolePoint w = store::READSURV(st, head.east, head.north, head.elev, head.azimuth, head.dip, mid);
            // Done in 8-byte reals and narrowed only afterwards, since a 4-byte real keeps about
            // seven digits and large project coordinates would lose precision.
            geom::XFORM3(in.origin_east, in.origin_north, in.origin_elev, proj, w.east, w.north, w.elev);
            float X = static_cast<float>(w.east), Y = static_cast<float>(w.north), Z = static_cast<float>(w.elev);
            float sx = X, sy = Y, sz = Z;
            if (in.DOONTHEFLY == 0) geom::ROTATE3(in.FROT, sx, sy, sz);
            // The external value replaces one axis after the rotation, so it is scaled but not
            // turned: 30 with a factor of 2 becomes 15. X, Y and Z keep the true position for the
            // file.
            if (in.UKRIGE == 2) sx = u / in.AX[1];
            if (in.UKRIGE == 3) sy = u / in.AX[0];
            if (in.UKRIGE == 4) sz = u / in.AX[2];
            // The middle of the window lets the Z test below pass; the real level comes from the
            // seam number further down.
            if (in.seam == 1) sz = (ctx.window.lo[2] + ctx.window.hi[2]) * 0.5f;

            // A NaN coordinate fails all of these comparisons, so its point stays in and is
            // flagged when the grid is built.
            if (sx < ctx.window.lo[0] || sx > ctx.window.hi[0] || sy < ctx.window.lo[1] || sy > ctx.window.hi[1] ||
                sz < ctx.window.lo[2] || sz > ctx.window.hi[2])
                continue;

            if (in.seam == 1) {
                long code = 0;
                int k = 0;
                if (trunc_code(rock, code))
                    for (std::size_t s = 0; s < in.SCODES.size(); ++s)
                        if (in.SCODES[s] == code) {
                            k = static_cast<int>(s) + 1;
                            break;
                        }
                // An undefined seam stops the whole load: the break leaves this hole's intervals
                // and the test after the loop returns, with the window not yet narrowed.
                if (k == 0) {
                    const long shown = trunc_code(rock, code) ? code : 0;
                    platform::ERRBOX("ERROR: Composited data base contains seam code\rthat is not a defined seam: " +
                                  fortio::fmt_i(shown, 4));
                    res.error = 1;
                    break;
                }
                if (k < in.IL1 || k > in.IL2) continue;
                // Places the point at mid-level of its seam in both frames: seam 3 with lev_size
                // 10 gives 25.
                Z = sz = (static_cast<float>(k) - 0.5f) * in.lev_size;
            }

            prec.x = X;
            prec.y = Y;
            prec.z = Z;
            prec.v = v;
            fortio::layout::encode(prec, pbuf);
            if (with_u) fortio::put_f32(pbuf, PointRec::kExternalOffset, u);
            // Both files use the same record number. When the context starts empty, stored point n
            // is therefore record n in each, which lets a search result lead back to its hole.
            points.write(res.NPTS + 1, fortio::CBytes(pbuf.data(), precl));
            hrec.name = head.name;
            hrec.from = from;
            hrec.to = to;
            hrec.rock = rock;
            fortio::layout::encode(hrec, hbuf);
            holes.write(res.NPTS + 1, hbuf);

            ++res.NPTS;
            // Past the memory limit, intervals are still written and counted, but they neither
            // enter the context nor widen the extents.
            if (res.NPTS > ctx.max_points()) continue;
            const float s[3] = {sx, sy, sz};
            for (int a = 0; a < 3; ++a) {
                // std::min and std::max return their first argument when the second is NaN, so
                // such a coordinate leaves the extents alone.
                runlo[a] = std::min(runlo[a], s[a]);
                runhi[a] = std::max(runhi[a], s[a]);
            }
            ctx.add_point(Point{sx, sy, sz, u, v, hole, Z});
        }
        if (res.error) return res;
    }

    // The window can only shrink: 0 to 1000 with points from 200 to 600 becomes 200 to 600, which
    // allows finer cells. With no stored points it ends inverted.
    for (int a = 0; a < 3; ++a) {
        ctx.window.lo[a] = std::max(ctx.window.lo[a], runlo[a]);
        ctx.window.hi[a] = std::min(ctx.window.hi[a], runhi[a]);
    }
    if (nonfinite > 0) report_line(in, store::nonfinite_line(nonfinite, "drill-hole data"));
    if (res.NPTS == 0) {
        report_line(in, " ERROR: No data was found - check your sort parameters");
        res.error = 1;
    }
    return res;
}

}  // namespace presort
