// ROWBN in generated grade-thickness projects: the stream's layout and its
// run coding, the lists against a brute force from the search rules, the
// report and every failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "programs/rowbn/rowbn_run.hpp"
#include "store/project.hpp"
#include "store/sortstream.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/grid_lists.hpp"
#include "support/points2d_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using support::GridSearchSpec;
using support::NodeList;
using support::Point2d;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// The stored integers of a stream, repeat codes as they are, up to the end mark.
std::vector<std::int32_t> raw_stream(const std::string& name) {
    // If the stream cannot be opened the result is empty, which no expected stream equals.
    // Otherwise the end mark is stored too, because the loop tests a value only after adding it.
    // Channel 3 is closed for the next reader.
    store::SortStream s;
    std::vector<std::int32_t> out;
    if (s.BUFFINIT(store::SortStream::Read, name, 3) != 0) return out;
    for (std::int32_t v = 0; v != store::SortStream::kEnd;) out.push_back(v = s.SORTGET());
    fortio::channels().close(3);
    return out;
}

// Each test calls make() for a project, writes its points to ROWBN.TMP and then calls run(), which
// writes the answers and starts the program. Lists, report and flag file are read back from the
// project folder.
class RowbnTest : public ::testing::Test {
protected:
    // The grid make() builds. A test that wants another size has to change these before it calls
    // make().
    int NC = 12, NR = 10;
    float XS = 10, YS = 8;

