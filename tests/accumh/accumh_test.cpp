// ACCUMH and the grade-thickness of one hole: the walk down the survey, the
// sums and the hole's point, the point files and the report, the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "gradethk/hole_gt.hpp"
#include "platform/clock.hpp"
#include "programs/accumh/accumh_run.hpp"
#include "store/defs_layout.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/dh_builder.hpp"
#include "support/golden.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using gradethk::Criteria;
using gradethk::GRADE_GT;
using gradethk::HoleInput;
using gradethk::HoleResult;
using gradethk::RunTotals;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }
// Binary mode keeps the text byte for byte. The temporary stream closes at the end of the
// statement, so the file is complete before the next call reads it.
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// An empty list leaves NROCK at 0, and the cases then expect every rock code to count. The codes
// are copied without a bounds check, so a list passed here must fit TESTROCK.
Criteria criteria(float cutoff, std::vector<std::int32_t> codes = {}) {
    Criteria c;
    c.CUTOFF = cutoff;
    c.NROCK = static_cast<std::int32_t>(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) c.TESTROCK[i] = codes[i];
    return c;
}

// One row of the table below. The hole starts at the same collar in each row, so a row gives only
// direction, intervals, stations and criteria, then the expected results.
struct HoleCase {
    const char* what;
    float azimuth, dip;
    std::vector<gradethk::Interval> intervals;
    std::vector<std::array<float, 3>> stations;  // depth, azimuth, dip
    Criteria crit;
    float gt;            // expected THICK
    double xc, yc;       // expected world point
    float rock, below;   // expected run totals
};

TEST(GradeThickness, OneHole) {
    // Pi is written in single precision here; the comparisons of THICK and the totals allow 1e-4.
    const float s45 = std::sin(45.0f * 3.141593f / 180.0f);
    const double X0 = 1000, Y0 = 2000;
    // THICK sums vertical length times grade: the first row gives 4 x 2 + 6 x 3 = 26. The point is
    // the mean of the piece midpoints weighted by length. With dip 45 the midpoint lies 5 down the
    // hole, so 5 x cos 45 east. When no piece reaches the cutoff, the pieces below it give the
    // point instead: (2 x 1 + 4 x 4) / 6 = 3. With no piece in the rock list, the point is where
    // the walk ends, here 6 east.
    const std::vector<HoleCase> cases{
        {"vertical without surveys", 0, 90, {{0, 4, 1, 2}, {4, 10, 1, 3}}, {}, criteria(0), 26, X0, Y0, 10, 0},
        {"dip 45", 90, 45, {{0, 10, 1, 1}}, {}, criteria(0), 10 * s45, X0 + 0.5 * 10 * s45, Y0, 10 * s45, 0},
        {"grade equal to the cutoff counts", 0, 90, {{0, 5, 1, 0.5f}}, {}, criteria(0.5f), 2.5f, X0, Y0, 5, 0},
        {"only below the cutoff", 90, 0, {{0, 2, 1, 0.1f}, {2, 6, 1, 0.2f}}, {}, criteria(1), 0, X0 + 3.0, Y0, 0, 0},
        {"no qualifying piece: the walk's end", 90, 0, {{0, 2, 7, 1}, {2, 6, 7, 1}}, {}, criteria(0, {3}), 0,
         X0 + 6.0, Y0, 0, 0},
        {"upward hole", 0, -90, {{0, 3, 1, 2}}, {}, criteria(0), 6, X0, Y0, -3, 0},
        {"missing grade never adds", 0, 90, {{0, 3, 1, -999.99f}, {3, 4, 1, 2}}, {}, criteria(-2000), 2, X0, Y0, 4, 0},
        {"rock list", 0, 90, {{0, 3, 3, 1}, {3, 4, 5, 1}, {4, 6, 4, 1}}, {}, criteria(0, {3, 4}), 5, X0, Y0, 5, 0},
    };
    // Two rows pin down special values. In the upward hole the rock total keeps its sign, -3,
    // while THICK is a positive 6. A grade of -999.99 passes the cutoff of -2000 and adds its 3 to
    // the rock total, giving 4, yet adds nothing to THICK, which stays at 1 x 2.
    for (const HoleCase& c : cases) {
        SCOPED_TRACE(c.what);
        HoleInput h;
        h.reset(X0, Y0, 500, 100, c.azimuth, c.dip);
        for (auto s : c.stations) h.add_station(s[0], s[1], s[2]);
        h.intervals = c.intervals;
        // Fresh totals for each row, because GRADE_GT adds to the run totals passed in and the
        // expected values are for one hole.
        RunTotals t;
        const HoleResult r = GRADE_GT(h, c.crit, {X0, Y0, 0}, t);
        EXPECT_NEAR(r.THICK, c.gt, 1e-4);
        EXPECT_NEAR(r.XC, c.xc, 1e-3);
        EXPECT_NEAR(r.YC, c.yc, 1e-3);
        EXPECT_NEAR(t.rock, c.rock, 1e-4);
        EXPECT_NEAR(t.below_cutoff, c.below, 1e-4);
        // Rotation 0: the local point is the world point less the origin.
        EXPECT_NEAR(r.LX, r.XC - X0, 1e-9);
        EXPECT_NEAR(r.LY, r.YC - Y0, 1e-9);
    }
}

