// Reads of the free-format polygon files: values over lines, the end of the
// file told apart from a value that does not read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fortio/channels.hpp"
#include "store/polygon_file.hpp"
#include "support/scratch_dir.hpp"

namespace {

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
        std::ofstream("P.TXT", std::ios::binary) << k.text;
        auto& file = fortio::channels().open_text(3, "P.TXT", fortio::Status::Old);
        store::PolygonHeader h;
        EXPECT_EQ(store::read_polygon_header(file, h), k.header) << k.what;
        if (k.header == store::PolygonRead::Read) {
            EXPECT_EQ(h.first, 1.0f);
            EXPECT_EQ(h.code, 3.0f);
            EXPECT_EQ(h.points, 4);
        }
        double x = 0, y = 0;
        EXPECT_EQ(store::read_polygon_values(file, {&x, &y}), k.point) << k.what;
        if (k.point == store::PolygonRead::Read) {
            EXPECT_EQ(x, 5.0) << k.what;
            EXPECT_EQ(y, 6.0) << k.what;
        }
        fortio::channels().close_quietly(3);
    }
}

}  // namespace
