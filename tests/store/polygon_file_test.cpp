// Reads of the free-format polygon files: values over lines, the end of the
// file told apart from a value that does not read.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/listread.hpp"
#include "store/polygon_file.hpp"
#include "support/polygon_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

// Each case reads a header of four values and then a point of two from the same file, so the
// second result also shows where the first read left off. After "1 2 3 x" the point read starts on
// the next line and gets 5 and 6. A header cut after three values is Unreadable, not End, since
// some of it was there.
TEST(PolygonFile, ReadsToldApart) {
    support::ScratchDir dir;
    struct Case {
        const char* what;
        std::string text;
        store::PolygonRead header, point;
    } cases[] = {
        {"one line each", "1 2 3 4\r\n5,6\r\n", store::PolygonRead::Read, store::PolygonRead::Read},
        {"over lines, rest ignored", "1\n2 3\n\n4 tail\n5\n6 7 8\n", store::PolygonRead::Read,
         store::PolygonRead::Read},
        {"end", "", store::PolygonRead::End, store::PolygonRead::End},
        {"blank lines then end", "  \r\n\r\n", store::PolygonRead::End, store::PolygonRead::End},
        {"cut header", "1 2 3\n", store::PolygonRead::Unreadable, store::PolygonRead::End},
        {"bad count", "1 2 3 x\n5 6\n", store::PolygonRead::Unreadable, store::PolygonRead::Read},
        {"bad point", "1 2 3 4\n5 q\n", store::PolygonRead::Read, store::PolygonRead::Unreadable},
    };
    for (const auto& k : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the channel opens the file.
        std::ofstream("P.TXT", std::ios::binary) << k.text;
        auto& file = fortio::channels().open_text(3, "P.TXT", fortio::Status::Old);
        store::PolygonHeader h;
        EXPECT_EQ(store::read_polygon_header(file, h), k.header) << k.what;
        // Each readable header in the table gives 1 first, 3 as code and 4 points, so one set of
        // checks serves them all.
        if (k.header == store::PolygonRead::Read) {
            EXPECT_EQ(h.first, 1.0f);
            EXPECT_EQ(h.code, 3.0f);
            EXPECT_EQ(h.points, 4);
        }
        double x = 0, y = 0;
        // Read even when the header failed, to check that a bad header does not stop the reads
        // after it.
        EXPECT_EQ(store::read_polygon_values(file, {&x, &y}), k.point) << k.what;
        if (k.point == store::PolygonRead::Read) {
            EXPECT_EQ(x, 5.0) << k.what;
            EXPECT_EQ(y, 6.0) << k.what;
        }
        fortio::channels().close_quietly(3);
    }
}

// A whole file read into memory: what each polyline holds, and where a
// read that fails stopped.
// Point lines in every form a writer may give: each reads to the values,
// the line count and the status of the general list-directed read.
TEST(PolygonFile, PointLinesReadAsTheListReadReadsThem) {
    support::ScratchDir dir;
    const char* lines[] = {
        "  1234567.891  4567890.123", "5,6", "5 , 6", "-0.5 +.25", "5. -7.", "1 2 3 tail", "1,2,3",
        "1.5e3 2D-1", "3*2.5", "1,,2", "1 2/", "0.1000000000000000055511151231257827 7", "1\t2", "- 2", "1 2-3",
        "7", "x 1", "",
    };
    for (const char* line : lines) {
        // The second line feeds entries that are too short: "7" takes its y from there and becomes
        // 7 and 9, and the empty entry becomes 9 and 8. The line count compared below then shows
        // how far each read went.
        std::ofstream("P.TXT", std::ios::binary) << line << "\r\n9 8\r\n";
        // Both pairs start at -1, so a value that both reads leave alone still compares equal.
        double x = -1, y = -1, gx = -1, gy = -1;
        auto& file = fortio::channels().open_text(3, "P.TXT", fortio::Status::Old);
        const store::PolygonRead got = store::read_polygon_values(file, {&x, &y});
        // Taken before the close, since the same channel is opened again for the second read.
        const std::int64_t at = file.line_number();
        fortio::channels().close(3);
        auto& general = fortio::channels().open_text(3, "P.TXT", fortio::Status::Old);
        store::PolygonRead want = store::PolygonRead::Read;
        try {
            // The general read sets the expected result, so the table needs no values of its own
            // and the two readers cannot drift apart unnoticed.
            fortio::list_read(general, {&gx, &gy});
        } catch (const fortio::ReadError&) {
            want = store::PolygonRead::Unreadable;
        }
        EXPECT_EQ(got, want) << line;
        EXPECT_EQ(at, general.line_number()) << line;
        // After a failed read only the status and the line must agree; what x and y hold then is
        // left open.
        if (want == store::PolygonRead::Read) {
            EXPECT_EQ(x, gx) << line;
            EXPECT_EQ(y, gy) << line;
        }
        fortio::channels().close(3);
    }
}

