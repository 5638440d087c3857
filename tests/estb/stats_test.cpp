// Estimate statistics and their report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fortio/format.hpp"
#include "kriging/estimate.hpp"

namespace {

// Nine characters and 55 blanks make a title of 64. The expected RUN line is compared with the
// trailing blanks included, so trimming the title in the report would break the match.
const std::string kTitle = std::string("Stats run") + std::string(55, ' ');
const std::string kDashes = " " + std::string(54, '-');
// Repeats the date and time that report() passes in, leading blanks included, so the two must be
// changed together.
const std::string kEnd = " Date and time completed :  8-JUL-2012   3:07 PM";

// The default ITSORT of 4 gives the Composite wording; the tests below pass 1 for the Sample
// wording and 2 for a report without the heading line.
std::vector<std::string> report(const kriging::EstimateStats& s, int itsort = 4) {
    return kriging::statistics_report(s, itsort, kTitle, " 8-JUL-2012", " 3:07 PM");
}

// Each pair is the block estimate first, then its nearest sample, in the order add() takes them.
kriging::EstimateStats of(std::initializer_list<std::pair<float, float>> blocks) {
    kriging::EstimateStats s;
    for (auto [e, v] : blocks) s.add(e, v);
    return s;
}

}  // namespace

TEST(EstimateStatistics, TwoBlocks) {
    // Estimates 1 and 3, nearest samples 1 and 5.
    const kriging::EstimateStats s = of({{1, 1}, {3, 5}});
    const kriging::StatsFigures f = kriging::stats_figures(s);
    EXPECT_EQ(f.mean, 2.0);
    // The divisor is n - 1: deviations of -1 and 1 give 2 / 1, where dividing by n would give 1.
    EXPECT_EQ(f.var, 2.0);
    // The variance over the squared mean, 2 / 2².
    EXPECT_EQ(f.rel, 0.5);
    EXPECT_EQ(f.nn_mean, 3.0);
    EXPECT_EQ(f.nn_var, 8.0);
    EXPECT_DOUBLE_EQ(f.nn_rel, 8.0 / 9.0);
    // The plain block variance over the nearest-sample variance, 2 / 8, not the ratio of the
    // relative variances.
    EXPECT_EQ(f.smoothing, 0.25);
    // Logarithms in 4 bytes, summed in 8.
    const double l3 = std::log(3.0f), l5 = std::log(5.0f);
    EXPECT_DOUBLE_EQ(f.log_mean, l3 / 2);
    // The logarithm of 1 is 0, so only l3 enters the sum of squares. Its square is rounded to 4
    // bytes before widening; squaring in 8 bytes could miss the tolerance of a few units in the
    // last place.
    EXPECT_DOUBLE_EQ(f.log_var, double(float(l3) * float(l3)) - l3 * l3 / 2);
    EXPECT_DOUBLE_EQ(f.log_nn_mean, l5 / 2);

    // The normal figures are written out, while the lognormal ones are formatted from f, so there
    // the comparison checks layout and not the values themselves.
    const std::vector<std::string> want = {
        "",
        " RUN: " + kTitle,
        "",
        " Modeled blocks vs. Nearest Neighbor Composite",
        kDashes,
        " Summary of Normal Statistics",
        "",
        "      Number of blocks assigned grades:               2",
        "                   Average block grade:         2.00000",
        "                        Block Variance:       2.0000000",
        "               Relative Block Variance:       0.5000000",
        "",
        "            Average NN Composite grade:         3.00000",
        "                 NN Composite Variance:       8.0000000",
        "        Relative NN Composite Variance:       0.8888889",
        "",
        "                      Smoothing Factor:         0.25000",
        kDashes,
        " Summary of Lognormal Statistics",
        "",
        "      Number of blocks assigned grades:               2",
        "               Average Log block grade: " + fortio::fmt_f(f.log_mean, 15, 5),
        "                    Log Block Variance: " + fortio::fmt_f(f.log_var, 15, 7),
        "           Log Relative Block Variance: " + fortio::fmt_f(std::exp(f.log_var) - 1, 15, 7),
        "",
        "           Avg. Log NN Composite grade: " + fortio::fmt_f(f.log_nn_mean, 15, 5),
        "        Avg. Log NN Composite Variance: " + fortio::fmt_f(f.log_nn_var, 15, 7),
        "        Relative NN Composite Variance: " + fortio::fmt_f(std::exp(f.log_nn_var) - 1, 15, 7),
        "",
        "                  Log Smoothing Factor: " +
            fortio::fmt_f((std::exp(f.log_var) - 1) / (std::exp(f.log_nn_var) - 1), 15, 5),
        kDashes,
        "",
        kEnd,
    };
    EXPECT_EQ(report(s), want);
    // Pins one lognormal line to a literal: ln 3 / 2 = 0.549306, rounded to five decimals.
    EXPECT_EQ(want[21], "               Average Log block grade:         0.54931");
}

