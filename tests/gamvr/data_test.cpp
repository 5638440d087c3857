// Selection of the points of a run: the drill-hole filters of RDATA on
// fixture data bases, the point limit, surface point files and their names,
// the point work file and the down-hole coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "gamvr_fixture.hpp"
#include "platform/stop.hpp"
#include "programs/gamvr/gamvr_data.hpp"
#include "store/definitions.hpp"
#include "store/polygon.hpp"

namespace {

using Answers = variogram::GamvrAnswers;

// Every call decodes a new record, so a test can change the answers it got without affecting
// another selection.
Answers base_answers() { return variogram::decode_gamvr_answers(gamvrtest::default_answers()); }

// `value` goes to label 1 and `second` to label 2, while `rock` is the interval's own code. The
// defaults let a test that needs only grades write just the first number.
struct Interval {
    float value;
    float rock = 1;
    float second = 0;  // label 2
};

// One vertical hole under local (5, 5, 50) with unit intervals from the top.
support::DhDatabase one_hole(const std::vector<Interval>& iv) {
    support::DhDatabase db({"AU", "RK"});
    auto& h = db.hole("H1", 1005, 2005, 350);
    for (std::size_t i = 0; i < iv.size(); ++i)
        h.interval(static_cast<float>(i), static_cast<float>(i + 1), iv[i].rock, {iv[i].value, iv[i].second});
    return db;
}

// Runs RDATA on small data bases and keeps the points for inspection. The box recorder is declared
// first and so is destroyed last, after the points and the project folder.
class Rdata : public ::testing::Test {
protected:
    // Writes the samples of `db` into a fresh project folder and runs RDATA.
    int select(const support::DhDatabase& db, const Answers& a, std::int32_t max_points = 1000,
               const store::ClassState* classes = nullptr, float rotation = 0, int seam = 0) {
        store::Project p = gamvrtest::grade_project(db);
        p.rotation = rotation;
        p.seam_mode = seam;
        folder.reset();  // back to the starting folder before the next one is made
        folder = std::make_unique<support::ProjectFolder>(p);
        db.write_samples();
        gamvr::DataSource src;
        src.n_holes = p.sample_holes;
        // The counts come from the project, which `grade_project` filled from `db`; they have to
        // describe the same samples that were just written to the folder.
        src.n_labels = p.n_sample_labels;
        src.classes = classes;
        src.max_points = max_points;
        // The arrays are sized with the same limit that RDATA is given, so a run that keeps to the
        // limit stays within them.
        pts = std::make_unique<variogram::Points>(max_points);
        return gamvr::RDATA(a, store::project(), src, *pts);
    }
    // The arrays are as long as the point limit, and only their first N entries belong to the
    // selection.
    std::vector<float> values() const { return {pts->V.begin(), pts->V.begin() + pts->N}; }

