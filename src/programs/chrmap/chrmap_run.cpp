/*
 * Prints a window of a gridded file as characters, in a fixed sequence of steps that CHRMAP runs
 * at the end: read project and answers, choose and open the file, start the report, settle the
 * class range, print the levels, print the legend. The steps pass their results on through the
 * members of ChrmapRun, so their order matters: choose_file sets the levels that two later steps
 * walk, and the classes must be complete before a cell is printed. Only one level is in memory at
 * a time. Refused input ends the run through a stop, not a return value.
 */
#include "programs/chrmap/chrmap_run.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/chrmap/chrmap_answers.hpp"
#include "store/definitions.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace chrmap {

namespace {

// The class of one value. Inside the range it comes from the value's place:
// rounding may carry a value just below the high end one class past the
// last, and it stays in the last. Otherwise, each later rule overriding
// the earlier: the low end, the high end, above, below, missing (and not a
// number).
inline int class_of(const Classes& k, float v) {
    // Both ends are left out here and settled below. With low 0, width 2.5 and 4 classes, the
    // value 6 gives 2.4 + 1 = 3.4 and so class 3.
    if (v > k.low && v < k.high && v != store::kMissing) {
        // Positive and below count + 2: the conversion truncates.
        const int t = static_cast<int>((v - k.low) / k.width + 1.0f);
        return t < k.count ? t : k.count;
    }
    if (v == store::kMissing || v != v) return kBlank;
    if (v < k.low) return kBelow;
    if (v > k.high) return kAbove;
    // Only a value equal to one of the two ends gets here: the high end belongs to the last class,
    // the low end to the first.
    return v == k.high ? k.count : 1;
}

}  // namespace

int Classes::index(float v) const { return class_of(*this, v); }

// Column 105 gives '1', '0', '5' for the powers 2, 1, 0: its zero is printed because q is 10
// there. Column 7 gives two blanks and '7'. power indexes the table and must be 0 to 2; of a
// column above 999 only the last three digits appear.
char heading_digit(std::int32_t column, int power) {
    static constexpr std::int32_t kTens[] = {1, 10, 100};
    const std::int32_t q = column / kTens[power];
    const std::int32_t d = q % 10;
    return d == 0 && q < 10 ? ' ' : static_cast<char>('0' + d);
}

std::string legend_line(char mark, float low, float high) {
    std::string line = "  CODE ";
    line += mark;
    line += " = ";
    fortio::append_f(line, low, 10, 3);
    line += "   TO";
    fortio::append_f(line, high, 10, 3);
    return line;
}

namespace {

constexpr int kAnswerChannel = 2;
constexpr int kGridChannel = 3;
constexpr int kReportChannel = 4;
constexpr int kSeamChannel = 16;
constexpr const char* kAnswerFile = "CHRMAP.ANS";
constexpr const char* kReport = "CHRMAP.PRN";
// 2^60 as a 4-byte real: the start of a range taken from the data.
constexpr float kHuge = 1.152921504606847e18f;

// The labelled file a run prints and how many levels it holds.
struct FileChoice {
    // The four keys that DBCHECK and DBOPEN take, in this order; label and code stay 0 where the
    // choice does not use them.
    int type = 0, sub = 0, label = 0, code = 0;
    int levels = 1;
};

class ChrmapRun {
public:
    explicit ChrmapRun(frame::Run& run) : run_(run) {}

