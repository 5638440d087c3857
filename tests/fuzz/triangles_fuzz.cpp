// Triangle files cut by a plane: any file gives at most two segments a
// whole record, finite wherever the triangles are, chained by the end
// index as the plain scan chains them; triangles written with the record
// codec read back unchanged; the section cut written as polygons reads back
// through the polygon file reader point for point.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fuzz.hpp"
#include "platform/stop.hpp"
#include "sections/triangle_cut.hpp"
#include "store/polygon_file.hpp"

namespace {

constexpr int kOut = 13;
constexpr std::size_t kMaxTriangles = 1000;  // the scan chaining compared grows with the square

bool finite(const geom::Point3& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }
// A finite coordinate can still overflow once two are subtracted or multiplied: 1e308 minus -1e308
// is infinity. The bound of 1e12 keeps such inputs out of the checks that expect finite segments.
// A NaN fails these comparisons too.
bool tame(const geom::Point3& p) {
    return std::fabs(p[0]) < 1e12 && std::fabs(p[1]) < 1e12 && std::fabs(p[2]) < 1e12;
}

// Order counts: chain k is held against chain k and point i against point i, with no tolerance, so
// both chainings must visit the segments alike.
bool same(const std::vector<sections::Chain>& a, const std::vector<sections::Chain>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].code != b[k].code || a[k].points.size() != b[k].points.size()) return false;
        for (std::size_t i = 0; i < a[k].points.size(); ++i)
            for (std::size_t j = 0; j < 3; ++j)
                if (!(a[k].points[i][j] == b[k].points[i][j]) &&
                    !(std::isnan(a[k].points[i][j]) && std::isnan(b[k].points[i][j])))
                    return false;
    }
    return true;
}

