// ARAMRK and its plan polygon set on generated projects: loading, listing
// and asking the polygons, the indexed answer against every row, the codes
// stamped onto the intervals, the report and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "platform/stop.hpp"
#include "programs/aramrk/aramrk_run.hpp"
#include "programs/aramrk/plan_polygons.hpp"
#include "store/dh_layout.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/dh_builder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/polygon_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Tests the plan polygons first as a bare set that is loaded, listed and queried, then through
// whole ARAMRK runs on small generated projects. Polygon text is built from the origin E0, N0, Z0
// and written as POLY.RKP, so a corner at E0 + 5 lists and queries as 5. In the run tests make()
// comes before run(): it builds the project folder, the database and the polygon file, and run()
// adds the answer set and returns the exit status. The stored intervals, the report, the flag file
// and the recorded error boxes are then compared with the expected ones.
constexpr double E0 = 1000, N0 = 2000, Z0 = 100;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// Loads the polygon text into a set, the project origin (E0, N0, Z0) and no
// rotation.
struct Loaded {
    aramrk::PlanPolygons set;
    std::vector<std::string> listing;
};
// The set reads from an open channel, so the text goes to disk first; the listing takes the same
// way back through LIST.PRN. When the set refuses the file, the exception leaves before list() and
// out.listing stays as it was.
void load(const support::PolygonText& t, Loaded& out) {
    t.write("POLY.RKP");
    geom::Mat3 m{}, minv{};
    geom::ROTMAT(0, 0, 0, 1, 1, 1, m, minv);
    fortio::TextFile& f = fortio::channels().open_text(23, "POLY.RKP", fortio::Status::Old);
    try {
        out.set.load(f, "POLY.RKP", E0, N0, Z0, m);
    } catch (...) {
        // Channel 23 is closed on this way out too, because the next case of the same test opens
        // it again. The rethrow lets EXPECT_THROW see the ProgramStop.
        fortio::channels().close(23);
        throw;
    }
    fortio::channels().close(23);
    fortio::channels().open_text(13, "LIST.PRN", fortio::Status::Replace);
    out.set.list(fortio::channels().text(13));
    fortio::channels().close(13);
    out.listing = support::read_lines("LIST.PRN");
}

// Adds one four-cornered polygon to a copy of t and returns the copy, so calls can be nested or
// chained. x0 and y0 are offsets from the origin, but bottom and top are absolute elevations: 130
// means 30 above Z0. The first corner is not repeated at the end.
support::PolygonText square(support::PolygonText t, double bottom, double top, double code, double x0, double y0,
                            double size) {
    return t.polygon(bottom, top, code, 4)
        .point(E0 + x0, N0 + y0)
        .point(E0 + x0 + size, N0 + y0)
        .point(E0 + x0 + size, N0 + y0 + size)
        .point(E0 + x0, N0 + y0 + size);
}