    support::BoxRecorder boxes;
    std::unique_ptr<support::ProjectFolder> folder;
    std::unique_ptr<variogram::Points> pts;
};

TEST_F(Rdata, MissingValuesCutOffsAndLog) {
    const std::vector<Interval> iv{{-999.99f}, {0.49f}, {0.5f}, {1.0f}, {2.0f}, {2.01f}, {0.0f}};
    Answers a = base_answers();
    EXPECT_EQ(select(one_hole(iv), a), 0);
    EXPECT_EQ(values(), (std::vector<float>{0.49f, 0.5f, 1.0f, 2.0f, 2.01f, 0.0f}));  // -999.99 never

    // With ICOG set, values outside COGMIN to COGMAX are dropped and both ends are kept: 0.49 and
    // 2.01 go, 0.5 and 2 stay.
    a.ICOG = 1;
    a.COGMIN = 0.5f;
    a.COGMAX = 2.0f;
    EXPECT_EQ(select(one_hole(iv), a), 0);
    EXPECT_EQ(values(), (std::vector<float>{0.5f, 1.0f, 2.0f}));  // both limits pass
    a.COGMIN = -1000;
    a.COGMAX = 1000;
    EXPECT_EQ(select(one_hole(iv), a), 0);
    EXPECT_EQ(pts->N, 6);  // a cut-off window holding -999.99 still leaves it out

    Answers l = base_answers();
    // With ILOG set, the value becomes the natural logarithm of value + THIRD, and points whose
    // sum is not positive are dropped. With THIRD = 1, -0.5 gives log(0.5), -1 gives a sum of 0
    // and is dropped, and 0 gives log(1) = 0.
    l.ILOG = 1;
    l.THIRD = 0;
    EXPECT_EQ(select(one_hole({{0.0f}, {1.0f}, {-0.5f}, {std::exp(1.0f)}}), l), 0);
    EXPECT_EQ(values(), (std::vector<float>{0.0f, std::log(std::exp(1.0f))}));  // 0 and -0.5 dropped, 1 becomes 0
    l.THIRD = 1;
    EXPECT_EQ(select(one_hole({{-0.5f}, {-1.0f}, {0.0f}}), l), 0);
    EXPECT_EQ(values(), (std::vector<float>{std::log(0.5f), 0.0f}));
}

TEST_F(Rdata, RockCodesByRounding) {
    // Codes are rounded before they are compared with 3 and 7: 6.5 and 7.4 give 7, 3.0 gives 3,
    // 2.49 gives 2 and matches nothing. The values 1 to 5 only tell the intervals apart.
    const std::vector<Interval> iv{{1, 6.5f, 3}, {2, 2.49f, 7}, {3, 3.0f, 9}, {4, 7.4f, 2.5f}, {5, -3.5f, 6.6f}};
    Answers a = base_answers();
    a.NCODE = 2;
    a.ICODE[0] = 3;
    a.ICODE[1] = 7;
    EXPECT_EQ(select(one_hole(iv), a), 0);
    EXPECT_EQ(values(), (std::vector<float>{1, 3, 4}));
    // RCK holds the one-based position of the matching entry in ICODE, not the rock code itself:
    // code 7 gives 2 and code 3 gives 1.
    EXPECT_EQ(std::vector<std::int32_t>(pts->RCK.begin(), pts->RCK.begin() + 3), (std::vector<std::int32_t>{2, 1, 2}));

    a.IRKLAB = 2;  // the rock value of label 2 instead of the interval's own code
    EXPECT_EQ(select(one_hole(iv), a), 0);
    EXPECT_EQ(values(), (std::vector<float>{1, 2, 4, 5}));  // 3, 7, 9 (no), 2.5 -> 3, 6.6 -> 7
    EXPECT_EQ(std::vector<std::int32_t>(pts->RCK.begin(), pts->RCK.begin() + 4),
              (std::vector<std::int32_t>{1, 2, 1, 2}));

    // Without rock codes every interval passes and RCK is 1 throughout.
    Answers none = base_answers();
    EXPECT_EQ(select(one_hole(iv), none), 0);
    EXPECT_EQ(pts->N, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pts->RCK[i], 1);
}

TEST_F(Rdata, PositionsAreIntervalMidpointsInTheModelFrame) {
    support::DhDatabase db({"AU", "RK"});
    // Inclined hole: azimuth 90 (east), 30 degrees below the horizontal.
    db.hole("INC", 1100, 2100, 400, 90, 30).interval(2, 6, 1, {1.5f, 0});
    db.hole("VER", 1010, 2020, 330).interval(0, 10, 1, {2.5f, 0});
    EXPECT_EQ(select(db, base_answers()), 0);
    ASSERT_EQ(pts->N, 2);
    // The midpoint of 2 to 6 is 4 down the hole from the local collar (100, 100, 100). That moves
    // it 4 * cos(30) to the east and 4 * sin(30) = 2 down, to Z = 98; 57.29578 is the number of
    // degrees in a radian.
    const float c30 = std::cos(30.0f / 57.29578f), s30 = std::sin(30.0f / 57.29578f);
    EXPECT_NEAR(pts->X[0], 100 + 4 * c30, 1e-3);
    EXPECT_NEAR(pts->Y[0], 100, 1e-3);
    EXPECT_NEAR(pts->Z[0], 100 - 4 * s30, 1e-3);
    EXPECT_EQ(pts->DHD[0], 4.0f);
    EXPECT_EQ(pts->DHCOLX[0], 1100.0f);
    EXPECT_EQ(pts->DHCOLY[0], 2100.0f);
    EXPECT_EQ(pts->X[1], 10.0f);
    EXPECT_EQ(pts->Y[1], 20.0f);
    // The collar is at local elevation 330 - 300 = 30 and the midpoint 5 below it.
    EXPECT_EQ(pts->Z[1], 25.0f);
    EXPECT_EQ(pts->DHD[1], 5.0f);

    // A rotated project: local coordinates turn with it.
    EXPECT_EQ(select(db, base_answers(), 1000, nullptr, 90), 0);
    // A rotation of 90 takes local (10, 20) to (-20, 10). The tolerance allows for the rounding of
    // the sine and cosine.
    EXPECT_NEAR(pts->X[1], -20.0f, 1e-4);
    EXPECT_NEAR(pts->Y[1], 10.0f, 1e-4);
    EXPECT_EQ(pts->DHCOLX[1], 1010.0f);  // the collar stays in world coordinates
}

TEST_F(Rdata, ModelLimitsPolygonAndSeamProjects) {
    support::DhDatabase db({"AU", "RK"});
    db.hole("W", 995, 2005, 350).interval(0, 1, 1, {1, 0});   // local east -5: column 0
    db.hole("A", 1005, 2005, 350).interval(0, 1, 1, {2, 0});  // column 1, row 1, level 5
    db.hole("B", 1015, 2035, 350).interval(0, 1, 1, {3, 0});  // column 2, row 4, level 5
    db.hole("C", 1005, 2005, 305).interval(0, 1, 1, {4, 0});  // level 1
    Answers a = base_answers();
    a.ILIMIT = 1;
    // Both ends of each range belong to it. The midpoint of A lies 49.5 above the model's base, in
    // level 5, and passes ILEV2 = 5; B, at local north 35, is in row 4 and fails IROW2 = 3.
    a.IROW1 = 1, a.IROW2 = 3, a.ICOL1 = 1, a.ICOL2 = 10, a.ILEV1 = 2, a.ILEV2 = 5;
    EXPECT_EQ(select(db, a), 0);
    EXPECT_EQ(values(), (std::vector<float>{2}));  // W column 0, B row 4, C level 1
    // In a seam project Z is 0 and the level limits do not apply.
    EXPECT_EQ(select(db, a, 1000, nullptr, 0, 1), 0);
    EXPECT_EQ(values(), (std::vector<float>{2, 4}));
    for (int i = 0; i < pts->N; ++i) EXPECT_EQ(pts->Z[i], 0.0f);

    Answers pa = base_answers();
    pa.IPOLY = 1;
    store::Project p = gamvrtest::grade_project(db);
    {
        // The polygon file has to lie in the project folder, and `select` makes a folder of its
        // own, so the steps are written out here.
        support::ProjectFolder f(p);
        std::ofstream("LIMIT.POL") << "Box\n1000 2000\n1020 2000\n1020 2010\n1000 2010\n";
        std::string title;
        std::int32_t status = 0;
        std::array<float, 4> box{};
        // RDATA gets no polygon as an argument; it uses the one loaded here. The origin and
        // rotation passed are those of the project, since the file gives its corners in world
        // coordinates.
        store::RDPOLY(13, "LIMIT.POL", p.origin_east, p.origin_north, p.rotation, title, status, box);
        ASSERT_EQ(status, store::PolygonStore::Read);
        db.write_samples();
        gamvr::DataSource src{p.sample_holes, p.n_sample_labels, nullptr, 100};
        variogram::Points q(100);
        EXPECT_EQ(gamvr::RDATA(pa, store::project(), src, q), 0);
        // Only the plan position counts: A and C share a collar position inside the box and both
        // pass, although they lie in levels 5 and 1. W is west of the box and B north of it.
        EXPECT_EQ(std::vector<float>(q.V.begin(), q.V.begin() + q.N), (std::vector<float>{2, 4}));
        // The polygon is kept outside the fixture, so it would still be loaded for later tests if
        // it were not replaced.
        store::RDPOLY(13, "NONE.POL", 0, 0, 0, title, status, box);  // holds no polygon again
    }
}

TEST_F(Rdata, HoleClasses) {
    support::DhDatabase db({"AU", "RK"});
    db.hole("ON", 1005, 2005, 350).in_class(1).interval(0, 1, 1, {1, 0});
    db.hole("OFF", 1005, 2015, 350).in_class(2).interval(0, 1, 1, {2, 0});
    db.hole("BEYOND", 1005, 2025, 350).in_class(5).interval(0, 1, 1, {3, 0});
    store::ClassState cs;
    cs.n_classes = 2;
    // `flag[k]` belongs to class k + 1. Class 1 is switched on, class 2 off, and class 5 has no
    // flag because only two classes are defined.
    cs.flag[0] = 1;
    cs.flag[1] = 0;
    EXPECT_EQ(select(db, base_answers(), 1000, &cs), 0);
    EXPECT_EQ(values(), (std::vector<float>{1, 3}));  // a class beyond the defined ones is used
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: DH Class exceeds number of classes"}));
    // With no classes defined, no hole is left out, not even the one in class 2.
    store::ClassState none;
    EXPECT_EQ(select(db, base_answers(), 1000, &none), 0);
    EXPECT_EQ(pts->N, 3);
}

TEST_F(Rdata, PointLimitCountsOnlyPointsThatPassEveryTest) {
    std::vector<Interval> iv{{1}, {2}, {3}, {4}};
    EXPECT_EQ(select(one_hole(iv), base_answers(), 4), 0);
    EXPECT_EQ(pts->N, 4);
    // Exactly as many points as the limit is fine; the fourth point against a limit of 3 makes
    // RDATA return 1 and show an error box.
    EXPECT_EQ(select(one_hole(iv), base_answers(), 3), 1);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{" More than maximum points allowed were found"}));
    // Two of five points lie outside the model limits: three fit a limit of 3.
    support::DhDatabase db({"AU", "RK"});
    // The holes fall in columns 1 to 5, and ICOL2 = 3 below lets three of them through. A limit
    // applied before the tests would already fail at the fourth hole.
    for (int i = 0; i < 5; ++i) db.hole("H" + std::to_string(i), 1005 + 10 * i, 2005, 350).interval(0, 1, 1, {1, 0});
    Answers a = base_answers();
    a.ILIMIT = 1;
    a.IROW1 = 1, a.IROW2 = 10, a.ICOL1 = 1, a.ICOL2 = 3, a.ILEV1 = 1, a.ILEV2 = 5;
    // The recorder still holds the error of the run above, which would spoil the check for an
    // empty list.
    boxes.clear();
    EXPECT_EQ(select(db, a, 3), 0);
    EXPECT_EQ(pts->N, 3);
    EXPECT_TRUE(boxes.errors().empty());
}

