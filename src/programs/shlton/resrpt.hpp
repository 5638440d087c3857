// The reserve report formatter RESRPT: from the level records of a completed
// pass, the detailed statement KVRDET.PRN, the summary statement KVRSUM.PRN,
// the abridged statement KVRABR.PRN and the detail and bench CSV files.
//
// One Resrpt object lives for one formatting call. Its input stage reads the
// run record SHELRES.TMP (and deletes it), the answer set, the pit-design
// record and the project, and prepares every label, format and table the
// statements share; the statements then print through the shared writers.
//
// Notation: p process 1..NUMPROC, m grade item, j cut-off class 1..NCUTSMAX,
// NC = NCUTSMAX + 1 the all-material class, r rock-list entry 1..NRCKS.
// n(p) is the item count of process p, ncuts(p) its cut-off count.
#pragma once

#include <array>
#include <initializer_list>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fortio/format.hpp"
#include "frame/answers.hpp"
#include "reserves/pit_design.hpp"
#include "reserves/tons.hpp"

namespace shlton {

inline constexpr const char* kRunRecordFile = "SHELRES.TMP";
inline constexpr const char* kDetailFile = "KVRDET.PRN";
inline constexpr const char* kSummaryFile = "KVRSUM.PRN";
inline constexpr const char* kAbridgedFile = "KVRABR.PRN";
constexpr int kDetailChannel = 25;
constexpr int kSummaryChannel = 27;
constexpr int kAbridgedChannel = 29;
constexpr int kDetailCsvChannel = 38;
constexpr int kBenchCsvChannel = 39;
constexpr int kKvrChannel = 21;
constexpr int kPitListChannel = 15;
constexpr int kInputChannel = 25;
constexpr int kMaxLevels = 2048;

inline constexpr const char* kNotSpecified = "NOT SPECIFIED";
// The box of a refused formatting.
inline constexpr const char* kFormattingAborted = " FORMATTING RUN ABORTED ";
// A level or rock whose tonnage is below this prints nothing: the 4-byte
// 0.0001 compared in 8 bytes.
inline const double kMinTonnage = static_cast<double>(0.0001f);

// Puts `text` into `line` from 1-based column `col`, widening the line.
void put_at(std::string& line, int col, std::string_view text);
// `text` without its leading and trailing blanks, centred in `width`
// characters ((width - length) / 2 blanks before it), cut when longer.
std::string centred(std::string_view text, std::size_t width);

// The run record SHELRES.TMP: one line (1X,I1,A64).
struct RunRecord {
    int status = 0;                            // 2: limited by the polygon of FILERSV
    std::string title = std::string(64, ' ');  // the polygon title
};
// Writes SHELRES.TMP (created or replaced) on `channel`.
void write_run_record(const RunRecord& rec, int channel);

// The name of a pit of the pit list (64 characters): pit 0 is the original
// topography; others are read from CONEPITS.DAT on `channel`, NUL bytes
// read as blanks. `found` is 1 when the pit's record was read.
std::string SURFNAME(int pit, int& found, int channel = kPitListChannel);

// One CSV field: a number (R) or a text (S).
struct CsvField {
    bool number = true;
    double value = 0;
    std::string text;
};
inline CsvField csv_num(double v) { return {true, v, {}}; }
inline CsvField csv_text(std::string_view s) { return {false, 0, std::string(s)}; }
// One CSV row: numbers above 100000 with F15.0, others with the format rfmt
// chooses, moved to the left; texts in double quotes without their trailing
// blanks; fields joined by commas.
std::string csv_line(std::span<const CsvField> fields);

// The quantities of one band (ore or low grade) of one process in a bench
// row.
struct Band {
    double volume = 0, tonnage = 0;
    std::array<double, reserves::kMaxGradeItems> grade{};
};
// One bench row of the summary and abridged statements.
struct BenchValues {
    float toe = 0;
    std::array<Band, reserves::kMaxProcesses> ore{}, low{};
    double waste_volume = 0, waste_tonnage = 0, total_volume = 0, total_tonnage = 0;
    float strip = 0;
};
// The strip ratio of total and ore tonnage: total / ore - 1 in 8-byte reals,
// held as a 4-byte real, capped at 99.99; 99.99 when ore is not positive.
float strip_ratio(double total, double ore);

// The material of one band of one process summed over rocks or levels.
struct BandSums {
    double volume = 0, tonnage = 0;
    std::array<double, reserves::kMaxGradeItems> content{};
};
// The quantities of a bench row before the grades are formed.
struct LevelSums {
    std::array<BandSums, reserves::kMaxProcesses> ore{}, low{};
    double TW = 0, VW = 0, TT = 0, VT = 0;
    void add(const LevelSums& o);
    double ore_tonnage(int nproc) const;
};

class Resrpt;

// What the detailed pass hands on while it walks the levels: the abridged
// statement's all-level sums and the detail CSV records attach here.
class DetailHooks {
public:
    virtual ~DetailHooks() = default;
    // Before the statement's head.
    virtual void begin(const Resrpt&) {}
    // Rock r's row of class j (1..NCUTSMAX, or NC for its total row) on
    // `level`; `rowvol` the volume of each process. `printed` false: a zero
    // record of a rock or level that prints nothing (rowvol all 0).
    virtual void rock_row(const Resrpt&, int /*level*/, int /*r*/, int /*j*/, std::span<const double> /*rowvol*/,
                          bool /*printed*/) {}
    // The all-rocks row of class j (NC: the level total row).
    virtual void all_row(const Resrpt&, int /*level*/, int /*j*/, bool /*printed*/) {}
};

class Resrpt {
public:
    // `pass`: the state of the reserve pass (volume conversion and basis
    // notes); `levels`: its level records.
    Resrpt(const reserves::ReservePass& pass, const reserves::LevelStore& levels);

