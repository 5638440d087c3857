/*
 * Runs the grade-thickness calculation over the sample drill holes of a project. run_accumh checks
 * the project and database, reads the answer record into the criteria, then walks the holes in
 * file order, gathering each selected hole's intervals and survey stations for GRADE_GT. The
 * results collect in one table with a slot per hole, from which the point files and the closing
 * report lines are written after the walk. Header and interval channels must be open before the
 * walk starts, and the answer channel is used twice in turn.
 */
#include "programs/accumh/accumh_run.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "gradethk/hole_gt.hpp"
#include "gradethk/point_files.hpp"
#include "gradethk/report_lines.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/definitions.hpp"
#include "store/dh_layout.hpp"
#include "store/dh_walk.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace accumh {

namespace ans = frame::ans;

// The number after each name is the item's byte offset in the record, and the items must join
// without gaps: ANSNAME takes 64 bytes from 4 up to 68, and the 99 four-byte integers of RESINTS
// run from 168 up to 564, where RESREALS begins. Moving one item shifts the reading of saved
// answer files.
const frame::AnswerTable& accumh_answers() {
    static const frame::AnswerTable t{"ACCUMH", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::real("CUTOFF", 72).no_batch(),
        ans::integer("NROCK", 76).no_batch(),
        ans::integer("TESTROCK", 80).array(gradethk::kMaxRockCodes).no_batch(),
        ans::integer("IGRADE", 160).no_batch(),
        ans::integer("IROCK", 164).no_batch(),
        ans::integer("RESINTS", 168).array(99).no_batch(),
        ans::real("RESREALS", 564).array(100).no_batch(),
        ans::text("RESTEXT", 964, 1000).no_batch(),
    }};
    return t;
}

