/*
 * Fits a 3-D rock model to a topography grid and writes it back into the same file. CLPLITH loads
 * the project, makes sure both files exist, asks for consent in an interactive run and calls
 * SCREEN1. That takes the model one row at a time through all levels: read, fit each column, write
 * back. The sizes come from the loaded project, so PROJLOAD must come first. A row is written
 * before the next is read, so a run that stops midway leaves the earlier rows changed.
 */
#include "programs/clplith/clplith_run.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "frame/run.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace clplith {

namespace {

constexpr int kRockChannel = 11;
constexpr int kTopoChannel = 12;
// Serves both ways: the code given to blocks above the surface, and the mark of an empty block to
// be filled below it.
constexpr float kAir = 0.0f;
// Fills an empty lowest block, which has no block beneath it to copy from.
constexpr float kBackground = 9999.0f;

const char* const kMissingFiles =
    " Both the topography file (T200) and the 3-D rock model\r file (R200) must exist before you run this program.";

std::string question_text() {
    const char* const lines[] = {
        " This program takes the current rock model file (R200)",
        " and adjusts it based on the current topo grid file (T200).",
        " Any rock model blocks that are entirely above the topo",
        " grid surface are given a rock code of zero (0).  Any",
        " rock model blocks that are currently zero, but are below",
        " the new surface, are given the code of the highest",
        " non-zero rock model block in that vertical column.",
    };
    std::string text;
    for (const char* l : lines) text += std::string(l) + '\r';
    return text + "\r\r Select YES to continue and run this program.  NO to quit.";
}

// One column of the row buffer: level k at codes[(k - 1) * stride].
void fit_column(float topo, float* codes, std::size_t stride, std::int32_t nlev, float zsize) {
    // Goes upwards, so that a block just filled is the source for the next one. With levels of 10,
    // a surface at 25 and the codes 5, 0, 0, 7 from the bottom, the result is 5, 5, 5, 0.
    for (std::int32_t k = 1; k <= nlev; ++k) {
        float& code = codes[static_cast<std::size_t>(k - 1) * stride];
        // The bottom of level k above the model's base, raised by a tiny share of the level
        // height: a surface at 20 with levels of 10 does not reach into level 3, which becomes
        // air. topo must be measured from the same base.
        const float t = static_cast<float>(k - 1) * zsize + 0.00001f * zsize;
        if (topo > t) {
            if (code == kAir) code = k == 1 ? kBackground : codes[static_cast<std::size_t>(k - 2) * stride];
        } else {
            code = kAir;
        }
    }
}

}  // namespace

bool SCREEN1() {
    const store::Project& P = store::project();
    const int recl = static_cast<int>(store::model_recl(P.NCOL));
    // A false return comes before any record is written; CLPLITH turns it into a stop.
    if (store::DBCHECK(kRockChannel, 3, 2, 0, 0) != 0) return false;
    store::DBOPEN(kRockChannel, 3, 2, 0, 0, recl);
    if (store::DBCHECK(kTopoChannel, 2, 2, 0, 0) != 0) return false;
    store::DBOPEN(kTopoChannel, 2, 2, 0, 0, recl);

    platform::PROGOPEN(' ', "Adjusting Sections");
    platform::Kit& kit = platform::kit();
    kit.put_string(platform::kStatusCounter, " ");
    kit.put_range(platform::kStatusBar, 1, P.NROW);

    const std::size_t ncol = static_cast<std::size_t>(P.NCOL);
    // ROCK holds one row of the model, level after level with ncol values each, so the blocks of
    // one column lie ncol apart. That is the stride fit_column is given.
    std::vector<float> TOPO(ncol), ROCK(ncol * static_cast<std::size_t>(P.NLEV));
    auto level = [&](std::int32_t k) {
        return std::span<float>(ROCK).subspan(static_cast<std::size_t>(k - 1) * ncol, ncol);
    };
    std::int64_t unknown = 0;  // columns under a missing topography
    for (std::int32_t row = 1; row <= P.NROW; ++row) {
        kit.put_progress(platform::kStatusBar, row);
        store::MODRREC(kTopoChannel, TOPO, P.NCOL, row, 1);
        // The topography has one record per row, while a record of the model depends on level and
        // row together.
        for (std::int32_t k = 1; k <= P.NLEV; ++k)
            store::MODRREC(kRockChannel, level(k), P.NCOL, store::model_record(k, row, P.NROW), 1);
        for (std::size_t j = 0; j < ncol; ++j) {
            // Taken as a height, the missing value would lie below every level and turn the whole
            // column into air, so the column is skipped and counted.
            if (TOPO[j] == store::kMissing) {
                ++unknown;
                continue;
            }
            fit_column(TOPO[j], &ROCK[j], ncol, P.NLEV, P.lev_size);
        }
        // The whole row goes back, including columns that were skipped, which still hold the
        // values just read.
        for (std::int32_t k = 1; k <= P.NLEV; ++k)
            store::MODWREC(kRockChannel, level(k), P.NCOL, store::model_record(k, row, P.NROW));
    }
    platform::PROGCLOSE();
    fortio::channels().close(kTopoChannel);
    fortio::channels().close(kRockChannel);
    if (unknown > 0)
        frame::log_line(std::to_string(unknown) + " column(s) under a missing topography (-999.99) left unchanged");
    return true;
}

int CLPLITH(int argc, char** argv) {
    frame::ProgramInfo info{"CLPLITH"};
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        run.output = "CLPLITH.PRN";
        store::PROJLOAD();
        platform::Kit& kit = platform::kit();
        // Checked before the question, so that nobody is asked to confirm a run that cannot start.
        if (!platform::file_exists("T200") || !platform::file_exists("R200")) {
            kit.beep_switch(true);
            kit.beep();
            kit.message_box(platform::Buttons::OK, platform::Icon::Exclamation, platform::kOK, kMissingFiles,
                            "Strativa Error");
            platform::stop_run("T200 or R200 missing");
        }
        // An unattended run skips the box altogether, because the left side of the && is already
        // false. Any answer but YES stops the run before the model is opened.
        if (run.interactive &&
            kit.message_box(platform::Buttons::YesNo, platform::Icon::Question, platform::kYes, question_text(),
                            "Adjust Rock Model?") != platform::kYes)
            platform::stop_run("not confirmed");
        if (!SCREEN1()) platform::stop_run("model refused");
        if (!run.interactive) frame::log_line("CLPLITH completed successfully");
    });
}

}  // namespace clplith