TEST(EstimateStatistics, SmallAndDegenerateCounts) {
    // Nothing estimated: the closing lines only.
    EXPECT_EQ(report({}), (std::vector<std::string>{kDashes, "", kEnd}));

    // One block: variances 0, no smoothing factors.
    const auto one = report(of({{2.5f, 4}}), 1);
    // The full report has 33 lines; only the two smoothing lines drop out, and the blank lines
    // before them stay.
    ASSERT_EQ(one.size(), 31u);
    EXPECT_EQ(one[9], "                        Block Variance:       0.0000000");
    EXPECT_EQ(one[14], "           Relative NN Sample Variance:       0.0000000");
    for (const auto& l : one) EXPECT_EQ(l.find("Smoothing"), std::string::npos);

    // Estimates 0 or negative: no lognormal section; a mean of 0 gives
    // asterisks for the relative variance.
    const auto zero = report(of({{0, 2}, {0, 3}}), 2);
    EXPECT_EQ(zero[3], kDashes);  // ITSORT 2: no heading line
    // Without the heading, every later line moves up by one, so the average stands at 7 instead of
    // 8.
    EXPECT_EQ(zero[7], "                   Average block grade:         0.00000");
    EXPECT_EQ(zero[9], "               Relative Block Variance: ***************");
    EXPECT_EQ(zero[11], "            Average NN Composite grade:         2.50000");
    for (const auto& l : zero) EXPECT_EQ(l.find("Lognormal"), std::string::npos);
    // The nearest samples 2 and 3 are positive, yet they don't bring the lognormal section back.
    const auto neg = report(of({{-1, 2}, {0, 3}}), 2);
    EXPECT_EQ(neg[7], "                   Average block grade:        -0.50000");
    for (const auto& l : neg) EXPECT_EQ(l.find("Lognormal"), std::string::npos);
}

TEST(EstimateStatistics, LogNearestSamplesDivideByTheirOwnCount) {
    // Nearest samples 0, 1 and e: only the positive ones have logarithms.
    const float e1 = std::exp(1.0f);
    const kriging::StatsFigures f = kriging::stats_figures(of({{1, 0}, {2, 1}, {4, e1}}));
    // The logarithms are 0 and about 1, so the mean is about 0.5; dividing by all three blocks
    // would give 0.33.
    EXPECT_DOUBLE_EQ(f.log_nn_mean, double(std::log(e1)) / 2);
    const double l = std::log(e1);
    // About 1 - 1/2, over a divisor of 2 - 1.
    EXPECT_DOUBLE_EQ(f.log_nn_var, double(float(l) * float(l)) - l * l / 2);
    // Samples wording for ITSORT 1.
    const auto lines = report(of({{1, 0}, {2, 1}, {4, e1}}), 1);
    EXPECT_EQ(lines[3], " Modeled blocks vs. Nearest Neighbor Sample");
    // The first 40 characters are the label and the blank after it; the 15-character value that
    // follows is left out.
    EXPECT_EQ(lines[12].substr(0, 40), "               Average NN Sample grade: ");
    EXPECT_EQ(lines[25].substr(0, 40), "              Avg. Log NN Sample grade: ");
    EXPECT_EQ(lines[26].substr(0, 40), "           Avg. Log NN Sample Variance: ");
}
