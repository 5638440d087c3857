/*
 * Loads and checks the project, reads a program's answers, and steps through a polygon file for
 * the rock-model programs. After PolygonLoop::next returns true, the caller must read exactly
 * header.points points with point, since the next header is read from wherever the file then
 * stands.
 */
#include "rockmodel/run_start.hpp"

#include "frame/run.hpp"
#include "platform/stop.hpp"

namespace rockmodel {

store::Project rock_project() {
    store::PROJLOAD();
    const store::Project p = store::project();
    // The type is checked before the project is handed out, so a caller never receives one of
    // another type.
    if (p.ITYPE != 3) platform::stop_with_error("ERROR: Itype must be Rock");
    return p;
}

frame::AnswerRecord read_answers(const frame::AnswerTable& table, int channel, const std::string& file) {
    return frame::load_answers(table, channel, file, "ERROR: The file " + file + " does not exist");
}

// The file is held by reference and must outlive the loop.
PolygonLoop::PolygonLoop(fortio::TextFile& file, std::string name, int values, std::int32_t max_points)
    : file_(file), name_(std::move(name)), values_(values), max_points_(max_points) {}

bool PolygonLoop::next(store::PolygonHeader& header) {
    for (;;) {
        // Skipped polygons count too, so an error message gives the position in the file: after
        // one polygon of 2 points, the next is polygon 2.
        ++polygon_;
        const store::PolygonRead got = store::read_polygon_header(file_, header);
        if (got == store::PolygonRead::End) return false;
        if (got == store::PolygonRead::Unreadable) unreadable();
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        if (header.points < 3) {
            if (store::skip_polygon_points(file_, header.points, values_) != store::PolygonRead::Read) unreadable();
            continue;
        }
        if (header.points > max_points_) platform::stop_with_error("ERROR: Maximum points per polygon exceeded");
        return true;
    }
}

void PolygonLoop::point(double& x, double& y) {
    if (store::read_polygon_values(file_, {&x, &y}) != store::PolygonRead::Read) unreadable();
}

void PolygonLoop::point(double& x, double& y, double& z) {
    if (store::read_polygon_values(file_, {&x, &y, &z}) != store::PolygonRead::Read) unreadable();
}

void PolygonLoop::unreadable() const {
    platform::stop_with_error("ERROR: Cannot read polygon " + std::to_string(polygon_) + " in " + name_);
}

}  // namespace rockmodel
