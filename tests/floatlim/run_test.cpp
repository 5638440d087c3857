// Whole runs of FLOATLIM: the report against golden files, the stored pit
// surface and pit list entry, the errors of the start, the section and
// block fixtures checked by an independent valuation and the slope check,
// scour runs, the no-cones path and a cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "floatlim_fixture.hpp"
#include "fortio/codec.hpp"
#include "fortio/text.hpp"
#include "platform/timetext.hpp"
#include "pit_checks.hpp"
#include "store/pitlist.hpp"
#include "support/project_builder.hpp"

namespace fs = std::filesystem;

namespace {

using floatlimtest::cone_record;
using floatlimtest::FloatlimTest;
using floatlimtest::write_cone_answers;

std::vector<std::string> report() { return support::read_lines("CONE.PRN"); }
bool has_line(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}
int count_prefix(const std::vector<std::string>& lines, const std::string& p) {
    int n = 0;
    for (const auto& l : lines) n += l.starts_with(p);
    return n;
}
store::PitEntry pit_entry(int pit) {
    const auto bytes = fortio::read_all_bytes(store::kPitListFile);
    return store::PitRecord::decode(fortio::CBytes(bytes).subspan(static_cast<std::size_t>(pit - 1) * 320, 320));
}

// 6 x 5 x 10 of 10-ft blocks, three seams: overburden (-1) from the
// topography at 100 down to 90, the coal from 90 to 80 (40 under the
// middle, -2 elsewhere), the floor (-3) below; the border stands at 80.
class SixByFive : public FloatlimTest {
protected:
    void SetUp() override {
        auto& prj = make_project(support::seam_project(6, 5, 10),
                                 {{11, 0, "OVERBURDEN"}, {12, 1, "COAL"}, {13, 0, "FLOOR"}});
        auto inner = [](int c, int r) { return r >= 2 && r <= 4 && c >= 2 && c <= 5; };
        auto top = [inner](int c, int r) { return inner(c, r) ? 100.0f : 80.0f; };
        prj.topography(top);
        prj.seam_top(2, [top](int c, int r) { return std::min(top(c, r), 90.0f); });
        prj.seam_top(3, [top](int c, int r) { return std::min(top(c, r), 80.0f); });
        prj.money(1, 1, [](int, int) { return -1.0f; });
        prj.money(1, 2, [inner](int c, int r) { return inner(c, r) && c != 5 ? 40.0f : -2.0f; });
        prj.money(1, 3, [](int, int) { return -3.0f; });
        prj.parameters(1, -5000, 12000);
    }
};

TEST_F(SixByFive, GoldenReportFromRecordThree) {
    frame::AnswerRecord first = cone_record();
    first.set_text("ANSNAME", "Not this one");
    frame::AnswerRecord r3 = cone_record();
    r3.set_pointer(77);  // not used
    r3.set_text("ANSNAME", "Six by five");
    r3.set_int("NPAIRS", 2);
    r3.set_real("AZIMUTHS", 90.0f, 1);
    r3.set_real("SLOPES", 40.0f, 1);
    r3.set_real("AZIMUTHS", 270.0f, 2);
    r3.set_real("SLOPES", 50.0f, 2);
    r3.set_real("MINPRF", 5.0f);
    r3.set_int("MAXSCR", 1);
    support::write_answer_set("CONE.ANS", {first, cone_record(), r3}, 3);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(flagged());
    support::expect_golden("CONE.PRN", "floatlim", "sixbyfive_CONE.PRN");
    const store::PitEntry e = pit_entry(1);
    EXPECT_EQ(e.start, 0);
    EXPECT_EQ(fortio::rtrim(e.title), "Six by five");
    EXPECT_EQ(e.stamp, platform::pit_stamp());
    EXPECT_EQ(fortio::rtrim(e.text), "MONEY");
    EXPECT_EQ(e.min_profit, 5.0f);
}

TEST_F(SixByFive, StartErrors) {
    struct Case {
        const char* what;
        std::function<void(frame::AnswerRecord&)> change;
        std::string box;
    };
    const std::vector<Case> cases = {
        {"rounding unit 0", [](auto& r) { r.set_real("TOPRND", 0.0f); },
         "ERROR: Topography rounding unit must be greater than 0"},
        {"bench of 0 units", [](auto& r) { r.set_real("TOPRND", 25.0f); },
         "ERROR: Level height rounds to 0 topography rounding units"},
        {"ending pit 0", [](auto& r) { r.set_int("IPITEN", 0); }, "ERROR: Ending pit number must be 1 to 99"},
        {"starting pit 100", [](auto& r) { r.set_int("IPITST", 100); }, "ERROR: Starting pit number must be 0 to 99"},
        {"slope 0", [](auto& r) { r.set_int("ISLOPE", 2); r.set_real("SLOPES", 0.0f, 1); },
         "ERROR: Pit slopes must be greater than 0"},
        {"angle 90", [](auto& r) { r.set_real("SLOPES", 90.0f, 1); },
         "ERROR: Pit slope angles must be greater than 0 and less than 90 degrees"},
        {"no pairs", [](auto& r) { r.set_int("NPAIRS", 0); }, "ERROR: Number of azimuth/slope pairs must be 1 to 21"},
        {"parameter file", [](auto& r) { r.set_int("MONLAB", 7); },
         "ERROR: Parameter file APXSCxx.PRM does not exist.\rBe sure you have selected a valid money matrix\r"
         "model (upper left corner of first input screen)\rfor this cone run."},
        {"polygon missing", [](auto& r) { r.set_int("IAPXLM", 1); r.set_text("APXFIL", "NOPOLY.APX"); },
         "ERROR: Could not open apex limit file"},
    };
    for (const Case& c : cases) {
        frame::AnswerRecord r = cone_record();
        c.change(r);
        write_cone_answers(r);
        boxes_.clear();
        fs::remove("DONE.FLG");
        EXPECT_NE(run(), 0) << c.what;
        EXPECT_EQ(errors(), (std::vector<std::string>{c.box})) << c.what;
        EXPECT_FALSE(flagged()) << c.what;
        EXPECT_FALSE(fs::exists("T201")) << c.what;
    }
    { std::ofstream("BAD.APX") << "Title\n1 2\nthree four\n"; }
    frame::AnswerRecord r = cone_record();
    r.set_int("IAPXLM", 1);
    r.set_text("APXFIL", "BAD.APX");
    write_cone_answers(r);
    boxes_.clear();
    EXPECT_NE(run(), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR: Read error in apex limit file"}));
    EXPECT_TRUE(has_line(report(), " ERROR: Cannot read polygon file BAD.APX" + std::string(45, ' ')));

    // The not-found lines of the parameter file and the answer set.
    r = cone_record();
    r.set_int("MONLAB", 7);
    write_cone_answers(r);
    EXPECT_NE(run(), 0);
    EXPECT_TRUE(has_line(report(), " Cone miner parameter file APXSCxx.PRM not found."));

    fs::remove("CONE.ANS");
    boxes_.clear();
    EXPECT_NE(run(), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR: Answerfile CONE.ANS does not exist"}));
    const auto lines = report();
    EXPECT_EQ(lines, (std::vector<std::string>{"", "", " Answerfile CONE.ANS not found.  You must run",
                                               " program CONDEF before running this program!", "",
                                               " *** ANSWER FILE NOT FOUND in CONE *** ", ""}));
    EXPECT_FALSE(flagged());
}

TEST_F(SixByFive, ParameterFileOfLabelSeven) {
    prj_->parameters(7, -5000, 12000);
    for (int s = 1; s <= 2; ++s) prj_->money(7, s, [](int, int) { return -1.0f; });
    frame::AnswerRecord r = cone_record();
    r.set_int("MONLAB", 7);
    write_cone_answers(r);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    EXPECT_TRUE(has_line(report(), "            Rounding factor =         0.36633"));
    EXPECT_TRUE(fs::exists("G107.CND"));
}

// A section: row 2 of a 3 x 9 x 6 grid of 10-unit blocks, rows 1 and 3 air
// at height 0, so the cone opens across the section. 45-degree slopes: the
// cone rises one bench per column.
class Section : public FloatlimTest {
protected:
    void make(const std::vector<std::vector<float>>& benches) {  // [level 6..1][column 1..9]
        auto& prj = make_project(support::seam_project(9, 3, 6), support::level_seams(6));
        prj.block_model(6, 10, [](int, int r) { return r == 2 ? 60.0f : 0.0f; },
                                  [benches](int c, int r, int l) {
                                      return r == 2 ? benches[static_cast<std::size_t>(6 - l)][static_cast<std::size_t>(c - 1)] : 0.0f;
                                  });
        write_cone_answers(cone_record());
    }
    std::vector<float> surface(int pit) const {
        return support::read_model(pit == 0 ? "T200" : std::string(fortio::rtrim(store::DBNAME(2, 2, pit, 0))), 9);
    }
};

TEST_F(Section, OneOreBlockUnderWaste) {
    const float w = -1;
    make({{w, w, w, w, w, w, w, w, w},
          {w, w, w, w, 10, w, w, w, w},
          {w, w, w, w, w, w, w, w, w},
          {w, w, w, w, w, w, w, w, w},
          {w, w, w, w, w, w, w, w, w},
          {w, w, w, w, w, w, w, w, w}});
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const auto t = surface(1);
    const std::vector<float> row2(t.begin() + 9, t.begin() + 18);
    EXPECT_EQ(row2, (std::vector<float>{60, 60, 60, 50, 40, 50, 60, 60, 60}));
    const store::PitEntry e = pit_entry(1);
    EXPECT_FLOAT_EQ(e.total_blocks, 4.0f);
    EXPECT_FLOAT_EQ(e.ore_blocks, 1.0f);
    // One packed unit of 11 / 32760: four blocks rounded by up to half of it.
    EXPECT_NEAR(e.avg_profit, 7.0f, 4 * 0.5 * 11.0 / 32760.0);
    EXPECT_FLOAT_EQ(e.strip_ratio, 3.0f);
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, "    5   2   5       1.00         7.00         1.00       7.00            7.  3.0"));
    EXPECT_TRUE(has_line(lines, "   Total Profit           =            7.00"));
    // The scour run mines nothing more.
    EXPECT_TRUE(has_line(lines, " *** Starting scour run number  1 at date/time:  8-JUL-2012   3:07 PM"));
    EXPECT_EQ(count_prefix(lines, std::string(25, ' ') + " *** No cones mined this pass ***"), 1);
    const auto m = floatlimtest::SeamModel::read(9, 3, 6, 10, 1);
    EXPECT_DOUBLE_EQ(floatlimtest::mined_value(m, surface(0), t), 7.0);
}

}  // namespace

