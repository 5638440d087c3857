/*
 * Turns a grade model, with the rock model where symbols depend on rock, into a display file that
 * holds a class and a symbol for each block, with a header file, a report and a text listing. The
 * answers are checked first and reduced to one symbol table, which both the block loop and the
 * report read. Blocks are handled in runs of rows that are read, classified on worker threads and
 * written back by record number. The header, block and text files are written as work files and
 * put in place together at the very end.
 */
#include "programs/shadef/shadef_run.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "frame/userfiles.hpp"
#include "frame/workfile.hpp"
#include "frame/workers.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "store/rock_list.hpp"

namespace shadef {

namespace {

constexpr int kAnswerChannel = 22;
constexpr int kGradeChannel = 23;
constexpr int kRockChannel = 24;
constexpr int kFileChannel = 25;  // TQGRADE.PCF, then TQGRADE.DAT, then SHADEF.PRN
constexpr int kTextChannel = 26;
constexpr const char* kAnswerFile = "SHADEF.ANS";
constexpr const char* kReport = "SHADEF.PRN";

[[noreturn]] void refuse(const std::string& what) { platform::stop_with_error("ERROR: " + what + " in SHADEF.ANS"); }

[[noreturn]] void cannot_open(const std::string& name) {
    platform::stop_with_error("ERROR: Cannot open grade block file.  Check to be sure\r"
                              "you have selected a valid folder in which to write the file.\r"
                              " File specified: " +
                              std::string(fortio::rtrim(name)));
}

// A rock code the symbol table does not list ends the run.
[[noreturn, gnu::noinline, gnu::cold]] void illegal_rock(float rock, int L, int R, int C) {
    // The code is shown without its sign.
    platform::stop_with_error("ERROR: Illegal rock code " + fortio::fmt_f(std::fabs(rock), 6, 0) + " at " +
                              "Level/Row/Column " + fortio::fmt_i(L, 5) + fortio::fmt_i(R, 5) + fortio::fmt_i(C, 5));
}

// Rows are read, computed and written in runs of about this many blocks.
constexpr int kRunBlocks = 16384;
// More threads than this mostly wait for the file work of the calling
// thread.
constexpr int kThreads = 4;

// The classes and symbols of a row of n blocks by their rock and grade
// class (air blocks take the class of a missing value and the default
// rock's symbols). The column of the first rock code the list lacks, n
// when there is none.
std::size_t row_symbols(const float* rock, const std::int32_t* cls, std::size_t n, const store::RockList& list,
                        const SymbolTable& symbols, std::int32_t air_class, std::uint8_t* classes,
                        std::uint8_t* marks) {
    // Neighbouring blocks mostly share their rock: it is looked up again
    // only where it changes.
    float last = 0.0f;
    // The start values are not relied on: j == 0 forces a lookup, without which a first block with
    // rock 0 would skip it.
    bool air = true;
    const std::uint8_t* row = symbols[0].data();
    for (std::size_t j = 0; j < n; ++j) {
        if (j == 0 || rock[j] != last) {
            last = rock[j];
            air = last == 0.0f;
            const int k = list.position(last);
            // Position 0 means the code is not listed. Rock 0 is air and passes even so; the
            // blocks before j are already filled in when the function returns here.
            if (k == 0 && !air) return j;
            // Air uses table row 0 even when the list holds a code 0.
            row = symbols[static_cast<std::size_t>(air ? 0 : k)].data();
        }
        const auto c = static_cast<std::size_t>(air ? air_class : cls[j]);
        classes[j] = static_cast<std::uint8_t>(c);
        marks[j] = row[c];
    }
    return n;
}

// Guards the later array indexes: NCUTS bounds the cut-off loops and GLABEL indexes the label
// names. A negative NSYMROCK is let through and counts as 0 later, and symbol numbers out of range
// are replaced by effective_symbols.
void check(const Answers& a) {
    if (a.NSYMROCK > kMaxRocks) refuse("Number of symbol rock codes NSYMROCK " + std::to_string(a.NSYMROCK) + " is above 500");
    if (a.NCUTS < 0 || a.NCUTS > kMaxCuts) refuse("Number of cut-offs NCUTS " + std::to_string(a.NCUTS) + " is not 0 to 10");
    if (a.GLABEL < 1 || a.GLABEL > 99) refuse("Grade label GLABEL " + std::to_string(a.GLABEL) + " is not 1 to 99");
    if (a.GMODTYPE < 1 || a.GMODTYPE > 5) refuse("Model type GMODTYPE " + std::to_string(a.GMODTYPE) + " is not 1 to 5");
    if (a.SYMMETHOD < 1 || a.SYMMETHOD > 3)
        refuse("Symbol method SYMMETHOD " + std::to_string(a.SYMMETHOD) + " is not 1 to 3");
}

void run_shadef(frame::Run& run) {
    store::PROJLOAD();
    const store::Project& P = store::project();
    platform::PROGOPEN(' ', "Create Grade Display File");
    frame::READPAL();
    geom::Mat3 forward{}, back{};
    geom::ROTMAT(P.rotation, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, forward, back);

    const frame::AnswerTable& table = shadef_answers();
    frame::open_answer_set(table, kAnswerChannel, kAnswerFile, "ERROR: Answerfile SHADEF.ANS does not exist");
    const Answers A = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    fortio::channels().close(kAnswerChannel);
    run.title = A.ANSNAME;
    check(A);
    const int NSYM = std::max(A.NSYMROCK, 0);

    // The header and the block file, beside the older ones.
    const int NCOL = P.NCOL, NROW = P.NROW, NLEV = P.NLEV;
    const std::string pcf_name = fortio::path_in_folder(A.TSMPDIRECTORY, "TQGRADE.PCF"),
                      dat_name = fortio::path_in_folder(A.TSMPDIRECTORY, "TQGRADE.DAT"),
                      txt_name = fortio::path_in_folder(A.TSMPDIRECTORY, "TQGRADE.TXT");
    // The header and the block file share a channel, as does the report later, so each must be
    // closed before the next is opened.
    frame::WorkFile pcf(kFileChannel, pcf_name), dat(kFileChannel, dat_name), txt(kTextChannel, txt_name);
    fortio::TextFile* head = nullptr;
    try {
        head = &pcf.open_text();
    } catch (const fortio::FileError&) {
        cannot_open(pcf_name);
    }
    head->write_line(fortio::pad(A.DSPTITLE, 64));
    head->write_line(fortio::fmt_i(NCOL, 5) + fortio::fmt_i(NROW, 5) + fortio::fmt_i(NLEV, 5));
    const double Z0 = P.origin_elev;
    // Bottom and top elevation of the grid, then the symbol size: 40 levels of 5 on an origin of
    // 100 give 100.00 and 300.00.
    head->write_line(fortio::fmt_f(Z0, 12, 2) +
                     fortio::fmt_f(Z0 + static_cast<double>(static_cast<float>(NLEV) * P.lev_size), 12, 2) +
                     fortio::fmt_f(A.SYMSIZE, 12, 2));
    // Two opposite corners in the grid's own axes, the far end of the rows and the far end of the
    // columns, are turned into world coordinates. Together with the origin they fix the outline of
    // a rotated grid as well.
    double x1 = 0, y1 = static_cast<double>(static_cast<float>(NROW) * P.row_size), z1 = 0;
    double x2 = static_cast<double>(static_cast<float>(NCOL) * P.col_size), y2 = 0, z2 = 0;
    geom::XFORM3I(P.origin_east, P.origin_north, P.origin_elev, back, x1, y1, z1);
    geom::XFORM3I(P.origin_east, P.origin_north, P.origin_elev, back, x2, y2, z2);
    head->write_line(fortio::fmt_f(P.origin_east, 12, 2) + fortio::fmt_f(P.origin_north, 12, 2) +
                     fortio::fmt_f(x1, 12, 2) + fortio::fmt_f(y1, 12, 2) + fortio::fmt_f(x2, 12, 2) +
                     fortio::fmt_f(y2, 12, 2));
    std::string colours;
    for (const std::int32_t c : A.DSP_COLOR) colours += fortio::fmt_i(c, 4);
    head->write_line(colours);
    try {
        pcf.close();
    } catch (const fortio::FileError&) {
        cannot_open(pcf_name);
    }
    fortio::DirectFile* out = nullptr;
    try {
        // A record takes 2 bytes for each column: first the classes of the whole row, then its
        // symbols.
        out = &dat.open_direct(static_cast<std::size_t>(2 * NCOL));
    } catch (const fortio::FileError&) {
        cannot_open(dat_name);
    }

    // With one symbol for everything the rock model is neither checked nor opened, so it need not
    // exist.
    const bool rocks_used = A.SYMMETHOD != 1;
    const int recl = static_cast<int>(store::model_recl(NCOL));
    if (store::DBCHECK(kGradeChannel, 5, A.GMODTYPE, A.GLABEL, 0) != 0) platform::stop_run("grade model check failed");
    store::DBOPEN(kGradeChannel, 5, A.GMODTYPE, A.GLABEL, 0, recl);
    if (rocks_used) {
        if (store::DBCHECK(kRockChannel, 3, 2, 0, 0) != 0) platform::stop_run("R200 check failed");
        store::DBOPEN(kRockChannel, 3, 2, 0, 0, recl);
    }

    const SymbolTable symbols = effective_symbols(A);
    // Only the first NSYM codes count as listed. A position found here is also the row in symbols,
    // whose row 0 is left for air.
    const store::RockList rock_rows(std::span(A.ROCKS).first(static_cast<std::size_t>(NSYM)), store::RockList::Match::Last);

    platform::Kit& kit = platform::kit();
    kit.put_string(platform::kStatusText, "Assigning Block Values");
    kit.put_string(platform::kStatusPhase, "Process Level");
    kit.put_range(platform::kStatusBar, 1, NLEV);
    // The rows of a level go in runs of about kRunBlocks blocks, each read
    // in one read from each model, its classes and symbols computed on the
    // worker pool and written in one write. The abort check comes before
    // each row as it is read; the first unknown rock code, in row order,
    // ends the run.
    const auto n = static_cast<std::size_t>(NCOL);
    // With 100 columns a run has 16384 / 100 = 163 rows. A level of 400 rows then takes 3 runs, of
    // 163, 163 and 74 rows. The limits keep at least one row in a run and not more than a level
    // has, so a run never crosses into the next level.
    const int G = std::clamp(kRunBlocks / std::max(NCOL, 1), 1, std::max(NROW, 1));
    const int runs = (NROW + G - 1) / G;
    const std::size_t run_blocks = n * static_cast<std::size_t>(G);
    // Worked out once, because a missing grade goes through the same cut-offs as other values and
    // gives the same class for all air blocks.
    const std::int32_t air_class = grade_class(store::kMissing, A);
    // The working memory of one run on its way through prepare, work and finish. Slots are used
    // again for later runs, so the results of the run before must be reset in prepare.
    struct Slot {
        std::vector<float> MONEY, ROCK;
        std::vector<std::int32_t> CLASS;
        std::vector<std::uint8_t> record;
        int L = 0, R = 0, rows = 0;  // the run's level, first row, rows read
        bool cancelled = false;      // the row after them was cancelled
        int bad_row = 0, bad_col = 0;  // the first unknown rock code
        float bad_rock = 0.0f;
    };
    frame::WorkerPool pool(std::min(frame::thread_count(), kThreads));
    std::vector<Slot> slots(static_cast<std::size_t>(pool.slots()));
    // Does the reading for run i. Runs count through a level before going on to the next: with 3
    // runs of 163 rows, i = 4 is level 4 / 3 + 1 = 2 and first row 1 * 163 + 1 = 164.
    const auto prepare = [&](std::int64_t i, int slot) {
        Slot& t = slots[static_cast<std::size_t>(slot)];
        t.L = static_cast<int>(i / runs) + 1, t.R = static_cast<int>(i % runs) * G + 1;
        if (t.R == 1) {
            kit.put_string(platform::kStatusCounter, fortio::fmt_i(t.L, 5));
            kit.put_progress(platform::kStatusBar, t.L);
        }
        // Buffers are made at the slot's first use and at full run size, so the shorter last run
        // of a level fits without resizing.
        if (t.MONEY.empty()) {
            t.MONEY.resize(run_blocks), t.CLASS.resize(run_blocks), t.record.resize(2 * run_blocks);
            if (rocks_used) t.ROCK.resize(run_blocks);
        }
        const int last = std::min(t.R + G - 1, NROW);
        t.rows = 0;
        t.cancelled = false;
        // finish takes any value above 0 as an unknown rock code, so an old one must not remain.
        t.bad_row = 0;
        // A cancel ends the count but keeps the rows before it; these are still read, classified
        // and written before finish stops the run.
        for (int R = t.R; R <= last && !t.cancelled; ++R)
            if (frame::user_aborted())
                t.cancelled = true;
            else
                ++t.rows;
        if (t.rows > 0) {
            // The rows of a run lie in consecutive records, so the first record number and the row
            // count are enough for both models.
            const std::int64_t rec = store::model_record(t.L, t.R, NROW);
            if (rocks_used) store::read_model_records(kRockChannel, t.ROCK, NCOL, rec, t.rows);
            store::read_model_records(kGradeChannel, t.MONEY, NCOL, rec, t.rows);
        }
        return !t.cancelled;
    };
    // Works only in memory and only in its own slot. Errors are left in the slot for finish to
    // report, so no run is stopped from a worker thread.
    const auto work = [&](std::int64_t, int slot, int) {
        Slot& t = slots[static_cast<std::size_t>(slot)];
        const std::size_t blocks = n * static_cast<std::size_t>(t.rows);
        // The classes of the rows; air blocks count as missing values.
        classify(t.MONEY.data(), blocks, A, t.CLASS.data());
        for (int r = 0; r < t.rows; ++r) {
            const std::size_t at = n * static_cast<std::size_t>(r);
            // Row r starts at byte 2 * n * r, with its symbols n bytes further on: for 100 columns
            // and r = 2 the classes start at 400 and the symbols at 500.
            std::uint8_t* const classes = t.record.data() + 2 * at;
            std::uint8_t* const marks = classes + n;
            const std::int32_t* const CLASS = t.CLASS.data() + at;
            // Without the rock model air cannot be told apart, so here each block keeps the class
            // of its own grade.
            if (!rocks_used) {
                for (std::size_t j = 0; j < n; ++j) {
                    const auto c = static_cast<std::size_t>(CLASS[j]);
                    classes[j] = static_cast<std::uint8_t>(c);
                    marks[j] = symbols[0][c];
                }
                continue;
            }
            const std::size_t bad = row_symbols(t.ROCK.data() + at, CLASS, n, rock_rows, symbols, air_class, classes, marks);
            if (bad < n) {
                // Turned back into grid numbers counted from 1. The remaining rows are left alone,
                // because finish ends the run before it writes this record buffer.
                t.bad_row = t.R + r, t.bad_col = static_cast<int>(bad) + 1, t.bad_rock = t.ROCK[at + bad];
                return;
            }
        }
    };
    // The order matters: an unknown rock code stops the run before its rows are written, while a
    // cancel stops it only after the rows read so far are written.
    const auto finish = [&](std::int64_t, int slot) {
        const Slot& t = slots[static_cast<std::size_t>(slot)];
        if (t.bad_row > 0) illegal_rock(t.bad_rock, t.L, t.bad_row, t.bad_col);
        if (t.rows > 0)
            out->write_records(store::model_record(t.L, t.R, NROW),
                               std::as_bytes(std::span(t.record).first(2 * n * static_cast<std::size_t>(t.rows))));
        if (t.cancelled) platform::stop_run("aborted at the user's request");
    };
    // G is at least 1, so run_blocks is 0 only for a grid without columns. There is nothing to
    // read or write then, and only the level display runs.
    if (run_blocks > 0)
        pool.run(std::int64_t{runs} * NLEV, prepare, work, finish);
    else
        for (int L = 1; L <= NLEV; ++L) {
            kit.put_string(platform::kStatusCounter, fortio::fmt_i(L, 5));
            kit.put_progress(platform::kStatusBar, L);
        }
    try {
        // Closing comes before the report opens the same channel, and an error raised on closing
        // ends the run with the same message as one on opening.
        dat.close();
    } catch (const fortio::FileError&) {
        cannot_open(dat_name);
    }
    fortio::channels().close(kGradeChannel);
    if (rocks_used) fortio::channels().close(kRockChannel);
    // Marks the symbols the table can give, not those found in blocks, so the list at the end of
    // the report may name symbols that no block shows. effective_symbols keeps the numbers at 0 to
    // 10, inside this array.
    std::array<bool, kMaxSymbol + 1> SYMUSED{};
    for (int k = 0; k <= NSYM; ++k)
        for (int c = 0; c <= A.NCUTS; ++c) SYMUSED[symbols[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)]] = true;

