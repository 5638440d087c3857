/*
 * Prints the category sums and the choices behind them as a paged text report. A Report object
 * holds references to the project, pit design, answers and sums for the length of one write()
 * call, which prints the sections in a fixed order. Both summaries go through row(), which works
 * out grades, totals and the waste-to-ore ratio from the sums of one level index. Level 0 of the
 * sums is first printed as the grand total and then overwritten as the running total of the
 * cumulative summary, so that order must stay.
 */
#include "programs/stgtab/stgtab_report.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"

namespace stgtab {

namespace {

using fortio::Format;
using fortio::Value;

// Highest line count on a page; the loops in write() repeat their headings once the count passes
// it.
constexpr int kPageLines = 58;

class Report {
public:
    // The number of categories becomes a repeat count in the formats. With NCAT 2, row_ is
    // (1X,F8.0,2(F10.0,F7.3),2F12.0,F6.1): elevation, two pairs of tons and grade, waste, total
    // and W:O. total_ puts the 8-character text TOTAL in place of the F8.0 elevation, so its
    // columns line up with the rows above.
    Report(const store::Project& project, const reserves::PitDesign& kvr, const Answers& a, CategorySums& sums)
        : project_(project), kvr_(kvr), a_(a), sums_(sums),
          heading_("(10X," + std::to_string(a.NCAT) + "(2X,A15),'     Waste       Total    ',' W:O',/)"),
          row_("(1X,F8.0," + std::to_string(a.NCAT) + "(F10.0,F7.3),2F12.0,F6.1)"),
          total_("(/,1X,'  TOTAL '," + std::to_string(a.NCAT) + "(F10.0,F7.3),2F12.0,F6.1)") {}

    void write();

private:
    // One format can yield several lines, as a slash starts a new one; trailing blanks are cut
    // from each before it is written.
    void put(const Format& f, std::span<const Value> values) {
        auto& ch = fortio::channels().text(kReportChannel);
        for (const std::string& line : f.write(values)) ch.write_line(fortio::rtrim(line));
    }
    void put(const Format& f, std::initializer_list<Value> values) {
        put(f, std::span<const Value>(values.begin(), values.size()));
    }
    void run_title() {
        static const Format f("(/,' Run Title: ',A64)");
        put(f, {a_.IRUN});
    }
    void category_heading() {
        std::vector<Value> names;
        for (int n = 1; n <= a_.NCAT; ++n) names.emplace_back(a_.CATNAME[static_cast<std::size_t>(n - 1)]);
        put(heading_, names);
    }
    void matrix_heading(int p);
    void section_head(const char* title_format) {
        frame::PRTHEAD(kReportChannel, page_);
        run_title();
        put(Format(title_format), {});
        category_heading();
    }
    // A row with the values of level index J, led by the elevation of
    // group `at` (none when `at` is 0).
    void row(const Format& f, int at, int J);

