/*
 * Puts one value into each interval of the holes named in a text file, working in two passes over
 * the drill-hole database. The first pass walks the holes in stored order and keeps each name,
 * starting header record and last interval end; CODCHK tests the text file against these and puts
 * the prepared intervals in a scratch file. The second pass reads that file, goes back to each
 * hole by its kept header record, lets Overlay choose a value per stored interval and rewrites
 * them. No interval is rewritten until the check has passed.
 */
#include "programs/holith/holith_run.hpp"

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/holith/rock_intervals.hpp"
#include "store/dh_walk.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace holith {

namespace ans = frame::ans;

const frame::AnswerTable& holith_answers() {
    // Offsets are byte positions in the stored record, so a field can't grow without moving its
    // neighbours: RESINTS starts at 604 and its 100 numbers of 4 bytes end at 1004, where RESREALS
    // starts; SPARE ends at 1404 + 512 = 1916, the record length.
    static const frame::AnswerTable t{"HOLITH", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECSIZE", 68).no_batch(),
        ans::integer("DBTYPE", 72).no_batch(),
        ans::integer("VALTYPE", 76).no_batch(),
        ans::text("INFILE", 80, 512).no_batch(),
        ans::integer("LABNO", 592).no_batch(),
        ans::real("DEFVAL", 596).no_batch(),
        ans::integer("FILEFORM", 600).no_batch(),
        ans::integer("RESINTS", 604).array(100).no_batch(),
        ans::real("RESREALS", 1004).array(100).no_batch(),
        ans::text("SPARE", 1404, 512).no_batch(),
    }};
    return t;
}

