// Drill-hole database access: presence check, header and interval chains,
// positions along surveyed holes.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "platform/stop.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/dh_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Writes small sample and composite databases into a scratch directory and checks what the store
// functions read back. A test that reads passes its built database to open_samples, which leaves
// the header file on channel 2 and the interval file on channel 3. Readhead then yields one hole
// and notes its surveys in the DhReadState; Readlabel follows that hole's intervals, and READSURV
// turns a depth into a position from the same state. Readhead therefore comes before READSURV,
// unless the caller fills the survey table itself. Failed reads show as a ProgramStop together
// with a recorded message text.
constexpr int kHead = 2, kData = 3;

class Drillholes : public ::testing::Test {
protected:
    // store::project() is one object shared by the whole process, while gtest builds a new fixture
    // for each test. It is reset before and after, so settings left by apply_samples cannot reach
    // another test.
    void SetUp() override { store::project() = store::Project(); }
    void TearDown() override { store::project() = store::Project(); }

    // Opens the sample database written from `db` as a reading program does.
    void open_samples(const support::DhDatabase& db) {
        // The files are written first so that DBOPEN finds them filled. Header records have a
        // fixed length, but an interval record depends on the number of labels, so its length must
        // come from the same `db` that wrote the file.
        db.write_samples();
        db.apply_samples(store::project());
        store::DBOPEN(kHead, 1, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
        store::DBOPEN(kData, 1, 2, 0, 0, static_cast<int>(store::dh::interval_recl(db.n_labels())));
    }

    support::ScratchDir dir;
    // Texts accumulate until clear(), so a test that provokes several messages clears in between
    // to compare exact lists.
    support::BoxRecorder boxes;
    // Carries the next header record and the current hole's survey table from one call to the
    // next.
    store::DhReadState st;
};

// ------------------------------------------------------------------ DBEXIST

TEST_F(Drillholes, DbexistNeedsAllThreeFilesNonEmpty) {
    support::DhDatabase db;
    db.hole("DH1", 0, 0, 0).interval(0, 1, 1, {1});
    db.write_samples();
    EXPECT_EQ(store::DBEXIST(1), 0);
    EXPECT_TRUE(boxes.infos().empty());

    const std::string samples_missing =
        "One of the sample data base files (SAMP,SHED,DBINFO) is\rmissing or is zero bytes in size.  Check your data "
        "files.";
    // A DBINFO that exists but has zero bytes is refused just like an absent file.
    db.dbinfo_bytes(0).write_dbinfo();
    EXPECT_EQ(store::DBEXIST(1), 1);
    EXPECT_EQ(boxes.infos(), std::vector<std::string>{samples_missing});

    boxes.clear();
    // DBINFO is made non-empty again first, so the missing SHED alone causes the next refusal.
    db.dbinfo_bytes(64).write_dbinfo();
    fs::remove("SHED");
    EXPECT_EQ(store::DBEXIST(1), 1);
    EXPECT_EQ(boxes.infos(), std::vector<std::string>{samples_missing});

    boxes.clear();
    EXPECT_EQ(store::DBEXIST(4), 1);  // no composites at all
    EXPECT_EQ(boxes.infos(), std::vector<std::string>{"One of the composite data base files (COMP,CHED,DBINFO) "
                                                      "is\rmissing or is zero bytes in size.  Check your data files."});
    boxes.clear();
    db.write_composites();
    // SHED is still missing at this point: the composite check does not depend on the sample
    // files.
    EXPECT_EQ(store::DBEXIST(4), 0);
    EXPECT_EQ(store::DBEXIST(2), 0);  // not a database type: nothing checked
    fs::remove("DBINFO");
    EXPECT_EQ(store::DBEXIST(3), 0);
    EXPECT_TRUE(boxes.infos().empty());
}

// ------------------------------------------------------------------ Readhead, Readlabel

TEST_F(Drillholes, ReadheadWalksHolesPastTheirSurveys) {
    support::DhDatabase db({"AU", "CU"});
    db.hole("DH-01", 1000.5, 2000.25, 310.125, 45, 60)
        .in_class(3)
        .survey(50, 50, 65)
        .survey(120, 55, 70)
        .interval(0, 10, 1, {0.5f, 1.5f});
    db.hole("DH-02", 1100, 2100, 305).interval(0, 4, 2, {0.25f, 2.5f}).interval(4, 9, 3, {0.75f, 3.5f});
    db.hole("DH-03", 1200, 2200, 300);
    // Set before open_samples, because later changes to `db` would not reach the written file.
    db.holes()[0].unused = 123.5f;
    open_samples(db);

    store::HoleHeader h = store::Readhead(st, kHead);  // records 1-3
    // Names come back padded with blanks to 12 characters, so the comparison needs the blanks.
    EXPECT_EQ(h.name, "DH-01       ");
    EXPECT_EQ(h.hole_class, 3);
    EXPECT_EQ(h.east, 1000.5);
    EXPECT_EQ(h.north, 2000.25);
    EXPECT_EQ(h.elev, 310.125);
    EXPECT_EQ(h.azimuth, 45.0f);
    EXPECT_EQ(h.dip, 60.0f);
    EXPECT_EQ(h.unused, 123.5f);
    EXPECT_EQ(h.first_interval, 1);
    EXPECT_EQ(h.n_intervals, 1);
    EXPECT_EQ(h.n_surveys, 2);
    // A header takes three records and its surveys follow directly: 1 to 3, then 4 and 5 for the
    // two stations, so the next hole starts at 6.
    EXPECT_EQ(st.survey.first_record, 4);
    EXPECT_EQ(st.survey.count, 2);
    EXPECT_EQ(st.header_pointer, 6);

    h = store::Readhead(st, kHead);  // records 6-8
    EXPECT_EQ(h.name, "DH-02       ");
    EXPECT_EQ(h.first_interval, 2);
    EXPECT_EQ(h.n_intervals, 2);
    EXPECT_EQ(h.n_surveys, 0);
    // Without surveys first_record still names the record after the header, which here is the
    // start of the next hole. The count of 0 is what tells that no station is there.
    EXPECT_EQ(st.survey.first_record, 9);
    EXPECT_EQ(st.header_pointer, 9);

    h = store::Readhead(st, kHead);
    EXPECT_EQ(h.name, "DH-03       ");
    EXPECT_EQ(h.n_intervals, 0);
    EXPECT_EQ(st.header_pointer, 12);

    // The three holes fill records 1 to 11 (3 + 2, 3 and 3), so the pointer at 12 is past the end.
    EXPECT_THROW(store::Readhead(st, kHead), platform::ProgramStop);  // past the last hole
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR Reading Header File - Readhead"});
}

// Readlabel takes `rec` by reference and replaces it with the hole's next record, or 0 after the
// last. Hole A thus goes 1, 4, 6, 0; a reader that merely added 1 would land on record 2, which
// belongs to B.
TEST_F(Drillholes, ReadlabelFollowsInterleavedChains) {
    support::DhDatabase db({"AU", "CU", "AG"});
    db.chain(support::Chain::Interleaved);
    db.hole("A", 0, 0, 0).interval(0, 1, 11, {1, 2, 3}).interval(1, 2, 12, {4, 5}).interval(2, 3, 13, {7, 8, 9});
    db.hole("B", 0, 0, 0).interval(0, 5, 21, {10, 11, 12});
    db.hole("C", 0, 0, 0).interval(5, 6, 31, {13, 14, 15}).interval(6, 8, 32, {16, 17, 18});
    const auto layout = db.layout();
    // With consecutive records the test could pass without any chain being followed, so the layout
    // is asserted first.
    ASSERT_EQ(layout.interval_records[0], (std::vector<std::int32_t>{1, 4, 6}));  // not consecutive
    open_samples(db);

    for (std::size_t i = 0; i < db.holes().size(); ++i) {
        store::HoleHeader h = store::Readhead(st, kHead);
        const auto& want = db.holes()[i].intervals;
        ASSERT_EQ(h.n_intervals, static_cast<std::int32_t>(want.size()));
        std::int32_t rec = h.first_interval;
        for (const auto& iv : want) {
            float from = -1, to = -1, rock = -1;
            // Starts at 0 so that a kMissing in the result must have come from the read.
            std::vector<float> v(3, 0.0f);
            store::Readlabel(kData, 3, from, to, rec, rock, v);
            EXPECT_EQ(from, iv.from);
            EXPECT_EQ(to, iv.to);
            EXPECT_EQ(rock, iv.rock);
            std::vector<float> expect = iv.values;
            // The second interval of A has two values, {4, 5}, for three labels; the third must
            // read as kMissing.
            expect.resize(3, store::kMissing);
            EXPECT_EQ(v, expect) << db.holes()[i].name << " from " << iv.from;
        }
        EXPECT_EQ(rec, 0) << "end of the chain of " << db.holes()[i].name;
    }
    EXPECT_TRUE(boxes.errors().empty());
}

// The label count limits what is written: with 1, the second element keeps its -1. A negative
// count still reads from, to and rock, so an empty span is enough.
TEST_F(Drillholes, ReadlabelWithFewerLabelsOrNoneReadsThePrefix) {
    support::DhDatabase db({"AU", "CU"});
    db.hole("A", 0, 0, 0).interval(3, 4, 5, {6, 7});
    open_samples(db);
    std::int32_t rec = 1;
    float from, to, rock;
    std::vector<float> v(2, -1.0f);
    store::Readlabel(kData, 1, from, to, rec, rock, v);
    EXPECT_EQ(v, (std::vector<float>{6, -1}));
    // The first call moved `rec` on to the end of this one-interval chain, so it has to be set
    // back.
    rec = 1;
    store::Readlabel(kData, -3, from, to, rec, rock, {});
    EXPECT_EQ(from, 3.0f);
    EXPECT_EQ(rock, 5.0f);
}

TEST_F(Drillholes, ReadlabelReadsNonFiniteValuesAsMissing) {
    const float inf = std::numeric_limits<float>::infinity();
    support::DhDatabase db({"AU", "CU", "AG"});
    db.hole("A", 0, 0, 0).interval(0, 1, 5, {std::numeric_limits<float>::quiet_NaN(), 2, -inf}).interval(1, 2, 6, {
        1, 2, 3});
    open_samples(db);
    std::int32_t rec = 1;
    float from, to, rock;
    std::vector<float> v(3, 0.0f);
    // The return value counts the values replaced by kMissing: NaN and minus infinity make 2. The
    // chain still advances, so the next call reads the second interval and returns 0.
    EXPECT_EQ(store::Readlabel(kData, 3, from, to, rec, rock, v), 2);
    EXPECT_EQ(v, (std::vector<float>{store::kMissing, 2, store::kMissing}));
    EXPECT_EQ(store::Readlabel(kData, 3, from, to, rec, rock, v), 0);
    EXPECT_EQ(v, (std::vector<float>{1, 2, 3}));
}

TEST_F(Drillholes, ReadlabelOfAMissingRecordStopsTheRun) {
    support::DhDatabase db;
    db.hole("A", 0, 0, 0).interval(0, 1, 1, {1});
    open_samples(db);
    // The file holds one interval record, so 2 is the first number past its end.
    std::int32_t rec = 2;
    float from, to, rock;
    std::vector<float> v(1);
    EXPECT_THROW(store::Readlabel(kData, 1, from, to, rec, rock, v), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR reading label information - Readlabel"});
}

TEST_F(Drillholes, SurveyCountOutsideTheTableStopsTheRun) {
    for (int bad : {-1, 1000}) {
        boxes.clear();
        support::DhDatabase db;
        db.hole("BAD", 0, 0, 0).interval(0, 1, 1, {1});
        open_samples(db);
        // patch the survey count of the hole's third header record
        auto& f = fortio::channels().direct(kHead);
        // The whole record is read, changed at byte 12 and written back, so its other fields keep
        // their values.
        std::vector<std::byte> rec(store::dh::kHeaderRecl);
        ASSERT_TRUE(f.read(3, rec));
        fortio::put_i32(rec, 12, bad);
        f.write(3, rec);
        // `st` is shared by both rounds, so the header pointer is sent back to the first hole.
        st.rewind();
        EXPECT_THROW(store::Readhead(st, kHead), platform::ProgramStop) << bad;
        ASSERT_EQ(boxes.errors().size(), 1u);
        EXPECT_NE(boxes.errors()[0].find("BAD"), std::string::npos);
        EXPECT_EQ(st.header_pointer, 1);  // not moved

        st.survey.count = bad;  // a caller that sets the table itself
        // A table marked as loaded would be used as it stands; clearing the mark makes READSURV
        // load it and meet the bad count.
        st.survey.loaded = false;
        EXPECT_THROW(store::READSURV(st, 0, 0, 0, 0, 90, 5), platform::ProgramStop);
        // Frees channels 2 and 3, which the next round opens again on a new database.
        fortio::channels().close_all();
    }
}

// ------------------------------------------------------------------ READSURV, SURVPT

// Independent geometry: a straight step in double precision.
store::HolePoint step(store::HolePoint p, double len, double az_deg, double dip_deg) {
    const double k = std::numbers::pi / 180.0;
    // Azimuth turns clockwise from north and a positive dip points down. A length of 10 at azimuth
    // 90 and dip 0 adds 10 to east; at dip 90 it takes 10 off the elevation.
    const double h = len * std::cos(dip_deg * k);
    return {p.east + h * std::sin(az_deg * k), p.north + h * std::cos(az_deg * k),
            p.elev - len * std::sin(dip_deg * k)};
}

// `what` names the depth or direction in a failure, since every caller reports the same three
// lines.
void expect_near(const store::HolePoint& got, const store::HolePoint& want, const char* what) {
    EXPECT_NEAR(got.east, want.east, 1e-3) << what;
    EXPECT_NEAR(got.north, want.north, 1e-3) << what;
    EXPECT_NEAR(got.elev, want.elev, 1e-3) << what;
}

TEST_F(Drillholes, VerticalHoleWithoutSurveys) {
    support::DhDatabase db;
    // Azimuth 37 would shift east and north if the cosine of 90 degrees came out slightly off
    // zero. The depths are exact in binary, so the elevation can be compared exactly too.
    db.hole("V", 1000, 2000, 300, 37, 90).interval(0, 1, 1, {1});
    open_samples(db);
    store::HoleHeader h = store::Readhead(st, kHead);
    for (float t : {0.0f, 0.5f, 10.0f, 123.25f, 5000.0f}) {
        store::HolePoint p = store::READSURV(st, h.east, h.north, h.elev, h.azimuth, h.dip, t);
        // dip exactly 90: no trigonometry, east and north exact
        EXPECT_EQ(p.east, 1000.0);
        EXPECT_EQ(p.north, 2000.0);
        EXPECT_EQ(p.elev, 300.0 - t);
    }
}

TEST_F(Drillholes, HorizontalHoleToTheEast) {
    support::DhDatabase db;
    db.hole("H", 1000, 2000, 300, 90, 0).interval(0, 1, 1, {1});
    open_samples(db);
    store::HoleHeader h = store::Readhead(st, kHead);
    store::HolePoint p = store::READSURV(st, h.east, h.north, h.elev, h.azimuth, h.dip, 10);
    expect_near(p, {1010, 2000, 300}, "depth 10");
}

TEST_F(Drillholes, SurveyedHoleFollowsItsStations) {
    support::DhDatabase db;
    db.hole("S", 500, 800, 200, 0, 90).survey(50, 90, 45).survey(120, 180, 30).interval(0, 1, 1, {1});
    db.hole("T", 0, 0, 100, 0, 90).interval(0, 1, 1, {1});
    open_samples(db);
    store::HoleHeader h = store::Readhead(st, kHead);
    // Captures `h` by reference, so the same lambda serves the second hole once `h` is replaced.
    auto at = [&](float t) { return store::READSURV(st, h.east, h.north, h.elev, h.azimuth, h.dip, t); };

    const store::HolePoint collar{500, 800, 200};
    // A station's direction holds from its own depth down to the next one. s1 is (500, 800, 150);
    // 70 more at 45 degrees adds 49.497 to east and takes as much off the elevation, so s2 is
    // about (549.497, 800, 100.503).
    const store::HolePoint s1 = step(collar, 50, 0, 90);
    const store::HolePoint s2 = step(s1, 70, 90, 45);
    expect_near(at(30), step(collar, 30, 0, 90), "depth 30: collar direction");
    expect_near(at(50), s1, "depth 50: the direction above the station");
    expect_near(at(80), step(s1, 30, 90, 45), "depth 80: 50 down, 30 along station 1");
    expect_near(at(120), s2, "depth 120");
    expect_near(at(200), step(s2, 80, 180, 30), "depth 200: beyond the last station");
    // A negative depth extends the collar direction backwards: from elevation 200 up to 210.
    expect_near(at(-10), step(collar, -10, 0, 90), "depth above the collar");

    // The next hole brings its own (no) surveys.
    h = store::Readhead(st, kHead);
    // If the first hole's table stayed, depth 80 would turn east at 50 instead of ending at
    // elevation 100 - 80 = 20.
    EXPECT_FALSE(st.survey.loaded);
    expect_near(at(80), {0, 0, 20}, "second hole, vertical");
}

TEST_F(Drillholes, SurveysAreLoadedOncePerHole) {
    support::DhDatabase db;
    db.hole("S", 0, 0, 0, 0, 90).survey(10, 90, 0).interval(0, 1, 1, {1});
    open_samples(db);
    store::HoleHeader h = store::Readhead(st, kHead);
    // Ten down to the station, then five east along its level direction.
    expect_near(store::READSURV(st, 0, 0, 0, h.azimuth, h.dip, 15), {5, 0, -10}, "loaded");
    // Once loaded the table stands, whatever the file now says.
    fortio::channels().close(kHead);
    expect_near(store::READSURV(st, 0, 0, 0, h.azimuth, h.dip, 20), {10, 0, -10}, "from the table");
}

TEST_F(Drillholes, UnreadableSurveyStopsTheRun) {
    support::DhDatabase db;
    db.hole("S", 0, 0, 0, 0, 90).survey(10, 90, 0).survey(20, 90, 0);
    open_samples(db);
    store::Readhead(st, kHead);
    // The hole fills records 1 to 5, with its stations at 4 and 5. Starting at 5 makes the second
    // station record 6.
    st.survey.first_record = 5;  // the second station lies past the end of the file
    EXPECT_THROW(store::READSURV(st, 0, 0, 0, 0, 90, 15), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{" Error reading survey information (SURV1)"});
}

TEST_F(Drillholes, SurvptUsesTheDirectionAndLength) {
    const store::HolePoint o{100, 200, 50};
    // At dip 90 the azimuth of 45 must have no effect at all, hence the exact comparisons.
    store::HolePoint p = store::SURVPT(o, 20, 45, 90);
    EXPECT_EQ(p.east, 100.0);
    EXPECT_EQ(p.north, 200.0);
    EXPECT_EQ(p.elev, 30.0);
    expect_near(store::SURVPT(o, 20, 0, 0), {100, 220, 50}, "north");
    expect_near(store::SURVPT(o, 20, 270, 30), step(o, 20, 270, 30), "west, dipping");
    // A negative dip climbs: 20 x sin 30 raises the elevation from 50 to 60.
    expect_near(store::SURVPT(o, 20, 135, -30), step(o, 20, 135, -30), "upward");
}

}  // namespace