TEST(PlanPolygons, LoadAndList) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    support::PolygonText t;
    t = square(t, 130, 110, 2.5, 0, 0, 10);     // top first: band 10..30 above the origin
    t.polygon(0, 1, 7, 2).point(1, 1).point(2, 2);  // two points: no row, its lines consumed
    t = square(t, 105, 120, 2.4, 5, 5, 10);
    Loaded l;
    load(t, l);
    ASSERT_EQ(l.set.rows().size(), 2u);
    // Codes are rounded to the nearest whole number: 2.5 becomes 3 and 2.4 becomes 2.
    EXPECT_EQ(l.set.rows()[0].RCODE, 3);
    EXPECT_EQ(l.set.rows()[1].RCODE, 2);
    // The first square holds points 1 to 4 and the skipped two-point polygon adds none, so the
    // second row starts at 5 and not at 7.
    EXPECT_EQ(l.set.rows()[1].RECSTART, 5);
    EXPECT_EQ(l.listing, (std::vector<std::string>{
                             "  POLYGON LIMITS XMIN/XMAX/YMIN/YMAX,BOT/TOP/RCODE",
                             "     1        0.00       10.00        0.00       10.00       10.00       30.00     3",
                             "     2        5.00       15.00        5.00       15.00        5.00       20.00     2"}));

    struct Case {
        double x, y, z;
        int row;
    } const cases[] = {
        {2, 2, 20, 1},     // inside the first only
        {7, 7, 15, 2},     // inside both: the later one
        {7, 7, 25, 1},     // above the second's band
        {2, 2, 10, 1},     // on the first's bottom
        {2, 2, 30, 1},     // on its top
        {2, 2, 30.01, 0},
        {-0.01, 2, 20, 0},
        {20, 20, 20, 0},
    };
    // Both searches get the same points, so a wrong expectation can be told from a fault in the
    // index alone. Row numbers count from 1, and 0 means that no polygon holds the point.
    for (const auto& c : cases) {
        EXPECT_EQ(l.set.query(c.x, c.y, c.z), c.row) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(l.set.query_every_row(c.x, c.y, c.z), c.row) << c.x << "," << c.y << "," << c.z;
    }
    // Skipping the two-point polygon is silent: it raises no error box.
    EXPECT_TRUE(boxes.errors().empty());

    // An empty file lists only the title line.
    Loaded none;
    load(support::PolygonText(), none);
    EXPECT_EQ(none.listing.size(), 1u);
    EXPECT_EQ(none.set.query(0, 0, 0), 0);
}

TEST(PlanPolygons, PointLimitAndDamagedFiles) {
    support::ScratchDir dir;
    // Builds a polygon of n points evenly spaced on a circle of radius 40 about local (50, 50).
    // Its elevations 100 to 200 give a local band of 0 to 100, so the point (50, 50, 50) lies well
    // inside.
    const auto ring = [](long n) {
        support::PolygonText t;
        t.polygon(100, 200, 1, n);
        for (long k = 0; k < n; ++k) {
            const double a = 6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
            t.point(E0 + 50 + 40 * std::cos(a), N0 + 50 + 40 * std::sin(a));
        }
        return t;
    };
    {
        // Exactly 20000 points are still accepted; the first case below has one more and is
        // refused.
        Loaded l;
        load(ring(20000), l);
        EXPECT_EQ(l.set.rows().size(), 1u);
        EXPECT_EQ(l.set.query(50, 50, 50), 1);
    }
    struct Case {
        support::PolygonText text;
        std::string message;
    };
    support::PolygonText cut;
    cut.polygon(100, 200, 1, 4).point(E0, N0).point(E0 + 1, N0);  // the file ends within the points
    support::PolygonText word;
    word.polygon(100, 200, 1, 3).point(E0, N0).line("1000 north").point(E0, N0 + 1);
    // Codes whose whole number a 4-byte integer cannot hold; 2147483520 is
    // the largest 4-byte real below 2^31.
    const auto coded = [](double code) {
        // The first square carries the largest code that fits and must load without complaint,
        // which is why the expected messages name polygon 2.
        return square(square(support::PolygonText(), 100, 200, 2147483520, 0, 0, 1), 100, 200, code, 0, 0, 1);
    };
    const std::string range = " of polygon 2 in POLY.RKP is not a whole number from -2147483648 to 2147483647";
    // The range cases sit next to the limits of 4-byte reals. 2147483648 is 2^31, one step above
    // 2147483520. -2147483904 is one step of 256 below -2^31, which itself would still fit.
    const Case cases[] = {
        {ring(20001), "ERROR: Maximum points per polygon exceeded"},
        {coded(3e30), "ERROR: Rock code 3e+30" + range},
        {coded(-3e9), "ERROR: Rock code -3e+09" + range},
        {coded(2147483648.0), "ERROR: Rock code 2147483648" + range},
        {coded(-2147483904.0), "ERROR: Rock code -2147483904" + range},
        {cut, "ERROR: Cannot read polygon 1 in POLY.RKP"},
        {square(support::PolygonText(), 100, 200, 1, 0, 0, 1).line("7 x 3 4"), "ERROR: Cannot read polygon 2 in POLY.RKP"},
        {word, "ERROR: Cannot read polygon 1 in POLY.RKP"},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps the messages of earlier cases out of the comparison.
        support::BoxRecorder boxes;
        Loaded l;
        EXPECT_THROW(load(c.text, l), platform::ProgramStop) << c.message;
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{c.message});
    }
}

