/*
 * Prints character maps of mining phases to a report, one page per plan level, row section or
 * column section, and ends it with a legend. A run loads the project and answers, checks them,
 * opens the models it needs, assigns phases to the print window, then writes the pages and the
 * legend. For each map line the page methods fill a shared character buffer with phase characters
 * and shared value buffers with grades or rock codes, which map_line recodes and writes. A step
 * that fails ends the run.
 */
#include "programs/stgmap/stgmap_run.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "plot/cells.hpp"
#include "programs/stgmap/phase_blocks.hpp"
#include "programs/stgmap/stgmap_answers.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/project.hpp"

namespace stgmap {

// Each number fills one position across the three lines: for 9 to 10, position 0 reads blank,
// blank, 9 and position 1 reads blank, 1, 0. Numbers past the capacity of 2048 positions are
// dropped, and an empty range leaves the lines blank.
LabelLines COLLAB(std::int32_t first, std::int32_t last) {
    LabelLines lines;
    for (auto& l : lines) l.assign(kLabelCapacity, ' ');
    for (std::int32_t i = first; i <= last; ++i) {
        const std::int64_t pos = std::int64_t{i} - first;
        if (pos < 0 || pos >= kLabelCapacity) break;
        const std::string t = fortio::fmt_i(i, 3);
        for (std::size_t k = 0; k < 3; ++k) lines[k][static_cast<std::size_t>(pos)] = t[k];
    }
    return lines;
}

namespace {

using fortio::fmt_f;
using fortio::fmt_i;

constexpr int kAnswerChannel = 5;
constexpr int kReportChannel = 1;
constexpr int kRockChannel = 2;  // then the pit list
constexpr int kGradeChannel = 3;
constexpr const char* kReport = "STGMAP.PRN";

enum Direction : std::int32_t { Plans = 1, RowSections = 2, ColumnSections = 3 };

// State of one run, handed from step to step in the members. The public methods are meant to be
// called once each, in the order declared: the report channel, for one, is open only after
// start().
class StgmapRun {
public:
    explicit StgmapRun(frame::Run& run) : run_(run) {}

