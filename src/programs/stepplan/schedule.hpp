// The schedule of one STEPPLAN run: the phases with their current levels,
// the period's targets, needs and scheduled quantities, the stockpile, the
// class map of the period's cut-off matrix file, the report files and the
// three grids of the scheduling dialog.
//
// Indices as the answer set has them: phase p 1..NPH, process m 1..5, ore
// type k 0..NORE (0 waste), grade item i 1..NMINS, cut-off class c
// 0..NCUTS, phase rock r 1..NRCKS, cut-off matrix row j 1..NCMROWS. All
// schedule quantities are 4-byte reals. Arrays over k are indexed by k,
// grade items by i - 1, rows by j - 1.
//
//   Schedule s(answers);          // the derived per-phase values, the formats
//   s.open_reports();             // units 2, 3, 7 (and 8, 9) with their title lines
//   if (!s.open_ton_files()) ...  // after the error box of the first that fails
//   s.GRIDLABELS();
//   SCHEDDLG(s, IERRFL);          // dialog.hpp
//   s.close_reports();
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fortio/format.hpp"
#include "programs/stepplan/stepplan_answers.hpp"
#include "reserves/tonfile.hpp"

namespace stepplan {

constexpr int kTypes = kMaxOre + 1;
using Types = std::array<float, kTypes>;
using TypeGrades = std::array<std::array<float, kMaxGrades>, kTypes>;  // [k][i-1]

// Dialog 10430 and its controls.
constexpr int kPhaseGrid = 1001;
constexpr int kGoalGrid = 2001;
constexpr int kStockGrid = 3001;
constexpr int kCommandField = 1015;
constexpr int kEnterButton = 1016;
constexpr int kOopsButton = 1028;
constexpr int kQuitButton = 2;
constexpr int kPeriodText = 1030;

// Report units.
constexpr int kBenchUnit = 2;
constexpr int kRockUnit = 3;
constexpr int kCutUnit = 4;
constexpr int kJournalUnit = 6;
constexpr int kPhaseUnit = 7;
constexpr int kBenchVolUnit = 8;
constexpr int kRockVolUnit = 9;
inline constexpr const char* kPhaseFile = "PHASE.PRN";

struct Phase {
    // From the answer set.
    std::string TONFILE, PHNAME;
    int NUMPROC = 0, NCUTS = 0, NMINS = 0, NRCKS = 0, VARDENS = 0, NBENCH = 0;
    float TOEELEV = 0, BENCHHT = 0;
    std::array<int, kMaxProcesses + 1> NCUTS_PROC{}, NMINS_PROC{};  // [m]
    std::array<std::array<float, kMaxCuts + 1>, kMaxProcesses + 1> CUTOFF_PROC{};  // [m][c]
    std::vector<int> RCODE;       // [r-1]
    std::vector<float> ROCKFACT;  // [r-1]
    std::unique_ptr<reserves::TonFileReader> ton;

    // The current level.
    int LEVNO = 0;
    float LEVEL = 0, LVLEFT = 0;
    std::vector<float> CLTON, CLVOL, CLMET;  // cl(m, c, r), clm(m, i, c, r)
    std::vector<int> CLASSMAP;               // cl(m, c, r)
    std::vector<int> CMROW;                  // [r-1], 0 none
    std::vector<int> SLOT;                   // [r-1]: stockpile slot of the rock's code
    std::vector<char> factor_told;           // [r-1]: the zero ton factor was shown
    Types AVTON{}, AVVOL{}, LVTON{}, LVVOL{};
    TypeGrades AVMET{}, AVGRD{}, LVMET{}, LVGRD{};

    std::size_t cl(int m, int c, int r) const {
        return static_cast<std::size_t>((m - 1) + NUMPROC * (c + (NCUTS + 1) * (r - 1)));
    }
    std::size_t clm(int m, int i, int c, int r) const {
        return static_cast<std::size_t>((i - 1) + kMaxGrades * static_cast<int>(cl(m, c, r)));
    }
    reserves::ReserveCounts counts() const { return {NUMPROC, NMINS, NCUTS, VARDENS, NRCKS}; }
};

// The period's cut-off matrix row j: its rock code and what went to the
// mill (or, for waste, was moved) this period.
struct MatrixRow {
    int CMROCK = 0;
    std::array<float, kMaxOre + 1> CMCUT{};  // [k], k = 1..NORE
    int slot = 0;                            // stockpile slot of the code
    Types ROCKTON{}, ROCKVOL{};
    TypeGrades ROCKMET{};
};

// What of one rock code lies in the stockpile.
struct RockStock {
    Types RSTON{}, RSVOL{};
    TypeGrades RSMET{};
};

class Schedule {
public:
    explicit Schedule(const Answers& a);

