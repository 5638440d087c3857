// The cross-validation job on a presort that lists no source for any point:
// NBRPTS with universal kriging and a U.K. window of 0 on holes whose U.K.
// values all differ, then XVALD, both as built programs. Each completes,
// says why in its report and log, and ends with the exit status 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"
#include "programs/nbrpts/nbrpts_run.hpp"
#include "programs/xvald/xvald_answers.hpp"
#include "programs/xvald/xvald_run.hpp"
#include "support/answers_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/presort_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "xvald_fixture.hpp"

namespace fs = std::filesystem;

namespace {

// Four vertical holes 20 m apart with one composite each: AU, and the U.K.
// label UK that differs from hole to hole.
void uk_project() {
    store::Project p = support::grade_project(10, 10, 10);
    p.origin_east = 1000;
    p.origin_north = 2000;
    support::DhDatabase db{{"AU", "UK"}};
    for (int k = 0; k < 4; ++k)
        db.hole("DH" + std::to_string(k + 1), 1010.0 + 20.0 * k, 2010, 100)
            .interval(0, 10, 1, {1.0f + static_cast<float>(k), 0.5f * static_cast<float>(k)});
    db.apply_composites(p);
    support::write_project(p);
    store::PROJLOAD();
    db.write_composites();
}

void write_answers() {
    nbrpts::Answers a;
    a.ANSNAME = fortio::pad("U.K. presort", 64);
    a.RANGE = 100;
    a.ITSORT = 4;
    a.INPUTLABEL = 1;
    a.IOPT = 1;
    a.ISECTPT = 5;
    a.IC1 = a.IR1 = a.IL1 = 1;
    a.IC2 = a.IR2 = a.IL2 = 999;
    a.MAXPTHOLE = 5;
    a.TILTTYPE = 1;
    a.UKRIGE = 1;
    a.NUMUKLAB = 1;
    a.UKLABNUM = 2;
    a.UKSLIM = 0;
    frame::AnswerRecord n(nbrpts::answer_table());
    nbrpts::write_answers(a, n);
    support::write_answer_set(nbrpts::kAnswerFile, {n});

    frame::AnswerRecord x = xvald_test::kriging_answers(100.0f);
    x.set_int("NUMUKLAB", 1);
    x.set_int("UKLABNUM", 2);
    support::write_answer_set(xvald::kAnswerFile, {x});
}

bool has_line(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

}  // namespace

TEST(EmptyPresort, UniversalKrigingWindowOfZero) {
    support::ScratchDir dir;
    uk_project();
    write_answers();

    auto r = support::run_process(support::bin("nbrpts"), {"BO=RUN.LOG", "FL=NBRPTS.FLG"}, dir.path());
    EXPECT_EQ(r.status, nbrpts::kNoNeighbours) << r.err;
    EXPECT_TRUE(fs::exists("NBRPTS.FLG"));
    EXPECT_EQ(support::read_stream("NBRPTS401S.DAT"), (std::vector<std::int32_t>{0, 0, 0, 0, -2}));
    const std::string why =
        "WARNING: NBRPTS wrote no neighbour lists: no source lies within UKSLIM = 0 of a target's U.K. value";
    EXPECT_TRUE(has_line(support::read_lines("NBRPTS.PRN"), " " + why));
    EXPECT_TRUE(has_line(support::read_lines("RUN.LOG"), " " + why));

    r = support::run_process(support::bin("xvald"), {"BO=RUN.LOG", "FL=XVALD.FLG"}, dir.path());
    EXPECT_EQ(r.status, xvald::kNoNeighbours) << r.err;
    EXPECT_TRUE(fs::exists("XVALD.FLG"));
    const std::string none =
        "WARNING: XVALD estimated no point: the presort NBRPTS401S.DAT gives no point a neighbour to estimate it from";
    const auto rep = support::read_lines("XVALD.PRN");
    EXPECT_TRUE(has_line(rep, " " + none));
    EXPECT_EQ(rep.back(), "  NOT ENOUGH DATA FOUND TO RUN STATS");
    const auto log = support::read_lines("RUN.LOG");
    EXPECT_TRUE(has_line(log, " " + none));
    // Nothing per point: no box of the kriging system.
    for (const auto& l : log) EXPECT_EQ(l.find("SINGULAR"), std::string::npos) << l;
    EXPECT_EQ(fortio::read_all_text("XVALD.PTS"), "");
}