    // The report; the listing from "COLOR CODING" on also goes to TQGRADE.TXT.
    fortio::TextFile& prn = fortio::channels().open_text(kFileChannel, kReport, fortio::Status::Replace);
    fortio::TextFile* list = nullptr;
    try {
        list = &txt.open_text();
    } catch (const fortio::FileError&) {
        cannot_open(txt_name);
    }
    frame::RPTHEAD(P, A.DSPTITLE, kFileChannel);
    for (const std::string& l : {std::string("1"), std::string(), std::string(" GRADE BLOCK DISPLAY INFORMATION FOR "),
                                 std::string(), " " + fortio::pad(A.DSPTITLE, 64)})
        prn.write_line(l);
    const auto both = [&](const std::string& l) {
        prn.write_line(l);
        list->write_line(l);
    };
    both(" COLOR CODING BASED ON " + FDESC(A.GMODTYPE) + " " +
         fortio::pad(P.LABGNAM[static_cast<std::size_t>(A.GLABEL - 1)], 6));
    both("");
    both("");
    both(" VALUE .LT. " + fortio::fmt_f(A.DSP_CUTOFF[0], 12, 3) + std::string(9, ' ') + " COLOR =" +
         NAME24(A.DSP_COLOR[0]));
    for (int s = 1; s <= A.NCUTS; ++s)
        both(" VALUE .GE. " + fortio::fmt_f(A.DSP_CUTOFF[static_cast<std::size_t>(s - 1)], 12, 3) + "(C/O# " +
             fortio::fmt_i(s, 2) + ") COLOR =" + NAME24(A.DSP_COLOR[static_cast<std::size_t>(s)]));
    both(fortio::FreeLine().text(" SYMBOL TABLE: ").str());
    both("");
    both("");
    both("                       CUTOFF NUMBER");
    both(" ROCK CODE   0   1   2   3   4   5   6   7   8   9  10");
    both("");
    // Row 0 holds the symbols of air and is printed as code 0; row k belongs to the rock code at k
    // - 1 in ROCKS.
    for (int k = 0; k <= NSYM; ++k) {
        std::string l = "   " + fortio::fmt_i(k == 0 ? 0 : A.ROCKS[static_cast<std::size_t>(k - 1)], 4) + "   ";
        for (int c = 0; c <= A.NCUTS; ++c)
            l += fortio::fmt_i(symbols[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)], 4);
        both(l);
    }
    both("");
    both("");
    both(" NOTE: ");
    both("");
    for (int j = 0; j <= kMaxSymbol; ++j)
        if (SYMUSED[static_cast<std::size_t>(j)]) both(" SYMBOL # " + fortio::fmt_i(j, 2) + " = " + SYMNAME(j));
    fortio::channels().close(kFileChannel);
    run.output = kReport;  // only a report of this run goes to the title's second name