namespace {

using floatlimtest::FloatlimTest;

// Checks every written pit of a run: the reported total against an
// independent valuation of the mined material, and the surface against the
// cone of every mined apex.
class Checked : public FloatlimTest {
protected:
    // Blocks of `bench` on each side; heights in rounding units of `toprnd`.
    void check_pit(int ncol, int nrow, int nseam, float bench, const pitlimits::SlopeTable& slopes,
                   float toprnd = 1, float botrad = 0) {
        const auto start = support::read_model("T200", ncol);
        const auto end = support::read_model(std::string(fortio::rtrim(store::DBNAME(2, 2, 1, 0))), ncol);
        const auto model = floatlimtest::SeamModel::read(ncol, nrow, nseam, bench, 1);
        const store::PitEntry e = pit_entry(1);
        const double reported = static_cast<double>(e.avg_profit) * e.ore_blocks;
        int cut = 0;
        for (std::size_t k = 0; k < start.size(); ++k) cut += end[k] < start[k];
        EXPECT_NEAR(floatlimtest::mined_value(model, start, end), reported,
                    floatlimtest::packing_tolerance(model.unit(), e.total_blocks, cut, nseam, mined_.size()));
        const pitlimits::ConeTemplate cone(bench / toprnd, bench / toprnd, botrad / toprnd, slopes);
        std::vector<float> units(end.size());
        for (std::size_t k = 0; k < end.size(); ++k) units[k] = end[k] / toprnd;
        EXPECT_EQ(floatlimtest::slope_violations(units, ncol, nrow, cone, mined_), 0);
        for (std::size_t k = 0; k < start.size(); ++k) EXPECT_LE(end[k], start[k]);
    }
};


// 7 x 7 x 5 of 10-unit blocks, one seam per level, an air border at 0:
// two ore bodies at different depths under waste.
class Blocks : public Checked {
protected:
    void make(const support::ModelFn& value, int maxscr = 2, float toprnd = 1, float botrad = 0) {
        auto& prj = make_project(support::seam_project(7, 7, 5), support::level_seams(5));
        auto top = [](int c, int r) { return c == 1 || c == 7 || r == 1 || r == 7 ? 0.0f : 50.0f; };
        prj.block_model(5, 10, top, value);
        frame::AnswerRecord r = floatlimtest::cone_record();
        r.set_int("MAXSCR", maxscr);
        r.set_real("TOPRND", toprnd);
        r.set_real("BOTRAD", botrad);
        floatlimtest::write_cone_answers(r);
    }
};

// Ore of 20 to 62 in 15 % of the blocks, waste of -1 to -9 elsewhere.
support::ModelFn random_deposit(unsigned seed) {
    std::vector<float> v(7 * 7 * 5);
    unsigned x = seed * 2654435761u;
    for (float& f : v) {
        x = x * 1103515245u + 12345u;
        const int u = static_cast<int>((x >> 16) % 100);
        f = u < 15 ? static_cast<float>(20 + u * 3) : -static_cast<float>(1 + u % 9);
    }
    return [v](int c, int r, int l) { return v[static_cast<std::size_t>(((l - 1) * 7 + (r - 1)) * 7 + (c - 1))]; };
}

float deposit(int c, int r, int l) {
    if (c == 3 && r == 3 && l >= 3) return 30;   // shallow, pays alone
    if (c == 5 && r == 5 && l == 2) return 60;   // deeper
    if (c == 5 && r == 4 && l == 2) return 25;
    return -4;
}

TEST_F(Blocks, PitValuedIndependentlyAndWithinSlopes) {
    make(deposit);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    EXPECT_FALSE(mined_.empty());
    check_pit(7, 7, 5, 10, floatlimtest::kFortyFive);
    support::expect_golden("CONE.PRN", "floatlim", "blocks_CONE.PRN");
    // The border columns stay as they were.
    const auto end = support::read_model(std::string(fortio::rtrim(store::DBNAME(2, 2, 1, 0))), 7);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(end[static_cast<std::size_t>(k)], 0.0f);
}

TEST_F(Blocks, RandomDepositsValuedIndependentlyAndWithinSlopes) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        make(random_deposit(seed));
        ASSERT_EQ(run(), 0) << seed;
        SCOPED_TRACE(seed);
        check_pit(7, 7, 5, 10, floatlimtest::kFortyFive);
    }
}

