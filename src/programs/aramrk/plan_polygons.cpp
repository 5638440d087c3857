#include "programs/aramrk/plan_polygons.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "frame/run.hpp"
#include "platform/stop.hpp"
#include "store/polygon_file.hpp"

namespace aramrk {

namespace {

constexpr std::int32_t kMaxPoints = geom::Polygon::kMaxVertices;

[[noreturn]] void unreadable(std::size_t polygon, std::string_view name) {
    platform::stop_with_error("ERROR: Cannot read polygon " + std::to_string(polygon) + " in " + std::string(name));
}

// The polygon's code as the whole number it stands for (the code plus
// one half, cut toward zero), or a stop when a 4-byte integer cannot hold it.
std::int32_t rock_code(float code, std::size_t polygon, std::string_view name) {
    const float whole = std::trunc(code + 0.5f);
    if (whole >= -2147483648.0f && whole < 2147483648.0f) return static_cast<std::int32_t>(whole);
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, code).ptr;
    platform::stop_with_error("ERROR: Rock code " + std::string(text, end) + " of polygon " + std::to_string(polygon) +
                              " in " + std::string(name) + " is not a whole number from -2147483648 to 2147483647");
}

// Cell of a coordinate along one axis of the index: monotone in v.
int cell(double v, double origin, double size, int cells) {
    const double c = std::floor((v - origin) / size);
    if (!(c > 0.0)) return 0;
    return c >= static_cast<double>(cells - 1) ? cells - 1 : static_cast<int>(c);
}

}  // namespace

void PlanPolygons::load(fortio::TextFile& file, std::string_view name, double ox, double oy, double oz,
                        const geom::Mat3& m) {
    rows_.clear();
    px_.clear();
    py_.clear();
    std::size_t polygon = 0;  // polygons of the file, kept or not
    for (;;) {
        store::PolygonHeader h;
        ++polygon;
        const store::PolygonRead head = store::read_polygon_header(file, h);
        if (head == store::PolygonRead::End) break;
        if (head == store::PolygonRead::Unreadable) unreadable(polygon, name);
        const float a = static_cast<float>(static_cast<double>(h.first) - oz);
        const float b = static_cast<float>(static_cast<double>(h.second) - oz);
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        if (h.points < 3) {
            if (store::skip_polygon_points(file, h.points, 2) != store::PolygonRead::Read) unreadable(polygon, name);
            continue;
        }
        if (h.points > kMaxPoints) platform::stop_with_error("ERROR: Maximum points per polygon exceeded");
        Row r;
        r.RECSTART = static_cast<std::int32_t>(px_.size()) + 1;
        r.RCODE = rock_code(h.code, polygon, name);
        r.NPTS = h.points;
        r.EMIN = std::min(a, b);
        r.EMAX = std::max(a, b);
        double xmin = 1.0e30, xmax = -1.0e30, ymin = 1.0e30, ymax = -1.0e30;
        for (std::int32_t k = 0; k < h.points; ++k) {
            double x = 0, y = 0, z = 0;
            if (store::read_polygon_values(file, {&x, &y}) != store::PolygonRead::Read) unreadable(polygon, name);
            geom::XFORM3(ox, oy, 0.0, m, x, y, z);
            // The limits are 4-byte reals: a point beyond their range is
            // as unreadable as a word.
            if (!std::isfinite(static_cast<float>(x)) || !std::isfinite(static_cast<float>(y))) unreadable(polygon, name);
            px_.push_back(x);
            py_.push_back(y);
            xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            ymin = std::min(ymin, y), ymax = std::max(ymax, y);
        }
        r.XMIN = static_cast<float>(xmin), r.XMAX = static_cast<float>(xmax);
        r.YMIN = static_cast<float>(ymin), r.YMAX = static_cast<float>(ymax);
        rows_.push_back(r);
    }
    build_index();
}

void PlanPolygons::list(fortio::TextFile& report) const {
    report.write_line(fortio::FreeLine().text(" POLYGON LIMITS XMIN/XMAX/YMIN/YMAX,BOT/TOP/RCODE").str());
    int n = 0;
    for (const Row& r : rows_) {
        std::string line = fortio::fmt_i(++n, 6);
        for (float v : {r.XMIN, r.XMAX, r.YMIN, r.YMAX, r.EMIN, r.EMAX}) line += fortio::fmt_f(v, 12, 2);
        report.write_line(line + fortio::fmt_i(r.RCODE, 6));
    }
}

