// The point presort's store and loader.
#include "presort/point_presort.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/record_layout.hpp"
#include "platform/boxes.hpp"
#include "presort/grid.hpp"
#include "presort/point_files.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"

namespace presort {

// Reserves room only; the arrays start empty and grow in `add`. A negative capacity reserves
// nothing.
PointStore::PointStore(std::int32_t max_points, std::int32_t max_hole) : ctx(max_points, max_hole) {
    const auto n = static_cast<std::size_t>(std::max(max_points, 0));
    rock.reserve(n);
    hole_class.reserve(n);
    above.reserve(n);
}

// The three arrays run parallel to the points of `ctx`, so each point has to enter through here or
// the later lookups by point number shift.
void PointStore::add(const Point& p, float rock_code, std::int16_t cls, bool above_window) {
    ctx.add_point(p);
    rock.push_back(rock_code);
    hole_class.push_back(cls);
    above.push_back(above_window ? 1 : 0);
}

// Copies the attributes into the order of `ctx.bnum`, so entry j of each b-array describes point
// `bnum[j]`. Point numbers count from 1: `bnum[0]` = 7 takes `rock[6]`. Points added afterwards
// are not in these copies until it runs again.
void PointStore::build_grid(float range) {
    presort::build_grid(ctx, range);
    const std::size_t n = ctx.bnum.size();
    brock.resize(n);
    bclass.resize(n);
    babove.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const auto q = static_cast<std::size_t>(ctx.bnum[j] - 1);
        brock[j] = rock[q];
        bclass[j] = hole_class[q];
        babove[j] = above[q];
    }
}

namespace {

// `n` is clamped to the span, so a count larger than the code table cannot read past its end, and
// a negative one matches nothing.
bool in_codes(std::span<const std::int32_t> codes, int n, long code) {
    const auto m = static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(codes.size())));
    for (std::size_t k = 0; k < m; ++k)
        if (codes[k] == code) return true;
    return false;
}

// Classes count from 1; class 0 or one beyond the flags is never flagged, so such a hole drops out
// once a class filter is on.
bool flagged(std::span<const std::int32_t> flags, std::int32_t cls) {
    return cls >= 1 && cls <= kPointClasses && static_cast<std::size_t>(cls) <= flags.size() &&
           flags[static_cast<std::size_t>(cls - 1)] == 1;
}

// Limits are inclusive, and a NaN coordinate fails the test.
bool inside(const Window& w, float x, float y, float z) {
    return x >= w.lo[0] && x <= w.hi[0] && y >= w.lo[1] && y <= w.hi[1] && z >= w.lo[2] && z <= w.hi[2];
}

}  // namespace

