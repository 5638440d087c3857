// The triangulator tool as DELGRD starts it: random point sets against
// exact predicates, duplicates, degenerate sets and refused node files.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "deltri.hpp"
#include "fortio/files.hpp"
#include "platform/process.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Pt = K::Point_2;

// Binary mode keeps the CRLF ends of node_text as they are. The ASSERT returns from this helper
// only, so after a failed open the calling test still runs on.
void write_text(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A node file as the exchange writes it: 4I10, then I10 and 3F15.4, CRLF.
std::string node_text(const std::vector<Pt>& pts) {
    std::string s;
    char line[128];
    std::snprintf(line, sizeof line, "%10zu%10d%10d%10d\r\n", pts.size(), 2, 1, 0);
    s += line;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Node numbers count from 1, so corner k of the element file is pts[k - 1].
        std::snprintf(line, sizeof line, "%10zu%15.4f%15.4f%15.4f\r\n", i + 1, pts[i].x(), pts[i].y(), 1.0);
        s += line;
    }
    return s;
}

// The base is a relative name, so the tool must run in the directory where the test wrote its node
// file.
int run_deltri(const std::string& base = "QXPOINTS") { return platform::run_child({DELTRI_TOOL, base}).status; }

struct Elements {
    long T = -1, per = -1, attrs = -1;
    std::vector<std::array<long, 3>> tri;
};

Elements read_elements(const std::string& name = "QXPOINTS.1.ELE") {
    Elements e;
    std::istringstream in(fortio::read_all_text(name));
    in >> e.T >> e.per >> e.attrs;
    // A file cut short leaves n at 0, which fails the check against j; an empty file leaves T at
    // -1 and the loop does not run.
    for (long j = 1; j <= e.T; ++j) {
        long n = 0;
        std::array<long, 3> c{};
        in >> n >> c[0] >> c[1] >> c[2];
        EXPECT_EQ(n, j);
        e.tri.push_back(c);
    }
    return e;
}

class DeltriSeeds : public ::testing::TestWithParam<unsigned> {};

TEST_P(DeltriSeeds, RandomPointsGiveTheDelaunayTriangulation) {
    support::ScratchDir dir;
    std::mt19937 rng(GetParam());
    // Whole numbers over 10000 have at most four decimals, so the %15.4f text loses nothing and
    // the predicates below judge the same points the tool was given.
    std::uniform_int_distribution<int> coord(0, 9'999'999);
    std::vector<Pt> pts;
    for (int i = 0; i < 2000; ++i) pts.emplace_back(coord(rng) / 10000.0, coord(rng) / 10000.0);
    write_text("QXPOINTS.NODE", node_text(pts));
    ASSERT_EQ(run_deltri(), 0);

    const Elements e = read_elements();
    std::vector<Pt> hull;
    CGAL::convex_hull_2(pts.begin(), pts.end(), std::back_inserter(hull));
    const long n = static_cast<long>(pts.size()), h = static_cast<long>(hull.size());
    // Euler's relation for distinct points with none lying between two hull corners: a square with
    // a point at its centre has n = 5, h = 4 and 2 * 5 - 2 - 4 = 4 triangles.
    EXPECT_EQ(e.T, 2 * n - 2 - h);
    EXPECT_EQ(e.per, 3);
    EXPECT_EQ(e.attrs, 0);
    for (const auto& c : e.tri) {
        for (long k : c) ASSERT_TRUE(k >= 1 && k <= n) << k;
        const Pt &a = pts[static_cast<std::size_t>(c[0] - 1)], &b = pts[static_cast<std::size_t>(c[1] - 1)],
                 &d = pts[static_cast<std::size_t>(c[2] - 1)];
        // Rejects flat triangles as well as clockwise ones; the circle test below needs this
        // order, since its positive side is the inside only for counterclockwise corners.
        ASSERT_EQ(CGAL::orientation(a, b, d), CGAL::LEFT_TURN);
        // The corners themselves are among the points tested; they lie on the circle, which
        // passes, as does a fourth point on the same circle.
        for (const Pt& q : pts)
            ASSERT_NE(CGAL::side_of_oriented_circle(a, b, d, q), CGAL::ON_POSITIVE_SIDE)
                << "a point inside the circumcircle of " << c[0] << " " << c[1] << " " << c[2];
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DeltriSeeds, ::testing::Values(1u, 7u, 2024u));

TEST(Deltri, DuplicatesKeepTheLowestNumberAndCommentsAreTolerated) {
    support::ScratchDir dir;
    // Node 2 and node 5 share a place; nodes are listed out of number order.
    write_text("qxpoints.node", "# a node file\n\n5 2 1 0\n"
                                "1 0 0 10\n5 10 0 99  # same place as 2\n2 10 0 11\n3 10 10 12\n4 0 10 13\n");
    // The node file was written in lower case but the base is upper case, so the tool has to find
    // it regardless of case.
    ASSERT_EQ(run_deltri(), 0);
    const Elements e = read_elements();
    ASSERT_EQ(e.T, 2);
    std::set<long> used;
    for (const auto& c : e.tri) used.insert(c.begin(), c.end());
    // Node 5 is listed before node 2, so its absence shows that the lower number wins, not the
    // earlier line.
    EXPECT_EQ(used, (std::set<long>{1, 2, 3, 4}));
}

TEST(Deltri, TooFewOrCollinearPointsGiveNoTriangle) {
    struct Case {
        const char* what;
        const char* nodes;
    };
    const Case cases[] = {
        {"three collinear", "3 2 1 0\n1 0 0 1\n2 5 5 1\n3 10 10 1\n"},
        {"two distinct of four", "4 2 1 0\n1 0 0 1\n2 5 5 1\n3 0 0 2\n4 5 5 2\n"},
        {"none", "0 2 1 0\n"},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so an element file from the case before cannot satisfy
        // the check.
        support::ScratchDir dir;
        write_text("QXPOINTS.NODE", c.nodes);
        EXPECT_EQ(run_deltri(), 0) << c.what;
        EXPECT_EQ(fortio::read_all_text("QXPOINTS.1.ELE"), "0 3 0\n") << c.what;
    }
}

TEST(Deltri, ABadNodeFileFailsAndLeavesNoElementFile) {
    struct Case {
        const char* what;
        const char* nodes;  // nullptr: no node file
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"short", "5 2 1 0\n1 0 0 1\n2 1 0 1\n3 0 1 1\n"},
        {"not a number", "4 2 1 0\n1 0 0 1\n2 1 0 1\n3 0 x 1\n4 1 1 1\n"},
        {"three dimensions", "4 3 0 0\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n"},
        {"attribute missing", "4 2 1 0\n1 0 0 1\n2 1 0\n3 0 1 1\n4 1 1 1\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        support::ScratchDir dir;
        // A failed run must also remove this file, or a caller could take old triangles for new
        // ones.
        write_text("QXPOINTS.1.ELE", "1 3 0\n1 1 2 3\n");  // a stale one
        // Without a node file the open itself fails, unlike the "empty" case, where the file
        // exists with no bytes.
        if (c.nodes) write_text("QXPOINTS.NODE", c.nodes);
        EXPECT_NE(run_deltri(), 0) << c.what;
        EXPECT_FALSE(fs::exists("QXPOINTS.1.ELE")) << c.what;
    }
    // Starting the tool without a base name must fail too.
    EXPECT_NE(platform::run_child({DELTRI_TOOL}).status, 0);
}

}  // namespace
