// Triangle files for tests and benchmarks: 76-byte records of a rock code
// and three world vertices, written through the triangle record codec.
//
//   std::vector<sections::TriangleRec> t = support::box_solid(7, {0, 0, 0}, {10, 20, 30});
//   support::write_triangles("ORE.TRI", t);
//
// box_solid gives the 12 triangles of an axis-aligned box; star_solid a
// closed surface around a centre, radii drawn per vertex of a latitude and
// longitude mesh, so that every plane through it cuts closed outlines.
#pragma once

#include <array>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sections/triangle_cut.hpp"

namespace support {

inline void write_triangles(const std::string& path, const std::vector<sections::TriangleRec>& tris) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::array<std::byte, sections::TriangleRec::kSize> buf{};
    for (const auto& t : tris) {
        fortio::layout::encode(t, buf);
        out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
    }
}

inline sections::TriangleRec triangle(std::int32_t code, geom::Point3 a, geom::Point3 b, geom::Point3 c) {
    return sections::TriangleRec{code, a, b, c};
}

inline std::vector<sections::TriangleRec> box_solid(std::int32_t code, geom::Point3 lo, geom::Point3 hi) {
    // Corner k: bit 0 x, bit 1 y, bit 2 z.
    const auto p = [&](int k) {
        return geom::Point3{(k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]};
    };
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    std::vector<sections::TriangleRec> out;
    for (const auto& f : faces) {
        out.push_back(triangle(code, p(f[0]), p(f[1]), p(f[2])));
        out.push_back(triangle(code, p(f[0]), p(f[2]), p(f[3])));
    }
    return out;
}

inline std::vector<sections::TriangleRec> star_solid(std::int32_t code, geom::Point3 centre, double radius, int nlat,
                                                     int nlon, std::mt19937& rng) {
    std::uniform_real_distribution<double> r(0.6 * radius, radius);
    const double pi = std::acos(-1.0);
    std::vector<std::vector<geom::Point3>> v(static_cast<std::size_t>(nlat + 1));
    for (int i = 0; i <= nlat; ++i) {
        const double th = pi * i / nlat;
        const int n = (i == 0 || i == nlat) ? 1 : nlon;
        for (int j = 0; j < n; ++j) {
            const double ph = 2 * pi * j / nlon, rr = r(rng);
            v[static_cast<std::size_t>(i)].push_back({centre[0] + rr * std::sin(th) * std::cos(ph),
                                                      centre[1] + rr * std::sin(th) * std::sin(ph),
                                                      centre[2] + rr * std::cos(th)});
        }
    }
    const auto at = [&](int i, int j) {
        const auto& ring = v[static_cast<std::size_t>(i)];
        return ring[static_cast<std::size_t>(ring.size() == 1 ? 0 : j % nlon)];
    };
    std::vector<sections::TriangleRec> out;
    for (int i = 0; i < nlat; ++i)
        for (int j = 0; j < nlon; ++j) {
            if (i > 0) out.push_back(triangle(code, at(i, j), at(i + 1, j), at(i, j + 1)));
            if (i + 1 < nlat) out.push_back(triangle(code, at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)));
        }
    return out;
}

}  // namespace support
