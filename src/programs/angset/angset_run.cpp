/*
 * Turns slope angles, and optionally face angles with catch bench widths, into 2-byte codes and
 * writes them as a direct-access template with a text header and a report. run_angset reads and
 * checks the answers, the project and KVR.ANS, then fills the code tables ISLOPE and SLOPE_FACE,
 * which entry_code combines for a level. Azimuth mode writes one record per sector directly. Rock
 * mode reads the rock model in runs of rows and takes each run through prepare, work and finish on
 * a worker pool. The outputs are closed as work files before they replace the older ones.
 */
#include "programs/angset/angset_run.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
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
#include "frame/workfile.hpp"
#include "frame/workers.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/angset/angset_answers.hpp"
#include "reserves/pit_design.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "store/rock_list.hpp"

namespace angset {

namespace {

constexpr int kPitDesignChannel = 20;
constexpr int kAnswerChannel = 21;
constexpr int kRockChannel = 23;
constexpr int kReportChannel = 24;
// Shared in turn by the template and its header, so the template must be closed before the header
// is opened.
constexpr int kTemplateChannel = 40;
constexpr int kJunkChannel = 777;  // junk.del, then GXXX
constexpr const char* kAnswerFile = "ANGSET.ANS";
constexpr const char* kReport = "ANGSET.PRN";
constexpr const char* kOldFlag = "ANGSET.FLG";
constexpr const char* kJunkFile = "junk.del";
constexpr const char* kTestFile = "GXXX";
// List positions index arrays of kMaxEntries + 1 elements, so this limit must not exceed
// kMaxEntries.
constexpr int kRockList = reserves::kMaxRocks;

// Callers rely on this not returning: the code after each check uses the value as already within
// range.
[[noreturn]] void refuse(const std::string& what) { platform::stop_with_error("ERROR: " + what + " in ANGSET.ANS"); }

// The box and report line of an output that cannot be opened.
[[noreturn]] void cannot_open(const std::string& path) {
    // The same padded text goes to the box and to the report, so the report channel must be open
    // before this is called.
    std::string text = "ERROR: Cannot open slope output file.  Check to be sure\r"
                       "you have selected a valid folder in which to write the file.\r"
                       " File specified: " +
                       std::string(fortio::rtrim(path));
    text = fortio::pad(text, 256);
    platform::ERRBOX(text);
    fortio::channels().text(kReportChannel).write_line(text);
    platform::stop_run("slope output file not opened");
}

std::string bench_line(int level, double elevation, float width, float angle) {
    return " BENCH NUMBER " + fortio::fmt_i(level, 4) + " ELEVATION " + fortio::fmt_f(elevation, 8, 1) +
           " CATCH BENCH WIDTH" + fortio::fmt_f(width, 8, 2) + " FACE ANGLE " + fortio::fmt_f(angle, 8, 1);
}

// Rows are read, computed and written in runs of about this many blocks.
constexpr int kRunBlocks = 16384;
// The block work is light: more threads than this only wait for the file
// work of the calling thread.
constexpr int kThreads = 4;

// The codes of n blocks by their rock (code[0] for rocks not listed), as
// stored in the template and as 4-byte reals.
void block_codes(const float* rock, std::size_t n, const store::RockList& rocks, const std::int16_t* code,
                 std::int16_t* out, float* test) {
    // The first rock is read before the loop, so an empty run has to leave here.
    if (n == 0) return;
    // Neighbouring blocks mostly share their rock: the code is looked up
    // again only where the rock changes.
    float last = rock[0];
    std::int16_t s = code[static_cast<std::size_t>(rocks.position(last))];
    for (std::size_t j = 0; j < n; ++j) {
        // For rocks 5, 5, 7 the list is searched twice, not three times. A rock that is not a
        // number differs even from itself and is looked up at every block, which costs time but
        // gives the same code.
        if (rock[j] != last) {
            last = rock[j];
            s = code[static_cast<std::size_t>(rocks.position(last))];
        }
        out[j] = s;
        test[j] = static_cast<float>(s);
    }
}

void run_angset(frame::Run& run) {
    frame::DELOLD(kOldFlag);  // a stale flag that stays is told and the run goes on

    const frame::AnswerTable& table = angset_answers();
    frame::open_answer_set(table, kAnswerChannel, kAnswerFile, "ERROR: Answerfile ANGSET.ANS does not exist");
    const Answers A = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    fortio::channels().close(kAnswerChannel);
    run.title = A.ANSNAME;
    // NTEMPL becomes a single digit in the file name and in the report, so it is held to one digit
    // before either is built.
    if (A.NTEMPL < 1 || A.NTEMPL > 5) refuse("Template number NTEMPL " + std::to_string(A.NTEMPL) + " is not 1 to 5");
    if (A.IAZMODE != 0 && A.IAZMODE != 1)
        refuse("Slope mode IAZMODE " + std::to_string(A.IAZMODE) + " is not 0 or 1");
    if (A.ICATCH < 0 || A.ICATCH > 2)
        refuse("Catch bench mode ICATCH " + std::to_string(A.ICATCH) + " is not 0, 1 or 2");
    // Sector loops read MYAZM and MYSLOPE up to index NAZM - 1, so 40 entries end exactly at the
    // last element, 39.
    if (A.NAZM > kMaxAzimuths)
        refuse("Number of azimuths NAZM " + std::to_string(A.NAZM) + " is above 40");
    const bool azimuths = A.IAZMODE == 1;
    // Sectors lie between neighbouring azimuths: 5 entries give 4 sectors. With NAZM at 1 or less
    // the count is zero or negative and the sector loops do nothing.
    const int NSECT = A.NAZM - 1;

    // INPUTS_AG
    store::PROJLOAD();
    const store::Project& P = store::project();
    platform::PROGOPEN(' ', "Create Slope Template");
    // A level above 2048 would run past its column of the catch bench table into the widths of the
    // next entry.
    if (P.NLEV > kMaxLevels)
        platform::stop_with_error("ERROR: The project's " + std::to_string(P.NLEV) +
                                  " levels are more than the catch bench table's 2048");
    // An empty result means that there is no KVR.ANS, while an exception means that its record
    // could not be read; the two get separate messages. Azimuth mode needs the file as well, since
    // the report prints its default slope.
    std::optional<reserves::PitDesign> kvr;
    try {
        kvr = reserves::read_pit_design(kPitDesignChannel);
    } catch (const fortio::FileError& e) {
        platform::stop_with_error("ERROR: Cannot read the current record of KVR.ANS (" + e.reason() + ")");
    }
    if (!kvr) platform::stop_with_error("ERROR: Answerfile KVR.ANS not found");
    const int NRPT = std::max(kvr->NRCKS(), 0);  // a negative count lists nothing
    if (NRPT > kRockList) platform::stop_with_error("ERROR: Rock list count " + std::to_string(NRPT) +
                                                    " is above 500 in KVR.ANS");
    const auto SLPRCK = [&](int r) { return kvr->record().get_real("SLPRCK", r); };
    std::array<std::int16_t, kMaxEntries + 1> ISLOPE{}, SLOPE_FACE{};
    // Entry 0 is the default slope, used for blocks whose rock is not in the list; entries 1 to
    // NRPT follow the list order.
    ISLOPE[0] = stored_code(slope_code(SLPRCK(0)));
    for (int r = 1; r <= NRPT; ++r) ISLOPE[static_cast<std::size_t>(r)] = stored_code(slope_code(SLPRCK(r)));

    // The rock model is an input: checked before the older report goes.
    if (!azimuths && store::DBCHECK(kRockChannel, 3, 2, 0, 0) != 0) platform::stop_run("R200 check failed");
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite ANGSET.PRN");
    fortio::TextFile& report = fortio::channels().open_text(kReportChannel, kReport, fortio::Status::Replace);
    run.output = kReport;  // only a report of this run goes to the title's second name
    frame::RPTHEAD(P, run.title, kReportChannel);

    fortio::TextFile& junk = fortio::channels().open_text(kJunkChannel, kJunkFile, fortio::Status::Replace);
    // Sector k runs from azimuth entry k to k + 1 and takes the slope of entry k + 1, which is
    // index k in these arrays counted from 0. The same indexing is used in the report and the
    // header. These codes replace the rock slopes put into ISLOPE above.
    if (azimuths)
        for (int k = 1; k <= NSECT; ++k) {
            const auto K = static_cast<std::size_t>(k);
            ISLOPE[K] = stored_code(slope_code(A.MYSLOPE[K]));
            SLOPE_FACE[K] = ISLOPE[K];
            junk.write_line(fortio::FreeLine().text(" Set slope_face(k) to ").num(k).num(ISLOPE[K]).str());
        }
    // Runs after the sector loop because face angles must win over the sector slopes when catch
    // benches are on. With ICATCH 0 the sector slopes stay in SLOPE_FACE, where entry_code finds
    // them in azimuth mode.
    if (A.ICATCH != 0)
        for (int k = 0; k <= kMaxEntries; ++k)
            SLOPE_FACE[static_cast<std::size_t>(k)] = stored_code(slope_code(A.FACEANGLE[static_cast<std::size_t>(k)]));

    const std::string name = "EXPSLP0" + std::to_string(A.NTEMPL) + ".DAT";
    int page = 2;
    frame::PRTHEAD(kReportChannel, page);
    report.write_line(fortio::FreeLine().text("TSMP = ").text(fortio::rtrim(A.TSMPDIRECTORY)).str());
    std::string title;
    frame::STRIPAMP(A.ANSNAME, title);
    for (const std::string& l :
         {std::string(), std::string(" SUMMARY OF SLOPE TEMPLATE PARAMETERS"), std::string(),
          " RUN: " + fortio::pad(title, 64), std::string(),
          " CREATE SLOPE TEMPLATE NUMBER " + fortio::fmt_i(A.NTEMPL, 1), std::string(), std::string(), std::string(),
          std::string(" SLOPE VALUES FOR EACH ROCK TYPE: "), std::string()})
        report.write_line(l);
    const auto rock_line = [&](std::int32_t code, float angle) {
        report.write_line(" ROCK NUMBER " + fortio::fmt_i(code, 5) + " SLOPE ANGLE " + fortio::fmt_f(angle, 6, 2));
    };
    // The default slope is printed as rock 0. The listed rocks follow only with ICATCH 0, because
    // with catch benches their codes come from the face angles instead.
    rock_line(0, SLPRCK(0));
    if (A.ICATCH == 0)
        for (int r = 1; r <= NRPT; ++r) rock_line(kvr->rock_code(r), SLPRCK(r));
    frame::PRTHEAD(kReportChannel, page);

    const int NCOL = P.NCOL, NROW = P.NROW, NLEV = P.NLEV;
    if (!azimuths) store::DBOPEN(kRockChannel, 3, 2, 0, 0, static_cast<int>(store::model_recl(NCOL)));

    // The new template (and GXXX) beside the older ones.
    const std::string path = template_path(A.TSMPDIRECTORY, name);
    frame::WorkFile tpl(kTemplateChannel, path);
    std::optional<frame::WorkFile> test;
    if (!azimuths) {
        // junk.del holds this channel until now, and GXXX can take it only once it is free.
        fortio::channels().close(kJunkChannel);
        test.emplace(kJunkChannel, kTestFile);
        try {
            test->open_direct(static_cast<std::size_t>(store::model_recl(NCOL)));
        } catch (const fortio::FileError& e) {
            platform::stop_with_error("ERROR: Cannot open file GXXX (" + e.reason() + ")");
        }
    }
    fortio::DirectFile* out = nullptr;
    try {
        // A record holds 2-byte codes: one sector over NLEV levels in azimuth mode, or one row of
        // NCOL blocks in rock mode.
        out = &tpl.open_direct(static_cast<std::size_t>(2 * (azimuths ? NLEV : NCOL)));
    } catch (const fortio::FileError&) {
        cannot_open(path);
    }
    report.write_line("");
    report.write_line(" CATCH BENCH VALUES: ");
    report.write_line("");
    platform::Kit& kit = platform::kit();
    kit.put_string(platform::kStatusText, "Assigning Slope Values");
    kit.put_string(platform::kStatusPhase, "Process Level");
    kit.put_range(platform::kStatusBar, 1, NLEV);

    // The catch bench report, top level first.
    const float H = P.lev_size;
    // Prints entry k for every level with the elevation of the level's bottom: with an origin at
    // 1000 and levels 10 high, level 3 is at 2 x 10 + 1000 = 1020.
    const auto benches = [&](int k) {
        for (int L = NLEV; L >= 1; --L)
            report.write_line(bench_line(L, static_cast<double>(static_cast<float>(L - 1) * H) + P.origin_elev,
                                         A.catch_width(L, k), A.FACEANGLE[static_cast<std::size_t>(k)]));
        frame::PRTHEAD(kReportChannel, page);
    };
    // ICATCH 1 keeps its one shared set in entry 0; ICATCH 2 has a set for each sector or listed
    // rock from entry 1. With ICATCH 0 only the heading stands in the report.
    if (A.ICATCH == 1) {
        report.write_line(fortio::FreeLine()
                              .text(azimuths ? " SLOPE PARAMETERS FOR ALL AZIMUTHS " : " SLOPE PARAMETERS FOR ALL ROCKS ")
                              .str());
        benches(0);
    } else if (A.ICATCH == 2) {
        const int N = azimuths ? NSECT : NRPT;
        for (int k = 1; k <= N; ++k) {
            const auto K = static_cast<std::size_t>(k);
            if (azimuths)
                report.write_line(fortio::FreeLine()
                                      .text(" PARMS. FOR AZM ")
                                      .real(A.MYAZM[K - 1])
                                      .text(" TO ")
                                      .real(A.MYAZM[K])
                                      .text(" SLOPE ")
                                      .real(A.MYSLOPE[K])
                                      .str());
            else
                report.write_line(fortio::FreeLine().text(" SLOPE PARAMETERS ROCK ").num(kvr->rock_code(k)).str());
            benches(k);
        }
    }

    // The code of list entry or sector k at a level.
    const auto entry_code = [&](int L, int k) -> std::int16_t {
        if (A.ICATCH == 1) return stored_code(std::int64_t{SLOPE_FACE[0]} + catch_increment(A.catch_width(L, 0), H));
        if (A.ICATCH == 2)
            return stored_code(std::int64_t{SLOPE_FACE[static_cast<std::size_t>(k)]} +
                               catch_increment(A.catch_width(L, k), H));
        return azimuths ? SLOPE_FACE[static_cast<std::size_t>(k)] : ISLOPE[static_cast<std::size_t>(k)];
    };

    std::vector<std::int16_t> SLPOUT(static_cast<std::size_t>(std::max({NCOL, NLEV, 1})));
    const auto put = [&](fortio::DirectFile& f, std::int64_t rec, std::span<const std::int16_t> codes) {
        f.write(rec, std::as_bytes(codes));
    };
    if (azimuths) {
        // Record k is sector k, with the code of level 1 first.
        for (int k = 1; k <= NSECT; ++k) {
            for (int L = 1; L <= NLEV; ++L) SLPOUT[static_cast<std::size_t>(L - 1)] = entry_code(L, k);
            put(*out, k, std::span(SLPOUT).first(static_cast<std::size_t>(NLEV)));
        }
    } else {
        std::vector<std::int32_t> IRPT(static_cast<std::size_t>(NRPT));
        for (int r = 1; r <= NRPT; ++r) IRPT[static_cast<std::size_t>(r - 1)] = kvr->rock_code(r);
        const store::RockList rocks(IRPT, store::RockList::Match::First);
        fortio::DirectFile& gxxx = fortio::channels().direct(kJunkChannel);
        // The rows of a level go in runs of about kRunBlocks blocks, each
        // read in one read, its codes computed on the worker pool and
        // written in one write to each file (a level's records follow one
        // another). The status and the abort check come at each level's
        // first run.
        const int G = std::clamp(kRunBlocks / std::max(NCOL, 1), 1, std::max(NROW, 1));
        const int runs = (NROW + G - 1) / G;
        const auto run_blocks = static_cast<std::size_t>(NCOL) * static_cast<std::size_t>(G);
        // Unlisted rocks take the default without catch benches.
        const auto entries = static_cast<std::size_t>(NRPT + 1);
        // Codes depend only on level and list position, so they are worked out once for all levels
        // before the pool starts. The workers then just read this table, which must not be changed
        // or resized while they run.
        std::vector<std::int16_t> codes(entries * static_cast<std::size_t>(NLEV));
        for (int L = 1; L <= NLEV; ++L) {
            std::int16_t* const c = codes.data() + entries * static_cast<std::size_t>(L - 1);
            c[0] = ISLOPE[0];
            for (int m = 1; m <= NRPT; ++m) c[m] = entry_code(L, m);
        }
        // Buffers and position of one run on its way from prepare to finish. The slot number ties
        // the three steps together, and the buffers are used again by later runs.
        struct Slot {
            std::vector<float> rock, test;
            std::vector<std::int16_t> codes;
            const std::int16_t* level_codes = nullptr;
            std::int64_t rec = 0;
            std::size_t blocks = 0;
        };
        frame::WorkerPool pool(std::min(frame::thread_count(), kThreads));
        std::vector<Slot> slots(static_cast<std::size_t>(pool.slots()));
        // Items count from 0 through the runs of level 1, then level 2 and so on. With 2 runs of
        // 163 rows in a level, item 3 is level 2 starting at row 164.
        const auto prepare = [&](std::int64_t i, int slot) {
            const int L = static_cast<int>(i / runs) + 1, R = static_cast<int>(i % runs) * G + 1;
            if (R == 1) {
                kit.put_string(platform::kStatusCounter, fortio::fmt_i(L, 5));
                kit.put_progress(platform::kStatusBar, L);
                if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
            }
            Slot& t = slots[static_cast<std::size_t>(slot)];
            // Sized once for a full run; a shorter last run fills only the front part, and
            // t.blocks tells work and finish how much of it counts.
            if (t.rock.empty()) t.rock.resize(run_blocks), t.test.resize(run_blocks), t.codes.resize(run_blocks);
            const int rows = std::min(G, NROW - R + 1);
            t.level_codes = codes.data() + entries * static_cast<std::size_t>(L - 1);
            // Kept for finish, which writes both outputs at the record number the rocks were read
            // from. The template and GXXX therefore follow the row and level order of the rock
            // model.
            t.rec = store::model_record(L, R, NROW);
            t.blocks = static_cast<std::size_t>(NCOL) * static_cast<std::size_t>(rows);
            store::read_model_records(kRockChannel, t.rock, NCOL, t.rec, rows);
            return true;
        };
        // Writes only to the buffers of its own slot and does no file work, so several runs can be
        // computed at the same time.
        const auto work = [&](std::int64_t, int slot, int) {
            Slot& t = slots[static_cast<std::size_t>(slot)];
            block_codes(t.rock.data(), t.blocks, rocks, t.level_codes, t.codes.data(), t.test.data());
        };
        const auto finish = [&](std::int64_t, int slot) {
            const Slot& t = slots[static_cast<std::size_t>(slot)];
            out->write_records(t.rec, std::as_bytes(std::span(t.codes).first(t.blocks)));
            gxxx.write_records(t.rec, std::as_bytes(std::span(t.test).first(t.blocks)));
        };
        // Without columns there is nothing to read or write, but the levels are still stepped
        // through for the status display and the abort check. Without rows the item count is zero,
        // so prepare never divides by runs.
        if (run_blocks > 0)
            pool.run(std::int64_t{runs} * NLEV, prepare, work, finish);
        else
            for (int L = 1; L <= NLEV; ++L) {
                kit.put_string(platform::kStatusCounter, fortio::fmt_i(L, 5));
                kit.put_progress(platform::kStatusBar, L);
                if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
            }
    }

    // The header, then the set in place of the older one.
    fortio::channels().close(kRockChannel);
    // Frees the channel that the header takes next.
    tpl.close();
    if (test) test->close();
    // The first nine characters keep the dot: EXPSLP03.DAT becomes EXPSLP03.PCF.
    const std::string header_path = template_path(A.TSMPDIRECTORY, name.substr(0, 9) + "PCF");
    frame::WorkFile header(kTemplateChannel, header_path);
    fortio::TextFile* pcf = nullptr;
    try {
        pcf = &header.open_text();
    } catch (const fortio::FileError&) {
        cannot_open(header_path);
    }
    pcf->write_line(" " + fortio::pad(A.ANSNAME, 64));
    // The fourth number carries the mode: a sector count in azimuth mode, -1 in rock mode.
    pcf->write_line(fortio::fmt_i(NCOL, 5) + fortio::fmt_i(NROW, 5) + fortio::fmt_i(NLEV, 5) +
                    fortio::fmt_i(azimuths ? NSECT : -1, 5) + fortio::fmt_i(A.ICATCH, 5));
    const double Z0 = P.origin_elev, X0 = P.origin_east, Y0 = P.origin_north;
    pcf->write_line(fortio::fmt_f(Z0, 12, 2) + fortio::fmt_f(Z0 + static_cast<double>(static_cast<float>(NLEV) * H), 12, 2) +
                    fortio::fmt_f(H, 12, 2));
    const double W = static_cast<float>(NCOL) * P.col_size, HT = static_cast<float>(NROW) * P.row_size;
    // Degrees to radians.
    const double t = static_cast<double>(P.rotation) / 57.29578;
    // Three corners of the model in plan: the origin, the far end of the rows and the far end of
    // the columns. At rotation 0 the second lies HT to the north and the third W to the east; at
    // 90 they lie to the east and to the south, so a positive rotation turns clockwise.
    pcf->write_line(fortio::fmt_f(X0, 12, 2) + fortio::fmt_f(Y0, 12, 2) + fortio::fmt_f(X0 + HT * std::sin(t), 12, 2) +
                    fortio::fmt_f(Y0 + HT * std::cos(t), 12, 2) + fortio::fmt_f(X0 + W * std::cos(t), 12, 2) +
                    fortio::fmt_f(Y0 - W * std::sin(t), 12, 2));
    // A sector's line has its end azimuth and its slope.
    if (azimuths)
        for (int k = 1; k <= NSECT; ++k)
            pcf->write_line(fortio::fmt_f(A.MYAZM[static_cast<std::size_t>(k)], 12, 2) +
                            fortio::fmt_f(A.MYSLOPE[static_cast<std::size_t>(k)], 12, 2));
    // Every output is closed before the first replacement, so an error while writing one of them
    // stops the run with the older files still in place.
    header.close();
    if (!tpl.put_in_place()) platform::stop_with_error("ERROR: Cannot overwrite File " + tpl.target());
    if (test && !test->put_in_place()) platform::stop_with_error("ERROR: Cannot overwrite File " + test->target());
    if (!header.put_in_place()) platform::stop_with_error("ERROR: Cannot overwrite File " + header.target());
}

}  // namespace

// An angle of 45 gives 1000 x 1.0005 = 1000.5, cut to 1000; an angle of 1 gives about 57290 and is
// held at 32767. The comparisons are written as negations so that a value that is not a number
// also takes the early return.
std::int32_t slope_code(float a) {
    if (!(a < 90.0f)) return 10;
    if (a == 0.0f) return 32767;  // 1 / tan(0) is infinite
    const float v = 1000.0f * (1.0f / std::tan(a * 3.1415925f / 180.0f) + 0.0005f);
    if (!(v < 32767.0f)) return 32767;
    // Converting a real outside the 32-bit range to an integer is undefined, so the limit is
    // returned before the cast.
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// A width of 5 on levels 10 high gives 1000 x 5.0005 / 10 = 500.05, cut to 500. A level height of
// zero makes the quotient infinite or not a number; the tests turn these into the 32-bit limits or
// 0 before the cast.
std::int32_t catch_increment(float w, float h) {
    const float v = 1000.0f * (w + 0.0005f) / h;
    if (std::isnan(v)) return 0;
    if (!(v < 2147483648.0f)) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Clamped before narrowing: 40000 becomes 32767, where a plain cast would wrap to -25536.
std::int16_t stored_code(std::int64_t code) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(code, -32768, 32767)); }

std::string template_path(std::string_view TSMPDIRECTORY, std::string_view name) {
    return fortio::path_in_folder(TSMPDIRECTORY.substr(0, std::min<std::size_t>(TSMPDIRECTORY.size(), 256)), name);
}

// run_angset returns nothing: a failure leaves it through a stop call, and the exit code comes
// from run_program.
int ANGSET(int argc, char** argv) {
    frame::ProgramInfo info{"ANGSET"};
    info.batch_template = false;  // TF= is taken and ignored
    info.log_start = false;
    return frame::run_program(argc, argv, info, run_angset);
}

}  // namespace angset
