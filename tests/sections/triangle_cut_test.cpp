// The triangle file cut by a plane: the cut cases as a table, the join
// tolerance, the chain buffer's reach, the indexed chaining against the
// plain scan on cuts of random closed solids, and golden output of both
// forms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "sections/triangle_cut.hpp"
#include "support/golden.hpp"
#include "support/scratch_dir.hpp"
#include "support/triangle_builder.hpp"

namespace {

using geom::Point3;
using sections::Chain;
using sections::Segment;
using sections::TriangleRec;
using support::triangle;

// Every test that writes output opens this channel itself, hands it to DOTRIANGINT and closes it
// before reading the text back.
constexpr int kOut = 40;

// One polyline as read back from the output: header values and points.
struct Record {
    // In the level form these come back as the last two arguments of DOTRIANGINT, so level_cut
    // expects 2.5 and 7.5.
    double h1 = 0, h2 = 0;
    long code = 0;
    std::vector<std::vector<double>> points;
};

// Reads by whitespace alone, so line breaks in the output don't matter. coords must match the form
// that wrote the text, 2 for the level form here: a wrong value would shift every later header.
// The loop ends at the first header that can't be read, so empty text gives no records.
std::vector<Record> parse(const std::string& text, int coords) {
    std::istringstream in(text);
    std::vector<Record> out;
    Record r;
    long n = 0;
    while (in >> r.h1 >> r.h2 >> r.code >> n) {
        // r is reused for each polyline, so the points are replaced, not appended. They start as
        // zeros, and a text cut short leaves zeros in the last record.
        r.points.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(coords)));
        for (auto& p : r.points)
            for (auto& c : p) in >> c;
        out.push_back(r);
    }
    return out;
}

// The level form over a 100 x 100 grid at the origin, cut at z = 5.
std::string level_cut(const std::vector<TriangleRec>& tris, float tol = 0.25f) {
    // Both files have fixed names in the current directory, so callers need a ScratchDir first.
    // They are replaced on each call, which lets one test cut many solids in turn.
    support::write_triangles("CUT.TRI", tris);
    fortio::channels().open_text(kOut, "CUT.TXT", fortio::Status::Replace);
    sections::DOTRIANGINT(tol, 5.0f, kOut, 100.0f, 100.0f, 0.0, 0.0, 0.0f, "CUT.TRI", 2.5f, 7.5f);
    fortio::channels().close(kOut);
    return fortio::read_all_text("CUT.TXT");
}

// Compares x and y separately, each strictly below tol, and ignores further coordinates.
bool near(const std::vector<double>& p, double x, double y, double tol = 1e-9) {
    return std::fabs(p[0] - x) < tol && std::fabs(p[1] - y) < tol;
}

