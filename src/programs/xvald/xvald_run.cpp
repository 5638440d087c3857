/*
 * Carries out a validation as a fixed sequence of steps on one object: read the answers, check the
 * presort files, set up the model and result files, load the points, estimate them in target
 * order, and print the statistics. Each step relies on members filled by the earlier ones, such as
 * the record length, the point count and the rotation matrix. Files are reached through numbered
 * channels shared by the whole program, so a unit must be opened by an earlier step before a later
 * one uses it. Fatal conditions stop the run at once; otherwise the outcome comes back as a bool
 * that becomes the exit status.
 */
#include "programs/xvald/xvald_run.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "kriging/estimate.hpp"
#include "kriging/kriging.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "presort/point_files.hpp"
#include "programs/xvald/xvald_answers.hpp"
#include "programs/xvald/xvald_files.hpp"
#include "programs/xvald/xvald_report.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "store/sortstream.hpp"

namespace xvald {

namespace {

using kriging::kMissing;

constexpr const char* kDetailFile = "XVALDDTL.PRN";
constexpr const char* kPtsFile = "XVALD.PTS";
constexpr const char* kWorkFile = "PNTA.TMP";

class Validation {
public:
    Validation(frame::Run& run, const Options& opt)
        : run_(run), points_(opt.points_in_memory), estimator_(engine_, points_, reader_, stream_, hole_layout()) {
        estimator_.data_points = true;
    }
    // start() opens the detail channel; closing it here covers an exception that unwinds the run
    // as well as the normal end.
    ~Validation() { fortio::channels().close_quietly(kriging::kDetailChannel); }

    // True when a point had a neighbour to be estimated from.
    bool execute();

private:
    void start();
    void presort_files();
    void prepare();
    void read_points();
    void loop();
    void pair(std::int32_t I, std::int32_t S, float value, float est, float err, std::int32_t rock, float x, float y,
              float z);
    void statistics();

    fortio::TextFile& report() { return fortio::channels().text(kReportUnit); }
    void line(const std::string& s) { report().write_line(s); }
    [[noreturn]] void fail(const std::string& msg) { platform::stop_with_error(msg); }
    void work_record(fortio::CBytes b) { fortio::channels().seq(kWorkUnit).write_record(b); }
    // Writes one 4-byte value as record `rec`, matching the record length of 4 with which
    // prepare() opens the three result files.
    void result(int unit, std::int64_t rec, float v) {
        std::array<std::byte, 4> b{};
        fortio::put_f32(b, 0, v);
        fortio::channels().direct(unit).write(rec, b);
    }

    frame::Run& run_;
    store::Project p_;
    Answers a_;
    store::LabelTable LABNAM_;
    std::string date_, time_;
    presort::PointFileNames names_;
    // Replaced in prepare() by the length of the layout in use, which depends on NUMUKLAB; the
    // record buffers of read_points() and loop() are sized from it.
    std::size_t recl_ = 20;
    std::int64_t npts_ = 0;
    // Counts points for which at least one neighbour was found, whether or not an estimate came
    // out, so it can exceed sums_.n.
    std::int64_t with_neighbours_ = 0;  // points of the loop with a neighbour
    std::vector<float> rock_;  // rock codes of the points in memory
    // Filled only when the log transform is on; otherwise points_.V still holds the measured
    // values and loop() reads those.
    std::vector<float> raw_;   // their values before the log transform