    // ---- input stage -------------------------------------------------
    // Everything before the first statement line. False after the error box
    // " FORMATTING RUN ABORTED " (nothing created, nothing deleted but the
    // run record).
    bool inputs();

    // ---- shared writers ------------------------------------------------
    void PAGEHEAD(int channel, int& page) const;
    void pit_pair_block(int channel) const;
    // `right_aligned`: the title cut of its trailing blanks first (the
    // abridged statement under NODETAIL).
    void polygon_line(int channel, bool right_aligned = false) const;
    void no_tonnage_notes(int channel) const;
    void BASISNOTE(int channel) const;
    void project_title_lines(int channel) const;
    // The thousands line with `indent` blanks (13 or 46), when ITHOU is set.
    void thousands_line(int channel, int indent) const;
    // The 20-character density text of a rock in the summary pages.
    std::string density_text(int r) const;
    void BENCHHEAD(int channel) const;
    // One bench row (`total`: the TOTAL row); with `csv` also the bench CSV
    // row when BENCHCDL = 1.
    void BENCHROW(int channel, const BenchValues& v, bool total, bool csv);
    void CSVROW(int channel, std::span<const CsvField> fields) const;
    double VOLCONV(double volume) const;
    // The copies of the statements under PREFIX.
    void RPTCOPY() const;
    // The CSV file of `name` on `channel`, replacing an old one; a file that
    // cannot be replaced shows `message` and a scratch file takes its rows.
    void open_csv(int channel, std::string_view name, std::string_view message) const;

    // ---- detailed rows (column blocks of the detailed statements) -------
    enum class Row { Rock, RockTotal, All, LevelTotal };
    // One process group of a row into `line` at its block (process 1 with the
    // rock code or "  ALL" in columns 1..5). `cutoff` unused on total rows.
    void row_group(std::string& line, Row kind, int p, int code, double cutoff, double volume, double tonnage,
                   std::span<const double> grades) const;
    // The code alone ("  ALL" for the all-rocks rows) for a class beyond
    // process 1's cut-offs.
    void row_code(std::string& line, Row kind, int code) const;
    const std::array<std::string, 5>& heading_lines() const { return heads_; }
    void write_heading_lines(int channel) const;

