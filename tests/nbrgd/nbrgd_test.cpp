// NBRGD end to end in generated surface projects: the stream against a
// brute force written from the search rules, the clip file, the report,
// the batch names, fault zones and every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "geom/rotation.hpp"
#include "platform/clock.hpp"
#include "programs/nbrgd/nbrgd_answers.hpp"
#include "programs/nbrgd/nbrgd_run.hpp"
#include "search2d/search2d.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "store/sortstream.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/grid_lists.hpp"
#include "support/defs_builder.hpp"
#include "support/model_builder.hpp"
#include "support/points2d_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using support::Point2d;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

void expect_golden(const fs::path& file, const std::string& name) { support::expect_golden(file, "nbrgd", name); }

using Entry = support::NodeList;
using Settings = support::GridSearchSpec;
constexpr std::int32_t kNotSearched = support::kNotSearchedNode;

// The optional flag reports whether the stream closed with its end mark. Most callers here leave
// it null and look at the entries alone.
std::vector<Entry> read_stream(const std::string& name, bool* ended = nullptr) {
    return support::read_node_lists(name, ended);
}

class NbrgdTest : public ::testing::Test {
protected:
    // The grid covers 120 by 80. Node (row r, column c) has its centre at ((c - 0.5) * 10, (r -
    // 0.5) * 8), so row 3, column 3 sits at (25, 20). The hand-placed points of the tests below
    // rely on these numbers, and changing a size here means working them out again.
    static constexpr int NC = 12, NR = 10;
    static constexpr float XS = 10, YS = 8;

    // Writes a surface project: ITYPE 2 is the kind the program accepts, as the last failure test
    // shows by setting 5. Points are given in grid coordinates, so the origin of 5000, 8000 must
    // not shift any result.
    void make(float rotation = 0) {
        store::Project p = support::grid_project(NC, NR, 1, XS, YS, 5);
        p.ITYPE = 2;
        p.rotation = rotation;
        p.origin_east = 5000;
        p.origin_north = 8000;
        p.title = fortio::pad("Surface project", 64);
        // An assignment alone would build the new folder first and destroy the old one afterwards,
        // and that would leave the process in the wrong directory. It matters to tests that call
        // make() more than once.
        folder_.reset();  // back to the starting folder before the next one is made
        folder_ = std::make_unique<support::ProjectFolder>(p);
    }
    frame::AnswerRecord answers(const Settings& s = {}) {
        frame::AnswerRecord r(nbrgd::nbrgd_answers());
        r.set_pointer(1);
        // The name between the ampersands asks for a copy of the report, and the random searches
        // compare COPY.PRN with NBRGD.PRN.
        r.set_text("ANSNAME", "Surface presort &COPY.PRN&");
        support::set_grid_search(r, s);
        // Kind 1 with number 7 selects NBRGDT07.TMP as the point file and NBGDST07.DAT as the
        // stream, the names used in nearly every test here.
        r.set_int("MODTYPE", 1);
        r.set_int("MODLABEL", 7);
        return r;
    }
    // Replaces NBRGD.ANS with a set of one record before each run, so nothing that an earlier run
    // or template put into the file carries over. A changed record takes effect only by being
    // passed in here.
    int run(const frame::AnswerRecord& rec, std::vector<std::string> args = {"FL=F.FLG"},
            const nbrgd::Options& opt = {}) {
        support::write_answer_set("NBRGD.ANS", {rec});
        return run_only(std::move(args), opt);
    }
    // Leaves NBRGD.ANS as it stands, for runs where a template is to change the file or where the
    // file is missing on purpose.
    int run_only(std::vector<std::string> args, const nbrgd::Options& opt = {}) {
        return support::run_main("nbrgd", args, [&](int argc, char** argv) { return nbrgd::NBRGD(argc, argv, opt); });
    }
    std::string report() const { return slurp("NBRGD.PRN"); }