    const store::Project& project_;
    const reserves::PitDesign& kvr_;
    const Answers& a_;
    CategorySums& sums_;
    Format heading_, row_, total_;
    int page_ = 2;
};

// Numbers all 20 class columns, even when the process has fewer cut-offs and the rows below fill
// only the first of them.
void Report::matrix_heading(int p) {
    static const Format head(
        "(25X,'CATEGORY MATRIX FOR PROCESS #',I1,/,25X,'------------------------------',/,/,3X,'ROCK',28X,"
        "'CUTOFF')");
    static const Format columns("(3X,'CODE',1X,20I3)");
    put(head, {p});
    std::vector<Value> k;
    for (int c = 1; c <= kMatrixClasses; ++c) k.emplace_back(c);
    put(columns, k);
}

// GTCOMBO is divided by the tons to give the grade, or 0 where there are no tons. The total starts
// from the waste in category 0, and only categories with INCW2O 1 count as ore. With 300 waste,
// 100 ore and 50 in a category not flagged, the total is 450 and W:O is (450 - 100) / 100 = 3.5.
// The ratio is capped at 99.9, which also stands for no ore at all.
void Report::row(const Format& f, int at, int J) {
    std::vector<Value> v;
    if (at > 0) v.emplace_back(sums_.ELEVATION(at));
    double ore = 0, total = sums_.TCOMBO(0, J);
    for (int n = 1; n <= a_.NCAT; ++n) {
        const double t = sums_.TCOMBO(n, J), g = sums_.GTCOMBO(n, J);
        v.emplace_back(static_cast<float>(t));
        v.emplace_back(t > 0 ? static_cast<float>(g / t) : 0.0f);
        total += t;
        if (a_.incw2o(n) == 1) ore += t;
    }
    v.emplace_back(static_cast<float>(sums_.TCOMBO(0, J)));
    v.emplace_back(static_cast<float>(total));
    v.emplace_back(ore > 0 ? std::min(static_cast<float>((total - ore) / ore), 99.9f) : 99.9f);
    put(f, v);
}

void Report::write() {
    auto& ch = fortio::channels();
    ch.open_text(kReportChannel, kReport, fortio::Status::Replace);
    frame::RPTHEAD(project_, a_.IRUN, kReportChannel);
    frame::PRTHEAD(kReportChannel, page_);
    run_title();

    static const Format files_head("(/,/,' KVR Ton File Name(s):')");
    static const Format file_line("(6X,A)");
    put(files_head, {});
    for (int f = 1; f <= a_.NKVRFL; ++f) put(file_line, {fortio::rtrim(a_.KVRFLNAM[static_cast<std::size_t>(f - 1)])});

    static const Format list_head("(/,/,' Category List:  (*=included as ore for W:O)',/)");
    static const Format plain("(5X,I5,2X,A15)");
    static const Format ore("(5X,I5,1X,'*',A15)");
    put(list_head, {});
    // Waste is category 0 and has no entry in CATNAME, so its name is given here, padded to the 15
    // characters of the format.
    put(plain, {0, "WASTE          "});
    for (int n = 1; n <= a_.NCAT; ++n) {
        const std::string& name = a_.CATNAME[static_cast<std::size_t>(n - 1)];
        if (a_.incw2o(n) == 0) put(plain, {n, name});
        if (a_.incw2o(n) == 1) put(ore, {n, name});
    }

    static const Format cut_head("(/,' CUTOFFS FOR PROCESS ',I1,' ARE: ',/)");
    static const Format cuts("(10F8.4)");
    static const Format rock_line("(3X,I4,1X,20I3)");
    for (int p = 1; p <= kvr_.processes(); ++p) {
        put(cut_head, {p});
        std::vector<Value> v;
        for (int k = 1; k <= kvr_.ncuts(p); ++k) v.emplace_back(kvr_.cutoff(p, k));
        // A process without cut-offs still gets a line here, left blank.
        if (v.empty())
            ch.text(kReportChannel).write_line("");
        else
            put(cuts, v);
        matrix_heading(p);
        // The heading is taken as six lines, so 52 rock rows follow before the heading is repeated
        // at row 53.
        int lines = 6;
        for (int i = 1; i <= kvr_.NRCKS(); ++i) {
            if (++lines > kPageLines) {
                matrix_heading(p);
                lines = 6;
            }
            v.clear();
            v.emplace_back(kvr_.rock_code(i));
            for (int k = 1; k <= kvr_.ncuts(p); ++k) v.emplace_back(a_.category(p, i, k));
            put(rock_line, v);
        }
    }

    const char* level_title = "(/,25X,' LEVEL BY LEVEL SUMMARY',/)";
    section_head(level_title);
    int lines = 7;
    // Runs from the highest level down to 0, so that the total line comes last. Levels that
    // DO_LEVEL rejects print nothing.
    for (int J = sums_.NLEV(); J >= 0; --J) {
        if (!sums_.DO_LEVEL(J)) continue;
        if (J == 0) {
            row(total_, 0, 0);
            continue;
        }
        if (++lines > kPageLines) {
            section_head(level_title);
            lines = 10;
        }
        row(row_, J, J);
    }

    if (a_.NOCUM == 1) return;
    const char* cum_title = "(/,30X,' CUMULATIVE SUMMARY',/)";
    section_head(cum_title);
    lines = 10;
    // The grand total in level 0 has been printed by now, so its place is cleared to hold the
    // running sums.
    for (int n = 0; n <= a_.NCAT; ++n) sums_.TCOMBO(n, 0) = sums_.GTCOMBO(n, 0) = 0;
    for (int J = sums_.NLEV(); J >= 1; --J) {
        if (!sums_.DO_LEVEL(J)) continue;
        for (int n = 0; n <= a_.NCAT; ++n) {
            sums_.TCOMBO(n, 0) += sums_.TCOMBO(n, J);
            sums_.GTCOMBO(n, 0) += sums_.GTCOMBO(n, J);
        }
        if (++lines > kPageLines) {
            section_head(cum_title);
            lines = 10;
        }
        // Takes the elevation from J but the values from level 0. Levels 3, 2 and 1 with 10, 20
        // and 30 tons print 10, 30 and 60.
        row(row_, J, 0);
    }
}

}  // namespace

void write_report(const store::Project& project, const reserves::PitDesign& kvr, const Answers& a,
                  CategorySums& sums) {
    Report(project, kvr, a, sums).write();
}

}  // namespace stgtab
