// Two-dimensional point files for tests (NBRGD*.TMP and the other 12-byte
// point files): record p = point p, x, y and value.
//
//   support::write_points2d("NBRGDT07.TMP", {{5, 5, 310}, {15, 5, 312}});
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/record_layout.hpp"
#include "presort/point_files.hpp"

namespace support {

struct Point2d {
    float x = 0, y = 0, v = 0;
};

inline void write_points2d(const std::string& name, const std::vector<Point2d>& pts) {
    using presort::SurfacePointRec;
    std::vector<std::byte> bytes(pts.size() * SurfacePointRec::kSize);
    for (std::size_t i = 0; i < pts.size(); ++i)
        fortio::layout::encode(SurfacePointRec{pts[i].x, pts[i].y, pts[i].v},
                               fortio::Bytes(bytes).subspan(i * SurfacePointRec::kSize, SurfacePointRec::kSize));
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + name);
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + name);
}

}  // namespace support