// An interval 8 to 14 with a station at 10 is two pieces: 8 to 10 with the
// collar's direction, 10 to 14 with the station's.
TEST(GradeThickness, IntervalSplitAtAStation) {
    HoleInput h;
    h.reset(0, 0, 0, 30, 0, 90);
    h.add_station(10, 90, 30);
    // The first interval has rock code 9, which is not in the list {1}, so it only carries the
    // walk down to 8 and adds nothing to the sums or the point.
    h.intervals = {{0, 8, 9, 1}, {8, 14, 1, 2}};
    RunTotals t;
    const HoleResult r = GRADE_GT(h, criteria(0, {1}), {}, t);
    // The second piece drops 4 x sin 30 = 2, so the rock total is 2 + 2 = 4 and THICK is 2 x 4 =
    // 8. Its horizontal reach h2 is about 3.464, which puts the point at 4 x 1.732 / 6, about
    // 1.155 east. The weights 2 and 4 are lengths along the hole, not vertical ones.
    const float dz2 = 4 * std::sin(30.0f * 3.141593f / 180.0f);
    const double h2 = 4 * std::cos(30.0 * M_PI / 180.0);
    EXPECT_NEAR(r.THICK, 2 * (2 + dz2), 1e-5);
    EXPECT_NEAR(t.rock, 2 + dz2, 1e-5);
    // Piece 8..10 has its midpoint on the vertical axis, 10..14 at h2 / 2 east.
    EXPECT_NEAR(r.XC, (2 * 0.0 + 4 * h2 / 2) / 6, 1e-5);
}

// Independent tangent desurvey in 8 bytes: the point at depth d.
struct Desurvey {
    double x0, y0, z0;
    std::vector<std::array<double, 3>> st;  // depth, azimuth, dip; st[0] the collar
    // Sums straight legs, each in the direction of the station at its top. Azimuth turns from y
    // towards x, and a positive dip goes down, so z falls. The stations must be in order of depth.
    // For d = 35 with stations at 12, 27 and 41 the legs are 12, 15 and 8 long, and the loop stops
    // before the station at 41.
    std::array<double, 3> at(double d) const {
        double x = x0, y = y0, z = z0, done = 0;
        for (std::size_t s = 0; s < st.size(); ++s) {
            // The last station has no lower neighbour, so its leg runs on to d however deep that
            // is.
            const double end = s + 1 < st.size() ? std::min(d, st[s + 1][0]) : d;
            // A depth above the collar gives a leg of length 0, so the result is the collar
            // itself.
            const double L = std::max(0.0, end - done);
            const double a = st[s][2] * M_PI / 180, b = st[s][1] * M_PI / 180;
            x += L * std::cos(a) * std::sin(b);
            y += L * std::cos(a) * std::cos(b);
            z -= L * std::sin(a);
            done = end;
            if (done >= d) break;
        }
        return {x, y, z};
    }
};

