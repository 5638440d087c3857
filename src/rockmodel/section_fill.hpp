// Filling the blocks of a polygon digitized on a vertical section.
//
// The section line comes from the polygon's own points: snapped north-south
// when its plan extent in y is more than 50 times that in x, east-west in
// the opposite case, otherwise from the westmost to the eastmost point. In
// the section frame (sections/sections.hpp) with origin (P1, ZMIN) each
// vertex becomes (u, w): distance along the line and height above ZMIN. A
// block takes the code when its centre is not air, lies along the line
// (0 <= u <= LEN), within the influence distance of the plane (|v| <= D)
// and inside the polygon by INPOLYDPPN. With the closest-section rule a
// block keeps the code of the nearest section so far: a later one takes it
// only while its distance is below the stored distance plus the tolerance,
// and stores its own.
//
// SectionPolygon::apply gives the same result as the literal test of every
// centre, faster: on one level the height w is fixed, so the crossings of
// the edges counted there are found once, as INPOLYDPPN finds them, sorted,
// and each centre's count is taken by binary search after its box test.
#pragma once

#include <span>
#include <vector>

#include "rockmodel/model.hpp"
#include "rockmodel/plan_fill.hpp"
#include "sections/section_frame.hpp"
#include "store/project.hpp"

namespace rockmodel {

struct SectionRule {
    float code = 0;
    bool closest = false;  // the closest-section rule, distances in the second rows
    float tolerance = 0;
};

class SectionPolygon {
public:
    // Sets the polygon up from its n points in local coordinates (x and y
    // snapped onto the section line in place) and the influence distance:
    // the section line, the frame, the vertices on the section, the
    // vertical window ltop..lbot and the plan window.
    void setup(std::span<double> xp, std::span<double> yp, std::span<const double> zp, float distance,
               const store::Project& p);

    // True when (u, w) lies inside the polygon on the section.
    bool INPOLYDPPN(double u, double w) const;

    // Fills the blocks of `level` in the window's rows (and keeps the
    // distances in `dist` with the closest-section rule).
    void apply(int level, WindowRows& rows, WindowRows* dist, const SectionRule& rule, const store::Project& p);
    // The same by the literal test of every centre.
    void apply_literal(int level, WindowRows& rows, WindowRows* dist, const SectionRule& rule,
                       const store::Project& p) const;

    int ltop() const { return ltop_; }
    int lbot() const { return lbot_; }
    const BlockWindow& window() const { return window_; }
    double length() const { return len_; }
    double angle() const { return ang_; }
    // Ends of the section line in plan.
    double p1x() const { return p1x_; }
    double p1y() const { return p1y_; }
    double p2x() const { return p2x_; }
    double p2y() const { return p2y_; }

private:
    template <class Inside>
    void fill(int level, WindowRows& rows, WindowRows* dist, const SectionRule& rule, const store::Project& p,
              Inside&& inside) const;

    std::vector<double> u_, w_;  // vertices on the section, the first repeated behind the last
    double len_ = 0, height_ = 0, ang_ = 0;
    double p1x_ = 0, p1y_ = 0, p2x_ = 0, p2y_ = 0;
    float zmin_ = 0, distance_ = 0;
    sections::Matrix r_{}, rinv_{};
    int ltop_ = 1, lbot_ = 1;
    BlockWindow window_;
    std::vector<double> cross_;  // work: sorted crossings at one height
};

// The plan window of the band of half-width d about the segment (x1, y1) to
// (x2, y2) at angle `ang`.
void GETRC_PN(float d, double ang, float x1, float y1, float x2, float y2, float xsize, float ysize, int ncol,
              int nrow, int& ic1, int& ic2, int& ir1, int& ir2);

}  // namespace rockmodel
