// Polygon limit: one closed polygon read from a text file into local grid
// coordinates (RDPOLY) and the point-in-polygon test against it (INPOLY,
// geom/polygon.hpp).
//
// Polygon file: line 1 a title (64 characters); each further line one
// vertex, X and Y in world coordinates in free format; a closing vertex equal
// to the first is dropped; at most 20,000 vertices.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "geom/polygon.hpp"

namespace store {

class PolygonStore {
public:
    static constexpr std::int32_t kMaxVertices = geom::Polygon::kMaxVertices;

    enum Status : std::int32_t {
        Missing = 0,     // no such file: nothing read
        Unreadable = 1,  // open or read failure, too many or too few vertices, a vertex
                         // beyond the range of 4-byte reals
        Read = 2,        // the polygon was read
    };

    // Reads the polygon file `name` on `channel`, turning the vertices into
    // local coordinates by the project origin and rotation (degrees). Returns
    // the title (64 characters), the status and the box in local coordinates
    // (minimum x, maximum x, minimum y, maximum y; set only when read). The
    // file is closed on every path.
    void RDPOLY(std::int32_t channel, std::string_view name, double origin_x, double origin_y, float rotation,
                std::string& title, std::int32_t& status, std::array<float, 4>& box);

    // Stores the polygon of vertices (x[i], y[i]), already in local
    // coordinates, without a file: programs that read their own polygon
    // files fill the store this way. False, with nothing stored, when fewer
    // than three vertices are left once a closing repeat of the first is
    // dropped or when there are more than kMaxVertices; else `box` receives
    // the box (minimum x, maximum x, minimum y, maximum y).
    bool set_local(std::span<const double> x, std::span<const double> y, std::array<double, 4>& box);

    // True when (x, y) (local coordinates) lies inside the stored polygon,
    // and always true when none is stored.
    bool INPOLY(float x, float y) const { return polygon_.INPOLY(x, y); }

    std::int32_t vertices() const { return polygon_.vertices(); }
    double vertex_x(std::int32_t i) const { return polygon_.vertex_x(i); }
    double vertex_y(std::int32_t i) const { return polygon_.vertex_y(i); }
    // The stored polygon, for tests of many points along one line.
    const geom::Polygon& polygon() const { return polygon_; }

private:
    geom::Polygon polygon_;
};

// The program's polygon store, shared by the free RDPOLY / INPOLY.
PolygonStore& polygon_store();

inline void RDPOLY(std::int32_t channel, std::string_view name, double origin_x, double origin_y, float rotation,
                   std::string& title, std::int32_t& status, std::array<float, 4>& box) {
    polygon_store().RDPOLY(channel, name, origin_x, origin_y, rotation, title, status, box);
}
inline bool INPOLY(float x, float y) { return polygon_store().INPOLY(x, y); }

}  // namespace store
