// THKKR end to end: the grid rules, the report, the checks of the stream
// against the points, the failures; and the whole chain ACCUMH, ROWBN,
// THKKR run as programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "programs/accumh/accumh_run.hpp"
#include "programs/rowbn/rowbn_run.hpp"
#include "programs/thkkr/thkkr_run.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/dh_builder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/points2d_builder.hpp"
#include "support/presort_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;
using support::Point2d;

// Runs THKKR on small generated project folders and checks the GT20 grid, the THKKR.PRN report,
// the error boxes and the flag file it leaves. A fixture test builds a fresh folder, writes the
// points to ROWBN.TMP and the sort stream to ROWBN.DAT, sometimes adds an older GT20, and then
// calls the program in process with an answer set made from a few settings. The order matters,
// because files are named relative to the current folder and an existing GT20 is input as well as
// output. The last test instead starts ACCUMH, ROWBN and THKKR as separate processes in one
// folder, so that each works on what the one before it left there.
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// Logical stream values: the pieces in order, `n` markers -1 for each
// negative piece -n.
std::vector<std::int32_t> logical(std::initializer_list<std::vector<std::int32_t>> pieces) {
    std::vector<std::int32_t> out;
    for (const auto& p : pieces) {
        // Only a piece of one value below -2 is expanded: {-5} gives five markers -1. A lone -2 is
        // the end mark of the stream and is copied as it stands, so two markers in a row have to
        // be written out, as in {1, 3, -1, -1, -2}. Longer pieces are copied unchanged, whatever
        // their signs.
        if (p.size() == 1 && p[0] < -2) {
            out.insert(out.end(), static_cast<std::size_t>(-p[0]), -1);
        } else {
            out.insert(out.end(), p.begin(), p.end());
        }
    }
    return out;
}

// The answers that the tests vary; answers() fixes the rest. The defaults give inverse distance
// weighting that accepts a single point and keeps the old value of nodes not searched. INTERPL 1
// is kriging, and ax1 is the first axis length of anisotropy set 1.
struct Settings {
    int interpl = 0, iacc = 0, ireset = 0, minpt = 1;
    float power = 2, nugget = 0.2f;
    int numanis = 0;
    float ax1 = 1;
};

// Twelve nodes on one level, so a valid stream has the level number 1, then exactly twelve node
// entries, then -2. An entry is -1 for a node not searched, 0 for one searched without finding a
// point, or a count followed by that many point numbers, counted from 1.
class ThkkrTest : public ::testing::Test {
protected:
    static constexpr int NC = 4, NR = 3;
    static constexpr float XS = 10, YS = 10;

