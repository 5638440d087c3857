/*
 * Turns one answer record, the point file and the sorted neighbour stream into a grid of estimates
 * and a printed report. ThkkrRun carries the state, and THKKR calls its steps in a fixed order:
 * answers and model check, report head, input checks, grid preparation, estimation, closing lines.
 * The stream is read strictly in sequence on one thread, because a list belongs to a node by its
 * position alone. Workers then estimate the nodes of a row from copies of one prepared engine, and
 * the finished row is merged into GT20. Bad input ends the run through the platform stop calls.
 */
#include "programs/thkkr/thkkr_run.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "frame/workers.hpp"
#include "gradethk/chain.hpp"
#include "gradethk/node_estimate.hpp"
#include "gradethk/point_files.hpp"
#include "kriging/kriging.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "store/sortstream.hpp"

namespace thkkr {

namespace ans = frame::ans;

// Each entry gives a name and a byte offset, so neighbouring offsets must agree with the sizes
// between them. ANISO at 88 and VMODEL at 128 leave 40 bytes, ten 4-byte values; AX at 264 and
// IRESET at 324 leave 60, three axes for five sets. MINPT at 400 ends the record at 404, which is
// kAnswerRecordLength.
const frame::AnswerTable& thkkr_answers() {
    static const frame::AnswerTable t{"THKKR", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::integer("INTERPL", 72).no_batch(),
        ans::real("POWER", 76).no_batch(),
        ans::integer("NUMVGMS", 80).no_batch(),
        ans::integer("NUMANIS", 84).no_batch(),
        ans::integer("ANISO", 88).array(kriging::kMaxStructures).no_batch(),
        ans::integer("VMODEL", 128).array(kriging::kMaxStructures).no_batch(),
        ans::real("SILL", 168).array(kriging::kMaxStructures).no_batch(),
        ans::real("NUGGET", 208).no_batch(),
        ans::real("RANGE", 212).array(kriging::kMaxStructures).no_batch(),
        ans::real("AROT", 252).array(3).no_batch(),
        ans::real("AX", 264).array(3, kriging::kMaxSets).no_batch(),
        ans::integer("IRESET", 324).no_batch(),
        ans::integer("IACC", 328).no_batch(),
        ans::real("RES332", 332).no_batch(),
        ans::text("RUNTITLE", 336, 64).no_batch(),
        ans::integer("MINPT", 400).no_batch(),
    }};
    return t;
}

namespace {

using fortio::fmt_f;
using fortio::fmt_i;

// The numbers must stay distinct: the point, stream, grid and report channels are in use across
// several steps of the same run.
constexpr int kAnswerChannel = 2;
constexpr int kStreamChannel = 3;
constexpr int kPointChannel = 4;
constexpr int kGridChannel = 5;
constexpr int kReportChannel = 6;
constexpr const char* kReport = "THKKR.PRN";
// Shared by each test that finds the stream and the point file at odds: a wrong first value, a
// list that cannot be read, or values left over after the last row.
constexpr const char* kMismatch = "ERROR: Sort file ROWBN.DAT does not match ROWBN.TMP";
// Subscripted by VMODEL - 1. The names are padded to 11 characters so that the sill and range
// columns line up.
constexpr std::array<const char*, 4> kLMODEL{"Spherical  ", "Linear     ", "Exponential", "Gaussian   "};

// INTERPL 0 takes inverse distance and 1 kriging. IACC + 1 is the number of points along each side
// of the grid that approximates a block, so 0 means a single point.
struct Answers {
    std::string ANSNAME, RUNTITLE;
    std::int32_t INTERPL = 0, IRESET = 0, IACC = 0, MINPT = 1;
    float POWER = 2;
    kriging::VariogramModel model;  // as entered
};

// Record subscripts start at 1 and the arrays at 0, hence the i + 1 in the calls. The names must
// match those in thkkr_answers(), as fields are found by name at run time.
Answers decode(const frame::AnswerRecord& r) {
    Answers a;
    a.ANSNAME = r.get_text("ANSNAME");
    a.RUNTITLE = r.get_text("RUNTITLE");
    a.INTERPL = r.get_int("INTERPL");
    a.POWER = r.get_real("POWER");
    a.IRESET = r.get_int("IRESET");
    a.IACC = r.get_int("IACC");
    a.MINPT = r.get_int("MINPT");
    kriging::VariogramModel& m = a.model;
    m.NUMVGMS = r.get_int("NUMVGMS");
    m.NUMANIS = r.get_int("NUMANIS");
    for (int i = 0; i < kriging::kMaxStructures; ++i) {
        m.ANISO[static_cast<std::size_t>(i)] = r.get_int("ANISO", i + 1);
        m.VMODEL[static_cast<std::size_t>(i)] = r.get_int("VMODEL", i + 1);
        m.SILL[static_cast<std::size_t>(i)] = r.get_real("SILL", i + 1);
        m.RANGE[static_cast<std::size_t>(i)] = r.get_real("RANGE", i + 1);
    }
    m.NUGGET = r.get_real("NUGGET");
    for (int i = 0; i < 3; ++i) m.AROT[static_cast<std::size_t>(i)] = r.get_real("AROT", i + 1);
    // The record subscripts AX by axis and then set, the member by set and then axis: AX(3,2) goes
    // to AX[1][2].
    for (int s = 0; s < kriging::kMaxSets; ++s)
        for (int k = 0; k < 3; ++k) m.AX[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] = r.get_real("AX", k + 1, s + 1);
    return a;
}

// Members are constructed in the order of their declaration, so points_, stream_ and engine_ must
// stay ahead of reader_ and est_, which are built from them. The steps depend on each other's
// results and cannot be reordered freely.
class ThkkrRun {
public:
    ThkkrRun(frame::Run& run, const Options& opt) : run_(run), opt_(opt), reader_(points_, stream_), est_(engine_) {}