TEST_F(Rdata, MissingDataBase) {
    support::DhDatabase db({"AU", "RK"});
    db.hole("H", 1005, 2005, 350).interval(0, 1, 1, {1, 0});
    store::Project p = gamvrtest::grade_project(db);
    support::ProjectFolder f(p);
    db.write_composites();  // samples are asked for
    gamvr::DataSource src{1, 2, nullptr, 10};
    variogram::Points q(10);
    EXPECT_EQ(gamvr::RDATA(base_answers(), store::project(), src, q), 1);
    EXPECT_EQ(q.N, 0);
    // The missing files are reported in an information box, not an error box; the caller learns of
    // the failure from the return value 1.
    ASSERT_EQ(boxes.infos().size(), 1u);
    EXPECT_EQ(boxes.infos()[0].rfind("One of the sample data base files (SAMP,SHED,DBINFO) is", 0), 0u);
}

TEST(SurfaceFiles, Names) {
    store::SeamList seams;
    seams.count = 3;
    // For kind 3 the number selects a seam and the name carries its code, so seam 2 gives 1200. A
    // number beyond the list fills the field with asterisks, as does 123 in the two-digit field of
    // kind 1. Kinds 0 and 4 give a blank name.
    seams.codes[1] = 1200;
    struct Case {
        int kind, number;
        const char* name;
    } cases[] = {{1, 0, "NBRGD.TMP"},     {1, 12, "NBRGDT12.TMP"},   {1, 3, "NBRGDT03.TMP"}, {2, 0, "NBRGDW00.TMP"},
                 {2, 7, "NBRGDW07.TMP"},  {3, 2, "NBRGDS1200.TMP"}, {3, 9, "NBRGDS****.TMP"}, {1, 123, "NBRGDT**.TMP"},
                 {0, 0, ""},              {4, 1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(gamvr::surface_file_name(c.kind, c.number, seams), fortio::pad(c.name, 16))
            << c.kind << " " << c.number;
}

TEST(SurfaceFiles, RecordsUntilTheEndOfTheFile) {
    support::BoxRecorder boxes;
    support::ScratchDir dir;
    gamvrtest::write_surface_points("NBRGD.TMP", {{1, 2, 10}, {3, 4, 0.4f}, {5, 6, 30}, {7, 8, -999.99f}, {9, 10, 50}});
    Answers a = base_answers();
    variogram::Points pts(10);
    // The same points are reused between directions, so the read has to reset Z for every point it
    // stores.
    pts.Z[0] = 7;  // left by an earlier inclined direction
    gamvr::read_surface_points(fortio::pad("NBRGD.TMP", 16), a, 10, pts);
    EXPECT_EQ(std::vector<float>(pts.V.begin(), pts.V.begin() + pts.N), (std::vector<float>{10, 0.4f, 30, 50}));
    // Stored points close up over a dropped record: the fifth record lands in the fourth place
    // once the missing value is left out.
    EXPECT_EQ(pts.X[3], 9.0f);
    EXPECT_EQ(pts.Y[3], 10.0f);
    for (int i = 0; i < pts.N; ++i) {
        EXPECT_EQ(pts.Z[i], 0.0f);
        EXPECT_EQ(pts.RCK[i], 1);
    }
    a.ICOG = 1;
    a.COGMIN = 0.5f;
    a.COGMAX = 50;
    gamvr::read_surface_points("NBRGD.TMP", a, 10, pts);
    EXPECT_EQ(std::vector<float>(pts.V.begin(), pts.V.begin() + pts.N), (std::vector<float>{10, 30, 50}));
    EXPECT_FALSE(fortio::channels().is_open(gamvr::kSurfaceChannel));

    // The limit is the argument, not the size of the arrays: three points pass the cut-offs and
    // would fit in `pts`, but they exceed 2. Unlike RDATA, this reader stops the program instead
    // of returning a code.
    EXPECT_THROW(gamvr::read_surface_points("NBRGD.TMP", a, 2, pts), platform::ProgramStop);
    EXPECT_EQ(boxes.errors().back(), "ERROR: Maximum number of points        2 exceeded.");
    EXPECT_THROW(gamvr::read_surface_points("NBRGDT01.TMP", a, 2, pts), platform::ProgramStop);
    EXPECT_EQ(boxes.errors().back(), "ERROR: The file NBRGD.TMP does not exist");
    EXPECT_THROW(gamvr::read_surface_points(std::string(16, ' '), a, 2, pts), platform::ProgramStop);
    EXPECT_EQ(boxes.errors().back(), "ERROR: The file NBRGD.TMP does not exist");
}

TEST(WorkFile, FiveRecordsOfTheRunsPoints) {
    support::ScratchDir dir;
    variogram::Points pts(5);
    pts.N = 3;
    for (int i = 0; i < 3; ++i) {
        // Each array gets values of its own, so records written in the wrong order would show up
        // below.
        pts.X[i] = 1.0f + i;
        pts.Y[i] = 10.0f + i;
        pts.Z[i] = 100.0f + i;
        pts.V[i] = 0.5f * i;
        pts.RCK[i] = 3 - i;
    }
    gamvr::write_work_file(pts);
    // Writing leaves the channel open, and it has to be closed before the file is read by other
    // means.
    fortio::channels().close(gamvr::kWorkChannel);
    // Five framed records of 12 bytes.
    const auto bytes = fortio::read_all_bytes("VARDAT.TMP");
    ASSERT_EQ(bytes.size(), 5u * (4 + 12 + 4));
    EXPECT_EQ(fortio::get_i32(bytes, 0), 12);
    // A record is a four-byte length, the data and the length again, 20 bytes here. X is the first
    // record, so its second value lies at 4 + 4; RCK is the fifth, so its third value lies at 4 *
    // 20 + 4 + 8 = 92.
    EXPECT_EQ(fortio::get_f32(bytes, 4 + 4), 2.0f);            // X(2)
    EXPECT_EQ(fortio::get_i32(bytes, 4 * 20 + 4 + 8), 1);      // RCK(3)

    // A larger earlier file is overwritten from its start.
    variogram::Points more(5);
    more.N = 5;
    gamvr::write_work_file(more);
    gamvr::write_work_file(pts);
    variogram::Points back(5);
    // N is set by hand because the file holds just the five arrays and no count of its own.
    back.N = 3;
    gamvr::read_work_file(back);
    gamvr::read_work_file(back);  // rewound after every read
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.X[i], pts.X[i]);
        EXPECT_EQ(back.Y[i], pts.Y[i]);
        EXPECT_EQ(back.Z[i], pts.Z[i]);
        EXPECT_EQ(back.V[i], pts.V[i]);
        EXPECT_EQ(back.RCK[i], pts.RCK[i]);
    }
    fortio::channels().close(gamvr::kWorkChannel);
    // Five points made a file of 5 * 28 = 140 bytes; after the rewrite with three points it is 100
    // bytes, so nothing of the longer one is left at its end.
    EXPECT_EQ(fortio::read_all_bytes("VARDAT.TMP").size(), 5u * 20);
}

TEST(DownHole, CollarAndDepthReplaceTheCoordinates) {
    variogram::Points pts(2);
    pts.N = 2;
    pts.X = {1, 2};
    pts.DHCOLX = {1000, 1100};
    pts.DHCOLY = {2000, 2100};
    pts.DHD = {5, 15};
    // The collar goes to X and Y and the depth to Z, overwriting the model coordinates in place.
    // Points of one hole then differ only in Z, by their distance down the hole.
    gamvr::use_down_hole_coordinates(pts);
    EXPECT_EQ(std::vector<float>(pts.X.begin(), pts.X.end()), (std::vector<float>{1000, 1100}));
    EXPECT_EQ(std::vector<float>(pts.Y.begin(), pts.Y.end()), (std::vector<float>{2000, 2100}));
    EXPECT_EQ(std::vector<float>(pts.Z.begin(), pts.Z.end()), (std::vector<float>{5, 15}));
}

}  // namespace