// Other rounding units and a flat cone bottom: heights of half and double
// units, benches of 20 and 5 units.
TEST_F(Blocks, BottomRadiusAndRoundingUnitsValuedIndependentlyAndWithinSlopes) {
    struct Case {
        float toprnd, botrad;
    };
    for (const Case& k : {Case{1, 10}, Case{0.5f, 0}, Case{2, 0}, Case{0.5f, 15}, Case{2, 10}}) {
        std::size_t cones = 0;
        for (unsigned seed = 0; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "rounding unit " << k.toprnd << ", bottom radius " << k.botrad
                                            << ", seed " << seed);
            make(seed == 0 ? support::ModelFn(deposit) : random_deposit(seed), 2, k.toprnd, k.botrad);
            ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
            check_pit(7, 7, 5, 10, floatlimtest::kFortyFive, k.toprnd, k.botrad);
            cones += mined_.size();
        }
        EXPECT_GT(cones, 0u) << "rounding unit " << k.toprnd << ", bottom radius " << k.botrad;
    }
}

TEST_F(Blocks, NoConesStoresTheStartingSurface) {
    make([](int, int, int) { return -1.0f; });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(support::read_model("T201", 7), support::read_model("T200", 7));
    const store::PitEntry e = pit_entry(1);
    EXPECT_EQ(e.total_blocks, 0.0f);
    EXPECT_EQ(e.ore_blocks, 0.0f);
    EXPECT_EQ(e.avg_profit, 0.0f);
    EXPECT_FLOAT_EQ(e.strip_ratio, 99.9f);
    const auto lines = report();
    EXPECT_EQ(count_prefix(lines, "   Total blocks mined"), 0);
    EXPECT_TRUE(flagged());
}