    void make(std::int32_t type = 8) {
        store::Project p = support::grid_project(NC, NR, 1, XS, YS, 5);
        p.ITYPE = type;
        p.rotation = 15;
        p.title = fortio::pad("Grade-thickness project", 64);
        // The old folder has to be destroyed before the new one is built. Assigning straight from
        // make_unique would construct the new folder first and destroy the old one after it. Tests
        // that call make() in a loop depend on this order.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }
    frame::AnswerRecord answers(const Settings& s) {
        frame::AnswerRecord r(thkkr::thkkr_answers());
        r.set_pointer(1);
        // The name between the ampersands asks for a copy of the report; GridRules finds COPY.PRN
        // equal to THKKR.PRN.
        r.set_text("ANSNAME", "Grade-thickness grid &COPY.PRN&");
        r.set_text("RUNTITLE", "Grade-thickness estimation");
        r.set_int("INTERPL", s.interpl);
        r.set_real("POWER", s.power);
        r.set_int("NUMVGMS", 2);
        r.set_int("NUMANIS", s.numanis);
        // In these calls the value comes first and the index after it, so VMODEL is 1 for
        // structure 1 and 3 for structure 2.
        r.set_int("ANISO", 1, 1), r.set_int("ANISO", 1, 2);
        r.set_int("VMODEL", 1, 1), r.set_int("VMODEL", 3, 2);
        r.set_real("SILL", 0.8f, 1), r.set_real("SILL", 0.4f, 2);
        r.set_real("RANGE", 60, 1), r.set_real("RANGE", 25, 2);
        r.set_real("NUGGET", s.nugget);
        r.set_real("AROT", 40, 1), r.set_real("AROT", 0, 2), r.set_real("AROT", 0, 3);
        r.set_real("AX", s.ax1, 1, 1), r.set_real("AX", 1, 2, 1), r.set_real("AX", 1, 3, 1);
        r.set_int("IRESET", s.ireset);
        r.set_int("IACC", s.iacc);
        r.set_int("MINPT", s.minpt);
        return r;
    }
    // Overwrites THKKR.ANS on every call but leaves the points, the stream and GT20 alone, so a
    // second run in the same folder starts from the grid that the first one wrote.
    int run(const Settings& s, const thkkr::Options& opt = {}) {
        support::write_answer_set("THKKR.ANS", {answers(s)});
        return run_only(opt);
    }
    // Uses whatever THKKR.ANS is in the folder, or none, which lets Failures test a run without an
    // answer set.
    int run_only(const thkkr::Options& opt = {}) {
        return support::run_main("thkkr", {"FL=K.FLG"},
                                 [&](int argc, char** argv) { return thkkr::THKKR(argc, argv, opt); });
    }
    // Points 1 to 3 and the stream: row 1 (estimated, not searched, empty,
    // negative), row 2 not searched, row 3 one node.
    void standard_inputs() {
        support::write_points2d("ROWBN.TMP", {{15, 5, 6}, {35, 5, -0.5f}, {25, 25, 3}});
        // Counted out: four entries for row 1, five markers for the whole of row 2 and node (1,
        // 3), then point 3 for node (2, 3) and two markers, twelve in all. Each estimated node
        // lists a single point, so inverse distance returns that point's value at any distance: 6,
        // -0.5 and 3.
        support::write_sort_stream("ROWBN.DAT", logical({{1, 1, 1, -1, 0, 1, 2}, {-5}, {1, 3, -1, -1, -2}}));
    }
    // Takes column before row, while the report prints level, row, column: gt(4, 1) is the node
    // reported as "1 1 4".
    float gt(int c, int r) const { return support::model_value("GT20", NC, NR, c, r); }

    std::unique_ptr<support::ProjectFolder> folder_;
    // Boxes accumulate over the life of the fixture, so a test that runs the program several times
    // clears them before each comparison.
    support::BoxRecorder boxes_;
    // The golden reports and the comparison between thread counts need text that does not change
    // with the time of the run, hence a fake clock for as long as the fixture lives.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

TEST_F(ThkkrTest, GridRules) {
    make();
    standard_inputs();
    // An older grid of two rows only: row 3 reads as missing.
    support::write_constant("GT20", NC, 2, 1, 5);
    ASSERT_EQ(run(Settings{}), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_FLOAT_EQ(gt(1, 1), 6);        // the sample at the centre
    EXPECT_FLOAT_EQ(gt(2, 1), 5);        // not searched: kept
    EXPECT_FLOAT_EQ(gt(3, 1), kMissing);  // searched, empty
    EXPECT_FLOAT_EQ(gt(4, 1), 0);        // -0.5 becomes 0
    for (int c = 1; c <= NC; ++c) EXPECT_FLOAT_EQ(gt(c, 2), 5);
    EXPECT_FLOAT_EQ(gt(1, 3), kMissing);
    EXPECT_FLOAT_EQ(gt(2, 3), 3);
    EXPECT_FLOAT_EQ(gt(3, 3), kMissing);
    const std::string prn = slurp("THKKR.PRN");
    EXPECT_NE(prn.find("\r\n  NEGATIVE KRIGED VALUE AT LEVEL,ROW,COL 1 1 4\r\n"), std::string::npos);
    // Node (3, 1) was searched but is empty; its missing value must not be reported as a negative
    // estimate.
    EXPECT_EQ(prn.find("NEGATIVE KRIGED VALUE AT LEVEL,ROW,COL 1 1 3"), std::string::npos);
    EXPECT_EQ(slurp("K.FLG"), " THKKR.PRN\r\n");
    EXPECT_EQ(slurp("COPY.PRN"), prn);

    // IRESET 1: every node outside the searched ones ends missing.
    Settings s;
    // GT20 now holds the first run's result, with 5 at (2, 1) and along row 2. Those values must
    // be wiped rather than carried over, while (1, 1) is estimated again.
    s.ireset = 1;
    ASSERT_EQ(run(s), 0);
    EXPECT_FLOAT_EQ(gt(2, 1), kMissing);
    for (int c = 1; c <= NC; ++c) EXPECT_FLOAT_EQ(gt(c, 2), kMissing);
    EXPECT_FLOAT_EQ(gt(1, 1), 6);
}

TEST_F(ThkkrTest, AnOldGridOfAnotherSize) {
    const std::string size_box = " ERROR: The file size for GT20 is zero, or not\r"
                                 " compatible with the current project limits.  This is\r"
                                 " a fatal error, and the program will now terminate.\r"
                                 " Check your input choices and be sure you have selected\r"
                                 " the correct label and file type.";
    struct Case {
        const char* what;
        std::function<void()> write;
        bool refused;
    };
    // A row is 4 values of 4 bytes, 16 bytes, and the full grid is 48. The refused files have 64,
    // 40 and 20 bytes: too long, or not a whole number of rows. The accepted one has 16, a single
    // whole row.
    const std::vector<Case> cases{
        {"one row more", [] { support::write_constant("GT20", NC, NR + 1, 1, 5); }, true},
        {"half a row short", [] { support::write_bytes("GT20", NC * NR * 4 - 8); }, true},
        {"one row and a word", [] { support::write_bytes("GT20", NC * 4 + 4); }, true},
        {"one row", [] { support::write_constant("GT20", NC, 1, 1, 5); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make();
        standard_inputs();
        c.write();
        const std::string before = slurp("GT20");
        boxes_.clear();
        if (c.refused) {
            EXPECT_EQ(run(Settings{}), 1);
            EXPECT_EQ(boxes_.errors(), std::vector<std::string>{size_box});
            // Comparing inside EXPECT_TRUE keeps the binary bytes of the grid out of the failure
            // message, which EXPECT_EQ would print.
            EXPECT_TRUE(slurp("GT20") == before) << "GT20 changed";
            EXPECT_FALSE(fs::exists("K.FLG"));
            continue;
        }
        // The rows the file lacks read as missing: row 2, of which no node
        // was searched, is missing too, and the grid has its whole size.
        ASSERT_EQ(run(Settings{}), 0) << testing::PrintToString(boxes_.errors());
        EXPECT_EQ(fs::file_size("GT20"), static_cast<std::uintmax_t>(NC * NR * 4));
        EXPECT_FLOAT_EQ(gt(1, 1), 6);
        EXPECT_FLOAT_EQ(gt(2, 1), 5);
        for (int col = 1; col <= NC; ++col) EXPECT_FLOAT_EQ(gt(col, 2), kMissing) << col;
        EXPECT_FLOAT_EQ(gt(2, 3), 3);
        EXPECT_FLOAT_EQ(gt(1, 3), kMissing);
    }
}

TEST_F(ThkkrTest, Reports) {
    struct Case {
        const char* golden;
        Settings s;
    };
    Settings idw;
    idw.iacc = 2, idw.power = 2.5f, idw.minpt = 1;
    Settings kr;
    kr.interpl = 1, kr.ireset = 1, kr.numanis = 1, kr.ax1 = 30;
    Settings two;
    two.interpl = 2;
    for (const Case& c : {Case{"THKKR_idw_iacc2.PRN", idw}, Case{"THKKR_kriging_reset.PRN", kr},
                          Case{"THKKR_interpl2.PRN", two}}) {
        SCOPED_TRACE(c.golden);
        make();
        standard_inputs();
        ASSERT_EQ(run(c.s), 0) << testing::PrintToString(boxes_.errors());
        support::expect_golden("THKKR.PRN", "thkkr", c.golden);
    }
}

TEST_F(ThkkrTest, SingularSystemGivesTwoBoxesAndTheRunGoesOn) {
    make();
    // Points 1 and 2 share a position, and with nugget 0 they give the kriging matrix two equal
    // rows, so it cannot be inverted. Node (1, 1) lists just these two. It must end missing while
    // the run itself still succeeds and writes its flag.
    support::write_points2d("ROWBN.TMP", {{12, 6, 2}, {12, 6, 3}, {25, 25, 4}});
    support::write_sort_stream("ROWBN.DAT", logical({{1, 2, 1, 2}, {-11}, {-2}}));
    Settings s;
    s.interpl = 1, s.nugget = 0;
    ASSERT_EQ(run(s), 0);
    EXPECT_EQ(boxes_.errors(),
              (std::vector<std::string>{"SINGULAR Matrix Error.  Try non-zero nugget", "ERROR in Matrix Inversion"}));
    EXPECT_FLOAT_EQ(gt(1, 1), kMissing);
    EXPECT_TRUE(fs::exists("K.FLG"));
}

TEST_F(ThkkrTest, MoreThan32UsablePoints) {
    make();
    std::vector<Point2d> pts;
    std::vector<std::int32_t> stream{1, 40};
    // All forty points have the value 1, so the estimate is 1 whichever 32 are used; the warning
    // in the report is what shows the cut. The stream reads level 1, count 40, the numbers 1 to
    // 40, then eleven markers for the other nodes.
    for (int i = 0; i < 40; ++i) pts.push_back({1.0f + i, 3, 1}), stream.push_back(i + 1);
    stream.insert(stream.end(), 11, -1);
    stream.push_back(-2);
    support::write_points2d("ROWBN.TMP", pts);
    support::write_sort_stream("ROWBN.DAT", stream);
    ASSERT_EQ(run(Settings{}), 0);
    EXPECT_NE(slurp("THKKR.PRN").find(
                  " WARNING: 1 nodes were listed with more than 32 usable points; the first 32 of each were used.\r\n"),
              std::string::npos);
    EXPECT_FLOAT_EQ(gt(1, 1), 1);
}

TEST_F(ThkkrTest, PointLimit) {
    make();
    standard_inputs();
    support::write_constant("GT20", NC, NR, 1, 5);
    const std::string before = slurp("GT20");
    thkkr::Options o;
    // Three points with a limit of 3 must pass: the limit is inclusive.
    o.MAXP = 3;
    ASSERT_EQ(run(Settings{}, o), 0);
    o.MAXP = 2;
    // The successful run changed GT20, so the constant grid is put back to match the bytes saved
    // in before. IRESET 1 on the refused run then shows that no node is reset before the point
    // count has been checked.
    support::write_constant("GT20", NC, NR, 1, 5);
    Settings s;
    s.ireset = 1;
    EXPECT_EQ(run(s, o), 1);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"Number of points exceeds MAXP"});
    EXPECT_EQ(slurp("GT20"), before);
    // The successful run left a K.FLG in this same folder, so it must be gone after the refused
    // one.
    EXPECT_FALSE(fs::exists("K.FLG"));
}

TEST_F(ThkkrTest, Failures) {
    const std::string kMismatch = "ERROR: Sort file ROWBN.DAT does not match ROWBN.TMP";
    // Cases that leave out the last two members get project type 8 and a written answer set. set
    // runs after the standard inputs are in place, so it can remove or replace a file as well as
    // alter the settings.
    struct Case {
        const char* what;
        std::function<void(Settings&)> set;
        std::vector<std::string> boxes;
        std::int32_t type = 8;
        bool answers = true;
    };
    auto stream = [](std::vector<std::int32_t> v) { return [v](Settings&) { support::write_sort_stream("ROWBN.DAT", v); }; };
    const std::vector<Case> cases{
        {"project type", [](Settings&) {}, {"ERROR: Itype must be Grade Thickness"}, 5},
        {"answer set", [](Settings&) {}, {"ERROR: Answerfile THKKR.ANS does not exist"}, 8, false},
        {"point file", [](Settings&) { fs::remove("ROWBN.TMP"); }, {"ERROR: Data file ROWBN.TMP does not exist"}},
        {"stream", [](Settings&) { fs::remove("ROWBN.DAT"); },
         {"ERROR: S/R Buffinit cannot open ROWBN.DAT      ", "ERROR: Sort pointer file unavailable in THKKR."}},
        {"level number", stream(logical({{2}, {-12}, {-2}})), {kMismatch}},
        {"point number", stream(logical({{1, 1, 4}, {-11}, {-2}})), {kMismatch}},
        {"end mark before the last node", stream(logical({{1}, {-11}, {-2}})), {kMismatch}},
        {"a node too many", stream(logical({{1}, {-13}, {-2}})), {kMismatch}},
        {"first range", [](Settings& s) { s.numanis = 1, s.ax1 = 0; },
         {"ERROR: Axis lengths of anisotropy set 1 must be greater than 0 in THKKR.ANS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.type);
        standard_inputs();
        support::write_constant("GT20", NC, NR, 1, 5);
        const std::string before = slurp("GT20");
        Settings s;
        c.set(s);
        if (c.answers) support::write_answer_set("THKKR.ANS", {answers(s)});
        boxes_.clear();
        EXPECT_EQ(run_only(), 1);
        std::vector<std::string> got = boxes_.errors();
        // Some messages are padded with blanks at the end, so both sides are trimmed and only the
        // text is compared.
        for (auto& b : got) b = fortio::rtrim(b);
        std::vector<std::string> want = c.boxes;
        for (auto& b : want) b = fortio::rtrim(b);
        EXPECT_EQ(got, want);
        EXPECT_EQ(slurp("GT20"), before);
        EXPECT_FALSE(fs::exists("K.FLG"));
    }
}

// Kriging with singular nodes and negative estimates on 1 and on 4 threads:
// the same grid, report and boxes in the same order.
TEST_F(ThkkrTest, ThreadCountChangesNothing) {
    make();
    // Duplicates at (12, 6) make node (1, 1) singular with nugget 0; a far
    // negative value makes some estimates negative.
    support::write_points2d("ROWBN.TMP", {{12, 6, 2}, {12, 6, 3}, {25, 25, 4}, {38, 14, -9}, {3, 27, 1}});
    std::vector<std::int32_t> v{1};
    // Nodes are numbered along the rows from 0, and with four columns node % 4 picks the column.
    // Column 1 of each row gets the duplicate pair, column 2 is not searched, and columns 3 and 4
    // use points 3, 4 and 5, which include the -9.
    for (int node = 0; node < NC * NR; ++node) {
        if (node % 4 == 0) {
            v.insert(v.end(), {2, 1, 2});
        } else if (node % 4 == 1) {
            v.push_back(-1);
        } else {
            v.insert(v.end(), {3, 3, 4, 5});
        }
    }
    v.push_back(-2);
    support::write_sort_stream("ROWBN.DAT", v);
    Settings s;
    s.interpl = 1, s.nugget = 0;
    struct Result {
        std::string grid, report;
        std::vector<std::string> boxes;
    };
    auto once = [&](const char* threads) {
        setenv("STRATIVA_THREADS", threads, 1);
        // Nodes not searched keep what an existing grid holds, so both runs have to start without
        // one; otherwise the second would read the first one's output.
        fs::remove("GT20");
        boxes_.clear();
        // A fatal ASSERT cannot be used here, because it returns without a value and this lambda
        // returns a Result.
        EXPECT_EQ(run(s), 0);
        unsetenv("STRATIVA_THREADS");
        return Result{slurp("GT20"), slurp("THKKR.PRN"), boxes_.errors()};
    };
    const Result one = once("1"), four = once("4");
    EXPECT_EQ(one.grid, four.grid);
    EXPECT_EQ(one.report, four.report);
    EXPECT_EQ(one.boxes, four.boxes);
    EXPECT_EQ(one.boxes.size(), 6u);  // three singular nodes, two boxes each
    EXPECT_NE(one.report.find("NEGATIVE KRIGED VALUE"), std::string::npos);
}

TEST_F(ThkkrTest, AbortKeepsFinishedRows) {
    make();
    standard_inputs();
    boxes_.script().press(2, 1);  // found at row 2
    boxes_.script().answer(6);
    EXPECT_EQ(run(Settings{}), 1);
    EXPECT_FLOAT_EQ(gt(1, 1), 6);
    // A complete run gives 3 at this node. There was no older grid, so a missing value shows that
    // row 3 was not estimated before the abort at row 2.
    EXPECT_FLOAT_EQ(gt(2, 3), kMissing);
    EXPECT_FALSE(fs::exists("K.FLG"));
}

// ACCUMH, ROWBN and THKKR as programs without a terminal.
TEST(GradeThicknessChain, HolesToGrid) {
    store::Project p = support::grid_project(8, 6, 3, 10, 10, 5);
    p.ITYPE = 8;
    p.origin_east = 3000, p.origin_north = 4000, p.origin_elev = 0;
    support::DhDatabase db({"AU"});
    struct H {
        const char* name;
        double x, y;
        float grade;
    };
    const std::vector<H> holes{{"A", 15, 15, 2}, {"B", 45, 25, 3}, {"C", 55, 45, 1.5f}, {"D", 25, 55, 4}};
    for (const H& h : holes) {
        auto& d = db.hole(h.name, 3000 + h.x, 4000 + h.y, 100);
        d.unused = 10;
        // The upper 4 of each hole carry the hole's own grade, at least 1.5, and the next 2 carry
        // 0.1. The CUTOFF of 1 set below lies between the two.
        d.interval(0, 4, 1, {h.grade}).interval(4, 6, 1, {0.1f});
    }
    // The folder is built from p, so apply_samples(p) has to come before it, and the sample files
    // are written once the folder exists.
    db.apply_samples(p);
    support::ProjectFolder folder(p);
    db.write_samples();

    frame::AnswerRecord a(accumh::accumh_answers());
    a.set_pointer(1);
    a.set_real("CUTOFF", 1);
    a.set_int("IGRADE", 1);
    support::write_answer_set("ACCUMH.ANS", {a});
    frame::AnswerRecord r(rowbn::rowbn_answers());
    r.set_pointer(1);
    r.set_int("IOPT", 1), r.set_int("ISECTPT", 8), r.set_real("RANGE", 22);
    // The search covers columns 1 to 7 of 8 and all six rows. Column 8 is left out on purpose, so
    // that the grid check also meets nodes that were not searched.
    r.set_int("IC1", 1), r.set_int("IC2", 7), r.set_int("IR1", 1), r.set_int("IR2", 6);
    support::write_answer_set("ROWBN.ANS", {r});
    frame::AnswerRecord k(thkkr::thkkr_answers());
    k.set_pointer(1);
    k.set_int("INTERPL", 0), k.set_real("POWER", 2), k.set_int("MINPT", 2), k.set_int("IACC", 0);
    k.set_int("NUMVGMS", 1), k.set_int("VMODEL", 1), k.set_int("ANISO", 1), k.set_real("SILL", 1), k.set_real("RANGE", 30);
    support::write_answer_set("THKKR.ANS", {k});

    for (const char* prog : {"accumh", "rowbn", "thkkr"}) {
        const auto res = support::run_process(support::bin(prog), {std::string("FL=") + prog + ".FLG"}, folder.path());
        // Stops at the first program that fails, since the later ones depend on its output.
        ASSERT_EQ(res.status, 0) << prog << res.err;
        EXPECT_TRUE(fs::exists(std::string(prog) + ".FLG")) << prog;
    }
    for (int row = 1; row <= 6; ++row)
        for (int col = 1; col <= 8; ++col) {
            SCOPED_TRACE(std::to_string(col) + "/" + std::to_string(row));
            const float v = support::model_value("GT20", 8, 6, col, row);
            const float x = col * 10.0f - 5, y = row * 10.0f - 5;
            int near = 0;
            // Counts the holes within the search range of 22 used for ROWBN. Holes and node
            // centres are multiples of 10 apart, so squared distances are multiples of 100 and
            // none comes near the limit of 484.
            for (const H& h : holes) near += (h.x - x) * (h.x - x) + (h.y - y) * (h.y - y) <= 22.0 * 22.0;
            // MINPT is 2, so a node with fewer than two holes in range must be missing. The centre
            // (45, 35) has B at 10 and C at about 14.1 and gets a value; (5, 5) has only A in
            // range and is missing.
            const bool missing = col == 8 || near < 2;
            EXPECT_EQ(v == kMissing, missing) << v;
            for (const H& h : holes) {
                if (!missing && h.x == x && h.y == y) {
                    EXPECT_FLOAT_EQ(v, 4 * h.grade);
                }
            }
        }
}

}  // namespace