    void start();
    void choose_file();
    void open_report();
    void class_range();
    void print_levels();
    void legend();

private:
    void read_answers();
    // The code after a check relies on this not returning: a refused value is not tested again.
    void refuse(const std::string& message) { platform::stop_with_error(message); }
    std::int32_t seam_number_checked() const;
    void read_level(std::int32_t level) { store::MODREAD(kGridChannel, GRID_, P_.NCOL, P_.NROW, level); }
    void out(std::string_view line) { fortio::channels().text(kReportChannel).write_line(line); }
    void label_lines(std::int32_t level);
    void heading();
    void grid_lines();

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    bool seams_ = false;
    store::SeamList seams_list_;
    std::int32_t seam_ = 0;  // the seam number where one is used
    FileChoice file_;
    std::string label_text_ = std::string(30, ' ');
    // Levels run from first_ to last_ by step_, which is 1 or -1, so they may be printed in
    // descending order.
    std::int32_t first_ = 1, last_ = 1, step_ = 1;
    Classes classes_;
    // One level, its rows store::kRowWidth apart whatever the number of columns: the cell of row r
    // and column c is at (r - 1) * kRowWidth + c - 1.
    std::vector<float> GRID_;
    std::string line_;  // the line being built
};

void ChrmapRun::read_answers() {
    const frame::AnswerTable& table = chrmap_answers();
    frame::open_answer_set(table, kAnswerChannel, kAnswerFile, "ERROR: Answerfile CHRMAP.ANS does not exist");
    frame::AnswerRecord rec(table);
    // Record 1 holds the answers whatever its first word says.
    if (!fortio::channels().direct(kAnswerChannel).read(1, rec.bytes()))
        refuse("ERROR: Answer record 1 does not exist in CHRMAP.ANS");
    fortio::channels().close(kAnswerChannel);
    A_ = decode_answers(rec);
}

void ChrmapRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    seams_ = P_.seam_mode == 1;
    platform::PROGOPEN(' ', "Printer Plot");
    // Later steps count on one of these four: choose_file uses ITYPE itself as a file type, and
    // label_lines takes a seam project that is neither 2 nor 3 to be 5 or 6.
    if (P_.ITYPE != 2 && P_.ITYPE != 3 && P_.ITYPE != 5 && P_.ITYPE != 6)
        refuse("ERROR: ITYPE must be Surface,Rock,Grade, or KVR");
    read_answers();
    run_.title = A_.ANSNAME;
    // class_range divides by this count, so it cannot be 0, and a count above kMaxClasses would
    // run into the class numbers kBelow, kAbove and kBlank.
    if (A_.NCLASS < 1 || A_.NCLASS > kMaxClasses)
        refuse("ERROR: Number of classes " + std::to_string(A_.NCLASS) + " is not within 1 to " +
               std::to_string(kMaxClasses));
    classes_.count = A_.NCLASS;
}

// The seam lists are indexed by the seam number: one outside them is
// refused before any file is named.
std::int32_t ChrmapRun::seam_number_checked() const {
    if (seam_ < 1 || seam_ > store::defs::kMaxSeams)
        platform::stop_with_error("ERROR: Seam number " + std::to_string(seam_) + " is not within 1 to " +
                                  std::to_string(store::defs::kMaxSeams));
    return seam_;
}

// Settles file, levels and window from the answers and opens the file only after all of them have
// passed their checks.
void ChrmapRun::choose_file() {
    first_ = A_.LEV1, last_ = A_.LEV2;
    std::int32_t kind = A_.KIND;
    const std::int32_t label = A_.LABEL;
    if (seams_) {
        store::SEAMREAD(kSeamChannel, seams_list_);
        seam_ = label;
        // For a grade model with seams LEV1 is a seam number and not a level, so the level range
        // becomes 1 to 1.
        if (P_.ITYPE == 5) seam_ = A_.LEV1, first_ = last_ = 1;
    }
    // A function and not a value, so that the seam number is checked only in the branches that
    // need a code.
    auto code = [&] { return seams_list_.codes[static_cast<std::size_t>(seam_number_checked() - 1)]; };
    const bool surface = P_.ITYPE == 2 && kind >= 1 && kind <= 4;
    if (surface && kind >= 3 && !seams_)
        refuse("ERROR: Seam grids (kind " + std::to_string(kind) + ") need a project with seams");
    // Surface kinds 1 and 2 go by label; kinds 3 and 4 go by the code of their seam, with label 0.
    // Without seams the type is ITYPE itself, except that ITYPE 6 uses type 3. With seams a
    // non-zero label selects type 15 and label 0 selects type 16, which also forces kind to 2.
    if (surface && kind == 1)
        file_ = {2, 2, label, 0};
    else if (surface && kind == 2)
        file_ = {7, 2, label, 0};
    else if (surface)
        file_ = {kind == 3 ? 12 : 13, 2, 0, code()};
    else if (!seams_)
        file_ = {P_.ITYPE == 6 ? 3 : P_.ITYPE, kind, label, 0};
    else if (label != 0)
        file_ = {15, kind, label, code()};
    else
        kind = 2, file_ = {16, 2, 0, 0};
    // The seam name heads the grade and pit levels of a seam project.
    if (seams_ && (P_.ITYPE == 5 || P_.ITYPE == 6)) seam_number_checked();
    // These files have a single level, so LEV1 and LEV2 are not used as levels here.
    if (P_.ITYPE == 2 || (P_.ITYPE == 3 && seams_)) first_ = last_ = 1;
    // LEV1 5 and LEV2 3 give step -1 and the levels 5, 4, 3.
    step_ = last_ < first_ ? -1 : 1;
    file_.levels = file_.type == 3 || file_.type == 5 ? P_.NLEV : 1;

    // The window is held to kRowWidth as well as to the project's size, because a row of GRID_ has
    // no room for more columns.
    const std::string window = frame::window_fault(A_.ICOL1, A_.ICOL2, A_.IROW1, A_.IROW2,
                                                   std::min(P_.NCOL, store::kRowWidth),
                                                   std::min(P_.NROW, store::kRowWidth));
    if (!window.empty()) refuse("ERROR: " + window);
    // Checking the two ends is enough, as the levels between them then lie inside too.
    auto in_file = [&](std::int32_t level) { return level >= 1 && level <= file_.levels; };
    if (!in_file(first_) || !in_file(last_))
        refuse("ERROR: Levels " + std::to_string(first_) + " to " + std::to_string(last_) + " are not within 1 to " +
               std::to_string(file_.levels));

    if (store::DBCHECK(kGridChannel, file_.type, file_.sub, file_.label, file_.code) != 0)
        platform::stop_run("file check failed");
    store::DBOPEN(kGridChannel, file_.type, file_.sub, file_.label, file_.code,
                  static_cast<int>(store::model_recl(P_.NCOL)));
    std::int32_t l = label;
    frame::MODLABEL(P_.ITYPE, l, kind, std::string(6, ' '), label_text_);
    // kind may differ from the answer by now; class_range and legend test A_.KIND, so it is put
    // back.
    A_.KIND = kind;
}

