// STGMAP in generated project folders: the maps of a small model with two
// phase pits against golden files for every direction and printout, the
// phase assignment and block coding rules, page order, labels and the
// refusals of answers the maps cannot hold.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/kit.hpp"
#include "programs/stgmap/phase_blocks.hpp"
#include "programs/stgmap/stgmap_answers.hpp"
#include "programs/stgmap/stgmap_run.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

constexpr int NC = 5, NR = 4, NL = 6;
constexpr float LS = 10;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// Cycles through eight grades that sit on and around the 0.5 cutoff and the bounds 1, 2 and 3,
// with one missing value: c = r = l = 1 gives index 9 % 8 = 1, so 0.7.
float grade_value(int c, int r, int l) {
    static const float v[] = {0.4f, 0.7f, 1.0f, 1.5f, 2.0f, 2.01f, 9.0f, kMissing};
    return v[(c * 3 + r * 5 + l) % 8];
}

// Codes 12 and 7 come with both signs, and 13 matches neither code that answers() lists for choice
// 3: c = r = l = 1 gives index 6 % 5 = 1, so -12.
float rock_value(int c, int r, int l) {
    static const float v[] = {12, -12, 7, 13, -7};
    return v[(c + r * 2 + l * 3) % 5];
}

void add_pit(std::int32_t pit, const std::string& title) {
    store::PitEntry e;
    e.start = 0;
    e.title = fortio::pad(title, 64);
    ASSERT_EQ(store::CONEPUT(pit, e, 9), 0);
}

