// Polygon limit: one closed polygon read from a text file into local grid
// coordinates (RDPOLY) and the point-in-polygon test against it (INPOLY).
//
// Polygon file: line 1 a title (64 characters); each further line one
// vertex, X and Y in world coordinates in free format; a closing vertex equal
// to the first is dropped; at most 20,000 vertices.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

class PolygonStore {
public:
    static constexpr std::int32_t kMaxVertices = 20000;

    enum Status : std::int32_t {
        Missing = 0,     // no such file: nothing read
        Unreadable = 1,  // open or read failure, too many or too few vertices
        Read = 2,        // the polygon was read
    };

    PolygonStore();

    // Reads the polygon file `name` on `channel`, turning the vertices into
    // local coordinates by the project origin and rotation (degrees). Returns
    // the title (64 characters), the status and the box in local coordinates
    // (minimum x, maximum x, minimum y, maximum y; set only when read). The
    // file is closed on every path.
    void RDPOLY(std::int32_t channel, std::string_view name, double origin_x, double origin_y, float rotation,
                std::string& title, std::int32_t& status, std::array<float, 4>& box);

    // True when (x, y) (local coordinates) lies inside the stored polygon,
    // and always true when none is stored.
    bool INPOLY(float x, float y) const;

    std::int32_t vertices() const { return n_; }
    double vertex_x(std::int32_t i) const { return x_[static_cast<std::size_t>(i - 1)]; }
    double vertex_y(std::int32_t i) const { return y_[static_cast<std::size_t>(i - 1)]; }

private:
    std::int32_t n_ = 0;
    std::vector<double> x_, y_;  // room for the vertices and the closing copy
    double xmin_ = 0, xmax_ = 0, ymin_ = 0, ymax_ = 0;
};

// The program's polygon store, shared by the free RDPOLY / INPOLY.
PolygonStore& polygon_store();

inline void RDPOLY(std::int32_t channel, std::string_view name, double origin_x, double origin_y, float rotation,
                   std::string& title, std::int32_t& status, std::array<float, 4>& box) {
    polygon_store().RDPOLY(channel, name, origin_x, origin_y, rotation, title, status, box);
}
inline bool INPOLY(float x, float y) { return polygon_store().INPOLY(x, y); }

}  // namespace frame