PointLoadResult PREP3D_NBP(PointStore& store, const PointLoadInput& in) {
    PointLoadResult res;
    const int dtype = in.ITSORT == 1 ? 1 : 4;
    if (store::DBEXIST(dtype) != 0) {
        res.failed = true;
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
    // At most one external value is carried, however many labels are given, so a point record is
    // 20 or 24 bytes.
    const int nuk = in.UKRIGE == 1 ? std::min(in.NUMUKLAB, 1) : 0;
    std::vector<std::byte> pbuf(validation_point_recl(nuk));
    std::array<std::byte, ValidationHoleRec::kSize> hbuf{};  // bytes 48-55 stay 0
    ValidationPointRec prec;
    ValidationHoleRec hrec;

    const bool no_class_filter = in.INUSECLASS == 0 && in.MODUSECLASS == 0;
    store.ctx.reserve_holes(in.hole_count);
    std::vector<float> VAL(static_cast<std::size_t>(std::max(in.nlabels, 1)), 0.0f);
    store::DhReadState st;
    st.rewind();

    for (std::int32_t i = 1; i <= in.hole_count; ++i) {
        st.survey.loaded = false;
        const store::HoleHeader head = store::Readhead(st, kHeadUnit);
        const bool in_use =
            no_class_filter || flagged(in.INDHCLASS, head.hole_class) || flagged(in.MODDHCLASS, head.hole_class);
        // An out-of-range class is stored as 0, which also keeps the narrowing to 16 bits
        // harmless.
        const auto cls = static_cast<std::int16_t>(
            head.hole_class >= 1 && head.hole_class <= kPointClasses ? head.hole_class : 0);

        std::int32_t rec = head.first_interval;
        for (std::int32_t n = 0; n < head.n_intervals; ++n) {
            float from = 0, to = 0, rock = 0;
            // Read ahead of every test that can skip the interval: nothing else in the loop moves
            // `rec`, so stepping to the next interval is left to this call.
            store::Readlabel(kLabelUnit, in.nlabels, from, to, rec, rock, VAL);
            const float v = VAL[static_cast<std::size_t>(in.INPUTLABEL - 1)];
            if (in.ROCKLABEL != 0) rock = VAL[static_cast<std::size_t>(in.ROCKLABEL - 1)];
            if (v == kMissing || !in_use) continue;
            float u = 0.0f;
            if (nuk == 1) {
                u = VAL[static_cast<std::size_t>(in.UKLABNUM - 1)];
                if (u == kMissing) continue;
            }
            if (in.NCODE != 0) {
                // Written as a negated comparison so that NaN is dropped too. The bound lies below
                // the 32-bit limit of 2147483647, so `lround` gets a value that fits even where
                // `long` has 32 bits.
                if (!(std::fabs(rock) < 2.0e9f)) continue;
                const long code = std::lround(rock);
                // A code in either list admits the interval; a rock value of 3.6 is looked up as
                // 4.
                if (!in_codes(in.ICODE, in.NCODE, code) && !in_codes(in.JCODE, in.MCODE, code)) continue;
            }

            const float mid = (from + to) * 0.5f;
            const store::HolePoint w = store::READSURV(st, head.east, head.north, head.elev, head.azimuth, head.dip, mid);
            double lx = w.east, ly = w.north, lz = w.elev;
            geom::XFORM3(in.origin_east, in.origin_north, in.origin_elev, proj, lx, ly, lz);
            // Narrowed to float only after the transformation; the hole record keeps the world
            // position in double.
            const float X = static_cast<float>(lx), Y = static_cast<float>(ly), Z = static_cast<float>(lz);
            const Window& m = in.model;
            // The top limit is left out here because a point above it may still be kept, marked
            // `above`, when EXTEND is 1.
            if (X < m.lo[0] || X > m.hi[0] || Y < m.lo[1] || Y > m.hi[1] || Z < m.lo[2]) continue;
            const bool above = Z > m.hi[2];
            if (above && in.EXTEND != 1) continue;
            // Rotates copies: the point file gets the unrotated X, Y, Z, while the extents test
            // and the store use the rotated position.
            float sx = X, sy = Y, sz = Z;
            geom::ROTATE3(in.FROT, sx, sy, sz);
            if (!inside(in.extents, sx, sy, sz)) continue;

            prec = ValidationPointRec{X, Y, Z, v, rock};
            fortio::layout::encode(prec, pbuf);
            if (nuk == 1) fortio::put_f32(pbuf, ValidationPointRec::kUkOffset, u);
            // Both files use the same record number, and the count rises only after both writes,
            // so record n of each describes the same interval.
            points.write(res.count + 1, pbuf);
            hrec.hole.name = head.name;
            hrec.hole.from = from;
            hrec.hole.to = to;
            hrec.hole.rock = rock;
            hrec.east = w.east;
            hrec.north = w.north;
            hrec.elev = w.elev;
            fortio::layout::encode(hrec, hbuf);
            holes.write(res.count + 1, hbuf);

            ++res.count;
            // Past the store's capacity, points still go to the files and are counted. With room
            // for 1000 and 1200 accepted, the store holds the first 1000 and `res.count` is 1200.
            if (res.count > store.ctx.max_points()) continue;
            store.add(Point{sx, sy, sz, u, v, i, Z}, rock, cls, above);
        }
    }
    if (res.count == 0) {
        platform::ERRBOX("No data found for presort.  Check input.");
        res.failed = true;
    }
    return res;
}

}  // namespace presort
