/*
 * Collects the points of a variogram run into parallel arrays, from drill-hole intervals or from a
 * surface point file, and keeps drill-hole points in a work file between directions. RDATA and
 * read_surface_points reset pts.N and fill entries 0 to N-1 with the points that pass the filters.
 * write_work_file must run before read_work_file, which expects the channel still open and relies
 * on pts.N. use_down_hole_coordinates overwrites X, Y and Z, and the next read_work_file brings
 * them back.
 */
#include "programs/gamvr/gamvr_data.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "presort/point_files.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/polygon.hpp"

namespace gamvr {

namespace {

constexpr float kMissing = -999.99f;

// Model cell of a local coordinate: the integer part of v / size + 1,
// kept inside the range of an integer.
std::int64_t cell_of(float v, float size) {
    // The cast further down drops the fraction: v 45 with size 20 gives 3.25, so cell 3; v -5
    // gives 0.75, so cell 0.
    const float c = v / size + 1.0f;
    // Negated so that NaN is caught too; with both bounds tested, the cast gets no value it cannot
    // convert.
    if (!(c > -2.0e9f)) return -2000000000;
    if (c > 2.0e9f) return 2000000000;
    return static_cast<std::int64_t>(c);
}

// Rock index of a rock value: the position of its nearest integer in ICODE
// (halves away from zero), 0 when it is not listed.
int rock_index(float value, const variogram::GamvrAnswers& a, int ncode) {
    // NaN fails the comparison and returns 0 here; the bound also keeps lround within a 32-bit
    // long.
    if (!(std::fabs(value) < 2.0e9f)) return 0;
    const long code = std::lround(value);
    // Positions count from 1, which leaves 0 for an unlisted code; of duplicate codes the first
    // wins.
    for (int k = 1; k <= ncode; ++k)
        if (a.ICODE[static_cast<std::size_t>(k - 1)] == code) return k;
    return 0;
}

bool outside(std::int64_t v, std::int32_t lo, std::int32_t hi) { return v < lo || v > hi; }

}  // namespace

// Tests the value and the rock code before the position, so that survey and rotation work is spent
// only on intervals that can still become points.
int RDATA(const variogram::GamvrAnswers& a, const store::Project& p, const DataSource& src, variogram::Points& pts,
          std::int64_t* nonfinite) {
    pts.N = 0;
    if (nonfinite) *nonfinite = 0;
    const int dtype = a.IDTYPE == 1 ? 1 : 4;
    if (store::DBEXIST(dtype) != 0) return 1;

    const int nlabels = src.n_labels;
    store::DBOPEN(kHeaderChannel, dtype, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
    store::DBOPEN(kIntervalChannel, dtype, 2, 0, 0, static_cast<int>(store::dh::interval_recl(nlabels)));
    geom::Mat3 T{}, TI{};
    geom::ROTMAT(p.rotation, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, T, TI);

    const int ncode = std::min(a.NCODE, variogram::kMaxCodes);
    const bool seam = p.seam_mode == 1;
    // `values` points into this buffer, which is refilled for each interval, so the buffer must
    // keep its size during the loop.
    std::vector<float> VAL(static_cast<std::size_t>(std::max(nlabels, 1)), 0.0f);
    const float* values = VAL.data();
    store::DhReadState st;
    st.rewind();

    for (std::int32_t hole = 1; hole <= src.n_holes; ++hole) {
        // No hole number is passed: the position comes from st, so a header must be read for every
        // hole, including one its class then rules out.
        const store::HoleHeader head = store::Readhead(st, kHeaderChannel);
        if (src.classes) {
            std::int32_t cls = head.hole_class;
            const store::ClassTest test = store::GETCLASS(*src.classes, cls);
            // A class beyond the defined ones has been reported; the hole is used.
            if (!test.selected && test.error == 0) continue;
        }
        std::int32_t rec = head.first_interval;
        for (std::int32_t n = 0; n < head.n_intervals; ++n) {
            float from = 0, to = 0, rock = 0;
            const int bad = store::Readlabel(kIntervalChannel, nlabels, from, to, rec, rock, VAL);
            if (nonfinite) *nonfinite += bad;
            float v = values[a.IVALAB - 1];
            // Ahead of the cut-offs, because a COGMIN below -999.99 would let the missing code in
            // as data.
            if (v == kMissing) continue;
            if (a.ICOG != 0 && (v < a.COGMIN || v > a.COGMAX)) continue;
            if (a.ILOG == 1) {
                // The logarithm needs v + THIRD above zero: with THIRD 0.5 a value of -0.5 is
                // dropped and 0.5 becomes log(1) = 0.
                if (v <= -a.THIRD) continue;
                v = std::log(v + a.THIRD);
            }
            // Without rock codes a point gets index 1, which belongs to the entry MATCH[0][0].
            int rck = 1;
            if (a.NCODE != 0) {
                const float rv = a.IRKLAB != 0 ? values[a.IRKLAB - 1] : rock;
                rck = rock_index(rv, a, ncode);
                if (rck == 0) continue;
            }

            // The two ends are located separately and averaged below, so in a curved hole the
            // point lies on the straight line between them, not at the surveyed mid depth.
            store::HolePoint w1 = store::READSURV(st, head.east, head.north, head.elev, head.azimuth, head.dip, from);
            store::HolePoint w2 = store::READSURV(st, head.east, head.north, head.elev, head.azimuth, head.dip, to);
            geom::XFORM3(p.origin_east, p.origin_north, p.origin_elev, T, w1.east, w1.north, w1.elev);
            geom::XFORM3(p.origin_east, p.origin_north, p.origin_elev, T, w2.east, w2.north, w2.elev);
            const float x = (static_cast<float>(w1.east) + static_cast<float>(w2.east)) * 0.5f;
            const float y = (static_cast<float>(w1.north) + static_cast<float>(w2.north)) * 0.5f;
            float z = (static_cast<float>(w1.elev) + static_cast<float>(w2.elev)) * 0.5f;
            // Seam projects are treated in plan: z is zero and the level limit below is not
            // applied.
            if (seam) z = 0.0f;

            if (a.IPOLY == 1 && !store::INPOLY(x, y)) continue;
            if (a.ILIMIT == 1) {
                if (outside(cell_of(y, p.row_size), a.IROW1, a.IROW2)) continue;
                if (outside(cell_of(x, p.col_size), a.ICOL1, a.ICOL2)) continue;
                if (!seam && outside(cell_of(z, p.lev_size), a.ILEV1, a.ILEV2)) continue;
            }
            // Only points that pass every test count against the limit.
            if (pts.N >= src.max_points) {
                platform::ERRBOX(fortio::pad(" More than maximum points allowed were found ", 64));
                return 1;
            }
            const auto i = static_cast<std::size_t>(pts.N);
            pts.X[i] = x;
            pts.Y[i] = y;
            pts.Z[i] = z;
            pts.V[i] = v;
            pts.RCK[i] = rck;
            pts.DHD[i] = (from + to) * 0.5f;
            // The collar stays in project coordinates, unlike X, Y and Z.
            pts.DHCOLX[i] = static_cast<float>(head.east);
            pts.DHCOLY[i] = static_cast<float>(head.north);
            ++pts.N;
        }
    }
    return 0;
}

// The result is blank-padded to 16, so it must be trimmed before use. Kind 2 with number 3 gives
// NBRGDW03.TMP, and kind 3 with seam code 12 gives NBRGDS0012.TMP. An unknown kind gives blanks,
// which read_surface_points treats as a missing file.
std::string surface_file_name(int kind, int number, const store::SeamList& seams) {
    std::string name;
    if (kind == 1 && number == 0) {
        name = "NBRGD.TMP";
    } else if (kind == 1) {
        name = "NBRGDT" + fortio::fmt_i(number, 2, 2) + ".TMP";
    } else if (kind == 2) {
        name = "NBRGDW" + fortio::fmt_i(number, 2, 2) + ".TMP";
    } else if (kind == 3) {
        // A seam number outside the hierarchy has no code: no such file.
        const bool listed = number >= 1 && number <= std::min(seams.count, static_cast<int>(seams.codes.size()));
        const std::string code =
            listed ? fortio::fmt_i(seams.codes[static_cast<std::size_t>(number - 1)], 4, 4) : std::string(4, '*');
        name = "NBRGDS" + code + ".TMP";
    }
    return fortio::pad(name, 16);
}

std::int64_t read_surface_points(const std::string& name, const variogram::GamvrAnswers& a, std::int32_t max_points,
                                 variogram::Points& pts) {
    const std::string file(fortio::rtrim(name));
    if (file.empty() || !fortio::find_existing(file)) {
        platform::ERRBOX("ERROR: The file NBRGD.TMP does not exist");
        platform::stop_run("surface point file missing");
    }
    auto& ch = fortio::channels();
    using presort::SurfacePointRec;
    fortio::DirectFile& f = ch.open_direct(kSurfaceChannel, file, fortio::Status::Old, SurfacePointRec::kSize);
    pts.N = 0;
    std::array<std::byte, SurfacePointRec::kSize> rec{};
    SurfacePointRec point;
    std::int64_t nonfinite = 0;
    // No point count is at hand: reading stops at the first record that cannot be read.
    for (std::int64_t r = 1; f.read(r, rec); ++r) {
        fortio::layout::decode(rec, point);
        const float x = point.x, y = point.y, v = point.v;
        if (v == kMissing) continue;
        // Must come before the cut-offs: NaN compares false both ways and would pass them.
        if (!std::isfinite(v)) {
            ++nonfinite;
            continue;
        }
        if (a.ICOG != 0 && (v < a.COGMIN || v > a.COGMAX)) continue;
        if (pts.N >= max_points) {
            ch.close(kSurfaceChannel);
            platform::ERRBOX("ERROR: Maximum number of points " + fortio::fmt_i(max_points, 8) + " exceeded.");
            platform::stop_run("too many surface points");
        }
        const auto i = static_cast<std::size_t>(pts.N);
        pts.X[i] = x;
        pts.Y[i] = y;
        // Surface points lie in one plane and share rock index 1. Their depth and collar are not
        // set, so use_down_hole_coordinates does not suit them.
        pts.Z[i] = 0.0f;
        pts.V[i] = v;
        pts.RCK[i] = 1;
        ++pts.N;
    }
    // Closed so that the next direction can open the file on the same channel again.
    ch.close(kSurfaceChannel);
    return nonfinite;
}

namespace {

template <class Column>
void put_words(std::vector<std::byte>& buf, const Column& v, std::int32_t n) {
    using T = typename Column::value_type;
    // The record is exactly n x 4 bytes, even when buf was longer before; read_work_file checks
    // this length.
    buf.resize(static_cast<std::size_t>(n) * 4);
    for (std::int32_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, float>)
            fortio::put_f32(buf, static_cast<std::size_t>(i) * 4, v[static_cast<std::size_t>(i)]);
        else
            fortio::put_i32(buf, static_cast<std::size_t>(i) * 4, v[static_cast<std::size_t>(i)]);
    }
}

template <class Column>
void get_words(const std::vector<std::byte>& buf, Column& v, std::int32_t n) {
    using T = typename Column::value_type;
    for (std::int32_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, float>)
            v[static_cast<std::size_t>(i)] = fortio::get_f32(buf, static_cast<std::size_t>(i) * 4);
        else
            v[static_cast<std::size_t>(i)] = fortio::get_i32(buf, static_cast<std::size_t>(i) * 4);
    }
}

}  // namespace