    // The engine, tables, reader and stream must stay declared before estimator_: members are
    // initialised in declaration order, and its constructor is handed all four.
    kriging::Engine engine_;
    kriging::PointTables points_;
    kriging::PointReader reader_;
    store::SortStream stream_;
    kriging::Estimator estimator_;
    // Identity until read_points() builds the matrix from the project rotation; pair() needs it
    // for the listed coordinates.
    geom::Mat3 to_world_{1, 0, 0, 0, 1, 0, 0, 0, 1};
    PairSums sums_;
    // Kept between pairs: if a hole record cannot be read, the values decoded last are listed
    // again.
    kriging::HoleValues last_hole_;
};

bool Validation::execute() {
    run_.output = kReport;
    start();
    presort_files();
    prepare();
    read_points();
    loop();
    statistics();
    return with_neighbours_ > 0;
}

void Validation::start() {
    auto& ch = fortio::channels();
    ch.open_text(kriging::kDetailChannel, kDetailFile, fortio::Status::Replace);
    store::PROJLOAD();
    p_ = store::project();
    if (run_.interactive) platform::PROGOPEN(' ', "Point Validation");
    if (p_.ITYPE != 5) fail("ERROR: Itype must be Grade");
    time_ = platform::TIMEGET();
    date_ = platform::DATEGET();

    const frame::AnswerTable& table = answer_table();
    frame::open_answer_set(table, kAnswerUnit, kAnswerFile, "ERROR: Answerfile XVALD.ANS does not exist");
    // The old report is removed first because the open that follows asks for a new file; XVALD.PTS
    // is handled the same way.
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite XVALD.PRN");
    ch.open_text(kReportUnit, kReport, fortio::Status::New);
    if (!frame::DELOLD(kPtsFile)) platform::stop_run("cannot overwrite XVALD.PTS");
    ch.open_text(kPtsUnit, kPtsFile, fortio::Status::New);
    // The override must come before the answers are read: they are read once, into a_, and the
    // unit is closed right after.
    frame::apply_batch_override(table, kAnswerUnit);
    a_ = read_answers(frame::read_current_answers(table, kAnswerUnit));
    ch.close(kAnswerUnit);
    run_.title = a_.ANSNAME;

    // The point record has room for one U.K. value; the file names for one
    // data-type digit and a two-digit label.
    if (a_.NUMUKLAB < 0 || a_.NUMUKLAB > 1)
        fail("ERROR: NUMUKLAB = " + std::to_string(a_.NUMUKLAB) + ": only one universal kriging label can be used");
    if (a_.DATATYPE < 0 || a_.DATATYPE > 9 || a_.INPUTLABEL < 1 || a_.INPUTLABEL > 99)
        fail("ERROR: DATATYPE = " + std::to_string(a_.DATATYPE) + " and INPUTLABEL = " +
             std::to_string(a_.INPUTLABEL) + " in XVALD.ANS name no presort files");
}

void Validation::presort_files() {
    names_ = presort::point_file_names(a_.DATATYPE, a_.INPUTLABEL);
    auto missing = [](const std::string& name) { return "ERROR: Data file " + fortio::pad(name, 16) + " does not exist"; };
    if (!fortio::exists_any_case(names_.points)) fail(missing(names_.points));
    // Data type 1 takes its label names from LABSNAM, any other type from LABCNAM. The summary
    // below needs this table for the name of the validated label.
    LABNAM_ = a_.DATATYPE == 1 ? p_.LABSNAM : p_.LABCNAM;
    if (!fortio::exists_any_case(names_.targets)) fail(missing(names_.targets));
    auto& ch = fortio::channels();
    // Opened here and read record by record in loop(); nothing in between may read from this unit,
    // or targets would be skipped.
    ch.open_seq(kTargetUnit, fortio::resolve_path(names_.targets), fortio::Status::Old);

    frame::RPTHEAD(p_, a_.RUNTITLE, kReportUnit);
    int page = 1;
    frame::PRTHEAD(kReportUnit, page);
    SummaryInput in;
    in.label = store::label_name(LABNAM_, a_.INPUTLABEL);
    in.date = date_;
    in.time = time_;
    in.LABNAM = &LABNAM_;
    for (const std::string& l : summary_lines(in, a_)) line(l);
}

void Validation::prepare() {
    auto& ch = fortio::channels();
    const kriging::PointLayout layout = point_layout(a_.NUMUKLAB);
    recl_ = layout.recl;
    if (a_.NUMUKLAB == 1 && a_.UKLABNUM == a_.INPUTLABEL) fail("ERROR: UK Label = Current Label!");
    engine_.run.NUK = a_.NUMUKLAB;
    reader_ = kriging::PointReader(kPointUnit, layout);

    if (!fortio::exists_any_case(names_.holes))
        fail("ERROR: Data file " + fortio::pad(names_.holes, 16) + " does not exist");
    fortio::DirectFile& pf = ch.open_direct(kPointUnit, fortio::resolve_path(names_.points), fortio::Status::Old, recl_);
    fortio::DirectFile& hf = ch.open_direct(kHoleUnit, fortio::resolve_path(names_.holes), fortio::Status::Old,
                                            presort::ValidationHoleRec::kSize);
    PresortSizes sizes;
    sizes.points = pf.size();
    sizes.holes = hf.size();
    sizes.targets = store::FILESIZE(names_.targets);
    npts_ = presort_count(sizes, recl_);
    // A negative count has to stop the run here, since npts_ bounds the loops over points and
    // targets from now on.
    if (npts_ < 0) fail("ERROR: Presort files are incomplete or do not match.  Rerun NBRPTS");

    if (stream_.BUFFINIT(store::SortStream::Read, fortio::pad(names_.stream, 15), kStreamUnit) != 0)
        fail(" Sort pointer file unavailable in XVALD");

    // The engine's model: ratios of every set, the azimuth turned by the
    // project rotation; the sets are built with ROTMAT whatever TILTTYPE
    // (which only names the third angle in the report).
    kriging::VariogramModel& m = engine_.model;
    // The engine gets its own copy, so the changes below leave a_.model as answered. The model is
    // checked before the axis ratios are formed from it.
    m = a_.model;
    const std::string fault = kriging::model_error(m, a_.IACC);
    if (!fault.empty()) fail(fault);
    kriging::axis_ratios(m);
    m.AROT[0] = m.AROT[0] - p_.rotation;
    // Brings a negative azimuth back into range: an answer of 30 with a project rotation of 45
    // gives -15, stored as 345. One turn is added at most.
    if (m.AROT[0] < 0.0f) m.AROT[0] = m.AROT[0] + 360.0f;
    m.TILTTYPE = 1;

    store::DBOPEN(kValueUnit, 1, 7, a_.INPUTLABEL, 0, 4);
    store::DBOPEN(kEstUnit, 1, 8, a_.INPUTLABEL, 0, 4);
    store::DBOPEN(kNumberUnit, 1, 9, a_.INPUTLABEL, 0, 4);

    if (!frame::DELOLD(kWorkFile)) platform::stop_run("cannot overwrite PNTA.TMP");
    ch.open_seq(kWorkUnit, kWorkFile, fortio::Status::New);
    // The work file starts with two 6-character records, the label name and the method;
    // read_points() appends the point count and then the data type with the label, so the order of
    // the calls fixes the layout.
    std::array<std::byte, 6> text{};
    fortio::put_text(text, 0, 6, store::label_name(LABNAM_, a_.INPUTLABEL));
    work_record(text);
    fortio::put_text(text, 0, 6, a_.INTERPL == 0 ? "IDP   " : "KRIGED");
    work_record(text);
    if (run_.interactive) platform::kit().put_string(platform::kStatusText, " Reading Data");
}

// Loads the tables, then makes a second pass over the whole point file, because the sum must cover
// points beyond those in memory while rock codes are kept only for the loaded ones. The mean, the
// log transform and the model have to be settled here before loop() estimates anything.
void Validation::read_points() {
    auto& pf = fortio::channels().direct(kPointUnit);
    points_.load(pf, reader_.layout());
    // The rock codes and the value sum the tables do not keep.
    const std::int64_t kept = points_.in_memory();
    rock_.resize(static_cast<std::size_t>(kept));
    std::vector<std::byte> rec(recl_);
    float sum = 0.0f;
    presort::ValidationPointRec r;
    for (std::int64_t i = 1; i <= npts_; ++i) {
        if (!pf.read(i, rec)) break;
        fortio::layout::decode(rec, r);
        sum = sum + r.v;
        if (i <= kept) rock_[static_cast<std::size_t>(i - 1)] = r.rock;
    }
    std::array<std::byte, 8> ints{};
    fortio::put_i32(ints, 0, static_cast<std::int32_t>(npts_));
    work_record(std::span(ints).first(4));
    fortio::put_i32(ints, 0, a_.DATATYPE);
    fortio::put_i32(ints, 4, a_.INPUTLABEL);
    work_record(ints);

    float KMEAN = a_.KMEAN;
    // A mean answered as kMissing is replaced by the average of the measured values, so this must
    // precede the log step.
    if (a_.KMEANFLAG == 1 && KMEAN == kMissing && npts_ > 0) KMEAN = sum / static_cast<float>(npts_);
    const bool logs = a_.LOGFLAG != 0;
    if (logs) {
        // The copy must be taken before log_transform(), after which points_.V serves the
        // estimation in logarithms.
        raw_ = points_.V;  // the values as measured, for the pairs
        points_.log_transform(a_.LOGCONST);
        // The mean is shifted and logged like the data. Values 2, 4 and 6 average 4; with LOGCONST
        // 1 the engine gets ln 5 = 1.609, the logarithm of the mean and not the mean of the
        // logarithms.
        if (a_.KMEANFLAG == 1) KMEAN = std::log(KMEAN + a_.LOGCONST);
    }
    engine_.run.log_transform = logs;
    engine_.run.log_constant = a_.LOGCONST;
    engine_.run.known_mean = a_.KMEANFLAG == 1;
    engine_.run.mean = KMEAN;
    engine_.IACC = a_.IACC;
    engine_.XSIZE = p_.col_size;
    engine_.YSIZE = p_.row_size;
    engine_.ZSIZE = p_.lev_size;
    kriging::prepare_model(engine_.model);
    // A point's kriging variance is taken against the point variance.
    engine_.run.block_variance = engine_.model.C0;
    estimator_.POWER = a_.POWER;
    estimator_.SECONDOUT = a_.IDPEXTRA;

    line("");
    line(block_variance_line(engine_.BLKVAR(), a_.IACC));
    int page = 2;
    frame::PRTHEAD(kReportUnit, page);

    geom::Mat3 a;
    // Only the second matrix is kept; the first is required by the call and dropped.
    geom::ROTMAT(p_.rotation, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, a, to_world_);
    if (a_.LISTPTS == 1)
        for (const std::string& l : listing_heading()) line(l);
    if (run_.interactive) {
        auto& k = platform::kit();
        // The bar counts in tens of points: 12000 points give a range of 1200, and loop() moves it
        // by 50 every 500 points.
        k.put_range(platform::kStatusBar, 0, static_cast<int>(npts_ / 10));
        k.put_string(platform::kStatusText, "Calculating Grades");
    }
}

void Validation::loop() {
    auto& targets = fortio::channels().seq(kTargetUnit);
    auto& pf = fortio::channels().direct(kPointUnit);
    std::vector<std::byte> rec(recl_), trec;
    const std::int64_t kept = points_.in_memory();
    const bool logs = a_.LOGFLAG != 0;
    std::array<float, 1> uk{0.0f};
    for (std::int64_t I = 1; I <= npts_; ++I) {
        engine_.run.target = static_cast<std::int32_t>(I);
        if (frame::user_aborted()) platform::stop_run("aborted by the user");
        if (!targets.read_record(trec) || trec.size() < 4) break;
        const std::int32_t S = fortio::get_i32(trec, 0);
        if (run_.interactive && I % 500 == 0) platform::kit().put_progress(platform::kStatusBar, static_cast<int>(I / 10));

        float x, y, z, value, code;  // value as read (untransformed)
        // Points held in memory come from the tables; the others are read from the point file by
        // record number, and an S below 1 or an unreadable record stops the run.
        if (S >= 1 && S <= kept) {
            const auto i = static_cast<std::size_t>(S - 1);
            x = points_.X[i], y = points_.Y[i], z = points_.Z[i];
            code = rock_[i];
            uk[0] = points_.has_uk() ? points_.U[i] : 0.0f;
        } else {
            if (S < 1 || !pf.read(S, rec)) fail("ERROR: Presort files are incomplete or do not match.  Rerun NBRPTS");
            presort::ValidationPointRec r;
            fortio::layout::decode(rec, r);
            x = r.x, y = r.y, z = r.z, code = r.rock;
            uk[0] = a_.NUMUKLAB > 0 ? fortio::get_f32(rec, presort::ValidationPointRec::kUkOffset) : 0.0f;
        }
        // For a point outside memory, `rec` still holds the record read just above, so it is
        // decoded again and not read again.
        if (S <= kept) {
            value = (logs ? raw_ : points_.V)[static_cast<std::size_t>(S - 1)];
        } else {
            presort::ValidationPointRec r;
            fortio::layout::decode(rec, r);
            value = r.v;
        }
        const float shifted = value + a_.LOGCONST;
        // The point's own value in the units of the estimation. With LOGCONST 1, a value of 2
        // becomes ln 3 = 1.0986, while a value of -1 shifts to 0, has no logarithm and is marked
        // missing.
        const float measured = !logs ? value : (shifted > 0.0f ? std::log(shifted) : kMissing);
        const auto rock = static_cast<std::int32_t>(std::lround(code));

        float est = kMissing, err = kMissing;
        std::int32_t npt = 0;
        if (a_.INTERPL == 0) {
            estimator_.INTP3D(x, y, z, est, err, uk, npt, a_.MINPT);
            // The weighted mean of logarithms goes back to the data's units.
            if (logs && est != kMissing) est = std::exp(est) - a_.LOGCONST;
        } else {
            est = measured;
            // The rock code is passed as a negative number whatever its sign in the file: 3 and -3
            // both give -3.
            float rock_arg = -std::fabs(code);
            estimator_.KRIGBLK(x, y, z, est, err, uk, npt, a_.MINPT, a_.NUMUKLAB, a_.NODETAIL, p_.origin_east,
                               p_.origin_north, p_.origin_elev, p_.rotation, kHoleUnit, rock_arg);
        }
        if (npt >= 1) ++with_neighbours_;
        // A value without a logarithm makes no pair.
        if (measured == kMissing) est = kMissing;
        // The clamp comes before pair(), so the listing, the sums and the result file all see 0.
        // The test against kMissing keeps a missing estimate from turning into a zero.
        if (npt >= 0 && est < 0.0f && est != kMissing) {
            est = 0.0f;
            line(fortio::FreeLine().text(" NEGATIVE KRIGED VALUE FOR POINT NUMBER ").num(S).str());
        }
        if (est != kMissing) pair(static_cast<std::int32_t>(I), S, value, est, err, rock, x, y, z);
        // Written for each target reached, with or without an estimate. Records are placed by
        // point number: if the fifth target is point 12, record 12 of the three files gets its
        // value, its estimate and 5.
        result(kValueUnit, S, value);
        result(kEstUnit, S, est);
        result(kNumberUnit, S, static_cast<float>(I));
    }
}

void Validation::pair(std::int32_t I, std::int32_t S, float value, float est, float err, std::int32_t rock, float x,
                      float y, float z) {
    // weighted_cov belongs to the estimate just made, so the pair must be recorded before the next
    // point is kriged; inverse distance reports 0.
    const float wsum = a_.INTERPL == 0 ? 0.0f : engine_.run.weighted_cov;
    fortio::channels().text(kPtsUnit).write_line(pts_line(value, est, wsum, err));
    sums_.add(value, est);
    ListedPair lp;
    lp.I = I;
    lp.east = x, lp.north = y, lp.elev = z;
    // Converts the three listed coordinates in place, from the rotated project system by way of
    // its origin and to_world_.
    geom::XFORM3I(p_.origin_east, p_.origin_north, p_.origin_elev, to_world_, lp.east, lp.north, lp.elev);
    lp.rock = rock;
    lp.value = value;
    lp.est = est;
    lp.diff = value - est;
    lp.err = err;
    std::vector<std::byte> hrec(presort::ValidationHoleRec::kSize);
    // Hole records are numbered like the points, so S finds the hole of the point.
    if (fortio::channels().direct(kHoleUnit).read(S, hrec)) hole_layout().decode(hrec, last_hole_);
    lp.hole = last_hole_.name.empty() ? std::string(12, ' ') : last_hole_.name;
    lp.from = last_hole_.from;
    lp.to = last_hole_.to;
    if (a_.LISTPTS == 1) line(listing_line(lp));
}

void Validation::statistics() {
    if (with_neighbours_ == 0) {
        // The run completes; its exit status and this line tell a script
        // that the presort left nothing to validate.
        const std::string warning = "WARNING: XVALD estimated no point: the presort " + names_.stream +
                                    " gives no point a neighbour to estimate it from";
        line(" " + warning);
        frame::log_line(warning);
    }
    // Fewer than 3 pairs end the report here, without the statistics block and without the
    // completion time.
    if (sums_.n < 3) {
        line(fortio::FreeLine().text(" NOT ENOUGH DATA FOUND TO RUN STATS").str());
        platform::ERRBOX("Not enough data pairs found!");
        return;
    }
    for (const std::string& l : statistics_lines(sums_)) line(l);
    line("");
    line(" Date and time completed : " + fortio::pad(platform::DATEGET(), 11) + "  " +
         fortio::pad(platform::TIMEGET(), 8));
}

}  // namespace

bool run_validation(frame::Run& run, const Options& opt) {
    Validation v(run, opt);
    return v.execute();
}

int XVALD(int argc, char** argv) {
    bool estimated = false;
    const int rc = frame::run_program(argc, argv, frame::ProgramInfo{"XVALD"},
                                      [&](frame::Run& run) { estimated = run_validation(run, Options{}); });
    // Only a run that ended with 0 can turn into kNoNeighbours; a failing status passes through
    // unchanged, although `estimated` is false then too.
    return rc == 0 && !estimated ? kNoNeighbours : rc;
}

}  // namespace xvald