    void start();
    void report_summary();
    void inputs();
    void grid();
    void estimate();
    void complete();

private:
    // Usable once report_summary() has opened the report channel.
    void out(const std::string& line) { fortio::channels().text(kReportChannel).write_line(line); }
    void check_model();
    void check_grid();
    void prepare_model();
    std::int32_t next_value();
    void rotation_block();
    void volume_note();

    frame::Run& run_;
    Options opt_;
    store::Project P_;
    Answers A_;
    std::string start_date_, start_time_;
    kriging::Engine engine_;
    gradethk::PointSet points_;
    store::SortStream stream_;
    gradethk::ListReader reader_;
    gradethk::NodeEstimator est_;
    // Read from the head of the stream. inputs() accepts 1 alone, since GT20 is created with a
    // single level.
    std::int32_t level_ = 1;
    std::int32_t old_rows_ = 0;  // whole rows of an earlier GT20 (NROW when there is none)
    int page_ = 1;
};

// Takes the clock at once, so that the report head shows the start, while complete() asks for the
// time again. The model check comes last because it needs the decoded answers, and it still
// precedes the creation of the report.
void ThkkrRun::start() {
    P_ = gradethk::open_chain_project("Grade-Thickness Modeling");
    start_time_ = platform::TIMEGET();
    start_date_ = platform::DATEGET();

    const frame::AnswerTable& table = thkkr_answers();
    frame::open_answer_set(table, kAnswerChannel, "THKKR.ANS", "ERROR: Answerfile THKKR.ANS does not exist");
    // The channel stays in use until inputs() loads the points from it.
    gradethk::open_point_file(kPointChannel);
    A_ = decode(frame::read_current_answers(table, kAnswerChannel));
    run_.title = A_.ANSNAME;
    check_model();
}

// What would divide by zero or read outside the engine's tables is refused
// before anything is written.
void ThkkrRun::check_model() {
    const kriging::VariogramModel& m = A_.model;
    std::string why;
    // An IACC above kMaxIacc is passed as 0, so its size is no ground for refusal here; A_.IACC
    // keeps the entered value for the report and for prepare_model().
    if (A_.INTERPL != 0) {
        why = kriging::model_error(m, A_.IACC > kriging::kMaxIacc ? 0 : A_.IACC);
    } else if (m.NUMANIS < 0 || m.NUMANIS > kriging::kMaxSets) {
        why = "ERROR: Number of anisotropy sets must be 0 to 5";
    } else if (A_.IACC < 0) {
        why = "ERROR: IACC must not be negative";
    } else {
        // Inverse distance has no use for the structures, so just the axis lengths are tested. The
        // negated comparison also refuses NaN, which a test for <= 0 would let through. The loop
        // ends at the first bad set, so the message names the lowest one.
        for (int k = 0; k < m.NUMANIS && why.empty(); ++k)
            for (int a = 0; a < 3; ++a)
                if (!(m.AX[static_cast<std::size_t>(k)][static_cast<std::size_t>(a)] > 0.0f))
                    why = "ERROR: Axis lengths of anisotropy set " + std::to_string(k + 1) + " must be greater than 0";
    }
    // The file name is added here for whichever message was set; an empty text means that the
    // model passed.
    if (!why.empty()) platform::stop_with_error(why + " in THKKR.ANS");
}

// An IACC of 3 is reported as a 4x4 grid.
void ThkkrRun::volume_note() {
    out("");
    out("      NOTE:  Block volume was approximated with a " + fmt_i(A_.IACC + 1, 1) + "x" + fmt_i(A_.IACC + 1, 1) +
        " grid.");
    out("             (IACC = " + fmt_i(A_.IACC, 1) + ")");
}

void ThkkrRun::rotation_block() {
    out("");
    out(" Rotation parameters:");
    out("");
    out("      Rotation = " + fmt_f(A_.model.AROT[0], 8, 2));
    out("           Dip = " + fmt_f(A_.model.AROT[1], 8, 2));
    out("         Twist = " + fmt_f(A_.model.AROT[2], 8, 2));
}

void ThkkrRun::report_summary() {
    gradethk::open_parameter_report(kReportChannel, kReport, P_, A_.RUNTITLE,
                                    " SUMMARY OF GRADE MODELLING MODELLING PARAMETERS", page_, start_date_, start_time_);
    out("");
    out(" Minimum number of data points required");
    out(" for a block to be estimated: " + fmt_i(A_.MINPT, 3));
    if (A_.INTERPL != 1) {
        out("");
        out(" Interpolation Method: INVERSE DISTANCE POWER");
        out("");
        out("      NOTE:  Inverse power of " + fmt_f(A_.POWER, 10, 2) + " was used.");
        if (A_.IACC != 0) {
            volume_note();
        } else {
            out("");
            out("      NOTE:  Inverse distance was used.");
        }
        rotation_block();
        // Leaving here matters with INTERPL 0: check_model() has then not looked at ANISO and
        // VMODEL, which the table below uses as subscripts.
        return;
    }
    const kriging::VariogramModel& m = A_.model;
    out("");
    out(" Interpolation Method: KRIGING");
    // The note is printed ahead of the reset itself, which grid() makes later.
    if (A_.IRESET == 1) {
        out("");
        out(" NOTE:  All model values were Reset to missing before this run.");
    }
    if (A_.IACC != 0) {
        volume_note();
    } else {
        out("");
        out("      NOTE:  Point kriging was used.");
    }
    rotation_block();
    out("");
    out(" Variogram Nested Structures:");
    out("          Anisotropies             Model      Sill     Range");
    out("     AY        AX         AZ       Type");
    out("");
    for (int i = 0; i < m.NUMVGMS; ++i) {
        // ANISO holds a set number counted from 1, so ANISO 2 picks AX[1]. This subscript and the
        // one for the model name rely on check_model() having run in start().
        const auto& ax = m.AX[static_cast<std::size_t>(m.ANISO[static_cast<std::size_t>(i)] - 1)];
        // The widths add up to 1 + 30 + 2 + 11 + 9 + 9 = 62 characters; a change to one of them
        // must be carried into the two heading lines above.
        out(" " + fmt_f(ax[0], 10, 2) + fmt_f(ax[1], 10, 2) + fmt_f(ax[2], 10, 2) + "  " +
            kLMODEL[static_cast<std::size_t>(m.VMODEL[static_cast<std::size_t>(i)] - 1)] +
            fmt_f(m.SILL[static_cast<std::size_t>(i)], 9, 3) + fmt_f(m.RANGE[static_cast<std::size_t>(i)], 9, 1));
    }
    out("");
    out(" Variogram nugget: " + fmt_f(m.NUGGET, 8, 3));
}

// The stream's next value; a stream that ends early does not belong here.
std::int32_t ThkkrRun::next_value() {
    try {
        return reader_.next();
    } catch (const gradethk::StreamMismatch&) {
        // No return follows, so this call has to end the run; falling off the end of a function
        // with a result is undefined.
        platform::stop_with_error(kMismatch);
    }
}

// The points and the stream's head, read and checked before GT20 changes.
void ThkkrRun::inputs() {
    if (stream_.BUFFINIT(store::SortStream::Read, fortio::pad(gradethk::kStreamFile, 15), kStreamChannel) != 0)
        platform::stop_with_error("ERROR: Sort pointer file unavailable in THKKR.");
    points_ = gradethk::load_points(kPointChannel, opt_.MAXP, "Number of points exceeds MAXP");
    // The level is the first value in the stream. It has to be consumed here, so that the first
    // DROPMISS in estimate() begins at the list of the first node.
    level_ = next_value();
    if (level_ != 1) platform::stop_with_error(kMismatch);
    // Has to look at GT20 before grid() calls GRIDNEW, while the size still tells what an earlier
    // run left.
    check_grid();
    prepare_model();
}

// An earlier GT20 is taken when it holds whole rows of this grid and no more
// rows than the grid has; any other size is refused. The rows that a
// shorter one lacks are added as missing (grid()).
void ThkkrRun::check_grid() {
    const std::int64_t size = store::FILESIZE("GT20");
    const std::int64_t row = store::model_recl(P_.NCOL);
    if (size < 0) {
        // With old_rows_ equal to NROW the fill loop in grid() starts past the last row and writes
        // nothing, unless IRESET is 1.
        old_rows_ = P_.NROW;  // GRIDNEW fills a new grid whole
        return;
    }
    if (size % row != 0 || size > store::model_bytes(P_.NCOL, P_.NROW, 1)) {
        store::DBCHECK2(kGridChannel, 8, 1, 0, 0);  // the box of a grid of another size
        platform::stop_run("GT20 does not fit the project grid");
    }
    // A file of 60 whole rows for a grid of 100 gives 60, and grid() then adds rows 61 to 100. An
    // empty file gives 0, so the whole grid is filled.
    old_rows_ = static_cast<std::int32_t>(size / row);
}

// Sets up est_ once for the run. estimate() copies engine_ and the settings of est_ to its
// workers, so this has to be done before the pool starts.
void ThkkrRun::prepare_model() {
    est_.prepare(A_.model, A_.IACC, A_.POWER, P_.rotation, P_.col_size, P_.row_size, P_.lev_size);
}

void ThkkrRun::grid() {
    if (store::GRIDNEW(kGridChannel, P_.NCOL, P_.NROW, 1, store::kMissing) != 0) platform::stop_run("GT20 not created");
    // IRESET 1 sets every row to missing, else only the rows a shorter grid lacks.
    std::vector<float> row(static_cast<std::size_t>(P_.NCOL), store::kMissing);
    // With NROW 100 and 60 old rows this writes 61 to 100; with 100 old rows it starts at 101 and
    // writes none; with IRESET 1 it writes 1 to 100.
    for (std::int32_t r = A_.IRESET == 1 ? 1 : old_rows_ + 1; r <= P_.NROW; ++r)
        store::MODWREC(kGridChannel, row, P_.NCOL, r);
    frame::PRTHEAD(kReportChannel, page_);
}

// Rows go through the worker pool: the lists of a row are read in stream
// order on this thread, its nodes estimated on a worker with its own engine,
// and the row put into GT20 here, row by row in order.
void ThkkrRun::estimate() {
    auto& k = platform::kit();
    k.put_string(platform::kStatusText, "Assigning Values");
    k.put_string(platform::kStatusPhase, "Process Row");
    k.put_range(platform::kStatusBar, 1, P_.NROW);
    const auto ncol = static_cast<std::size_t>(P_.NCOL);
    const bool kriged = A_.INTERPL != 0;

    frame::WorkerPool pool;
    // The estimator is built from the engine beside it. Workers are therefore held by pointer, so
    // that growth of the vector does not move an engine away from its estimator.
    struct Worker {
        kriging::Engine engine;
        gradethk::NodeEstimator est{engine};
    };
    std::vector<std::unique_ptr<Worker>> workers;
    for (int w = 0; w < pool.threads(); ++w) {
        workers.push_back(std::make_unique<Worker>());
        // The engine is copied after prepare_model() has set it up; settings_of() then brings over
        // what the estimator itself holds.
        workers.back()->engine = engine_;
        workers.back()->est.settings_of(est_);
    }
    // Carries one row from prepare through work to finish and is then reused, so memory grows with
    // the number of slots and not with NROW. The alignment to 64 bytes, a common cache line size,
    // keeps threads at neighbouring slots from contending for one line.
    struct alignas(64) RowSlot {
        std::vector<gradethk::NodeSamples> nodes;
        std::vector<float> value;
    };
    std::vector<RowSlot> slots(static_cast<std::size_t>(pool.slots()));
    for (RowSlot& s : slots) {
        s.nodes.resize(ncol);
        s.value.resize(ncol);
    }
    // One buffer is enough, because finish handles one row at a time. It is kRowWidth long, though
    // NCOL values of it are used.
    std::vector<float> GRID(static_cast<std::size_t>(store::kRowWidth));

    auto prepare = [&](std::int64_t i, int slot) {
        const auto r = static_cast<std::int32_t>(i + 1);
        // Progress shows rows as their lists are read, which is ahead of their estimation and
        // storage.
        k.put_progress(platform::kStatusBar, r);
        k.put_string(platform::kStatusCounter, fmt_i(r, 5));
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        try {
            // DROPMISS is told no row or column, so there must be exactly one call for each node,
            // in column order. A call too few or too many would shift the lists of all later
            // nodes.
            for (gradethk::NodeSamples& node : s.nodes) reader_.DROPMISS(node);
        } catch (const gradethk::StreamMismatch&) {
            platform::stop_with_error(kMismatch);
        }
        return true;
    };
    // Writes to its own slot and uses its own worker's estimator, so rows can run side by side
    // without a lock.
    auto work = [&](std::int64_t i, int slot, int worker) {
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        gradethk::NodeEstimator& est = workers[static_cast<std::size_t>(worker)]->est;
        // The centre of the row, measured from the grid's edge: row 3 with a row size of 10 lies
        // at 30 - 5 = 25. The column centre x is found in the same way.
        const float y = static_cast<float>(i + 1) * P_.row_size - 0.5f * P_.row_size;
        for (std::size_t c = 0; c < ncol; ++c) {
            const float x = static_cast<float>(c + 1) * P_.col_size - 0.5f * P_.col_size;
            float& value = s.value[c];
            // The slot still holds the values of an earlier row, so the result is cleared before
            // the estimator receives it by reference.
            value = 0.0f;
            if (kriged) {
                est.KMATINV(s.nodes[c], x, y, 0.0f, value, A_.MINPT);
            } else {
                est.IDP2D(s.nodes[c], x, y, 0.0f, value, A_.MINPT);
            }
        }
    };
    auto finish = [&](std::int64_t i, int slot) {
        const RowSlot& s = slots[static_cast<std::size_t>(slot)];
        const auto r = static_cast<std::int32_t>(i + 1);
        const std::int64_t rec = store::model_record(level_, r, P_.NROW);
        bool read = false;
        for (std::size_t c = 0; c < ncol; ++c) {
            // A negative n marks a node to leave alone; GT20 keeps the value it already has there.
            if (s.nodes[c].n < 0) continue;
            float value = s.value[c];
            // An estimate of -0.25 is stored as 0 and logged with its level, row and column.
            // kMissing is exempt, so that a node without an estimate stays missing and does not
            // become a zero grade.
            if (value < 0.0f && value != store::kMissing) {
                value = 0.0f;
                out(fortio::FreeLine()
                        .text(" NEGATIVE KRIGED VALUE AT LEVEL,ROW,COL ")
                        .num(level_)
                        .num(r)
                        .num(static_cast<std::int64_t>(c + 1))
                        .str());
            }
            // The stored row is fetched at the first node that has something to put in it. Columns
            // that are skipped thus keep their old values, and a row with no such node is neither
            // read nor written.
            if (!read) {
                store::MODRREC(kGridChannel, GRID, P_.NCOL, rec, 0);
                read = true;
            }
            GRID[c] = value;
        }
        if (read) store::MODWREC(kGridChannel, GRID, P_.NCOL, rec);
    };
    pool.run(P_.NROW, prepare, work, finish);
    // Values left after the last row show that the stream was made for other input. This can be
    // known only now, when the rows are already in GT20.
    if (next_value() != store::SortStream::kEnd) platform::stop_with_error(kMismatch);
}

void ThkkrRun::complete() {
    // The reader adds to this count while it reads the lists, so it is complete only after
    // estimate().
    if (reader_.truncated > 0)
        out(" WARNING: " + std::to_string(reader_.truncated) +
            " nodes were listed with more than 32 usable points; the first 32 of each were used.");
    out("");
    out(" Date and time completed : " + platform::DATEGET() + "  " + platform::TIMEGET());
}

}  // namespace

int THKKR(int argc, char** argv, const Options& opt) {
    frame::ProgramInfo info{"THKKR"};
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, [&](frame::Run& run) {
        // Set before start(), so that the frame knows the output name even when an early check
        // ends the run.
        run.output = kReport;
        ThkkrRun r(run, opt);
        r.start();
        r.report_summary();
        r.inputs();
        r.grid();
        r.estimate();
        r.complete();
    });
}

}  // namespace thkkr