void write_work_file(const variogram::Points& pts) {
    fortio::SeqFile& f = fortio::channels().open_seq(kWorkChannel, kWorkFile, fortio::Status::Replace);
    std::vector<std::byte> buf;
    // read_work_file takes the records in this same order. RCK is written apart because its
    // element type differs.
    for (const auto* arr : {&pts.X, &pts.Y, &pts.Z, &pts.V}) {
        put_words(buf, *arr, pts.N);
        f.write_record(buf);
    }
    put_words(buf, pts.RCK, pts.N);
    f.write_record(buf);
    f.rewind();
}

void read_work_file(variogram::Points& pts) {
    fortio::SeqFile& f = fortio::channels().seq(kWorkChannel);
    std::vector<std::byte> buf;
    const auto expect = static_cast<std::size_t>(pts.N) * 4;
    // The length check ties the file to pts.N: 1000 points need records of 4000 bytes. A failed
    // check throws before the column concerned is touched.
    auto next = [&] {
        if (!f.read_record(buf) || buf.size() != expect)
            throw fortio::FileError(f.path(), "point work file does not hold the run's points");
    };
    for (auto* arr : {&pts.X, &pts.Y, &pts.Z, &pts.V}) {
        next();
        get_words(buf, *arr, pts.N);
    }
    next();
    get_words(buf, pts.RCK, pts.N);
    f.rewind();
}

// DHCOLX, DHCOLY and DHD are not in the work file; they must still be in pts from RDATA.
void use_down_hole_coordinates(variogram::Points& pts) {
    for (std::int32_t i = 0; i < pts.N; ++i) {
        const auto k = static_cast<std::size_t>(i);
        pts.X[k] = pts.DHCOLX[k];
        pts.Y[k] = pts.DHCOLY[k];
        pts.Z[k] = pts.DHD[k];
    }
}

}  // namespace gamvr
