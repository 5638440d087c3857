// HOLMRK and LTLIST on generated drill-hole databases: the block lookup and
// the values written back, the listing lines, and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "programs/holmrk/holmrk_run.hpp"
#include "programs/ltlist/ltlist_run.hpp"
#include "store/dh_layout.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/dh_builder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

// The grid covers east 1000 to 1040, north 2000 to 2030 and elevation 100 to 110. The hole
// positions below are chosen against these edges, so a change here moves the expected blocks.
constexpr int NC = 4, NR = 3, NL = 2;
constexpr float CS = 10, RS = 10, LS = 5;
constexpr double E0 = 1000, N0 = 2000, Z0 = 100;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// The code tells where it was read: 21 is level 2, column 1, counting from 1. A lookup that picks
// the wrong column or level therefore shows in the stored value. The row matters just for the two
// special blocks.
float rock(int c, int r, int l) {
    if (c == 2 && r == 1 && l == 2) return 0.0f;   // air
    if (c == 3 && r == 1 && l == 2) return -4.0f;  // mined
    return static_cast<float>(10 * l + c);
}
// Column 2 is missing on both levels, so the same AIR hole that meets rock code 0 meets a missing
// grade as well.
float grade(int c, int, int l) { return c == 2 ? kMissing : 1.57f * static_cast<float>(l); }