    std::unique_ptr<support::ProjectFolder> folder_;
    // Errors pile up over the runs of one test. Call clear() before a second run whose exact list
    // of messages is compared.
    support::BoxRecorder boxes_;
    // A fake clock keeps the times in the report the same from run to run, which the comparison
    // with the golden file needs.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

// The entries the rules give: points numbered by their rank inside the clip
// window, every point within range (no box), nearest first, per sector.
std::vector<Entry> reference(const std::vector<Point2d>& pts, const Settings& s, float rotation, int NC, int NR,
                             float XS, float YS, const std::array<float, 4>& clip) {
    // Only points inside the window are copied, so their index here is the number the stream uses.
    // With points 3 and 4 of five outside, point 5 gets number 3. The limits are inclusive, since
    // a point exactly on the edge counts as read.
    std::vector<float> X, Y;
    for (const auto& p : pts)
        if (p.x >= clip[0] && p.x <= clip[1] && p.y >= clip[2] && p.y <= clip[3]) X.push_back(p.x), Y.push_back(p.y);
    return support::brute_force_lists(X, Y, s, rotation, NC, NR, XS, YS);
}

// Reads the window as one unformatted sequential record: a 4-byte length of 16, four 4-byte reals,
// and the length again, 24 bytes in all. The order is lowest x, highest x, lowest y, highest y,
// the order reference() tests them in.
std::array<float, 4> clip_window() {
    const std::string b = slurp("GRDE.CLP");
    EXPECT_EQ(b.size(), 24u);
    std::array<float, 4> c{};
    // EXPECT does not stop the function, so a file of another size must leave here before the
    // reads below run past its end.
    if (b.size() != 24u) return c;
    const auto* p = reinterpret_cast<const std::byte*>(b.data());
    EXPECT_EQ(fortio::get_i32({p, 24}, 0), 16);
    EXPECT_EQ(fortio::get_i32({p, 24}, 20), 16);
    for (int i = 0; i < 4; ++i) c[static_cast<std::size_t>(i)] = fortio::get_f32({p, 24}, 4 + 4 * static_cast<std::size_t>(i));
    return c;
}

TEST_F(NbrgdTest, RandomSearchesEqualTheBruteForce) {
    // The fixed seed gives the same generator sequence in each run, so a failing trial can be
    // repeated. Adding or moving a draw changes all the trials after it.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 8; ++trial) {
        // Three cycles of different length mix the cases: odd trials are rotated, trials 0 to 3
        // search for the nearest points and 4 to 7 by octants, and trials 0, 3 and 6 are
        // isotropic. Trial 5, for example, is a rotated, anisotropic octant search.
        const float rotation = trial % 2 ? 25.0f : 0.0f;
        make(rotation);
        // Points fall up to 40 outside the grid on each side, as far as the largest range drawn
        // below. Some then lie beyond the clip window, so the numbering by rank is put to the test
        // too.
        std::uniform_real_distribution<float> ux(-40, NC * XS + 40), uy(-40, NR * YS + 40);
        std::vector<Point2d> pts(400);
        // One value serves for all points, since the entries compared hold point numbers and no
        // values.
        for (auto& p : pts) p = {ux(rng), uy(rng), 300};
        support::write_points2d("NBRGDT07.TMP", pts);
        Settings s;
        s.iopt = trial < 4 ? 1 : 2;
        // The octant limit stays at 6 because a larger number is lowered with a warning, and the
        // reference would then use a different count from the program.
        s.n = std::uniform_int_distribution<int>(1, s.iopt == 1 ? 32 : 6)(rng);  // the template admits 32
        s.range = std::uniform_real_distribution<float>(5, 40)(rng);
        s.iso = trial % 3 == 0 ? 0 : 1;
        s.ax1 = 2, s.ax2 = std::uniform_real_distribution<float>(0.6f, 2.0f)(rng);
        s.arot = std::uniform_real_distribution<float>(0, 360)(rng);
        // Column 1, column 12 and rows 9 and 10 stay outside the search, so each trial also checks
        // entries of nodes that are not searched.
        s.ic1 = 2, s.ic2 = NC - 1, s.ir1 = 1, s.ir2 = NR - 2;
        // The settings through the batch template, as a user runs it.
        frame::AnswerRecord base = answers();
        // The temporary stream closes at the end of this statement, so the template is complete on
        // disk before the run opens it. Reals are printed with the default six significant digits:
        // 27.123456 goes out as 27.1235.
        std::ofstream("T.TPL") << "IOPT = " << s.iopt << "\nISECTPT = " << s.n << "\nRANGE = " << s.range
                               << "\nISO = " << s.iso << "\nAX(1,1) = " << s.ax1 << " " << s.ax2
                               << "\nAROT(1) = " << s.arot << "\nIC1 = 2\nIC2 = " << NC - 1
                               << "\nIR1 = 1\nIR2 = " << NR - 2 << "\n";
        support::write_answer_set("NBRGD.ANS", {base});
        ASSERT_EQ(run_only({"TF=T.TPL", "BO=run.log", "FL=F.FLG"}), 0) << trial << testing::PrintToString(boxes_.errors()) << slurp("run.log");
        // The template's values as the record stored them.
        const nbrgd::Answers a = nbrgd::decode_answers(support::read_answer_record("NBRGD.ANS", nbrgd::nbrgd_answers(), 1));
        // The reference must use the rounded values the program worked with, not the ones drawn. A
        // difference in the last digits could put a point on the other side of the range or swap
        // two neighbours. The whole numbers print exactly and need no reading back.
        s.range = a.RANGE, s.ax2 = a.AX[1], s.arot = a.AROT[0];
        bool ended = false;
        const std::vector<Entry> got = read_stream("NBGDST07.DAT", &ended);
        EXPECT_TRUE(ended);
        // The stream holds an entry for each of the 120 nodes, searched or not, so an entry's
        // position alone tells its node.
        ASSERT_EQ(got.size(), std::size_t(NC * NR)) << trial;
        // The window comes from the file this run wrote, so an error in the window itself could
        // pass unseen here. The next test checks it against limits worked out by hand.
        EXPECT_EQ(got, reference(pts, s, rotation, NC, NR, XS, YS, clip_window())) << "trial " << trial;
        const std::string log = slurp("run.log");
        EXPECT_NE(log.find(" Running program NBRGD"), std::string::npos);
        EXPECT_NE(log.find(" Batch Override Successful"), std::string::npos);
        // The flag file names the report, and its presence tells a waiting caller that the run
        // succeeded.
        EXPECT_EQ(slurp("F.FLG"), " NBRGD.PRN\r\n");
        EXPECT_EQ(slurp("COPY.PRN"), report());
    }
}

