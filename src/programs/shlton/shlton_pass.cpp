/*
 * Runs one reserve pass, or one per shell of a NETSHEL results table, and turns the outcome into
 * the run's output. SHLTON reads the answers once for the title and shell settings, then gives
 * each pass a fresh PassInputs. run_pass fills that state through CRINPUTS, tests whether the
 * reserve statements would accept the pit parameters, and sends the levels found by level_range to
 * CRRESERV one at a time. The level records gathered there feed first the ton file and then the
 * statements. Functions share open files by channel number, so a surface or model must be opened
 * on its channel before a later step reads it, and end_pass closes them whatever the outcome.
 */
#include "programs/shlton/shlton_pass.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/cells.hpp"
#include "programs/shlton/resrpt.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "reserves/services.hpp"
#include "reserves/tonfile.hpp"
#include "store/definitions.hpp"
#include "store/modelfile.hpp"
#include "store/polygon.hpp"
#include "store/project.hpp"
#include "store/seamstack.hpp"

namespace shlton {

namespace {

// Valid once CRINPUTS has opened the log and until end_pass closes it, so write to the log between
// those two points.
fortio::TextFile& log18() { return fortio::channels().text(kLogChannel); }

// A three-dimensional model of type 5 (or, in a seam project, the extract
// of its seam grids of type 15) on `channel`; 1 after the check's message.
int open_model(PassInputs& in, int channel, int subtype, int label, const std::string& extract) {
    // A record is one grid row of 4-byte values: 200 columns give 800 bytes.
    const int recl = in.NCOL * 4;
    if (in.seam_project == 1) {
        int err = 0;
        store::DBMAKE(channel, 15, subtype, label, 0, recl, extract, err);
        // Listed before the error is looked at, so that end_pass also deletes an extract whose
        // making failed part way.
        in.extracts.push_back(extract);
        return err;
    }
    if (store::DBCHECK(channel, 5, subtype, label, 0) != 0) return 1;
    store::DBOPEN(channel, 5, subtype, label, 0, recl);
    return 0;
}

std::string quality_extract(int n) { return "KVR_Temporary_Quality" + std::to_string(n) + ".TMP"; }

// The grade file of (label, kind): the last listed file with both, or a
// new one opened on the next channel. 0 on success.
int grade_file(PassInputs& in, int label, int kind, bool reuse, int& n) {
    // The search runs backwards, so when two files carry the same label and kind the later one is
    // taken. File numbers count from 1, hence index 2 gives file 3.
    if (reuse)
        for (std::size_t k = in.grade_files.size(); k-- > 0;)
            if (in.grade_files[k][0] == label && in.grade_files[k][1] == kind) {
                n = static_cast<int>(k) + 1;
                return 0;
            }
    // The limit keeps the channel ranges apart: file 40 sits on channel 82, and the first separate
    // category model, that of process 2, on 83. Raising kMaxGradeFiles means moving
    // own_category_channel as well.
    if (static_cast<int>(in.grade_files.size()) >= kMaxGradeFiles) {
        platform::ERRBOX("ERROR: More than 40 grade files in the pit parameters");
        return 1;
    }
    // The entry goes in before the file is opened: its position gives the number and channel, and
    // end_pass closes channels by the length of this list even if the open fails.
    in.grade_files.push_back({label, kind});
    n = static_cast<int>(in.grade_files.size());
    return open_model(in, grade_channel(n), reserves::MDX(kind), label, quality_extract(n));
}

// The channel of a density, void or ore-indicator model: a grade file of
// the same label and kind, else its own channel.
int model_channel(PassInputs& in, const reserves::ModelSwitch& m, int kind, int own, const std::string& extract,
                  int& channel) {
    // Sharing avoids opening the same model twice. It works because CRINPUTS calls this after the
    // grade files of all processes have been listed; called earlier, it would miss matches.
    for (std::size_t k = in.grade_files.size(); k-- > 0;)
        if (in.grade_files[k][0] == m.label && in.grade_files[k][1] == kind) {
            channel = grade_channel(static_cast<int>(k) + 1);
            return 0;
        }
    channel = own;
    return open_model(in, own, m.subtype, m.label, extract);
}

}  // namespace

// A failure returns at once and leaves open whatever has been opened so far. The caller must
// therefore run end_pass after a 1 as well as after a 0, as run_pass does.
int CRINPUTS(PassInputs& in, bool interactive) {
    auto& ch = fortio::channels();
    // Answers, after the batch override of an unattended run.
    store::PROJLOAD();
    const char* ans_file = answer_file(store::project().ITYPE);
    const frame::AnswerTable& table = shlton_answers();
    frame::open_answer_set(table, kAnswerChannel, ans_file,
                           std::string("ERROR: Answerfile ") + ans_file + " does not exist");
    // Has to stand between opening the answer set and reading it, otherwise the answers kept in
    // `in` would not show the override.
    frame::apply_batch_override(table, kAnswerChannel);
    in.answers = read_shlton_answers(kAnswerChannel);
    ch.close(kAnswerChannel);
    const frame::AnswerRecord& a = *in.answers;
    in.title = a.get_text("ANSNAME");
    frame::run().title = in.title;

    // Run log.
    if (!frame::DELOLD(kPassLog)) return 1;
    ch.open_text(kLogChannel, kPassLog, fortio::Status::Replace);

    // Project.
    store::PROJLOAD();
    const store::Project& proj = store::project();
    in.NCOL = proj.NCOL;
    in.NROW = proj.NROW;
    in.NLEV = proj.NLEV;
    // Any mode other than 1 is stored as 0, so the later tests for 1 and for 0 cover every case
    // between them.
    in.seam_project = proj.seam_mode == 1 ? 1 : 0;
    in.seam_count = 0;
    if (in.seam_project == 1) {
        store::SeamList seams;
        store::SEAMREAD(16, seams);
        in.seam_count = seams.count;
    }
    if (interactive) platform::PROGOPEN(' ', "Calculate Cone Reserves");
    // The unit is tested for being empty before its first character is read. A capital F selects
    // imperial units; anything else does not.
    const bool imperial = !proj.unit.empty() && proj.unit[0] == 'F';
    in.ZROUND = a.get_real("ZROUND");
    // level_range divides by this step, so a zero or negative answer is replaced by one worked out
    // from the number and height of the levels.
    if (in.ZROUND <= 0.0f) in.ZROUND = plot::INTSCALE(proj.NLEV, proj.lev_size);

    // Log head.
    frame::RPTHEAD(proj, in.title, kLogChannel);
    int page = 1;
    frame::PRTHEAD(kLogChannel, page);
    log18().write_line(" CONE RESERVE PROGRAM");
    log18().write_line("");
    log18().write_line("");
    log18().write_line(" INPUTTING PIT EVALUATION PARAMETERS");
    log18().write_line("");

    // Pit-design record.
    in.kvr = reserves::read_pit_design(kPitDesignChannel);
    if (!in.kvr) {
        log18().write_line("");
        log18().write_line("");
        log18().write_line(" *** UNABLE TO FIND PARAMETER FILE :  " + fortio::pad(reserves::kPitDesignFile, 10));
        log18().write_line("");
        platform::ERRBOX("ERROR: Unable to open parameter file");
        return 1;
    }
    // Refers into in.kvr, so that member must not be assigned again while k is in use.
    const reserves::PitDesign& k = *in.kvr;
    const int np = k.processes();
    // These counts bound the loops and array indexes below: grade_ptr has kMaxProcesses rows, so a
    // larger count would write past its end.
    if (np < 1 || np > reserves::kMaxProcesses || k.NRCKS() < 1 || k.NRCKS() > reserves::kMaxRocks) {
        platform::ERRBOX("ERROR: Process or rock count out of range in the pit parameters");
        return 1;
    }
    // The volume item: a density switch beyond 0..1 would shape level
    // records and ton files that no reader takes.
    if (k.VARDENS() < 0 || k.VARDENS() > 1) {
        platform::ERRBOX("ERROR: VARDENS " + std::to_string(k.VARDENS()) +
                         " out of range in the pit parameters (must be 0 or 1)");
        return 1;
    }
    for (int p = 1; p <= np; ++p) {
        // The first grade item of a process classifies its blocks.
        if (k.nmins(p) < 1 || k.nmins(p) > reserves::kMaxGradeItems || k.ncuts(p) < 0 ||
            k.ncuts(p) > reserves::kMaxCutoffs) {
            platform::ERRBOX("ERROR: Process " + std::to_string(p) +
                             " needs 1 to 8 grade items and at most 20 cut-offs");
            return 1;
        }
    }
    in.pass = reserves::ReservePass::from(k, proj.NLEV, proj.col_size, proj.row_size, proj.lev_size, imperial);
    // The answers number the sub-categories 1 to 99 while the arrays count from 0, hence the i - 1
    // in each index.
    std::array<std::int32_t, 99> subrock{}, usesub{};
    std::array<std::string, 99> namesub;
    for (int i = 1; i <= 99; ++i) {
        subrock[static_cast<std::size_t>(i - 1)] = a.get_int("SUBROCK", i);
        usesub[static_cast<std::size_t>(i - 1)] = a.get_int("USESUB", i);
        namesub[static_cast<std::size_t>(i - 1)] = a.get_text("NAMESUB", i);
    }
    in.pass.set_subcategories(a.get_int("SUBCATEGORY"), a.get_int("LTYPE"), a.get_int("CATLABEL"),
                              a.get_int("CATMODEL"), subrock, usesub, namesub);
    // Classification by ore category takes each block's value of the
    // category model: without one there is nothing to classify by.
    if (k.NODETFILE() && in.pass.SUBCATEGORY != 1) {
        platform::ERRBOX("ERROR: Ore-category classification (NODETFILE) needs the sub-category model (SUBCATEGORY = 1)");
        return 1;
    }
    int error = 0;
    // Comes after the pass has been built from the pit design, since it takes the block volume and
    // rock count from there.
    reserves::DENSFAC(in.pass.DENS, 1, in.pass.block_volume(), imperial, in.pass.MYDENS, in.pass.ITHOU,
                      in.pass.counts.NRCKS, error);
    if (error != 0) {
        log18().write_line(" ERROR: Density/Volume Factor Error from Pit parameters");
        platform::ERRBOX("ERROR: Density/Volume Factor Error from Pit parameters");
        return 1;
    }

    // Model files.
    const int recl = in.NCOL * 4;
    if (in.seam_project == 0) {
        if (store::DBCHECK(kRockChannel, 3, 2, 0, 0) != 0) return 1;
        store::DBOPEN(kRockChannel, 3, 2, 0, 0, recl);
    } else {
        // Surfaces are looked for from seam 2 up, so a count of 4 checks seams 2, 3 and 4. All
        // must exist before DBCHECK looks at them one by one, so a missing surface gets this
        // message first.
        for (int s = 2; s <= in.seam_count; ++s)
            if (!fortio::exists_any_case(store::DBNAME(13, 2, 0, s))) {
                platform::ERRBOX("ERROR: One or more adjusted seam surfaces missing");
                return 1;
            }
        if (!fortio::exists_any_case(store::DBNAME(2, 2, 0, 0))) {
            platform::ERRBOX("ERROR: Original Topo surface (T200) missing");
            return 1;
        }
        for (int s = 2; s <= in.seam_count; ++s)
            if (store::DBCHECK(kSeamElevChannel, 13, 2, 0, s) != 0) return 1;
        if (store::DBCHECK(kSeamElevChannel, 2, 2, 0, 0) != 0) return 1;
        int err = 0;
        store::DBMAKE(kSeamElevChannel, 13, 2, 0, 0, recl, "KVR_Temporary_Elev.TMP", err);
        // Recorded before err is tested, so the extract is deleted at the end of the pass even
        // when it could not be completed.
        in.extracts.push_back("KVR_Temporary_Elev.TMP");
        if (err != 0) return 1;
    }
    if (in.shell_mode) {
        // The tuples hold pointers to the two file names and not copies; both strings live in
        // `in`, which outlasts the loop.
        for (auto [channel, name, message] :
             {std::tuple{kStartSurfaceChannel, &in.shell_start, "Could not open netshel start surface"},
              std::tuple{kEndSurfaceChannel, &in.shell_end, "Could not open netshel end surface"}}) {
            try {
                const std::string file(fortio::rtrim(*name));
                // Throwing here sends a blank or missing name through the same message as a failed
                // open. A shell table whose first line was too short ends up here with an empty
                // start name.
                if (file.empty() || !fortio::exists_any_case(file)) throw fortio::FileError(file, "not found");
                ch.open_direct(channel, file, fortio::Status::Old, static_cast<std::size_t>(recl));
            } catch (const fortio::FileError&) {
                platform::ERRBOX(message);
                return 1;
            }
        }
    } else {
        // ITOP labels the start surface and IBOTTOM the end surface; level_range and the levels
        // read them through the same two channels as in shell mode.
        for (auto [channel, label] : {std::pair{kStartSurfaceChannel, a.get_int("ITOP")},
                                      std::pair{kEndSurfaceChannel, a.get_int("IBOTTOM")}}) {
            if (store::DBCHECK(channel, 2, 2, label, 0) != 0) return 1;
            store::DBOPEN(channel, 2, 2, label, 0, recl);
        }
    }
    in.grade_files.clear();
    // Process 1 never reuses a file, so its item m is always file m: three items take files 1 to 3
    // on channels 43 to 45, even if two of them name the same model.
    for (int m = 1; m <= k.nmins(1); ++m) {
        int n = 0;
        if (grade_file(in, k.grade_label(1, m), k.grade_kind(1, m), false, n) != 0) return 1;
        in.grade_ptr[0][static_cast<std::size_t>(m - 1)] = n;
    }
    // Later processes share files already listed. An item with the label and kind of file 2 gets
    // number 2 and opens nothing; a new pair takes the next free number.
    for (int p = 2; p <= np; ++p)
        for (int m = 1; m <= k.nmins(p); ++m) {
            int n = 0;
            if (grade_file(in, k.grade_label(p, m), k.grade_kind(p, m), true, n) != 0) return 1;
            in.grade_ptr[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(m - 1)] = n;
        }
    const frame::AnswerRecord& kr = k.record();
    if (k.processes_used() &&
        open_model(in, kProcessChannel, kr.get_int("PROCMODEL"), kr.get_int("PROCLABEL"), "KVR_Temporary_Proc.TMP") != 0)
        return 1;
    // The three models below may be read through a grade file's channel, which is why they come
    // after the grade lists are complete.
    if (in.pass.density.used &&
        model_channel(in, in.pass.density, kr.get_int("DENSKIND"), kDensityChannel, "KVR_Temporary_Density.TMP",
                      in.density_channel) != 0)
        return 1;
    if (in.pass.void_model.used &&
        model_channel(in, in.pass.void_model, kr.get_int("VOIDKIND"), kVoidChannel, "KVR_Temporary_Void.TMP",
                      in.void_channel) != 0)
        return 1;
    if (in.pass.ore_indicator.used &&
        model_channel(in, in.pass.ore_indicator, kr.get_int("OREINDKIND"), kOreIndChannel,
                      "KVR_Temporary_OreInd.TMP", in.oreind_channel) != 0)
        return 1;
    if (in.pass.SUBCATEGORY == 1) {
        if (open_model(in, kCategoryChannel, in.pass.CATMODEL, in.pass.CATLABEL, "KVR_Temporary_Cat.TMP") != 0)
            return 1;
        // Process 1 has no separate category model; the search starts at 2, and so does the
        // closing loop in end_pass.
        for (int p = 2; p <= np; ++p)
            if (k.own_category(p) &&
                open_model(in, own_category_channel(p), k.category_model(p), k.category_label(p),
                           "KVR_Temporary_SepCat" + std::to_string(p) + ".TMP") != 0)
                return 1;
    }

    // Level records, zero.
    if (interactive) platform::kit().put_string(platform::kStatusText, "Initializing Files");
    for (int level = 1; level <= in.NLEV; ++level)
        if (frame::user_aborted()) return 1;
    in.levels = std::make_unique<reserves::LevelStore>(in.pass.counts, in.NLEV);
    // Both factors are widened before multiplying, so a large grid cannot overflow int. A grid of
    // 100 columns and 50 rows gives 5000 entries in each array.
    const auto cells = static_cast<std::size_t>(in.NCOL) * static_cast<std::size_t>(in.NROW);
    in.blkton.assign(cells, 0.0f);
    in.blkvol.assign(cells, 0.0f);
    // Ore fraction and process start at 1, whole ore in the first process, while the other block
    // arrays start at 0.
    in.blkore.assign(cells, 1.0f);
    in.logore.assign(cells, 0);
    in.rocka.assign(cells, 0);
    in.procq.assign(cells, 1);

    // Block window: the whole grid, or the box of the polygon limit.
    in.row_first = 1;
    in.row_last = in.NROW;
    in.col_first = 1;
    in.col_last = in.NCOL;
    in.poly_status = 0;
    in.poly_title = std::string(64, ' ');
    if (a.get_int("USERSV") == 1) {
        std::array<float, 4> box{};
        std::int32_t status = 0;
        std::string title;
        const std::string file = a.get_text("FILERSV");
        frame::run().inputs.push_back(file);  // no output of the run may replace it
        // The answer channel can serve for the polygon because the answers were closed once they
        // had been read.
        store::RDPOLY(kAnswerChannel, file, proj.origin_east, proj.origin_north, proj.rotation, title, status, box);
        in.poly_status = status;
        if (status == store::PolygonStore::Missing) {
            platform::ERRBOX("ERROR: The polygon limit file does not exist");
            return 1;
        }
        if (status == store::PolygonStore::Unreadable) {
            log18().write_line("");
            log18().write_line("");
            log18().write_line(" ERROR: Cannot read polygon file " + fortio::pad(file, 512));
            log18().write_line("");
            log18().write_line("");
            platform::ERRBOX("ERROR: Cannot read polygon limit file");
            return 1;
        }
        in.poly_title = fortio::pad(title, 64);
        // Division truncates, so the lower edge may take in one extra column. With 20-unit columns
        // a box from 95 to 205 gives 4 (95 / 20 = 4.75) and 11 (205 / 20 = 10.25, plus 1), where
        // 95 itself lies in column 5. The last column is kept from falling below the first, and
        // rows work alike.
        auto cell = [](float v, float size) { return static_cast<int>(v / size); };
        in.col_first = std::max(1, cell(box[0], proj.col_size));
        in.col_last = std::max(in.col_first, std::min(in.NCOL, cell(box[1], proj.col_size) + 1));
        in.row_first = std::max(1, cell(box[2], proj.row_size));
        in.row_last = std::max(in.row_first, std::min(in.NROW, cell(box[3], proj.row_size) + 1));
    }
    return 0;
}

std::pair<int, int> level_range(const PassInputs& in) {
    std::vector<float> topo(static_cast<std::size_t>(in.NCOL)), pit(static_cast<std::size_t>(in.NCOL));
    const float z = in.ZROUND;
    const float zsize = in.pass.ZSIZE;
    // Starting values that no cell has changed leave lo above hi, so the level loop of run_pass
    // does not run at all.
    int lo = 999999, hi = 0;
    for (int r = in.row_first; r <= in.row_last; ++r) {
        store::MODRREC(kStartSurfaceChannel, topo, in.NCOL, r, 1);
        store::MODRREC(kEndSurfaceChannel, pit, in.NCOL, r, 1);
        for (int j = in.col_first; j <= in.col_last; ++j) {
            float t = topo[static_cast<std::size_t>(j - 1)], p = pit[static_cast<std::size_t>(j - 1)];
            if (t == store::kMissing || p == store::kMissing) continue;  // both 0: equal
            // Both heights are snapped to the same step, so differences that vanish in rounding
            // drop out. With a step of 5, heights of 103 and 104 both become 105 and the cell is
            // skipped; the exact comparison works because equal step counts give equal products.
            t = z * std::round(t / z);
            p = z * std::round(p / z);
            if (t == p) continue;
            // Levels count upwards from 1 at height 0. With a step of 5 and levels 10 high, a
            // start of 103 becomes 105 and level 11, an end of 61 becomes 60 and level 7, so this
            // cell asks for levels 7 to 11.
            const int a = static_cast<int>(t / zsize + 1.0f);
            const int b = static_cast<int>(p / zsize + 1.0f);
            // The end surface sets the lower bound and the start surface the upper one.
            lo = std::min(lo, b);
            hi = std::max(hi, a);
        }
    }
    // Levels below the model base are outside the level records.
    return {std::max(lo, 1), std::min(hi, in.NLEV)};
}

namespace {

// The end of a pass: the files of the input stage closed, the extracts of a
// seam project deleted.
void end_pass(PassInputs& in) {
    auto& ch = fortio::channels();
    for (int c : {kLogChannel, kEndSurfaceChannel, kRockChannel, kStartSurfaceChannel, kDensityChannel, kVoidChannel,
                  kCategoryChannel, kSeamElevChannel, kOreIndChannel, kProcessChannel})
        ch.close_quietly(c);
    for (int p = 2; p <= reserves::kMaxProcesses; ++p) ch.close_quietly(own_category_channel(p));
    for (std::size_t n = 1; n <= in.grade_files.size(); ++n) ch.close_quietly(grade_channel(static_cast<int>(n)));
    // Deletion follows closing, since some systems refuse to delete a file that is still open.
    for (const std::string& e : in.extracts) frame::DELOLD(e);
    in.extracts.clear();
}

}  // namespace

bool read_shell_table(const std::string& root, int channel, ShellTable& table) {
    auto& ch = fortio::channels();
    const std::string name = root + "_NPV_RESULTS.DAT";
    fortio::TextFile* f = nullptr;
    try {
        if (!fortio::exists_any_case(name)) throw fortio::FileError(name, "not found");
        f = &ch.open_text(channel, name, fortio::Status::Old);
    } catch (const fortio::FileError&) {
        platform::ERRBOX("ERROR: Could not open NETSHEL NPV Results file");
        return false;
    }
    std::string line;
    if (!f->read_line(line)) {
        ch.close(channel);
        platform::ERRBOX("ERROR: Could not read NETSHEL NPV Results file");
        return false;
    }
    // The name starts after 21 characters, the same place as in the shell lines below: a
    // 20-character number and one blank. A shorter line leaves the name empty, which CRINPUTS
    // turns into its start surface error.
    table.start = line.size() > 21 ? line.substr(21) : std::string();
    const fortio::Format shell("(F20.0,1X,A)");
    while (f->read_line(line)) {
        double v = 0;
        std::string surface;
        try {
            shell.read(line, {&v, &surface});
        } catch (const fortio::ReadError&) {
            break;
        }
        // Value and surface are added together and only after a full read, so both lists keep the
        // same length and one index serves both.
        table.value.push_back(v);
        table.surface.push_back(surface);
    }
    ch.close(channel);
    return true;
}

std::optional<std::string> shell_summary_line(const std::string& root, double value, const std::string& surface) {
    const std::string name = root + ".CSV";
    auto& ch = fortio::channels();
    // Must differ from kShellSummaryChannel (150), which SHLTON keeps open while this file is
    // read.
    constexpr int channel = 151;
    fortio::TextFile* f = nullptr;
    try {
        if (!fortio::exists_any_case(name)) throw fortio::FileError(name, "not found");
        f = &ch.open_text(channel, name, fortio::Status::Old);
    } catch (const fortio::FileError&) {
        platform::ERRBOX("ERROR: Could not open CSV of results for netshel");
        return std::nullopt;
    }
    // Reading on to the end leaves the final line in `last`; an empty file leaves it empty, and
    // the summary line then begins with a comma.
    std::string line, last;
    while (f->read_line(line)) last = line;
    ch.close(channel);
    return std::string(fortio::rtrim(last)) + "," + fortio::pad(fortio::fmt_f(value, 20, 3), 64) + "," +
           std::string(fortio::rtrim(surface));
}

namespace {

// One wording for both places that report a refusal: the pass log, and the run's own log after the
// last pass.
std::string refused_line(const std::string& why) {
    return "ERROR: SHLTON did not complete: the reserve statements refuse the pit parameters: " + why;
}

// One pass: 0 when it reached its statements. `refusal` says why the
// statements refused the pit parameters: checked before the levels, so that
// a pass that cannot end in its statements replaces no output.
int run_pass(PassInputs& in, bool interactive, bool& aborted, std::string& refusal) {
    int error = CRINPUTS(in, interactive);
    if (error == 0) {
        // Needs the pit design, so it follows a successful CRINPUTS, whose error has already been
        // reported by then.
        refusal = statement_refusal(*in.kvr, in.NLEV);
        if (!refusal.empty()) {
            platform::ERRBOX(kFormattingAborted);
            log18().write_line(" " + refused_line(refusal));
            error = 1;
        }
    }
    if (error == 0) {
        const auto [lo, hi] = level_range(in);
        auto& kit = platform::kit();
        if (interactive) {
            kit.put_range(platform::kStatusBar, lo, hi);
            kit.put_string(platform::kStatusPhase, "Processing Level");
            kit.put_string(platform::kStatusText, "Calculating Reserves");
        }
        for (int level = lo; level <= hi && error == 0; ++level) {
            if (interactive) {
                kit.put_progress(platform::kStatusBar, level);
                kit.put_string(platform::kStatusCounter, fortio::pad(fortio::fmt_i(level, 4), 64));
                if (frame::user_aborted()) {
                    error = 1;
                    // Tells SHLTON to start no further shell; an ordinary error leaves this false,
                    // and the next shell is still tried.
                    aborted = true;
                    break;
                }
            }
            // Each call adds to the level's record, so a level must be run once per pass; a second
            // call would count it twice.
            error = CRRESERV(in, level);
        }
    }
    if (error == 0) {
        // The record gets 2 when a polygon limit was read and 0 otherwise.
        write_run_record({in.poly_status == store::PolygonStore::Read ? 2 : 0, in.poly_title}, 20);
        const std::string prefix = in.answers->get_text("PREFIX");
        reserves::TONOUT(in.pass, *in.levels, reserves::kTonFile, reserves::ton_copy_name(prefix));
        // The completion lines have to be written before end_pass, which closes the log.
        log18().write_line("");
        log18().write_line(" *** NORMAL COMPLETION ***");
        log18().write_line("");
    }
    end_pass(in);
    // The statements work from the level records still held in `in`, not from the model files just
    // closed. A failure here is stored as a refusal, so SHLTON tries no further shell.
    if (error == 0 && !RESRPT(in.pass, *in.levels)) {
        refusal = "KVR.ANS is not the one the pass read";
        error = 1;
    }
    fortio::channels().close_quietly(reserves::kLevelChannel);
    return error;
}

}  // namespace

int SHLTON(int argc, char** argv) {
    frame::ProgramInfo info{"SHLTON"};
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        // KVRABR.PRN becomes the run's output (copied to the title's second
        // name) once a pass has written it: an older one is not this run's.
        store::PROJLOAD();
        const char* ans_file = answer_file(store::project().ITYPE);
        if (!fortio::exists_any_case(ans_file)) {
            platform::ERRBOX(std::string("ERROR: Answerfile ") + ans_file + " does not exist");
            platform::stop_run("answer set missing");
        }
        frame::open_answer_set(shlton_answers(), kAnswerChannel, ans_file, "");
        // Serves the title and the shell settings; every pass opens and reads the answers again
        // for itself in CRINPUTS.
        const frame::AnswerRecord head = read_shlton_answers(kAnswerChannel);
        fortio::channels().close(kAnswerChannel);
        run.title = head.get_text("ANSNAME");
        const bool shells = head.get_int("USENETSHEL") == 1;
        const std::string root(fortio::rtrim(head.get_text("NETSHELROOT")));
        ShellTable table;
        int passes = 1;
        if (shells) {
            // Emptied at once: lines of an earlier run never stand for this one.
            fortio::channels().open_text(kShellSummaryChannel, root + "_SHELLS.CSV", fortio::Status::Replace);
            if (!read_shell_table(root, 16, table)) platform::stop_run("no shell table");
            // One pass per shell that could be read. With none, the loop is skipped and the run
            // stops as having reached no reports.
            passes = static_cast<int>(table.value.size());
            run.flag_output = root + "_SHELLS.CSV";
        }
        bool completed = false;
        std::string refusal;
        for (int pass = 1; pass <= passes; ++pass) {
            // Made anew for each pass, so grade files, level records and block arrays of one shell
            // cannot leak into the next.
            PassInputs in;
            if (shells) {
                in.shell_mode = true;
                in.shell_start = table.start;
                in.shell_end = table.surface[static_cast<std::size_t>(pass - 1)];
                // A CSV left by the previous shell must not stand for this one.
                platform::delete_file(root + ".CSV");
            }
            bool aborted = false;
            const int error = run_pass(in, run.interactive, aborted, refusal);
            if (error == 0) {
                // One successful pass is enough: a shell that fails later does not take this back,
                // and an interrupted run with a finished shell is not stopped as a failure.
                completed = true;
                run.output = kAbridgedFile;
            }
            if (shells && error == 0) {
                const auto line = shell_summary_line(root, table.value[static_cast<std::size_t>(pass - 1)],
                                                     table.surface[static_cast<std::size_t>(pass - 1)]);
                // The summary gains a line only for a shell that finished and whose CSV could be
                // opened, so it may hold fewer lines than the table has shells.
                if (line) fortio::channels().text(kShellSummaryChannel).write_line(*line);
            }
            // The same pit parameters refuse every further pass.
            if (aborted || !refusal.empty()) break;
        }
        fortio::channels().close_quietly(kShellSummaryChannel);
        platform::PROGCLOSE();
        if (!refusal.empty()) {
            // Withdraws the output set by any earlier pass, so a refused run hands on no abridged
            // report.
            run.output.clear();
            frame::log_line(refused_line(refusal));
            platform::stop_run("statements refused");
        }
        if (!completed) platform::stop_run("no pass reached its reports");
    });
}

}  // namespace shlton