TEST(TriangleCut, LevelFormCases) {
    support::ScratchDir dir;
    struct Case {
        const char* what;
        std::vector<TriangleRec> tris;
        // An empty list means that no polyline may be written at all, not one without points.
        std::vector<std::size_t> points;  // point count of each polyline, in order
    };
    // The cuts lie halfway along edges running from height 0 to 10. In the last row, code 1 runs
    // from (10, 60) to (20, 50) and code 2 from (10, 60) to (7.5, 65). They meet exactly, yet stay
    // two polylines because their codes differ.
    const std::vector<Case> cases = {
        {"an empty file writes nothing", {}, {}},
        {"a triangle above the plane", {triangle(1, {10, 10, 6}, {20, 10, 8}, {10, 20, 7})}, {}},
        {"a triangle outside the rectangle", {triangle(1, {200, 10, 0}, {210, 10, 10}, {200, 20, 10})}, {}},
        {"a triangle lying in the plane", {triangle(1, {10, 10, 5}, {20, 10, 5}, {10, 20, 5})}, {}},
        {"a triangle across the diagonal: two segments, one piece",
         {triangle(1, {40, 60, 0}, {60, 40, 0}, {50, 50, 10})},
         {3}},
        {"two codes sharing an edge: two polylines through one point",
         {triangle(1, {10, 50, 0}, {10, 70, 10}, {30, 50, 10}), triangle(2, {10, 50, 0}, {10, 70, 10}, {5, 80, 10})},
         {2, 2}},
    };
    for (const Case& c : cases) {
        const std::vector<Record> recs = parse(level_cut(c.tris), 2);
        // A wrong count leaves the test here, so the indexing below, including the blocks after
        // the loop, stays within the records.
        ASSERT_EQ(recs.size(), c.points.size()) << c.what;
        for (std::size_t k = 0; k < recs.size(); ++k) {
            EXPECT_EQ(recs[k].points.size(), c.points[k]) << c.what;
            EXPECT_EQ(recs[k].h1, 2.5) << c.what;
            EXPECT_EQ(recs[k].h2, 7.5) << c.what;
        }
    }
    // The diagonal crossing meets at (50, 50), from (45, 55) to (55, 45).
    {
        // Rows are picked by position: a case inserted above would shift indexes 4 and 5. The
        // direction of a polyline is left open, so either end may come first, but the middle point
        // is the same both ways.
        const auto r = parse(level_cut(cases[4].tris), 2);
        EXPECT_TRUE(near(r[0].points[1], 50, 50, 1e-6));
        EXPECT_TRUE(near(r[0].points.front(), 45, 55, 1e-6) || near(r[0].points.front(), 55, 45, 1e-6));
    }
    // The shared edge crosses at (10, 60): both polylines pass through it.
    {
        const auto r = parse(level_cut(cases[5].tris), 2);
        EXPECT_EQ(r[0].code, 1);
        EXPECT_EQ(r[1].code, 2);
        for (const Record& rec : r)
            EXPECT_TRUE(near(rec.points[0], 10, 60, 1e-6) || near(rec.points[1], 10, 60, 1e-6));
    }
}

TEST(TriangleCut, ClosedSolidGivesAnOutlineEndingAtItsStart) {
    support::ScratchDir dir;
    // Asks only that each corner lies near some point. Order, direction and extra points between
    // the corners don't matter.
    const auto corners_on = [](const std::vector<std::vector<double>>& pts, double x0, double y0, double x1,
                               double y1) {
        for (const auto& corner : std::vector<std::array<double, 2>>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
            bool found = false;
            for (const auto& p : pts) found = found || near(p, corner[0], corner[1], 1e-6);
            if (!found) return false;
        }
        return true;
    };
    {
        // This box has x from 20 to 40 and y from 50 to 70, so its outline stays clear of the
        // rectangle's diagonal x = y and comes out as one piece.
        const auto recs = parse(level_cut(support::box_solid(7, {20, 50, 0}, {40, 70, 10})), 2);
        ASSERT_EQ(recs.size(), 1u);
        const auto& pts = recs[0].points;
        // Four corners plus the return to the start make five points at least.
        ASSERT_GE(pts.size(), 5u);
        EXPECT_TRUE(near(pts.front(), pts.back()[0], pts.back()[1], 0.25));
        EXPECT_TRUE(corners_on(pts, 20, 50, 40, 70));
        EXPECT_EQ(recs[0].code, 7);
    }
    // With two corners on the rectangle's diagonal the cutting triangles
    // touch the box's edges there: the outline, and a piece of one point
    // twice at the corner the outline began from.
    {
        const auto recs = parse(level_cut(support::box_solid(7, {20, 20, 0}, {40, 40, 10})), 2);
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_TRUE(near(recs[0].points.front(), recs[0].points.back()[0], recs[0].points.back()[1], 0.25));
        EXPECT_TRUE(corners_on(recs[0].points, 20, 20, 40, 40));
        ASSERT_EQ(recs[1].points.size(), 2u);
        EXPECT_EQ(recs[1].points[0], recs[1].points[1]);
    }
}

