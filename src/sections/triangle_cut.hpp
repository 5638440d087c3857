// A triangle file cut by a plane rectangle, the cut written as polylines.
//
// Every triangle of the file is intersected with the rectangle's two
// triangles (split on the diagonal P1-P3); the segments found are chained,
// code by code, into polylines and each polyline is written as one record
// on a text channel the caller has opened. Two forms:
//
//   section form: a vertical rectangle on a section line between two
//     elevations, join tolerance 0.1, records "1 0 code n" then n lines
//     "x y z";
//   level form: the model grid's area at one elevation, the caller's join
//     tolerance, records "zlo zhi code n" (the vertical range the caller
//     gives the polygons) then n lines "x y".
//
// Coordinates are world coordinates. A triangle file that cannot be opened
// ends the run after an error box, with nothing written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fortio/record_layout.hpp"
#include "geom/tritri.hpp"

namespace sections {

// One record of a triangle file: 76 bytes, a rock code and three vertices.
struct TriangleRec {
    static constexpr std::size_t kSize = 76;
    std::int32_t code = 0;
    geom::Point3 a{}, b{}, c{};
};
template <class R, class F>
    requires fortio::layout::same_record<R, TriangleRec>
void visit_fields(R& r, F&& f) {
    f(0, r.code);
    for (std::size_t k = 0; k < 3; ++k) {
        f(4 + 8 * k, r.a[k]);
        f(28 + 8 * k, r.b[k]);
        f(52 + 8 * k, r.c[k]);
    }
}

// A segment of the cut: the code of its triangle and its two ends.
struct Segment {
    std::int32_t code = 0;
    geom::Point3 end1{}, end2{};
};

// A finished chain: its code and points in order.
struct Chain {
    std::int32_t code = 0;
    std::vector<geom::Point3> points;
};

// Highest buffer index of a chain's points either way from its first
// segment (points 1 and 2).
inline constexpr int kChainReach = 9999;

// The segments of the triangles of `file` with the rectangle P1..P4, in the
// order found: per triangle, the cut with (P1, P2, P3), then with (P1, P3,
// P4). False when the file cannot be opened (nothing read).
bool cut_triangles(std::string_view file, const geom::Point3& P1, const geom::Point3& P2, const geom::Point3& P3,
                   const geom::Point3& P4, std::vector<Segment>& segments);

// Chains the segments: a chain starts at the lowest-numbered free segment
// and takes, again and again, the lowest-numbered free segment of its code
// that matches one of its two ends (end to end 1, end to end 2, start to
// end 1, start to end 2: the first that holds decides; a match is every
// coordinate differing by less than `tol`), until none is left or the
// chain reaches kChainReach points either way. Segment ends are found
// through an index of the ends sorted by x, so the work does not grow with
// the square of the number of segments.
std::vector<Chain> chain_segments(const std::vector<Segment>& segments, float tol);

// The same chaining as a scan of the segment list from the chain's first
// segment, restarted after every join: the plain form, for comparison.
std::vector<Chain> chain_segments_scan(const std::vector<Segment>& segments, float tol);

// Section form: the rectangle (X1, Y1, ZA), (X1, Y1, ZB), (X2, Y2, ZB),
// (X2, Y2, ZA), tolerance 0.1.
void DOTRIANGINT(int channel, double X1, double Y1, double ZA, double X2, double Y2, double ZB,
                 std::string_view triangle_file);

// Level form: the grid-local rectangle (0, 0), (0, yext), (xext, yext),
// (xext, 0) in world coordinates at elevation `elev`; each record's header
// carries `zlo` and `zhi`.
void DOTRIANGINT(float tol, float elev, int channel, float xext, float yext, double origin_east,
                 double origin_north, float rotation, std::string_view triangle_file, float zlo, float zhi);

// Whether the triangle file can be opened for reading.
bool triangle_file_readable(std::string_view triangle_file);

// The error box and the end of the run for a triangle file that cannot be
// opened.
[[noreturn]] void unreadable_triangle_file(std::string_view triangle_file);

}  // namespace sections