TEST_F(NbrgdTest, ClipFileReportAndTheEdgeOfTheWindow) {
    make();
    // Clip window of columns 2..5 and rows 3..4 with range 6:
    // x from 10 - 6 = 4 to 50 + 6 = 56, y from 16 - 6 = 10 to 32 + 6 = 38.
    support::write_points2d("NBRGDT07.TMP", {{4, 10, 1}, {56, 38, 2}, {3.9f, 20, 3}, {30, 38.1f, 4}, {25, 20, 5}});
    Settings s;
    // Points 3 and 4 miss the window by 0.1 each, at x 3.9 against 4 and y 38.1 against 38, while
    // points 1 and 2 sit exactly on its corners.
    s.range = 6, s.ic1 = 2, s.ic2 = 5, s.ir1 = 3, s.ir2 = 4, s.n = 3;
    ASSERT_EQ(run(answers(s)), 0) << testing::PrintToString(boxes_.errors());
    const std::array<float, 4> clip = clip_window();
    EXPECT_EQ(clip, (std::array<float, 4>{4, 56, 10, 38}));
    // Points 1, 2 (on the edges) and 5 are read: numbers 1, 2, 3.
    const std::vector<Entry> got = read_stream("NBGDST07.DAT");
    ASSERT_EQ(got.size(), std::size_t(NC * NR));
    // Entries run along the columns first, then the rows, so the index is (row - 1) * NC + column
    // - 1, here 2 * 12 + 2 = 26. The other two points read are more than 20 away, beyond the range
    // of 6.
    EXPECT_EQ(got[2 * NC + 2], (Entry{3}));  // row 3, column 3: (25, 20) is 0 from its centre
    // Column 1 lies left of IC1 = 2, so its entry carries the mark for a node not searched and not
    // an empty list.
    EXPECT_EQ(got[2 * NC + 0], (Entry{kNotSearched}));
    expect_golden("NBRGD.PRN", "NBRGD_window.PRN");
}

