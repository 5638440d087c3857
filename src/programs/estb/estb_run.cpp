/*
 * Estimates block grades by kriging or inverse distance from presorted point lists and stores them
 * in grade models. startup reads project and answers, checks the presort files and readies
 * engine_, points_ and estimator_. block_loop then has a worker pool carry rows through three
 * steps: prepare_row reads the sort stream, estimate_row fills a RowSlot and finish_row stores it.
 * Stream and models are read and written on the calling thread in row order, while each worker has
 * an engine and estimator of its own. These are copied from the run's, so startup must be complete
 * before block_loop begins.
 */
#include "programs/estb/estb_run.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "frame/workers.hpp"
#include "geom/rotation.hpp"
#include "kriging/estimate.hpp"
#include "kriging/kriging.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "programs/estb/estb_answers.hpp"
#include "programs/estb/estb_files.hpp"
#include "store/block_rotation.hpp"
#include "store/dbprep.hpp"
#include "store/definitions.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "store/sortstream.hpp"

namespace estb {

namespace {

using fortio::fmt_f;
using fortio::fmt_i;
using kriging::kMissing;
using Row = std::array<float, store::kRowWidth>;

// Indexed by VMODEL - 1; the names are padded to 11 characters to keep the columns of the summary
// in line.
constexpr const char* kLModel[4] = {"Spherical  ", "Linear     ", "Exponential", "Gaussian   "};

// The answers the run uses, read once.
struct Answers {
    std::string ANSNAME, RUNTITLE;
    // INTERPL 0 selects inverse distance; other values select kriging.
    std::int32_t INTERPL = 1, SECONDOUT = 0;
    float POWER = 2;
    std::int32_t LOGFLAG = 0;
    float LOGCONST = 0;
    std::int32_t IACC = 0, MINPT = 1;
    // NUMUKLAB 0 uses no second label, 1 means universal kriging, and 2 to 4 mean coordinate
    // substitution for X, Y or Z. UKVINTRP picks which of the label's models is read.
    std::int32_t UKLABNUM = 0, NUMUKLAB = 0, UKVINTRP = 0;
    // Detail lines are written when NODETAIL is 1 or more, not when it is 0.
    std::int32_t TILTTYPE = 1, NODETAIL = 0, IRESET = 0, UPDATE = 0;
    std::int32_t STOREPASS = 0, PASSLABEL = 0, PASSMODEL = 0, PASSNUMBER = 0, INITPASS = 0, INITPASSVALUE = 0;
    // DEBUGROW below 1 picks no single block, so detail lines, if turned on, cover all blocks;
    // otherwise they cover only the block at this row, column and level.
    std::int32_t DEBUGROW = 0, DEBUGCOLUMN = 0, DEBUGLEVEL = 0;
    std::int32_t DOONTHEFLY = 0;
    // Parallel arrays: index i also picks RowSlot::FLY[i] and the channel kOnTheFlyChannel + i, so
    // the order must stay the same in all of them.
    std::array<std::int32_t, 5> use{}, lab{}, mod{};  // ROT1, ROT2, ROT3, AR2, AR3
    std::int32_t ITSORT = 4, OUTPUTLABEL = 0, INPUTLABEL = 0;
};

// Copies the fields into plain members, so that the block loop needs no lookup by name. The array
// fields UKLABNUM and UKVINTRP are read at their element 1.
Answers read_answers(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.RUNTITLE = r.get_text("RUNTITLE");
    a.INTERPL = r.get_int("INTERPL");
    a.SECONDOUT = r.get_int("SECONDOUT");
    a.POWER = r.get_real("POWER");
    a.LOGFLAG = r.get_int("LOGFLAG");
    a.LOGCONST = r.get_real("LOGCONST");
    a.IACC = r.get_int("IACC");
    a.MINPT = r.get_int("MINPT");
    a.UKLABNUM = r.get_int("UKLABNUM", 1);
    a.NUMUKLAB = r.get_int("NUMUKLAB");
    a.UKVINTRP = r.get_int("UKVINTRP", 1);
    a.TILTTYPE = r.get_int("TILTTYPE");
    a.NODETAIL = r.get_int("NODETAIL");
    a.IRESET = r.get_int("IRESET");
    a.UPDATE = r.get_int("UPDATE");
    a.STOREPASS = r.get_int("STOREPASS");
    a.PASSLABEL = r.get_int("PASSLABEL");
    a.PASSMODEL = r.get_int("PASSMODEL");
    a.PASSNUMBER = r.get_int("PASSNUMBER");
    a.INITPASS = r.get_int("INITPASS");
    a.INITPASSVALUE = r.get_int("INITPASSVALUE");
    a.DEBUGROW = r.get_int("DEBUGROW");
    a.DEBUGCOLUMN = r.get_int("DEBUGCOLUMN");
    a.DEBUGLEVEL = r.get_int("DEBUGLEVEL");
    a.DOONTHEFLY = r.get_int("DOONTHEFLY");
    static constexpr const char* kUse[5] = {"USE_ROT1", "USE_ROT2", "USE_ROT3", "USE_AR2", "USE_AR3"};
    static constexpr const char* kLab[5] = {"ROT1LAB", "ROT2LAB", "ROT3LAB", "AR2LAB", "AR3LAB"};
    static constexpr const char* kMod[5] = {"ROT1MOD", "ROT2MOD", "ROT3MOD", "AR2MOD", "AR3MOD"};
    for (int i = 0; i < 5; ++i) {
        a.use[i] = r.get_int(kUse[i]);
        a.lab[i] = r.get_int(kLab[i]);
        a.mod[i] = r.get_int(kMod[i]);
    }
    a.ITSORT = r.get_int("ITSORT");
    a.OUTPUTLABEL = r.get_int("OUTPUTLABEL");
    a.INPUTLABEL = r.get_int("INPUTLABEL");
    return a;
}

// One row of blocks in flight: its model rows, its entries of the sort
// stream and the estimates of its blocks.
struct alignas(64) RowSlot {
    // A negative L marks the slot that met the end of the stream; the work and store steps skip
    // it.
    int L = 0, r = 0;                   // the row's level and row number
    float z = 0;                        // the level's height
    std::vector<float> ROCK, UKGRID;
    std::array<std::vector<float>, 5> FLY;
    // For each block a count and then that many point numbers: a block with points 17 and 40 gives
    // 2, 17, 40, and one without points gives 0.
    std::vector<std::int32_t> entries;  // the row's entries of the sort stream
    int blocks = 0;                     // blocks whose entries are all read
    bool cancelled = false;             // the user stopped the run before the row
    bool on_caller = false;             // estimated on the calling thread (detail lines, points from the file)
    std::exception_ptr stream_error;    // the stream ended after `blocks` blocks
    // Per block: estimate, second output, gathered samples, and whether the
    // statistics count it (with its first sample's value).
    std::vector<float> est, sec, v0;
    // A negative count tells finish_row to leave the block's stored values as they are.
    std::vector<std::int32_t> n;
    std::vector<std::uint8_t> counted;
    // Blocks of this row whose lists were cut short; finish_row adds them to the run's total when
    // a worker estimated the row.
    std::int64_t truncated = 0;