    void start();
    void open_models();
    void assign_phases();
    void print_maps();
    void finish();

private:
    void read_answers();
    void check_answers() const;
    void out(std::string_view line) { fortio::channels().text(kReportChannel).write_line(line); }
    void page(const std::string& heading, bool blank_after, std::int64_t width);
    void map_line(std::int32_t number, std::span<char> chars);
    void line_along_row(std::int32_t number, std::int32_t row, std::int32_t level);
    void plan_page(std::int32_t level);
    void row_page(std::int32_t row);
    void column_page(std::int32_t col);
    void legend();
    void explain(char c, std::string_view text) { out(std::string("   <") + c + "> = " + std::string(text)); }

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    Coding coding_;
    PhaseModel phases_;
    // Set only once the model is open; the page methods and finish() use a model's channel only if
    // its flag is set.
    bool grades_used_ = false;
    bool rocks_used_ = false;
    // Index 0 is the first printed position of a line, not model column 1. Without an open grade
    // model the values stay 0.
    std::vector<float> GRADE_ = std::vector<float>(kLabelCapacity, 0.0f);
    std::vector<float> ROCK_ = std::vector<float>(kLabelCapacity, 0.0f);
    // Takes whole row records for column sections, so that a read does not overwrite the values
    // already gathered in GRADE_ or ROCK_.
    std::vector<float> TEMPV_ = std::vector<float>(kLabelCapacity, 0.0f);
    std::vector<char> CHROUT_ = std::vector<char>(kLabelCapacity, ' ');
    LabelLines labels_;
};

void StgmapRun::read_answers() {
    const frame::AnswerTable& table = stgmap_answers();
    frame::open_answer_set(table, kAnswerChannel, "STGMAP.ANS", "ERROR: Answerfile STGMAP.ANS does not exist");
    A_ = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    fortio::channels().close(kAnswerChannel);
}

// Answers that would lead the maps outside the model or the tables are
// refused before any file is written.
void StgmapRun::check_answers() const {
    auto inside = [](std::int32_t lo, std::int32_t hi, std::int32_t n) { return lo >= 1 && lo <= hi && hi <= n; };
    if (!inside(A_.ICOL1, A_.ICOL2, P_.NCOL) || !inside(A_.IROW1, A_.IROW2, P_.NROW) ||
        !inside(A_.ILEV1, A_.ILEV2, P_.NLEV))
        platform::stop_with_error("ERROR: The print window of STGMAP.ANS (columns " + std::to_string(A_.ICOL1) +
                                  "-" + std::to_string(A_.ICOL2) + ", rows " + std::to_string(A_.IROW1) + "-" +
                                  std::to_string(A_.IROW2) + ", levels " + std::to_string(A_.ILEV1) + "-" +
                                  std::to_string(A_.ILEV2) + ") is not within the model");
    if (A_.NPHASE < 0 || A_.NPHASE > kMaxPhases)
        platform::stop_with_error("ERROR: Number of phases " + std::to_string(A_.NPHASE) +
                                  " in STGMAP.ANS must be 0 to 20");
    if (A_.NCODES < 0 || A_.NCODES > kMaxCodes)
        platform::stop_with_error("ERROR: Number of codes " + std::to_string(A_.NCODES) +
                                  " in STGMAP.ANS must be 0 to 100");
    auto step = [](std::string_view name, std::int32_t v) {
        if (v <= 0)
            platform::stop_with_error("ERROR: " + std::string(name) + " " + std::to_string(v) +
                                      " in STGMAP.ANS must be 1 or more");
    };
    // Only the step of the chosen direction is checked, since print_maps divides by that one
    // alone.
    if (A_.IDIR == Plans) step("Level interval", A_.LEVSTEP);
    if (A_.IDIR == RowSections) step("Row interval", A_.ROWSTEP);
    if (A_.IDIR == ColumnSections) step("Column interval", A_.COLSTEP);
}

void StgmapRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    platform::PROGOPEN(' ', "Phase Print Maps");
    read_answers();
    run_.title = A_.ANSNAME;
    // The check compares with the project's dimensions, so it follows PROJLOAD. It comes before
    // DELOLD and the opening of the new report, so refused answers do not touch an existing one.
    check_answers();
    prepare_phases(A_.PHS, A_.NPHASE);
    coding_ = Coding{A_.ICHOICE, A_.NCODES, A_.PCODES, A_.GCODES, A_.ORECUT};

    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite STGMAP.PRN");
    fortio::channels().open_text(kReportChannel, kReport, fortio::Status::New);
    frame::RPTHEAD(P_, A_.ANSNAME, kReportChannel);
}

// The rock model is needed only for maps by rock code, the grade model whenever LABGRD is above 0.
// Each is checked before it is opened, and a refusal ends the run. Both share one record length,
// derived from the number of columns, because a record holds one model row.
void StgmapRun::open_models() {
    const int recl = static_cast<int>(store::model_recl(P_.NCOL));
    if (A_.ICHOICE == 3) {
        if (store::DBCHECK(kRockChannel, 3, 2, 0, 0) != 0) platform::stop_run("rock model refused");
        store::DBOPEN(kRockChannel, 3, 2, 0, 0, recl);
        rocks_used_ = true;
    }
    if (A_.LABGRD > 0) {
        if (store::DBCHECK(kGradeChannel, 5, A_.MODTYP, A_.LABGRD, 0) != 0) platform::stop_run("grade model refused");
        store::DBOPEN(kGradeChannel, 5, A_.MODTYP, A_.LABGRD, 0, recl);
        grades_used_ = true;
    }
}

void StgmapRun::assign_phases() {
    const Window w{A_.IROW1, A_.IROW2, A_.ICOL1, A_.ICOL2, A_.ILEV1, A_.ILEV2};
    const float scale = plot::INTSCALE(P_.NLEV, P_.lev_size);
    if (phases_.PHASINIT(A_.PHS, A_.NPHASE, w, P_.NCOL, P_.lev_size, scale, run_.interactive) != 0)
        platform::stop_run("phase assignment failed");
}

void StgmapRun::page(const std::string& heading, bool blank_after, std::int64_t width) {
    out("\f");
    out(heading);
    if (blank_after) out("");
    // Five blanks match the 4-character number and the blank that map_line puts before the
    // characters, so each label stands over its column. The lines are cut to the printed width
    // because COLLAB pads them to full capacity.
    for (const std::string& l : labels_) out("     " + l.substr(0, static_cast<std::size_t>(width)));
    out(fortio::FreeLine().text(" ").str());
}

// One map line: the phase characters recoded with the values of the same
// blocks, after the line's number. Lines of any width are written whole.
void StgmapRun::map_line(std::int32_t number, std::span<char> chars) {
    const std::size_t n = chars.size();
    // REFORM changes the characters in the buffer itself, so the caller must fill it again from
    // GETPHASE for every line.
    if (phases_.REFORM(chars, std::span<const float>(GRADE_).first(n), std::span<const float>(ROCK_).first(n),
                       coding_, run_.interactive) != 0)
        platform::stop_run("map line not coded");
    std::string line = fmt_i(number, 4);
    line += ' ';
    line.append(chars.data(), n);
    out(line);
}

// A line along a model row (plans and row sections): the row's record of
// the level gives the values from the window's first column on.
void StgmapRun::line_along_row(std::int32_t number, std::int32_t row, std::int32_t level) {
    const std::int64_t n = std::int64_t{A_.ICOL2} - A_.ICOL1 + 1;
    const std::int64_t rec = store::model_record(level, row, P_.NROW);
    auto values = [&](int channel, std::vector<float>& v) {
        store::MODRREC(channel, v, P_.NCOL, rec, 1);
        // A record starts at column 1, so the window is shifted to the front: with columns 11 to
        // 15, n is 5 and indexes 10 to 14 move to 0 to 4. A value and its phase character then
        // share an index.
        if (A_.ICOL1 > 1) std::copy_n(v.begin() + (A_.ICOL1 - 1), n, v.begin());
    };
    if (grades_used_) values(kGradeChannel, GRADE_);
    if (rocks_used_) values(kRockChannel, ROCK_);
    std::span<char> chars(CHROUT_.data(), static_cast<std::size_t>(n));
    for (std::int32_t c = A_.ICOL1; c <= A_.ICOL2; ++c)
        chars[static_cast<std::size_t>(c - A_.ICOL1)] = phases_.GETPHASE(row, c, level);
    map_line(number, chars);
}

// The toe is the bottom of the level: with an origin of 1000 and levels 15 high, level 3 gives
// 1000 + 2 * 15 = 1030. Rows are printed from the highest down, so row numbers grow up the page.
void StgmapRun::plan_page(std::int32_t level) {
    const double toe = P_.origin_elev + static_cast<double>(level - 1) * static_cast<double>(P_.lev_size);
    page(" Character plot for level " + fmt_i(level, 4) + " Toe = " + fmt_f(toe, 8, 1), true,
         std::int64_t{A_.ICOL2} - A_.ICOL1 + 1);
    for (std::int32_t r = A_.IROW2; r >= A_.IROW1; --r) line_along_row(r, r, level);
}

void StgmapRun::row_page(std::int32_t row) {
    page(" Character plot for Row " + fmt_i(row, 4), false, std::int64_t{A_.ICOL2} - A_.ICOL1 + 1);
    for (std::int32_t L = A_.ILEV2; L >= A_.ILEV1; --L) line_along_row(L, row, L);
}

// A record holds a model row, so a column section needs one read per row and open model for every
// level, and keeps a single value of each, at index col - 1. Rows run left to right from IROW1,
// levels from the top down.
void StgmapRun::column_page(std::int32_t col) {
    const std::int64_t n = std::int64_t{A_.IROW2} - A_.IROW1 + 1;
    page(" Character plot for Column " + fmt_i(col, 4), false, n);
    std::span<char> chars(CHROUT_.data(), static_cast<std::size_t>(n));
    const std::size_t at = static_cast<std::size_t>(col - 1);
    for (std::int32_t L = A_.ILEV2; L >= A_.ILEV1; --L) {
        for (std::int32_t r = A_.IROW1; r <= A_.IROW2; ++r) {
            const std::size_t i = static_cast<std::size_t>(r - A_.IROW1);
            const std::int64_t rec = store::model_record(L, r, P_.NROW);
            if (grades_used_) {
                store::MODRREC(kGradeChannel, TEMPV_, P_.NCOL, rec, 1);
                GRADE_[i] = TEMPV_[at];
            }
            if (rocks_used_) {
                store::MODRREC(kRockChannel, TEMPV_, P_.NCOL, rec, 1);
                ROCK_[i] = TEMPV_[at];
            }
            chars[i] = phases_.GETPHASE(r, col, L);
        }
        map_line(L, chars);
    }
}

void StgmapRun::print_maps() {
    switch (A_.IDIR) {
        case Plans: {
            labels_ = COLLAB(A_.ICOL1, A_.ICOL2);
            // Rounds up, so a last partial step still gets its page: levels 1 to 10 by 4 give (9 +
            // 4) / 4 = 3 pages, for levels 10, 6 and 2.
            const std::int32_t pages = (A_.ILEV2 - A_.ILEV1 + A_.LEVSTEP) / A_.LEVSTEP;
            for (std::int32_t p = 0; p < pages; ++p) plan_page(A_.ILEV2 - p * A_.LEVSTEP);
            break;
        }
        case RowSections: {
            labels_ = COLLAB(A_.ICOL1, A_.ICOL2);
            const std::int32_t pages = (A_.IROW2 - A_.IROW1 + A_.ROWSTEP) / A_.ROWSTEP;
            for (std::int32_t p = 0; p < pages; ++p) row_page(A_.IROW1 + p * A_.ROWSTEP);
            break;
        }
        case ColumnSections: {
            labels_ = COLLAB(A_.IROW1, A_.IROW2);
            const std::int32_t pages = (A_.ICOL2 - A_.ICOL1 + A_.COLSTEP) / A_.COLSTEP;
            for (std::int32_t p = 0; p < pages; ++p) column_page(A_.ICOL1 + p * A_.COLSTEP);
            break;
        }
        // Another IDIR prints no page, and the run goes on to the legend.
        default:
            break;
    }
}

// Without phases the pit table is skipped, while the character key is still written. The key
// depends on ICHOICE and has to agree with the characters that GETPHASE and REFORM put on the
// maps.
void StgmapRun::legend() {
    const std::int32_t np = phases_.NPHASE();
    if (np > 0) {
        out(" Phase   Pit #                 Pit Title");
        out("");
        // A pit missing from the list shows the title left from before.
        store::PitEntry e;
        for (std::int32_t i = 1; i <= np; ++i) {
            store::CONEGET(phases_.PHASE(i), e, kRockChannel);
            out(fmt_i(i, 4) + fmt_i(phases_.PHASE(i), 7) + "    " + fortio::pad(e.title, 64));
        }
        const std::string blank = fortio::FreeLine().text(" ").str();
        out(blank);
        out(" Character code explanation");
        out("");
        out(blank);
    }
    switch (A_.ICHOICE) {
        case 1:
            explain(' ', "Air Block");
            for (std::int32_t i = 1; i <= np; ++i) {
                const std::string descript = fortio::pad(" Phase " + fmt_i(i, 2), 20);
                // Phase 1 is A for ore and a for waste, phase 20 is T and t (ASCII 65 to 84 and 97
                // to 116).
                explain(static_cast<char>(64 + i), fortio::pad("Ore - ", 26) + descript);
                explain(static_cast<char>(96 + i), fortio::pad("Waste - ", 28) + descript);
            }
            explain('+', "Ore outside last phase");
            explain('-', "Waste outside last phase");
            break;
        case 2:
            explain(' ', "Air Block");
            explain('*', "Block not in phase");
            explain('-', "Waste below cutoff");
            // The interval exists only if the first grade lies above the cutoff: 0.8 against a
            // cutoff of 0.5 is listed, 0.5 against 0.5 is not.
            if (A_.GCODES[0] > A_.ORECUT) explain('@', "Ore between cutoff and grade interval 1");
            for (std::int32_t j = 0; j < A_.NCODES; ++j)
                explain(A_.PCODES[static_cast<std::size_t>(j)],
                        "Ore in phase above " + fmt_f(A_.GCODES[static_cast<std::size_t>(j)], 15, 4));
            break;
        case 3:
            explain(' ', "Air Block");
            explain('*', "Block not in phase");
            explain('-', "Waste below cutoff");
            explain('?', "Ore in phase - unknown rock code");
            for (std::int32_t j = 0; j < A_.NCODES; ++j)
                explain(A_.PCODES[static_cast<std::size_t>(j)],
                        "Ore in phase with rock code = " + fmt_f(A_.GCODES[static_cast<std::size_t>(j)], 5, 0));
            break;
        default:
            platform::ERRBOX("ERROR: Illegal Choice in Subroutine CLEGEND");
            platform::stop_run("illegal choice");
    }
}

void StgmapRun::finish() {
    out("\f");
    if (grades_used_) {
        // Clamped for use as an index: LABGRD 1 takes element 0, and a number above kMaxLabels
        // takes the last name.
        const std::size_t label = static_cast<std::size_t>(std::clamp(A_.LABGRD, 1, store::kMaxLabels) - 1);
        out(" Ore/Waste limits defined by " + fortio::pad(P_.LABGNAM[label], 6) + " cutoff at " +
            fmt_f(A_.ORECUT, 15, 4));
        out("");
    }
    // The pit list takes the rock model's channel: the maps are done with it.
    if (rocks_used_) fortio::channels().close(kRockChannel);
    legend();
}

}  // namespace

int STGMAP(int argc, char** argv) {
    frame::ProgramInfo info{"STGMAP"};
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        run.output = kReport;
        // The object keeps a reference to the Run, so it is created inside the callback and ends
        // with it.
        StgmapRun s(run);
        s.start();
        s.open_models();
        s.assign_phases();
        s.print_maps();
        s.finish();
    });
}

}  // namespace stgmap