void ChrmapRun::open_report() {
    // The old report has to go first, because the new one is opened with status New.
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite CHRMAP.PRN");
    fortio::channels().open_text(kReportChannel, kReport, fortio::Status::New);
    frame::RPTHEAD(P_, A_.RPTTITLE, kReportChannel);
    // The form feed puts the first map on a page after the head.
    out("\f");
}

void ChrmapRun::class_range() {
    // For this surface the range is answered as elevations while the grid is compared relative to
    // the origin: with an origin of 1000, an answer of 1250 becomes 250. legend adds the origin
    // back.
    if (P_.ITYPE == 2 && A_.KIND == 1) {
        A_.RLOW = static_cast<float>(static_cast<double>(A_.RLOW) - P_.origin_elev);
        A_.RHIGH = static_cast<float>(static_cast<double>(A_.RHIGH) - P_.origin_elev);
    }
    // The buffer gets its size here, also when the range is given, so this step must come before
    // print_levels.
    GRID_.assign(static_cast<std::size_t>(store::kRowWidth) * static_cast<std::size_t>(P_.NROW), 0.0f);
    float low = A_.RLOW, high = A_.RHIGH;
    if (A_.IRANGE != 1) {
        // The ends start reversed so that the first real value replaces both. If the window holds
        // no value they stay reversed, and the width test below refuses the run.
        low = kHuge, high = -kHuge;
        for (std::int32_t L = first_;; L += step_) {
            read_level(L);
            for (std::int32_t r = A_.IROW1; r <= A_.IROW2; ++r) {
                const float* row = GRID_.data() + static_cast<std::size_t>(r - 1) * store::kRowWidth;
                for (std::int32_t c = A_.ICOL1 - 1; c < A_.ICOL2; ++c) {
                    // A missing value, and one that is not a number, changes neither.
                    const float v = row[c];
                    const bool value = v != store::kMissing;
                    low = value && v < low ? v : low;
                    high = value && v > high ? v : high;
                }
            }
            // Tested at the bottom with equality, which serves both directions and a single level.
            if (L == last_) break;
        }
    }
    classes_.low = low, classes_.high = high;
    classes_.width = (high - low) / static_cast<float>(classes_.count);
    // Written as a negation so that a width that is not a number is refused along with a zero or
    // negative one. A range of 10 to 35 in 10 classes gives 2.5.
    if (!(classes_.width > 0.0f)) refuse("All data has same value! No printer plot created");
}

