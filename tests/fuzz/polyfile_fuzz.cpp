// Plan and section polygon files of the rock model. Any plan polygon file
// loads as rows that take no more points than the file has lines, with
// finite boxes holding their points, whose indexed query answers as the
// test of every row does; or it is refused by the program stop. Any section
// polygon file read as PANLTH reads it sets up polygons whose level and
// block windows lie in the model, and the fast fill of each level gives the
// literal fill's blocks. Polygons written as the programs write them load
// with their points and boxes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fuzz.hpp"
#include "geom/rotation.hpp"
#include "platform/stop.hpp"
#include "programs/aramrk/plan_polygons.hpp"
#include "rockmodel/run_start.hpp"
#include "rockmodel/section_fill.hpp"
#include "sections/section_frame.hpp"
#include "store/project.hpp"
#include "support/polygon_builder.hpp"

namespace {

constexpr int kChannel = 11;
constexpr std::int32_t kMaxPoints = 5000;  // per section polygon (the programs take more)

// An upper bound, not an exact count: it starts at 1 for a last line without an end, and a CR LF
// pair counts twice. Two lines parted by CR LF give 3, which is enough for a limit on the points.
std::size_t lines_of(std::string_view file) {
    std::size_t n = 1;
    for (char c : file) n += c == '\n' || c == '\r';
    return n;
}

// Holds for any loaded set. RECSTART is the running number, from 1, of a row's first point: rows
// of 3 and 4 points start at 1 and 4. The queries compare the index with the test of every row,
// which serves as the reference.
void check_plan(aramrk::PlanPolygons& set, std::size_t lines, fuzz::Input& in) {
    std::size_t points = 0;
    for (const auto& r : set.rows()) {
        FUZZ_CHECK(r.NPTS >= 3 && r.RECSTART == static_cast<std::int32_t>(points) + 1, "rows out of step");
        points += static_cast<std::size_t>(r.NPTS);
        for (float v : {r.XMIN, r.XMAX, r.YMIN, r.YMAX, r.EMIN, r.EMAX})
            FUZZ_CHECK(std::isfinite(v), "a polygon's limits are not finite");
        FUZZ_CHECK(r.XMIN <= r.XMAX && r.YMIN <= r.YMAX && r.EMIN <= r.EMAX, "a polygon's limits upside down");
    }
    FUZZ_CHECK(points <= lines, "more points than the file has lines");
    for (const auto& r : set.rows()) {
        // The centre of each box makes it likely that a polygon is hit. The corner below lies on
        // the limits themselves, where an index that rounds or treats an edge differently would
        // show.
        const double x = 0.5 * r.XMIN + 0.5 * r.XMAX, y = 0.5 * r.YMIN + 0.5 * r.YMAX, z = 0.5 * r.EMIN + 0.5 * r.EMAX;
        FUZZ_CHECK(set.query(x, y, z) == set.query_every_row(x, y, z), "the index answers another row");
        FUZZ_CHECK(set.query(r.XMIN, r.YMAX, r.EMIN) == set.query_every_row(r.XMIN, r.YMAX, r.EMIN),
                   "the index answers another row at a corner");
    }
    // Free points in quarter steps, to 500 either way in plan and 100 in elevation, also fall
    // outside the boxes, where both queries must still agree.
    for (int k = 0; k < 8 && !in.empty(); ++k) {
        const double x = static_cast<double>(in.range(-2000, 2000)) * 0.25, y = static_cast<double>(in.range(-2000, 2000)) * 0.25;
        const double z = static_cast<double>(in.range(-400, 400)) * 0.25;
        FUZZ_CHECK(set.query(x, y, z) == set.query_every_row(x, y, z), "the index answers another row");
    }
}

void plan_any(fuzz::Session& s, fuzz::Input& in) {
    const double ox = static_cast<double>(in.range(-1000, 1000)), oy = static_cast<double>(in.range(-1000, 1000));
    const double oz = static_cast<double>(in.range(-100, 100));
    const auto rot = static_cast<float>(in.range(-360, 360));
    // Set aside before rest takes all the remaining bytes for the file; check_plan later draws its
    // free query points from these 40.
    const std::string query(in.take(40));
    const std::string_view file = in.rest();
    s.write("PLAN.RKP", file);
    geom::Mat3 m{}, minv{};
    geom::ROTMAT(rot, 0, 0, 1, 1, 1, m, minv);
    auto& f = fortio::channels().open_text(kChannel, "PLAN.RKP", fortio::Status::Old);
    aramrk::PlanPolygons set;
    set.load(f, "PLAN.RKP", ox, oy, oz, m);
    fuzz::Input q(reinterpret_cast<const std::uint8_t*>(query.data()), query.size());
    check_plan(set, lines_of(file), q);
}

// Polygons of the builder: no rotation or origin, so the boxes are the
// points' own.
void plan_written(fuzz::Input& in) {
    support::PolygonText t;
    struct Want {
        float lo, hi, code;
        std::vector<std::pair<double, double>> pts;
    };
    std::vector<Want> want;
    // Polygons of fewer than 3 points are written to the file but not added to the list wanted,
    // since the load must leave them out. The file can therefore hold more than 20 polygons.
    while (in.size() >= 6 && want.size() < 20) {
        Want w;
        // The two elevations come in either order, and the load must sort them: 10 and -5 give
        // EMIN -5 and EMAX 10.
        w.lo = static_cast<float>(in.range(-50, 50)), w.hi = static_cast<float>(in.range(-50, 50));
        w.code = static_cast<float>(in.byte());
        const auto n = static_cast<long>(in.byte() % 12);
        t.polygon(w.lo, w.hi, w.code, n);
        for (long k = 0; k < n; ++k) {
            // Multiples of 1/64 up to 1562.5 are exact in both float and double and need at most
            // six decimals, so the boxes can be compared for equality below without a tolerance.
            const double x = static_cast<double>(in.range(-100000, 100000)) / 64, y = static_cast<double>(in.range(-100000, 100000)) / 64;
            t.point(x, y);
            w.pts.emplace_back(x, y);
        }
        if (n >= 3) want.push_back(std::move(w));
    }
    t.write("PLAN.RKP");
    geom::Mat3 m{}, minv{};
    geom::ROTMAT(0, 0, 0, 1, 1, 1, m, minv);
    auto& f = fortio::channels().open_text(kChannel, "PLAN.RKP", fortio::Status::Old);
    aramrk::PlanPolygons set;
    set.load(f, "PLAN.RKP", 0, 0, 0, m);
    // Rows must keep the order of the file: row k is compared with the k-th polygon wanted, which
    // works only once the numbers agree.
    FUZZ_CHECK(set.rows().size() == want.size(), "polygons written and loaded differ in number");
    for (std::size_t k = 0; k < want.size(); ++k) {
        const auto& r = set.rows()[k];
        const Want& w = want[k];
        FUZZ_CHECK(r.NPTS == static_cast<std::int32_t>(w.pts.size()), "a polygon's point count differs");
        FUZZ_CHECK(r.RCODE == static_cast<std::int32_t>(w.code) && r.EMIN == std::min(w.lo, w.hi) &&
                       r.EMAX == std::max(w.lo, w.hi),
                   "a polygon's code or band differs");
        // The starting limits lie far outside the coordinates written, so the first point replaces
        // all four.
        double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30;
        for (auto [x, y] : w.pts) xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
        FUZZ_CHECK(r.XMIN == static_cast<float>(xmin) && r.XMAX == static_cast<float>(xmax) &&
                       r.YMIN == static_cast<float>(ymin) && r.YMAX == static_cast<float>(ymax),
                   "a polygon's box differs");
    }
    // The free query points come from whatever input the polygons left over, possibly none.
    check_plan(set, lines_of(t.text()), in);
}

// Section polygons on a small model, read and set up as PANLTH does.
void section_any(fuzz::Session& s, fuzz::Input& in) {
    // At most 16 by 16 blocks on 10 levels, so that the literal fill of every level stays quick
    // enough to run for each input.
    store::Project P;
    P.NCOL = static_cast<std::int32_t>(in.range(1, 16));
    P.NROW = static_cast<std::int32_t>(in.range(1, 16));
    P.NLEV = static_cast<std::int32_t>(in.range(1, 10));
    P.col_size = 10, P.row_size = 10, P.lev_size = 5;
    P.origin_east = static_cast<double>(in.range(-1000, 1000));
    P.origin_north = static_cast<double>(in.range(-1000, 1000));
    P.origin_elev = static_cast<double>(in.range(-100, 100));
    P.rotation = static_cast<float>(in.range(-90, 90));
    const bool closest = in.byte() & 1;
    const float tolerance = static_cast<float>(in.range(0, 20));
    const std::string_view file = in.rest();
    s.write("SECT.PLY", file);
    sections::Matrix rot{}, rot_inv{};
    sections::ROTINITDP_TINCUT(P.rotation, rot, rot_inv);
    auto& f = fortio::channels().open_text(kChannel, "SECT.PLY", fortio::Status::Old);
    rockmodel::PolygonLoop loop(f, "SECT.PLY", 3, kMaxPoints);
    // Sized by the same limit that is given to the loop, and reused for each polygon; raising the
    // limit there alone would let a polygon run past these arrays.
    std::vector<double> xp(kMaxPoints), yp(kMaxPoints), zp(kMaxPoints);
    rockmodel::SectionPolygon section;
    rockmodel::WindowRows fast, slow, fast_d, slow_d;
    store::PolygonHeader h;
    std::size_t points = 0;
    while (loop.next(h)) {
        const auto n = static_cast<std::size_t>(h.points);
        for (std::size_t i = 0; i < n; ++i) {
            loop.point(xp[i], yp[i], zp[i]);
            // Turns the point in place from world to model coordinates, which setup needs to find
            // levels and blocks.
            sections::TROTWLDP_TINCUT(P.origin_east, P.origin_north, P.origin_elev, rot, xp[i], yp[i], zp[i]);
        }
        points += n;
        FUZZ_CHECK(points <= lines_of(file), "more points than the file has lines");
        // The x and y spans are writable, so setup may change them; the arrays hold nothing that
        // is needed after this polygon, as the next one overwrites them.
        section.setup(std::span<double>(xp).first(n), std::span<double>(yp).first(n),
                      std::span<const double>(zp).first(n), h.first, P);
        FUZZ_CHECK(1 <= section.lbot() && section.lbot() <= section.ltop() && section.ltop() <= P.NLEV,
                   "a level window outside the model");
        const rockmodel::BlockWindow& w = section.window();
        // Only the outer limits are tested: a window with c1 above c2 or r1 above r2, which holds
        // no blocks, passes as well.
        FUZZ_CHECK(w.c1 >= 1 && w.c2 <= P.NCOL && w.r1 >= 1 && w.r2 <= P.NROW, "a block window outside the model");
        const rockmodel::SectionRule rule{h.code, closest, tolerance};
        for (int l = section.ltop(); l >= section.lbot(); --l) {
            // Both sets of rows are prepared alike before each level, so nothing from the level
            // above remains and a difference can come only from the fills.
            fast.hold(P.NCOL, w.r1, w.r2, 3), slow.hold(P.NCOL, w.r1, w.r2, 3);
            fast_d.hold(P.NCOL, w.r1, w.r2, 50), slow_d.hold(P.NCOL, w.r1, w.r2, 50);
            // Distances are kept only under the closest rule; otherwise both fills get a null
            // pointer and must work without them.
            section.apply(l, fast, closest ? &fast_d : nullptr, rule, P);
            section.apply_literal(l, slow, closest ? &slow_d : nullptr, rule, P);
            const auto a = fast.values(), b = slow.values();
            // The sizes are compared first so that memcmp stays within both arrays. The comparison
            // is of bytes, four to a value, and so stricter than that of numbers: 0 and -0 would
            // count as different.
            FUZZ_CHECK(a.size() == b.size() && std::memcmp(a.data(), b.data(), 4 * a.size()) == 0,
                       "the fast fill differs from the literal one on level " + std::to_string(l));
            if (closest) {
                const auto c = fast_d.values(), d = slow_d.values();
                FUZZ_CHECK(std::memcmp(c.data(), d.data(), 4 * c.size()) == 0, "the distances of the fills differ");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    try {
        // The first byte picks the case and the rest is its input. A program stop in any case is
        // an accepted refusal, not a failure.
        switch (in.byte() % 3) {
            case 0: plan_any(s, in); break;
            case 1: plan_written(in); break;
            default: section_any(s, in); break;
        }
    } catch (const platform::ProgramStop&) {
    }
    // Reached after a program stop too, which can leave a channel open; the next input opens the
    // same channel number again.
    fortio::channels().close_all();
    return 0;
}