class BackmarkTest : public ::testing::Test {
protected:
    // Vertical holes collared at the top of the model (elevation 110): an
    // interval 0..5 has its centre in level 2, 5..10 in level 1.
    support::DhDatabase database() {
        // EMPTY has no intervals, so the file holds seven: records 0 and 1 are IN1, 2 is AIR, 3
        // MINED, 4 EDGE0, 5 EAST and 6 WEST. The tests index by these positions. For IN1 the
        // centres lie at depths 2.5 and 7.5, elevations 107.5 and 102.5.
        support::DhDatabase db({"AU", "CU"});
        db.hole("IN1", E0 + 5, N0 + 5, Z0 + 10).interval(0, 5, 1, {0.5f, 0.6f}).interval(5, 10, 2, {0.7f, 0.8f});
        db.hole("AIR", E0 + 15, N0 + 5, Z0 + 10).interval(0, 5, 3, {1, 2});
        db.hole("MINED", E0 + 25, N0 + 5, Z0 + 10).interval(0, 5, 4, {1, 2});
        db.hole("EDGE0", E0 + 0, N0 + 5, Z0 + 10).interval(0, 5, 5, {1, 2});         // local east 0: column 1
        db.hole("EAST", E0 + NC * CS, N0 + 5, Z0 + 10).interval(0, 5, 6, {1, 2});    // NCOL x size: outside
        db.hole("WEST", E0 - 0.01, N0 + 5, Z0 + 10).interval(0, 5, 7, {1, 2});       // just west: outside
        db.hole("EMPTY", E0 + 5, N0 + 25, Z0 + 10);
        return db;
    }
    // The folder is created from the finished project, and the database and model files are
    // written after it. `composites` selects both the counts put into the project and the files
    // written, which have to agree.
    void make(const support::DhDatabase& db, bool composites = false) {
        store::Project p = support::grid_project(NC, NR, NL, CS, RS, LS);
        p.origin_east = E0, p.origin_north = N0, p.origin_elev = Z0;
        p.title = fortio::pad("Back-marking project", 64);
        support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU"});
        composites ? db.apply_composites(p) : db.apply_samples(p);
        folder_ = std::make_unique<support::ProjectFolder>(p);
        composites ? db.write_composites() : db.write_samples();
        // These are the models that exist: rock codes in R200 and the grade of label 1 in G101.
        // Asking for grade label 2 therefore fails for want of a model.
        support::write_model("R200", NC, NR, NL, rock);
        support::write_model("G101", NC, NR, NL, grade);
    }
    // label is the target, 0 for the rock field or the number of a sample label. grade_label is
    // the source, 0 for the rock model or the number of a grade model. fill replaces air or a
    // missing grade, outside is stored where the centre lies in no block.
    frame::AnswerRecord holmrk_answers(int label, int grade_label, float fill = -1, float outside = -999.99f) {
        frame::AnswerRecord r(holmrk::holmrk_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Back-marking test");
        r.set_int("RECLEN", 608);
        r.set_int("IDATA", 1);
        r.set_int("LABEL", label);
        r.set_int("GRADELABEL", grade_label);
        r.set_int("MODELTYPE", 1);
        r.set_real("FILL", fill);
        r.set_real("OUTSIDE", outside);
        return r;
    }
    int holmrk(const frame::AnswerRecord& a, std::vector<std::string> args = {"FL=H.FLG"}) {
        support::write_answer_set("HOLMRK.ANS", {a});
        return support::run_main("holmrk", args, holmrk::HOLMRK);
    }
    // Rock code and labels of every interval, in file order.
    using Rec = support::StoredInterval;
    std::vector<Rec> intervals(const char* file = "SAMP", int nlabels = 2) const {
        return support::read_intervals(file, nlabels);
    }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

TEST_F(BackmarkTest, RockCodesIntoTheRockField) {
    make(database());
    const std::string before = slurp("SAMP");
    ASSERT_EQ(holmrk(holmrk_answers(0, 0, 99, -999.99f)), 0) << testing::PrintToString(boxes_.errors());
    // The outside value is passed as -999.99f and expected back as kMissing, so the two must be
    // the same float.
    const float M = kMissing;
    EXPECT_EQ(intervals(), (std::vector<Rec>{{21, {0.5f, 0.6f}},  // IN1 level 2, column 1
                                             {11, {0.7f, 0.8f}},  // level 1
                                             {99, {1, 2}},        // air: the fill value
                                             {-4, {1, 2}},        // mined: as it is
                                             {21, {1, 2}},        // local east 0: column 1
                                             {M, {1, 2}},         // NCOL x size: outside
                                             {M, {1, 2}}}));      // just west: outside
    // Every other byte kept: only the rock words (offset 12) changed.
    const std::string after = slurp("SAMP");
    // Checked first, because the loop reads `before` at positions counted from `after`.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i % store::dh::interval_recl(2) < 12 || i % store::dh::interval_recl(2) >= 16) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    EXPECT_EQ(slurp("H.FLG"), " HOLMRK.PRN\r\n");
    support::expect_golden("HOLMRK.PRN", "holmrk", "HOLMRK_rock.PRN");
}

// Label 2 is the target and grade model 1 the source, so a mix-up of the two numbers would change
// v[0] instead of v[1]. Fill -5 and outside -7 differ, which shows which of the two rules set a
// value.
TEST_F(BackmarkTest, GradesIntoALabel) {
    make(database());
    ASSERT_EQ(holmrk(holmrk_answers(2, 1, -5, -7)), 0) << testing::PrintToString(boxes_.errors());
    const std::vector<Rec> got = intervals();
    EXPECT_FLOAT_EQ(got[0].v[1], 1.57f * 2);  // column 1, level 2
    EXPECT_FLOAT_EQ(got[1].v[1], 1.57f);
    EXPECT_EQ(got[2].v[1], -5.0f);            // column 2 is missing: the fill value
    EXPECT_EQ(got[5].v[1], -7.0f);            // outside
    EXPECT_EQ(got[0].rock, 1.0f);             // the rock field untouched
    EXPECT_EQ(got[0].v[0], 0.5f);             // and the other label
    EXPECT_NE(slurp("HOLMRK.PRN").find(" If 3-D Grade Model value is missing, value is set to      -5.00"),
              std::string::npos);
}

TEST_F(BackmarkTest, RefusalsAndFailuresWriteNothing) {
    const support::DhDatabase db = database();
    make(db);
    const std::string before = slurp("SAMP");
    struct Case {
        const char* what;
        std::function<void(frame::AnswerRecord&)> set;
        std::string box;
    } cases[] = {
        {"record length", [](frame::AnswerRecord& a) { a.set_int("RECLEN", 600); },
         "ERROR: Answerfile size error HOLMRK.ANS     "},
        {"label 3 of 2", [](frame::AnswerRecord& a) { a.set_int("LABEL", 3); },
         "ERROR: Label 3 in HOLMRK.ANS is not 0 or a label of the samples (1 to 2)"},
        {"grade 100", [](frame::AnswerRecord& a) { a.set_int("GRADELABEL", 100); },
         "ERROR: Grade label 100 in HOLMRK.ANS is not 0 to 99"},
        {"no model", [](frame::AnswerRecord& a) { a.set_int("GRADELABEL", 2); }, ""},
    };
    // Each case spoils one field of an answer record that is otherwise valid. The flag file is
    // removed first so that one from an earlier run cannot be mistaken for this run's. An empty
    // box text means that one error must be shown but its wording is left open.
    for (const auto& k : cases) {
        frame::AnswerRecord a = holmrk_answers(1, 0);
        k.set(a);
        boxes_.clear();
        fs::remove("H.FLG");
        EXPECT_EQ(holmrk(a), 1) << k.what;
        EXPECT_FALSE(fs::exists("H.FLG")) << k.what;
        ASSERT_EQ(boxes_.errors().size(), 1u) << k.what;
        if (!k.box.empty()) {
            EXPECT_EQ(fortio::rtrim(boxes_.errors()[0]), fortio::rtrim(k.box)) << k.what;
        }
        EXPECT_EQ(slurp("SAMP"), before) << k.what;
    }
    // Composites asked for (any data choice but 1) and absent.
    frame::AnswerRecord a = holmrk_answers(1, 0);
    // The project has samples but no composites. This ends with an information box where the cases
    // above give an error, and the header file CHED must not be created on the way.
    a.set_int("IDATA", 3);
    boxes_.clear();
    EXPECT_EQ(holmrk(a), 1);
    EXPECT_EQ(boxes_.infos().size(), 1u);
    EXPECT_FALSE(fs::exists("CHED"));

    // An abort after the first hole: that hole stays updated, no flag file.
    boxes_.clear();
    // The press and the answer are queued before the run, which uses them while it works. IN1 is
    // then already stored as 21, while AIR, the next hole, still has its 3 and not the fill value
    // 99.
    boxes_.script().press(2, 1);
    boxes_.script().answer(6);
    EXPECT_EQ(holmrk(holmrk_answers(0, 0, 99)), 1);
    EXPECT_FALSE(fs::exists("H.FLG"));
    const std::vector<Rec> got = intervals();
    EXPECT_EQ(got[0].rock, 21.0f);
    EXPECT_EQ(got[2].rock, 3.0f);
}

// The report says what would have been written: the flag names it, and the
// exit status says the run did not complete.
TEST_F(BackmarkTest, NoHolesIsAnError) {
    make(support::DhDatabase({"AU", "CU"}));
    // Comes after make, which writes the sample files itself and would otherwise replace these.
    support::write_bytes("SHED", 32), support::write_bytes("SAMP", 24);
    EXPECT_EQ(holmrk(holmrk_answers(1, 0)), 1);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: No Drillholes Exist"}));
    EXPECT_EQ(slurp("H.FLG"), " HOLMRK.PRN\r\n");
}

// ------------------------------------------------------------ LTLIST

TEST(Numfmt24, WholeNumbersFixedPointAndLeftJustified) {
    // The string is kept from call to call on purpose: the last call, with 12 decimals, must leave
    // the "3" of the call before it. Decimals 0 keep the point ("14."), while -1 rounds to a whole
    // number without one, so 2.5 gives 3 and -999.99 gives -1000.
    std::string t;
    ltlist::NUMFMT24(t, 12.25, 2);
    EXPECT_EQ(t, fortio::pad("12.25", 24));
    ltlist::NUMFMT24(t, 14, 0);
    EXPECT_EQ(t, fortio::pad("14.", 24));
    ltlist::NUMFMT24(t, -999.99, -1);
    EXPECT_EQ(t, fortio::pad("-1000", 24));
    ltlist::NUMFMT24(t, 2.5, -1);
    EXPECT_EQ(t, fortio::pad("3", 24));
    ltlist::NUMFMT24(t, 7, 12);  // decimals it does not know: as it was
    EXPECT_EQ(t, fortio::pad("3", 24));
}

// Takes over the grid, the box recorder and make() from the back-marking fixture and adds a
// database and answers suited to listings.
class ListingTest : public BackmarkTest {
protected:
    support::DhDatabase listing_db() {
        // Rock codes run 7, 7, 5, 7, missing and label 2 runs 3, 3, 4, 4, 4, so joining gives four
        // groups by rock code but two by label 2. The 7 at 18-20 stays apart from the first two,
        // since neighbours alone are joined. FAR lies at 100000 to overflow the fixed columns.
        support::DhDatabase db({"AU", "ZONE"});
        db.hole("DH-0000000A", E0 + 5, N0 + 5, Z0 + 10)
            .interval(12.25f, 14, 7, {0.1f, 3})
            .interval(14, 16, 7, {0.2f, 3})
            .interval(16, 18, 5, {0.3f, 4})
            .interval(18, 20, 7, {0.4f, 4})
            .interval(20, 22, kMissing, {0.5f, 4});
        db.hole("NONE", E0 + 5, N0 + 15, Z0 + 10);
        db.hole("FAR", E0 + 5, N0 + 25, Z0 + 10).interval(100000, 100001, 2, {0.6f, 1});
        return db;
    }
    // style 0 lists in fixed columns, 1 with commas and 2 with tabs. join 1 merges neighbouring
    // intervals of equal code, 0 lists them singly. rock_label 0 takes the code from the rock
    // field, otherwise from that label. The &LIST.PRN& in the name asks for a copy of a report.
    frame::AnswerRecord ltlist_answers(int style, int ndec, int join = 1, int rock_label = 0) {
        frame::AnswerRecord r(ltlist::ltlist_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Listing &LIST.PRN&");
        r.set_int("RECLEN", 1912);
        r.set_int("IDATA", 1);
        r.set_text("OUTFILE", "ROCKS.TXT");
        r.set_int("JOIN", join), r.set_int("DELIM", style), r.set_int("NDEC", ndec), r.set_int("ROCKLABEL", rock_label);
        return r;
    }
    int ltlist(const frame::AnswerRecord& a) {
        support::write_answer_set("LTLIST.ANS", {a});
        return support::run_main("ltlist", {"FL=L.FLG"}, ltlist::LTLIST);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(slurp("ROCKS.TXT"));
        // getline splits at the line feed; the last character left, the carriage return, is cut
        // off here. Trailing blanks stay, so the padding to 128 is compared too.
        for (std::string l; std::getline(in, l);) out.push_back(l.substr(0, l.size() - 1));
        return out;
    }
};

TEST_F(ListingTest, LinesOfEachStyle) {
    make(listing_db());
    auto pad = [](const std::string& s) { return fortio::pad(s, 128); };
    const std::string end = pad("\"***\",\"END OF HOLE\",\"***\"");
    // DH-0000000A gives four joined groups. The hole without intervals still gets its name and its
    // end line, which makes 11 lines in all.
    ASSERT_EQ(ltlist(ltlist_answers(1, 2)), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_EQ(lines(), (std::vector<std::string>{"\"DH-0000000A\"", pad("12.25,16.00,7"), pad("16.00,18.00,5"),
                                                 pad("18.00,20.00,7"), pad("20.00,22.00,-1000"), end, "\"NONE\"", end,
                                                 "\"FAR\"", pad("100000.00,100001.00,2"), end}));
    EXPECT_EQ(slurp("L.FLG"), " LTLIST.PRN\r\n");

    ASSERT_EQ(ltlist(ltlist_answers(2, 2, 0)), 0);  // tabs, every interval
    std::vector<std::string> t = lines();
    EXPECT_EQ(t[1], pad("12.25\t14.00\t7"));
    EXPECT_EQ(t[2], pad("14.00\t16.00\t7"));
    EXPECT_EQ(t[6], pad("\"***\"\t\"END OF HOLE\"\t\"***\""));

    // The second group, 16 to 22, runs across a change of rock code and a missing one, because
    // label 2 alone decides what is joined.
    ASSERT_EQ(ltlist(ltlist_answers(1, 0, 1, 2)), 0);  // grouped by label 2
    t = lines();
    EXPECT_EQ(t[1], pad("12.,16.,3"));
    EXPECT_EQ(t[2], pad("16.,22.,4"));

    ASSERT_EQ(ltlist(ltlist_answers(0, 0)), 0);  // fixed columns
    t = lines();
    EXPECT_EQ(t[0], "DH-0000000A ");
    EXPECT_EQ(t[1], "       12.       16.        7.");
    EXPECT_EQ(t[4], "       20.       22.    -1000.");
    EXPECT_EQ(t[5], "  * * * * * END OF HOLE * * * * * *");

    ASSERT_EQ(ltlist(ltlist_answers(0, 5)), 0);
    t = lines();
    EXPECT_EQ(t[9].substr(0, 20), std::string(20, '*'));  // 100000 with 5 decimals fits no 10 columns

    ASSERT_EQ(ltlist(ltlist_answers(0, 6)), 0);  // no interval lines in fixed columns
    // What remains is a name and an end line for each of the three holes.
    EXPECT_EQ(lines().size(), 6u);
    EXPECT_TRUE(fs::exists("LIST.PRN") == false);  // LTLIST writes no report to copy
}

TEST_F(ListingTest, FailuresEndWithoutTheFlag) {
    make(listing_db());
    struct Case {
        std::function<void(frame::AnswerRecord&)> set;
        std::string box;
    } cases[] = {
        {[](frame::AnswerRecord& a) { a.set_int("RECLEN", 1900); }, "ERROR: Answerfile size error LTLIST.ANS"},
        {[](frame::AnswerRecord& a) { a.set_int("IDATA", 3); },
         "ERROR: Data kind 3 in LTLIST.ANS must be 1 (samples) or 2 (composites)"},
        {[](frame::AnswerRecord& a) { a.set_int("NDEC", 10); }, "ERROR: Decimals 10 in LTLIST.ANS must be -1 to 9"},
    };
    for (const auto& k : cases) {
        frame::AnswerRecord a = ltlist_answers(1, 2);
        k.set(a);
        boxes_.clear();
        fs::remove("L.FLG");
        EXPECT_EQ(ltlist(a), 1) << k.box;
        EXPECT_FALSE(fs::exists("L.FLG"));
        ASSERT_EQ(boxes_.errors().size(), 1u) << k.box;
        EXPECT_EQ(fortio::rtrim(boxes_.errors()[0]), k.box);
    }
    // Composites that do not exist: the old listing stays.
    std::ofstream("ROCKS.TXT") << "old listing\n";
    frame::AnswerRecord a = ltlist_answers(1, 2);
    a.set_int("IDATA", 2);
    store::Project p = store::project();
    // The project now claims three composite holes, but no composite files were written. The run
    // must fail before it replaces ROCKS.TXT, so the old text has to survive.
    p.composite_holes = 3;
    support::write_project(p);
    boxes_.clear();
    EXPECT_EQ(ltlist(a), 1);
    EXPECT_EQ(slurp("ROCKS.TXT"), "old listing\n");

    // An abort at the second hole: the first stays in the file.
    boxes_.clear();
    // The six lines are the complete first hole: its name, four joined groups and the end line.
    // Nothing of NONE, not even its name, may have been written.
    boxes_.script().press(2, 1);
    boxes_.script().answer(6);
    EXPECT_EQ(ltlist(ltlist_answers(1, 2)), 1);
    EXPECT_FALSE(fs::exists("L.FLG"));
    EXPECT_EQ(lines().size(), 6u);
}

}  // namespace