TEST_F(NbrgdTest, OctantNAboveSixIsLoweredWithAWarning) {
    make();
    std::vector<Point2d> pts;
    // The points crowd into a narrow strip. Seen from the node at (5, 4) they all lie within about
    // 11 degrees of straight up, so one direction offers far more than six candidates and the
    // limit has to act.
    for (int i = 0; i < 40; ++i) pts.push_back({5.0f + 0.1f * i, 10.0f + 0.37f * i, 1});
    support::write_points2d("NBRGDT07.TMP", pts);
    Settings s;
    s.iopt = 2, s.n = 8, s.range = 100;
    ASSERT_EQ(run(answers(s)), 0);
    EXPECT_NE(report().find(" WARNING: The octant search holds at most 6 points per sector; 6 are used.\r\n"),
              std::string::npos);
    // Eight sectors of at most 6 points give 48. Had the 8 asked for been used, an entry could
    // reach 64.
    for (const Entry& e : read_stream("NBGDST07.DAT")) EXPECT_LE(e.size(), 48u);
}

TEST_F(NbrgdTest, FaultZonesChooseTheNodes) {
    make();
    support::write_points2d("NBRGDT07.TMP", {{60, 40, 1}});
    // Zones by column: 3, -999.99 (zone -999), 2.9 (zone 2), 5, NaN.
    support::write_surface("Z200", NC, NR, [](int c, int) {
        const float v[] = {3, -999.99f, 2.9f, 5, std::nanf("")};
        // Column numbers start at 1, so columns 1 and 6 take zone 3, columns 3 and 8 take 2.9, and
        // columns 4 and 9 take 5.
        return v[(c - 1) % 5];
    });
    struct Case {
        // A zero ends the list for the search but not for the note in the report. With {3, 0, 5}
        // only the columns of zone 3 are searched, though 5 is still listed, and {0, 3} searches
        // no column at all.
        std::vector<std::int32_t> zones;
        std::vector<int> searched_cols;  // of the first ten
        std::vector<std::string> listed;
    } cases[] = {
        {{3, 0, 5}, {1, 6}, {" 3", " 5"}},
        {{2, 5}, {3, 4, 8, 9}, {" 2", " 5"}},
        {{0, 3}, {}, {" 3"}},
    };
    for (const Case& k : cases) {
        // A range of 200 exceeds the grid's diagonal of about 144, so the single point reaches
        // each node. Whether a node is searched then depends on its fault zone alone.
        frame::AnswerRecord a = answers(Settings{.range = 200});
        a.set_int("USEFAULT", 1);
        for (std::size_t i = 0; i < k.zones.size(); ++i) a.set_int("FAULTZONE", k.zones[i], static_cast<int>(i) + 1);
        ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
        const std::vector<Entry> got = read_stream("NBGDST07.DAT");
        std::vector<int> searched;
        // The first row is enough, because the zone surface changes by column only.
        for (int c = 1; c <= 10; ++c)
            if (got[static_cast<std::size_t>(c - 1)] != Entry{kNotSearched}) searched.push_back(c);
        EXPECT_EQ(searched, k.searched_cols);
        const std::string r = report();
        const auto note = r.find(" NOTE: Only these Fault Zones will be modelled:\r\n");
        ASSERT_NE(note, std::string::npos);
        std::string expect = " NOTE: Only these Fault Zones will be modelled:\r\n";
        for (const auto& l : k.listed) expect += l + "\r\n";
        // The two extra characters take in the blank line after the list, which proves that no
        // further zone follows the expected ones.
        EXPECT_EQ(r.substr(note, expect.size() + 2), expect + "\r\n");
    }
}