    // ---- run values ----------------------------------------------------
    const reserves::PitDesign& kvr() const { return *kvr_; }
    const frame::AnswerRecord& answers() const { return *shl_; }
    int NUMPROC() const { return counts_.NUMPROC; }
    const reserves::ReserveCounts& counts() const { return counts_; }
    int nitems(int p) const { return nitems_[idx(p)]; }
    int ncuts(int p) const { return ncuts_[idx(p)]; }
    float cutoff(int p, int j) const { return kvr_->cutoff(p, j); }
    int decimals(int p, int m) const { return ndec_[idx(p)][static_cast<std::size_t>(m - 1)]; }
    int ore_cut(int p) const { return ore_[idx(p)]; }
    int low_cut(int p) const { return low_[idx(p)]; }
    bool has_low(int p) const { return rangelab_[idx(p)] != kNotSpecified; }
    const std::string& orecutlab(int p) const { return orecutlab_[idx(p)]; }
    const std::string& rangelab(int p) const { return rangelab_[idx(p)]; }
    const std::string& itemlab(int p, int m) const { return itemlab_[idx(p)][static_cast<std::size_t>(m - 1)]; }
    const std::string& itemtype(int p, int m) const { return itemtype_[idx(p)][static_cast<std::size_t>(m - 1)]; }
    int colstart(int p) const { return colstart_[idx(p)]; }
    int colend(int p) const { return colend_[idx(p)]; }
    int rock_code(int r) const { return pass_.IRPT[static_cast<std::size_t>(r - 1)]; }
    bool thousands() const { return kvr_->ITHOU(); }
    float volfac(int r) const { return volfac_[static_cast<std::size_t>(r - 1)]; }
    float toe(int level) const { return toeelev_[static_cast<std::size_t>(level - 1)]; }
    bool rock_found(int r) const { return rockfound_[static_cast<std::size_t>(r - 1)]; }
    const std::string& ton_word() const { return tonword_; }
    const std::string& vol_word() const { return volword_; }
    const std::string& title64() const { return title64_; }
    const std::string& title132() const { return title132_; }
    const std::string& title122() const { return title122_; }
    const RunRecord& run_record() const { return run_; }
    bool run_record_read() const { return run_read_; }
    bool no_heading() const { return noheading_; }
    bool seam() const { return seam_; }
    bool detail_file() const { return detail_open_; }
    int NLEV() const { return nlev_; }
    const std::string& upper_name() const { return upper_; }
    const std::string& lower_name() const { return lower_; }

    // ---- statements ------------------------------------------------------
    // The detailed pass (KVRDET.PRN when the statement is made); `hooks`
    // receives every row, printed or not.
    void detailed_pass(std::initializer_list<DetailHooks*> hooks = {});
    // The summary statement KVRSUM.PRN; fills the all-rock level sums.
    void summary_statement();
    // The abridged statement KVRABR.PRN: its head block, the detailed total
    // section from the all-level sums by rock, the summary section (with
    // the bench CSV file) from the all-rock level sums.
    void abridged_head();
    void abridged_detail_total(const class AllLevelSums& sums);
    void abridged_summary();
    // The cut-off of class j of process p, 0 beyond its cut-offs.
    double CUT(int p, int j) const { return j <= ncuts(p) ? static_cast<double>(cutoff(p, j)) : 0.0; }
    // Level sums of the detailed pass's last printed level (p, class j).
    double lev_vol(int p, int j) const { return levvol_[lj(p, j)]; }
    double lev_ton(int p, int j) const { return levton_[lj(p, j)]; }
    double lev_cont(int p, int m, int j) const { return levcont_[lj(p, j) * reserves::kMaxGradeItems + idx(m)]; }
    // All-rock level sums of the summary statement and its printing levels
    // (lowest 9999 and highest 0 when none printed).
    const LevelSums& level_sums(int level) const { return level_sums_[static_cast<std::size_t>(level - 1)]; }
    int lowest_printed() const { return lowest_; }
    int highest_printed() const { return highest_; }
    // A bench row of sums: grades as content / tonnage, the strip ratio.
    BenchValues bench_values(const LevelSums& s, float toe) const;

    // Level record `level` into the level table (all rocks).
    void read_level(int level);
    // TONS(p, i, c, r) of the level last read.
    double T(int p, int i, int c, int r) const { return levtons_[counts_.index(p, i, c, r)]; }
    // Only rock r's tonnage block of `level`, read by its offset.
    void read_rock(int level, int r, std::span<double> block) const;
    // Closes the statements (and the CSV files), then the copies.
    void finish();

private:
    static std::size_t idx(int p) { return static_cast<std::size_t>(p - 1); }
    static std::size_t lj(int p, int j) {
        return static_cast<std::size_t>(p - 1) * (reserves::kMaxCutoffs + 1) + static_cast<std::size_t>(j - 1);
    }
    void detail_page_head(int level, bool continued);
    void abridged_detail_head(bool continued);
    void abridged_summary_head(bool continued);
    void bench_csv_heading();
    void summary_section_head(int r, bool continued);
    LevelSums rock_quantities(int r, std::span<const double> block) const;
    bool read_inputs();
    bool check_counts() const;
    void build_labels();
    void build_layouts();
    void create_files();
    void first_pass();

