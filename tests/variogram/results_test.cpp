// Lines of the results file and of the report's lag table.
#include <gtest/gtest.h>

#include <string>

#include "fortio/freeline.hpp"
#include "variogram/results.hpp"

namespace {

using variogram::LagResult;

// VAR takes a to d in the order in which both tables print them. The average is a column of the
// results line only; the report row leaves it out.
LagResult lag(float a, float b, float c, float d, std::int64_t n, double avg) {
    LagResult r;
    r.VAR = {a, b, c, d};
    r.ICUM = n;
    r.average = avg;
    return r;
}

TEST(ResultsFile, LagLineColumns) {
    const std::string line = variogram::results_lag_line(3, lag(123.45f, 0.0f, 9.999996f, -0.5f, 1234567, 2.0));
    // 5 characters for the lag number, four fields of 15 for VAR, 10 for the pair count and 15 for
    // the average make 90.
    ASSERT_EQ(line.size(), 90u);
    EXPECT_EQ(line.substr(0, 5), "    3");
    // The mantissa lies between 0.1 and 1, so the exponent is one higher than in C's %e form:
    // 123.45 is 0.12345E+03, not 1.2345E+02.
    EXPECT_EQ(line.substr(5, 15), "    0.12345E+03");
    EXPECT_EQ(line.substr(20, 15), "    0.00000E+00");
    EXPECT_EQ(line.substr(35, 15), "    0.10000E+02");  // 9.999996 rounds up to the next decade
    EXPECT_EQ(line.substr(50, 15), "   -0.50000E+00");
    EXPECT_EQ(line.substr(65, 10), "   1234567");
    EXPECT_EQ(line.substr(75, 15), "    0.20000E+01");
    // An empty lag is written all the same.
    EXPECT_EQ(variogram::results_lag_line(25, LagResult{}),
              "   25    0.00000E+00    0.00000E+00    0.00000E+00    0.00000E+00         0    0.00000E+00");
    // Small and large magnitudes keep their form.
    EXPECT_EQ(variogram::results_lag_line(1, lag(1.0e-12f, 3.0e20f, 0, 0, 0, 0)).substr(5, 30),
              "    0.10000E-11    0.30000E+21");
}

TEST(ResultsFile, TitleAndFreeFormLines) {
    const std::string t = variogram::results_title_line("North", true, "AU");
    ASSERT_EQ(t.size(), 77u);
    // One blank, the title padded or cut to 64, then " SAMP " or " COMP " and the label padded to
    // 6: 1 + 64 + 6 + 6 = 77.
    EXPECT_EQ(t, " North" + std::string(59, ' ') + " SAMP AU    ");
    EXPECT_EQ(variogram::results_title_line(std::string(70, 'x'), false, "CUPPER"),
              " " + std::string(64, 'x') + " COMP CUPPER");

    // Each real takes 15 characters with seven significant digits; the fixed form leaves four
    // blanks where an exponent would stand.
    EXPECT_EQ(fortio::list_real(1015.0f), "   1015.000    ");
    EXPECT_EQ(fortio::list_real(0.0f), "  0.0000000    ");
    EXPECT_EQ(fortio::list_real(-2.5f), "  -2.500000    ");
    EXPECT_EQ(fortio::list_real(0.1f), "  0.1000000    ");
    EXPECT_EQ(fortio::list_real(9999999.0f), "   9999999.    ");
    // 9999999 still fits seven digits before the point; 1.0e7 needs eight and goes over to the
    // exponent form.
    EXPECT_EQ(fortio::list_real(1.0e7f), "  0.1000000E+08");
    EXPECT_EQ(fortio::list_real(1.25e-3f), "  0.1250000E-02");
    EXPECT_EQ(variogram::results_count_line(10, 25, 0.0f, 90.0f, 0.0f),
              "          10          25  0.0000000       90.00000      0.0000000    ");
}

TEST(ReportLagTable, HeaderAndRows) {
    EXPECT_EQ(variogram::report_lag_header(),
              "                LAG DISTANCE               AVERAGE DISTANCE          DRIFT              GAMMA(H)"
              "         MOMENT CENTER    # OF PAIRS");
    // CLASS 10: lag 1 from 0 to 5, lag 2 from 5 to 15, lag 3 from 15 to 25.
    EXPECT_EQ(variogram::report_lag_row(1, 10, LagResult{}).substr(0, 36), "         0.00000  -          5.00000");
    // Lag k runs from (k - 1.5) to (k - 0.5) times CLASS; lag 1 starts at 0 instead of -5.
    EXPECT_EQ(variogram::report_lag_row(2, 10, LagResult{}).substr(0, 36), "         5.00000  -         15.00000");
    // The bounds take 36 characters, then each VAR value has 5 blanks and a field of 15. The first
    // field therefore starts at 41, where the asterisks are looked for below.
    const std::string row = variogram::report_lag_row(3, 10, lag(19.5f, -1.25f, 0.5f, 20.125f, 42, 0));
    EXPECT_EQ(row,
              "        15.00000  -         25.00000            19.50000            -1.25000             0.50000"
              "            20.12500           42");
    // Too wide for F15.5: asterisks.
    EXPECT_EQ(variogram::report_lag_row(1, 10, lag(1.0e12f, 0, 0, 0, 0, 0)).substr(41, 15), std::string(15, '*'));
}

}  // namespace
