/*
 * Marks drill hole intervals with the code of the plan polygon that contains their centre,
 * rewriting the sample or composite records in place. run_aramrk reads the answers, checks the
 * label and the polygon file, loads the polygons into memory and then walks the holes in order.
 * For each interval it picks the new value, stores it in the chosen field and rewrites the record.
 * The report lists the polygons and, for each hole, how many intervals fell inside.
 */
#include "programs/aramrk/aramrk_run.hpp"

#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/aramrk/plan_polygons.hpp"
#include "store/dh_walk.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace aramrk {

namespace ans = frame::ans;

const frame::AnswerTable& aramrk_answers() {
    // Offsets follow one another without gaps: POLYFILE starts at 80 and its 512 characters end at
    // 592, where LABEL begins.
    static const frame::AnswerTable t{"ARAMRK", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECLEN", 68).no_batch(),
        ans::integer("IDATA", 72).no_batch(),
        ans::integer("OUTCODE", 76).no_batch(),
        ans::text("POLYFILE", 80, 512).no_batch(),
        ans::integer("LABEL", 592).no_batch(),
        ans::integer("OUTMODE", 596).no_batch(),
        ans::text("SPARE", 600, 1000).no_batch(),
    }};
    return t;
}

namespace {

using fortio::fmt_f;
using fortio::fmt_i;

constexpr int kAnswerChannel = 12;
constexpr int kReportChannel = 13;
constexpr int kHeaderChannel = 14;
constexpr int kIntervalChannel = 16;
constexpr int kPolygonChannel = 23;
constexpr const char* kAnswerSet = "ARAMRK.ANS";
constexpr const char* kReport = "ARAMRK.PRN";
// Where an earlier program kept the polygon points; ours are in memory.
constexpr const char* kOldScratch = "ARAMRK.TMP";

void run_aramrk(frame::Run& run) {
    run.output = kReport;
    store::PROJLOAD();
    const store::Project P = store::project();
    platform::PROGOPEN(' ', "Backmark DH Intervals from Plan Polygons");
    store::DELFILE(kOldScratch);

    const frame::AnswerRecord a = frame::read_sized_answers(aramrk_answers(), kAnswerChannel, kAnswerSet);
    run.title = a.get_text("ANSNAME");
    const bool samples = a.get_int("IDATA") == 1;
    // Database kind 1 is samples and 4 is composites; an IDATA other than 1 selects composites.
    // The label count, hole count and label names must come from the same choice.
    const int kind = samples ? 1 : 4;
    const std::int32_t label = a.get_int("LABEL");
    const bool outside_code = a.get_int("OUTMODE") == 1;
    // The answer is an integer, but rock and label values are stored as reals.
    const float outside = static_cast<float>(a.get_int("OUTCODE"));
    const std::string polygon_file(fortio::trim(a.get_text("POLYFILE")));
    const int nlabels = samples ? P.n_sample_labels : P.n_composite_labels;
    const int nholes = samples ? P.sample_holes : P.composite_holes;

    // A label the records do not hold is refused before any record changes.
    if (label < 0 || label > nlabels)
        platform::stop_with_error("ERROR: Label " + std::to_string(label) + " in ARAMRK.ANS is not 0 or a label of the " +
                                  (samples ? "samples" : "composites") + " (1 to " + std::to_string(nlabels) + ")");

    if (polygon_file.empty() || !fortio::exists_any_case(polygon_file))
        platform::stop_with_error("ERROR: Rock Polygon File does not exist");
    fortio::TextFile& polygons = fortio::channels().open_text(kPolygonChannel, polygon_file, fortio::Status::Old);
    auto& k = platform::kit();
    k.put_string(platform::kStatusPhase, "Polygon File");
    k.put_string(platform::kStatusCounter, polygon_file);

    // The same matrix and origin go to the polygons and to the interval centres, so that the query
    // compares points in one coordinate system.
    geom::Mat3 m{}, minv{};
    geom::ROTMAT(P.rotation, 0, 0, 1, 1, 1, m, minv);

    auto& report = fortio::channels().open_text(kReportChannel, kReport, fortio::Status::Replace);
    std::string printable;
    frame::STRIPAMP(run.title, printable);
    frame::RPTHEAD(P, printable, kReportChannel);
    int page = 2;
    frame::PRTHEAD(kReportChannel, page);

    // Loaded and listed before the drill hole files are opened, so a polygon file that stops the
    // run leaves the records unchanged.
    PlanPolygons set;
    set.load(polygons, polygon_file, P.origin_east, P.origin_north, P.origin_elev, m);
    set.list(report);

    if (store::DBEXIST(kind) != 0) platform::stop_run("drill-hole database missing");
    store::DBOPEN(kHeaderChannel, kind, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
    // The interval record grows with the number of labels, so its length is taken from the count
    // of the chosen kind.
    store::DBOPEN(kIntervalChannel, kind, 2, 0, 0, static_cast<int>(store::dh::interval_recl(nlabels)));

    const store::LabelTable& names = samples ? P.LABSNAM : P.LABCNAM;
    // Label 0 stands for the rock field; labels from 1 up index the name table one lower.
    const std::string name =
        label == 0 ? std::string("ROCK  ") : fortio::pad(names[static_cast<std::size_t>(label - 1)], 6);
    report.write_line("");
    report.write_line(fortio::FreeLine().text(" Overwriting label ").text(name).str());
    report.write_line(outside_code ? name + " set to " + fmt_f(outside, 8, 2) + " if outside polygon limits"
                                   : name + " remains original value if outside polygon limits");

    if (nholes < 1) {
        run.flag_at_any_end = true;  // nothing to mark is an answer too
        platform::stop_with_error("ERROR: No Drillholes Exist");
    }
    k.put_string(platform::kStatusText, "Reading Drillholes");
    k.put_string(platform::kStatusPhase, "Process Hole");
    k.put_range(platform::kStatusBar, 1, nholes);

    // Steps through headers and intervals in file order: next_hole gives the interval count, and
    // next_interval is then called that many times before the next hole.
    store::HoleWalk walk(kHeaderChannel, kIntervalChannel, nlabels);
    store::HoleHeader h;
    for (int i = 1; i <= nholes; ++i) {
        if (!walk.next_hole(h)) platform::stop_with_error("ERROR: Read Error from drillhole data base");
        k.put_progress(platform::kStatusBar, i);
        k.put_string(platform::kStatusCounter, h.name);
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        std::int32_t inside = 0;
        for (std::int32_t n = 0; n < h.n_intervals; ++n) {
            if (!walk.next_interval()) platform::stop_with_error("ERROR: Read Error from label drillhole data base");
            const store::HolePoint c = walk.centre(h, m, P.origin_east, P.origin_north, P.origin_elev);
            // A reference into the walk's current record, not a copy: the assignment below changes
            // what rewrite puts back.
            float& field = label == 0 ? walk.interval().rock : walk.values()[static_cast<std::size_t>(label - 1)];
            // The value for a centre outside all polygons: the outside code with OUTMODE 1, else
            // the present value. With outside code 99 and a polygon of code 7, an interval inside
            // gets 7 and one outside gets 99.
            float value = outside_code ? outside : field;
            // Rows are numbered from 1 and 0 means no polygon, hence the row - 1 below.
            if (const int row = set.query(c.east, c.north, c.elev); row != 0) {
                value = static_cast<float>(set.rows()[static_cast<std::size_t>(row - 1)].RCODE);
                ++inside;
            }
            field = value;
            // Runs for every interval, even when the value stays the same. Holes already walked
            // keep their new values if the run is aborted later.
            walk.rewrite();
        }
        report.write_line(" " + fortio::pad(h.name, 12) + " Number of samples inside polygons: " + fmt_i(inside, 8));
    }
}

}  // namespace

// Success or failure is decided in run_program, since run_aramrk returns nothing and ends early
// through stop calls.
int ARAMRK(int argc, char** argv) {
    frame::ProgramInfo info{"ARAMRK"};
    info.batch_template = false;  // TF= is taken and ignored
    info.log_start = false;
    return frame::run_program(argc, argv, info, run_aramrk);
}

}  // namespace aramrk
