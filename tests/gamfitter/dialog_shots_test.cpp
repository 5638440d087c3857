// Every dialog GAMFITTER shows, laid out as its window shows it: both
// answer-set choosers, the options screen with its field help, the colour
// picker and the no-direction notice, the model panel, the error box of a
// missing results file, and the boxes of an answer set of the wrong size.
// STRATIVA_DIALOG_SHOTS=DIR keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "platform/resources.hpp"
#include "programs/gamfitter/gamfitter.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/dialog_shots.hpp"
#include "support/palette_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/varval_builder.hpp"
#include "variogram/plot_answers.hpp"

namespace fs = std::filesystem;

namespace {

store::Project grade_project() {
    store::Project p = support::grid_project(10, 10, 5, 10, 10, 10);
    p.ITYPE = 5;
    p.unit = fortio::pad("METERS", 6);
    return p;
}

class GamfitterDialogs : public ::testing::Test {
public:
    void SetUp() override {
        ::setenv("APPDATA", fs::current_path().c_str(), 1);
        support::write_standard_palette(fs::current_path());
        frame::AnswerRecord vg = support::variogram_answers(2, 50);
        vg.set_int("RES68", static_cast<std::int32_t>(variogram::kGamvrRecordLength));
        vg.set_text("ANSNAME", "Copper composites, two directions");
        vg.set_text("VTITL", "Along strike", 1);
        vg.set_text("VTITL", "Across strike", 2);
        support::write_answer_set("GAMVR.ANS", {vg});
    }
    void TearDown() override { ::unsetenv("APPDATA"); }
    int run(const std::string& script) {
        std::string error;
        EXPECT_TRUE(shots.script().load_script(script, error)) << error;
        return support::run_main("gamfitter", {}, gamfitter::GAMFITTER);
    }
    support::ProjectFolder folder{grade_project()};
    support::DialogShots shots{std::string("gamfitter-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(GamfitterDialogs, EveryDialogOfARunFitsItsWindow) {
    frame::AnswerRecord plot = variogram::new_plot_answers(1);
    plot.set_text("ANSNAME", "Fitted models");
    plot.set_int("IOPT", 3, 1);
    plot.set_int("IOPT", 2, 2);
    support::write_answer_set("GAMDRW.ANS", {plot});
    // No results file: the model panel opens with the error box.
    const std::string script =
        "focus 1104\nbutton 1005\n"                              // field help
        "button 1114\nbutton 2\n"                                // the colour picker, cancelled
        "cellcheck 1020 1 1 0\ncellcheck 1020 1 2 0\nbutton 1003\n"  // no direction: the notice
        "cellcheck 1020 1 1 1\nbutton 1003\n"                    // the model panel
        "button 2\n";
    EXPECT_EQ(run(script), 0) << shots.script().text();
    EXPECT_EQ(shots.faults(), std::vector<std::string>{});
    for (int id : {platform::kDlgAnswerSet, platform::kDlgPlotOptions, platform::kDlgInfo, platform::kDlgPickColour,
                   platform::kDlgNoDirection, platform::kDlgModelPanel, platform::kDlgError})
        EXPECT_TRUE(shots.seen().count(id)) << id << "\n" << shots.script().text();
    // The shipped palette is found: no warning box at the start.
    EXPECT_FALSE(shots.script().contains("pallette file not found")) << shots.script().text();
}

TEST_F(GamfitterDialogs, PlotAnswerSetOfTheWrongSize) {
    frame::AnswerRecord plot = variogram::new_plot_answers(1);
    plot.set_int("IRECL", 100);
    support::write_answer_set("GAMDRW.ANS", {plot});
    EXPECT_EQ(run("button 2\n"), 0) << shots.script().text();
    EXPECT_EQ(shots.faults(), std::vector<std::string>{});
    EXPECT_TRUE(shots.seen().count(platform::kDlgOkCancel)) << shots.script().text();
}

}  // namespace
