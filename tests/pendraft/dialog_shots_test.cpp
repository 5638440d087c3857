// PENDRAFT's screen laid out as its window shows it, with the feet and the
// metric labels, and the answer-set choice before it.
// STRATIVA_DIALOG_SHOTS=DIR keeps the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/pendraft/pendraft.hpp"
#include "support/answers_builder.hpp"
#include "support/dialog_shots.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/text_file_builder.hpp"

namespace {

// Runs PENDRAFT in process once in feet and once in metres, with a script answering its dialogs,
// and checks that both the answer-set choice and the main screen appeared and that the layout
// check found no faults. Each round builds its own project, plot files and answer set before the
// script is loaded.
TEST(PendraftDialogs, TheScreenFitsItsWindow) {
    for (const char* unit : {"FEET  ", "METERS"}) {
        store::Project p = support::grid_project(10, 10, 10);
        p.unit = unit;
        support::ProjectFolder folder(p);
        support::write_lines("PLTDATA.DAT", {"3", "0,0", "9"});
        support::write_lines("PLTMAX.DAT", {"0. 10. 0. 10.", "0."});
        support::write_answer_set("PENDRAFT.ANS", {pendraft::new_answers()});
        support::DialogShots shots(std::string("pendraft-") + (unit[0] == 'F' ? "feet" : "metric"));
        std::string error;
        // Loaded before the run, because run_main returns only when the program has ended.
        ASSERT_TRUE(shots.script().load_script("check 1006 1\nbutton 1\n", error)) << error;
        EXPECT_EQ(support::run_main("pendraft", {"IX=1"}, [](int argc, char** argv) {
                      return pendraft::PENDRAFT(argc, argv);
                  }),
                  0)
            << shots.script().text();
        // Compared with an empty list rather than by size, so that a failure prints the faults.
        EXPECT_EQ(shots.faults(), std::vector<std::string>{}) << unit;
        EXPECT_TRUE(shots.seen().count(pendraft::kScreen)) << shots.script().text();
        EXPECT_TRUE(shots.seen().count(20001)) << shots.script().text();
    }
}

}  // namespace
