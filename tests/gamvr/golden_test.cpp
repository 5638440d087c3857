// Whole runs on analytic fixtures: the results file and the report byte for
// byte against golden files, with the lag values worked out by hand checked
// in the results file's columns as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gamvr_fixture.hpp"
#include "support/project_builder.hpp"

namespace fs = std::filesystem;

namespace {

using gamvrtest::GamvrTest;

// Lag line k of a results file: its seven numbers.
struct LagLine {
    int k;
    // Drift is the tail value less the head value, averaged over the pairs, so it keeps its sign;
    // gamma is half the mean squared difference. In a correlogram run, moment carries the
    // correlogram value while drift, gamma and average are 0.
    double dist, drift, gamma, moment;
    long long pairs;
    double average;
};
// Cuts by column, not at blanks: 5 + 4 * 15 + 10 + 15 = 90 characters, so a shifted column shows
// up as a wrong number. The length check does not stop the parse; a blank field or a line that
// ends too early then throws from the std functions.
LagLine parse_lag(const std::string& line) {
    EXPECT_EQ(line.size(), 90u) << line;
    LagLine l{};
    l.k = std::stoi(line.substr(0, 5));
    l.dist = std::stod(line.substr(5, 15));
    l.drift = std::stod(line.substr(20, 15));
    l.gamma = std::stod(line.substr(35, 15));
    l.moment = std::stod(line.substr(50, 15));
    l.pairs = std::stoll(line.substr(65, 10));
    l.average = std::stod(line.substr(75, 15));
    return l;
}

// Value i stands at position i, so two points h apart differ by h and gamma at distance h is h * h
// / 2. That makes the expected lag values easy to work out by hand.
std::vector<float> ramp(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<float>(i));
    return v;
}

TEST_F(GamvrTest, TransectOfLinearValuesThreeDirections) {
    auto db = gamvrtest::transect(ramp(10));
    make_project(gamvrtest::grade_project(db));
    db.write_samples();
    frame::AnswerRecord a = gamvrtest::default_answers(3);
    a.set_text("VTITL", "North transect", 1);
    a.set_int("KLAG", 30, 2);  // reported and written as 25
    a.set_text("VTITL", "Thirty lags asked", 2);
    // Bearing 45 and plunge 10 are set on purpose: the count line must still show 0 and 90,
    // because the down-hole switch overrides both.
    a.set_int("DOWNHOLE", 1, 3);
    a.set_real("ANG", 45, 3);
    a.set_real("DIP", 10, 3);
    a.set_real("XBAND", 7, 3);
    a.set_int("KLAG", 3, 3);
    a.set_text("VTITL", "Down the hole", 3);
    gamvrtest::write_answers(a);
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    EXPECT_TRUE(errors().empty()) << testing::PrintToString(errors());

    // Four heading lines come before the lags, so lag k of the first block is lines[3 + k].
    const auto lines = support::read_lines("VARVAL.001");
    // Block of direction 1: title, mean, variance, counts, 5 lag lines.
    ASSERT_GE(lines.size(), 9u);
    // The title field with its leading blank fills 65 columns (15 + 50 here, 18 + 47 for direction
    // 2); the data source and label start at column 65.
    EXPECT_EQ(lines[0], " North transect" + std::string(50, ' ') + " SAMP AU    ");
    EXPECT_DOUBLE_EQ(std::stod(lines[1]), 4.5);
    // The squared deviations of 0..9 from 4.5 add up to 82.5; divided by n - 1 = 9 this gives
    // 55/6.
    EXPECT_NEAR(std::stod(lines[2]), 55.0 / 6.0, 1e-5);
    // Lag 2 holds the nine neighbour pairs 1 apart. Their difference is -1, so gamma is 1 / 2, and
    // the pair means 0.5 to 8.5 average 4.5. Lag 3 differs by 2, which gives 4 / 2 = 2.
    const LagLine l2 = parse_lag(lines[5]);
    EXPECT_EQ(l2.pairs, 9);
    EXPECT_DOUBLE_EQ(l2.gamma, 0.5);
    EXPECT_DOUBLE_EQ(l2.drift, -1.0);
    EXPECT_DOUBLE_EQ(l2.moment, 0.5);
    EXPECT_DOUBLE_EQ(l2.dist, 1.0);
    EXPECT_DOUBLE_EQ(l2.average, 4.5);
    EXPECT_DOUBLE_EQ(parse_lag(lines[6]).gamma, 2.0);
    // Lag 1 stays empty: the nearest points are already 1 apart and fall in lag 2.
    EXPECT_EQ(parse_lag(lines[4]).pairs, 0);
    // Direction 2: 25 lag lines follow its count line.
    EXPECT_EQ(lines[9], " Thirty lags asked" + std::string(47, ' ') + " SAMP AU    ");
    EXPECT_EQ(lines[12].substr(12, 12), "          25");
    ASSERT_EQ(lines.size(), 9u + 4 + 25 + 4 + 3);
    // Direction 3, down the hole: bearing 0, plunge 90, the same lags.
    std::istringstream count(lines[38 + 3]);
    double n, klag, ang, dip, tilt;
    count >> n >> klag >> ang >> dip >> tilt;
    EXPECT_EQ(n, 10);
    EXPECT_EQ(klag, 3);
    EXPECT_EQ(ang, 0);
    EXPECT_EQ(dip, 90);
    EXPECT_EQ(parse_lag(lines[38 + 5]).pairs, 9);
    EXPECT_DOUBLE_EQ(parse_lag(lines[38 + 5]).gamma, 0.5);

    gamvrtest::expect_golden("VARVAL.001", "transect_VARVAL.001");
    gamvrtest::expect_golden("VAROUT.PRN", "transect_VAROUT.PRN");
    EXPECT_EQ(gamvrtest::slurp("DONE.FLG"), " VAROUT.PRN\r\n");
}

