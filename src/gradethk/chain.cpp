/*
 * Holds the opening steps of a grade thickness run: checking the project type, starting the
 * parameter report and reading the point file into memory. Failed checks go to the platform stop
 * calls instead of being returned to the caller. open_point_file has to run before load_points,
 * which finds the file by channel number.
 */
#include "gradethk/chain.hpp"

#include <algorithm>
#include <array>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "gradethk/point_files.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "presort/point_files.hpp"

namespace gradethk {

store::Project open_chain_project(const char* title) {
    store::PROJLOAD();
    const store::Project P = store::project();
    platform::PROGOPEN(' ', title);
    if (P.ITYPE != 8) platform::stop_with_error("ERROR: Itype must be Grade Thickness");
    return P;
}

void open_parameter_report(int channel, const char* name, const store::Project& P, const std::string& run_title,
                           const char* heading, int& page, const std::string& date, const std::string& time) {
    // The old report must go first, because the file is then opened as New, not Replace.
    if (!frame::DELOLD(name)) platform::stop_run(std::string("cannot overwrite ") + name);
    auto& report = fortio::channels().open_text(channel, name, fortio::Status::New);
    frame::RPTHEAD(P, run_title, channel);
    frame::PRTHEAD(channel, page);
    for (const std::string& line : {std::string(), std::string(heading), std::string(), " RUN: " + fortio::pad(run_title, 64),
                                    std::string(), std::string(), " Date and time started   : " + date + "  " + time})
        report.write_line(line);
}

void open_point_file(int channel) {
    const std::string points(kPointFile);
    if (!fortio::find_existing(points)) platform::stop_with_error("ERROR: Data file ROWBN.TMP does not exist");
    // The record length must stay equal to the size of the buffer in load_points.
    fortio::channels().open_direct(channel, points, fortio::Status::Old, presort::SurfacePointRec::kSize);
}

PointSet load_points(int channel, std::int32_t max_points, const char* too_many) {
    auto& f = fortio::channels().direct(channel);
    // The record count only sizes the reservation: 500 records with a limit of 200 reserve 200.
    // max_points must not be negative, as clamp needs ordered bounds.
    const auto room = static_cast<std::size_t>(std::clamp<std::int64_t>(f.records(), 0, max_points));
    PointSet s;
    s.X.reserve(room);
    s.Y.reserve(room);
    s.V.reserve(room);
    std::array<std::byte, presort::SurfacePointRec::kSize> rec{};
    presort::SurfacePointRec p;
    for (std::int64_t r = 1; f.read(r, rec); ++r) {
        // Tested after a successful read, so exactly max_points records still load and one more
        // stops the run.
        if (s.size() >= max_points) platform::stop_with_error(too_many);
        fortio::layout::decode(rec, p);
        s.X.push_back(p.x);
        s.Y.push_back(p.y);
        s.V.push_back(p.v);
    }
    return s;
}

}  // namespace gradethk
