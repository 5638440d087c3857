/*
 * Gives each drill-hole interval the value of the model block that holds its centre, in one walk
 * over the sample or composite database. The answers choose database, target field and model;
 * rotation and project origin bring a centre into model coordinates, block_index turns these into
 * column, row and level, and the block is picked from the model row read for them. A centre off
 * the model or in an empty block gets a set value instead, so each interval read is rewritten.
 * Labels and model are checked first because rewriting starts with the first interval.
 */
#include "programs/holmrk/holmrk_run.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/dh_walk.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace holmrk {

namespace ans = frame::ans;

const frame::AnswerTable& holmrk_answers() {
    // Offsets are byte positions in the stored record: the 64 characters of ANSNAME from 4 end at
    // 68, where RECLEN starts, so a change of length would shift what follows.
    static const frame::AnswerTable t{"HOLMRK", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECLEN", 68).no_batch(),
        ans::integer("IDATA", 72).no_batch(),
        ans::integer("LABEL", 76).no_batch(),
        ans::integer("GRADELABEL", 80).no_batch(),
        ans::integer("MODELTYPE", 84).no_batch(),
        ans::real("FILL", 88).no_batch(),
        ans::real("OUTSIDE", 92).no_batch(),
        ans::text("SPARE", 96, 512).no_batch(),
    }};
    return t;
}