TEST_F(GamvrTest, AlternatingValues) {
    std::vector<float> v;
    for (int i = 0; i < 10; ++i) v.push_back(static_cast<float>(i % 2));
    auto db = gamvrtest::transect(v);
    make_project(gamvrtest::grade_project(db));
    db.write_composites();
    frame::AnswerRecord a = gamvrtest::default_answers();
    // Data type 4 reads the composites, the one drill-hole file this test writes, and changes the
    // source in the title line to COMP.
    a.set_int("IDTYPE", 4);
    a.set_int("KLAG", 3, 1);
    gamvrtest::write_answers(a);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const auto lines = support::read_lines("VARVAL.001");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].substr(65), " COMP AU    ");
    // Neighbours differ by 1, so gamma is 1 / 2. Points 2 apart have equal values, so gamma falls
    // back to 0 over their 8 pairs.
    EXPECT_DOUBLE_EQ(parse_lag(lines[5]).gamma, 0.5);
    EXPECT_DOUBLE_EQ(parse_lag(lines[6]).gamma, 0.0);
    EXPECT_EQ(parse_lag(lines[6]).pairs, 8);
    gamvrtest::expect_golden("VARVAL.001", "alternating_VARVAL.001");
    gamvrtest::expect_golden("VAROUT.PRN", "alternating_VAROUT.PRN");
}

TEST_F(GamvrTest, CorrelogramOfLinearValues) {
    auto db = gamvrtest::transect(ramp(10));
    make_project(gamvrtest::grade_project(db));
    db.write_samples();
    frame::AnswerRecord a = gamvrtest::default_answers();
    a.set_int("IVTYPE", 2);
    gamvrtest::write_answers(a);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const auto lines = support::read_lines("VARVAL.001");
    ASSERT_EQ(lines.size(), 9u);
    // Lag k holds the pairs k - 1 apart, 10 - (k - 1) = 11 - k of them. On a line, head values are
    // tail values plus a constant, so the correlation is exactly 1. The loop starts at 2 because
    // lag 1 has no pairs.
    for (int k = 2; k <= 5; ++k) {
        const LagLine l = parse_lag(lines[3 + k]);
        EXPECT_EQ(l.pairs, 11 - k);
        EXPECT_DOUBLE_EQ(l.moment, 1.0);  // the correlogram value
        EXPECT_EQ(l.drift, 0.0);
        EXPECT_EQ(l.gamma, 0.0);
        EXPECT_EQ(l.average, 0.0);
        EXPECT_DOUBLE_EQ(l.dist, k - 1.0);
    }
    gamvrtest::expect_golden("VARVAL.001", "correlogram_VARVAL.001");
    gamvrtest::expect_golden("VAROUT.PRN", "correlogram_VAROUT.PRN");
}

