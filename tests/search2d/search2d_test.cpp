// The two-dimensional neighbour search on hand-placed points: range edge,
// ties, sectors, windows and the search box.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "geom/rotation.hpp"
#include "search2d/search2d.hpp"
#include "store/sortstream.hpp"
#include "support/scratch_dir.hpp"

namespace {

using search2d::Candidates;
using search2d::NodeSearch;
using search2d::Search;

// The node entries a search writes, read back from a sort stream.
class Entries {
public:
    Entries() { EXPECT_EQ(out.BUFFINIT(store::SortStream::Write, "S.DAT", 3), 0); }
    store::SortStream out;

    // The entry written, read back: its point numbers.
    std::vector<std::int32_t> read() {
        out.SORTEND();
        fortio::channels().close(3);
        store::SortStream in;
        EXPECT_EQ(in.BUFFINIT(store::SortStream::Read, "S.DAT", 3), 0);
        std::vector<std::int32_t> ids(static_cast<std::size_t>(in.Sortbuffer()));
        for (auto& id : ids) id = in.Sortbuffer();
        EXPECT_EQ(in.Sortbuffer(), store::SortStream::kEnd);
        fortio::channels().close(3);
        return ids;
    }

private:
    support::ScratchDir dir_;
};

struct Points {
    std::vector<float> x, y;
    std::vector<std::int32_t> id;
    void add(float px, float py) {
        x.push_back(px);
        y.push_back(py);
        id.push_back(static_cast<std::int32_t>(id.size()) + 1);
    }
    Candidates candidates() const { return {x, y, id}; }
    std::int32_t n() const { return static_cast<std::int32_t>(id.size()); }
};

std::vector<std::int32_t> nearest(const Points& p, std::int32_t N, float range, bool* none = nullptr) {
    Entries e;
    NodeSearch s;
    Search set{range};
    const bool empty = s.CLOSE(0, 0, N, 1, p.n(), set, p.candidates(), e.out);
    if (none) *none = empty;
    return e.read();
}

TEST(Close, RangeEdgeTiesAndTheLastSlot) {
    Points p;
    p.add(3, 4);      // 1: d2 = 25 = RANGE^2, kept
    p.add(3, 4.01f);  // 2: beyond
    p.add(0, 1);      // 3
    p.add(1, 0);      // 4: ties with 3, comes later
    p.add(0, -2);     // 5
    EXPECT_EQ(nearest(p, 64, 5), (std::vector<std::int32_t>{3, 4, 5, 1}));
    EXPECT_EQ(nearest(p, 1, 5), (std::vector<std::int32_t>{3}));  // the later of a tie is dropped
    bool none = false;
    EXPECT_TRUE(nearest(p, 3, 0.5f, &none).empty());
    EXPECT_TRUE(none);
}

TEST(Sect2, SectorTable) {
    const struct {
        float dx, dy;
        int sector;
    } cases[] = {
        {0, 0, 6},   {0, 2, 8},   {0, -2, 5},  {2, 0, 3},  {-2, 0, 6},  {1, 1, 2},   {1, -1, 3},
        {-1, -1, 6}, {-1, 1, 7},  {1, 2, 1},   {2, 1, 2},  {2, -1, 3},  {1, -2, 4},  {-1, -2, 5},
        {-2, -1, 6}, {-2, 1, 7},  {-1, 2, 8},
    };
    for (const auto& c : cases) EXPECT_EQ(search2d::sector_of(c.dx, c.dy), c.sector) << c.dx << "," << c.dy;
}

TEST(Sect2, SectorBySectorNearestFirstAtMostNEach) {
    Points p;
    p.add(1, 3);    // 1: sector 1
    p.add(1, 2);    // 2: sector 1, nearer
    p.add(-2, -1);  // 3: sector 6
    p.add(3, 1);    // 4: sector 2
    p.add(1, 2.5f); // 5: sector 1, between
    p.add(0, 0);    // 6: on the node, sector 6, nearest there
    Entries e;
    NodeSearch s;
    EXPECT_FALSE(s.SECT2(0, 0, 2, 1, p.n(), Search{10}, p.candidates(), e.out));
    EXPECT_EQ(e.read(), (std::vector<std::int32_t>{2, 5, 4, 6, 3}));

    Entries one;
    EXPECT_FALSE(s.SECT2(0, 0, 1, 1, p.n(), Search{10}, p.candidates(), one.out));
    EXPECT_EQ(one.read(), (std::vector<std::int32_t>{2, 4, 6}));
}

TEST(Sect2, RotatedOffsetsChooseSectorAndDistance) {
    // Primary axis east (azimuth 90), secondary ratio 0.5: the range reaches
    // 5 east but only 2.5 north, and the sectors are those of the turned
    // offsets: east is "ahead" (sector 8), north is on the secondary axis.
    geom::Mat3 m{}, minv{};
    geom::ROTMAT(90, 0, 0, 1, 0.5f, 1, m, minv);
    Points p;
    p.add(4, 0);  // 1: within, turned to (0, 4): sector 8
    p.add(0, 3);  // 2: 3 north is 6 in the turned frame: beyond
    p.add(0, 2);  // 3: within, on the secondary axis: sector 6
    Search s{5, m, 1};
    Entries e;
    NodeSearch ns;
    EXPECT_FALSE(ns.SECT2(0, 0, 6, 1, p.n(), s, p.candidates(), e.out));
    EXPECT_EQ(e.read(), (std::vector<std::int32_t>{3, 1}));
}

TEST(Winsrch, WindowsMoveOnAndMayBeEmpty) {
    const std::vector<float> V{5, 1, 3, 9, 7};  // point numbers 1..5
    std::vector<std::int32_t> idx{2, 3, 1, 5, 4};  // ascending in V
    std::int32_t lo = 1, hi = 0;
    search2d::WINSRCH(V, 3, lo, hi, 5, 2, idx);  // [1, 5]
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    search2d::WINSRCH(V, 8, lo, hi, 5, 0.5f, idx);  // [7.5, 8.5]: empty
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 4);
    search2d::WINSRCH(V, 10, lo, hi, 5, 1.5f, idx);  // [8.5, 11.5]: goes on from there
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 5);
    // Both windows over values already in order give the same ends.
    const std::vector<float> sorted{1, 3, 5, 7, 9};
    std::int32_t slo = 1, shi = 0;
    search2d::WINSRCH(sorted, 3, slo, shi, 5, 2);
    EXPECT_EQ(slo, 1);
    EXPECT_EQ(shi, 3);
}

