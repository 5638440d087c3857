/*
 * Sums grade times thickness down each column of the block model and writes the sums to a grid,
 * with a short report of the criteria used. One run goes straight through run_vrtsum: project,
 * answers, report, input checks, new grid, then the rows. Each grid row is completed over all
 * levels in memory before it is written. The steps that can refuse the run come before the old
 * grid is deleted, and that order must be kept.
 */
#include "programs/vrtsum/vrtsum_run.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "gradethk/chain.hpp"
#include "gradethk/hole_gt.hpp"
#include "gradethk/report_lines.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace vrtsum {

namespace ans = frame::ans;

const frame::AnswerTable& vrtsum_answers() {
    // The fields fill the record without gaps up to MODNUM, whose 4 bytes at 164 end at the record
    // length of 168.
    static const frame::AnswerTable t{"VRTSUM", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RES68", 68).no_batch(),
        ans::real("CUTOFF", 72).no_batch(),
        ans::integer("NROCK", 76).no_batch(),
        ans::integer("IROK", 80).array(gradethk::kMaxRockCodes).no_batch(),
        ans::integer("IGRADE", 160).no_batch(),
        ans::integer("MODNUM", 164).no_batch(),
    }};
    return t;
}

namespace {

constexpr int kAnswerChannel = 2;
constexpr int kRockChannel = 3;
constexpr int kGradeChannel = 4;
constexpr int kGridChannel = 5;
constexpr int kTopoChannel = 6;
constexpr int kReportChannel = 7;
constexpr const char* kReport = "VRTSUM.PRN";
// Indexed by MODNUM - 1 and padded to 12 characters, so the report heading has the same width for
// each model kind.
constexpr std::array<const char*, 6> kMODVAL{"Kriged      ", "Kriged Error", "IDP         ",
                                             "IDP Error   ", "Polygon     ", "Triangle    "};

void run_vrtsum(frame::Run& run) {
    run.output = kReport;
    const store::Project P = gradethk::open_chain_project("Grade-Thickness from 3-D Model");

    const frame::AnswerTable& table = vrtsum_answers();
    frame::open_answer_set(table, kAnswerChannel, "VRTSUM.ANS", "ERROR: Answerfile VRTSUM.ANS does not exist");
    const frame::AnswerRecord a = frame::read_current_answers(table, kAnswerChannel);
    run.title = a.get_text("ANSNAME");
    gradethk::Criteria crit;
    crit.CUTOFF = a.get_real("CUTOFF");
    crit.NROCK = a.get_int("NROCK");
    // All code slots are read whatever NROCK says; the count travels beside them in the criteria.
    for (int i = 1; i <= gradethk::kMaxRockCodes; ++i)
        crit.TESTROCK[static_cast<std::size_t>(i - 1)] = a.get_int("IROK", i);
    const std::int32_t IGRADE = a.get_int("IGRADE"), MODNUM = a.get_int("MODNUM");
    // Both numbers are used as subscripts below, less one, so this test has to stay ahead of the
    // report heading. MODNUM 6 reaches the last name, at index 5.
    if (IGRADE < 1 || IGRADE > 100 || MODNUM < 1 || MODNUM > 6)
        platform::stop_with_error("ERROR: Grade model out of range in VRTSUM.ANS");

    // The report is replaced before the input models are checked, so a run stopped by that check
    // leaves a new report beside the old grid.
    auto& report = fortio::channels().open_text(kReportChannel, kReport, fortio::Status::Replace);
    frame::RPTHEAD(P, run.title, kReportChannel);
    report.write_line("1");
    report.write_line("");
    report.write_line(" Calculate Grade-Thickness for " +
                      fortio::pad(P.LABGNAM[static_cast<std::size_t>(IGRADE - 1)], 6) + " " +
                      kMODVAL[static_cast<std::size_t>(MODNUM - 1)]);
    for (const std::string& line : gradethk::criteria_lines(crit.CUTOFF, crit.NROCK, crit.TESTROCK))
        report.write_line(line);

    // Every input is checked before the old grid goes.
    if (store::DBCHECK(kRockChannel, 3, 2, 0, 0) != 0 || store::DBCHECK(kTopoChannel, 2, 2, 0, 0) != 0 ||
        store::DBCHECK(kGradeChannel, 5, MODNUM, IGRADE, 0) != 0)
        platform::stop_run("input model check failed");
    // From here on the previous grid is gone, and a later stop or abort does not bring it back.
    if (!frame::DELOLD("GT20")) platform::stop_run("cannot overwrite GT20");
    if (store::GRIDNEW(kGridChannel, P.NCOL, P.NROW, 1, 0.0f) != 0) platform::stop_run("GT20 not created");
    const int recl = static_cast<int>(store::model_recl(P.NCOL));
    store::DBOPEN(kRockChannel, 3, 2, 0, 0, recl);
    store::DBOPEN(kTopoChannel, 2, 2, 0, 0, recl);
    store::DBOPEN(kGradeChannel, 5, MODNUM, IGRADE, 0, recl);

    auto& k = platform::kit();
    k.put_string(platform::kStatusText, "Assigning Values");
    k.put_string(platform::kStatusPhase, "Process Row");
    k.put_range(platform::kStatusBar, 1, P.NROW);
    const auto width = static_cast<std::size_t>(store::kRowWidth);
    std::vector<float> TOPO(width), ROCK(width), GRADE(width), GT(width);
    const float ZSIZE = P.lev_size;
    for (std::int32_t r = 1; r <= P.NROW; ++r) {
        k.put_progress(platform::kStatusBar, r);
        k.put_string(platform::kStatusCounter, fortio::fmt_i(r, 5));
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        store::MODRREC(kTopoChannel, TOPO, P.NCOL, r, 1);
        // The sums are added onto the row read back from the new grid, so its starting values are
        // part of the result.
        store::MODRREC(kGridChannel, GT, P.NCOL, r, 1);
        for (std::int32_t L = 1; L <= P.NLEV; ++L) {
            // Bottom and top of the level, measured from the base of the model: with 10-unit
            // levels, level 3 runs from 20 to 30. The topography is compared with these directly,
            // so it must use the same base.
            const float zb = static_cast<float>(L - 1) * ZSIZE, zt = static_cast<float>(L) * ZSIZE;
            const std::int64_t rec = store::model_record(L, r, P.NROW);
            store::MODRREC(kRockChannel, ROCK, P.NCOL, rec, 1);
            store::MODRREC(kGradeChannel, GRADE, P.NCOL, rec, 1);
            for (std::size_t c = 0; c < static_cast<std::size_t>(P.NCOL); ++c) {
                const float g = GRADE[c], top = TOPO[c];
                // The missing marker is tested by itself because a low enough cutoff would let it
                // pass as a grade. The negated comparisons also reject a NaN grade or topography.
                // A rock code counts by its absolute value, so -3 is tested as 3.
                if (g == store::kMissing || !(zb < top) || !(g >= crit.CUTOFF) || !crit.qualifies(std::fabs(ROCK[c])))
                    continue;
                // A block cut by the topography counts only up to it. For a level from 20 to 30, a
                // top of 24 gives a height of 4 and a top of 35 the full 10; grade 2 then adds 8
                // or 20.
                const float h = top >= zt ? ZSIZE : top - zb;
                GT[c] += g * h;
            }
        }
        // Rows are written as they finish, so an abort at row r leaves the sums of the rows before
        // it in the grid.
        store::MODWREC(kGridChannel, GT, P.NCOL, r);
    }
}

}  // namespace

int VRTSUM(int argc, char** argv) {
    frame::ProgramInfo info{"VRTSUM"};
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, run_vrtsum);
}

}  // namespace vrtsum