// Coordinates near a box of 100 units, or any bits.
double coord(fuzz::Input& in, bool raw) {
    if (raw) return in.f64();
    // Gives -125 to 125 in steps of 1/32, which doubles hold exactly (100 gives 3.125). The coarse
    // grid makes equal coordinates and corners lying right on the plane likely.
    return static_cast<double>(in.range(-4000, 4000)) / 32;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    const unsigned mode = in.byte();
    // The section line and its elevations.
    const double x1 = coord(in, false), y1 = coord(in, false), x2 = coord(in, false), y2 = coord(in, false);
    double za = coord(in, false), zb = coord(in, false);
    // Puts the lower elevation first; equal ones stay, so a section of no height is tried as well.
    if (za > zb) std::swap(za, zb);
    // Steps of 0.02 from 0 to 2; a draw of 5 gives 0.1.
    const float tol = static_cast<float>(in.range(0, 100)) / 50;
    std::string file;
    std::vector<sections::TriangleRec> written;
    // An odd mode takes the input bytes as the file itself, and `written` stays empty, so the
    // codec comparison below has nothing to compare.
    if (mode & 1) {
        file = std::string(in.rest().substr(0, kMaxTriangles * sections::TriangleRec::kSize + 75));
    } else {
        // Triangles through the codec, coordinates near the section or any.
        const bool raw = mode & 2;
        std::array<std::byte, sections::TriangleRec::kSize> buf{};
        while (in.size() >= 8 && written.size() < 400) {
            sections::TriangleRec t;
            t.code = static_cast<std::int32_t>(in.range(-5, 20));
            for (auto* p : {&t.a, &t.b, &t.c})
                for (double& v : *p) v = coord(in, raw);
            fortio::layout::encode(t, buf);
            file.append(reinterpret_cast<const char*>(buf.data()), buf.size());
            written.push_back(t);
        }
    }
    s.write("CUT.TRI", file);
    // Whole division: bytes of a last part record are not counted, and the segment limit below
    // allows nothing for them.
    const std::size_t records = file.size() / sections::TriangleRec::kSize;
    bool all_finite = true;
    for (std::size_t r = 0; r < records; ++r) {
        sections::TriangleRec t;
        fortio::layout::decode(
            fortio::CBytes(reinterpret_cast<const std::byte*>(file.data()) + r * sections::TriangleRec::kSize,
                           sections::TriangleRec::kSize),
            t);
        // One flag serves the whole file: a single wild corner switches off the finite check and
        // the polygon round trip for all its triangles.
        all_finite = all_finite && finite(t.a) && finite(t.b) && finite(t.c) && tame(t.a) && tame(t.b) && tame(t.c);
        // Coordinates are compared as bytes, so a NaN must keep its bits and -0 its sign.
        if (r < written.size())
            FUZZ_CHECK(t.code == written[r].code && std::memcmp(t.a.data(), written[r].a.data(), sizeof t.a) == 0 &&
                           std::memcmp(t.b.data(), written[r].b.data(), sizeof t.b) == 0 &&
                           std::memcmp(t.c.data(), written[r].c.data(), sizeof t.c) == 0,
                       "a triangle reads back differently");
    }
    try {
        std::vector<sections::Segment> segs;
        // The four corners go round the section rectangle: up at the first end, across the top,
        // down at the second end.
        FUZZ_CHECK(sections::cut_triangles("CUT.TRI", {x1, y1, za}, {x1, y1, zb}, {x2, y2, zb}, {x2, y2, za}, segs),
                   "a triangle file that exists does not open");
        FUZZ_CHECK(segs.size() <= 2 * records, "more segments than two a triangle");
        if (all_finite)
            for (const auto& g : segs) FUZZ_CHECK(finite(g.end1) && finite(g.end2), "a segment is not finite");
        const auto chains = sections::chain_segments(segs, tol);
        // The scan serves as the reference: both chainings get the same segments and tolerance,
        // and must agree even where coordinates are not finite.
        FUZZ_CHECK(same(chains, sections::chain_segments_scan(segs, tol)), "the indexed chaining differs from the scan");
        std::size_t points = 0;
        for (const auto& c : chains) points += c.points.size();
        // A segment has two ends, so 10 segments can give 20 points at the most, and fewer once
        // ends are joined.
        FUZZ_CHECK(points <= 2 * segs.size(), "chains hold more points than their segments");

        if (!all_finite) return 0;
        // The section form written and read back as a polygon file.
        fortio::channels().open_text(kOut, "CUT.PLY", fortio::Status::Replace);
        sections::DOTRIANGINT(kOut, x1, y1, za, x2, y2, zb, "CUT.TRI");
        // Closed before the file is opened again on the same channel for reading.
        fortio::channels().close(kOut);
        // DOTRIANGINT is given no tolerance, so its file is compared with chains made at 0.1, not
        // at the random `tol` above.
        const auto with_tol = sections::chain_segments(segs, 0.1f);
        auto& f = fortio::channels().open_text(kOut, "CUT.PLY", fortio::Status::Old);
        for (const auto& c : with_tol) {
            store::PolygonHeader h;
            FUZZ_CHECK(store::read_polygon_header(f, h) == store::PolygonRead::Read, "a polyline header does not read");
            // The header holds the code as a float, so the expected code is rounded the same way:
            // 16777217 becomes 16777216 on both sides.
            FUZZ_CHECK(h.first == 1 && h.second == 0 && h.code == static_cast<float>(c.code) &&
                           h.points == static_cast<std::int32_t>(c.points.size()),
                       "a polyline header reads back differently");
            for (const auto& p : c.points) {
                double x = 0, y = 0, z = 0;
                FUZZ_CHECK(store::read_polygon_values(f, {&x, &y, &z}) == store::PolygonRead::Read,
                           "a polyline point does not read");
                // Exact equality: the text must carry enough digits to give back the same double.
                FUZZ_CHECK(x == p[0] && y == p[1] && z == p[2], "a polyline point reads back differently");
            }
        }
        // After the last chain one more header read must meet the end of the file, which catches
        // extra polylines.
        store::PolygonHeader h;
        FUZZ_CHECK(store::read_polygon_header(f, h) == store::PolygonRead::End, "more polylines than chains");
    } catch (const platform::ProgramStop&) {
    }
    // Also reached after a program stop, which may leave a channel open; the next input runs in
    // the same process and needs it free.
    fortio::channels().close_all();
    return 0;
}
