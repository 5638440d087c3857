/*
 * Writes the rock-code intervals of each drill hole to a text listing. LTLIST hands run_ltlist to
 * the program frame, which runs it. That function loads the project, reads and tests the answers,
 * and makes sure the database exists before it deletes the old listing. It then walks the holes in
 * order, collects the intervals of one hole, joined if asked, and writes them in fixed columns or
 * as delimited text, where NUMFMT24 formats the numbers.
 */
#include "programs/ltlist/ltlist_run.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/dh_walk.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace ltlist {

namespace ans = frame::ans;

// Each field starts where the one before it ends, with 4 bytes for an integer or real: RESINTS at
// 604 has 99 entries and ends at 1000, where RESREALS begins, and SPARE ends at 1912, the record
// length. Moving or resizing one field shifts the meaning of the bytes after it. The table is
// built once, on the first call.
const frame::AnswerTable& ltlist_answers() {
    static const frame::AnswerTable t{"LTLIST", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECLEN", 68).no_batch(),
        ans::integer("IDATA", 72).no_batch(),
        ans::text("OUTFILE", 76, 512).no_batch(),
        ans::integer("JOIN", 588).no_batch(),
        ans::integer("DELIM", 592).no_batch(),
        ans::integer("NDEC", 596).no_batch(),
        ans::integer("ROCKLABEL", 600).no_batch(),
        ans::integer("RESINTS", 604).array(99).no_batch(),
        ans::real("RESREALS", 1000).array(100).no_batch(),
        ans::text("SPARE", 1400, 512).no_batch(),
    }};
    return t;
}

void NUMFMT24(std::string& text, double value, int decimals) {
    if (decimals == -1) {
        // Adding half with the sign of the value and then cutting the fraction rounds halves away
        // from zero: 2.5 gives 3 and -2.5 gives -3.
        const double whole = std::trunc(value + (value < 0 ? -0.5 : 0.5));
        // The clamp keeps the cast within a 64-bit integer, since converting a larger real is
        // undefined. A NaN fails both comparisons and becomes asterisks, like a value of 1e23 or
        // more.
        text = whole > -1e23 && whole < 1e23 ? fortio::fmt_i(static_cast<std::int64_t>(std::clamp(whole, -9.0e18, 9.0e18)), 24)
                                             : std::string(24, '*');
    } else if (decimals >= 0 && decimals <= 9) {
        text = fortio::fmt_f(value, 24, decimals);
    }
    text = fortio::pad(fortio::trim(text), 24);
}