TEST_F(NbrgdTest, EmptyRowsWarningsAndReversedRows) {
    make();
    // Point 1 lies in the search boxes of the nodes of column 1, rows 1 and
    // 2, but within range of neither; point 2 sits on the node of row 5,
    // column 6.
    support::write_points2d("NBRGDT07.TMP", {{9.5f, 7.5f, 1}, {55, 36, 2}});
    Settings s;
    // From the node at (5, 4), point 1 is 4.5 away in x and 3.5 in y, inside the box of 5, but its
    // distance is about 5.7. From (5, 12) the offsets are 4.5 and 4.5, about 6.4 away. Column 2 at
    // x = 15 is 5.5 away, outside the box.
    s.range = 5, s.n = 1;
    ASSERT_EQ(run(answers(s)), 0);
    std::vector<Entry> got = read_stream("NBGDST07.DAT");
    ASSERT_EQ(got.size(), std::size_t(NC * NR));
    // An empty list means searched with nothing found, and must stay distinct from the -1 of a
    // node that was not searched.
    EXPECT_EQ(got[0], (Entry{}));
    EXPECT_EQ(got[4 * NC + 5], (Entry{2}));
    // The centre of row 8 is at y = 60, so its window runs from 55 to 65 and holds neither point.
    // Such a row gets empty lists but no warning: the report names only nodes whose box held a
    // point that then proved out of range.
    EXPECT_EQ(got[7 * NC + 0], (Entry{}));  // row 8: nothing in its y window
    const std::string r = report();
    EXPECT_NE(r.find(" WARNING: No data found - row/column 1 1\r\n WARNING: No data found - row/column 2 1\r\n"),
              std::string::npos);
    EXPECT_EQ(r.find("row/column 1 2"), std::string::npos);  // column 2's box does not reach the point
    EXPECT_EQ(r.find("row/column 8 "), std::string::npos);

    // Rows 6 to 3: every node -1, the stream still holds NROW x NCOL entries.
    s.ir1 = 6, s.ir2 = 3;
    // A first row above the last one is not refused. The run succeeds and simply searches no row.
    ASSERT_EQ(run(answers(s)), 0) << testing::PrintToString(boxes_.errors());
    got = read_stream("NBGDST07.DAT");
    ASSERT_EQ(got.size(), std::size_t(NC * NR));
    for (const Entry& e : got) EXPECT_EQ(e, (Entry{kNotSearched}));
}

TEST_F(NbrgdTest, PointFileNamesFollowTheKind) {
    const struct {
        int kind, number;
        const char* points;
        const char* stream;
    } cases[] = {{1, 0, "NBRGD.TMP", "NBRGDS.DAT"},  {1, 7, "NBRGDT07.TMP", "NBGDST07.DAT"},
                 {2, 12, "NBRGDW12.TMP", "NBGDSW12.DAT"}, {3, 120, "NBRGDS0120.TMP", "NBGDSS0120.DAT"}};
    for (const auto& c : cases) {
        // Kinds 1 and 2 take two digits and kind 3 takes four, as in T07 and S0120. Kind 1 with
        // number 0 drops both the letter and the number.
        const nbrgd::FileNames n = nbrgd::file_names(c.kind, c.number);
        EXPECT_EQ(fortio::rtrim(n.points), c.points);
        EXPECT_EQ(fortio::rtrim(n.stream), c.stream);
        // Names come back padded with blanks to fixed widths, which is why they are trimmed before
        // the comparison above.
        EXPECT_EQ(n.points.size(), 16u);
        EXPECT_EQ(n.stream.size(), 15u);
    }
}