    // Rows of `ncol` blocks.
    explicit RowSlot(int ncol) {
        const auto w = static_cast<std::size_t>(std::max(ncol, 1));
        for (auto* v : {&ROCK, &UKGRID, &est, &sec, &v0}) v->assign(w, 0.0f);
        for (auto& f : FLY) f.assign(w, 0.0f);
        n.assign(w, 0);
        counted.assign(w, 0);
        // Room for one count and kMaxTargetList points per block, so that push_back in prepare_row
        // does not reallocate while the lists stay within that length.
        entries.reserve(w * (kriging::kMaxTargetList + 1));
    }
};

// An estimating thread's own engine (its storage and block matrix) and
// estimator (its sample lists and kept systems).
struct alignas(64) EstimateWorker {
    // Copies an engine that is already set up, but of the estimator only its settings. The
    // statistics are not taken over, because finish_row enters the blocks into the run's own.
    EstimateWorker(const kriging::Engine& e, const kriging::Estimator& from, const kriging::PointTables& points,
                   kriging::PointReader& reader, store::SortStream& stream, const kriging::HoleLayout& holes)
        : engine(e), est(engine, points, reader, stream, holes) {
        est.POWER = from.POWER;
        est.SECONDOUT = from.SECONDOUT;
        est.detail_channel = from.detail_channel;
    }
    // est is built from this member, so it must be declared first.
    kriging::Engine engine;
    kriging::Estimator est;
};

class EstbRun {
public:
    EstbRun(frame::Run& run, const Options& options)
        : run_(run),
          interactive_(run.interactive),
          threads_(options.threads > 0 ? options.threads : frame::thread_count()),
          points_(options.points_in_memory),
          estimator_(engine_, points_, reader_, stream_, presort_hole_layout()) {}

    ~EstbRun() {
        // Files the run frame's end sequence does not close.
        close_quietly();
    }

    void execute();

private:
    // ---- messages and the report
    fortio::TextFile& report() { return fortio::channels().text(kReportChannel); }
    void line(const std::string& s) { report().write_line(s); }
    [[noreturn]] void fail(const std::string& message);

    // ---- start-up
    void startup();
    void summary();
    void rotation_lines(const kriging::VariogramModel& m);
    void open_presort_files();
    std::string incomplete_presort() const;
    void open_on_the_fly();

    // ---- block loop
    void block_loop();
    void start_level(int L, int previous);
    void setup_models(int L);
    bool prepare_row(int L, int r, RowSlot& s);
    void estimate_row(int L, int r, float z, RowSlot& s, kriging::Engine& engine, kriging::Estimator& est);
    void finish_row(int L, int r, float z, RowSlot& s);
    void block_anisotropy(const RowSlot& s, int j, kriging::Engine& engine);
    void write_row(int channel, const Row& row, std::int64_t rec);
    void fill_model(int channel, std::int64_t records, float value);
    void finish();

    void close_quietly();
    std::string label_name(int label) const;

    frame::Run& run_;
    bool interactive_;
    int threads_;
    Answers a_;
    store::Project p_;
    store::SeamList seams_;
    // True when the project is modelled by seams, each with a one-level model of its own. kind_ is
    // then 15, and 5 for a block model.
    bool seam_ = false;
    int kind_ = 5;
    std::string date_, time_;
    store::LabelTable LABNAM_;
    PresortNames names_;
    int page_ = 1;
    bool kriging_ = true;

    kriging::PointTables points_;
    store::BlockRotation block_rotation_;  // answers and default matrix of per-block rotation

