// The report heading as a program writes it: frmtest in a project folder of
// a non-default project, with the clock fixed at 2012-07-08 15:07.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frmtest.hpp"
#include "support/answers_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

// Runs frmtest as a process on a hand-built project and compares the start of its report byte for
// byte with a stored golden heading. fixture_project supplies the project, which the test writes
// next to an answer set before the run, since the process finds its input as files in the scratch
// folder. The golden depends on these values and on the fixed clock, so changing either means a
// new golden.
store::Project fixture_project() {
    store::Project p = support::grid_project(250, 180, 36, 10, 10, 5);
    p.title = fortio::pad("Frame test project, pit 3 area", 64);
    p.origin_east = 1000;
    p.origin_north = 25000.125;
    p.origin_elev = 1150;
    p.rotation = -15.25f;
    p.unit = "METERS";
    support::set_labels(p.LABSNAM, p.n_sample_labels, {"CU", "MO", "AU"});
    // The labels run from COMP1 to COMP12, and the last one fills its 6 characters exactly.
    p.n_composite_labels = 12;
    for (int i = 0; i < 12; ++i)
        p.LABCNAM[static_cast<std::size_t>(i)] = fortio::pad("COMP" + std::to_string(i + 1), 6);
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"CUK", "MOK"});
    p.grade_texts[0] = fortio::pad("Copper, ordinary kriging", 64);
    p.grade_texts[1] = fortio::pad("Molybdenum, inverse distance", 64);
    p.sample_holes = 42;
    p.composite_holes = 7;
    p.sample_assays = 3456;
    p.composite_assays = 789;
    return p;
}

TEST(FrmtestHeading, MatchesTheGolden) {
    support::ScratchDir dir;
    support::write_project(fixture_project(), dir.path());
    frame::AnswerRecord r(frmtest::frmtest_answers());
    r.set_text("ANSNAME", "Heading test &HEADCOPY&");
    r.set_int("NLEVS", 1);
    support::write_answer_set(dir.path() / "FRMTEST.ANS", {r});

    ::setenv("SOURCE_DATE_EPOCH", "1341760020", 1);
    auto res = support::run_process(support::bin("frmtest"), {"TF=NONE", "BO=run.log"}, dir.path());
    ASSERT_EQ(res.status, 0) << res.err;
    const std::string report = fortio::read_all_text(dir.file("FRMTEST.PRN"));
    // the heading ends with the first page line and its empty line
    const std::size_t page = report.find("Page       1\r\n\r\n");
    ASSERT_NE(page, std::string::npos) << report;
    // The searched text is 12 characters of page line plus two line ends of 2, so 16 in all; the
    // body of the report starts right after it.
    const std::string heading = report.substr(0, page + 16);
    const std::string want = fortio::read_all_text(std::string(STRATIVA_SOURCE_DIR) +
                                                   "/tests/frame/golden/FRMTEST_heading.PRN");
    EXPECT_EQ(heading, want);
    EXPECT_EQ(report.substr(page + 16, 13), " FRAME TEST\r\n");
}

}  // namespace
