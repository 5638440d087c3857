// The schedule reports: bench and rock tonnage reports, PHASE.PRN and the
// two volume reports; period headings, the lines of a finished level, the
// period-end lines and the density listing.
#include <algorithm>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "programs/stepplan/schedule.hpp"

namespace stepplan {

namespace {

// These widths are the sums of the format fields before the grades: 1+12+5+7+1+20+1+12 = 59 for a
// bench line and 1+4+2+20+1+12 = 40 for a rock line. A change to a field in build_formats has to
// be matched here, or the grades slip out from under their headings.
constexpr int kBenchWidth = 59;
constexpr int kRockWidth = 40;
const std::string kWaste = "Waste               ";
// Eight characters wide, like the F8 field of a real grade.
const std::string kNoGrade = "  ......";

// Centres a name in the 20 characters that one volume column takes (F12 and 8X). A name of 5
// characters gets 7 blanks in front and 8 behind; one of 20 or more gets none in front.
std::string centred(const std::string& name) {
    const std::string t(fortio::trim(name));
    const std::size_t lead = t.size() < 20 ? (20 - t.size()) / 2 : 0;
    return fortio::pad(std::string(lead, ' ') + t, 20);
}

}  // namespace

// Builds the report formats around the chosen number of decimals, so a_.NDIGTON must already be
// held to one digit. The number before each H is the exact length of the text after it, blanks
// included, and must change with that text.
void Schedule::build_formats() {
    const std::string d = std::to_string(a_.NDIGTON);
    const std::string fmtt = "(F12." + d + ")";
    const std::string fmtr = "(F11." + d + ")";
    const std::string vf = "(F12." + d + ",8X)";
    // Eight volume fields in a row, enough for type 0 and seven ore types.
    std::string v8;
    for (int n = 0; n < 7; ++n) v8 += vf + ",";
    v8 += vf;
    bench_fmt_ = fortio::Format("(1X,A12,5X,F7.1,1X,A20,1X," + fmtt + ")");
    net_fmt_ = fortio::Format("(1X,19HNET FROM STOCK     ,6X,A20,1X," + fmtt + ")");
    total_fmt_ = fortio::Format("(1X,20HTOTAL               ,5X,A20,1X," + fmtt + ")");
    stock_fmt_ = fortio::Format("(1X,19HENDING STOCKPILE   ,6X,A20,1X," + fmtt + ")");
    mined_fmt_ = fortio::Format("(1X,12HTOTAL MINED ," + fmtt + ")");
    reclaim_fmt_ = fortio::Format("(1X,13HTOTAL RECLAIM," + fmtr + ")");
    rock_fmt_ = fortio::Format("(1X,I4,2X,A20,1X," + fmtt + ")");
    bench_vol_fmt_ = fortio::Format("(1X,A12,5X,F7.1,1X," + v8 + ")");
    net_vol_fmt_ = fortio::Format("(1X,19HNET FROM STOCK     ,6X,7" + vf + ")");
    total_vol_fmt_ = fortio::Format("(1X,20HTOTAL               ,5X," + v8 + ")");
    stock_vol_fmt_ = fortio::Format("(1X,19HENDING STOCKPILE   ,6X," + v8 + ")");
    mined_vol_fmt_ = fortio::Format("(1X,12HTOTAL MINED ," + vf + ")");
    reclaim_vol_fmt_ = fortio::Format("(1X,13HTOTAL RECLAIM," + fmtr + ")");
    rock_vol_fmt_ = fortio::Format("(1X,I4,2X," + v8 + ")");
    // A flat list with kShownGrades entries for each process, in the order by which grade_columns
    // computes its index. Clearing it first keeps that index right if the formats are built again.
    grade_fmt_.clear();
    for (int m = 1; m <= kMaxProcesses; ++m)
        for (int i = 1; i <= kShownGrades; ++i)
            grade_fmt_.emplace_back(
                "(F8." + std::to_string(a_.NDIGGRD[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(i - 1)]) +
                ")");
}

// Trailing blanks are dropped here, so the padding done by the row builders matters only when
// grades are appended after it.
void Schedule::write(int unit, const std::string& line) {
    fortio::channels().text(unit).write_line(fortio::rtrim(line));
}

// Counts the grade columns over all processes, each limited to kShownGrades. The first phase
// speaks for all of them, so at least one phase must exist.
int Schedule::grade_items_shown() const {
    const Phase& first = phases.front();
    int n = 0;
    for (int m = 1; m <= first.NUMPROC; ++m) n += std::min(first.NMINS_PROC[static_cast<std::size_t>(m)], kShownGrades);
    return n;
}

// Appends one 8-character column for each shown grade of every process, but fills only those of
// the process that type k belongs to. If process 1 has two grades and process 2 has one, a type of
// process 2 gets two dotted columns and then its grade.
void Schedule::grade_columns(std::string& line, int k, const std::array<float, kMaxGrades>& grades) const {
    const Phase& first = phases.front();
    const int own = OTPROC[static_cast<std::size_t>(k)];
    for (int m = 1; m <= first.NUMPROC; ++m)
        for (int i = 1; i <= std::min(first.NMINS_PROC[static_cast<std::size_t>(m)], kShownGrades); ++i)
            line += m == own ? grade_fmt_[static_cast<std::size_t>((m - 1) * kShownGrades + i - 1)].line(
                                   {grades[static_cast<std::size_t>(i - 1)]})
                             : kNoGrade;
}

// Padded to the full bench width so that grade_columns can append straight after it.
std::string Schedule::bench_row(const std::string& name, float level, const std::string& type, float tons) const {
    return fortio::pad(bench_fmt_.line({fortio::pad(name, 12), level, fortio::pad(type, 20), tons}), kBenchWidth);
}

// Same width as bench_row, with the format's own text in place of phase and level, so the totals
// line up under the bench lines.
std::string Schedule::named_row(const fortio::Format& f, const std::string& type, float tons) const {
    return fortio::pad(f.line({fortio::pad(type, 20), tons}), kBenchWidth);
}

// Starts the section for period IPER, which counts from 1, in each report in use. The grade names
// are put together in the same process and item order as grade_columns uses, 2 blanks and 6
// characters each, to match the F8 fields.
void Schedule::period_headings() {
    const int n = grade_items_shown();
    const std::string period = fortio::pad(a_.PERNAME[static_cast<std::size_t>(IPER - 1)], 20);
    const Phase& first = phases.front();
    std::string names;
    for (int m = 1; m <= first.NUMPROC; ++m)
        for (int i = 1; i <= std::min(first.NMINS_PROC[static_cast<std::size_t>(m)], kShownGrades); ++i)
            names += "  " + fortio::pad(a_.GRDNAME[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(i - 1)], 6);

    // The rule covers the bench columns and 8 more for each grade: with three grades it is 59 + 24
    // = 83 long.
    write(kBenchUnit, std::string(static_cast<std::size_t>(kBenchWidth + 8 * n), '-'));
    write(kBenchUnit, " " + period);
    write(kBenchUnit, "");
    write(kBenchUnit, " PHASE              LEVEL    MATERIAL" + std::string(18, ' ') + "TONS" + names);

    // The leading 0 sets the period marker apart from the level lines, which begin with a phase
    // number from 1 up.
    write(kPhaseUnit, marker_fmt_.line({0, IPER}));

    write(kRockUnit, "");
    write(kRockUnit, " " + std::string(static_cast<std::size_t>(39 + 8 * n), '-'));
    write(kRockUnit, " " + period);
    write(kRockUnit, "");
    write(kRockUnit, "  ROCK     MATERIAL" + std::string(17, ' ') + "TONS" + names);
    write(kRockUnit, "");

    // open_reports opens the two volume units only under this same setting, so nothing may be
    // written to them without it.
    if (IVOLRPT != 1) return;
    const std::string dashes(static_cast<std::size_t>(8 * std::min(first.NMINS_PROC[1], kShownGrades)), '-');
    std::string heads;
    for (int k = 1; k <= NORE; ++k) heads += centred(a_.ORENAME[static_cast<std::size_t>(k - 1)]);
    write(kBenchVolUnit, " " + std::string(58, '-') + dashes);
    write(kBenchVolUnit, " " + period);
    write(kBenchVolUnit, "");
    write(kBenchVolUnit, std::string(20, ' ') + "Material Volumes by OreType");
    write(kBenchVolUnit, " PHASE              LEVEL            WASTE       " + heads);
    write(kRockVolUnit, " " + std::string(39, '-') + dashes);
    write(kRockVolUnit, " " + period);
    write(kRockVolUnit, "");
    write(kRockVolUnit, std::string(20, ' ') + "Material Volumes by OreType");
    write(kRockVolUnit, "  ROCK       WASTE        " + heads);
    write(kRockVolUnit, "");
}

namespace {

// The values 0..NORE (from = 0) or 1..NORE of a type array.
std::vector<fortio::Value> values_of(const Types& v, int from, int nore) {
    std::vector<fortio::Value> out;
    for (int k = from; k <= nore; ++k) out.emplace_back(v[static_cast<std::size_t>(k)]);
    return out;
}

// Keeps only the first line that the format yields, and gives an empty string when it yields none.
std::string one_line(const fortio::Format& f, std::vector<fortio::Value> values) {
    const auto lines = f.write(values);
    return lines.empty() ? std::string() : lines.front();
}

}  // namespace

// Writes what was mined this period from the phase's current level, and returns false without
// writing when that is nothing. Each ore type also adds a line to PHASE.PRN, and a finished level
// adds one more: with three ore types, a finished level gives four lines and an unfinished one
// three.
bool Schedule::level_lines(int p, bool finished) {
    Phase& ph = phase(p);
    float sum = 0;
    for (int k = 0; k <= NORE; ++k) sum += ph.LVTON[static_cast<std::size_t>(k)];
    if (!(sum > 0.0f)) return false;
    write(kBenchUnit, "");
    for (int k = 1; k <= NORE; ++k) {
        const auto ki = static_cast<std::size_t>(k);
        std::string line = bench_row(ph.PHNAME, ph.LEVEL, ORELEFT[ki], ph.LVTON[ki]);
        grade_columns(line, k, ph.LVGRD[ki]);
        write(kBenchUnit, line);
        write(kPhaseUnit, phase_fmt_.line({p, ph.LEVEL}));
    }
    // Waste comes last and carries no grades.
    write(kBenchUnit, bench_row(ph.PHNAME, ph.LEVEL, kWaste, ph.LVTON[0]));
    if (finished) write(kPhaseUnit, phase_fmt_.line({p, ph.LEVEL}));
    return true;
}

void Schedule::bench_volume_row(const Phase& ph) {
    const std::string name = fortio::pad(ph.PHNAME, 12);
    std::vector<fortio::Value> v{name, ph.LEVEL};
    for (const auto& x : values_of(ph.LVVOL, 0, NORE)) v.push_back(x);
    write(kBenchVolUnit, one_line(bench_vol_fmt_, v));
}

// Uses the level totals as they stand, so it has to run before they are cleared for the next
// level. The volume row follows only if level_lines found tonnage to report.
void Schedule::finished_level_lines(int p) {
    if (level_lines(p, true) && IVOLRPT == 1) bench_volume_row(phase(p));
}

// Reports the levels still in progress, then the period's totals. The result of level_lines isn't
// needed here, since the volumes of these levels are written by bench_volume_period_end.
void Schedule::bench_period_end() {
    for (int p = 1; p <= NPH; ++p) level_lines(p, false);
    // One line for each ore type with its grades. Type 0 is left out because it has no stockpile;
    // only the totals add a waste line for it.
    auto rows_of = [&](const fortio::Format& f, const Types& tons, const TypeGrades& grades) {
        for (int k = 1; k <= NORE; ++k) {
            const auto ki = static_cast<std::size_t>(k);
            std::string line = named_row(f, a_.ORENAME[ki - 1], tons[ki]);
            grade_columns(line, k, grades[ki]);
            write(kBenchUnit, line);
        }
    };
    write(kBenchUnit, "");
    // A negative figure here means that more was sent to the stockpile than was reclaimed during
    // the period.
    rows_of(net_fmt_, NETTON, NETGRD);
    write(kBenchUnit, "");
    rows_of(total_fmt_, SCHTON, SCHGRD);
    write(kBenchUnit, named_row(total_fmt_, kWaste, SCHTON[0]));
    write(kBenchUnit, "");
    rows_of(stock_fmt_, STKTON, STKGRD);
    write(kBenchUnit, "");
    write(kBenchUnit, mined_fmt_.line({MINTON}));
    write(kBenchUnit, reclaim_fmt_.line({RECTON}));
}

// Volume counterpart of bench_period_end, but it picks the levels to print by their volume, not by
// their tons.
void Schedule::bench_volume_period_end() {
    for (const Phase& ph : phases) {
        float sum = 0;
        for (int k = 0; k <= NORE; ++k) sum += ph.LVVOL[static_cast<std::size_t>(k)];
        if (sum > 0.0f) bench_volume_row(ph);
    }
    write(kBenchVolUnit, "");
    write(kBenchVolUnit, one_line(net_vol_fmt_, values_of(NETVOL, 1, NORE)));
    write(kBenchVolUnit, "");
    write(kBenchVolUnit, one_line(total_vol_fmt_, values_of(SCHVOL, 0, NORE)));
    write(kBenchVolUnit, "");
    write(kBenchVolUnit, one_line(stock_vol_fmt_, values_of(STKVOL, 1, NORE)));
    write(kBenchVolUnit, "");
    write(kBenchVolUnit, mined_vol_fmt_.line({MINVOL}));
    write(kBenchVolUnit, reclaim_vol_fmt_.line({RECVOL}));
}

// Prints the period's tonnage by rock. The rows hold tons and metal only, so the grades are worked
// out here: 300 of metal in 200 tons gives 1.5, and a type without tons gets 0.
void Schedule::rock_period_end() {
    for (MatrixRow& row : rows) {
        TypeGrades grades{};
        float sum = 0;
        for (int k = 0; k <= NORE; ++k) {
            const auto ki = static_cast<std::size_t>(k);
            const int items = std::min(phases.front().NMINS_PROC[static_cast<std::size_t>(OTPROC[ki])], kMaxGrades);
            for (int i = 1; i <= items; ++i)
                grades[ki][static_cast<std::size_t>(i - 1)] =
                    row.ROCKTON[ki] > 0.0f ? row.ROCKMET[ki][static_cast<std::size_t>(i - 1)] / row.ROCKTON[ki] : 0.0f;
            sum += row.ROCKTON[ki];
        }
        // A rock with nothing scheduled this period is left out entirely; its row stays in the
        // list.
        if (!(sum > 0.0f)) continue;
        for (int k = 1; k <= NORE; ++k) {
            const auto ki = static_cast<std::size_t>(k);
            std::string line =
                fortio::pad(rock_fmt_.line({row.CMROCK, fortio::pad(a_.ORENAME[ki - 1], 20), row.ROCKTON[ki]}), kRockWidth);
            grade_columns(line, k, grades[ki]);
            write(kRockUnit, line);
        }
        write(kRockUnit, rock_fmt_.line({row.CMROCK, kWaste, row.ROCKTON[0]}));
    }
}

// One line for each rock with any volume: its code, then type 0 and the ore types in order.
void Schedule::rock_volume_period_end() {
    for (const MatrixRow& row : rows) {
        float sum = 0;
        for (int k = 0; k <= NORE; ++k) sum += row.ROCKVOL[static_cast<std::size_t>(k)];
        if (!(sum > 0.0f)) continue;
        std::vector<fortio::Value> v{row.CMROCK};
        for (const auto& x : values_of(row.ROCKVOL, 0, NORE)) v.push_back(x);
        write(kRockVolUnit, one_line(rock_vol_fmt_, v));
    }
}

// Lists the density factor of each rock, phase by phase, at the current end of the bench volume
// report. That unit must be open, so this belongs to runs with IVOLRPT set to 1.
void Schedule::density_listing() {
    const std::string dash =
        " " + std::string(39, '-') +
        std::string(static_cast<std::size_t>(8 * std::min(phases.front().NMINS_PROC[1], kShownGrades)), '-');
    write(kBenchVolUnit, dash);
    for (const Phase& ph : phases) {
        write(kBenchVolUnit, " Density values for phase " + std::string(fortio::rtrim(ph.PHNAME)));
        // With a variable density model a note takes the place of the rock factors.
        if (ph.VARDENS == 1) {
            write(kBenchVolUnit, "");
            write(kBenchVolUnit, " A variable density model was used");
            write(kBenchVolUnit, "");
        } else {
            for (int r = 1; r <= ph.NRCKS; ++r)
                write(kBenchVolUnit,
                      density_fmt_.line({ph.RCODE[static_cast<std::size_t>(r - 1)], ph.ROCKFACT[static_cast<std::size_t>(r - 1)]}));
        }
        write(kBenchVolUnit, dash);
    }
}

}  // namespace stepplan