namespace {

constexpr int kHeaderChannel = 3;
constexpr int kIntervalChannel = 4;
constexpr int kListingChannel = 8;
constexpr int kPointChannel = 9;
constexpr int kAnswerChannel = 10;
constexpr int kReportChannel = 11;
constexpr const char* kReport = "ACCUMH.PRN";

// Conditions that make the run pointless end it through the stop calls, most of them before the
// report is opened, so an earlier report is not replaced by then.
void run_accumh(frame::Run& run) {
    run.output = kReport;
    store::PROJLOAD();
    const store::Project P = store::project();
    if (P.ITYPE != 8) platform::stop_with_error("ERROR: Itype must be Grade Thickness");
    if (store::DBEXIST(1) != 0) platform::stop_run("sample database missing");
    const int nslab = P.n_sample_labels;
    store::DBOPEN(kHeaderChannel, 1, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
    // The interval record length depends on the number of sample labels, so the project must be
    // loaded first.
    store::DBOPEN(kIntervalChannel, 1, 2, 0, 0, static_cast<int>(store::dh::interval_recl(nslab)));

    const frame::AnswerTable& table = accumh_answers();
    frame::open_answer_set(table, kAnswerChannel, "ACCUMH.ANS", "ERROR: Answerfile ACCUMH.ANS does not exist");
    const frame::AnswerRecord a = frame::read_current_answers(table, kAnswerChannel);
    // The channel has to be free again, since CLASSLOAD is given the same number further down.
    fortio::channels().close(kAnswerChannel);
    run.title = a.get_text("ANSNAME");
    gradethk::Criteria crit;
    crit.CUTOFF = a.get_real("CUTOFF");
    crit.NROCK = a.get_int("NROCK");
    // All slots are copied, whatever NROCK says. Answer items count from 1, the array from 0.
    for (int i = 1; i <= gradethk::kMaxRockCodes; ++i)
        crit.TESTROCK[static_cast<std::size_t>(i - 1)] = a.get_int("TESTROCK", i);
    const std::int32_t IGRADE = a.get_int("IGRADE");
    std::int32_t IROCK = a.get_int("IROCK");
    // A rock label out of range is not an error: 0 makes the walk use the interval's own rock
    // code. A grade label out of range ends the run, as there is nothing to calculate without it.
    if (IROCK < 0 || IROCK > nslab) IROCK = 0;
    if (IGRADE < 1 || IGRADE > nslab) platform::stop_with_error("ERROR: Grade label out of range in ACCUMH.ANS");

    auto& report = fortio::channels().open_text(kReportChannel, kReport, fortio::Status::Replace);
    auto out = [&](const std::string& line) { report.write_line(line); };
    frame::RPTHEAD(P, run.title, kReportChannel);
    out("1");
    out("");
    out(" Calculate Grade-Thickness for " +
        fortio::pad(P.LABSNAM[static_cast<std::size_t>(IGRADE - 1)], 6));
    for (const std::string& line : gradethk::criteria_lines(crit.CUTOFF, crit.NROCK, crit.TESTROCK)) out(line);

    const store::ClassState classes = store::CLASSLOAD(kAnswerChannel, kReportChannel, P.sample_holes, P.composite_holes);
    const int nholes = P.sample_holes;
    platform::PROGOPEN(' ', "Calculate Grade-Thickness");
    auto& k = platform::kit();
    k.put_string(platform::kStatusPhase, "Process Hole");
    k.put_string(platform::kStatusText, "Calculating G-T");
    k.put_range(platform::kStatusBar, 1, nholes);

    const gradethk::Origin origin{P.origin_east, P.origin_north, P.rotation};
    gradethk::RunTotals totals;
    // One slot per hole, made up front so that hole j lands at j - 1 even when holes before it are
    // excluded. The lower bound of 0 keeps a negative count from turning into a huge size.
    std::vector<gradethk::HoleEntry> holes(static_cast<std::size_t>(std::max(nholes, 0)));
    gradethk::HoleInput in;
    store::HoleWalk walk(kHeaderChannel, kIntervalChannel, nslab);
    store::HoleHeader h;
    std::array<std::byte, store::dh::SurveyRec::kSize> srec{};
    for (int j = 1; j <= nholes; ++j) {
        k.put_progress(platform::kStatusBar, j);
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        if (!walk.next_hole(h)) platform::stop_with_error("ERROR Reading Header File - Readhead");
        k.put_string(platform::kStatusCounter, h.name);
        // A hole is left out only when its class is unselected and the class test reports no
        // error; with an error it is still calculated.
        const store::ClassTest ct = store::GETCLASS(classes, h.hole_class);
        if (!ct.selected && ct.error == 0) continue;  // NAME stays the excluded mark

        // The same input object serves all holes, so it must be reset before intervals and
        // stations are added.
        in.reset(h.east, h.north, h.elev, h.unused, h.azimuth, h.dip);
        bool whole = true;
        for (std::int32_t n = 0; n < h.n_intervals; ++n) {
            if (!walk.next_interval()) {
                whole = false;
                break;
            }
            const store::dh::IntervalRec& r = walk.interval();
            const auto v = walk.values();
            // Labels count from 1 and values from 0: grade label 3 reads v[2].
            in.intervals.push_back({r.from, r.to, IROCK != 0 ? v[static_cast<std::size_t>(IROCK - 1)] : r.rock,
                                    v[static_cast<std::size_t>(IGRADE - 1)]});
        }
        // After a failed interval read the survey is left out, but the hole still goes to GRADE_GT
        // with the intervals read so far.
        if (whole) {
            const store::SurveyTable& sv = walk.state().survey;
            auto& f = fortio::channels().direct(kHeaderChannel);
            for (std::int32_t s = 0; s < sv.count; ++s) {
                // Survey stations lie in the header file and are read by record number:
                // first_record 40 with count 3 reads 40, 41 and 42. A failed read keeps the
                // stations already added.
                if (!f.read(std::int64_t{sv.first_record} + s, srec)) break;
                store::dh::SurveyRec rec;
                fortio::layout::decode(srec, rec);
                in.add_station(rec.depth, rec.azimuth, rec.dip);
            }
        }
        // The same totals object goes through every calculated hole and is reported once after the
        // walk.
        const gradethk::HoleResult res = gradethk::GRADE_GT(in, crit, origin, totals);
        holes[static_cast<std::size_t>(j - 1)] = gradethk::entry_of(h.name, res);
    }

    // Excluded holes are still in the table here, as default entries.
    const gradethk::PointSummary s = gradethk::write_point_files(holes, kListingChannel, kPointChannel);
    for (const std::string& line : gradethk::summary_lines(s, totals)) out(line);
}

}  // namespace

// Hands the run to the shared program frame, which calls run_accumh; its return value becomes the
// program's result.
int ACCUMH(int argc, char** argv) {
    frame::ProgramInfo info{"ACCUMH"};
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, run_accumh);
}

}  // namespace accumh