TEST_F(Blocks, RunLimitWarning) {
    make(deposit, 0);
    ASSERT_EQ(run(), 0);
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, " ORE BLOCKS STILL POPPED DURING LAST SCOUR RUN =  0"));
    EXPECT_EQ(count_prefix(lines, " *** Starting scour run"), 0);
}

// The surface is stored before its pit list entry: a surface that cannot
// take the place of the pit's grid leaves the earlier entry, and no work
// file; once it can, both are stored.
TEST_F(Blocks, SurfaceThatCannotBeStoredLeavesTheEarlierEntry) {
    make(deposit);
    store::PitEntry earlier;
    earlier.start = 0;
    earlier.title = fortio::pad("Earlier pit", 64);
    ASSERT_EQ(store::CONEPUT(1, earlier, 9), 0);
    fs::create_directory("T201");  // the pit's grid held by a folder
    EXPECT_NE(run(), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR: Cannot overwrite File T201"}));
    EXPECT_FALSE(flagged());
    EXPECT_EQ(fortio::rtrim(pit_entry(1).title), "Earlier pit");
    EXPECT_TRUE(fs::is_directory("T201"));
    for (const auto& f : fs::directory_iterator(dir())) EXPECT_NE(f.path().extension(), ".TMP") << f.path();

    fs::remove("T201");
    boxes_.clear();
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    EXPECT_EQ(fortio::rtrim(pit_entry(1).title), "Cone test");
    EXPECT_NE(support::read_model("T201", 7), support::read_model("T200", 7));
    for (const auto& f : fs::directory_iterator(dir())) EXPECT_NE(f.path().extension(), ".TMP") << f.path();
}

TEST_F(Blocks, CancelDuringAScourRunStoresNoPit) {
    // The smallest number of looks at the event queue after which a Cancel
    // falls into the first scour run.
    auto cancel_after = [&](int peeks) {
        make(deposit);
        support::BoxRecorder boxes;  // nothing left queued from an earlier try
        boxes.script().press(2, peeks);
        boxes.script().answer(6);  // Yes, abort
        return run();
    };
    int lo = 0, hi = 400;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        cancel_after(mid);
        if (count_prefix(report(), " *** Starting scour run number  1") > 0) hi = mid;
        else lo = mid + 1;
    }
    ASSERT_LT(lo, 400);
    EXPECT_NE(cancel_after(lo), 0);
    const auto lines = report();
    EXPECT_EQ(count_prefix(lines, " *** Starting scour run number  1"), 1);
    EXPECT_EQ(count_prefix(lines, " Date/time cones finished"), 0);
    EXPECT_EQ(count_prefix(lines, "   Total blocks mined"), 1);  // the main run's
    EXPECT_FALSE(fs::exists("T201"));
    EXPECT_FALSE(fs::exists(store::kPitListFile));
    EXPECT_FALSE(flagged());
}

