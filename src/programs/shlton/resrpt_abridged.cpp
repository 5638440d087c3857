// The abridged reserve statement KVRABR.PRN, the reserve CSV files and the
// formatter call that orders the statements.
#include <algorithm>

#include "fortio/channels.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "programs/shlton/resrpt.hpp"
#include "store/project.hpp"

namespace shlton {

namespace {

// The channel is looked up by number at each call, so no file reference is held between methods.
fortio::TextFile& abr() { return fortio::channels().text(kAbridgedChannel); }

// A unit word as the CSV headings show it: trailing blanks cut, "K-" before
// it when the reserves are in thousands.
std::string csv_word(const std::string& word, bool thousands) {
    // Leading blanks stay: " TONS " in thousands becomes "K- TONS".
    return (thousands ? "K-" : "") + std::string(fortio::rtrim(word));
}

}  // namespace

// ---------------------------------------------------------------------------
// All-level sums by rock

void AllLevelSums::begin(const Resrpt&) {
    // The arrays are sized for the table limits and not for this run's counts, so an index stays
    // the same whatever the run holds. Starting from 0.0 matters because the rows are only ever
    // added in.
    const std::size_t n = kItems * reserves::kMaxProcesses * (reserves::kMaxCutoffs + 1) * reserves::kMaxRocks;
    ton_.assign(n, 0.0);
    vol_.assign(n / kItems, 0.0);
}

// Adds one printed row of a level into the run totals. Rows sent with printed false stand for
// rocks or levels below the print limits and are left out, so the abridged totals agree with the
// rows of the detailed statement.
void AllLevelSums::rock_row(const Resrpt& f, int, int r, int j, std::span<const double> rowvol, bool printed) {
    if (!printed) return;
    const int items = std::min(static_cast<int>(kItems), f.counts().NMINSMAX + 1);
    for (int p = 1; p <= f.NUMPROC(); ++p) {
        // Volumes have no item dimension: dividing the tonnage index of item 1 by kItems gives the
        // volume cell. This relies on the item being the innermost index of at. The volume is
        // summed unconverted; VOLCONV is applied when the row is printed.
        vol_[at(p, 1, j, r) / kItems] += rowvol[static_cast<std::size_t>(p - 1)];
        for (int i = 1; i <= items; ++i) ton_[at(p, i, j, r)] += f.T(p, i, j, r);
    }
}

// ---------------------------------------------------------------------------
// Detail CSV

void DetailCsv::begin(const Resrpt& f) {
    // Stays true even when the named file could not be opened, since open_csv then supplies a
    // scratch file and the rows still have a channel to go to.
    on_ = f.answers().get_int("DETAILCDL") == 1;
    if (!on_) return;
    f.open_csv(kDetailCsvChannel, f.answers().get_text("FILEDETAILCDL"), "ERROR: Cannot open Detail CSV file");
    const int base = f.kvr().IBASE();
    std::vector<CsvField> h1{csv_text(f.answers().get_text("ANSNAME"))};
    std::vector<CsvField> h2{csv_text("Bench"), csv_text(f.seam() ? "Seam" : "Rock")};
    std::vector<CsvField> h3{csv_text("Toe"), csv_text("Code")};
    // Both heading rows grow by three cells plus one per grade item for a process, in the order
    // rock_row and all_row write their values. Two processes with 2 and 1 items give 2 + 5 + 4 =
    // 11 columns.
    for (int p = 1; p <= f.NUMPROC(); ++p) {
        for (const char* t : {"Cutoff", "Volume", "Tonnage"}) h2.push_back(csv_text(t));
        h3.push_back(csv_text(f.itemlab(p, base)));
        h3.push_back(csv_text(csv_word(f.vol_word(), f.thousands())));
        h3.push_back(csv_text(csv_word(f.ton_word(), f.thousands())));
        for (int m = 1; m <= f.nitems(p); ++m) {
            h2.push_back(csv_text(f.itemlab(p, m)));
            h3.push_back(csv_text(f.itemtype(p, m)));
        }
    }
    for (const auto* h : {&h1, &h2, &h3}) f.CSVROW(kDetailCsvChannel, *h);
}

// Writes a row for unprinted rocks too, with zeros for the amounts. A level therefore takes (NRCKS
// + 1) * (NCUTSMAX + 1) rows, the extra rock being ALL: 3 rocks and 4 cut-offs give 20 rows at any
// level.
void DetailCsv::rock_row(const Resrpt& f, int level, int r, int j, std::span<const double> rowvol, bool printed) {
    if (!on_) return;
    const int NC = f.counts().classes();
    row_.assign({csv_num(f.toe(level)), csv_num(f.rock_code(r))});
    for (int p = 1; p <= f.NUMPROC(); ++p) {
        // Class NC is the total over the cut-offs. A process with fewer cut-offs than j is not
        // skipped, as it is in the printed statement, because that would shift the columns of the
        // processes after it.
        row_.push_back(j == NC ? csv_text("TOTAL") : csv_num(f.CUT(p, j)));
        const double ton = printed ? f.T(p, 1, j, r) : 0.0;
        row_.push_back(csv_num(printed ? f.VOLCONV(rowvol[static_cast<std::size_t>(p - 1)]) : 0.0));
        row_.push_back(csv_num(ton));
        // Items above 1 hold content, so the grade is content over tonnage: 1250 over 500 tons
        // gives 2.5. Zero tonnage gives grade 0 and no division.
        for (int m = 1; m <= f.nitems(p); ++m)
            row_.push_back(csv_num(printed && ton > 0.0 ? f.T(p, 1 + m, j, r) / ton : 0.0));
    }
    f.CSVROW(kDetailCsvChannel, row_);
}

// Takes its amounts from the level accumulators of Resrpt, so it must run after all rocks of the
// level have been added. With printed false they are not read, as they may still hold an earlier
// level.
void DetailCsv::all_row(const Resrpt& f, int level, int j, bool printed) {
    if (!on_) return;
    const int NC = f.counts().classes();
    row_.assign({csv_num(f.toe(level)), csv_text("ALL")});
    for (int p = 1; p <= f.NUMPROC(); ++p) {
        row_.push_back(j == NC ? csv_text("TOTAL") : csv_num(f.CUT(p, j)));
        const double ton = printed ? f.lev_ton(p, j) : 0.0;
        row_.push_back(csv_num(printed ? f.VOLCONV(f.lev_vol(p, j)) : 0.0));
        row_.push_back(csv_num(ton));
        for (int m = 1; m <= f.nitems(p); ++m)
            row_.push_back(csv_num(printed && ton > 0.0 ? f.lev_cont(p, m, j) / ton : 0.0));
    }
    f.CSVROW(kDetailCsvChannel, row_);
}

// ---------------------------------------------------------------------------
// Abridged statement

void Resrpt::abridged_head() {
    frame::RPTHEAD(store::project(), shl_->get_text("ANSNAME"), kAbridgedChannel);
    const bool nodetail = kvr_->NODETAIL();
    // The pit pair and polygon lines are written only if a run record file was found by
    // read_inputs.
    if (run_read_) {
        pit_pair_block(kAbridgedChannel);
        polygon_line(kAbridgedChannel, nodetail);
    }
    // With NODETAIL no detailed pass is made, and the notes are dropped with it.
    if (!nodetail) no_tonnage_notes(kAbridgedChannel);
    BASISNOTE(kAbridgedChannel);
}

// Uses the same page counter abr_page_ as abridged_summary_head, so detail and summary pages are
// numbered in one series.
void Resrpt::abridged_detail_head(bool continued) {
    auto& o = abr();
    PAGEHEAD(kAbridgedChannel, abr_page_);
    project_title_lines(kAbridgedChannel);
    o.write_line("");
    o.write_line(std::string("  DETAILED RESERVE STATEMENT -'") +
                 (seam_ ? " BY SEAM CODE, CUTOFF, AND LEVEL" : " BY ROCK TYPE, CUTOFF, AND LEVEL"));
    o.write_line("");
    o.write_line(" " + title64_);
    o.write_line("");
    o.write_line("                       TOTAL OF ALL LEVELS" + fortio::pad(continued ? " (Continued)" : "", 20));
    o.write_line("");
    o.write_line("      NOTE: " + itemlab(1, kvr_->IBASE()) + " WAS USED AS THE BASIS FOR CLASSIFYING");
    o.write_line("            RESERVES BY CUTOFF GRADE");
    thousands_line(kAbridgedChannel, 13);
    o.write_line("");
    o.write_line("");
    write_heading_lines(kAbridgedChannel);
}

// Prints the totals of all levels from sums alone, without reading the level store. The detailed
// pass must have run with sums as one of its hooks. The all-rocks totals are built up while the
// rocks are printed and written last.
void Resrpt::abridged_detail_total(const AllLevelSums& sums) {
    auto& o = abr();
    const int np = NUMPROC();
    const int NK = counts_.NCUTSMAX, NC = counts_.classes(), NM = counts_.NMINSMAX;
    // Bounded by the size of grades, which the rows below fill by item.
    const int items = std::min(NM, reserves::kMaxGradeItems);
    const bool thou = kvr_->ITHOU();
    abridged_detail_head(false);
    // Lines counted for a page head, one more when the thousands line is present.
    int lines = thou ? 21 : 20;
    // ALLVOL(p, j) and ALLTON(p, i, j) over the rocks printed.
    std::vector<double> allvol(static_cast<std::size_t>(np * NC), 0.0);
    // The item runs fastest, then process, then class. With np 2 and items 3, AT(2, 1, 3) is cell
    // 0 + 4 * (1 + 2 * 2) = 20, and AV(2, 3) is cell 5.
    std::vector<double> allton(static_cast<std::size_t>(np * NC * (items + 1)), 0.0);
    auto AV = [&](int p, int j) -> double& { return allvol[static_cast<std::size_t>((p - 1) + np * (j - 1))]; };
    auto AT = [&](int p, int i, int j) -> double& {
        return allton[static_cast<std::size_t>((i - 1) + (items + 1) * ((p - 1) + np * (j - 1)))];
    };
    std::array<double, reserves::kMaxGradeItems> grades{};
    std::string line;
    // Fills the shared grades array, so the row_group call that uses it must come before the next
    // grade_of call.
    auto grade_of = [&](auto&& content, double ton) {
        for (int m = 1; m <= items; ++m) grades[idx(m)] = ton > 0.0 ? content(m) / ton : 0.0;
    };

    for (int r = 1; r <= counts_.NRCKS; ++r) {
        // A rock is judged by its total class over all processes. The exact test against 0.0 works
        // because the sums start at 0.0 and unprinted rows were never added.
        double all = 0;
        for (int p = 1; p <= np; ++p) all += sums.ton(p, 1, NC, r);
        if (all == 0.0) continue;
        // The whole rock block is reserved at once: a blank line, NK cut-off rows and the total. A
        // rock is thus not split over pages. With NK 5 the count goes 20, 27, 34, 41, 48, 55, and
        // the sixth rock reaches 62 and opens a new page, where it counts 27 again.
        lines += NK + 2;
        if (lines >= 59 && !noheading_) {
            abridged_detail_head(true);
            lines = NK + (thou ? 23 : 22);
        }
        o.write_line("");
        for (int p = 1; p <= np; ++p)
            for (int j = 1; j <= NC; ++j) {
                AV(p, j) += sums.vol(p, j, r);
                for (int i = 1; i <= items + 1; ++i) AT(p, i, j) += sums.ton(p, i, j, r);
            }
        const int code = rock_code(r);
        for (int j = NK; j >= 1; --j) {
            line.clear();
            // Process 1's group writes the code too, but that group is missing when process 1 has
            // fewer than j cut-offs. Without this call the row would then have no code.
            row_code(line, Row::Rock, code);
            for (int p = 1; p <= np; ++p) {
                // The block is left blank; the next process still lands in its own columns because
                // row_group places it by colstart.
                if (j > ncuts(p)) continue;
                const double ton = sums.ton(p, 1, j, r);
                grade_of([&](int m) { return sums.ton(p, 1 + m, j, r); }, ton);
                row_group(line, Row::Rock, p, code, cutoff(p, j), sums.vol(p, j, r), ton, grades);
            }
            o.write_line(fortio::rtrim(line));
        }
        line.clear();
        // No row_code is needed here, since process 1 is not skipped in a total row and its layout
        // carries the code.
        for (int p = 1; p <= np; ++p) {
            const double ton = sums.ton(p, 1, NC, r);
            grade_of([&](int m) { return sums.ton(p, 1 + m, NC, r); }, ton);
            row_group(line, Row::RockTotal, p, code, 0, sums.vol(p, NC, r), ton, grades);
        }
        o.write_line(fortio::rtrim(line));
    }

    // Room for the blank line, NK rows and the total. The count is not kept up afterwards, as
    // nothing more follows on this page.
    if (NK + lines + 2 >= 59 && !noheading_) abridged_detail_head(true);
    o.write_line("");
    for (int j = NK; j >= 1; --j) {
        line.clear();
        row_code(line, Row::All, 0);
        for (int p = 1; p <= np; ++p) {
            if (j > ncuts(p)) continue;
            // Dividing summed content by summed tonnage weights the grade: 100 tons with content
            // 200 and 300 tons with content 300 give 500 / 400 = 1.25, not the plain mean 1.5.
            grade_of([&](int m) { return AT(p, 1 + m, j); }, AT(p, 1, j));
            row_group(line, Row::All, p, 0, cutoff(p, j), AV(p, j), AT(p, 1, j), grades);
        }
        o.write_line(fortio::rtrim(line));
    }
    line.clear();
    for (int p = 1; p <= np; ++p) {
        grade_of([&](int m) { return AT(p, 1 + m, NC); }, AT(p, 1, NC));
        row_group(line, Row::LevelTotal, p, 0, 0, AV(p, NC), AT(p, 1, NC), grades);
    }
    o.write_line(fortio::rtrim(line));
}

void Resrpt::abridged_summary_head(bool continued) {
    auto& o = abr();
    PAGEHEAD(kAbridgedChannel, abr_page_);
    project_title_lines(kAbridgedChannel);
    const std::string b41(41, ' ');
    o.write_line("");
    o.write_line(b41 + "SUMMARY RESERVE STATEMENT  -  BY LEVEL AND " + (seam_ ? "SEAM CODE" : "ROCK TYPE"));
    o.write_line("");
    o.write_line(title132_);
    o.write_line("");
    o.write_line(std::string(56, ' ') + (seam_ ? "SUM OF ALL SEAM CODES" : "SUM OF ALL ROCK TYPES") +
                 fortio::pad(continued ? " (Continued)" : "", 20));
    o.write_line("");
    o.write_line(b41 + "NOTE:  " + itemlab(1, kvr_->IBASE()) + " WAS USED AS THE BASIS FOR CLASSIFYING");
    o.write_line(b41 + "       RESERVES BY CUTOFF GRADE");
    thousands_line(kAbridgedChannel, 46);
    BENCHHEAD(kAbridgedChannel);
}

// Writes the title, the cut-offs used, then three heading rows. With volumes on, one process of 2
// items and a separate low cut-off, the columns are toe, 4 ore, 4 low grade, 2 waste, 2 total and
// the ratio: 14.
void Resrpt::bench_csv_heading() {
    if (!bench_csv_) return;
    const bool v = kvr_->IVOLMODE() != 0;
    const bool thou = kvr_->ITHOU();
    const int np = NUMPROC();
    CSVROW(kBenchCsvChannel, std::vector<CsvField>{csv_text(shl_->get_text("ANSNAME"))});
    for (int p = 1; p <= np; ++p) {
        const std::string d = std::to_string(p);
        CSVROW(kBenchCsvChannel, std::vector<CsvField>{csv_text("Ore" + d + "Cut"), csv_num(cutoff(p, ore_cut(p)))});
        // Equal cut-offs mean there is no low-grade class, here and in the columns below.
        if (low_cut(p) != ore_cut(p))
            CSVROW(kBenchCsvChannel,
                   std::vector<CsvField>{csv_text("Low" + d + "Cut"), csv_num(cutoff(p, low_cut(p)))});
    }
    std::vector<CsvField> group{csv_text("")}, names{csv_text("Bench")}, units{csv_text("Toe")};
    const std::string volw = csv_word(vol_word(), thou), tonw = csv_word(ton_word(), thou);
    auto block = [&](const std::string& g, int p) {
        if (v) {
            group.push_back(csv_text(g));
            names.push_back(csv_text("Volume"));
            units.push_back(csv_text(volw));
        }
        group.push_back(csv_text(g));
        names.push_back(csv_text("Tonnage"));
        units.push_back(csv_text(tonw));
        // Process 0 stands for waste and total, which have no grade columns; nitems must not be
        // asked for it.
        for (int m = 1; m <= (p ? nitems(p) : 0); ++m) {
            group.push_back(csv_text(g));
            names.push_back(csv_text(itemlab(p, m)));
            units.push_back(csv_text(itemtype(p, m)));
        }
    };
    for (int p = 1; p <= np; ++p) {
        block("Ore" + std::to_string(p), p);
        if (low_cut(p) != ore_cut(p)) block("Lowgrade" + std::to_string(p), p);
    }
    block("Waste", 0);
    block("Total", 0);
    // The ratio belongs to no group, so the group row ends one cell earlier than the other two.
    names.push_back(csv_text("Strip"));
    units.push_back(csv_text("Ratio"));
    for (const auto* h : {&group, &names, &units}) CSVROW(kBenchCsvChannel, *h);
}

void Resrpt::abridged_summary() {
    const bool thou = kvr_->ITHOU();
    abridged_summary_head(false);
    bench_csv_heading();
    // A level without a printed row still leaves its toe elevation in the bench CSV.
    auto elevation = [&](int level) {
        if (bench_csv_)
            fortio::channels().text(kBenchCsvChannel).write_line(
                fortio::FreeLine(fortio::FreeLine::Numbers::Listed).real(toe(level)).str());
    };
    // False while the range holds its start values 9999 and 0; the first loop then covers every
    // level and the last one none. With 10 levels and range 3 to 7, levels 10 to 8 and 2 to 1 get
    // elevations only.
    const bool any = highest_ >= lowest_;
    for (int level = nlev_; level > (any ? highest_ : 0); --level) elevation(level);
    LevelSums grand;
    int lines = thou ? 21 : 20;
    if (any)
        for (int level = highest_; level >= lowest_; --level) {
            const LevelSums& s = level_sums(level);
            // Such a level is left out of grand as well, so the total row matches the rows
            // printed.
            if (s.TT < kMinTonnage) {
                elevation(level);
                continue;
            }
            grand.add(s);
            // Counted before the test, so the row that reaches 59 goes below the new head, and the
            // restart value already includes it. From 20, that is the 39th row.
            ++lines;
            if (lines >= 59 && !noheading_) {
                abridged_summary_head(true);
                lines = thou ? 22 : 21;
            }
            BENCHROW(kAbridgedChannel, bench_values(s, toe(level)), false, true);
        }
    for (int level = any ? lowest_ - 1 : 0; level >= 1; --level) elevation(level);
    BENCHROW(kAbridgedChannel, bench_values(grand, 0.0f), true, true);
}

// ---------------------------------------------------------------------------
// The formatter

bool RESRPT(const reserves::ReservePass& pass, const reserves::LevelStore& levels) {
    Resrpt f(pass, levels);
    // inputs has already shown the message, and no statement file has been created at this point.
    if (!f.inputs()) return false;
    if (!f.kvr().NODETAIL()) {
        AllLevelSums sums;
        DetailCsv csv;
        // One walk over the levels writes the detailed statement and feeds both hooks, sums for
        // the abridged part and csv for the file.
        f.detailed_pass({&sums, &csv});
        f.abridged_head();
        f.abridged_detail_total(sums);
        // Comes before abridged_summary in both branches, while the detail totals need only the
        // sums gathered above.
        f.summary_statement();
        f.abridged_summary();
    } else {
        f.summary_statement();
        f.abridged_head();
        f.abridged_summary();
    }
    // Closes the files by channel number, so it does not matter that csv has already gone out of
    // scope.
    f.finish();
    return true;
}

}  // namespace shlton
