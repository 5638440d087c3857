/*
 * Checks polygon files as RDPOLY reads them and the inside test INPOLY makes on the stored
 * vertices. A read fills the PolygonStore and hands back a title, a status and a bounding box;
 * INPOLY then answers from that store, and with no polygon in it every point counts as inside.
 * Status 0 means no file, 1 a file that gives no usable polygon and 2 a polygon ready for use. The
 * tests write their own small files into a scratch folder, and every read goes through one helper
 * that also checks the channel was closed.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "geom/rotation.hpp"
#include "store/polygon.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

using store::PolygonStore;

namespace {

constexpr int kChan = 5;

// The starting values are not ones the tests expect from a read, so a status or box that RDPOLY
// never sets is noticed.
struct Read {
    std::int32_t status = -9;
    std::string title;
    std::array<float, 4> box{-1, -1, -1, -1};
};

Read rdpoly(PolygonStore& p, const std::string& name, double ox = 0, double oy = 0, float rot = 0) {
    Read r;
    p.RDPOLY(kChan, name, ox, oy, rot, r.title, r.status, r.box);
    EXPECT_FALSE(fortio::channels().is_open(kChan)) << "file left open";
    return r;
}

// Binary mode keeps line ends as spelled, so a test can choose between "\r\n" and "\n". The stream
// closes within the statement, so the file is complete on return.
void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// The unit square scaled to 10, read without rotation.
PolygonStore square() {
    // Needs a live ScratchDir in the caller, because the file goes into the working folder.
    PolygonStore p;
    write_file("SQ.POL", "SQUARE\n0 0\n10 0\n10 10\n0 10\n");
    // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(rdpoly(p, "SQ.POL").status, 2);
    return p;
}

// The results fit counting the sides crossed at or to the right of the point, where a side spans
// its upper end but not its lower. (10, 5) meets only the right side, one crossing, so it is
// inside; (0, 5) meets both upright sides, two, so it is outside; (5, 0) meets none. Squares that
// share an edge therefore never both claim a point on it.
TEST(Inpoly, BoundaryCasesOfASquare) {
    support::ScratchDir dir;
    PolygonStore p = square();
    struct Case {
        float x, y;
        bool inside;
        const char* what;
    } cases[] = {
        {5, 5, true, "interior"},
        {10, 5, true, "right edge (crossing not strictly left)"},
        {0, 5, false, "left edge"},
        {5, 10, true, "top edge (upper end of the side spans)"},
        {5, 0, false, "bottom edge"},
        {10, 10, true, "top right vertex"},
        {0, 0, false, "bottom left vertex"},
        {0, 10, false, "top left vertex"},
        {10, 0, false, "bottom right vertex"},
        {10.001f, 5, false, "right of the box"},
        {-0.001f, 5, false, "left of the box"},
        {5, 10.001f, false, "above the box"},
    };
    for (const auto& c : cases) EXPECT_EQ(p.INPOLY(c.x, c.y), c.inside) << c.what;
}

TEST(Inpoly, PointsLevelWithVertices) {
    support::ScratchDir dir;
    PolygonStore p;
    // A diamond: the boundary passes through (0, 5) downward.
    write_file("D.POL", "DIAMOND\n5 0\n10 5\n5 10\n0 5\n");
    ASSERT_EQ(rdpoly(p, "D.POL").status, 2);
    // Level with the vertices (10, 5) and (0, 5). Only the lower side ending at (10, 5) counts to
    // the right; counting the upper side there as well would make two crossings and put the point
    // outside.
    EXPECT_TRUE(p.INPOLY(2, 5));
    EXPECT_TRUE(p.INPOLY(7.5f, 5));
    // A notch whose lowest vertex is (5, 3): level with it, no crossing there.
    write_file("N.POL", "NOTCH\n0 0\n10 0\n10 10\n5 3\n0 10\n");
    ASSERT_EQ(rdpoly(p, "N.POL").status, 2);
    EXPECT_TRUE(p.INPOLY(7, 3));
    EXPECT_TRUE(p.INPOLY(2, 3));
    // Inside the notch: at y = 6 the line to the right crosses the slanted side near x = 7.14 and
    // the right side at 10, an even count. From (8, 6) only the side at 10 is left.
    EXPECT_FALSE(p.INPOLY(5, 6));
    EXPECT_TRUE(p.INPOLY(8, 6));
}

TEST(Inpoly, NoPolygonMeansEverywhereInside) {
    PolygonStore p;
    EXPECT_TRUE(p.INPOLY(1e6f, -1e6f));
    // The shared store lasts as long as the process and may already hold a polygon, so the answer
    // is only checked when it is empty.
    EXPECT_TRUE(store::polygon_store().vertices() == 0 ? store::INPOLY(3, 4) : true);
}

TEST(Rdpoly, ClosingRepeatAndSeparators) {
    support::ScratchDir dir;
    PolygonStore p;
    write_file("A.POL", "A\r\n0 0\r\n10 0\r\n10 10\r\n0 10\r\n0 0\r\n");
    Read a = rdpoly(p, "A.POL");
    EXPECT_EQ(a.status, 2);
    // The file lists five pairs, but the last repeats the first exactly and is dropped.
    EXPECT_EQ(p.vertices(), 4);
    // The box is ordered least x, greatest x, least y, greatest y.
    EXPECT_EQ(a.box, (std::array<float, 4>{0, 10, 0, 10}));
    // Commas, blanks, a third number ignored, a pair running on to the next line.
    write_file("B.POL", "B\n0,0\n  10 , 0\n10 10 99\n0\n 10\n");
    Read b = rdpoly(p, "B.POL");
    EXPECT_EQ(b.status, 2);
    ASSERT_EQ(p.vertices(), 4);
    EXPECT_EQ(p.vertex_x(2), 10.0);
    EXPECT_EQ(p.vertex_y(3), 10.0);
    // Vertices count from 1. The fourth has its x on one line and its y on the next.
    EXPECT_EQ(p.vertex_x(4), 0.0);
    EXPECT_EQ(p.vertex_y(4), 10.0);
    EXPECT_EQ(b.title, fortio::pad("B", 64));
    // A repeat that is not exact stays.
    write_file("C.POL", "C\n0 0\n10 0\n10 10\n0 10\n0 0.001\n");
    EXPECT_EQ(rdpoly(p, "C.POL").status, 2);
    EXPECT_EQ(p.vertices(), 5);
}

TEST(Rdpoly, TitleIsCutTo64) {
    support::ScratchDir dir;
    PolygonStore p;
    std::string longtitle(80, 'T');
    write_file("T.POL", longtitle + "\n0 0\n1 0\n1 1\n");
    Read r = rdpoly(p, "T.POL");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.title, std::string(64, 'T'));
}

TEST(Rdpoly, StatusTable) {
    support::ScratchDir dir;
    std::string many = "MANY\n";
    // The last pair differs from the first, so no closing repeat is dropped and the count really
    // is one over the limit of 20,000.
    for (int i = 0; i < 20001; ++i) many += std::to_string(i) + " " + std::to_string(i % 7) + "\n";
    std::string most = "MOST\n";
    for (int i = 0; i < 20000; ++i) most += std::to_string(i) + " " + std::to_string(i % 7) + "\n";
    // A read that ends in status 0 or 1 must leave no vertices behind. In the far cases "1+100" is
    // an exponent without its letter, 10 to the power 100, and -4.0E38 lies just past the 4-byte
    // limit of about 3.4E38.
    struct Case {
        const char* what;
        const char* name;
        std::string text;  // empty: no file
        std::int32_t status;
        std::int32_t vertices;
    } cases[] = {
        {"missing file", "NONE.POL", "", 0, 0},
        {"title only", "T1.POL", "TITLE ONLY\n", 1, 0},
        {"empty file", "T0.POL", "\x01", 1, 0},
        {"one vertex", "T2.POL", "ONE\n3 4\n", 1, 0},
        {"two vertices", "T3.POL", "TWO\n3 4\n5 6\n", 1, 0},
        {"three vertices", "T4.POL", "THREE\n3 4\n5 6\n3 8\n", 2, 3},
        {"a word for a number", "T5.POL", "BAD\n0 0\n1 x\n1 1\n", 1, 0},
        {"20,000 vertices", "T6.POL", most, 2, 20000},
        {"20,001 vertices", "T7.POL", many, 1, 0},
        // Its box would be infinite in 4-byte reals: no coordinate of a map.
        {"a vertex beyond 4-byte reals", "T8.POL", "FAR\n0 0\n1+100 0\n1 1\n", 1, 0},
        {"a vertex beyond, below", "T9.POL", "FAR\n0 0\n1 -4.0E38\n1 1\n", 1, 0},
    };
    support::BoxRecorder boxes;
    for (const auto& c : cases) {
        boxes.clear();
        // A new store for each case, so vertices from an earlier read cannot hide a failure.
        PolygonStore p;
        // The text "\x01" marks the case whose file exists but has no bytes, since an empty text
        // already means that no file is written.
        if (!c.text.empty()) write_file(c.name, c.text == "\x01" ? "" : c.text);
        Read r = rdpoly(p, c.name);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(p.vertices(), c.vertices) << c.what;
        // Only the vertex limit has a message of its own; the callers report the rest.
        const bool limit = std::string(c.name) == "T7.POL";
        EXPECT_EQ(boxes.errors(), limit ? std::vector<std::string>{"MAX number of Polygon point exceeded"}
                                        : std::vector<std::string>{})
            << c.what;
    }
}

TEST(Rdpoly, ASecondReadReplacesTheFirst) {
    support::ScratchDir dir;
    PolygonStore p = square();
    write_file("SMALL.POL", "SMALL\n20 20\n21 20\n21 21\n");
    ASSERT_EQ(rdpoly(p, "small.pol").status, 2);  // found in any case
    // (5, 5) lay inside the square read first, so this fails if any of its vertices were kept in
    // place of the new ones.
    EXPECT_FALSE(p.INPOLY(5, 5));
    EXPECT_TRUE(p.INPOLY(20.9f, 20.5f));
}

TEST(Rdpoly, RotatedProjectGivesLocalCoordinates) {
    support::ScratchDir dir;
    const double ox = 45120.5, oy = 9870.25;
    const float rot = 30.0f;
    // Local square (100..300) x (50..250) written in world coordinates.
    const double local[4][2] = {{100, 50}, {300, 50}, {300, 250}, {100, 250}};
    std::string text = "ROTATED LIMIT\n";
    char line[80];
    for (const auto& v : local) {
        // LOC2WLD changes its arguments in place, so it gets copies and the table stays as the
        // expected result.
        double x = v[0], y = v[1], z = 0;
        geom::LOC2WLD(ox, oy, 0, rot, x, y, z);
        std::snprintf(line, sizeof line, "%.6f %.6f\n", x, y);
        text += line;
    }
    write_file("ROT.POL", text);
    PolygonStore p;
    // The same origin and angle as in the writing loop, so the read has to undo that turn. Six
    // decimals in the file make the result close but not exact, hence EXPECT_NEAR.
    Read r = rdpoly(p, "ROT.POL", ox, oy, rot);
    ASSERT_EQ(r.status, 2);
    ASSERT_EQ(p.vertices(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.vertex_x(i + 1), local[i][0], 2e-3);
        EXPECT_NEAR(p.vertex_y(i + 1), local[i][1], 2e-3);
    }
    // The box is taken in local coordinates, after turning back: 100..300 by 50..250.
    EXPECT_NEAR(r.box[0], 100, 2e-3);
    EXPECT_NEAR(r.box[1], 300, 2e-3);
    EXPECT_NEAR(r.box[2], 50, 2e-3);
    EXPECT_NEAR(r.box[3], 250, 2e-3);
    EXPECT_TRUE(p.INPOLY(200, 150));
    // INPOLY also takes local coordinates; x = 350 is past the right side at 300.
    EXPECT_FALSE(p.INPOLY(350, 150));
}

}  // namespace