TEST(GradeThickness, GapsFollowTheSurveyedPath) {
    const std::vector<std::array<float, 3>> stations{{12, 40, 70}, {27, 75, 55}, {41, 120, 35}};
    // The same hole with and without a gap above the last two intervals; the
    // first interval starts below the collar.
    const std::vector<gradethk::Interval> with_gap{{3, 9, 1, 0.1f}, {20, 31, 1, 2}, {31, 50, 1, 3}};
    // The filler 9 to 20 has rock code 2 and a grade under the cutoff, so it cannot add to the
    // sums. Any difference between the two runs must come from how the walk crosses the gap.
    const std::vector<gradethk::Interval> contiguous{{3, 9, 1, 0.1f}, {9, 20, 2, 0.1f}, {20, 31, 1, 2}, {31, 50, 1, 3}};
    // Cutoff 1 also shuts out the interval 3 to 9, so in both runs only the metal between 20 and
    // 50 decides THICK and the point.
    auto run = [&](const std::vector<gradethk::Interval>& iv) {
        HoleInput h;
        h.reset(5000, 7000, 300, 60, 10, 80);
        for (auto s : stations) h.add_station(s[0], s[1], s[2]);
        h.intervals = iv;
        RunTotals t;
        return GRADE_GT(h, criteria(1, {1}), {}, t);
    };
    const HoleResult a = run(with_gap), b = run(contiguous);
    EXPECT_NEAR(a.XC, b.XC, 2e-3);
    EXPECT_NEAR(a.YC, b.YC, 2e-3);
    EXPECT_FLOAT_EQ(a.THICK, b.THICK);

    // The first entry repeats the collar's azimuth 10 and dip 80 from the reset call above; the
    // two must stay the same for the comparison to mean anything.
    Desurvey d{5000, 7000, 300, {{0, 10, 80}}};
    for (auto s : stations) d.st.push_back({s[0], s[1], s[2]});
    // The pieces at or above the cutoff, split at the stations 27 and 41.
    const std::vector<std::array<double, 2>> pieces{{20, 27}, {27, 31}, {31, 41}, {41, 50}};
    double sx = 0, sy = 0, sl = 0, gt = 0;
    // Each piece lies within one straight leg, so the point at its middle depth is its true
    // midpoint. A piece that crossed a station would break this.
    for (auto p : pieces) {
        const auto m = d.at((p[0] + p[1]) / 2);
        const double L = p[1] - p[0];
        sx += m[0] * L, sy += m[1] * L, sl += L;
        // Elevation falls down the hole, so the difference is negative and the minus sign before
        // the grade makes the product positive. Pieces starting above 31 belong to the interval of
        // grade 2, the others to that of grade 3.
        gt += (d.at(p[1])[2] - d.at(p[0])[2]) * -(p[0] < 31 ? 2 : 3);
    }
    EXPECT_NEAR(a.XC, sx / sl, 2e-3);
    EXPECT_NEAR(a.YC, sy / sl, 2e-3);
    EXPECT_NEAR(a.THICK, gt, 1e-3);
}

TEST(GradeThickness, BelowTheHoleLengthTheLastDirectionGoesOn) {
    HoleInput h;
    // The hole length is 10 but the interval runs to 16. Were the walk cut off at 10, the midpoint
    // would be at depth 9 and the point at 4 east instead of 7.
    h.reset(0, 0, 0, 10, 0, 90);
    h.add_station(5, 90, 0);
    h.intervals = {{8, 16, 1, 1}};
    RunTotals t;
    const HoleResult r = GRADE_GT(h, criteria(0), {}, t);
    EXPECT_NEAR(r.XC, 3 + 4, 1e-5);  // horizontal east from 5 on: midpoint of 8..16
    EXPECT_NEAR(r.THICK, 0, 1e-6);
}

// ---- the program ------------------------------------------------------

constexpr double E0 = 1000, N0 = 2000;

