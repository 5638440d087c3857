// Free-format polygon files: the plan and section polygons of the rock
// model, read by the rock-model programs, the back-marking and the section
// plots.
//
// A polygon file is a sequence of polygons, each a header of four values
// (two reals whose meaning is the program's, the code and the point count)
// followed by one point per line (x and y, or x, y and z, 8-byte reals).
// Values are separated by blanks or commas; each read starts on a new line
// and continues onto following lines until it has all its values; whatever
// follows the last value on a line is ignored.
//
//   store::PolygonHeader h;
//   while (store::read_polygon_header(file, h) == store::PolygonRead::Read) {
//       for (int i = 0; i < h.points; ++i) store::read_polygon_values(file, {&x, &y});
//   }
#pragma once

#include <cstdint>
#include <initializer_list>

#include "fortio/format.hpp"

namespace fortio {
class TextFile;
}

namespace store {

enum class PolygonRead {
    Read,        // every value read
    End,         // the file ended before the first value
    Unreadable,  // a value that does not convert, a read failure, or the end within the values
};

// One read of the targets.
PolygonRead read_polygon_values(fortio::TextFile& file, std::initializer_list<fortio::Target> targets);

struct PolygonHeader {
    float first = 0, second = 0;  // elevations (plan) or distance and a spare value (section)
    float code = 0;
    std::int32_t points = 0;
};
PolygonRead read_polygon_header(fortio::TextFile& file, PolygonHeader& header);

// Reads and drops `n` point lines of `values` values each.
PolygonRead skip_polygon_points(fortio::TextFile& file, std::int32_t n, int values);

}  // namespace store