    const reserves::ReservePass& pass_;
    const reserves::LevelStore& levels_;
    std::optional<reserves::PitDesign> kvr_;
    std::optional<frame::AnswerRecord> shl_;
    reserves::ReserveCounts counts_;
    RunRecord run_;
    bool run_read_ = false;
    bool noheading_ = false;
    bool seam_ = false;
    bool imperial_ = false;
    bool detail_open_ = false;
    bool bench_csv_ = false;
    int nlev_ = 0;
    std::string upper_, lower_, stamp_;
    std::string tonword_, volword_;
    std::array<int, reserves::kMaxProcesses> nitems_{}, ncuts_{}, ore_{}, low_{}, colstart_{}, colend_{};
    std::array<std::array<int, reserves::kMaxGradeItems>, reserves::kMaxProcesses> ndec_{};
    std::array<std::string, reserves::kMaxProcesses> orecutlab_, rangelab_;
    std::array<std::array<std::string, reserves::kMaxGradeItems>, reserves::kMaxProcesses> itemlab_, itemtype_;
    std::array<float, reserves::kMaxRocks> volfac_{};
    std::vector<float> toeelev_;
    std::array<bool, reserves::kMaxRocks> rockfound_{};
    std::string title64_, title132_, title122_;
    std::array<std::string, 5> heads_;
    // Row layouts per process: rock row, rock total, all rocks, level total.
    struct Layouts {
        std::optional<fortio::Format> rock, rock_total, all, level_total;
    };
    std::array<Layouts, reserves::kMaxProcesses> rows_;
    std::vector<double> levtons_;
    // Level sums of the detailed pass: [p][j] and [p][j][m].
    std::vector<double> levvol_, levton_, levcont_;
    std::vector<LevelSums> level_sums_;
    int lowest_ = 9999, highest_ = 0;
    int det_page_ = 1, sum_page_ = 1, abr_page_ = 1;
    int det_lines_ = 0, sum_lines_ = 0;
    mutable std::vector<std::byte> rockbuf_;
};

// The all-level sums by rock that the detailed pass fills for the abridged
// statement: TOTVOL(p, j, r) and TOTTON(p, i, j, r), i = 1 tonnage and
// 2..9 the grade contents.
class AllLevelSums : public DetailHooks {
public:
    void begin(const Resrpt& f) override;
    void rock_row(const Resrpt& f, int level, int r, int j, std::span<const double> rowvol, bool printed) override;
    double vol(int p, int j, int r) const { return vol_[at(p, 1, j, r) / kItems]; }
    double ton(int p, int i, int j, int r) const { return ton_[at(p, i, j, r)]; }

private:
    static constexpr std::size_t kItems = 1 + reserves::kMaxGradeItems;
    static std::size_t at(int p, int i, int j, int r) {
        return static_cast<std::size_t>(i - 1) +
               kItems * (static_cast<std::size_t>(p - 1) +
                         reserves::kMaxProcesses * (static_cast<std::size_t>(j - 1) +
                                                    (reserves::kMaxCutoffs + 1) * static_cast<std::size_t>(r - 1)));
    }
    std::vector<double> vol_, ton_;
};

// The detail CSV file (DETAILCDL = 1): its heading when the detailed pass
// begins, then one record per row of the pass, zero records included.
class DetailCsv : public DetailHooks {
public:
    void begin(const Resrpt& f) override;
    void rock_row(const Resrpt& f, int level, int r, int j, std::span<const double> rowvol, bool printed) override;
    void all_row(const Resrpt& f, int level, int j, bool printed) override;

private:
    bool on_ = false;
    std::vector<CsvField> row_;
};

// Why the statements cannot be formatted from these pit parameters and a
// project of `nlev` levels: a count or index outside the statements' tables,
// named with its value ("IORECUT of process 1 is 5, outside its cut-offs 1
// to 2"); empty when they can.
std::string statement_refusal(const reserves::PitDesign& kvr, int nlev);

// The report formatter: one call per completed pass, after the ton file.
// Reads SHELRES.TMP (and deletes it), the answer set and KVR.ANS, writes the
// three statements, the CSV files asked for and the copies under PREFIX.
// False after " FORMATTING RUN ABORTED ", when nothing is written.
bool RESRPT(const reserves::ReservePass& pass, const reserves::LevelStore& levels);

}  // namespace shlton
