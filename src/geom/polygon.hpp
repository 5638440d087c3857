// A closed polygon in the plane and the point-in-polygon test against it.
//
// Vertices are added one by one (8-byte reals); `close` drops a closing
// vertex equal to the first and closes the ring. INPOLY counts crossings of
// a ray towards -x: horizontal edges never count, and an edge spans its
// upper end but not its lower one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace geom {

class Polygon {
public:
    static constexpr std::int32_t kMaxVertices = 20000;

    Polygon();

    // Forgets every vertex.
    void clear();
    // Adds a vertex; false (nothing added) when kMaxVertices are held.
    bool add(double x, double y);
    // Ends the polygon. False, with the polygon cleared, when fewer than
    // three vertices are left once a closing repeat of the first is dropped.
    // The box (minimum x, maximum x, minimum y, maximum y) spans every vertex
    // added.
    bool close(std::array<double, 4>& box);

    // True when (x, y) lies inside, and always true for an empty polygon.
    bool INPOLY(float x, float y) const;

    std::int32_t vertices() const { return n_; }
    double vertex_x(std::int32_t i) const { return x_[static_cast<std::size_t>(i - 1)]; }
    double vertex_y(std::int32_t i) const { return y_[static_cast<std::size_t>(i - 1)]; }

private:
    std::int32_t n_ = 0;      // vertices of the closed polygon
    std::int32_t added_ = 0;  // vertices added since clear
    std::vector<double> x_, y_;  // room for the vertices and the closing copy
    double xmin_ = 0, xmax_ = 0, ymin_ = 0, ymax_ = 0;
};

}  // namespace geom