TEST_F(SixByFive, PitValuedIndependently) {
    write_cone_answers(floatlimtest::cone_record());
    ASSERT_EQ(run(), 0);
    const auto start = support::read_model("T200", 6);
    const auto end = support::read_model("T201", 6);
    // Three seams of the fixture: the valuation by layer shares.
    floatlimtest::SeamModel m = floatlimtest::SeamModel::read(6, 5, 3, 10, 1);
    const store::PitEntry e = pit_entry(1);
    // The parameter file's range, not the grids', gives the unit: 12001 / 32760.
    int cut = 0;
    for (std::size_t k = 0; k < start.size(); ++k) cut += end[k] < start[k];
    EXPECT_NEAR(floatlimtest::mined_value(m, start, end), static_cast<double>(e.avg_profit) * e.ore_blocks,
                floatlimtest::packing_tolerance(12001.0 / 32760.0, e.total_blocks, cut, 3, mined_.size()));
    const pitlimits::ConeTemplate cone(10, 10, 0, floatlimtest::kFortyFive);
    EXPECT_EQ(floatlimtest::slope_violations(end, 6, 5, cone, mined_), 0);
}

}  // namespace

namespace {

// A starting pit with a depression around the apex: the cone clears the
// depression's rim and must still cut the ground further out.
TEST_F(FloatlimTest, ConeCutsGroundBeyondADepression) {
    auto& prj = make_project(support::seam_project(15, 3, 6), support::level_seams(6));
    prj.block_model(6, 10, [](int, int r) { return r == 2 ? 60.0f : 0.0f; },
                    [](int c, int r, int l) { return r == 2 && c == 8 && l == 1 ? 1000.0f : r == 2 ? -1.0f : 0.0f; });
    prj.pit_surface(2, [](int c, int r) { return r != 2 ? 0.0f : c >= 6 && c <= 10 ? 20.0f : 60.0f; });
    frame::AnswerRecord a = floatlimtest::cone_record();
    a.set_int("IPITST", 2);
    a.set_int("IPITEN", 3);
    write_cone_answers(a);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const auto end = support::read_model("T203", 15);
    const std::vector<float> row2(end.begin() + 15, end.begin() + 30);
    EXPECT_EQ(row2, (std::vector<float>{60, 60, 50, 40, 30, 20, 10, 0, 10, 20, 30, 40, 50, 60, 60}));
    const pitlimits::ConeTemplate cone(10, 10, 0, floatlimtest::kFortyFive);
    EXPECT_EQ(floatlimtest::slope_violations(end, 15, 3, cone, mined_), 0);
}

}  // namespace