void ChrmapRun::label_lines(std::int32_t level) {
    // The height is that of the level's bottom: level 3 with levels of 20 and an origin of 1000
    // gives 40 and the elevation 1040.
    const float height = static_cast<float>(level - 1) * P_.lev_size;
    const float elevation = static_cast<float>(static_cast<double>(height) + P_.origin_elev);
    auto label_block = [&](std::string_view text) {
        out("");
        out("");
        out(" " + std::string(text));
        out("");
    };
    const std::string_view label = fortio::rtrim(label_text_);
    if (P_.ITYPE == 2) {
        label_block(label);
    } else if (!seams_) {
        out("");
        out("");
        out("  LEVEL " + fortio::fmt_i(level, 4) + " (" + fortio::fmt_f(elevation, 6, 0) + ")");
        out("  " + label_text_);
        label_block(label);
    } else if (P_.ITYPE == 3) {
        label_block(label);
    } else {
        // Only ITYPE 5 and 6 of a seam project remain here, and choose_file has checked seam_ for
        // both, so the index is within the list.
        label_block(std::string(fortio::rtrim(seams_list_.names[static_cast<std::size_t>(seam_ - 1)])) +
                    std::string(label));
    }
}

void ChrmapRun::heading() {
    for (int power = 2; power >= 0; --power) {
        // Six blanks match what grid_lines puts before its cells, so each digit stands above its
        // column. The number reads downwards, hundreds first.
        line_.assign(6, ' ');
        for (std::int32_t c = A_.ICOL1; c <= A_.ICOL2; ++c) line_ += heading_digit(c, power);
        out(line_);
    }
}

void ChrmapRun::grid_lines() {
    const std::size_t first = static_cast<std::size_t>(A_.ICOL1 - 1);
    // Reversed columns give 0 cells here; the plain subtraction could turn into a huge unsigned
    // count.
    const std::size_t n = A_.ICOL2 >= A_.ICOL1 ? static_cast<std::size_t>(A_.ICOL2 - A_.ICOL1 + 1) : 0;
    const Classes k = classes_;
    // Rows run from high to low, so the highest row number is at the top of the map.
    for (std::int32_t r = A_.IROW2; r >= A_.IROW1; --r) {
        line_.assign(1, ' ');
        fortio::append_i(line_, r, 4);
        line_ += ' ';
        const std::size_t at = line_.size();
        line_.resize(at + n);
        const float* row = GRID_.data() + static_cast<std::size_t>(r - 1) * store::kRowWidth + first;
        char* cells = line_.data() + at;
        // Classes count from 1 and characters from 0: kBlank, 54, picks the character at 53, the
        // blank at the end.
        for (std::size_t c = 0; c < n; ++c)
            cells[c] = kClassCharacters[static_cast<std::size_t>(class_of(k, row[c]) - 1)];
        out(line_);
    }
}

void ChrmapRun::print_levels() {
    auto& kit = platform::kit();
    kit.put_string(platform::kStatusText, " Creating Printout");
    // The bar needs its smaller end first, although the levels may run downwards.
    kit.put_range(platform::kStatusBar, std::min(first_, last_), std::max(first_, last_));
    line_.reserve(static_cast<std::size_t>(store::kRowWidth) + 6);
    for (std::int32_t L = first_;; L += step_) {
        kit.put_progress(platform::kStatusBar, L);
        // Asked once per level before it is read, so an abort leaves whole levels in the report
        // but no legend.
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        read_level(L);
        label_lines(L);
        heading();
        grid_lines();
        if (L == last_) break;
    }
}

void ChrmapRun::legend() {
    for (int i = 0; i < 4; ++i) out("");
    float low = classes_.low;
    if (P_.ITYPE == 2 && A_.KIND == 1) low = static_cast<float>(static_cast<double>(low) + P_.origin_elev);
    for (int k = 1; k <= classes_.count; ++k) {
        // Each class starts at the very number that ended the one before: 10 with width 2.5 gives
        // 10 to 12.5, then 12.5 to 15. The sum is rounded at each step, so the last bound may
        // differ slightly from the high end.
        const float next = low + classes_.width;
        out(legend_line(kClassCharacters[static_cast<std::size_t>(k - 1)], low, next));
        low = next;
    }
}

}  // namespace

int CHRMAP(int argc, char** argv) {
    frame::ProgramInfo info{"CHRMAP"};
    info.batch_template = false;
    info.log_start = false;
    info.hooks = true;
    return frame::run_program(argc, argv, info, [&](frame::Run& run) {
        run.output = kReport;
        // class_range needs the file that choose_file opened, and it may still refuse the data
        // after open_report has written the page head.
        ChrmapRun c(run);
        c.start();
        c.choose_file();
        c.open_report();
        c.class_range();
        c.print_levels();
        c.legend();
    });
}

}  // namespace chrmap