TEST(PolylineFile, WholeFile) {
    support::ScratchDir dir;
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::vector<double>> polylines;  // per polyline: V1, then x, y of each point
        store::PolylineEnd end;
        // The line where loading stopped, compared only when end is not End, so the 0 in the other
        // cases is never looked at. In "unreadable point" it is 3, the line with "9 x"; in "short
        // last polyline" it is 5, the last line of the file.
        std::int64_t line;
    } const cases[] = {
        {"commas and blanks", "1250.00  0  0      2\r\n10.5,20\r\n 11  21.25\r\n", {{1250, 10.5, 20, 11, 21.25}},
         store::PolylineEnd::End, 0},
        {"header over two lines", "1260 0\n0 1\n5 6\n", {{1260, 5, 6}}, store::PolylineEnd::End, 0},
        {"count of 0", "1 0 0 0\n2 0 0 1\n7 8\n", {{1}, {2, 7, 8}}, store::PolylineEnd::End, 0},
        {"empty file", "", {}, store::PolylineEnd::End, 0},
        {"short last polyline", "1 0 0 1\n7 8\n2 0 0 3\n1 2\n3 4\n", {{1, 7, 8}}, store::PolylineEnd::Points, 5},
        {"unreadable point", "1 0 0 2\n7 8\n9 x\n2 0 0 1\n1 2\n", {}, store::PolylineEnd::Points, 3},
        {"unreadable header", "1 0 0 1\n7 8\nzz 0 0 1\n1 2\n", {{1, 7, 8}}, store::PolylineEnd::Header, 3},
    };
    for (const auto& k : cases) {
        std::ofstream("C.PIT", std::ios::binary) << k.text;
        auto& file = fortio::channels().open_text(7, "C.PIT", fortio::Status::Old);
        store::PolylineSet set;
        set.x = {99};  // a set in use is emptied first
        const store::PolylineLoad got = store::read_polylines(file, "C.PIT", set);
        fortio::channels().close_quietly(7);
        EXPECT_EQ(got.end, k.end) << k.what;
        // Only a file that ends where the next point should begin is cut short.
        EXPECT_EQ(got.cut_short, std::string_view(k.what) == "short last polyline") << k.what;
        if (k.end != store::PolylineEnd::End) {
            EXPECT_EQ(got.where(), "C.PIT, line " + std::to_string(k.line)) << k.what;
        }
        std::vector<std::vector<double>> seen;
        for (std::size_t i = 0; i < set.size(); ++i) {
            // Rebuilds the flat form used in the table, the header's first value and then x, y
            // pairs, so one comparison covers both the split into polylines and their points.
            std::vector<double> p = {set.headers[i].first};
            for (std::size_t j = 0; j < set.count(i); ++j) {
                p.push_back(set.xs(i)[j]);
                p.push_back(set.ys(i)[j]);
            }
            seen.push_back(p);
        }
        EXPECT_EQ(seen, k.polylines) << k.what;
        // The last entry of starts is the end of the last complete polyline. In "short last
        // polyline" two points of the second one are read and then dropped, leaving one x and an
        // end of 1. Even an empty file needs an entry here, or back() would be undefined.
        EXPECT_EQ(set.x.size(), set.starts.back()) << k.what;  // nothing of a cut polyline is kept
    }
}

TEST(PolylineFile, LongPolylines) {
    support::ScratchDir dir;
    support::PolygonText t;
    std::vector<std::array<double, 2>> pts;
    // Steps of 1 and 0.25 are exact in doubles, so the last point can be compared exactly:
    // 529999.125 and 6992500.75. That y does not fit a 4-byte real exactly, so a loss of precision
    // on the way would show.
    for (int i = 0; i < 30000; ++i) pts.push_back({500000.125 + i, 7000000.5 - 0.25 * i});
    t.contour(1255, pts).contour(1260, {{1, 2}, {3, 4}});
    t.write("C.PIT");
    auto& file = fortio::channels().open_text(7, "C.PIT", fortio::Status::Old);
    store::PolylineSet set;
    EXPECT_EQ(store::read_polylines(file, "C.PIT", set).end, store::PolylineEnd::End);
    fortio::channels().close_quietly(7);
    ASSERT_EQ(set.size(), 2u);
    ASSERT_EQ(set.count(0), 30000u);
    EXPECT_EQ(set.headers[0].points, 30000);
    EXPECT_EQ(set.xs(0)[29999], 500000.125 + 29999);
    EXPECT_EQ(set.ys(0)[29999], 7000000.5 - 0.25 * 29999);
    // The short polyline comes after 30000 points, so a wrong start offset would give a point of
    // the first one.
    EXPECT_EQ(set.xs(1)[0], 1.0);
    EXPECT_EQ(set.ys(1)[1], 4.0);
}

}  // namespace