    try {
        txt.close();
    } catch (const fortio::FileError&) {
        cannot_open(txt_name);
    }
    // Reached only when the three files are complete and closed; a run that stops earlier puts
    // none of them in place.
    for (frame::WorkFile* f : {&pcf, &dat, &txt})
        if (!f->put_in_place()) platform::stop_with_error("ERROR: Cannot overwrite File " + f->target());
}

}  // namespace

// Spreads the chosen symbol method over the full table, so that readers can look up [k][c] without
// knowing the method. Method 1 repeats one symbol everywhere, method 2 repeats the first symbol of
// each rock over its classes, and method 3 takes the entries as they are.
SymbolTable effective_symbols(const Answers& a) {
    SymbolTable t{};
    for (std::size_t k = 0; k <= kMaxRocks; ++k)
        for (std::size_t c = 0; c <= kMaxCuts; ++c) {
            const std::int32_t s = a.SYMMETHOD == 1   ? a.DSP_SYMBOL[0][0]
                                   : a.SYMMETHOD == 2 ? a.DSP_SYMBOL[k][0]
                                                      : a.DSP_SYMBOL[k][c];
            // A number outside 0 to 10 becomes 0, so 12 is drawn as symbol 0. This also makes the
            // value fit a byte.
            t[k][c] = static_cast<std::uint8_t>(s < 0 || s > kMaxSymbol ? 0 : s);
        }
    return t;
}

