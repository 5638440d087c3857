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

    // The two halves of INPOLY for callers that test many points of one
    // line y: in_box is its box test; crossings appends the crossing
    // abscissae of the edges counted at height y, each exactly as INPOLY
    // computes it, in edge order. A point of that line passing in_box is
    // inside when an odd number of the crossings lie strictly left of x.
    bool in_box(float x, float y) const {
        const double px = x, py = y;
        return !(px < xmin_ || px > xmax_ || py < ymin_ || py > ymax_);
    }
    void crossings(float y, std::vector<float>& out) const;
    // The crossing of edge i (vertex i to i + 1, 1-based) at height y when
    // the edge is counted there, as INPOLY computes it.
    bool crossing(std::int32_t i, float y, float& xc) const {
        const double py = y;
        const double xi = x_[static_cast<std::size_t>(i - 1)], yi = y_[static_cast<std::size_t>(i - 1)];
        const double xj = x_[static_cast<std::size_t>(i)], yj = y_[static_cast<std::size_t>(i)];
        if (yj == yi) return false;  // horizontal edges never count
        // Half-open span: the upper end belongs to the edge, the lower not.
        if (!((yi < py && py <= yj) || (yj < py && py <= yi))) return false;
        xc = static_cast<float>(xi + (xj - xi) * (py - yi) / (yj - yi));
        return true;
    }
    // The box of the closed polygon: minimum x, maximum x, minimum y, maximum y.
    std::array<double, 4> box() const { return {xmin_, xmax_, ymin_, ymax_}; }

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
