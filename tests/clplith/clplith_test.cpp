// CLPLITH in generated projects: the column rules of fitting the rock model
// to the topography, the boxes and the question, the log lines of
// unattended runs and the ends that leave the model untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "programs/clplith/clplith_run.hpp"
#include "store/modelfile.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

constexpr int NL = 3;
// With the model's base at 0, the three levels have their bottoms at 0, 10 and 20.
constexpr float ZS = 10;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// One column of the test model: its topography, its rock codes and the codes expected after the
// run. Both lists need NL entries, since they are indexed by level without a check.
struct Column {
    const char* what;
    float topo;
    std::vector<float> codes, fitted;  // level 1 first
};
const std::vector<Column> kColumns = {
    {"bottom at the topography", 20.0f, {5, 5, 5}, {5, 5, 0}},
    {"bottom just under it", 20.00009f, {5, 5, 5}, {5, 5, 0}},
    {"bottom further under it", 20.0002f, {5, 5, 5}, {5, 5, 5}},
    {"air between rocks", 35.0f, {5, 0, 7}, {5, 5, 7}},
    {"air down to level 1", 35.0f, {0, 0, 7}, {9999, 9999, 7}},
    {"mined codes", 35.0f, {-3, 0, 0}, {-3, -3, -3}},
    {"topography above the model", 100.0f, {0, 4, 0}, {9999, 4, 4}},
    {"topography at the model's base", 0.0f, {5, -2, 7}, {0, 0, 0}},
    {"missing topography", kMissing, {5, 0, 7}, {5, 0, 7}},
    {"missing codes stay rock", 35.0f, {kMissing, 0, 0}, {kMissing, kMissing, kMissing}},
};
// Follows the table, so a new entry widens the grid by itself. It has to stay below kColumns,
// because globals in one file are initialised in the order they are defined.
const int NC = static_cast<int>(kColumns.size());
constexpr int NR = 2;

const std::string kQuestion =
    " This program takes the current rock model file (R200)\r"
    " and adjusts it based on the current topo grid file (T200).\r"
    " Any rock model blocks that are entirely above the topo\r"
    " grid surface are given a rock code of zero (0).  Any\r"
    " rock model blocks that are currently zero, but are below\r"
    " the new surface, are given the code of the highest\r"
    " non-zero rock model block in that vertical column.\r\r\r"
    " Select YES to continue and run this program.  NO to quit.";

class ClplithTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.reset();  // a new folder starts from where the tests run
        folder_ = std::make_unique<support::ProjectFolder>(support::grid_project(NC, NR, NL, 20, 20, ZS));
        // Row 2 repeats row 1: every row is fitted.
        support::write_surface("T200", NC, NR, [](int c, int) { return kColumns[c - 1].topo; });
        support::write_model("R200", NC, NR, NL, [](int c, int, int l) { return kColumns[c - 1].codes[l - 1]; });
    }
    // The list is taken by value, so adding the flag argument leaves the caller's list unchanged.
    int run(std::vector<std::string> args) {
        args.push_back("FL=CLPLITH.FLG");
        return support::run_main("clplith", args, clplith::CLPLITH);
    }
    platform::ScriptedBackend& script() { return boxes_.script(); }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
};

TEST_F(ClplithTest, ColumnsAreFittedToTheTopographyAfterYes) {
    // The answer is queued before the run, because the question comes up inside it.
    script().answer(platform::kYes);
    ASSERT_EQ(run({}), 0);
    for (int c = 1; c <= NC; ++c)
        for (int r = 1; r <= NR; ++r)
            for (int l = 1; l <= NL; ++l)
                EXPECT_EQ(support::model_value("R200", NC, NR, c, r, l), kColumns[c - 1].fitted[l - 1])
                    << kColumns[c - 1].what << ", row " << r << ", level " << l;
    EXPECT_TRUE(script().contains("box \"Adjust Rock Model?\" YesNo question default 6: " + kQuestion + " -> 6"))
        << script().text();
    EXPECT_TRUE(script().contains("title 10107 \"Adjusting Sections\"")) << script().text();
    // One table column has no topography, and it is counted once in each of the two rows.
    EXPECT_TRUE(script().contains("note  2 column(s) under a missing topography (-999.99) left unchanged"))
        << script().text();
    // The flag names a report although this program writes none, as the next check shows.
    EXPECT_EQ(slurp("CLPLITH.FLG"), " CLPLITH.PRN\r\n");
    EXPECT_FALSE(fs::exists("CLPLITH.PRN"));
}