TEST_F(GamvrTest, PairwiseRelativeOfOneTwoThree) {
    auto db = gamvrtest::transect({1, 2, 3});
    make_project(gamvrtest::grade_project(db));
    db.write_samples();
    frame::AnswerRecord a = gamvrtest::default_answers();
    a.set_int("IVTYPE", 1);
    gamvrtest::write_answers(a);
    ASSERT_EQ(run(), 0) << testing::PrintToString(errors());
    const auto lines = support::read_lines("VARVAL.001");
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_DOUBLE_EQ(std::stod(lines[1]), 2.0);  // mean
    EXPECT_DOUBLE_EQ(std::stod(lines[2]), 1.0);  // variance
    const LagLine l3 = parse_lag(lines[6]);      // 1 and 3, 2 apart
    EXPECT_EQ(l3.pairs, 1);
    // The difference 2 is divided by the pair mean 2 before squaring: 1 / 2 = 0.5, where the plain
    // variogram would give 2. Drift stays in data units.
    EXPECT_DOUBLE_EQ(l3.gamma, 0.5);
    EXPECT_DOUBLE_EQ(l3.drift, -2.0);
    EXPECT_DOUBLE_EQ(l3.average, 2.0);
    gamvrtest::expect_golden("VARVAL.001", "relative_VARVAL.001");
    gamvrtest::expect_golden("VAROUT.PRN", "relative_VAROUT.PRN");
}

TEST_F(GamvrTest, TopographySurface) {
    store::Project p = support::grid_project(10, 10, 1, 10, 10, 10);
    p.ITYPE = 2;
    p.origin_elev = 1000;
    p.title = fortio::pad("Topography project", 64);
    make_project(p);
    // The third point is left out as missing. The origin elevation is added to the other two,
    // giving 1010 and 1020: mean 1015, variance 25 + 25 over 1, and gamma 10 * 10 / 2 = 50.
    gamvrtest::write_surface_points("NBRGD.TMP", {{5, 5, 10}, {5, 15, 20}, {50, 50, -999.99f}});
    frame::AnswerRecord a = gamvrtest::default_answers(2);
    a.set_int("ILOG", 1);  // surface kind 1: the topography, never a log transform
    for (int d = 1; d <= 2; ++d) {
        a.set_real("CLASS", 10, d);
        a.set_int("KLAG", 2, d);
    }
    a.set_real("ANG", 90, 2);  // across the two points: outside a closed window
    a.set_real("XWIN", 10, 2);
    gamvrtest::write_answers(a, "GAMVRT.ANS");
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0) << testing::PrintToString(errors());
    const auto lines = support::read_lines("VARVALT.001");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0].substr(65), " COMP       ");
    EXPECT_DOUBLE_EQ(std::stod(lines[1]), 1015.0);
    EXPECT_DOUBLE_EQ(std::stod(lines[2]), 50.0);
    EXPECT_EQ(parse_lag(lines[5]).pairs, 1);
    EXPECT_DOUBLE_EQ(parse_lag(lines[5]).gamma, 50.0);
    EXPECT_EQ(parse_lag(lines[11]).pairs, 0);
    const std::string report = gamvrtest::slurp("VAROUT.PRN");
    EXPECT_NE(report.find(" NO LOG TRANSFORMATIONS WERE SELECTED"), std::string::npos);
    gamvrtest::expect_golden("VARVALT.001", "topography_VARVALT.001");
    gamvrtest::expect_golden("VAROUT.PRN", "topography_VAROUT.PRN");
}

}  // namespace