TEST_F(NbrgdTest, SeamTopsNeedTheHierarchy) {
    make();
    support::write_points2d("NBRGDS0120.TMP", {{60, 40, 1}});
    frame::AnswerRecord a = answers();
    a.set_int("MODTYPE", 3);
    // For seams the label is a position in the hierarchy and not a seam number. Position 2 is seam
    // 120 in the list written below, hence the point file NBRGDS0120.TMP.
    a.set_int("MODLABEL", 2);
    EXPECT_EQ(run(a), 1);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: You must Define Seam Hierarchy"}));

    support::write_defs("SEAMDEF.ANS", std::vector<store::defs::SeamDefRec>{support::seam_hierarchy({{110, 1, "UPPER"}, {120, 1, "LOWER"}})});
    boxes_.clear();
    ASSERT_EQ(run(a), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_TRUE(fs::exists("NBGDSS0120.DAT"));
    EXPECT_NE(report().find(" *** Presort for Top of Seam \r\n"), std::string::npos);
    // The hierarchy holds two seams, so position 3 is the first one past its end.
    a.set_int("MODLABEL", 3);
    boxes_.clear();
    EXPECT_EQ(run(a), 1);
    EXPECT_EQ(boxes_.errors(),
              (std::vector<std::string>{"ERROR: Seam 3 of MODLABEL in NBRGD.ANS is not in the seam hierarchy"}));
}

TEST_F(NbrgdTest, FailuresEndTheRunWithTheirMessages) {
    make();
    support::write_points2d("NBRGDT07.TMP", {{60, 40, 1}, {61, 40, 1}, {62, 40, 1}});
    struct Case {
        const char* what;
        // Edits the default record just before it is written, while prepare changes files in the
        // project folder. Each case breaks one thing and leaves the rest valid, so the message can
        // come from that cause only.
        std::function<void(frame::AnswerRecord&)> set;
        std::function<void()> prepare;
        // The first option caps the number of points: a cap of 2 against the three points in the
        // file gives the "too many" case.
        nbrgd::Options opt;
        // An empty text means that one error is still required but its wording is not compared, as
        // for the fault model, whose surface this test does not write.
        std::string box;
    } cases[] = {
        {"no points", [](frame::AnswerRecord&) {}, [] { support::write_points2d("NBRGDT07.TMP", {{900, 900, 1}}); },
         {}, "ERROR: No data found. Check search parameters"},
        {"too many", [](frame::AnswerRecord&) {}, [] {}, {2},
         "Number of topo points exceeds the maximum allowedChange your row/column search ranges."},
        {"no file", [](frame::AnswerRecord& a) { a.set_int("MODLABEL", 8); }, [] {}, {},
         "ERROR: The file NBRGDT08.TMP does not exist"},
        {"nearest 65", [](frame::AnswerRecord& a) { a.set_int("ISECTPT", 65); }, [] {}, {},
         "ERROR: Number of nearest points 65 is not 1 to 64 in NBRGD.ANS"},
        {"columns", [](frame::AnswerRecord& a) { a.set_int("IC2", NC + 1); }, [] {}, {},
         "ERROR: Columns 1 to 13 are not within 1 to 12 in NBRGD.ANS"},
        {"axis 0", [](frame::AnswerRecord& a) { a.set_int("ISO", 1), a.set_real("AX", 0, 1, 1); }, [] {}, {},
         "ERROR: Answer AX(1,1) must be above 0 for an anisotropic search in NBRGD.ANS"},
        {"fault model", [](frame::AnswerRecord& a) { a.set_int("USEFAULT", 1); }, [] {}, {}, ""},
    };
    for (const auto& k : cases) {
        // Restores the three good points each time, because the first case replaces them with one
        // at (900, 900), far outside the clip window.
        support::write_points2d("NBRGDT07.TMP", {{60, 40, 1}, {61, 40, 1}, {62, 40, 1}});
        k.prepare();
        frame::AnswerRecord a = answers();
        k.set(a);
        fs::remove("F.FLG");
        boxes_.clear();
        EXPECT_EQ(run(a, {"FL=F.FLG"}, k.opt), 1) << k.what;
        EXPECT_FALSE(fs::exists("F.FLG")) << k.what;
        // Stops the test unless there is exactly one message, so the index 0 below is valid.
        ASSERT_EQ(boxes_.errors().size(), 1u) << k.what;
        if (!k.box.empty()) {
            EXPECT_EQ(boxes_.errors()[0], k.box) << k.what;
        }
        EXPECT_FALSE(fs::exists("NBGDST07.DAT")) << k.what << ": an unfinished stream is removed";
    }

    fs::remove("NBRGD.ANS");
    boxes_.clear();
    EXPECT_EQ(run_only({}), 1);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: Answer file NBRGD.ANS does not exist."}));

    store::Project p = store::project();
    // Only the project type changes. run() writes a valid NBRGD.ANS again after its removal above,
    // so the refusal can come from the type alone.
    p.ITYPE = 5;
    support::write_project(p);
    boxes_.clear();
    EXPECT_EQ(run(answers()), 1);
    EXPECT_EQ(boxes_.errors(), (std::vector<std::string>{"ERROR: Itype must be Surface"}));
}

TEST_F(NbrgdTest, AbortAfterRowTenLeavesNoStreamAndNoFlag) {
    // The usual grid has ten rows and would finish before an eleventh row could see the key, so
    // this test builds one of 20 rows. No earlier folder exists in this test, and none has to be
    // reset.
    store::Project p = support::grid_project(6, 20, 1, 10, 10, 5);
    p.ITYPE = 2;
    folder_ = std::make_unique<support::ProjectFolder>(p);
    support::write_points2d("NBRGDT07.TMP", {{30, 100, 1}});
    Settings s;
    // The range of 1000 lets each node find the point, so the run cannot end early for want of
    // data.
    s.ic2 = 6, s.ir2 = 20, s.range = 1000;
    boxes_.script().press(2, 10);  // found by the eleventh row's look
    boxes_.script().answer(6);     // Yes to "Abort Run?"
    EXPECT_EQ(run(answers(s)), 1);
    EXPECT_TRUE(boxes_.script().contains("Abort Run?"));
    EXPECT_FALSE(fs::exists("F.FLG"));
    EXPECT_FALSE(fs::exists("NBGDST07.DAT"));
    // The report keeps its opening summary but lacks the completion line, so a reader can tell an
    // aborted run from a finished one.
    EXPECT_NE(report().find(" SUMMARY OF SURFACE MODELLING PRESORT PARAMETERS"), std::string::npos);
    EXPECT_EQ(report().find("Date and time completed"), std::string::npos);
}

TEST(NbrgdBatch, TheTableSetsWhatItNames) {
    support::ScratchDir dir;
    // Upper bounds such as that of IC2 come from the current project. With 12 columns, IC2 = 13 is
    // one too many.
    store::project() = support::grid_project(12, 10, 1);
    frame::AnswerRecord r(nbrgd::nbrgd_answers());
    const std::vector<std::string> lines{"FAULTZONE(1) = 3 5 7", "ISECTPT = 6.5", "ISECTPT = 33", "RANGE = 0",
                                         "AROT(1) = 360",        "AROT(1) = -1",  "MODLABEL = 0", "FAULTZONE(21) = 4",
                                         "AX(2,1) = 0.5",        "IC2 = 13"};
    // Counts the lines already handed out. The reader gives one line per call and returns false
    // once all ten are used, which ends the template.
    std::size_t next = 0;
    const int errors = frame::apply_template(nbrgd::nbrgd_answers(), r, [&](std::string& line) {
        if (next == lines.size()) return false;
        line = lines[next++];
        return true;
    });
    EXPECT_EQ(errors, 3);  // ISECTPT 33, AROT(1) -1, IC2 13
    EXPECT_EQ(r.get_int("FAULTZONE", 1), 3);
    EXPECT_EQ(r.get_int("FAULTZONE", 2), 5);
    EXPECT_EQ(r.get_int("FAULTZONE", 3), 7);
    // A subscript the batch table does not name stores nothing and does not count as an error.
    EXPECT_EQ(r.get_int("FAULTZONE", 21), 0);
    // 6.5 rounds up to 7, and the refused 33 on the next line leaves that 7 in place. In the same
    // way AROT(1) keeps 360 after -1 is refused.
    EXPECT_EQ(r.get_int("ISECTPT"), 7);
    EXPECT_EQ(r.get_real("RANGE"), 0.0f);
    EXPECT_EQ(r.get_real("AROT", 1), 360.0f);
    EXPECT_EQ(r.get_real("AX", 2, 1), 0.5f);
    EXPECT_EQ(r.get_int("IC2"), 0);
}

}  // namespace