TEST(PlanPolygons, IndexedQueryEqualsEveryRow) {
    support::ScratchDir dir;
    // The fixed seed makes a failing point come up again on the next run.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(0, 5000), size(5, 300), z(0, 500);
    support::PolygonText t;
    for (int p = 0; p < 5000; ++p) {
        // Between 3 and 14 corners, so no polygon falls under the three points a row needs and the
        // count of 5000 rows below is exact.
        const auto pts = support::star_polygon(rng, 3 + static_cast<int>(rng() % 12), at(rng), at(rng), size(rng), 90);
        // The two elevations are drawn without ordering them, so many bands are given top first.
        const double a = z(rng), b = z(rng);
        t.polygon(Z0 + a, Z0 + b, static_cast<double>(rng() % 50), static_cast<long>(pts.size()));
        for (const auto& q : pts) t.point(E0 + q[0], N0 + q[1]);
    }
    Loaded l;
    load(t, l);
    ASSERT_EQ(l.set.rows().size(), 5000u);
    int hits = 0;
    for (int k = 0; k < 100000; ++k) {
        // Stretches 0..5000 to -50..5050, so some points fall outside the area where the polygons
        // are centred.
        const double x = at(rng) * 1.02 - 50, y = at(rng) * 1.02 - 50, h = z(rng);
        const int fast = l.set.query(x, y, h);
        // An assertion, not an expectation: the first disagreement ends the test instead of
        // printing up to 100000 of them.
        ASSERT_EQ(fast, l.set.query_every_row(x, y, h)) << x << "," << y << "," << h;
        hits += fast != 0;
    }
    // Two searches that always answered 0 would agree as well; this shows that the comparison
    // covered real hits.
    EXPECT_GT(hits, 1000);
}

// ---- whole runs -------------------------------------------------------

class AramrkRun : public ::testing::Test {
protected:
    // Vertical holes collared at 150: an interval 0..10 has its centre at
    // 145, 40..60 at 100 (local 45 and 0).
    support::DhDatabase database() {
        // The holes cover the cases by position: local (7, 7) is in both squares, (2, 2) in the
        // first alone, (50, 50) in neither, and the last hole has no intervals at all. The rock
        // codes 1 to 4 differ, so an interval that was left alone can be recognised.
        support::DhDatabase db({"AU", "CU"});
        db.hole("BOTH", E0 + 7, N0 + 7, 150).interval(0, 10, 1, {0.5f, 0.6f}).interval(40, 60, 2, {0.7f, 0.8f});
        db.hole("FIRST", E0 + 2, N0 + 2, 150).interval(0, 10, 3, {1, 2});
        db.hole("OUT", E0 + 50, N0 + 50, 150).interval(0, 10, 4, {1, 2});
        db.hole("EMPTY", E0 + 5, N0 + 25, 150);
        return db;
    }
    // The project record must be complete, its sample or composite settings included, before
    // ProjectFolder is built from it. The database and polygon files are written after that.
    void make(const support::DhDatabase& db, bool composites = false) {
        store::Project p = support::grid_project(10, 10, 5, 10, 10, 10);
        p.origin_east = E0, p.origin_north = N0, p.origin_elev = Z0;
        p.title = fortio::pad("Back-marking project", 64);
        composites ? db.apply_composites(p) : db.apply_samples(p);
        folder_ = std::make_unique<support::ProjectFolder>(p);
        composites ? db.write_composites() : db.write_samples();
        // Band 100..200 over 0..10, band 100..160 over 5..15 (later).
        support::PolygonText t;
        t = square(t, 200, 100, 11, 0, 0, 10);
        t = square(t, 100, 160, 22, 5, 5, 10);
        t.write("POLY.RKP");
    }
    // Label 0 aims at the rock code field, and 1 or 2 at that label. With outmode 0 intervals
    // outside the polygons keep their value; with 1 they receive outcode.
    frame::AnswerRecord answers(int label, int outmode, int outcode = -5) {
        frame::AnswerRecord r(aramrk::aramrk_answers());
        r.set_pointer(1);
        r.set_text("ANSNAME", "Plan polygon back-marking");
        r.set_int("RECLEN", 1600);
        r.set_int("IDATA", 1);
        r.set_int("OUTCODE", outcode);
        r.set_text("POLYFILE", "POLY.RKP");
        r.set_int("LABEL", label);
        r.set_int("OUTMODE", outmode);
        return r;
    }
    // Replaces ARAMRK.ANS with this single record. The FL= argument names the flag file that the
    // tests look for afterwards.
    int run(const frame::AnswerRecord& a, std::vector<std::string> args = {"FL=A.FLG"}) {
        support::write_answer_set("ARAMRK.ANS", {a});
        return support::run_main("aramrk", args, aramrk::ARAMRK);
    }
    using Rec = support::StoredInterval;
    std::vector<Rec> intervals(const char* file = "SAMP") const {
        return support::read_intervals(file, 2);
    }

    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
    // The fake clock holds for the whole test, so the report can be compared with a stored file
    // whatever the real time is.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>()};
};