namespace {

// These numbers must differ from one another and from channel 15, which CODCHK uses for the seam
// list: the report, both database files, the input and the work file are open together during the
// check.
constexpr int kAnswerChannel = 12;
constexpr int kReportChannel = 13;
constexpr int kHeaderChannel = 14;
constexpr int kIntervalChannel = 16;
constexpr int kInputChannel = 21;
constexpr int kWorkChannel = 22;
constexpr const char* kAnswerSet = "HOLITH.ANS";
constexpr const char* kReport = "HOLITH.PRN";

const char* const kHeaderError = "ERROR: Read Error from drillhole data base";
const char* const kIntervalError = "ERROR: Read Error from label drillhole data base";

// Later steps count on each stop call leaving this function; the vectors, for example, are sized
// from nholes only because a count below 1 has stopped the run.
void run_holith(frame::Run& run) {
    run.output = kReport;
    store::PROJLOAD();
    const store::Project P = store::project();
    platform::PROGOPEN(' ', "Add Rock Interval Information");

    const frame::AnswerRecord a = frame::read_sized_answers(holith_answers(), kAnswerChannel, kAnswerSet);
    run.title = a.get_text("ANSNAME");
    const bool samples = a.get_int("DBTYPE") == 1;
    const std::int32_t valtype = a.get_int("VALTYPE");
    const std::int32_t labno = a.get_int("LABNO");
    // Kind 1 is the sample database and 4 the composites. The hole count, label count and label
    // names must come from the same one, or the record length and the label test would not fit the
    // file.
    const int kind = samples ? 1 : 4;
    const int nholes = samples ? P.sample_holes : P.composite_holes;
    const int nlabels = samples ? P.n_sample_labels : P.n_composite_labels;
    const store::LabelTable& label_names = samples ? P.LABSNAM : P.LABCNAM;

    if (labno == 0 && valtype == 1) platform::stop_with_error("ERROR: Cannot store assay values in the rock code label slot!");
    // A slot outside the record is refused before anything is read.
    if (labno < 0 || labno > nlabels)
        platform::stop_with_error("ERROR: Label " + std::to_string(labno) + " in HOLITH.ANS is not 0 or a label of the " +
                                  (samples ? "samples" : "composites") + " (1 to " + std::to_string(nlabels) + ")");

    auto& report = fortio::channels().open_text(kReportChannel, kReport, fortio::Status::Replace);
    std::string printable;
    frame::STRIPAMP(run.title, printable);
    frame::RPTHEAD(P, printable, kReportChannel);
    int page = 2;
    frame::PRTHEAD(kReportChannel, page);

    if (store::DBEXIST(kind) != 0) platform::stop_run("drill-hole database missing");
    store::DBOPEN(kHeaderChannel, kind, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
    store::DBOPEN(kIntervalChannel, kind, 2, 0, 0, static_cast<int>(store::dh::interval_recl(nlabels)));
    report.write_line(labno > 0 ? fortio::FreeLine().text(" Store new value " + store::label_name(label_names, labno)).str()
                                : fortio::FreeLine().text(" Store new value in ROCK").str());
    if (nholes < 1) {
        run.flag_at_any_end = true;  // the report says what was to be stored
        platform::stop_with_error("ERROR: No Drillholes Exist");
    }

    // Pass 1: names, first header records and sampled bottoms.
    auto& k = platform::kit();
    k.put_string(platform::kStatusText, "Reading Drillholes");
    k.put_string(platform::kStatusPhase, "Process Hole");
    k.put_range(platform::kStatusBar, 1, nholes);
    // The three lists share one index, the stored order of the holes. CODCHK writes that index
    // plus 1 to the work file, which is how pass 2 finds the hole again.
    std::vector<std::string> names(static_cast<std::size_t>(nholes));
    std::vector<std::int32_t> first_record(static_cast<std::size_t>(nholes));
    std::vector<float> bottoms(static_cast<std::size_t>(nholes));
    store::HoleWalk walk(kHeaderChannel, kIntervalChannel, nlabels);
    store::HoleHeader h;
    for (int j = 0; j < nholes; ++j) {
        const std::size_t J = static_cast<std::size_t>(j);
        // Taken before next_hole moves the pointer on, so it marks this hole. Pass 2 needs it
        // because the text file may name the holes in another order.
        first_record[J] = walk.state().header_pointer;
        if (!walk.next_hole(h)) platform::stop_with_error(kHeaderError);
        names[J] = fortio::pad(h.name, 12);
        k.put_progress(platform::kStatusBar, j + 1);
        k.put_string(platform::kStatusCounter, names[J]);
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        if (!walk.surveys_readable()) platform::stop_with_error(kHeaderError);
        // A hole without intervals keeps -1, which lies above any accepted depth, so CODCHK does
        // not extend its data to a bottom.
        bottoms[J] = -1.0f;
        // Reading all intervals here also means that an unreadable record stops the run before
        // anything is rewritten.
        for (std::int32_t n = 0; n < h.n_intervals; ++n) {
            if (!walk.next_interval()) platform::stop_with_error(kIntervalError);
            // Each interval replaces the one before, so the bottom is the end of the last interval
            // in the chain, not a maximum.
            bottoms[J] = walk.interval().to;
        }
    }

    // The check of the whole file; the work file goes at every end.
    auto& work = fortio::channels().open_seq(kWorkChannel, kWorkFile, fortio::Status::Scratch);
    CheckInput in;
    in.infile = a.get_text("INFILE");
    // These are views, so names and bottoms must stay alive and unchanged in size until CODCHK
    // returns.
    in.names = names;
    in.bottoms = bottoms;
    in.defval = a.get_real("DEFVAL");
    in.seam_mode = P.seam_mode;
    in.valtype = valtype;
    in.fileform = a.get_int("FILEFORM");
    // True also when the file can't be opened or a line can't be read. The work file may then be
    // half written, so it must not be used.
    if (CODCHK(in, report, kInputChannel, work)) {
        run.flag_at_any_end = true;  // the report says why nothing changed
        platform::ERRBOX("ERROR: One or more fatal errors exist in input");
        report.write_line(fortio::FreeLine().text(" ***").str());
        report.write_line(fortio::FreeLine().text(" DUE TO FATAL ERRORS, NO UPDATES WERE MADE!").str());
        report.write_line(fortio::FreeLine().text(" ***").str());
        platform::stop_run("fatal errors in the rock interval file");
    }

    // Pass 2: each prepared hole over its database intervals, rewritten.
    std::vector<std::byte> rec;
    // Each boundary list is one longer than its value list, and neighbours bound an interval: rock
    // at 0-10, 10-20 and 20-35 gives assint 0, 10, 20, 35 and three entries in assay.
    std::vector<float> assint, assay, cmpint, cmpval;
    Overlay overlay;
    const std::size_t slot = static_cast<std::size_t>(labno);
    while (work.read_record(rec)) {
        if (rec.size() < 12) throw fortio::FileError(kWorkFile, "short hole record");
        const std::int32_t hole = fortio::get_i32(rec, 0), n = fortio::get_i32(rec, 4);
        // The hole number indexes first_record below, and without at least one interval record
        // assint would lack its closing boundary.
        if (hole < 1 || hole > nholes || n < 1) throw fortio::FileError(kWorkFile, "bad hole record");
        assint.clear();
        assay.clear();
        for (std::int32_t i = 0; i < n; ++i) {
            if (!work.read_record(rec) || rec.size() < 12) throw fortio::FileError(kWorkFile, "interval record missing");
            assint.push_back(fortio::get_f32(rec, 0));
            assay.push_back(fortio::get_f32(rec, 8));
            // CODCHK has closed the gaps, so the end of an interval is the start of the next and
            // only the last end has to be added.
            if (i == n - 1) assint.push_back(fortio::get_f32(rec, 4));
        }
        walk.state().header_pointer = first_record[static_cast<std::size_t>(hole - 1)];
        if (!walk.next_hole(h) || !walk.surveys_readable()) platform::stop_with_error(kHeaderError);
        const std::string name = fortio::pad(h.name, 12);
        // Skipped before the boundaries are gathered, as the closing one would otherwise come from
        // whatever interval the walk read last.
        if (h.n_intervals == 0) {
            report.write_line("WARNING: Drillhole " + name + " Contains no original data (from-to) intervals");
            continue;
        }
        cmpint.clear();
        for (std::int32_t c = 0; c < h.n_intervals; ++c) {
            if (!walk.next_interval()) platform::stop_with_error(kIntervalError);
            cmpint.push_back(walk.interval().from);
        }
        // Only starts and the last end are used, so a gap between two stored intervals counts as
        // part of the upper one.
        cmpint.push_back(walk.interval().to);
        cmpval.assign(static_cast<std::size_t>(h.n_intervals), 0.0f);
        // Tested before the rewriting loop, so a hole whose boundaries decrease keeps its old
        // values.
        if (overlay.run(cmpval, cmpint, assay, assint, name, report)) {
            run.flag_at_any_end = true;  // the report holds the interval dump
            platform::stop_with_error("ERROR in Comprock routine: HOLITH");
        }
        // The chain has been read to its end for the boundaries. Going through it again in the
        // same order is what makes cmpval[c] belong to the interval just read.
        walk.restart_chain();
        for (std::size_t c = 0; c < cmpval.size(); ++c) {
            if (!walk.next_interval()) platform::stop_with_error(kIntervalError);
            // Labels count from 1 and values() from 0, so label 3 goes to values()[2]; slot 0 must
            // be caught first because the subtraction would wrap around.
            if (slot == 0)
                walk.interval().rock = cmpval[c];
            else
                walk.values()[slot - 1] = cmpval[c];
            // Must come before the next next_interval, which replaces the current interval. Only
            // one field was changed, so the rest goes back as read.
            walk.rewrite();
        }
    }
}

}  // namespace

int HOLITH(int argc, char** argv) {
    frame::ProgramInfo info{"HOLITH"};
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, run_holith);
}

}  // namespace holith
