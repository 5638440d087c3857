// Polygon limit files: any file either reads as a polygon whose box holds
// its vertices or is refused; vertices written at full precision read back
// exactly (no rotation, no origin shift).
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fuzz.hpp"
#include "platform/stop.hpp"
#include "store/polygon.hpp"

namespace {

constexpr int kChannel = 8;

// The box is ordered least x, greatest x, least y, greatest y. INPOLY is called at its centre only
// to see that it returns, as the centre of a bent polygon may lie outside it. Each half is taken
// before the sum so that two very large floats do not overflow to infinity.
void check_read(const store::PolygonStore& poly, const std::array<float, 4>& box) {
    FUZZ_CHECK(poly.vertices() >= 3 && poly.vertices() <= store::PolygonStore::kMaxVertices, "vertex count");
    for (float b : box) FUZZ_CHECK(std::isfinite(b), "polygon box not finite");
    FUZZ_CHECK(box[0] <= box[1] && box[2] <= box[3], "polygon box upside down");
    (void)poly.INPOLY(0.5f * box[0] + 0.5f * box[1], 0.5f * box[2] + 0.5f * box[3]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    const unsigned mode = in.byte();
    store::PolygonStore poly;
    std::string title;
    std::int32_t status = -1;
    std::array<float, 4> box{};
    try {
        // Odd first bytes read an arbitrary file, where both a polygon and a refusal are right;
        // even ones write a polygon whose outcome is known beforehand.
        if (mode & 1) {
            // Any file, any origin and rotation.
            const double ox = static_cast<double>(in.range(-1000000, 1000000));
            const double oy = static_cast<double>(in.range(-1000000, 1000000));
            const auto rot = static_cast<float>(in.range(-720, 720));
            s.write("ANY.PLY", in.rest());
            poly.RDPOLY(kChannel, "ANY.PLY", ox, oy, rot, title, status, box);
            FUZZ_CHECK(status == store::PolygonStore::Unreadable || status == store::PolygonStore::Read, "status");
            if (status == store::PolygonStore::Read) check_read(poly, box);
        } else {
            // Vertices of map size written in full and read back.
            std::vector<std::pair<double, double>> v;
            // The title line comes first, and the vertices follow one to a line.
            std::string text = "Fuzz polygon\r\n";
            // Each vertex takes two doubles, 16 bytes, so a shorter remainder is left unused.
            while (in.size() >= 16 && v.size() < 500) {
                double x = in.f64(), y = in.f64();
                // Brings any double to map size: infinity and not-a-number become 1, and larger
                // values keep their sign and the remainder by 1e7, so 2.5e7 becomes 5e6. Without
                // this a vertex could be rightly refused and the checks below would fail.
                if (!std::isfinite(x) || std::fabs(x) > 1e7) x = std::fmod(std::isfinite(x) ? x : 1, 1e7);
                if (!std::isfinite(y) || std::fabs(y) > 1e7) y = std::fmod(std::isfinite(y) ? y : 1, 1e7);
                v.emplace_back(x, y);
                char buf[64];
                // Called without a precision, to_chars writes the shortest text that reads back as
                // the same double, which the exact comparison below relies on. Such text takes at
                // most 24 characters, so the buffer cannot run out.
                auto r = std::to_chars(buf, buf + sizeof buf, x);
                text.append(buf, r.ptr).push_back(' ');
                r = std::to_chars(buf, buf + sizeof buf, y);
                text.append(buf, r.ptr).append("\r\n");
            }
            s.write("RT.PLY", text);
            poly.RDPOLY(kChannel, "RT.PLY", 0.0, 0.0, 0.0f, title, status, box);
            // The reader drops a last vertex that repeats the first, so the list wanted drops it
            // too, once. A, B, C, A leaves three vertices and reads; A, B, A leaves two and must
            // be refused.
            if (v.size() >= 2 && v.back() == v.front()) v.pop_back();
            if (v.size() < 3) {
                FUZZ_CHECK(status == store::PolygonStore::Unreadable, "fewer than three vertices read as a polygon");
                return 0;
            }
            FUZZ_CHECK(status == store::PolygonStore::Read, "a written polygon does not read");
            check_read(poly, box);
            FUZZ_CHECK(static_cast<std::size_t>(poly.vertices()) == v.size(), "vertex count differs");
            for (std::size_t i = 0; i < v.size(); ++i) {
                // The store numbers its vertices from 1, the list from 0. Equality is exact
                // because the origin and rotation given are zero.
                const auto n = static_cast<std::int32_t>(i + 1);
                FUZZ_CHECK(poly.vertex_x(n) == v[i].first && poly.vertex_y(n) == v[i].second,
                           "vertex " + std::to_string(n) + " reads back differently");
            }
        }
    } catch (const platform::ProgramStop&) {
    }
    fortio::channels().close_all();
    return 0;
}