TEST_F(AramrkRun, RockCodeFieldAndReport) {
    make(database());
    // The recorded boxes are printed on failure, since the exit status alone does not tell why the
    // run stopped.
    ASSERT_EQ(run(answers(0, 0)), 0) << testing::PrintToString(boxes_.errors());
    // BOTH 0..10 lies in both bands (the later wins), 40..60 at local 0 in
    // both too; FIRST only in the first; OUT keeps its code.
    EXPECT_EQ(intervals(), (std::vector<Rec>{{22, {0.5f, 0.6f}}, {22, {0.7f, 0.8f}}, {11, {1, 2}}, {4, {1, 2}}}));
    // The interval at local elevation 0 lies exactly on the bottom of both bands and still counts
    // as inside, which the codes above confirm.
    support::expect_golden("ARAMRK.PRN", "aramrk", "ARAMRK.PRN");
    EXPECT_EQ(slurp("A.FLG"), " ARAMRK.PRN\r\n");
    EXPECT_FALSE(fs::exists("ARAMRK.TMP"));
}

TEST_F(AramrkRun, LabelAndOutsideCode) {
    make(database(), true);
    ASSERT_EQ(run([&] {
                  frame::AnswerRecord a = answers(2, 1, 9);
                  a.set_int("IDATA", 3);  // any choice but 1 is the composites
                  return a;
              }()),
              0)
        << testing::PrintToString(boxes_.errors());
    // With label 2 the codes go into the second value, while the rock codes 1 to 4 and the first
    // value stay. OUT receives the 9 because outmode is 1.
    EXPECT_EQ(intervals("COMP"), (std::vector<Rec>{{1, {0.5f, 22}}, {2, {0.7f, 22}}, {3, {1, 11}}, {4, {1, 9}}}));
    const std::vector<std::string> l = support::read_lines("ARAMRK.PRN");
    EXPECT_NE(std::find(l.begin(), l.end(), "  Overwriting label CU    "), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "CU     set to     9.00 if outside polygon limits"), l.end());
    // A hole without intervals is still reported, with a count of zero.
    EXPECT_NE(std::find(l.begin(), l.end(), " EMPTY        Number of samples inside polygons:        0"), l.end());
}