class AccumhTest : public ::testing::Test {
protected:
    // Sets up the project folder for a test and must come before any run or file access. The
    // sample settings go into the project before the folder is made from it, and the sample files
    // are written only once the folder exists. Type 8 is the one the successful runs use; another
    // type is refused.
    void make(const support::DhDatabase& db, std::int32_t type = 8) {
        store::Project p = support::grid_project(10, 8, 4, 10, 10, 5);
        p.ITYPE = type;
        p.origin_east = E0, p.origin_north = N0, p.origin_elev = 0;
        p.title = fortio::pad("Grade-thickness project", 64);
        db.apply_samples(p);
        folder_ = std::make_unique<support::ProjectFolder>(p);
        db.write_samples();
    }
    // Values per interval are AU, then ROCKL. With cutoff 0 and all rock codes the holes give 4 x
    // 2 + 6 x 0.25 = 9.5, 10 x 5 = 50 and 3 x 1.5 = 4.5. H2 alone is in class 2 and H3 alone has
    // rock code 2, so a test can tell which filter dropped a hole.
    support::DhDatabase three_holes() {
        support::DhDatabase db({"AU", "ROCKL"});
        auto& a = db.hole("H1", E0 + 15, N0 + 25, 100);
        a.unused = 20;
        a.interval(0, 4, 1, {2, 9}).interval(4, 10, 1, {0.25f, 9});
        auto& b = db.hole("H2", E0 + 55, N0 + 35, 100).in_class(2);
        b.unused = 20;
        b.interval(0, 10, 1, {5, 9});
        auto& c = db.hole("H3", E0 + 75, N0 + 65, 100);
        c.unused = 20;
        c.interval(0, 3, 2, {1.5f, 9});
        return db;
    }
    // IGRADE and IROCK count labels from 1. IROCK 0 takes the interval's own rock code, and a
    // label number takes the code from that label's value.
    frame::AnswerRecord answers(float cutoff, std::vector<std::int32_t> codes, std::int32_t igrade = 1,
                                std::int32_t irock = 0) {
        frame::AnswerRecord r(accumh::accumh_answers());
        r.set_pointer(1);
        // The name between the ampersands makes the run write a second copy of the report,
        // COPY.PRN.
        r.set_text("ANSNAME", "Grade-thickness per hole &COPY.PRN&");
        r.set_real("CUTOFF", cutoff);
        r.set_int("NROCK", static_cast<std::int32_t>(codes.size()));
        // Elements of TESTROCK are numbered from 1 in the answer record, hence the + 1.
        for (std::size_t i = 0; i < codes.size(); ++i) r.set_int("TESTROCK", codes[i], static_cast<int>(i) + 1);
        r.set_int("IGRADE", igrade);
        r.set_int("IROCK", irock);
        return r;
    }
    // Writes the class selection and the class names. Class numbers start at 1 and flags at 0, so
    // an entry of 0 in in_use would index out of range. The two arguments are independent, which
    // lets a test select a class above n_classes. Tests that don't call this get all holes
    // whatever their class.
    void classes(std::vector<int> in_use, int n_classes) {
        store::defs::SetClassRec sel;
        sel.title = fortio::pad("Selected classes", 64);
        for (int c : in_use) sel.flag[static_cast<std::size_t>(c - 1)] = 1;
        support::write_defs(store::defs::kSetClassFile, std::vector<store::defs::SetClassRec>{sel});
        store::defs::DhClassRec def;
        def.n_classes = n_classes;
        for (int i = 0; i < n_classes; ++i) def.name[static_cast<std::size_t>(i)] = fortio::pad("Class " + std::to_string(i + 1), 50);
        support::write_defs(store::defs::kDhClassFile, std::vector<store::defs::DhClassRec>{def});
    }
    // Replaces the answer set with this one record, then runs the program inside the test process,
    // where the box recorder and the fake clock take effect. The FL argument names the flag file,
    // which a successful run fills with the report's name.
    int run(const frame::AnswerRecord& a, std::vector<std::string> args = {"FL=A.FLG"}) {
        support::write_answer_set("ACCUMH.ANS", {a});
        return support::run_main("accumh", args, accumh::ACCUMH);
    }
    struct Point {
        float x, y, v;
    };
    // Decodes the binary point file as records of three 4-byte floats without any header. An empty
    // file gives no points.
    std::vector<Point> points() const {
        const std::string b = slurp("ROWBN.TMP");
        std::vector<Point> out;
        // Adding to the offset rather than subtracting from the size avoids unsigned wrap-around
        // when the file holds fewer than 12 bytes.
        for (std::size_t off = 0; off + 12 <= b.size(); off += 12) {
            fortio::CBytes r(reinterpret_cast<const std::byte*>(b.data() + off), 12);
            out.push_back({fortio::get_f32(r, 0), fortio::get_f32(r, 4), fortio::get_f32(r, 8)});
        }
        return out;
    }

