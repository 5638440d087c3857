// The plan polygon set of the back-marking: polygons of a free-format file,
// each an outline in plan, an elevation band and a rock code, and the
// question which polygon holds a point.
//
//   PlanPolygons set;
//   set.load(file, "POLY.RKP", origin_e, origin_n, origin_z, m);   // may stop the run
//   set.list(report);
//   const int row = set.query(x, y, z);   // 0: none, else the last row holding it
//
// Rows are numbered from 1 in file order; polygons of fewer than three
// points take no row. The outline points are kept with the table; a uniform
// grid over the polygons' boxes gives the few rows that can hold a point,
// tested from the last row back so that the first hit is the answer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "fortio/files.hpp"
#include "geom/polygon.hpp"
#include "geom/rotation.hpp"

namespace aramrk {

class PlanPolygons {
public:
    struct Row {
        std::int32_t RECSTART = 0;  // first point (1-based) among all points kept
        std::int32_t NPTS = 0;
        std::int32_t RCODE = 0;
        float EMIN = 0, EMAX = 0;   // band, less the origin elevation
        float XMIN = 0, XMAX = 0, YMIN = 0, YMAX = 0;
    };

    // Reads every polygon of the open file (named `name` in messages): the
    // points turned local by XFORM3 with the origin and matrix. Stops the
    // run (platform::ProgramStop) on an abort asked for between polygons,
    // a polygon of more than 20,000 points, a rock code whose whole number
    // is beyond the 4-byte integers, and a value that cannot be read or a
    // point list cut short.
    void load(fortio::TextFile& file, std::string_view name, double ox, double oy, double oz, const geom::Mat3& m);
    // The table as the report lists it.
    void list(fortio::TextFile& report) const;

    // The last row that holds the local point, 0 when none does.
    int query(double x, double y, double z);
    // The same by testing every row in order.
    int query_every_row(double x, double y, double z);

    const std::vector<Row>& rows() const { return rows_; }

private:
    bool holds(int row, double x, double y, double z);
    void build_index();

    std::vector<Row> rows_;
    std::vector<double> px_, py_;
    geom::Polygon work_;
    // The index: cells of a uniform grid over all boxes, each listing the
    // rows whose box meets it, in row order.
    int gx_ = 0, gy_ = 0;
    double x0_ = 0, y0_ = 0, cw_ = 1, ch_ = 1;
    std::vector<std::int32_t> cell_start_, cell_rows_;
};

}  // namespace aramrk