TEST(TriangleCut, JoinTolerance) {
    struct Case {
        const char* what;
        float tol;
        int axis;
        double gap;
        std::size_t chains;
    };
    // The gaps 0.0999 and 0.1001 lie clear of the rounding of 0.1f. The value 0.25 is exact in
    // binary, so the last row really tests equality, which must not join.
    const std::vector<Case> cases = {
        {"0.0999 apart joins with 0.1", 0.1f, 0, 0.0999, 1},     {"0.1001 apart does not", 0.1f, 0, 0.1001, 2},
        {"in y", 0.1f, 1, 0.0999, 1},                            {"in z", 0.1f, 2, 0.1001, 2},
        {"0.2 apart joins with 0.25", 0.25f, 1, 0.2, 1},          {"exactly the tolerance does not", 0.25f, 0, 0.25, 2},
    };
    for (const Case& c : cases) {
        // Only the end of the first segment and the start of the second are close. The other ends
        // are far beyond the tolerance, so the chain count depends on this one gap along one axis.
        Point3 b_start{1, 0, 0};
        b_start[static_cast<std::size_t>(c.axis)] += c.gap;
        const std::vector<Segment> segs = {{1, {0, 0, 0}, {1, 0, 0}}, {1, b_start, {2, 5, 5}}};
        EXPECT_EQ(sections::chain_segments(segs, c.tol).size(), c.chains) << c.what;
        EXPECT_EQ(sections::chain_segments_scan(segs, c.tol).size(), c.chains) << c.what;
    }
}

TEST(TriangleCut, ChainsStopAtTheBufferEndAndGoOnAsNewChains) {
    // 12,000 segments in a line, numbered along it (the chain grows at its
    // end) or against it (the chain grows at its start).
    for (const bool forward : {true, false}) {
        std::vector<Segment> segs;
        for (int k = 0; k < 12000; ++k) {
            // Segment 3 runs from 3 to 4 forward, but from -3 to -2 backward, where its second end
            // meets the first end of segment 2.
            const double a = forward ? k : -k;  // segment k from a to a + 1
            segs.push_back({3, {a, 0, 0}, {a + 1, 0, 0}});
        }
        const std::vector<Chain> chains = sections::chain_segments(segs, 0.1f);
        ASSERT_EQ(chains.size(), 2u) << forward;
        // At the end: points 1..9999; at the start: -9999..2.
        EXPECT_EQ(chains[0].points.size(), forward ? 9999u : 10002u);
        // A chain of n points uses n - 1 segments. Forward, 9,998 are used and 2,002 remain,
        // giving 2,003 points; backward, 10,001 are used and 1,999 remain, giving 2,000.
        EXPECT_EQ(chains[1].points.size(), 12000u - (chains[0].points.size() - 1) + 1u);
        // Forward, the second chain starts at the first unused segment, index 9998. Backward it
        // grows at its start down to the last segment, so its front is that segment's first end.
        EXPECT_EQ(chains[1].points.front(), forward ? segs[9998].end1 : segs.back().end1);
        const std::vector<Chain> plain = sections::chain_segments_scan(segs, 0.1f);
        ASSERT_EQ(plain.size(), chains.size());
        for (std::size_t c = 0; c < plain.size(); ++c) EXPECT_EQ(plain[c].points, chains[c].points);
    }
}

// Demands the same chains in the same order and direction, with points equal to the last bit. A
// failed ASSERT leaves only this helper, so the calling test goes on to its next cut.
void expect_same_chains(const std::vector<Chain>& a, const std::vector<Chain>& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t c = 0; c < a.size(); ++c) {
        EXPECT_EQ(a[c].code, b[c].code) << what << " chain " << c;
        ASSERT_EQ(a[c].points, b[c].points) << what << " chain " << c;
    }
}