TEST_F(AramrkRun, RefusalsLeaveTheDatabase) {
    struct Case {
        const char* what;
        std::function<void(frame::AnswerRecord&)> change;
        std::string message;
        bool flag;
    } const cases[] = {
        {"label", [](frame::AnswerRecord& a) { a.set_int("LABEL", 3); },
         "ERROR: Label 3 in ARAMRK.ANS is not 0 or a label of the samples (1 to 2)", false},
        {"polygon file", [](frame::AnswerRecord& a) { a.set_text("POLYFILE", "NONE.RKP"); },
         "ERROR: Rock Polygon File does not exist", false},
        {"record length", [](frame::AnswerRecord& a) { a.set_int("RECLEN", 1500); },
         "ERROR: Answerfile size error ARAMRK.ANS", false},
    };
    for (const auto& c : cases) {
        make(database());
        const std::string before = slurp("SAMP");
        // boxes_ lives as long as the test, so the messages of the previous case have to go before
        // this run.
        boxes_.clear();
        frame::AnswerRecord a = answers(1, 1);
        c.change(a);
        EXPECT_EQ(run(a), 1) << c.what;
        EXPECT_EQ(boxes_.errors(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(slurp("SAMP"), before) << c.what;
        EXPECT_EQ(fs::exists("A.FLG"), c.flag) << c.what;
        // Assigning a new folder in make() would construct it before the old one is destroyed. The
        // reset ends the old one first, so that the two never overlap.
        folder_.reset();
    }
}

TEST_F(AramrkRun, NoHolesEndsWithTheFlag) {
    make(support::DhDatabase({"AU", "CU"}));
    // Must follow make(), which writes the database.
    support::write_bytes("SHED", 32), support::write_bytes("SAMP", 24);
    EXPECT_EQ(run(answers(0, 0)), 1);
    EXPECT_EQ(boxes_.errors(), std::vector<std::string>{"ERROR: No Drillholes Exist"});
    // Unlike the refusals above, this ending writes the flag file even though the exit status is
    // 1.
    EXPECT_EQ(slurp("A.FLG"), " ARAMRK.PRN\r\n");
    EXPECT_FALSE(fs::exists("ARAMRK.TMP"));
}

TEST_F(AramrkRun, DamagedPolygonFileChangesNothing) {
    const struct {
        const char* polygon;
        std::string message;
    } cases[] = {
        {"150 120 5 3\r\n1000 2000\r\n1000 north\r\n", "ERROR: Cannot read polygon 3 in POLY.RKP"},
        {"150 120 3e30 3\r\n1000 2000\r\n1001 2000\r\n1000 2001\r\n",
         "ERROR: Rock code 3e+30 of polygon 3 in POLY.RKP is not a whole number from -2147483648 to 2147483647"},
    };
    for (const auto& c : cases) {
        make(database());
        // Appending keeps the two good polygons, so the damaged one is the third. The temporary
        // stream closes at the end of the statement, so the text is on disk before the run.
        std::ofstream("POLY.RKP", std::ios::binary | std::ios::app) << c.polygon;
        const std::string before = slurp("SAMP");
        boxes_.clear();
        EXPECT_EQ(run(answers(0, 1)), 1) << c.message;
        EXPECT_EQ(boxes_.errors(), std::vector<std::string>{c.message});
        // Two good polygons were read before the bad one, yet no interval has changed: marking
        // does not begin until the whole file has loaded.
        EXPECT_EQ(slurp("SAMP"), before) << c.message;
        EXPECT_FALSE(fs::exists("A.FLG")) << c.message;
        folder_.reset();
    }
}

TEST_F(AramrkRun, AbortKeepsFinishedHoles) {
    make(database());
    // Retry while the polygons load and for the first hole, then Abort.
    boxes_.script().press(2, 3);
    boxes_.script().answer(6);
    EXPECT_EQ(run(answers(0, 0)), 1);
    // Entries 0 and 1 belong to the hole BOTH and entry 2 to FIRST. FIRST would have become 11, so
    // its old code 3 shows where the run stopped.
    const std::vector<Rec> r = intervals();
    EXPECT_EQ(r[0].rock, 22);  // the first hole is done
    EXPECT_EQ(r[2].rock, 3);   // the second was not started
    EXPECT_FALSE(fs::exists("A.FLG"));
}

TEST_F(AramrkRun, RunsWithoutATerminal) {
    make(database());
    support::write_answer_set("ARAMRK.ANS", {answers(0, 0)});
    // The unattended backend: nothing asked, the flag written.
    ASSERT_EQ(support::run_main("aramrk", {"FL=A.FLG", "TF=X.TPL"}, aramrk::ARAMRK), 0);
    // The same flag line as in an attended run.
    EXPECT_EQ(slurp("A.FLG"), " ARAMRK.PRN\r\n");
}

}  // namespace
