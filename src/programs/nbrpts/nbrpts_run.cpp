/*
 * Runs the point presort: it reads the answers, reports them, loads the points, and writes for
 * each point either a list of neighbouring sources or a 0 to the sort stream. One Presort object
 * carries the run through fixed steps that share its members, so answers corrected in an early
 * step are what the later ones see. Loading, grid and search are done by a work object obtained
 * from the options. A run that lists no source still completes, but returns its own exit code.
 */
#include "programs/nbrpts/nbrpts_run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "presort/point_classes.hpp"
#include "presort/point_files.hpp"
#include "presort/stream_sink.hpp"
#include "programs/nbrpts/nbrpts_report.hpp"
#include "store/definitions.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/sortstream.hpp"

namespace nbrpts {

namespace {

// Nearest integer, halves away from zero, of a rock code.
std::int32_t nearest_code(float code) { return static_cast<std::int32_t>(std::lround(code)); }

// The count is clamped to 0 to 100 so that the search stays inside the array; a count of 0 or less
// finds nothing.
bool in_list(const std::array<std::int32_t, kMaxCodes>& codes, int n, std::int32_t code) {
    const int m = std::clamp(n, 0, kMaxCodes);
    return std::find(codes.begin(), codes.begin() + m, code) != codes.begin() + m;
}

// Passes the entries on to the stream and counts the sources they list.
class CountingSink : public presort::EntrySink {
public:
    // Holds only a reference, so the sink passed in has to outlive this object.
    explicit CountingSink(presort::EntrySink& to) : to_(to) {}
    void entry(std::span<const std::int32_t> points) override {
        // An empty list adds nothing to the total but is still passed on, so the stream does not
        // depend on the counting.
        sources += static_cast<std::int64_t>(points.size());
        to_.entry(points);
    }
    std::int64_t sources = 0;

private:
    presort::EntrySink& to_;
};

// The state of one run. setup_ receives the addresses of a_ and p_ in geometry, so the object must
// stay where it is while work_ is in use.
class Presort {
public:
    Presort(frame::Run& run, const Options& opt) : run_(run), opt_(opt) {}
    // True when a neighbour list holds a source.
    bool execute();

private:
    void start();
    void check_answers();
    void summary();
    void open_point_files();
    void geometry();
    void target_loop();
    void completion();
    std::string no_sources_reason() const;
    // Looks the channel up at each call, because the unit first serves a scratch file and then the
    // report. It is usable as the report only after start has opened it.
    fortio::TextFile& report() { return fortio::channels().text(kReportUnit); }
    void status(const char* text) {
        if (run_.interactive) platform::kit().put_string(platform::kStatusText, text);
    }