TEST(Srchbox, ExactHalfExtentsHoldEveryPointInRange) {
    geom::Mat3 m{}, minv{};
    float hx, hy, hz;
    geom::ROTMAT(0, 0, 0, 1, 1, 1, m, minv);
    search2d::SRCHBOX(hx, hy, hz, minv, 10);
    EXPECT_EQ(hx, 10.0f);
    EXPECT_EQ(hy, 10.0f);
    EXPECT_EQ(hz, 10.0f);

    geom::ROTMAT(0, 0, 0, 1, 0.5f, 1, m, minv);  // primary along y, secondary ratio 0.5
    search2d::SRCHBOX(hx, hy, hz, minv, 10);
    EXPECT_FLOAT_EQ(hx, 5.0f);
    EXPECT_FLOAT_EQ(hy, 10.0f);

    // Rotated by 30 degrees: every offset within range lies in the box, and
    // the box is tight (a point within range comes close to each edge).
    geom::ROTMAT(30, 0, 0, 1, 0.5f, 1, m, minv);
    search2d::SRCHBOX(hx, hy, hz, minv, 10);
    float reach_x = 0, reach_y = 0;
    for (int i = 0; i <= 3600; ++i) {
        const double t = i * 3.141592653589793 / 1800;
        float x = static_cast<float>(std::sin(t)), y = static_cast<float>(std::cos(t)), z = 0;
        geom::ROTATE3(minv, x, y, z);  // a point of the unit ellipse, scaled to the range below
        const float px = 10 * x, py = 10 * y;
        float dx = px, dy = py, dz = 0;
        geom::ROTATE3(m, dx, dy, dz);
        if (dx * dx + dy * dy > 100.0f * 1.0001f) continue;
        EXPECT_LE(std::fabs(px), hx * 1.00001f);
        EXPECT_LE(std::fabs(py), hy * 1.00001f);
        reach_x = std::max(reach_x, std::fabs(px));
        reach_y = std::max(reach_y, std::fabs(py));
    }
    EXPECT_GT(reach_x, hx * 0.999f);
    EXPECT_GT(reach_y, hy * 0.999f);
}

TEST(Fill, NothingBelowOne) {
    std::vector<std::int32_t> a(3, 7);
    search2d::FILLINT(0, 1, a);
    EXPECT_EQ(a, (std::vector<std::int32_t>{7, 7, 7}));
    search2d::FILLINT(2, 1, a);
    EXPECT_EQ(a, (std::vector<std::int32_t>{1, 1, 7}));
    std::vector<float> r(2, 0.5f);
    search2d::FILLREAL(-1, 2, r);
    EXPECT_EQ(r[0], 0.5f);
    search2d::FILLREAL(2, 2, r);
    EXPECT_EQ(r, (std::vector<float>{2, 2}));
}

}  // namespace
