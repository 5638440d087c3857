// The input stage of the reserve report formatter: run record, answers,
// pit-design record, labels, formats, files and the first pass over the
// levels.
#include <algorithm>
#include <cmath>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "programs/shlton/resrpt.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "reserves/services.hpp"
#include "store/pitlist.hpp"
#include "store/project.hpp"

namespace shlton {

namespace {

// Shared by the writer and the reader so that the two agree: a blank, the status digit in column 2
// and the title in columns 3 to 66.
const fortio::Format kRunRecordFormat("(1X,I1,A64)");


// 10 to the power -d as the 4-byte real one unit of the last printed decimal.
float unit_of(int d) {
    // Builds the power first and divides once: d = 2 gives 1 / 100 = 0.01, d = 0 gives 1.
    float p = 1.0f;
    for (int k = 0; k < d; ++k) p = p * 10.0f;
    return 1.0f / p;
}

}  // namespace

// Leaves the record that read_inputs picks up and deletes. The status has room for a single digit,
// and the title is padded to the 64 columns of the format.
void write_run_record(const RunRecord& rec, int channel) {
    auto& f = fortio::channels().open_text(channel, kRunRecordFile, fortio::Status::Replace);
    f.write_line(kRunRecordFormat.line({rec.status, fortio::pad(rec.title, 64)}));
    fortio::channels().close(channel);
}

// Returns a surface name of 64 characters in all cases. Pit 0 is the original topography and needs
// no lookup; for other pits found is 0 when the entry's start is -1.
std::string SURFNAME(int pit, int& found, int channel) {
    if (pit == 0) {
        found = 1;
        return fortio::pad(store::kOriginalTopography, 64);
    }
    store::PitEntry e;
    store::CONEGET(pit, e, channel);
    found = e.start == -1 ? 0 : 1;
    std::string name = fortio::pad(e.title, 64);
    // Zero bytes in the stored title would end up in the printed lines, so they become blanks.
    std::replace(name.begin(), name.end(), '\0', ' ');
    return name;
}

// Reads nothing yet; inputs must return true before the other steps are called.
Resrpt::Resrpt(const reserves::ReservePass& pass, const reserves::LevelStore& levels)
    : pass_(pass), levels_(levels) {}

// The steps depend on each other: the layouts need the item counts, decimals and labels, and the
// files are created only after the checks have passed, so a refusal leaves existing statements in
// place.
bool Resrpt::inputs() {
    if (!read_inputs()) {
        platform::ERRBOX(kFormattingAborted);
        return false;
    }
    build_labels();
    build_layouts();
    create_files();
    first_pass();
    // One title in three widths, centred once here for the page heads.
    const std::string title = shl_->get_text("ANSNAME");
    title64_ = centred(title, 64);
    title132_ = centred(title, 132);
    title122_ = centred(title, 122);
    return true;
}

bool Resrpt::read_inputs() {
    auto& ch = fortio::channels();
    // The mere presence of this file turns off the page breaks within a statement.
    noheading_ = fortio::exists_any_case(frame::kNoPrintHeadFile);
    store::PROJLOAD();
    const store::Project& proj = store::project();
    nlev_ = proj.NLEV;
    seam_ = proj.seam_mode == 1;
    // The test for an empty unit keeps the first character from being read when there is none;
    // anything not starting with F counts as metric.
    imperial_ = !proj.unit.empty() && proj.unit[0] == 'F';

    // The run record, read once and deleted.
    if (fortio::exists_any_case(kRunRecordFile)) {
        auto& f = ch.open_text(kInputChannel, kRunRecordFile, fortio::Status::Old);
        std::string line;
        if (f.read_line(line)) {
            std::int32_t status = 0;
            std::string title;
            try {
                kRunRecordFormat.read(line, {&status, &title});
            } catch (const fortio::ReadError&) {
                // An unreadable record is treated as status 0 and does not stop the formatting.
                status = 0;
            }
            run_.status = status;
            run_.title = fortio::pad(title, 64);
        }
        ch.close(kInputChannel, true);
        // Set whenever the file was there, even if it held no line; abridged_head depends on it.
        run_read_ = true;
    }
    // The same answer set as the pass (answer_file of the project type).
    frame::open_answer_set(shlton_answers(), kInputChannel, answer_file(proj.ITYPE),
                           std::string("ERROR: Answerfile ") + answer_file(proj.ITYPE) + " does not exist");
    shl_ = read_shlton_answers(kInputChannel);
    ch.close(kInputChannel);
    int found = 0;
    upper_ = SURFNAME(shl_->get_int("ITOP"), found);
    lower_ = SURFNAME(shl_->get_int("IBOTTOM"), found);
    stamp_ = platform::QXTIME(20);

    kvr_ = reserves::read_pit_design(kKvrChannel);
    if (!kvr_) {
        platform::ERRBOX("ERROR: Unable to open parameter file");
        return false;
    }
    if (!check_counts()) return false;
    counts_ = kvr_->counts();
    // The design, the pass and the level store must describe the same table sizes. The level
    // buffer is sized from counts_ and filled from levels_, so a difference would put values in
    // the wrong cells.
    if (counts_ != pass_.counts || levels_.counts() != counts_) return false;
    return true;
}

// Returns an empty text when all counts fit, otherwise the first one that does not. A VARDENS of 2
// gives "VARDENS is 2, outside the density switch 0 to 1".
std::string statement_refusal(const reserves::PitDesign& k, int nlev) {
    // Counts and indexes outside their tables would read or print beyond
    // them: the formatting is refused instead.
    auto outside = [](const std::string& what, int v, int lo, int hi, const std::string& range) {
        return v < lo || v > hi ? what + " is " + std::to_string(v) + ", outside " + range + " " + std::to_string(lo) +
                                      " to " + std::to_string(hi)
                                : std::string();
    };
    // Checked first because the loop below uses it to index the tables per process.
    std::string why = outside("NUMPROC", k.processes(), 1, reserves::kMaxProcesses, "the processes");
    if (why.empty()) why = outside("NRCKS", k.NRCKS(), 0, reserves::kMaxRocks, "the rock list");
    if (why.empty()) why = outside("VARDENS", k.VARDENS(), 0, 1, "the density switch");
    if (why.empty()) why = outside("IBASE", k.IBASE(), 1, reserves::kMaxGradeItems, "the grade items");
    for (int p = 1; why.empty() && p <= k.processes(); ++p) {
        const std::string of = " of process " + std::to_string(p);
        why = outside("NMINS" + of, k.nmins(p), 0, reserves::kMaxGradeItems, "the grade items");
        if (why.empty()) why = outside("NCUTS" + of, k.ncuts(p), 0, reserves::kMaxCutoffs, "the cut-offs");
        // A process without cut-offs still needs index 1, so the range is then 1 to 1 and not
        // empty.
        const int top = std::max(k.ncuts(p), 1);
        if (why.empty()) why = outside("IORECUT" + of, k.ore_cut(p), 1, top, "its cut-offs");
        if (why.empty()) why = outside("ILOWCUT" + of, k.low_cut(p), 1, top, "its cut-offs");
    }
    if (why.empty()) why = outside("The project's level count", nlev, 1, kMaxLevels, "the levels");
    return why;
}

// Keeps only the yes or no; the text of the reason is dropped here.
bool Resrpt::check_counts() const { return statement_refusal(*kvr_, nlev_).empty(); }

void Resrpt::build_labels() {
    const reserves::PitDesign& k = *kvr_;
    const store::Project& proj = store::project();
    // The unit words are all six characters wide, blanks included, which keeps the heading columns
    // in line.
    tonword_ = imperial_ ? " TONS " : "TONNES";
    volword_ = k.IVOLMODE() == 2 ? "BLOCKS" : (imperial_ ? "CU_YDS" : "CU_MTR");
    const int base = k.IBASE();
    for (int p = 1; p <= NUMPROC(); ++p) {
        const std::size_t i = idx(p);
        nitems_[i] = k.nmins(p);
        ncuts_[i] = k.ncuts(p);
        ore_[i] = k.ore_cut(p);
        low_[i] = k.low_cut(p);
        for (int m = 1; m <= reserves::kMaxGradeItems; ++m) {
            // Process 1's decimals past its item count are 0; a count beyond
            // one digit is brought to 0..9.
            const int d = (p == 1 && m > nitems_[i]) ? 0 : k.decimals(p, m);
            ndec_[i][static_cast<std::size_t>(m - 1)] = std::clamp(d, 0, 9);
        }
        const int d0 = decimals(p, base);
        const float ore = k.cutoff(p, std::max(ore_[i], 1));
        orecutlab_[i] = fortio::fmt_f(ore, 6, d0);
        // With equal cut-offs there is no low-grade range. Otherwise it ends one printed decimal
        // below the ore cut-off: low 0.50 and ore 1.00 with 2 decimals give "  0.50-  0.99", so
        // the two classes do not seem to overlap.
        if (ore_[i] == low_[i])
            rangelab_[i] = kNotSpecified;
        else
            rangelab_[i] = fortio::fmt_f(k.cutoff(p, std::max(low_[i], 1)), 6, d0) + "-" +
                           fortio::fmt_f(ore - unit_of(d0), 6, d0);
        // The labels of the further processes are left empty here and become blanks in the loop
        // below.
        if (p > 1 && !k.processes_used()) continue;
        for (int m = 1; m <= nitems_[i]; ++m) {
            itemlab_[i][static_cast<std::size_t>(m - 1)] = store::label_name(proj.LABGNAM, k.grade_label(p, m));
            const int method = k.grade_kind(p, m);
            itemtype_[i][static_cast<std::size_t>(m - 1)] = method == 0 ? "INVDST" : method == 1 ? "KRIGED" : "POLYGN";
        }
    }
    // Runs over the full table, so any label not set above prints as six blanks and holds its
    // column width.
    for (int p = 1; p <= reserves::kMaxProcesses; ++p)
        for (int m = 1; m <= reserves::kMaxGradeItems; ++m) {
            auto& lab = itemlab_[idx(p)][static_cast<std::size_t>(m - 1)];
            auto& typ = itemtype_[idx(p)][static_cast<std::size_t>(m - 1)];
            if (lab.empty()) lab = std::string(6, ' ');
            if (typ.empty()) typ = std::string(6, ' ');
        }
    // Volume of one ton of each rock.
    std::array<float, reserves::kMaxRocks> dens{};
    for (int r = 1; r <= reserves::kMaxRocks; ++r) dens[static_cast<std::size_t>(r - 1)] = k.density(r);
    int error = 0;
    // form_rock multiplies tonnage by these factors when the density is not variable.
    reserves::DENSFAC(volfac_, 2, pass_.block_volume(), imperial_, dens, k.ITHOU(), k.NRCKS(), error);
}

void Resrpt::create_files() {
    auto& ch = fortio::channels();
    const reserves::PitDesign& k = *kvr_;
    auto create = [&](int channel, const char* name) {
        // An old statement that cannot be removed stops the run, unlike a CSV file, for which
        // open_csv has a fallback.
        if (!frame::DELOLD(fortio::pad(name, 15))) platform::stop_run("statement cannot be replaced");
        ch.open_text(channel, name, fortio::Status::Replace);
    };
    // NODETFILE drops just the printed file; detailed_pass still runs for its hooks. NODETAIL
    // drops both.
    detail_open_ = !k.NODETAIL() && !k.NODETFILE();
    if (detail_open_) create(kDetailChannel, kDetailFile);
    create(kSummaryChannel, kSummaryFile);
    create(kAbridgedChannel, kAbridgedFile);
    bench_csv_ = shl_->get_int("BENCHCDL") == 1;
    if (bench_csv_)
        open_csv(kBenchCsvChannel, shl_->get_text("FILEBENCHCDL"), "ERROR: Cannot open Bench CSV file");
}

// Leaves the channel open on the named file or, failing that, on a scratch file, so callers can
// write rows without testing the result.
void Resrpt::open_csv(int channel, std::string_view name, std::string_view message) const {
    auto& ch = fortio::channels();
    const std::string file(fortio::rtrim(name));
    // A name of the project's files or of the run's inputs is refused and
    // the rows go to the scratch file, as for a file that cannot be replaced.
    if (!file.empty() && frame::output_name_allowed(file) && frame::DELOLD(file)) {
        // Reached only if the name is allowed and the old file is gone; the name is tested first,
        // so a refused file is not deleted. An open error falls through to the message below.
        try {
            ch.open_text(channel, file, fortio::Status::Unknown);
            return;
        } catch (const fortio::FileError&) {
        }
    }
    platform::ERRBOX(message);
    // The statements go on without the file: the run is not a clean success.
    frame::run().completed_with_errors = true;
    // The channel number in the name keeps the bench and detail fallbacks apart.
    ch.open_text(channel, "KVR_Temporary_CSV" + std::to_string(channel) + ".TMP", fortio::Status::Scratch);
}

// Sizes the work arrays and then reads every level once, to set the toe elevations and note which
// rocks occur.
void Resrpt::first_pass() {
    levtons_.assign(counts_.level_values(), 0.0);
    const std::size_t pj = reserves::kMaxProcesses * (reserves::kMaxCutoffs + 1);
    levvol_.assign(pj, 0.0);
    levton_.assign(pj, 0.0);
    levcont_.assign(pj * reserves::kMaxGradeItems, 0.0);
    level_sums_.assign(static_cast<std::size_t>(nlev_), LevelSums{});
    // An empty range, highest below lowest, until a level is entered; abridged_summary tests for
    // exactly this.
    lowest_ = 9999;
    highest_ = 0;
    rockbuf_.resize(counts_.block_values() * 8);
    toeelev_.assign(static_cast<std::size_t>(nlev_), 0.0f);
    rockfound_.fill(false);
    const store::Project& proj = store::project();
    const float z0 = static_cast<float>(proj.origin_elev);
    const int NC = counts_.classes();
    for (int level = 1; level <= nlev_; ++level) {
        read_level(level);
        // Level 1 lies at the origin elevation: with origin 100 and level size 5, level 3 has its
        // toe at 110.
        toeelev_[static_cast<std::size_t>(level - 1)] = z0 + static_cast<float>(level - 1) * proj.lev_size;
        for (int r = 1; r <= counts_.NRCKS; ++r)
            for (int p = 1; p <= NUMPROC(); ++p)
                if (T(p, 1, NC, r) > static_cast<double>(0.0001f)) rockfound_[static_cast<std::size_t>(r - 1)] = true;
    }
}

// Overwrites the one level buffer, so work on a level must be finished before the next is read.
void Resrpt::read_level(int level) { levels_.read(level, levtons_); }

// Fills the caller's block and leaves the level buffer as it is.
void Resrpt::read_rock(int level, int r, std::span<double> block) const { levels_.read_rock(level, r, block); }

// The statements are closed before RPTCOPY is called. Whether the detail CSV was opened is known
// only to DetailCsv, so its channel is closed without a test.
void Resrpt::finish() {
    auto& ch = fortio::channels();
    ch.close(kSummaryChannel);
    ch.close(kAbridgedChannel);
    if (detail_open_) ch.close(kDetailChannel);
    RPTCOPY();
    if (bench_csv_) ch.close(kBenchCsvChannel);
    ch.close(kDetailCsvChannel);
}

}  // namespace shlton