TEST(TriangleCut, IndexedChainingEqualsThePlainScan) {
    support::ScratchDir dir;
    std::mt19937 rng(76);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int trial = 0; trial < 12; ++trial) {
        // Overlapping solids of two codes, some sharing a code.
        std::vector<TriangleRec> tris;
        for (int s = 0; s < 6; ++s) {
            // s % 3 gives the codes 1, 2, 3, 1, 2, 3, so each code belongs to two solids whose
            // cuts may run close together and compete for joins.
            const auto more = support::star_solid(1 + s % 3, {100 + 800 * u(rng), 100 + 800 * u(rng), 50 + 100 * u(rng)},
                                                  40 + 80 * u(rng), 6 + s, 8 + 2 * s, rng);
            tris.insert(tris.end(), more.begin(), more.end());
        }
        support::write_triangles("RAND.TRI", tris);
        for (int level = 0; level < 6; ++level) {
            // The six levels fall between 20 and 171, around solid centres placed at heights from
            // 50 to 150.
            const double z = 20 + 30 * level + u(rng);
            std::vector<Segment> segs;
            ASSERT_TRUE(sections::cut_triangles("RAND.TRI", {0, 0, z}, {0, 1000, z}, {1000, 1000, z}, {1000, 0, z},
                                                segs));
            expect_same_chains(sections::chain_segments(segs, 0.25f), sections::chain_segments_scan(segs, 0.25f),
                               "level " + std::to_string(level));
            // A vertical section across the same solids.
            const double y = 1000 * u(rng);
            // The section is slightly oblique: y rises by 50 while x goes from 0 to 1000, and the
            // plane spans heights 0 to 300.
            ASSERT_TRUE(sections::cut_triangles("RAND.TRI", {0, y, 0}, {0, y, 300}, {1000, y + 50, 300},
                                                {1000, y + 50, 0}, segs));
            expect_same_chains(sections::chain_segments(segs, 0.1f), sections::chain_segments_scan(segs, 0.1f),
                               "section " + std::to_string(level));
        }
    }
    // Loose segments with ends close to many others: the choice among
    // several candidates decides the chains.
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<Segment> segs;
        for (int k = 0; k < 400; ++k) {
            // Ends fall on a 41 by 41 grid with step 0.1, and each code has 400 of them. Ends two
            // steps apart along an axis are within 0.25, three steps are not, so many candidates
            // tie and both methods must settle ties alike. A segment may also have two equal ends.
            const auto p = [&] { return Point3{std::round(u(rng) * 40) * 0.1, std::round(u(rng) * 40) * 0.1, 0.0}; };
            segs.push_back({static_cast<std::int32_t>(k % 2), p(), p()});
        }
        expect_same_chains(sections::chain_segments(segs, 0.25f), sections::chain_segments_scan(segs, 0.25f),
                           "loose " + std::to_string(trial));
    }
}

TEST(TriangleCut, GoldenOutputOfBothForms) {
    support::ScratchDir dir;
    // Both cuts hit both shapes. At y = 2015 the loose triangle is cut from (1000, 2015, 101.25)
    // to (1025, 2015, 120), and the box spans x 1010 to 1030.
    std::vector<TriangleRec> tris = support::box_solid(12, {1010, 2010, 100}, {1030, 2025, 112});
    tris.push_back(triangle(5, {1000, 2000, 90}, {1040, 2000, 120}, {1000, 2040, 120}));
    support::write_triangles("SMALL.TRI", tris);
    auto& ch = fortio::channels();
    ch.open_text(kOut, "SECTION.TXT", fortio::Status::Replace);
    sections::DOTRIANGINT(kOut, 1000.0, 2015.0, 95.0, 1050.0, 2015.0, 125.0, "SMALL.TRI");
    ch.close(kOut);
    support::expect_golden("SECTION.TXT", "sections", "CUT_section.TXT");
    ch.open_text(kOut, "LEVEL.TXT", fortio::Status::Replace);
    // At 106 the box is cut at half its height. The triangle's cut runs from about (1021.33, 2000)
    // to (1000, 2021.33) and clips the box corner at (1010, 2010), so lines of codes 5 and 12
    // cross without being joined.
    sections::DOTRIANGINT(0.25f, 106.0f, kOut, 60.0f, 50.0f, 1000.0, 2000.0, 0.0f, "SMALL.TRI", 104.0f, 108.0f);
    ch.close(kOut);
    support::expect_golden("LEVEL.TXT", "sections", "CUT_level.TXT");
}

}  // namespace