    // Empty until make() is called. Members are destroyed in reverse order, so the clock and the
    // box recorder go before the folder does.
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

TEST_F(AccumhTest, ReportAndPointFiles) {
    make(three_holes());
    classes({1}, 3);
    ASSERT_EQ(run(answers(0.5f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})), 0) << testing::PrintToString(boxes_.errors());
    // The heading shows the run title whole, its second output name included.
    support::expect_golden("ACCUMH.PRN", "accumh", "ACCUMH_classes.PRN");
    EXPECT_EQ(slurp("COPY.PRN"), slurp("ACCUMH.PRN"));
    // H1: 4 x 2 at or above the cutoff; 0.25 below it. H2 excluded. H3: 3 x 1.5.
    const std::vector<Point> p = points();
    ASSERT_EQ(p.size(), 2u);
    // The binary file holds local coordinates, the world point less the origin (1015 - 1000 = 15),
    // while the listing checked further down holds world coordinates.
    EXPECT_FLOAT_EQ(p[0].x, 15);
    EXPECT_FLOAT_EQ(p[0].y, 25);
    EXPECT_FLOAT_EQ(p[0].v, 8);
    EXPECT_FLOAT_EQ(p[1].x, 75);
    EXPECT_FLOAT_EQ(p[1].y, 65);
    EXPECT_FLOAT_EQ(p[1].v, 4.5f);
    EXPECT_EQ(slurp("ROWBN.ASC"),
              " H1                     1015.00000          2025.00000             8.00000\r\n"
              " H3                     1075.00000          2065.00000             4.50000\r\n");
    EXPECT_TRUE(fs::exists("A.FLG"));
    EXPECT_EQ(slurp("A.FLG"), " ACCUMH.PRN\r\n");
}

TEST_F(AccumhTest, AllRockCodesAndARockLabel) {
    make(three_holes());
    // IROCK 2: the label ROCKL (9 everywhere) is the rock code.
    ASSERT_EQ(run(answers(0, {9}, 1, 2)), 0);
    EXPECT_EQ(points().size(), 3u);
    // H2's own rock code is 1, which is not in the list {9}. Its 10 x 5 = 50 can only appear if
    // the label's value was used as the code.
    EXPECT_FLOAT_EQ(points()[1].v, 50);
    // No list: every code counts, the report says so; IROCK outside 0..NSLAB acts as 0.
    ASSERT_EQ(run(answers(0, {}, 1, 7)), 0);
    EXPECT_NE(slurp("ACCUMH.PRN").find("           (All Rock Codes) \r\n"), std::string::npos);
    // 4 x 2 + 6 x 0.25 = 9.5, as the cutoff of 0 lets the low-grade interval in.
    EXPECT_FLOAT_EQ(points()[0].v, 9.5f);
}

TEST_F(AccumhTest, NoHoleWrittenAndAHoleWithoutIntervals) {
    support::DhDatabase db({"AU"});
    db.hole("EMPTY", E0 + 5, N0 + 5, 100).unused = 10;
    db.hole("H2", E0 + 15, N0 + 5, 100).interval(0, 2, 1, {1}).unused = 10;
    make(db);
    ASSERT_EQ(run(answers(0, {})), 0) << testing::PrintToString(boxes_.errors());
    ASSERT_EQ(points().size(), 2u);
    // A hole without intervals still gets a record: its point is the collar and its value 0.
    EXPECT_FLOAT_EQ(points()[0].x, 5);
    EXPECT_FLOAT_EQ(points()[0].v, 0);

    classes({2}, 3);  // the holes' class 1 is not in use
    ASSERT_EQ(run(answers(0, {})), 0);
    // The first run left two points in these files, so size 0 shows that a run without holes still
    // replaces them.
    EXPECT_TRUE(fs::exists("ROWBN.TMP") && fs::file_size("ROWBN.TMP") == 0);
    EXPECT_TRUE(fs::exists("ROWBN.ASC") && fs::file_size("ROWBN.ASC") == 0);
    const std::string prn = slurp("ACCUMH.PRN");
    EXPECT_NE(prn.find("     MINIMUM VALUE: **********\r\n     MAXIMUM VALUE: **********\r\n"
                       "     AVERAGE VALUE:      0.000\r\n"),
              std::string::npos);
}

TEST_F(AccumhTest, ClassAboveTheClassCountIsProcessed) {
    make(three_holes());
    classes({1, 2}, 1);  // H2's class 2 exceeds the one class defined
    // The class error is shown in a box but does not end the run: the status is 0 and H2 gets its
    // point.
    ASSERT_EQ(run(answers(0, {})), 0);
    EXPECT_EQ(points().size(), 3u);
    EXPECT_NE(std::find(boxes_.errors().begin(), boxes_.errors().end(), "ERROR: DH Class exceeds number of classes"),
              boxes_.errors().end());
}

