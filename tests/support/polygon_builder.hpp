// Polygon files of the rock-model programs, and random polygons.
//
//   support::PolygonText t;
//   t.polygon(130, 110, 7, 4).point(1000, 2000).point(1030, 2000).point(1030, 2020).point(1000, 2020);
//   t.write("ROCK.PLY");                     // CRLF line ends
//   t.contour(1250, {{1000, 2000}, {1030, 2010}});   // header 1250 0 0 2, then the points
//   auto ring = support::star_polygon(rng, 2000, 100, 100, 20, 90);
#pragma once

#include <array>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace support {

class PolygonText {
public:
    // A header: two reals, the code and the point count, as a program writes them.
    PolygonText& polygon(double first, double second, double code, long n) {
        return line(num(first) + " " + num(second) + " " + num(code) + " " + std::to_string(n));
    }
    // A polyline of a contour file: its value, 0, 0 and the count, then its points.
    PolygonText& contour(double value, const std::vector<std::array<double, 2>>& points) {
        polygon(value, 0, 0, static_cast<long>(points.size()));
        for (const auto& p : points) point(p[0], p[1]);
        return *this;
    }
    PolygonText& point(double x, double y) { return line(num(x) + "," + num(y)); }
    PolygonText& point(double x, double y, double z) { return line(num(x) + " " + num(y) + " " + num(z)); }
    PolygonText& line(const std::string& text) {
        text_ += text + "\r\n";
        return *this;
    }
    const std::string& text() const { return text_; }
    void write(const std::string& file) const { std::ofstream(file, std::ios::binary) << text_; }

private:
    static std::string num(double v) {
        std::ostringstream s;
        s.precision(17);
        s << v;
        return s.str();
    }
    std::string text_;
};

// A star-shaped ring of n vertices around (cx, cy), radii between rmin and
// rmax. With `grid` > 0 every third vertex is put on a multiple of grid / 2
// (block centres and edges), so that centres fall on vertices and edges.
inline std::vector<std::array<double, 2>> star_polygon(std::mt19937& rng, int n, double cx, double cy, double rmin,
                                                       double rmax, double grid = 0) {
    std::uniform_real_distribution<double> radius(rmin, rmax);
    std::vector<std::array<double, 2>> ring;
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n, r = radius(rng);
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (grid > 0 && i % 3 == 0) {
            x = std::round(x / (grid / 2)) * (grid / 2);
            y = std::round(y / (grid / 2)) * (grid / 2);
        }
        ring.push_back({x, y});
    }
    return ring;
}

}  // namespace support