    const Answers& answers() const { return a_; }
    int NPH = 0, NPER = 0, NORE = 0, ICOMMON = 0, IUNITS = 0, IVOLRPT = 0;
    std::array<int, kTypes> OTPROC{};
    std::string TFMT, GFMT;  // grid formats "(F15.d)"
    std::array<std::string, kMaxOre + 1> ORELEFT{};  // [k]: left-justified ORENAME(k)
    std::vector<Phase> phases;  // [p-1]
    Phase& phase(int p) { return phases[static_cast<std::size_t>(p - 1)]; }

    // Period state.
    int IPER = 0;
    std::string CURCUTFL;
    Types TARGET{}, NEED{};
    std::array<int, kTypes> GOAL{};
    Types SCHTON{}, SCHVOL{}, NETTON{}, NETVOL{}, STKTON{}, STKVOL{};
    TypeGrades SCHMET{}, SCHGRD{}, NETMET{}, NETGRD{}, STKMET{}, STKGRD{};
    float MINTON = 0, MINVOL = 0, RECTON = 0, RECVOL = 0;
    Types TAKEFR{}, STOCKFR{}, LEFTFR{};
    std::vector<MatrixRow> rows;       // the period's cut-off matrix file
    std::vector<int> slot_code;        // stockpile slots: the phases' distinct rock codes, ascending
    std::vector<RockStock> rock_stock;  // [slot]
    std::vector<int> slot_row;          // [slot]: the period's row of the code (its last), 0 none

    // Start-up (and undo): the report files written anew with their title
    // lines; the ton files opened and checked (false after the error box of
    // the first that fails).
    void open_reports();
    bool open_ton_files();
    void close_reports();
    void GRIDLABELS();

    // Start of the schedule: every level, period and stockpile quantity 0,
    // each phase before its top level.
    void start_schedule();
    // Period set-up steps 2 to 4 for IPER (targets, goals, the period's
    // cut-off matrix file name, period quantities cleared).
    void set_up_period();

    // Cut-off matrix file; sets IERRFL to 1 on failure.
    void READCUTMAT(const std::string& name, int& IERRFL);

    // Levels.
    void ADVANCEPHASE(int p);
    // The classes of the current level summed into the available
    // quantities through the class map.
    void classify(Phase& ph);

    // Mining and the grids.
    void MINEPHASE(int p, int k, float x);
    void RECLAIMSTOCK(int k, float x);
    void GOALGRID();
    void PHASEROW(int p);

    // Reports.
    void period_headings();
    void finished_level_lines(int p);
    void bench_period_end();
    void bench_volume_period_end();
    void rock_period_end();
    void rock_volume_period_end();
    void density_listing();

private:
    // The fractions of type k taken and left when q tons are asked of `available`.
    void take(int k, float q, float available);
    void load_level(Phase& ph, int n);
    void build_formats();
    // The bench report's lines of phase p's current level when something
    // was taken from it: false when nothing was. A finished level also
    // writes a PHASE.PRN line after its waste line.
    bool level_lines(int p, bool finished);
    void bench_volume_row(const Phase& ph);
    void grade_columns(std::string& line, int k, const std::array<float, kMaxGrades>& grades) const;
    void write(int unit, const std::string& line);
    std::string bench_row(const std::string& name, float level, const std::string& type, float tons) const;
    std::string named_row(const fortio::Format& f, const std::string& type, float tons) const;
    int grade_items_shown() const;

    Answers a_;
    // Report formats, built once.
    fortio::Format bench_fmt_{"(A)"}, net_fmt_{"(A)"}, total_fmt_{"(A)"}, stock_fmt_{"(A)"}, mined_fmt_{"(A)"},
        reclaim_fmt_{"(A)"}, rock_fmt_{"(A)"};
    fortio::Format bench_vol_fmt_{"(A)"}, net_vol_fmt_{"(A)"}, total_vol_fmt_{"(A)"}, stock_vol_fmt_{"(A)"},
        mined_vol_fmt_{"(A)"}, reclaim_vol_fmt_{"(A)"}, rock_vol_fmt_{"(A)"};
    fortio::Format phase_fmt_{"(I4,',',F10.1)"}, marker_fmt_{"(I4,',',I5)"}, density_fmt_{"(2X,I4,2X,F8.3)"};
    std::vector<fortio::Format> grade_fmt_;  // (m - 1) x 7 + i - 1
};

}  // namespace stepplan