namespace {

constexpr int kAnswerChannel = 12;
constexpr int kHeaderChannel = 13;
constexpr int kIntervalChannel = 14;
constexpr int kOutputChannel = 16;
constexpr const char* kAnswerSet = "LTLIST.ANS";

struct Interval {
    float from, to, code;
};

void run_ltlist(frame::Run& run) {
    run.output = "LTLIST.PRN";  // the name the copy and the flag file pass on
    store::PROJLOAD();
    const store::Project P = store::project();
    platform::PROGOPEN(' ', "Dump Rock Code Intervals");

    const frame::AnswerRecord a = frame::read_sized_answers(ltlist_answers(), kAnswerChannel, kAnswerSet);
    run.title = a.get_text("ANSNAME");
    const std::int32_t data = a.get_int("IDATA");
    if (data != 1 && data != 2)
        platform::stop_with_error("ERROR: Data kind " + std::to_string(data) +
                                  " in LTLIST.ANS must be 1 (samples) or 2 (composites)");
    const bool samples = data == 1;
    const int nlabels = samples ? P.n_sample_labels : P.n_composite_labels;
    const int nholes = samples ? P.sample_holes : P.composite_holes;
    const bool join = a.get_int("JOIN") != 0;
    const std::int32_t style = a.get_int("DELIM");
    const std::int32_t ndec = a.get_int("NDEC");
    const std::int32_t rock_label = a.get_int("ROCKLABEL");
    // The fixed-column style 0 is exempt because it makes its own test of the decimals when it
    // writes.
    if (style != 0 && (ndec < -1 || ndec > 9))
        platform::stop_with_error("ERROR: Decimals " + std::to_string(ndec) + " in LTLIST.ANS must be -1 to 9");
    // 0 takes the interval's own rock code; a positive number picks one of the labels, counted
    // from 1.
    if (rock_label < 0 || rock_label > nlabels)
        platform::stop_with_error("ERROR: Rock label " + std::to_string(rock_label) +
                                  " in LTLIST.ANS is not 0 or a label of the data base");
    if (nholes == 0) platform::stop_with_error("There are no drillholes entered to write");

    // The database first: a listing is only replaced by a new one.
    const int kind = samples ? 1 : 4;
    if (store::DBEXIST(kind) != 0) platform::stop_run("drill-hole database missing");
    const std::string out_name(fortio::rtrim(a.get_text("OUTFILE")));
    if (!frame::DELOLD(out_name)) platform::stop_run("cannot overwrite the listing");
    auto& out = fortio::channels().open_text(kOutputChannel, out_name, fortio::Status::New);
    store::DBOPEN(kHeaderChannel, kind, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
    // The length of an interval record depends on the number of labels, so nlabels must belong to
    // the same database as kind.
    store::DBOPEN(kIntervalChannel, kind, 2, 0, 0, static_cast<int>(store::dh::interval_recl(nlabels)));

    // WROCK
    const char d = style == 0 ? ' ' : style == 1 ? ',' : '\t';
    auto& k = platform::kit();
    k.put_string(platform::kStatusText, "Writing Values");
    k.put_string(platform::kStatusPhase, "Process Hole");
    k.put_range(platform::kStatusBar, 1, nholes);
    // The walk is sequential over both channels: first a hole's header, then exactly as many
    // intervals as that header states, before the next hole is asked for.
    store::HoleWalk walk(kHeaderChannel, kIntervalChannel, nlabels);
    store::HoleHeader h;
    std::vector<Interval> hole;  // grows as a hole needs
    std::string from_text, to_text, code_text;
    for (int i = 1; i <= nholes; ++i) {
        if (!walk.next_hole(h)) platform::stop_with_error("ERROR: Read Error from drillhole data base");
        k.put_progress(platform::kStatusBar, i);
        k.put_string(platform::kStatusCounter, h.name);
        // An abort is noticed once per hole, before any of its intervals is read.
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        if (!walk.surveys_readable()) platform::stop_with_error("ERROR: Read Error from drillhole data base");
        // Emptying the list for each hole also keeps the last interval of one hole from being
        // joined to the first of the next.
        hole.clear();
        for (std::int32_t n = 0; n < h.n_intervals; ++n) {
            if (!walk.next_interval()) platform::stop_with_error("ERROR: Read Error from label drillhole data base");
            const store::dh::IntervalRec& r = walk.interval();
            const float code = rock_label != 0 ? walk.values()[static_cast<std::size_t>(rock_label - 1)] : r.rock;
            // With joining on, 0 to 5 and 5 to 10 of code 3 followed by 10 to 15 of code 4 become
            // 0 to 10 and 10 to 15. Only the codes are compared, not the depths.
            if (hole.empty() || !join || code != hole.back().code)
                hole.push_back({r.from, r.to, code});
            else
                hole.back().to = r.to;
        }
        if (style == 0) {
            out.write_line(fortio::pad(h.name, 12));
            // Decimals outside 0 to 5 leave just the name line and the end line for the hole.
            if (ndec >= 0 && ndec <= 5)
                for (const Interval& v : hole)
                    out.write_line(fortio::fmt_f(v.from, 10, ndec) + fortio::fmt_f(v.to, 10, ndec) +
                                   fortio::fmt_f(v.code, 10, 0));
            out.write_line(fortio::FreeLine().text(" * * * * * END OF HOLE * * * * * *").str());
        } else {
            out.write_line("\"" + std::string(fortio::rtrim(h.name)) + "\"");
            for (const Interval& v : hole) {
                // Decimals were tested to lie in -1 to 9 for this style, so NUMFMT24 replaces the
                // reused texts each time and no value of an earlier interval remains.
                NUMFMT24(from_text, v.from, ndec);
                NUMFMT24(to_text, v.to, ndec);
                NUMFMT24(code_text, v.code, -1);
                // The padding that NUMFMT24 adds is trimmed again: 5 to 10.5 of code 3 with one
                // decimal and commas reads 5.0,10.5,3 before the line is filled to 128 characters.
                out.write_line(fortio::pad(std::string(fortio::rtrim(from_text)) + d + std::string(fortio::rtrim(to_text)) +
                                               d + std::string(fortio::rtrim(code_text)),
                                           128));
            }
            // The end line has three fields, like an interval line, but quoted.
            out.write_line(fortio::pad(std::string("\"***\"") + d + "\"END OF HOLE\"" + d + "\"***\"", 128));
        }
    }
}

}  // namespace

int LTLIST(int argc, char** argv) {
    frame::ProgramInfo info{"LTLIST"};
    // Matches the answer table, in which each answer is marked as not for batch use.
    info.batch_template = false;
    info.log_start = false;  // nothing of the run goes to the log
    return frame::run_program(argc, argv, info, run_ltlist);
}

}  // namespace ltlist