    void make(float rotation = 0, std::int32_t type = 8) {
        store::Project p = support::grid_project(NC, NR, 1, XS, YS, 5);
        p.ITYPE = type;
        p.rotation = rotation;
        p.origin_east = 5000;
        p.origin_north = 8000;
        p.title = fortio::pad("Grade-thickness project", 64);
        // Assignment alone would build the new folder while the old one still exists and destroy
        // the old one afterwards. The reset ends the old one first, which matters where a test
        // calls make() more than once.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }
    frame::AnswerRecord answers(const GridSearchSpec& s) {
        frame::AnswerRecord r(rowbn::rowbn_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Grade-thickness presort");
        support::set_grid_search(r, s);
        // The report is also written to the name between the ampersands; the first test compares
        // the two files.
        r.set_text("IRUN", "&COPY.PRN&");
        return r;
    }
    // Returns the program's exit code, 0 for success and 1 for a failure or an abort. ROWBN.ANS is
    // written anew on every call, so a test of a missing answer set cannot go through here.
    int run(const GridSearchSpec& s, const rowbn::Options& opt = {}) {
        support::write_answer_set("ROWBN.ANS", {answers(s)});
        return support::run_main("rowbn", {"FL=R.FLG"},
                                 [&](int argc, char** argv) { return rowbn::ROWBN(argc, argv, opt); });
    }
    // A search over the whole grid; the first column and row keep their defaults, and tests narrow
    // the window from there.
    GridSearchSpec full() const {
        GridSearchSpec s;
        s.ic2 = NC, s.ir2 = NR;
        return s;
    }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    // A fake clock, so that nothing the program takes from the clock can change the reports
    // compared with stored ones.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

TEST_F(RowbnTest, WindowRowsAndTheirRunCoding) {
    NC = 10, NR = 4;
    make();
    support::write_points2d("ROWBN.TMP", {{25, 12, 1}, {45, 12, 2}});
    GridSearchSpec s;
    // Columns 3 to 5 of rows 2 and 3. The range reaches both points from every node there, and
    // with only two points each list has two entries although four are allowed.
    s.range = 100, s.n = 4, s.ic1 = 3, s.ic2 = 5, s.ir1 = 2, s.ir2 = 3;
    ASSERT_EQ(run(s), 0) << testing::PrintToString(boxes_.errors());
    const std::vector<NodeList> got = support::read_node_lists("ROWBN.DAT");
    ASSERT_EQ(got.size(), 40u);
    const NodeList N1{-1};
    for (int r = 0; r < NR; ++r)
        for (int c = 0; c < NC; ++c) {
            SCOPED_TRACE(std::to_string(r + 1) + "/" + std::to_string(c + 1));
            const NodeList& e = got[static_cast<std::size_t>(r * NC + c)];
            // r and c count from 0, so these are rows 1 and 4 and the columns outside 3 to 5. A
            // node outside the window is marked -1, unlike a searched node without points, whose
            // list is empty.
            if (r == 0 || r == 3 || c < 2 || c > 4) {
                EXPECT_EQ(e, N1);
            } else {
                EXPECT_EQ(e.size(), 2u);
            }
        }
    // Runs of -1 go across row ends: 10 + 2, 5 + 2, 5 + 10.
    const std::vector<std::int32_t> raw = raw_stream("ROWBN.DAT");
    // Column 4 is as far from both points: the one first in x order leads.
    const std::vector<std::int32_t> expected{1, -1012, -1, 2, 1, 2, 2, 1, 2, 2, 2, 1,  // row 2: columns 3..5
                                             -1007, -1, 2, 1, 2, 2, 1, 2, 2, 2, 1, -1015, -1, -2};
    // A repeat code is -(1000 + n) followed by the value: -1012, -1 stands for twelve nodes of -1.
    // A searched node is its count and then its points, so 2, 2, 1 lists point 2 before point 1.
    // The runs and lists add up to 12 + 3 + 7 + 3 + 15 = 40 nodes.
    EXPECT_EQ(raw, expected);
    EXPECT_EQ(slurp("R.FLG"), " ROWBN.PRN\r\n");
    EXPECT_EQ(slurp("COPY.PRN"), slurp("ROWBN.PRN"));
}

TEST_F(RowbnTest, RandomSearchesEqualTheBruteForce) {
    // The fixed seed gives the same trials on each run, so a failing trial number can be repeated.
    std::mt19937 rng(11);
    for (int trial = 0; trial < 8; ++trial) {
        const float rotation = trial % 2 ? 35.0f : 0.0f;
        make(rotation);
        // Points lie up to 40 outside the grid on each side, as such points can still be within
        // range of edge nodes.
        std::uniform_real_distribution<float> ux(-40, NC * XS + 40), uy(-40, NR * YS + 40);
        std::vector<Point2d> pts(300);
        std::vector<float> X, Y;
        for (auto& p : pts) p = {ux(rng), uy(rng), 1}, X.push_back(p.x), Y.push_back(p.y);
        support::write_points2d("ROWBN.TMP", pts);
        GridSearchSpec s = full();
        s.iopt = trial < 4 ? 1 : 2;
        // The count is per node in the nearest search, up to 64, but per sector in the octant
        // search, where 6 is the most that is held.
        s.n = std::uniform_int_distribution<int>(1, s.iopt == 1 ? 64 : 6)(rng);
        s.range = std::uniform_real_distribution<float>(5, 40)(rng);
        s.iso = trial % 3 == 0 ? 0 : 1;
        s.ax1 = 2, s.ax2 = std::uniform_real_distribution<float>(0.6f, 2.0f)(rng);
        s.arot = std::uniform_real_distribution<float>(0, 360)(rng);
        // One trial has a narrower window, so that -1 entries occur together with the rotated,
        // anisotropic octant search.
        if (trial == 5) s.ic1 = 3, s.ir1 = 2, s.ir2 = NR - 1;
        ASSERT_EQ(run(s), 0) << trial << testing::PrintToString(boxes_.errors());
        bool ended = false;
        const std::vector<NodeList> got = support::read_node_lists("ROWBN.DAT", &ended);
        EXPECT_TRUE(ended);
        // The lists are compared element by element, so the order of the points in a list counts
        // as well as the choice.
        EXPECT_EQ(got, support::brute_force_lists(X, Y, s, rotation, NC, NR, XS, YS)) << "trial " << trial;
    }
}

// ISO 2 prints the anisotropy and searches isotropically; IOPT 3 prints no
// search type and searches by octants.
TEST_F(RowbnTest, ReportsAndTheSearchTheyStandFor) {
    make(20);
    std::vector<Point2d> pts;
    std::vector<float> X, Y;
    for (int i = 0; i < 30; ++i) {
        // The points run along a line from (3, 2) to (121.9, 77.4), nearly corner to corner of the
        // 120 by 80 grid.
        pts.push_back({3.0f + 4.1f * i, 2.0f + 2.6f * i, 1});
        X.push_back(pts.back().x), Y.push_back(pts.back().y);
    }
    support::write_points2d("ROWBN.TMP", pts);
    struct Case {
        int iopt, iso, n;
        const char* golden;
    };
    for (const Case& c : {Case{1, 0, 12, "ROWBN_nearest_isotropic.PRN"}, Case{2, 1, 8, "ROWBN_octant_anisotropic.PRN"},
                          Case{3, 2, 4, "ROWBN_option3_iso2.PRN"}}) {
        SCOPED_TRACE(c.golden);
        GridSearchSpec s = full();
        s.iopt = c.iopt, s.iso = c.iso, s.n = c.n, s.range = 25, s.ax1 = 30, s.ax2 = 15, s.arot = 60;
        s.ic1 = 2, s.ir2 = NR - 1;
        ASSERT_EQ(run(s), 0) << testing::PrintToString(boxes_.errors());
        support::expect_golden("ROWBN.PRN", "rowbn", c.golden);
        // The brute force gets the search that is really made, not the one asked for: in the third
        // case ISO 2 becomes 0 and IOPT 3 becomes 2, while the stored report shows the options as
        // given.
        GridSearchSpec searched = s;
        if (c.iso == 2) searched.iso = 0;
        if (c.iopt == 3) searched.iopt = 2;
        EXPECT_EQ(support::read_node_lists("ROWBN.DAT"), support::brute_force_lists(X, Y, searched, 20, NC, NR, XS, YS));
    }
}

// Nodes lie at (10 c - 5, 8 r - 4); the one point at (25, 17).
TEST_F(RowbnTest, RangeEdgesAndOnePoint) {
    make();
    support::write_points2d("ROWBN.TMP", {{25, 17, 4}});
    struct Case {
        float range;
        int col, row;
        NodeList entry;
    };
    // The distance test includes the range itself. For the node at (35, 20) the offsets are 10 and
    // 3, each within 10.2, but the distance is the root of 109, about 10.44; only a range of 10.5
    // takes the point in.
    const std::vector<Case> cases{
        {5, 3, 2, {1}},        // (25, 12): at exactly the range
        {5, 4, 2, {}},         // (35, 12): outside the box, searched
        {10.2f, 4, 3, {}},     // (35, 20): in the box at 10.44, beyond the range
        {10.5f, 4, 3, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + " " + std::to_string(c.col) + "/" + std::to_string(c.row));
        GridSearchSpec s = full();
        s.range = c.range;
        ASSERT_EQ(run(s), 0);
        const std::vector<NodeList> got = support::read_node_lists("ROWBN.DAT");
        ASSERT_EQ(got.size(), std::size_t(NC * NR));
        // Nodes are stored row by row: row 2, column 3 is element 1 x 12 + 2 = 14.
        EXPECT_EQ(got[static_cast<std::size_t>((c.row - 1) * NC + c.col - 1)], c.entry);
        // Every node within range lists the one point.
        EXPECT_EQ(got, support::brute_force_lists({25}, {17}, s, 0, NC, NR, XS, YS));
    }
}

TEST_F(RowbnTest, EmptyRowWindowWritesEveryNodeOnce) {
    make();
    support::write_points2d("ROWBN.TMP", {{25, 17, 4}});
    GridSearchSpec s = full();
    // A first row after the last is accepted as an empty window. Rows 1 to 5 lie before it and
    // rows 6 to 10 after it, so 120 entries are expected, with no row missing or written twice.
    s.ir1 = 6, s.ir2 = 5;
    ASSERT_EQ(run(s), 0);
    const std::vector<NodeList> got = support::read_node_lists("ROWBN.DAT");
    EXPECT_EQ(got, std::vector<NodeList>(std::size_t(NC * NR), NodeList{-1}));
}

TEST_F(RowbnTest, OctantAboveSixIsLoweredWithAWarning) {
    make();
    std::vector<Point2d> pts;
    for (int i = 0; i < 60; ++i) pts.push_back({5.0f + 1.9f * i, 3.0f + 1.3f * i, 1});
    support::write_points2d("ROWBN.TMP", pts);
    GridSearchSpec s = full();
    s.iopt = 2, s.n = 9, s.range = 100;
    ASSERT_EQ(run(s), 0);
    EXPECT_NE(slurp("ROWBN.PRN").find(" WARNING: The octant search holds at most 6 points per sector; 6 are used.\r\n"),
              std::string::npos);
    // Eight sectors of at most 6 points make 48. Unlike more than 64 nearest points, which is an
    // error, a count above 6 here lets the run finish.
    for (const NodeList& e : support::read_node_lists("ROWBN.DAT")) EXPECT_LE(e.size(), 48u);
}

TEST_F(RowbnTest, Failures) {
    struct Case {
        const char* what;
        // Spoils one thing in a setup that would otherwise run: the search, the options or the
        // files in the project folder.
        std::function<void(GridSearchSpec&, rowbn::Options&)> set;
        std::string box;
    };
    const std::vector<Case> cases{
        {"project type", [&](GridSearchSpec&, rowbn::Options&) { make(0, 5); }, "ERROR: Itype must be Grade Thickness"},
        {"no answer set", [&](GridSearchSpec&, rowbn::Options&) {}, "ERROR: Answerfile ROWBN.ANS does not exist"},
        {"no point file", [&](GridSearchSpec&, rowbn::Options&) { fs::remove("ROWBN.TMP"); },
         "ERROR: Data file ROWBN.TMP does not exist"},
        {"no point", [&](GridSearchSpec&, rowbn::Options&) { support::write_points2d("ROWBN.TMP", {}); },
         "No input data was found"},
        {"too many points", [&](GridSearchSpec&, rowbn::Options& o) { o.max_points = 2; },
         "Number of data points exceeds maximum"},
        {"columns", [&](GridSearchSpec& s, rowbn::Options&) { s.ic2 = 13; },
         "ERROR: Columns 1 to 13 are not within 1 to 12 in ROWBN.ANS"},
        {"rows", [&](GridSearchSpec& s, rowbn::Options&) { s.ir1 = 0; },
         "ERROR: Rows 0 to 10 are not within 1 to 10 in ROWBN.ANS"},
        {"nearest", [&](GridSearchSpec& s, rowbn::Options&) { s.n = 65; },
         "ERROR: Number of nearest points 65 is not 1 to 64 in ROWBN.ANS"},
        {"anisotropy", [&](GridSearchSpec& s, rowbn::Options&) { s.iso = 1, s.ax1 = 0; },
         "ERROR: Answer AX(1,1) must be above 0 for an anisotropic search in ROWBN.ANS"},
        {"stream", [&](GridSearchSpec&, rowbn::Options&) { fs::create_directory("ROWBN.DAT"); },
         "ERROR: Could not open sort file - ROWBN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make();
        support::write_points2d("ROWBN.TMP", {{25, 17, 4}, {5, 5, 1}, {45, 9, 2}});
        GridSearchSpec s = full();
        rowbn::Options o;
        // Comes after the project and points are in place, so that a case can remove or replace
        // them, and before the run, which writes the search into the answers.
        c.set(s, o);
        boxes_.clear();
        int rc;
        if (std::string(c.what) == "no answer set") {
            rc = support::run_main("rowbn", {"FL=R.FLG"}, [&](int argc, char** argv) { return rowbn::ROWBN(argc, argv); });
        } else {
            rc = run(s, o);
        }
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(boxes_.errors(), std::vector<std::string>{c.box});
        // The flag file names the report of a finished run, so a failed one must not leave it.
        EXPECT_FALSE(fs::exists("R.FLG"));
        // The stream case puts a directory under this name itself; in the other cases nothing may
        // be left there.
        if (!fs::is_directory("ROWBN.DAT")) {
            EXPECT_FALSE(fs::exists("ROWBN.DAT"));
        }
    }
}

TEST_F(RowbnTest, AbortLeavesNoStream) {
    make();
    support::write_points2d("ROWBN.TMP", {{25, 17, 4}});
    // The script is filled before the run, because the program asks for its input while it is
    // running.
    boxes_.script().press(2, 3);
    boxes_.script().answer(6);
    EXPECT_EQ(run(full()), 1);
    EXPECT_TRUE(boxes_.script().contains("Abort Run?"));
    // An aborted run ends like a failed one: exit code 1, with neither a partial stream nor a flag
    // file that a later step could take for a result.
    EXPECT_FALSE(fs::exists("ROWBN.DAT"));
    EXPECT_FALSE(fs::exists("R.FLG"));
}

}  // namespace