TEST_F(AccumhTest, FailuresLeaveTheOldFiles) {
    make(three_holes());
    put("ROWBN.TMP", "old points");
    put("ROWBN.ASC", "old listing");
    put("ACCUMH.PRN", "old report");
    struct Case {
        const char* what;
        std::function<int()> go;
        std::string box;
        bool report_kept;
    };
    // The cases share one folder and their order matters. The first needs the old report still in
    // place, and the later ones may overwrite it. The third removes the answer set, which the
    // fourth writes again through run(). The last damages SHED for good, so a new case belongs
    // before it.
    const std::vector<Case> cases{
        {"grade label out of range", [&] { return run(answers(0, {}, 3)); },
         "ERROR: Grade label out of range in ACCUMH.ANS", true},
        {"abort at hole 2",
         [&] {
             boxes_.script().press(2, 1);
             boxes_.script().answer(6);
             return run(answers(0, {}));
         },
         "", false},
        {"missing answer set",
         [&] {
             fs::remove("ACCUMH.ANS");
             return support::run_main("accumh", {"FL=A.FLG"}, accumh::ACCUMH);
         },
         "ERROR: Answerfile ACCUMH.ANS does not exist", false},
        {"unreadable header of hole 2",
         [&] {
             // Cuts the file to 104 bytes, three blocks of 32 and 8 bytes of a fourth, so that
             // reading fails partway through the holes, not at the start.
             fs::resize_file("SHED", 3 * 32 + 8);
             return run(answers(0, {}));
         },
         "ERROR Reading Header File - Readhead", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before go(), since the abort case loads its script inside go() and the error
        // list must hold only this case's boxes.
        boxes_.clear();
        EXPECT_EQ(c.go(), 1);
        EXPECT_EQ(slurp("ROWBN.TMP"), "old points");
        EXPECT_EQ(slurp("ROWBN.ASC"), "old listing");
        EXPECT_FALSE(fs::exists("A.FLG"));
        // An empty text means the boxes are not checked, not that none is expected.
        if (!c.box.empty()) {
            EXPECT_EQ(boxes_.errors(), std::vector<std::string>{c.box});
        }
        if (c.report_kept) {
            EXPECT_EQ(slurp("ACCUMH.PRN"), "old report");
        }
    }
}

// A point file that cannot be replaced (a folder of that name) leaves the
// old listing beside it, not a new one.
TEST_F(AccumhTest, PointFileThatCannotBeReplaced) {
    make(three_holes());
    fs::create_directory("ROWBN.TMP");
    // A file inside keeps the folder from being empty, so it can't simply be removed or renamed
    // over.
    put("ROWBN.TMP/keep", "x");
    put("ROWBN.ASC", "old listing");
    EXPECT_EQ(run(answers(0, {})), 1);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Could not replace ROWBN.TMP"});
    EXPECT_EQ(slurp("ROWBN.ASC"), "old listing");
    EXPECT_TRUE(fs::is_directory("ROWBN.TMP"));
    // The working names must be gone as well: a failed replacement leaves neither new files nor a
    // set-aside old listing.
    EXPECT_FALSE(fs::exists("ROWBN.TMP.NEW") || fs::exists("ROWBN.ASC.NEW") || fs::exists("ROWBN.ASC.OLD"));
    EXPECT_FALSE(fs::exists("A.FLG"));
}

TEST_F(AccumhTest, TypeErrorBeforeTheReport) {
    make(three_holes(), 5);
    put("ACCUMH.PRN", "old report");
    EXPECT_EQ(run(answers(0, {})), 1);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: Itype must be Grade Thickness"});
    // The project type is checked before the report is opened, so the earlier report survives.
    EXPECT_EQ(slurp("ACCUMH.PRN"), "old report");
    EXPECT_FALSE(fs::exists("ROWBN.TMP"));
}

TEST_F(AccumhTest, RunsWithoutATerminal) {
    make(three_holes());
    // The answer set is written directly because run() would call the program in this process. The
    // child process has neither the box recorder nor the fake clock, so only its status and files
    // are checked.
    support::write_answer_set("ACCUMH.ANS", {answers(0, {})});
    const auto r = support::run_process(support::bin("accumh"), {"FL=A.FLG", "TF=NONE.TPL"}, folder_->path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("A.FLG"), " ACCUMH.PRN\r\n");
    EXPECT_EQ(points().size(), 3u);
}

}  // namespace