    // What the calling thread writes all through the block loop (the stream
    // it reads, the rows it stores, the run's own engine and estimator for
    // the rows estimated on it) starts on a cache line of its own and comes
    // last, so that its writes never take from the workers the lines of the
    // members above, which they read for every block.
    alignas(64) store::SortStream stream_;
    kriging::Engine engine_;
    kriging::PointReader reader_;
    // Built from engine_, points_, reader_ and stream_, so it has to be declared after them.
    kriging::Estimator estimator_;
    // Row buffers of finish_row, filled from the models before blocks are changed, so that blocks
    // not updated are written back as they were.
    Row GRID_{}, ERROR_{}, PASS_{};
};

void EstbRun::close_quietly() {
    auto& ch = fortio::channels();
    for (int c : {kOnTheFlyChannel, kOnTheFlyChannel + 1, kOnTheFlyChannel + 2, kOnTheFlyChannel + 3,
                  kOnTheFlyChannel + 4, kDetailChannel}) {
        ch.close_quietly(c);
    }
}

// Ends the run with a message: a box when interactive, otherwise a report line and a log line. A
// failure to write the report is ignored so that the log still gets the text. startup opens the
// report before its first call of this method.
void EstbRun::fail(const std::string& message) {
    if (interactive_) {
        platform::ERRBOX(message);
    } else {
        try {
            line(fortio::pad(message, 256));
        } catch (const fortio::FileError&) {
        }
        // A caller of an unattended run reads the log (stderr without one).
        frame::log_line(message);
    }
    platform::stop_run(message);
}

std::string EstbRun::label_name(int label) const { return store::label_name(LABNAM_, label); }

// ---------------------------------------------------------------- start-up

void EstbRun::execute() {
    startup();
    block_loop();
    // The completed run closes its own files here so that a failure shows.
    auto& ch = fortio::channels();
    for (int i = 0; i < 5; ++i) ch.close(kOnTheFlyChannel + i);
    ch.close(kDetailChannel);
}

// Prepares the whole run in an order that matters: the report is open before the first fail, the
// answers are settled before the engine takes them, the summary prints the variogram model before
// it is turned, and the block variance comes last, from the finished model.
void EstbRun::startup() {
    auto& ch = fortio::channels();
    ch.open_text(kDetailChannel, kDetailFile, fortio::Status::Unknown);

    run_.output = kReportFile;
    if (!frame::DELOLD(kReportFile)) platform::stop_run("cannot overwrite ESTB.PRN");
    ch.open_text(kReportChannel, kReportFile, fortio::Status::Replace);

    store::PROJLOAD();
    p_ = store::project();
    seam_ = p_.seam_mode == 1;
    if (seam_) store::SEAMREAD(kSeamChannel, seams_);
    kind_ = 10 * (seam_ ? 1 : 0) + 5;

    if (p_.ITYPE != 5 && p_.ITYPE != 11) fail("ERROR: Itype must be Grade");

    time_ = platform::TIMEGET();
    date_ = platform::DATEGET();

    const frame::AnswerRecord rec = load_estb_answers();
    a_ = read_answers(rec);
    run_.title = a_.ANSNAME;
    kriging_ = a_.INTERPL != 0;

    LABNAM_ = a_.ITSORT == 1 ? p_.LABSNAM : p_.LABCNAM;
    names_ = presort_names(a_.ITSORT, a_.INPUTLABEL);

    if (!fortio::exists_any_case(names_.points)) {
        // The pieces join after their trimmed texts.
        std::string msg = "ERROR: File " + names_.points + " does not exist. Be sure input type (sample/composite) "
                          "and input label are set correctly." +
                          std::string(a_.ITSORT == 1 ? " Expecting sorted SAMPLE data for"
                                                     : " Expecting sorted COMPOSITE data for") +
                          " " + std::string(fortio::rtrim(label_name(a_.INPUTLABEL)));
        fail(msg);
    }

    // U.K. values per point; coordinate substitution always kriges points.
    engine_.run.NUK = a_.NUMUKLAB >= 1 ? 1 : 0;
    // This must precede the copy into engine_.IACC and the check by model_error, which both take
    // IACC as it then stands.
    if (a_.NUMUKLAB >= 2) a_.IACC = 0;
    engine_.run.known_mean = false;
    engine_.run.mean = 0.0f;
    engine_.run.target = 0;
    // Inverse distance averages the values as they are: no log transform.
    engine_.run.log_transform = kriging_ && a_.LOGFLAG == 1;
    engine_.run.log_constant = a_.LOGCONST;
    engine_.IACC = a_.IACC;
    engine_.XSIZE = p_.col_size;
    engine_.YSIZE = p_.row_size;
    engine_.ZSIZE = p_.lev_size;
    estimator_.POWER = a_.POWER;
    estimator_.detail_channel = kDetailChannel;

    frame::RPTHEAD(p_, a_.RUNTITLE, kReportChannel);
    if (interactive_) platform::PROGOPEN(' ', "Grade Modeling");

    engine_.model = variogram_model(rec);
    // The model is checked as entered, before axis_ratios changes it.
    const std::string model_fault = kriging::model_error(engine_.model, a_.IACC);
    if (!model_fault.empty()) fail(model_fault);
    kriging::axis_ratios(engine_.model);

    page_ = 1;
    frame::PRTHEAD(kReportChannel, page_);
    // Besides printing, summary may set STOREPASS to 0, so it has to run before setup_models. Its
    // place here also makes it show the azimuth before the project rotation is taken off.
    summary();
    // Only a warning: the run goes on without detail lines. A DEBUGROW below 1 names no block and
    // needs no check.
    if (a_.NODETAIL >= 1 && a_.DEBUGROW >= 1) {
        const int levels = seam_ ? seams_.count : p_.NLEV;
        if (a_.DEBUGCOLUMN < 1 || a_.DEBUGCOLUMN > p_.NCOL || a_.DEBUGROW > p_.NROW || a_.DEBUGLEVEL < 1 ||
            a_.DEBUGLEVEL > levels)
            line(" WARNING: Debug block (column " + std::to_string(a_.DEBUGCOLUMN) + ", row " +
                 std::to_string(a_.DEBUGROW) + ", level " + std::to_string(a_.DEBUGLEVEL) +
                 ") lies outside the model; no detail lines are written");
    }
    // The summary shows the selector as entered; kriging always stores its
    // error as the second output.
    if (kriging_) a_.SECONDOUT = 1;
    estimator_.SECONDOUT = a_.SECONDOUT;

    if (a_.NUMUKLAB >= 1 && a_.UKLABNUM == a_.INPUTLABEL) fail("ERROR: Current label equals U.K. label");

    open_presort_files();

    if (stream_.BUFFINIT(store::SortStream::Read, names_.stream, kStreamChannel) != 0)
        fail("ERROR: Sort pointer file not found");
    // A presort that ended early (killed, disk full) left lists that name
    // points its point file may not hold.
    if (!stream_.complete()) fail(incomplete_presort());

    kriging::VariogramModel& m = engine_.model;
    // Takes the project rotation off the azimuth and brings a negative result back above zero: 30
    // less a rotation of 45 gives -15, kept as 345. A single turn of 360 is added at most.
    m.AROT[0] = m.AROT[0] - p_.rotation;
    if (m.AROT[0] < 0.0f) m.AROT[0] = m.AROT[0] + 360.0f;

    // Needs the point channel and the reader_ that open_presort_files has set up.
    points_.load(ch.direct(kPointChannel), reader_.layout());

    if (a_.DOONTHEFLY == 1) open_on_the_fly();

    if (engine_.run.log_transform) points_.log_transform(a_.LOGCONST);

    kriging::prepare_model(m);
    // Taken after prepare_model, so that these defaults for the per-block rotation are the turned
    // azimuth and the first matrix of the prepared model.
    if (a_.DOONTHEFLY == 1) {
        block_rotation_.AROT = m.AROT;
        block_rotation_.AX = m.AX[0];
        block_rotation_.use = a_.use;
        block_rotation_.TILTTYPE = a_.TILTTYPE;
        block_rotation_.project_rotation = p_.rotation;
        block_rotation_.DEFAULTROT = m.T[0];
    }
    // Follows everything that sets the model, the block sizes and IACC; the workers get the result
    // when block_loop copies the engine.
    engine_.set_block_variance();

    line("");
    line(" Block Variance: " + fmt_f(engine_.run.block_variance, 12, 6));
    frame::PRTHEAD(kReportChannel, page_);

    if (interactive_) {
        auto& k = platform::kit();
        k.put_string(platform::kStatusPhase, "Process Level");
        k.put_string(platform::kStatusText, "Calculating Grades");
        k.put_range(platform::kStatusBar, 0, p_.NLEV);
    }
}

// Opens both files and checks them against each other by size. The point layout depends on
// run.NUK, which startup must set first.
void EstbRun::open_presort_files() {
    auto& ch = fortio::channels();
    const kriging::PointLayout layout = presort_point_layout(engine_.run.NUK);
    reader_ = kriging::PointReader(kPointChannel, layout);
    fortio::DirectFile& pf = ch.open_direct(kPointChannel, fortio::resolve_path(names_.points), fortio::Status::Old,
                                            layout.recl);
    if (!fortio::exists_any_case(names_.holes))
        fail("ERROR: File " + names_.holes + " does not exist. Run the block presort for this label again.");
    const kriging::HoleLayout holes = presort_hole_layout();
    fortio::DirectFile& hf =
        ch.open_direct(kHoleChannel, fortio::resolve_path(names_.holes), fortio::Status::Old, holes.recl);

    // The point file must hold one record of the expected length for every
    // record of the hole file.
    const std::int64_t pbytes = pf.size(), hbytes = hf.size();
    // Hole records have 24 bytes: a hole file of 2400 bytes means 100 points, so the point file
    // must have 1600 bytes with 16-byte records, or 2000 with the 20-byte records of a U.K. run.
    const std::int64_t npts = hbytes / static_cast<std::int64_t>(holes.recl);
    // The remainder test catches a hole file cut inside a record, which the division would round
    // away.
    if (hbytes % static_cast<std::int64_t>(holes.recl) != 0 ||
        pbytes != npts * static_cast<std::int64_t>(layout.recl)) {
        fail("ERROR: Point file " + names_.points + " holds " + std::to_string(pbytes) + " bytes, not " +
             std::to_string(npts) + " records of " + std::to_string(layout.recl) + " bytes for the records of " +
             names_.holes + ". " +
             (layout.recl == 20 ? "U.K. kriging needs a presort run that carried a U.K. label."
                                : "Without U.K. kriging the presort run must not carry a U.K. label."));
    }
}

std::string EstbRun::incomplete_presort() const {
    return "ERROR: The presort files " + names_.stream + ", " + names_.points + " and " + names_.holes +
           " are incomplete: the sort stream has no end mark. Run the block presort again.";
}

// Opens a model for each parameter in use. prepare_row reads these channels under the same test,
// use[i] equal to 1, so the two must agree.
void EstbRun::open_on_the_fly() {
    for (int i = 0; i < 5; ++i) {
        if (a_.use[i] != 1) continue;
        if (store::DBCHECK(kOnTheFlyChannel + i, 5, a_.mod[i], a_.lab[i], 0) != 0)
            platform::stop_run("on-the-fly model refused");
        store::DBOPEN(kOnTheFlyChannel + i, 5, a_.mod[i], a_.lab[i], 0,
                      static_cast<int>(store::model_recl(p_.NCOL)));
    }
}

void EstbRun::rotation_lines(const kriging::VariogramModel& m) {
    if (a_.TILTTYPE != 1 && a_.TILTTYPE != 2) return;
    line("");
    line(" Rotation parameters: ");
    line("");
    line("    Angle 1 (Azimuth) = " + fmt_f(m.AROT[0], 6, 2));
    line("    Angle 2     (Dip) = " + fmt_f(m.AROT[1], 6, 2));
    line((a_.TILTTYPE == 1 ? "    Angle 3    (Tilt) = " : "    Angle 3    (Rake) = ") + fmt_f(m.AROT[2], 6, 2));
}

void EstbRun::summary() {
    const kriging::VariogramModel& m = engine_.model;
    line("");
    line(" SUMMARY OF MODELLING PARAMETERS");
    line("");
    line(" RUN: " + fortio::pad(a_.RUNTITLE, 64));
    line("");
    if (a_.ITSORT == 1) {
        line("");
        line(" Data Source is Sample Label: " + store::label_name(p_.LABSNAM, a_.INPUTLABEL));
    }
    if (a_.ITSORT == 4) {
        line("");
        line(" Data Source is Composite Label: " + store::label_name(p_.LABCNAM, a_.INPUTLABEL));
    }
    line("");
    line(" Label of interpolated item: " + label_name(a_.INPUTLABEL));
    line("");
    line(" Date and time started   : " + date_ + "  " + time_);
    line("");
    line(" Minimum number of data points required");
    line(" for a block to be estimated: " + fmt_i(a_.MINPT, 3));

    // An inverse distance run that stores errors of estimation prints this part as well as its own
    // below, so its variogram is shown too.
    if (a_.INTERPL == 1 || a_.SECONDOUT == 1) {
        line("");
        line(" Interpolation Method: KRIGING");
        // The same condition as for run.log_transform: LOGFLAG has no effect on inverse distance.
        if (a_.LOGFLAG == 1 && kriging_) {
            line("");
            line("      NOTE:  Logarithmic transform with 3rd");
            line("             parameter of " + fmt_f(a_.LOGCONST, 10, 4) + " was used.");
        }
        line("");
        if (a_.IACC != 0) {
            line("      NOTE:  Block volume was approximated with a " + fmt_i(a_.IACC + 1, 1) + "x" +
                 fmt_i(a_.IACC + 1, 1) + " grid.");
            line("             (IACC = " + fmt_i(a_.IACC, 1) + ")");
        } else {
            line("      NOTE:  Point kriging was used.");
        }
        rotation_lines(m);
        line("");
        line(" Variogram Nested Structures:");
        line("          Anisotropies             Model      Sill     Range");
        line("   Primary   Secondary  Tertiary   Type");
        line("");
        for (int i = 0; i < m.NUMVGMS; ++i) {
            // ANISO counts from 1 and picks the set of axis ratios that belongs to this structure.
            const auto& ax = m.AX[static_cast<std::size_t>(m.ANISO[i] - 1)];
            line(" " + fmt_f(ax[0], 10, 5) + fmt_f(ax[1], 10, 5) + fmt_f(ax[2], 10, 5) + "  " +
                 kLModel[m.VMODEL[i] - 1] + fmt_f(m.SILL[i], 9, 3) + fmt_f(m.RANGE[i], 9, 1));
        }
        line("");
        line(" Variogram nugget: " + fmt_f(m.NUGGET, 8, 3));
        if (a_.NUMUKLAB == 1) {
            line("");
            line("      NOTE: Universal kriging was used.  Labels and");
            line("            interpolation methods were as follows:");
            line("");
        } else if (a_.NUMUKLAB >= 2 && a_.NUMUKLAB <= 4) {
            line("");
            // NUMUKLAB 2, 3 and 4 pick X, Y and Z.
            line(std::string("      NOTE: Coordinate Substitution Used for: ") + "XYZ"[a_.NUMUKLAB - 2]);
            line("            Labels were as follows:");
            line("");
        }
        if (a_.NUMUKLAB >= 1) {
            static constexpr const char* kMethod[5] = {"  Kriging ", "  Kriging Error", "  Inverse Distance ",
                                                       "  IDP Error ", "  Polygon "};
            // The test keeps the index within the five names; another value prints no line.
            if (a_.UKVINTRP >= 1 && a_.UKVINTRP <= 5)
                line(std::string(10, ' ') + label_name(a_.UKLABNUM) + kMethod[a_.UKVINTRP - 1]);
        }
    }
    if (a_.INTERPL == 0) {
        line("");
        line(" Interpolation Method: INVERSE DISTANCE POWER");
        line("");
        line("      NOTE:  Inverse power of " + fmt_f(a_.POWER, 10, 2) + " was used.");
        rotation_lines(m);
        if (a_.SECONDOUT == 1) {
            line("");
            line("      NOTE:  Errors of estimation were stored.");
        } else if (a_.SECONDOUT == 2) {
            line("");
            line("      NOTE:  Distance from nearest hole was stored.");
        }
    }
    if (a_.UPDATE >= 0 && a_.UPDATE <= 2) {
        line("");
        line("");
        line("");
        static constexpr const char* kUpdate[3] = {
            " Normal Type of Run: All Blocks Updated",
            " Special Run: Only Blocks that were Currently Unestimated were Updated",
            " Special Run: Only Blocks that were Currently Estimated were Updated"};
        line(kUpdate[a_.UPDATE]);
    }
    if (a_.STOREPASS == 1) {
        if (a_.PASSLABEL != 0 && a_.PASSMODEL != 0) {
            std::string text;
            int label = a_.PASSLABEL;
            frame::MODLABEL(5, label, a_.PASSMODEL, "", text);
            const std::string t(fortio::rtrim(text));
            line(" Pass Number " + fmt_i(a_.PASSNUMBER, 12) + " was stored in model " + t);
            if (a_.INITPASS == 1)
                line(" Pass Model " + t + " was initialized to " + fmt_i(a_.INITPASSVALUE, 12) + " prior to this run");
        } else {
            line(fortio::FreeLine().text(" ILLEGAL Pass Model Label or Type!").str());
            // No model is named: none is opened or written.
            a_.STOREPASS = 0;
        }
    }
    if (a_.DOONTHEFLY == 1) {
        line("");
        line(" On-the-Fly Adjustment was Used for One or More Parameters:");
        line("");
        static constexpr const char* kFly[5] = {
            "  First Rotation Angle 3-D file: ", " Second Rotation Angle 3-D file: ",
            "  Third Rotation Angle 3-D file: ", "  Y/X Anisotropy Ratio 3-D file: ",
            "  Z/X Anisotropy Ratio 3-D file: "};
        for (int i = 0; i < 5; ++i) {
            if (a_.use[i] != 1) continue;
            std::string text;
            int label = a_.lab[i];
            frame::MODLABEL(5, label, a_.mod[i], "", text);
            line(kFly[i] + fortio::pad(text, 30));
        }
    }
}

// ---------------------------------------------------------------- block loop

void EstbRun::block_loop() {
    // The pool calls prepare and store_row on this thread in item order and work on the estimating
    // threads. An item keeps its slot from prepare to store_row, so the number of slots bounds how
    // many rows are in memory at once.
    frame::WorkerPool pool(threads_);
    std::vector<RowSlot> slots;
    slots.reserve(static_cast<std::size_t>(pool.slots()));
    for (int i = 0; i < pool.slots(); ++i) slots.emplace_back(p_.NCOL);
    std::vector<std::unique_ptr<EstimateWorker>> workers;
    for (int w = 0; w < pool.threads(); ++w)
        workers.push_back(
            std::make_unique<EstimateWorker>(engine_, estimator_, points_, reader_, stream_, presort_hole_layout()));
    // A run of the pool covers the levels of a block model all at once, so
    // that no thread waits at the end of a level; a seam's models are
    // opened seam by seam, so its run ends with the seam's last row. Item i
    // of a run is row i % NROW + 1 of the run's (i / NROW + 1)-th level in
    // the stream, whose number its first row reads.
    int L = 0, previous = -999;
    // Kept outside prepare because the level is read only at its first row; the later rows take L
    // and z from here.
    float z = 0;
    bool ended = false;  // the stream's end mark is read
    const auto prepare = [&](std::int64_t i, int slot) {
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        // With NROW 50, item 120 is row 21 of the third level: 120 % 50 + 1 and 120 / 50 + 1.
        const int r = static_cast<int>(i % p_.NROW) + 1;
        if (r == 1) {
            try {
                // The stream holds a level number, then for each block of the level, row by row, a
                // count and its point numbers; a negative level number ends it.
                L = stream_.Sortbuffer();
            } catch (const fortio::FileError&) {
                fail(incomplete_presort());
            }
            if (L < 0) {
                // Nothing of this item is estimated or stored.
                ended = true;
                s.L = L;
                return false;
            }
            start_level(L, previous);
            previous = L;
            // Height of the level's centre above the model base: level 3 of size 10 gives 25.
            z = static_cast<float>(L) * p_.lev_size - p_.lev_size / 2.0f;
        }
        s.L = L;
        s.r = r;
        s.z = z;
        // Ending the pool's run at a seam's last row lets all its rows be stored before
        // start_level opens the models of the next seam on the same channels.
        return prepare_row(L, r, s) && !(seam_ && r == p_.NROW);
    };
    const auto work = [&](std::int64_t, int slot, int worker) {
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        // finish_row deals with cancelled rows and with those kept for the calling thread.
        if (s.L < 0 || s.cancelled || s.on_caller) return;
        EstimateWorker& w = *workers[static_cast<std::size_t>(worker)];
        estimate_row(s.L, s.r, s.z, s, w.engine, w.est);
    };
    const auto store_row = [&](std::int64_t, int slot) {
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        if (s.L < 0) return;
        finish_row(s.L, s.r, s.z, s);
    };

    // The item count sets no real limit: a run of the pool stops when prepare returns false. For a
    // block model that is at the end mark; for seams each pass is one seam, and the last pass
    // meets only the mark. A cancelled run or a broken stream leaves the loop through finish_row
    // instead.
    while (!ended) {
        try {
            pool.run(std::numeric_limits<std::int64_t>::max(), prepare, work, store_row);
        } catch (const fortio::FileError& e) {
            // finish_row passes a stream failure on as a FileError. Only an error that names the
            // stream file means an incomplete presort; errors of other files go up unchanged.
            if (e.path() != fortio::channels().name(kStreamChannel)) throw;
            fail(incomplete_presort());
        }
    }
    finish();
}

// The level number L read from the stream: checked, the models set up at
// the first level (of a block model) or a new seam, the status line moved.
void EstbRun::start_level(int L, int previous) {
    // The seam number indexes seams_.codes in setup_models, so it is checked before that call.
    if (seam_) {
        if (L < 1 || L > std::min(seams_.count, store::defs::kMaxSeams))
            fail("ERROR: Seam number " + std::to_string(L) + " in the sort stream " + names_.stream +
                 " is not a seam of the seam hierarchy");
    } else if (L < 1 || L > p_.NLEV) {
        fail("ERROR: Level number " + std::to_string(L) + " in the sort stream " + names_.stream +
             " is outside 1 to " + std::to_string(p_.NLEV));
    }
    // previous starts at -999, so a block model is set up once, at its first level, and its later
    // levels write into the same models.
    if ((!seam_ && previous == -999) || (seam_ && L != previous)) setup_models(L);
    if (interactive_) {
        auto& k = platform::kit();
        k.put_progress(platform::kStatusBar, L);
        k.put_string(platform::kStatusCounter, fmt_i(L, 4));
    }
}

void EstbRun::fill_model(int channel, std::int64_t records, float value) {
    Row fill;
    fill.fill(value);
    for (std::int64_t rec = 1; rec <= records; ++rec) write_row(channel, fill, rec);
}

// Checks for clashes, then opens the models and fills them last. A seam has one level and its own
// code, so this runs again for each seam, and INITPASS and IRESET then act on that seam's models.
void EstbRun::setup_models(int L) {
    const int extra = seam_ ? seams_.codes[static_cast<std::size_t>(L - 1)] : 0;
    const int levels = seam_ ? 1 : p_.NLEV;
    const std::int64_t records = static_cast<std::int64_t>(levels) * p_.NROW;
    // Model types 1 and 2 are the kriged grade and its error, 3 and 4 those of inverse distance.
    const int gtype = kriging_ ? 1 : 3, stype = kriging_ ? 2 : 4;

    // The pass model must not be one that the run reads or writes otherwise, or pass numbers would
    // overwrite its values. For instance, a kriging run with output label 12 refuses pass model 2
    // of label 12, while model 5 gets through this first test.
    if (a_.STOREPASS == 1) {
        if (a_.PASSLABEL == a_.OUTPUTLABEL && kriging_ && a_.PASSMODEL < 3)
            fail("ERROR: Pass Model specified is same as kriged grade or kriged error");
        if (a_.PASSLABEL == a_.OUTPUTLABEL && !kriging_ && (a_.PASSMODEL == 3 || a_.PASSMODEL == 4))
            fail("ERROR: Pass Model specified is same as IDP grade or IDP error");
        if (kriging_ && a_.NUMUKLAB >= 1 && a_.PASSLABEL == a_.UKLABNUM && a_.PASSMODEL == a_.UKVINTRP)
            fail("ERROR: Pass Model specified is same as U.K. model");
        if (!seam_ && a_.DOONTHEFLY == 1)
            for (int i = 0; i < 5; ++i)
                if (a_.use[i] == 1 && a_.PASSLABEL == a_.lab[i] && a_.PASSMODEL == a_.mod[i])
                    fail("ERROR: Pass Model specified is same as an On-the-Fly model");
    }
    if (!seam_ && a_.NODETAIL >= 1) {
        if (store::DBCHECK(kRockChannel, 3, 2, 0, 0) != 0) platform::stop_run("rock model refused");
        store::DBOPEN(kRockChannel, 3, 2, 0, 0, static_cast<int>(store::model_recl(p_.NCOL)));
    }

    // Every model is opened (an existing one of another size is refused)
    // before any of them is written.
    const int ncol = p_.NCOL, nrow = p_.NROW;
    store::DBPREP(kGradeChannel, kind_, gtype, a_.OUTPUTLABEL, extra, ncol, nrow, levels, kMissing);
    if (a_.SECONDOUT >= 1)
        store::DBPREP(kSecondChannel, kind_, stype, a_.OUTPUTLABEL, extra, ncol, nrow, levels, kMissing);
    if (kriging_ && a_.NUMUKLAB >= 1)
        store::DBPREP(kUkChannel, kind_, a_.UKVINTRP, a_.UKLABNUM, extra, ncol, nrow, levels, kMissing);
    if (a_.STOREPASS == 1)
        store::DBPREP(kPassChannel, kind_, a_.PASSMODEL, a_.PASSLABEL, extra, ncol, nrow, levels, kMissing);

    if (a_.STOREPASS == 1 && a_.INITPASS == 1) fill_model(kPassChannel, records, static_cast<float>(a_.INITPASSVALUE));
    // After a reset the blocks read as unestimated: UPDATE 1 then stores each new estimate, and
    // UPDATE 2 finds nothing to replace.
    if (a_.IRESET == 1) {
        fill_model(kGradeChannel, records, kMissing);
        if (a_.SECONDOUT >= 1) fill_model(kSecondChannel, records, kMissing);
    }
}

// Writes the block's matrix into the model of the engine passed in, so each thread must pass its
// own. FLY entries of parameters not in use stay 0; block_rotation_.use tells which ones count.
void EstbRun::block_anisotropy(const RowSlot& s, int j, kriging::Engine& engine) {
    const auto c = static_cast<std::size_t>(j - 1);
    std::array<float, 5> values;
    for (std::size_t i = 0; i < 5; ++i) values[i] = s.FLY[i][c];
    store::block_rotation(block_rotation_, values, engine.model.T[0]);
}

void EstbRun::write_row(int channel, const Row& row, std::int64_t rec) {
    try {
        store::MODWREC(channel, row, p_.NCOL, rec);
    } catch (const fortio::FileError&) {
        fail("ERROR writing record " + std::to_string(rec) + " of " + fortio::channels().name(channel) +
             ". Check disk space.");
    }
}

// The model rows of row r and its entries of the sort stream, read on the
// calling thread; false when no row after it is to be read.
bool EstbRun::prepare_row(int L, int r, RowSlot& s) {
    // Slots are reused, so what an earlier row left is cleared first. The per-block results need
    // no clearing: estimate_row sets them for the blocks that finish_row looks at.
    s.entries.clear();
    s.blocks = 0;
    s.stream_error = nullptr;
    s.truncated = 0;
    // The stop is only noted here; finish_row ends the run when the row's turn comes, after the
    // earlier rows are stored.
    s.cancelled = frame::user_aborted();
    if (s.cancelled) return false;
    const int ncol = p_.NCOL;
    // A seam model has one level, so the row number is the record number.
    const std::int64_t rec = seam_ ? r : store::model_record(L, r, p_.NROW);
    if (!seam_ && a_.NODETAIL >= 1) store::MODRREC(kRockChannel, s.ROCK, ncol, rec, 0);
    if (kriging_ && a_.NUMUKLAB >= 1) store::MODRREC(kUkChannel, s.UKGRID, ncol, rec, 0);
    if (a_.DOONTHEFLY == 1)
        for (int i = 0; i < 5; ++i)
            if (a_.use[i] == 1) store::MODRREC(kOnTheFlyChannel + i, s.FLY[static_cast<std::size_t>(i)], ncol, rec, 1);

    // Detail lines and points beyond the tables need the files: such a row
    // is estimated on this thread.
    s.on_caller = a_.NODETAIL >= 1 && (a_.DEBUGROW < 1 || (r == a_.DEBUGROW && L == a_.DEBUGLEVEL));
    const std::int64_t in_memory = points_.in_memory();
    try {
        for (int j = 1; j <= ncol; ++j) {
            // Each list is read to its end, as the next block's data follow directly in the
            // stream.
            const std::int32_t m = stream_.Sortbuffer();
            s.entries.push_back(m);
            for (std::int32_t k = 0; k < m; ++k) {
                const std::int32_t p = stream_.Sortbuffer();
                s.entries.push_back(p);
                if (p < 1 || p > in_memory) s.on_caller = true;
            }
            // Set only after the whole list is in: if the stream ends inside block 7, blocks stays
            // 6 and the partial list is not used.
            s.blocks = j;
        }
    } catch (const fortio::FileError&) {
        // Kept rather than thrown, so that the rows before this one are stored first; finish_row
        // throws it again.
        s.stream_error = std::current_exception();
        return false;
    }
    return true;
}

// The estimates of row r's blocks with an engine and estimator of one
// thread.
void EstbRun::estimate_row(int L, int r, float z, RowSlot& s, kriging::Engine& engine, kriging::Estimator& est) {
    const float y = static_cast<float>(r) * p_.row_size - p_.row_size / 2.0f;
    const bool rock = !seam_ && a_.NODETAIL >= 1;
    const bool uk = kriging_ && a_.NUMUKLAB >= 1;
    // The estimator takes its lists from the slot until read_from_stream below switches it back.
    // The blocks must be estimated in the order of the entries, starting with the first.
    est.read_from(s.entries);
    // The estimator's count runs on from row to row, so the row's share is the difference at the
    // end.
    const std::int64_t truncated = est.truncated_targets;
    for (int j = 1; j <= s.blocks; ++j) {
        const auto c = static_cast<std::size_t>(j - 1);
        const float x = static_cast<float>(j) * p_.col_size - p_.col_size / 2.0f;
        const float ukv = uk ? s.UKGRID[c] : 0.0f;
        // With a debug row given, only the one debug block keeps its detail level.
        int detail = a_.NODETAIL;
        if (a_.NODETAIL >= 1 && a_.DEBUGROW >= 1 &&
            (j != a_.DEBUGCOLUMN || r != a_.DEBUGROW || L != a_.DEBUGLEVEL))
            detail = 0;
        if (a_.DOONTHEFLY == 1) block_anisotropy(s, j, engine);
        float rk = rock ? std::fabs(s.ROCK[c]) : 0.0f;
        float e = kMissing, sec = kMissing;
        std::int32_t n = 0;
        // stats.n changes only if the call below counts this block; comparing it afterwards tells
        // finish_row which blocks belong in the statistics.
        const std::int32_t counted = est.stats.n;
        if (kriging_)
            est.KRIGBLK(x, y, z, e, sec, {&ukv, 1}, n, a_.MINPT, a_.NUMUKLAB, detail, p_.origin_east,
                        p_.origin_north, p_.origin_elev, p_.rotation, kHoleChannel, rk);
        else
            est.IDPBLK(x, y, z, e, sec, {&ukv, 1}, n, a_.MINPT, a_.NUMUKLAB, detail, p_.origin_east,
                       p_.origin_north, p_.origin_elev, p_.rotation, kHoleChannel, rk);
        s.est[c] = e;
        s.sec[c] = sec;
        s.n[c] = n;
        s.counted[c] = est.stats.n != counted;
        if (s.counted[c]) s.v0[c] = kriging_ ? est.kriging_samples().V[0] : est.idp_samples().V[0];
    }
    est.read_from_stream();
    s.truncated = est.truncated_targets - truncated;
}

// Row r's estimates into the models and the report, in row order on the
// calling thread.
void EstbRun::finish_row(int L, int r, float z, RowSlot& s) {
    if (s.cancelled) {
        line(" *** Run cancelled at user request! ***");
        platform::stop_run("cancelled at user request");
    }
    if (s.on_caller) {
        // The run's own estimator counts these blocks itself.
        estimate_row(L, r, z, s, engine_, estimator_);
    } else {
        // The blocks count in the run's statistics in block order.
        for (int j = 1; j <= s.blocks; ++j) {
            const auto c = static_cast<std::size_t>(j - 1);
            // The sums are built block by block rather than from totals of the workers, so their
            // rounding does not depend on which thread took which row. The estimate counts as it
            // was before a negative value is set to zero below.
            if (s.counted[c]) estimator_.stats.add(s.est[c], s.v0[c]);
        }
        estimator_.truncated_targets += s.truncated;
    }
    const int ncol = p_.NCOL;
    const std::int64_t rec = seam_ ? r : store::model_record(L, r, p_.NROW);
    // The model rows are read at the first block whose count is not negative; a row without such a
    // block is neither read nor written.
    bool touched = false;
    const bool second = a_.SECONDOUT >= 1, pass = a_.STOREPASS == 1;
    for (int j = 1; j <= s.blocks; ++j) {
        const auto c = static_cast<std::size_t>(j - 1);
        if (s.n[c] < 0) continue;
        float est = s.est[c];
        // A missing estimate is excepted, or it would be reported here and stored as zero.
        if (est < 0.0f && est != kMissing) {
            line(fortio::FreeLine().text(" NEGATIVE KRIGED VALUE AT LEVEL,ROW,COL ").num(L).num(r).num(j).str());
            line(fortio::FreeLine().text("   *** SETTING VALUE ").real(est).text(" TO ZERO").str());
            est = 0.0f;
        }
        if (s.stream_error) continue;  // the row is not stored
        if (!touched) {
            touched = true;
            store::MODRREC(kGradeChannel, GRID_, ncol, rec, 0);
            if (second) store::MODRREC(kSecondChannel, ERROR_, ncol, rec, 0);
            if (pass) store::MODRREC(kPassChannel, PASS_, ncol, rec, 0);
        }
        // Example: a block holding 1.2 whose new estimate is missing becomes missing with UPDATE 0
        // and keeps 1.2 with 1 and 2. A missing block with a new estimate of 0.8 gets it with 0
        // and 1 but stays missing with 2.
        bool store = false;
        if (a_.UPDATE == 0)
            store = true;
        else if (a_.UPDATE == 1)
            store = GRID_[c] == kMissing && est != kMissing;
        else if (a_.UPDATE == 2)
            store = GRID_[c] != kMissing && est != kMissing;
        if (store) {
            GRID_[c] = est;
            if (second) ERROR_[c] = s.sec[c];
            // A block without a new estimate keeps the pass number it already has.
            if (pass && est != kMissing) PASS_[c] = static_cast<float>(a_.PASSNUMBER);
        }
    }
    // Thrown before the writes, so the broken row leaves its models unchanged; block_loop turns it
    // into the message about the presort.
    if (s.stream_error) std::rethrow_exception(s.stream_error);
    if (touched) {
        write_row(kGradeChannel, GRID_, rec);
        if (second) write_row(kSecondChannel, ERROR_, rec);
        if (pass) write_row(kPassChannel, PASS_, rec);
    }
}

// Runs after the last row is stored, when the statistics and the count of shortened lists cover
// the whole run.
void EstbRun::finish() {
    if (estimator_.truncated_targets > 0)
        line(" WARNING: " + std::to_string(estimator_.truncated_targets) +
             " blocks were listed with more than 32 usable points; the first 32 of each were used.");
    for (const std::string& s :
         kriging::statistics_report(estimator_.stats, a_.ITSORT, fortio::pad(a_.RUNTITLE, 64), platform::DATEGET(),
                                    platform::TIMEGET()))
        line(s);
}

}  // namespace

// The run object lives on the heap, as it carries whole row buffers. Its destructor closes the
// detail and on-the-fly channels if execute is left early by an exception.
void run_estb(frame::Run& run, const Options& options) {
    auto r = std::make_unique<EstbRun>(run, options);
    r->execute();
}

int ESTB(int argc, char** argv, const Options& options) {
    return frame::run_program(argc, argv, frame::ProgramInfo{"ESTB"},
                              [&options](frame::Run& run) { run_estb(run, options); });
}

}  // namespace estb
