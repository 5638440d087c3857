// The digitized polyline file as written: the records of its two formats
// byte for byte, CR LF ends, and a file read back by the free-format reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "store/polygon_file.hpp"
#include "store/polyline_writer.hpp"
#include "support/scratch_dir.hpp"

namespace {

// Rounding and overflow at the edges of the fields. The value has ten columns with two decimals,
// so 0.125 becomes 0.13. East and north have fifteen columns with three decimals: -0.0004 becomes
// 0.000 without a minus sign, 0.0005 becomes 0.001, and -1.0e12, which needs 18 characters, fills
// its field with asterisks.
TEST(PolylineWriter, RecordsAreThoseOfTheFormats) {
    const fortio::Format header(store::kPolylineHeaderFormat), point(store::kPolylinePointFormat);
    struct Case {
        float value;
        int count;
        double east, north;
        const char* header_text;
        const char* point_text;
    } cases[] = {
        {1234.57f, 2, 5000.0, 8000.0, "   1234.57  0  0      2", "       5000.000       8000.000"},
        {-20.0f, 20000, -0.0004, 123456789.125, "    -20.00  0  0  20000", "          0.000  123456789.125"},
        {0.125f, 3, 0.0005, -1.0e12, "      0.13  0  0      3", "          0.001***************"},
    };
    for (const Case& c : cases) {
        std::string out;
        store::append_polyline_header(out, c.value, c.count);
        store::append_polyline_point(out, c.east, c.north);
        EXPECT_EQ(out, std::string(c.header_text) + "\r\n" + c.point_text + "\r\n");
        // The format strings alone must give the same text without the line end, so that they and
        // the append functions cannot drift apart.
        EXPECT_EQ(header.line({c.value, c.count}), c.header_text);
        EXPECT_EQ(point.line({c.east, c.north}), c.point_text);
    }
}

TEST(PolylineWriter, ReadBackAsFreeFormat) {
    support::ScratchDir dir;
    {
        store::PolylineWriter w(fortio::channels().open_text(14, "POLY.CNT", fortio::Status::Replace));
        const std::vector<double> e{5001.25, 5002.5, 5003.75}, n{8000.5, 8001, 7999.125};
        w.line(130.25f, e, n);
        // Two eastings go with three northings here: the point count follows the eastings, and the
        // third northing is not written.
        w.line(140, std::span<const double>(e).first(2), n);
        // Flushed while channel 14 is still open, since the file is read back through channel 3.
        w.flush();
        fortio::channels().close(14);
    }
    auto& f = fortio::channels().open_text(3, "POLY.CNT", fortio::Status::Old);
    std::vector<std::vector<double>> got;  // per line: value, code, then x, y of each point
    store::PolygonHeader h;
    while (store::read_polygon_header(f, h) == store::PolygonRead::Read) {
        got.push_back({h.first, h.code});
        for (int k = 0; k < h.points; ++k) {
            double x = 0, y = 0;
            ASSERT_EQ(store::read_polygon_values(f, {&x, &y}), store::PolygonRead::Read);
            got.back().insert(got.back().end(), {x, y});
        }
    }
    // The coordinates are exact at three decimals, so plain equality holds after the trip through
    // text.
    EXPECT_EQ(got, (std::vector<std::vector<double>>{{130.25, 0, 5001.25, 8000.5, 5002.5, 8001, 5003.75, 7999.125},
                                                     {140, 0, 5001.25, 8000.5, 5002.5, 8001}}));
    // Ten columns of value, three for each 0, seven for the count and the CR LF make 25
    // characters.
    EXPECT_EQ(fortio::read_all_text("POLY.CNT").substr(0, 25), "    130.25  0  0      3\r\n");
}

}  // namespace