    frame::Run& run_;
    Options opt_;
    store::Project p_;
    Answers a_;
    std::string start_date_, start_time_, IRUN_;
    presort::PointFileNames names_;
    store::ClassState classes_;
    std::array<std::string, kMaxClasses> NCLS_;
    store::LabelTable LABNAM_;
    int nlabels_ = 0, nholes_ = 0;
    PointSetup setup_;
    std::unique_ptr<PointWork> work_;
    store::SortStream stream_;
    // Points loaded; they are numbered 1 to npts_, and each number is offered as a target.
    std::int64_t npts_ = 0;
    std::int64_t searched_ = 0;  // targets searched
    std::int64_t sources_ = 0;   // sources listed, over all targets
};

// The order is binding: start fills the answers and file names, summary caps the points per
// sector, geometry loads the points, and target_loop sets the total that completion and the result
// depend on.
bool Presort::execute() {
    run_.output = kReport;
    start();
    summary();
    open_point_files();
    geometry();
    target_loop();
    completion();
    return sources_ > 0;
}

// Reads project, classes and answers, corrects or refuses answer values, and opens the report and
// the target file. Label counts must be known before check_answers, and check_answers must pass
// before INPUTLABEL is used in file names or as an index.
void Presort::start() {
    store::PROJLOAD();
    p_ = store::project();
    if (p_.ITYPE != 5) platform::stop_with_error("ERROR: Itype must be Grade");
    start_time_ = platform::TIMEGET();
    start_date_ = platform::DATEGET();
    // A negative size is taken as a missing file. Testing it here stops the run before the old
    // report is deleted.
    if (store::FILESIZE(kAnswerFile) < 0) platform::stop_with_error("ERROR: Answerfile NBRPTS.ANS does not exist");

    // The class load is given the report's unit, so a scratch file stands in for the report. It
    // must be closed before the real report is opened on that unit.
    fortio::channels().open_text(kReportUnit, "NBRPTS.SCR", fortio::Status::Scratch);
    classes_ = store::CLASSLOAD(kAnswerChannel, kReportUnit, p_.sample_holes, p_.composite_holes);
    fortio::channels().close(kReportUnit);
    int n_names = 0;
    presort::CLASSNAMES(kReportUnit, n_names, NCLS_);

    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite NBRPTS.PRN");
    fortio::channels().open_text(kReportUnit, kReport, fortio::Status::New);

    const frame::AnswerTable& table = answer_table();
    frame::open_answer_set(table, kAnswerChannel, kAnswerFile, "ERROR: Answerfile NBRPTS.ANS does not exist");
    // Must come before the answers are read, so that a_ holds the overridden values.
    frame::apply_batch_override(table, kAnswerChannel);
    a_ = read_answers(frame::read_current_answers(table, kAnswerChannel));
    fortio::channels().close(kAnswerChannel);
    run_.title = a_.ANSNAME;
    if (a_.ABOVE > 1 || a_.ABOVE < 0) a_.ABOVE = 0;

    // Data sets 2 and 3 name no drill-hole database: refused before any
    // file is created.
    if (a_.ITSORT != 1 && a_.ITSORT != 4)
        platform::stop_with_error("ERROR: ITSORT = " + std::to_string(a_.ITSORT) +
                                  " in NBRPTS.ANS names no data set (1 samples, 4 composites)");
    const bool samples = a_.ITSORT == 1;
    nlabels_ = samples ? p_.n_sample_labels : p_.n_composite_labels;
    nholes_ = samples ? p_.sample_holes : p_.composite_holes;
    check_answers();
    names_ = presort::point_file_names(a_.ITSORT, a_.INPUTLABEL);

    // Limits beyond the grid are cut back: IC2 = 500 in a project of 120 columns becomes 120. The
    // lower limits are left as answered.
    a_.IC2 = std::min(a_.IC2, p_.NCOL);
    a_.IR2 = std::min(a_.IR2, p_.NROW);
    a_.IL2 = std::min(a_.IL2, p_.NLEV);
    // 0 or less becomes 99, the highest value the answer table allows.
    if (a_.MAXPTHOLE <= 0) a_.MAXPTHOLE = 99;
    frame::STRIPAMP(a_.ANSNAME, IRUN_);

    if (!frame::DELOLD(names_.targets)) platform::stop_run("cannot overwrite " + names_.targets);
    fortio::channels().open_seq(kTargetUnit, names_.targets, fortio::Status::New);
    frame::RPTHEAD(p_, IRUN_, kReportUnit);

    // Without classes no flag could match, and a switch left on would skip every target, so both
    // are cleared. With classes, a switch that is off gets flags of 1 for all classes, up to the
    // 30 the arrays hold.
    if (classes_.n_classes == 0) {
        a_.INUSECLASS = 0;
        a_.MODUSECLASS = 0;
    } else {
        for (int k = 0; k < std::min(classes_.n_classes, kMaxClasses); ++k) {
            if (a_.INUSECLASS == 0) a_.INDHCLASS[static_cast<std::size_t>(k)] = 1;
            if (a_.MODUSECLASS == 0) a_.MODDHCLASS[static_cast<std::size_t>(k)] = 1;
        }
    }
    if (run_.interactive) platform::PROGOPEN(' ', "Point Validation Presort");

    // INPUTLABEL counts from 1 and was checked against the labels of the data set. The entry is
    // set in p_, which completion hands to PROJCONV.
    p_.INTYPE[static_cast<std::size_t>(a_.INPUTLABEL - 1)][5] = samples ? 0 : 1;
    LABNAM_ = samples ? p_.LABSNAM : p_.LABCNAM;
    a_.ROCKLABEL = std::max(std::min(a_.ROCKLABEL, nlabels_), 0);
}

// Answers the run cannot carry out, refused before any presort file exists.
void Presort::check_answers() {
    store::check_data_label("INPUTLABEL", a_.INPUTLABEL, nlabels_);
    if (a_.UKRIGE == 1) {
        // The point store and the search tables hold one U.K. value.
        if (a_.NUMUKLAB > 1)
            platform::stop_with_error("ERROR: NUMUKLAB = " + std::to_string(a_.NUMUKLAB) +
                                      ": only one universal kriging label can be used");
        if (a_.NUMUKLAB == 1) store::check_data_label("UKLABNUM", a_.UKLABNUM, nlabels_);
    }
    // Written as a negated test so that a NaN axis is refused as well. geometry divides by the
    // first axis; with ISO 0 it ignores the answered axes, so they are not tested.
    if (a_.ISO != 0 && !(a_.AX[0] > 0.0f && a_.AX[1] > 0.0f && a_.AX[2] > 0.0f))
        platform::stop_with_error("ERROR: Anisotropic search needs axis lengths above 0 in AX(1,1) to AX(3,1)");
}

// Writes the page head and the summary, then stops if the kriging label is the label to be
// validated. The stop comes second so that the report already shows the parameters behind it.
void Presort::summary() {
    int page = 1;
    frame::PRTHEAD(kReportUnit, page);
    SummaryInput in;
    in.LABNAM = &LABNAM_;
    in.title = IRUN_;
    in.date = start_date_;
    in.time = start_time_;
    in.n_classes = classes_.n_classes;
    in.class_names = &NCLS_;
    write_summary(report(), in, a_);

    if (a_.NUMUKLAB >= 1 && a_.UKLABNUM == a_.INPUTLABEL) {
        write_uk_label_error(report(), 1);
        platform::stop_with_error("Current label is same as U.K. label");
    }
    // The summary showed the number asked for, and the warning the cap.
    if (a_.IOPT != 1) a_.ISECTPT = std::min(a_.ISECTPT, kMaxPerSector);
}

// The record length of the point file depends on the number of universal kriging values per point,
// which is 0 or 1 once check_answers has passed.
void Presort::open_point_files() {
    const int nuk = a_.UKRIGE == 1 ? a_.NUMUKLAB : 0;
    if (!frame::DELOLD(names_.points)) platform::stop_run("cannot overwrite " + names_.points);
    fortio::channels().open_direct(kPointUnit, names_.points, fortio::Status::New,
                                   presort::validation_point_recl(nuk));
    if (!frame::DELOLD(names_.holes)) platform::stop_run("cannot overwrite " + names_.holes);
    fortio::channels().open_direct(kHoleUnit, names_.holes, fortio::Status::New, presort::ValidationHoleRec::kSize);
}

void Presort::geometry() {
    Answers t = a_;  // the search frame's answers; the report showed them as read
    // Makes the azimuth relative to the project's own rotation: azimuth 30 with rotation 45 gives
    // -15, which becomes 345.
    t.AROT[0] -= p_.rotation;
    if (t.AROT[0] < 0.0f) t.AROT[0] += 360.0f;
    if (t.ISO == 0) {
        t.AX = {1.0f, 1.0f, 1.0f};
    } else {
        // Turns the axes into ratios of the primary one: 200, 100, 50 become 1, 0.5, 0.25. AX[0]
        // is the divisor and must be changed last.
        t.AX[1] /= t.AX[0];
        t.AX[2] /= t.AX[0];
        t.AX[0] = 1.0f;
    }
    setup_.FROT = geom::search_matrix(t.TILTTYPE, t.AROT, t.AX[0], t.AX[1], t.AX[2]);

    // The model window in the project-local frame, and its eight corners
    // carried into the search frame and widened by the range.
    presort::Window& w = setup_.model;
    // Cells count from 1, so the lower edge uses the number less one: columns 3 to 5 of size 10
    // span 20 to 50.
    w.lo = {static_cast<float>(a_.IC1 - 1) * p_.col_size, static_cast<float>(a_.IR1 - 1) * p_.row_size,
            static_cast<float>(a_.IL1 - 1) * p_.lev_size};
    w.hi = {static_cast<float>(a_.IC2) * p_.col_size, static_cast<float>(a_.IR2) * p_.row_size,
            static_cast<float>(a_.IL2) * p_.lev_size};
    presort::Window& e = setup_.extents;
    e = presort::Window{};
    // After the rotation any corner of the box can hold the least or greatest coordinate, so all
    // eight are tried on each axis.
    for (float x : {w.lo[0], w.hi[0]})
        for (float y : {w.lo[1], w.hi[1]})
            for (float z : {w.lo[2], w.hi[2]}) {
                // ROTATE3 changes its arguments in place, so each corner is rotated in a fresh
                // copy.
                float c[3] = {x, y, z};
                geom::ROTATE3(setup_.FROT, c[0], c[1], c[2]);
                for (int k = 0; k < 3; ++k) {
                    e.lo[k] = std::min(e.lo[k], c[k]);
                    e.hi[k] = std::max(e.hi[k], c[k]);
                }
            }
    // A margin of a tenth of the largest cell size is added to the range. With cells of 10, 10 and
    // 5 it is 1, so a lower bound of -50 and a range of 100 give -151.
    const float m = 0.1f * std::max({p_.col_size, p_.row_size, p_.lev_size});
    for (int k = 0; k < 3; ++k) {
        e.lo[k] = (e.lo[k] - a_.RANGE) - m;
        e.hi[k] = (e.hi[k] + a_.RANGE) + m;
    }

    if (stream_.BUFFINIT(store::SortStream::Write, fortio::pad(names_.stream, 15), kStreamUnit) != 0)
        platform::stop_with_error("ERROR: Could not open sort data file");

    status("Reading Data");
    // The loader gets the answers as corrected, not the local copy t; the adjusted azimuth and
    // axis ratios reach it only through FROT.
    setup_.answers = &a_;
    setup_.project = &p_;
    setup_.nlabels = nlabels_;
    setup_.nholes = nholes_;
    setup_.n_classes = classes_.n_classes;
    setup_.max_points = opt_.max_points;
    work_ = opt_.work();
    const LoadOutcome r = work_->load(setup_);
    // The reason goes into the report before the stop, because nothing after the stop call would
    // write it.
    if (r.no_data) {
        write_no_data(report());
        platform::stop_run("no data");
    }
    // Exactly max_points is still accepted. Beyond it the run ends before the grid is built or a
    // search begins.
    if (r.count > opt_.max_points) {
        write_limit_text(report(), r.count, opt_.max_points);
        platform::stop_with_error("ERROR: Maximum samples exceeded");
    }
    npts_ = r.count;
    status("Sorting Data");
    work_->build_grid();
}

// Takes every loaded point in number order and either searches its neighbours or writes 0 for it.
// Sources found pass from the search through the counter to the stream.
void Presort::target_loop() {
    status("Starting Search");
    presort::StreamSink stream_sink(stream_);
    CountingSink sink(stream_sink);
    auto& targets = fortio::channels().seq(kTargetUnit);
    std::array<std::byte, 4> rec{};
    for (std::int64_t L = 1; L <= npts_; ++L) {
        if (frame::user_aborted()) platform::stop_run("aborted by the user");
        // The load check keeps npts_ within max_points, a 32-bit number, so the cast loses
        // nothing.
        const auto point = static_cast<std::int32_t>(L);
        const Target t = work_->target(point);
        fortio::put_i32(rec, 0, point);
        // Written before the selections below, so the target file has one record for each point,
        // including those that are not searched.
        targets.write_record(rec);
        if (a_.MODUSECLASS != 0) {
            // A hole class outside 1 to 30 counts as not chosen; the range test also protects the
            // index.
            const bool chosen = t.hole_class >= 1 && t.hole_class <= kMaxClasses &&
                                a_.MODDHCLASS[static_cast<std::size_t>(t.hole_class - 1)] == 1;
            if (!chosen) {
                // A skipped target still puts a 0 into the stream where its list would have been.
                stream_.SORTOUT(0);
                continue;
            }
        }
        // With JCODE holding 10 and 12, a rock value of 12.4 rounds to 12 and is searched, while
        // 15 is skipped. Points above the window or with a negative rock value bypass this test
        // and are searched.
        if (a_.MCODE != 0 && !t.above_window && t.rock >= 0.0f && !in_list(a_.JCODE, a_.MCODE, nearest_code(t.rock))) {
            stream_.SORTOUT(0);
            continue;
        }
        ++searched_;
        if (!work_->search(point, t, sink)) platform::stop_run("search error");
    }
    sources_ = sink.sources;
}

// Why no target found a source.
std::string Presort::no_sources_reason() const {
    // The reasons are tried in order: if nothing was searched, neither the kriging limit nor the
    // range can be the cause.
    if (searched_ == 0) return "no point is a target";
    // The U.K. window applies whenever universal kriging is on.
    if (a_.UKRIGE == 1 && a_.UKSLIM <= 0.0f) {
        // substr(1) drops the first character of the formatted line, so the number follows
        // directly after the equals sign and its blank.
        const std::string limit = fortio::FreeLine().real(a_.UKSLIM).str().substr(1);
        return "no source lies within UKSLIM = " + limit + " of a target's U.K. value";
    }
    return "no target has a source within the range that passes the source selections";
}

// Ends the stream, then writes the warning if no source was listed, and the completion lines last.
void Presort::completion() {
    stream_.SORTEND();
    if (sources_ == 0) {
        // The run completes (XVALD finds the files it reads), and its exit
        // status and this line tell that there is nothing to validate.
        const std::string warning = "WARNING: NBRPTS wrote no neighbour lists: " + no_sources_reason();
        report().write_line(" " + warning);
        frame::log_line(warning);
    }
    write_completion(report(), platform::DATEGET(), platform::TIMEGET());
    store::PROJCONV(p_);
}

}  // namespace

bool run_presort(frame::Run& run, const Options& opt) {
    Presort p(run, opt);
    return p.execute();
}

// The lambda sets lists by reference, and it stays false if the run stops early. A nonzero code
// from the frame is returned unchanged; kNoNeighbours replaces only a 0.
int NBRPTS(int argc, char** argv) {
    bool lists = false;
    const int rc = frame::run_program(argc, argv, frame::ProgramInfo{"NBRPTS"},
                                      [&](frame::Run& run) { lists = run_presort(run, Options{}); });
    return rc == 0 && !lists ? kNoNeighbours : rc;
}

}  // namespace nbrpts