// Uses classify so that a single value gets the same class as it would within a row.
int grade_class(float value, const Answers& a) {
    std::int32_t c = 0;
    classify(&value, 1, a, &c);
    return c;
}

// The class is the number of the last cut-off the value reaches, 0 when it reaches none. With
// cut-offs 0.5, 1.0 and 2.0 the value 0.3 gives 0, 1.2 gives 2, and exactly 2.0 gives 3. A NaN
// reaches no cut-off and gives 0.
void classify(const float* values, std::size_t n, const Answers& a, std::int32_t* classes) {
    // Four values at a time, every cut-off against them while they are in
    // registers; the mask is all ones where a cut-off is reached.
    using F4 = float __attribute__((vector_size(16)));
    using I4 = std::int32_t __attribute__((vector_size(16)));
    const int ncuts = std::clamp(a.NCUTS, 0, kMaxCuts);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        F4 v;
        // Copied with memcpy because values need not start on a 16-byte boundary.
        std::memcpy(&v, values + i, sizeof v);
        I4 c = {0, 0, 0, 0};
        for (int s = 1; s <= ncuts; ++s) {
            const float cut = a.DSP_CUTOFF[static_cast<std::size_t>(s - 1)];
            const I4 reached = v >= F4{cut, cut, cut, cut};
            // Places that reach the cut-off take s, the others keep the class they had. With s
            // rising, the last cut-off reached wins, as in the loop for the remaining values.
            c = (c & ~reached) | (I4{s, s, s, s} & reached);
        }
        std::memcpy(classes + i, &c, sizeof c);
    }
    // Takes the up to three values left over: of 10 values, 8 go through the loop above and 2 come
    // here. Both loops must follow the same rule.
    for (; i < n; ++i) {
        std::int32_t c = 0;
        for (int s = 1; s <= ncuts; ++s)
            if (values[i] >= a.DSP_CUTOFF[static_cast<std::size_t>(s - 1)]) c = s;
        classes[i] = c;
    }
}