class StgmapTest : public ::testing::Test {
protected:
    // Must come before answers(), which takes the window from project_, and before the surfaces
    // and models, which are written under bare names into the folder made here.
    void make(int ncol = NC, int nrow = NR, int nlev = NL) {
        project_ = support::grade_project(ncol, nrow, nlev);
        project_.col_size = 20, project_.row_size = 20, project_.lev_size = LS;
        project_.origin_elev = 1000;
        project_.title = fortio::pad("Phase map project", 64);
        folder_ = std::make_unique<support::ProjectFolder>(project_);
    }
    // Topography at 52 or 57, pit 1 a cone from 45 at column 3, pit 2 a
    // deeper cone from 35; a grade model of label 1 and the rock model.
    void make_model() {
        make();
        support::write_surface("T200", NC, NR, [](int c, int) { return c % 2 == 0 ? 57.3f : 52.0f; });
        support::write_surface("T201", NC, NR, [](int c, int r) {
            return 45.0f - 10.0f * static_cast<float>(std::abs(c - 3)) + (r == 2 ? 10.0f : 0.0f);
        });
        // Stays below pit 1 everywhere, by 10 in rows 1 and 3 and by 20 in rows 2 and 4, so the
        // phases nest.
        support::write_surface("T202", NC, NR, [](int c, int r) {
            return 35.0f - 10.0f * static_cast<float>(std::abs(c - 3)) - (r == 4 ? 10.0f : 0.0f);
        });
        support::write_model(store::DBNAME(5, 1, 1, 0), NC, NR, NL, grade_value);
        support::write_model("R200", NC, NR, NL, rock_value);
        add_pit(1, "First phase pit");
        add_pit(2, "Second phase pit");
    }
    // A valid record over the whole grid, of which tests then change single fields. Neither idir
    // nor choice is checked here, so a test can pass illegal values.
    frame::AnswerRecord answers(int idir, int choice) {
        frame::AnswerRecord r(stgmap::stgmap_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Phase map test");
        r.set_int("ICOL1", 1), r.set_int("ICOL2", project_.NCOL);
        r.set_int("IROW1", 1), r.set_int("IROW2", project_.NROW);
        r.set_int("ILEV1", 1), r.set_int("ILEV2", project_.NLEV);
        r.set_int("ICHOICE", choice);
        r.set_int("MODTYP", 1), r.set_int("LABGRD", 1);
        r.set_real("ORECUT", 0.5f);
        r.set_int("IDIR", idir);
        r.set_int("LEVSTEP", 2), r.set_int("COLSTEP", 2), r.set_int("ROWSTEP", 3);
        r.set_int("NPHASE", 2);
        r.set_int("PHS", 1, 1), r.set_int("PHS", 2, 2);
        // Choice 3 codes rocks, so GCODES holds the rock codes 12 and 7; otherwise it holds the
        // grade bounds 1, 2 and 3 with the characters '1' to '3'.
        if (choice == 3) {
            r.set_int("NCODES", 2);
            r.set_text("PCODES", "X", 1), r.set_real("GCODES", 12, 1);
            r.set_text("PCODES", "Y", 2), r.set_real("GCODES", 7, 2);
        } else {
            r.set_int("NCODES", 3);
            for (int j = 1; j <= 3; ++j) {
                r.set_text("PCODES", std::to_string(j), j);
                r.set_real("GCODES", static_cast<float>(j), j);
            }
        }
        return r;
    }
    // Replaces the answer file with this one record and returns the program's exit status. Flag
    // and report of an earlier run are not cleared here, so a test that runs twice removes the
    // flag itself.
    int run(const frame::AnswerRecord& rec) {
        support::write_answer_set("STGMAP.ANS", {rec});
        return support::run_main("stgmap", {"FL=STGMAP.FLG"}, stgmap::STGMAP);
    }
    std::string report() const { return slurp("STGMAP.PRN"); }
    bool flagged() const { return fs::exists("STGMAP.FLG"); }

    store::Project project_;
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// ------------------------------------------------------------ whole runs

TEST_F(StgmapTest, MapsOfEveryDirectionAndPrintoutMatchTheGoldenFiles) {
    make_model();
    for (int idir = 1; idir <= 3; ++idir)
        for (int choice = 1; choice <= 3; ++choice) {
            SCOPED_TRACE("IDIR " + std::to_string(idir) + " ICHOICE " + std::to_string(choice));
            // A flag left by the pair before would let a run that never finished pass for a
            // complete one.
            fs::remove("STGMAP.FLG");
            EXPECT_EQ(run(answers(idir, choice)), 0);
            EXPECT_TRUE(boxes_.errors().empty());
            EXPECT_TRUE(flagged());
            support::expect_golden("STGMAP.PRN", "stgmap",
                                   "STGMAP_dir" + std::to_string(idir) + "_choice" + std::to_string(choice) + ".PRN");
        }
}

// The page headings of a report, in order.
std::vector<std::string> headings(const std::string& start) {
    std::vector<std::string> out;
    for (const std::string& l : support::read_lines("STGMAP.PRN"))
        if (l.rfind(start, 0) == 0) out.push_back(l);
    return out;
}

// Pages start at the top level and go down by LEVSTEP while a level remains: from 10 by 4 come 10,
// 6 and 2, and the next would be -2. A toe is 1000 + (L - 1) * 10, so level 7 has 1060.0.
TEST_F(StgmapTest, PlanPagesRunDownFromTheTopLevelByTheLevelInterval) {
    make(2, 2, 10);
    support::write_surface("T200", 2, 2, [](int, int) { return 100.0f; });
    struct Case {
        int step;
        std::vector<int> levels;
    };
    for (const Case& c : {Case{3, {10, 7, 4, 1}}, Case{4, {10, 6, 2}}}) {
        frame::AnswerRecord a = answers(1, 1);
        // LABGRD 0 leaves out the grade model; the PHS entries are emptied along with the count,
        // since the phase list is worked out from both.
        a.set_int("LABGRD", 0), a.set_int("NPHASE", 0), a.set_int("PHS", 0, 1), a.set_int("PHS", 0, 2);
        a.set_int("LEVSTEP", c.step);
        ASSERT_EQ(run(a), 0);
        std::vector<std::string> want;
        for (int L : c.levels)
            want.push_back(" Character plot for level " + fortio::fmt_i(L, 4) + " Toe = " +
                           fortio::fmt_f(1000.0 + (L - 1) * 10.0, 8, 1));
        EXPECT_EQ(headings(" Character plot"), want);
        const std::string r = report();
        // No grade model: no cutoff line, every block ore of grade 0 at a
        // cutoff of 0.5 is waste; the legend starts with the explanations.
        EXPECT_EQ(r.find("Ore/Waste limits"), std::string::npos);
        EXPECT_EQ(r.find("Phase   Pit #"), std::string::npos);
        EXPECT_NE(r.find("   1 --\r\n"), std::string::npos);
        EXPECT_NE(r.find("\f\r\n   < > = Air Block\r\n   <+> = Ore outside last phase"), std::string::npos);
    }
}

TEST_F(StgmapTest, AnIllegalDirectionPrintsOnlyTheLegendAndAnIllegalChoiceStopsAtTheFirstLine) {
    make_model();
    ASSERT_EQ(run(answers(4, 1)), 0);
    const std::string r = report();
    EXPECT_EQ(r.find("Character plot"), std::string::npos);
    EXPECT_NE(r.find("\f\r\n Ore/Waste limits defined by AU     cutoff at          0.5000\r\n\r\n Phase   Pit #"),
              std::string::npos);

    fs::remove("STGMAP.FLG");
    // With a legal direction the choice is first met when REFORM codes a line; with direction 4 no
    // line is coded, so the same choice 7 gets as far as the legend and fails in CLEGEND.
    EXPECT_EQ(run(answers(1, 7)), 1);
    EXPECT_FALSE(flagged());
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Illegal choice code in REFORM Subroutine"});
    boxes_.clear();
    EXPECT_EQ(run(answers(4, 7)), 1);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Illegal Choice in Subroutine CLEGEND"});
}

TEST_F(StgmapTest, LinesWiderThanTheFormatAreWrittenWhole) {
    make(600, 1, 1);
    support::write_surface("T200", 600, 1, [](int, int) { return 100.0f; });
    frame::AnswerRecord a = answers(1, 1);
    a.set_int("LABGRD", 0), a.set_int("NPHASE", 0), a.set_int("PHS", 0, 1), a.set_int("PHS", 0, 2);
    // Without a grade model blocks have grade 0, which a cutoff of 0 makes ore: each of the 600
    // prints '+', where the 0.5 of answers() would give '-'.
    a.set_real("ORECUT", 0.0f);
    ASSERT_EQ(run(a), 0);
    const std::string r = report();
    EXPECT_NE(r.find("\r\n   1 " + std::string(600, '+') + "\r\n"), std::string::npos);
    const stgmap::LabelLines labels = stgmap::COLLAB(1, 600);
    for (const std::string& l : labels) EXPECT_NE(r.find("\r\n     " + l.substr(0, 600) + "\r\n"), std::string::npos);
    EXPECT_EQ(labels[0][599], '6');
}

TEST_F(StgmapTest, AnswersTheMapsCannotHoldAreRefusedBeforeTheReportIsTouched) {
    make_model();
    // Called directly, because run() would first write the answer file whose absence is tested.
    EXPECT_EQ(support::run_main("stgmap", {"FL=STGMAP.FLG"}, stgmap::STGMAP), 1);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Answerfile STGMAP.ANS does not exist"});

    struct Case {
        const char* field;
        int index;
        int value;
        const char* message_start;
    };
    const Case cases[] = {
        {"ICOL2", 1, NC + 1, "ERROR: The print window of STGMAP.ANS"},
        {"IROW1", 1, 0, "ERROR: The print window of STGMAP.ANS"},
        {"ILEV1", 1, 4, "ERROR: The print window of STGMAP.ANS"},  // above ILEV2 once ILEV2 is 3
        {"NPHASE", 1, 21, "ERROR: Number of phases 21"},
        {"LEVSTEP", 1, 0, "ERROR: Level interval 0"},
        {"NCODES", 1, 101, "ERROR: Number of codes 101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        boxes_.clear();
        frame::AnswerRecord a = answers(1, 1);
        // Set before the field of the case, so that a case may overwrite it. ILEV1 = 4 alone would
        // be legal with six levels; with ILEV2 at 3 the window is upside down.
        a.set_int("ILEV2", 3);
        a.set_int(c.field, c.value, c.index);
        {
            std::ofstream old("STGMAP.PRN");
            old << "old report";
        }
        EXPECT_EQ(run(a), 1);
        ASSERT_EQ(boxes_.errors().size(), 1u);
        EXPECT_EQ(boxes_.errors()[0].rfind(c.message_start, 0), 0u) << boxes_.errors()[0];
        EXPECT_EQ(report(), "old report");
        EXPECT_FALSE(flagged());
    }
    // A step that the direction does not use is not looked at.
    frame::AnswerRecord a = answers(2, 1);
    a.set_int("LEVSTEP", 0), a.set_int("COLSTEP", -1);
    EXPECT_EQ(run(a), 0);
}

TEST_F(StgmapTest, AMissingSurfaceEndsTheRunAfterTheHeading) {
    make_model();
    // T202 is the surface of pit 2. Its absence comes to light after the report was opened, so
    // unlike with refused answers the heading is already there.
    fs::remove("T202");
    EXPECT_EQ(run(answers(1, 1)), 1);
    EXPECT_FALSE(flagged());
    ASSERT_EQ(boxes_.errors().size(), 1u);
    EXPECT_NE(report().find("RUNTIME TITLE"), std::string::npos);
    EXPECT_EQ(report().find("Character plot"), std::string::npos);
}

// ------------------------------------------------------------ phase model

TEST(StgmapPhases, ThePhaseListAndTheTopographySteps) {
    // List and count are both changed in place: {0, 7} with a count of 5 becomes one phase, 7
    // moved to the front, and a lone 3 with a count of 4 leaves none.
    std::array<std::int32_t, stgmap::kMaxPhases> phs{};
    std::int32_t n = 5;
    phs[0] = 0, phs[1] = 7;
    stgmap::prepare_phases(phs, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(phs[0], 7);
    phs = {}, phs[0] = 3, n = 4;
    stgmap::prepare_phases(phs, n);
    EXPECT_EQ(n, 0);

    struct Case {
        float v, scale, want;
    };
    // A height is held as a whole number of scale steps in the range of 16 bits, cut towards zero:
    // 103.57 / 0.1 gives 1035, -0.05 / 0.1 gives 0 and not -1, and 1.0e6 / 0.01 stops at 32767,
    // which is 327.67.
    for (const Case& c : {Case{103.57f, 0.1f, 1035.0f * 0.1f}, Case{103.57f, 0.01f, 10357.0f * 0.01f},
                          Case{-0.05f, 0.1f, 0.0f}, Case{1.0e6f, 0.01f, 32767.0f * 0.01f},
                          Case{-500.0f, 0.01f, -32768.0f * 0.01f}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(stgmap::quantize_topography(c.v, c.scale), c.want);
    }
    // Missing values and NaN skip that limit and come out far below it, so they cannot be taken
    // for a real low height.
    EXPECT_LT(stgmap::quantize_topography(kMissing, 10.0f), -1.0e30f);
    EXPECT_LT(stgmap::quantize_topography(std::nanf(""), 10.0f), -1.0e30f);
}

TEST(StgmapPhases, AWindowOfAMillionBlocksIsTakenAndOneMoreIsRefusedBeforeAnyFile) {
    support::BoxRecorder boxes;
    support::ProjectFolder folder(support::grid_project(100, 100, 100));
    store::PROJLOAD();
    support::write_surface("T200", 100, 100, [](int c, int) { return static_cast<float>(c) * 10.0f; });
    stgmap::PhaseModel m;
    const std::array<std::int32_t, 20> phs{};
    // 101 x 9901 x 1 are 1,000,001 blocks, one over the limit; the window also passes the 100 x
    // 100 grid, but the block count is what gets reported.
    EXPECT_EQ(m.PHASINIT(phs, 0, stgmap::Window{1, 101, 1, 9901, 1, 1}, 100, 10.0f, 0.1f, true), 1);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Too many phase blocks for this version"});
    EXPECT_FALSE(fortio::channels().is_open(stgmap::kFirstSurfaceChannel));
    boxes.clear();
    ASSERT_EQ(m.PHASINIT(phs, 0, stgmap::Window{1, 100, 1, 100, 1, 100}, 100, 10.0f, 0.1f, true), 0);
    EXPECT_TRUE(boxes.errors().empty());
    // Column c has its topography at 10 c: level m (centre 10 m - 5) is
    // below it up to m = c.
    EXPECT_EQ(m.GETPHASE(1, 3, 3), 'A');
    EXPECT_EQ(m.GETPHASE(1, 3, 4), '@');
    EXPECT_EQ(m.GETPHASE(100, 100, 100), 'A');
    fortio::channels().close_all();
}

TEST(StgmapPhases, GradeIntervalsRockCodesAndOreWasteCoding) {
    support::BoxRecorder boxes;
    stgmap::PhaseModel m;  // no phases: every block is coded
    const std::array<char, 3> pc{'1', '2', '3'};
    const std::array<float, 3> gc{1.0f, 2.0f, 3.0f};
    const stgmap::Coding grades{2, 3, pc, gc, 0.5f};
    const std::vector<float> g{0.4f, 0.7f, 1.0f, 1.5f, 2.0f, 2.01f, 9.0f, kMissing};
    // 0.4 and the missing value print as waste, and 0.7 is ore below the first bound and shows
    // '@'. The bound 2.0 still belongs to '1', 2.01 is '2', and 9.0, above the last bound, takes
    // the last code.
    std::string line(g.size(), 'A');
    const std::vector<float> none(g.size(), 0.0f);
    ASSERT_EQ(m.REFORM(line, g, none, grades, true), 0);
    EXPECT_EQ(line, "-@11123-");

    const std::array<char, 2> rc{'X', 'Y'};
    const std::array<float, 2> codes{12.0f, 7.0f};
    const stgmap::Coding rocks{3, 2, rc, codes, 0.5f};
    const std::vector<float> rg{1, 1, 1, 1, 0};
    // The sign of a rock code is ignored, so -12 and 12 are both 'X'; 5 has no code and gives '?';
    // the last block is rock 12, but grade 0 is under the cutoff and waste wins.
    const std::vector<float> rk{-12, 12, 7, 5, 12};
    line = "@AAAA";
    ASSERT_EQ(m.REFORM(line, rg, rk, rocks, true), 0);
    EXPECT_EQ(line, "XXY?-");
    EXPECT_TRUE(boxes.errors().empty());
}

TEST(StgmapLabels, ColumnNumbersReadDownwards) {
    const stgmap::LabelLines l = stgmap::COLLAB(98, 102);
    EXPECT_EQ(l[0].substr(0, 6), "  111 ");
    EXPECT_EQ(l[1].substr(0, 6), "99000 ");
    EXPECT_EQ(l[2].substr(0, 6), "89012 ");
    EXPECT_EQ(l[0].size(), 2048u);
    // Three lines hold three digits: 1000 needs four, and its column is filled with stars.
    const stgmap::LabelLines big = stgmap::COLLAB(999, 1000);
    EXPECT_EQ(big[0].substr(0, 2), "9*");
    EXPECT_EQ(big[1].substr(0, 2), "9*");
    EXPECT_EQ(big[2].substr(0, 2), "9*");
}

}  // namespace

namespace {

class StgmapAbortTest : public StgmapTest {};

TEST_F(StgmapAbortTest, AConfirmedAbortEndsTheRunAfterTheHeadingAndARefusedOneGoesOn) {
    make_model();
    // Press and answer are queued before the run, which takes them when it looks for events; No
    // lets it go on to the end.
    boxes_.script().press(platform::kCancel);
    boxes_.script().answer(platform::kNo);
    EXPECT_EQ(run(answers(1, 1)), 0);
    EXPECT_TRUE(flagged());

    fs::remove("STGMAP.FLG");
    boxes_.script().press(platform::kCancel);
    boxes_.script().answer(platform::kYes);
    EXPECT_EQ(run(answers(1, 1)), 1);
    EXPECT_FALSE(flagged());
    EXPECT_NE(report().find("RUNTIME TITLE"), std::string::npos);
    EXPECT_EQ(report().find("Character plot"), std::string::npos);
}

}  // namespace