namespace {

// The deposit of the block fixture with one apex limit or excluded cell.
class Limits : public FloatlimTest {
protected:
    void make() {
        auto& prj = make_project(support::seam_project(7, 7, 5), support::level_seams(5));
        prj.block_model(5, 10, [](int c, int r) { return c == 1 || c == 7 || r == 1 || r == 7 ? 0.0f : 50.0f; },
                        [](int c, int r, int l) { return (c == 3 && r == 3 && l == 4) || (c == 5 && r == 5 && l == 4) ? 30.0f : -1.0f; });
    }
    float pit_height(int c, int r) const { return support::model_value("T201", 7, 7, c, r); }
};

TEST_F(Limits, ApexPolygonLimitsTheApexes) {
    make();
    { std::ofstream("POLY.APX") << "Around the south-east pod\n35 35\n55 35\n55 55\n35 55\n35 35\n"; }
    frame::AnswerRecord a = cone_record();
    a.set_int("IAPXLM", 1);
    a.set_text("APXFIL", "POLY.APX");
    write_cone_answers(a);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    EXPECT_EQ(pit_height(3, 3), 50.0f);  // its apex lies outside
    EXPECT_EQ(pit_height(5, 5), 30.0f);
    const auto lines = report();
    EXPECT_TRUE(has_line(lines, ">" + fortio::pad("Around the south-east pod", 64)));
    EXPECT_TRUE(has_line(lines, " NOTE:  Polygon file POLY.APX was used to limit"));
}

TEST_F(Limits, ExcludedCellGivesUpTheCone) {
    make();
    { std::ofstream("POISON.DAT") << "5 4\n"; }  // column 5, row 4: cut by the cone of (5, 5)
    write_cone_answers(cone_record());
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(pit_height(3, 3), 30.0f);
    EXPECT_EQ(pit_height(5, 5), 50.0f);
    EXPECT_EQ(pit_height(5, 4), 50.0f);
    EXPECT_TRUE(has_line(report(), " Note:    1 poisoned blocks used from file POISON.DAT"));
}

}  // namespace

namespace {

// Level height 14 in units of 10 rounds to benches of 1 unit: the surface
// at 70 lies in bench 7 of a 5-level model.
TEST_F(FloatlimTest, BenchesAboveTheLevelCountOfARoundedLevelHeight) {
    auto& prj = make_project(support::seam_project(5, 5, 5, 10, 10, 14), {{11, 1, "ONE"}});
    prj.topography([](int c, int r) { return c == 1 || c == 5 || r == 1 || r == 5 ? 0.0f : 70.0f; });
    prj.money(1, 1, [](int c, int r) { return c == 3 && r == 3 ? 500.0f : -1.0f; });
    prj.parameters(1, -100, 32759);
    frame::AnswerRecord a = cone_record();
    a.set_real("TOPRND", 10.0f);
    write_cone_answers(a);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    EXPECT_LT(support::model_value("T201", 5, 5, 3, 3), 70.0f);
    EXPECT_FALSE(mined_.empty());
}

}  // namespace