// Numbers outside 0 to 10 take the nearest name, so -1 gives SQUARE. The padded names are built
// once, and the returned reference stays valid between calls.
const std::string& SYMNAME(int symbol) {
    static const std::array<std::string, kMaxSymbol + 1> names = [] {
        std::array<std::string, kMaxSymbol + 1> n{"SQUARE", "ASTERISK", "DIAMOND", "TRIANGLE", "PLUS SIGN",
                                                  "\"X\"", "HEXAGON", "STAR-OF-DAVID", "UP ARROW", "CIRCLE",
                                                  "HOURGLASS"};
        for (std::string& s : n) s = fortio::pad(s, 16);
        return n;
    }();
    return names[static_cast<std::size_t>(std::clamp(symbol, 0, kMaxSymbol))];
}

// The names are 10 characters wide so that the label printed behind them starts in the same
// column. Types outside 1 to 5 take the nearest name.
const std::string& FDESC(int type) {
    static const std::array<std::string, 5> names{"KRIGED    ", "KRIGED-ERR", "INV-DIST  ", "INV-DST-ER", "POLYGON   "};
    return names[static_cast<std::size_t>(std::clamp(type, 1, 5) - 1)];
}

// The colour numbers in the answers are not checked elsewhere, so the index is held to 0 to 100
// here.
std::string NAME24(int index) {
    return fortio::pad(frame::screen_palette().colours[static_cast<std::size_t>(std::clamp(index, 0, 100))].name, 24);
}

int SHADEF(int argc, char** argv) {
    frame::ProgramInfo info{"SHADEF"};
    info.batch_template = false;  // TF= is taken and ignored
    info.log_start = false;
    return frame::run_program(argc, argv, info, run_shadef);
}

}  // namespace shadef