namespace {

using fortio::fmt_f;

constexpr int kAnswerChannel = 12;
constexpr int kReportChannel = 13;
constexpr int kHeaderChannel = 14;
constexpr int kIntervalChannel = 16;
constexpr int kModelChannel = 24;
constexpr const char* kAnswerSet = "HOLMRK.ANS";
constexpr const char* kReport = "HOLMRK.PRN";

// The block index of a local coordinate: trunc(v / size + 1) in 8 bytes;
// 0 (outside) when it is no number or beyond the integer range.
std::int64_t block_index(double v, float size) {
    // With a size of 20, v = 39.9 gives trunc(2.995) = 2 and v = 40 gives 3, so a boundary belongs
    // to the higher block. For v = -5 the result is trunc(0.75) = 0, which the caller's test for 1
    // or more rejects; adding 1 before the cut keeps it out of block 1.
    const double i = std::trunc(v / static_cast<double>(size) + 1.0);
    // Written as a negated test because comparisons with NaN are false, which sends NaN to 0 too.
    // The cast below would be undefined for such values.
    if (!(i > -9.0e18 && i < 9.0e18)) return 0;
    return static_cast<std::int64_t>(i);
}

void run_holmrk(frame::Run& run) {
    run.output = kReport;
    store::PROJLOAD();
    const store::Project P = store::project();
    platform::PROGOPEN(' ', "Backmarked from 3-D Model");

    const frame::AnswerRecord a = frame::read_sized_answers(holmrk_answers(), kAnswerChannel, kAnswerSet);
    run.title = a.get_text("ANSNAME");
    const bool samples = a.get_int("IDATA") == 1;
    // Kind 1 is the sample database and 4 the composites; the label and hole counts below must
    // come from the same one.
    const int kind = samples ? 1 : 4;
    std::int32_t label = a.get_int("LABEL");
    std::int32_t grade = a.get_int("GRADELABEL");
    const std::int32_t model_type = a.get_int("MODELTYPE");
    const float fill = a.get_real("FILL"), outside = a.get_real("OUTSIDE");
    const int nlabels = samples ? P.n_sample_labels : P.n_composite_labels;
    const int nholes = samples ? P.sample_holes : P.composite_holes;

    // A label nobody named is never written: refused before any record changes.
    if (label < 0 || label > nlabels)
        platform::stop_with_error("ERROR: Label " + std::to_string(label) + " in HOLMRK.ANS is not 0 or a label of the " +
                                  (samples ? "samples" : "composites") + " (1 to " + std::to_string(nlabels) + ")");
    if (grade < 0 || grade > 99)
        platform::stop_with_error("ERROR: Grade label " + std::to_string(grade) + " in HOLMRK.ANS is not 0 to 99");

    // Grade 0 means the rock model, opened as type 3 with subtype 2; any other grade opens type 5
    // with MODELTYPE as its subtype. The check and the open must get the same numbers, or the file
    // checked would not be the one read.
    const int mtype = grade != 0 ? 5 : 3, msub = grade != 0 ? model_type : 2;
    if (store::DBCHECK(kModelChannel, mtype, msub, grade, 0) != 0) platform::stop_run("model check failed");
    store::DBOPEN(kModelChannel, mtype, msub, grade, 0, static_cast<int>(store::model_recl(P.NCOL)));
    geom::Mat3 m{}, minv{};
    // Rotation is the same for all holes, so it is worked out once. Only m is used below.
    geom::ROTMAT(P.rotation, 0, 0, 1, 1, 1, m, minv);

    auto& report = fortio::channels().open_text(kReportChannel, kReport, fortio::Status::Replace);
    std::string printable;
    frame::STRIPAMP(run.title, printable);
    frame::RPTHEAD(P, printable, kReportChannel);
    int page = 2;
    frame::PRTHEAD(kReportChannel, page);
    std::string label_text = std::string(30, ' '), model_text = std::string(30, ' ');
    frame::MODLABEL(kind, label, 1, "ROCK  ", label_text);
    frame::MODLABEL(5, grade, model_type, "      ", model_text);
    report.write_line(fortio::FreeLine().text(samples ? " Sample Label " : " Composite Label ").text(fortio::pad(label_text, 30)).str());
    report.write_line(fortio::FreeLine().text(" Backmarked from 3-D Model ").text(fortio::pad(model_text, 30)).str());
    report.write_line("");
    report.write_line(" If outside 3-D model limits, value set to " + fmt_f(outside, 10, 2));
    report.write_line((grade != 0 ? " If 3-D Grade Model value is missing, value is set to "
                                  : " If 3-D Rock Model value is zero, value is set to ") +
                      fmt_f(fill, 10, 2));
    report.write_line("");

    if (store::DBEXIST(kind) != 0) platform::stop_run("drill-hole database missing");
    store::DBOPEN(kHeaderChannel, kind, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
    store::DBOPEN(kIntervalChannel, kind, 2, 0, 0, static_cast<int>(store::dh::interval_recl(nlabels)));
    if (nholes < 1) {
        run.flag_at_any_end = true;  // the report says what was to be written
        platform::stop_with_error("ERROR: No Drillholes Exist");
    }

    auto& k = platform::kit();
    k.put_string(platform::kStatusText, "Reading Drillholes");
    k.put_string(platform::kStatusPhase, "Process Hole");
    k.put_range(platform::kStatusBar, 1, nholes);

    std::vector<float> row(static_cast<std::size_t>(store::kRowWidth));
    store::HoleWalk walk(kHeaderChannel, kIntervalChannel, nlabels);
    store::HoleHeader h;
    for (int i = 1; i <= nholes; ++i) {
        // Intervals of a hole often share a row and level, and the row is then read once: five
        // centres in one level of a vertical hole cost one read. Records in range are not
        // negative, so -1 forces the first read.
        std::int64_t cached = -1;  // the model row read last, for this hole only
        if (!walk.next_hole(h)) platform::stop_with_error("ERROR: Read Error from drillhole data base");
        report.write_line(" Update intervals in Drillhole " + fortio::pad(h.name, 12));
        k.put_progress(platform::kStatusBar, i);
        k.put_string(platform::kStatusCounter, h.name);
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        for (std::int32_t n = 0; n < h.n_intervals; ++n) {
            if (!walk.next_interval()) platform::stop_with_error("ERROR: Read Error from label drillhole data base");
            // Works on the interval just read, so it must follow next_interval. One point decides:
            // an interval crossing two blocks takes the value of the block with its centre, not a
            // mean.
            const store::HolePoint c = walk.centre(h, m, P.origin_east, P.origin_north, P.origin_elev);
            const std::int64_t col = block_index(c.east, P.col_size), r = block_index(c.north, P.row_size),
                               lev = block_index(c.elev, P.lev_size);
            float value = outside;
            // All three indexes are tested before any is used, since a column past the end would
            // otherwise index outside the row and a bad row or level would give a wrong record.
            // The test is made in 8 bytes, so a huge index is not cut down into range.
            if (col >= 1 && col <= P.NCOL && r >= 1 && r <= P.NROW && lev >= 1 && lev <= P.NLEV) {
                // A record holds one row of one level, so only level and row choose it; the column
                // picks the value within it.
                const std::int64_t rec = store::model_record(lev, r, P.NROW);
                if (rec != cached) {
                    store::MODRREC(kModelChannel, row, P.NCOL, rec, 1);
                    cached = rec;
                }
                value = row[static_cast<std::size_t>(col - 1)];
                // What counts as empty depends on the model: zero in the rock model, kMissing in a
                // grade model. A grade of 0 is therefore kept as a real value, and a centre
                // outside the model keeps OUTSIDE, not FILL.
                if ((grade == 0 && value == 0.0f) || (grade != 0 && value == store::kMissing)) value = fill;
            }
            // Labels count from 1 and values() from 0, so label 2 is values()[1]; label 0 is the
            // rock field.
            if (label == 0)
                walk.interval().rock = value;
            else
                walk.values()[static_cast<std::size_t>(label - 1)] = value;
            // Must come before the walk moves on. The other fields of the interval go back as they
            // were read.
            walk.rewrite();
        }
    }
}

}  // namespace

int HOLMRK(int argc, char** argv) {
    frame::ProgramInfo info{"HOLMRK"};
    info.batch_template = false;
    info.log_start = false;  // nothing of the run goes to the log
    return frame::run_program(argc, argv, info, run_holmrk);
}

}  // namespace holmrk
