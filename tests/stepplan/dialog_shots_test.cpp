// Every dialog STEPPLAN shows, laid out as its window shows it: the
// scheduling dialog through a period, the journal question of a second run,
// the error box of a missing cut-off matrix file.
// STRATIVA_DIALOG_SHOTS=DIR keeps the pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/run.hpp"
#include "platform/resources.hpp"
#include "programs/stepplan/stepplan_run.hpp"
#include "support/dialog_shots.hpp"
#include "support/run_main.hpp"
#include "support/scratch_dir.hpp"
#include "support/stepplan_builder.hpp"

namespace fs = std::filesystem;

namespace {

int run_stepplan(support::DialogShots& shots, const std::string& script) {
    std::string error;
    EXPECT_TRUE(shots.script().load_script(script, error)) << error;
    return support::run_main("stepplan", {"FL=DONE.FLG"}, [](int argc, char** argv) {
        return frame::run_program(argc, argv, stepplan::program_info(false), stepplan::run_stepplan);
    });
}

TEST(StepplanDialogs, EveryDialogOfTheRunsFitsItsWindow) {
    support::ScratchDir dir;
    support::StepplanSet set;
    set.write();
    support::write_sample_ton("P1.TON");
    support::write_text("CUTOFF.DAT", support::kSampleCutoffs);
    support::DialogShots shots("stepplan");
    const std::string period = "field 1015 \"1 A\"\nbutton 1016\nfield 1015 \"F\"\nbutton 1016\n";
    EXPECT_EQ(run_stepplan(shots, period), 0) << shots.script().text();
    // The journal of that run: the question, left with Cancel.
    shots.script().answer(platform::kCancel);
    run_stepplan(shots, "");
    EXPECT_TRUE(shots.script().contains("modal 10524")) << shots.script().text();
    fs::remove("SCHEDULE.JOU");
    fs::remove("CUTOFF.DAT");
    run_stepplan(shots, "");
    EXPECT_EQ(shots.faults(), std::vector<std::string>{});
    for (int id : {platform::kDlgSchedule, platform::kDlgYesNoCancel, platform::kDlgError})
        EXPECT_TRUE(shots.seen().count(id)) << id << "\n" << shots.script().text();
}

}  // namespace
