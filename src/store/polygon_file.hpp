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

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// fortio::list_read of the file's next lines into the targets, with the
// same values, lines read and errors; a line of plain decimal numbers for
// up to three 8-byte targets is read without the general scanner. `any`
// (when given) is set once a line with something on it was read.
void list_read_lines(fortio::TextFile& file, std::initializer_list<fortio::Target> targets, bool* any = nullptr);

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

// A whole digitized polyline file in memory: the contours, pit outlines and
// rock polygons that the contour writer and the digitizer write, each a
// header (V1, V2, V3 and the count) and its points (x and y, 8-byte reals),
// polylines of any length one after another.
//
//   store::PolylineSet set;
//   const store::PolylineLoad got = store::read_polylines(file, "POLY.PIT", set);
//   if (got.end != store::PolylineEnd::End) ... got.where() ...
//   for (std::size_t i = 0; i < set.size(); ++i) use(set.headers[i].first, set.xs(i), set.ys(i));
struct PolylineSet {
    std::vector<PolygonHeader> headers;  // as read; a count below 0 reads no points
    std::vector<std::size_t> starts = {0};  // first point of each polyline, and one past the last
    std::vector<double> x, y;

    std::size_t size() const { return headers.size(); }
    std::span<const double> xs(std::size_t i) const { return std::span<const double>(x).subspan(starts[i], count(i)); }
    std::span<const double> ys(std::size_t i) const { return std::span<const double>(y).subspan(starts[i], count(i)); }
    std::size_t count(std::size_t i) const { return starts[i + 1] - starts[i]; }
    void clear();
};

// How the reading of a polyline file ended.
enum class PolylineEnd {
    End,     // at the end of the file, after a whole polyline or none
    Header,  // a header that does not read, or the file ending within one
    Points,  // a point that does not read, or the file ending within the points
};
struct PolylineLoad {
    PolylineEnd end = PolylineEnd::End;
    std::string file;        // the name the caller gave
    std::int64_t line = 0;   // the line the failed read stopped on (the last line at the end of the file)
    bool cut_short = false;  // Points: the file ended before the next point began
    // "POLY.PIT, line 12"
    std::string where() const;
};

// Reads every polyline from where `file` stands to its end into `set`
// (emptied first). When a read fails, `set` holds the polylines read whole
// before it, and the answer says where; `name` is the file as messages
// name it.
PolylineLoad read_polylines(fortio::TextFile& file, std::string_view name, PolylineSet& set);

}  // namespace store