TEST_F(ClplithTest, NoAtTheQuestionChangesNothing) {
    // The whole file is compared, so a rewrite that altered any byte would show up.
    const std::string before = slurp("R200");
    script().answer(platform::kNo);
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(slurp("R200"), before);
    EXPECT_FALSE(fs::exists("CLPLITH.FLG"));
}

TEST_F(ClplithTest, UnattendedRunAsksNothingAndLogsStartAndEnd) {
    // No answer is queued: with TF=NONE the run goes ahead without the question.
    ASSERT_EQ(run({"TF=NONE", "BO=run.log"}), 0);
    EXPECT_FALSE(script().contains("Adjust Rock Model?"));
    EXPECT_EQ(slurp("run.log"),
              "\r\n Running program CLPLITH\r\n"
              " 2 column(s) under a missing topography (-999.99) left unchanged\r\n"
              " CLPLITH completed successfully\r\n");
    // Column 5 is the one with air down to level 1, so 9999 shows that the unattended run really
    // fitted the model.
    EXPECT_EQ(support::model_value("R200", NC, NR, 5, 2, 1), 9999.0f);
    EXPECT_TRUE(fs::exists("CLPLITH.FLG"));
}

TEST_F(ClplithTest, MissingOrWrongFilesEndTheRunWithTheModelUnchanged) {
    const std::string box =
        "box \"Strativa Error\" OK exclamation default 1:  Both the topography file (T200) and the 3-D rock model\r"
        " file (R200) must exist before you run this program.";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void()> setup;
        bool missing_box;
    };
    const std::vector<Case> cases = {
        {"no T200, interactive", {}, [] { fs::remove("T200"); }, true},
        {"no R200, unattended", {"TF=NONE", "BO=run.log"}, [] { fs::remove("R200"); }, true},
        {"short T200", {"TF=NONE"}, [] { support::write_bytes("T200", 12); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case a complete new project before its setup damages one file.
        SetUp();
        c.setup();
        // A removed R200 is taken as empty text here and after the run, so the comparison also
        // fails if the run creates the file.
        const std::string before = fs::exists("R200") ? slurp("R200") : "";
        // The recorder lives as long as the test, so the boxes of the case before would otherwise
        // be found again.
        script().clear();
        boxes_.clear();
        EXPECT_EQ(run(c.args), 1);
        EXPECT_FALSE(script().contains("Adjust Rock Model?"));
        if (c.missing_box) {
            EXPECT_TRUE(script().contains("beep")) << script().text();
            EXPECT_TRUE(script().contains(box)) << script().text();
        } else {
            EXPECT_EQ(boxes_.errors().size(), 1u);  // DBCHECK's text
        }
        EXPECT_EQ(fs::exists("R200") ? slurp("R200") : "", before);
        EXPECT_FALSE(fs::exists("CLPLITH.FLG"));
        if (std::find(c.args.begin(), c.args.end(), "BO=run.log") != c.args.end()) {
            // The start line is logged, but the line of successful completion must not follow.
            EXPECT_EQ(slurp("run.log"), "\r\n Running program CLPLITH\r\n");
        }
    }
}

}  // namespace

namespace {

// The program without a terminal: TF=NONE makes the run unattended.
TEST(ClplithProgram, UnattendedWithoutATerminalLogsBothLines) {
    support::ScratchDir dir;
    // This test has no fixture and does not change the current folder, so the files are given by
    // their full paths.
    support::write_project(support::grid_project(2, 1, NL, 20, 20, ZS), dir.path());
    support::write_surface((dir.path() / "T200").string(), 2, 1, [](int, int) { return 15.0f; });
    support::write_constant((dir.path() / "R200").string(), 2, 1, NL, 0.0f);
    const auto pr =
        support::run_process(support::bin("clplith"), {"TF=NONE", "BO=run.log", "FL=CLPLITH.FLG"}, dir.path());
    EXPECT_EQ(pr.status, 0) << pr.out << pr.err;
    EXPECT_EQ(slurp(dir.path() / "run.log"), "\r\n Running program CLPLITH\r\n CLPLITH completed successfully\r\n");
    // Two cells for each level, level 1 first. The topography of 15 lies above the bottoms at 0
    // and 10 but below the one at 20. Levels 1 and 2 are therefore filled, with 9999 as there is
    // no rock beneath, and level 3 stays 0.
    EXPECT_EQ(support::read_model((dir.path() / "R200").string(), 2),
              std::vector<float>({9999, 9999, 9999, 9999, 0, 0}));
    EXPECT_TRUE(fs::exists(dir.path() / "CLPLITH.FLG"));
}

}  // namespace