bool PlanPolygons::holds(int row, double x, double y, double z) {
    const Row& r = rows_[static_cast<std::size_t>(row - 1)];
    if (x < r.XMIN || x > r.XMAX || y < r.YMIN || y > r.YMAX || z < r.EMIN || z > r.EMAX) return false;
    work_.clear();
    for (std::int32_t k = 0; k < r.NPTS; ++k) {
        const auto i = static_cast<std::size_t>(r.RECSTART - 1 + k);
        work_.add(px_[i], py_[i]);
    }
    // A ring that closes on fewer than three distinct points holds nothing
    // (an empty working polygon would hold everything).
    std::array<double, 4> box{};
    if (!work_.close(box)) return false;
    return work_.INPOLY(static_cast<float>(x), static_cast<float>(y));
}

int PlanPolygons::query_every_row(double x, double y, double z) {
    int found = 0;
    for (int i = 1; i <= static_cast<int>(rows_.size()); ++i)
        if (holds(i, x, y, z)) found = i;
    return found;
}

void PlanPolygons::build_index() {
    cell_start_.clear();
    cell_rows_.clear();
    gx_ = gy_ = 0;
    if (rows_.empty()) return;
    double xmin = rows_[0].XMIN, xmax = rows_[0].XMAX, ymin = rows_[0].YMIN, ymax = rows_[0].YMAX;
    for (const Row& r : rows_) {
        xmin = std::min<double>(xmin, r.XMIN), xmax = std::max<double>(xmax, r.XMAX);
        ymin = std::min<double>(ymin, r.YMIN), ymax = std::max<double>(ymax, r.YMAX);
    }
    // About one polygon per cell, at most 1024 cells a side.
    const int side = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rows_.size())))), 1, 1024);
    gx_ = xmax > xmin ? side : 1;
    gy_ = ymax > ymin ? side : 1;
    x0_ = xmin, y0_ = ymin;
    cw_ = xmax > xmin ? (xmax - xmin) / gx_ : 1.0;
    ch_ = ymax > ymin ? (ymax - ymin) / gy_ : 1.0;
    const auto cell_x = [&](double x) { return cell(x, x0_, cw_, gx_); };
    const auto cell_y = [&](double y) { return cell(y, y0_, ch_, gy_); };
    // Two passes: count, then fill in row order.
    std::vector<std::int32_t> count(static_cast<std::size_t>(gx_) * static_cast<std::size_t>(gy_) + 1, 0);
    const auto each_cell = [&](const Row& r, auto&& f) {
        for (int cy = cell_y(r.YMIN); cy <= cell_y(r.YMAX); ++cy)
            for (int cx = cell_x(r.XMIN); cx <= cell_x(r.XMAX); ++cx) f(static_cast<std::size_t>(cy) * gx_ + cx);
    };
    for (const Row& r : rows_) each_cell(r, [&](std::size_t c) { ++count[c + 1]; });
    for (std::size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
    cell_start_ = count;
    cell_rows_.assign(static_cast<std::size_t>(count.back()), 0);
    std::vector<std::int32_t> fill(count.begin(), count.end() - 1);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        each_cell(rows_[i], [&](std::size_t c) { cell_rows_[static_cast<std::size_t>(fill[c]++)] = static_cast<std::int32_t>(i + 1); });
}

int PlanPolygons::query(double x, double y, double z) {
    if (rows_.empty()) return 0;
    if (!std::isfinite(x) || !std::isfinite(y)) return query_every_row(x, y, z);
    // The cell a point falls in lists every row whose box can hold it (the
    // cells of a box are found by the same mapping); a point beyond every
    // box falls in an edge cell whose rows' limits refuse it.
    const int cx = cell(x, x0_, cw_, gx_), cy = cell(y, y0_, ch_, gy_);
    const std::size_t c = static_cast<std::size_t>(cy) * static_cast<std::size_t>(gx_) + static_cast<std::size_t>(cx);
    for (std::int32_t k = cell_start_[c + 1]; k > cell_start_[c]; --k) {
        const int row = cell_rows_[static_cast<std::size_t>(k - 1)];
        if (holds(row, x, y, z)) return row;
    }
    return 0;
}

}  // namespace aramrk
