/*
 * Checks the text fortio builds for free-form output: the fixed-width fields of list_real and
 * list_int, and FreeLine, which chains texts and numbers onto one line and hands it over with
 * str(). Expected lines are compared blank for blank. Real values of 8 bytes are also read back
 * through list_read, so writer and reader are held to each other.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "fortio/freeline.hpp"
#include "fortio/listread.hpp"

using fortio::FreeLine;

namespace {

// The finite cases are in the variogram results tests, whose lines use them.
TEST(ListReal, NotANumberOrInfiniteIsStillOneFieldNeverACrash) {
    EXPECT_EQ(fortio::list_real(std::numeric_limits<float>::infinity()).size(), 15u);
    EXPECT_EQ(fortio::list_real(-std::numeric_limits<float>::infinity()).size(), 15u);
    EXPECT_EQ(fortio::list_real(std::numeric_limits<float>::quiet_NaN()).size(), 15u);
    EXPECT_EQ(fortio::list_int(-42), "         -42");
}

TEST(FreeLine, ShortNumbersAreSeparatedTextsStandAsTheyAre) {
    // One blank opens the line, and the text keeps its own blanks after it. The single blank
    // before 1 is the one that ends the text.
    EXPECT_EQ(FreeLine().text(" NEGATIVE KRIGED VALUE AT LEVEL,ROW,COL ").num(1).num(12).num(-3).str(),
              "  NEGATIVE KRIGED VALUE AT LEVEL,ROW,COL 1 12 -3");
    EXPECT_EQ(FreeLine().text("   *** SETTING VALUE ").real(-0.5f).text(" TO ZERO").str(),
              "    *** SETTING VALUE -0.5 TO ZERO");
    EXPECT_EQ(FreeLine().real(0.1f).real(1e-7f).str(), " 0.1 1e-07");
}

TEST(FreeLine, ListedNumbersAreFieldsOneAfterAnother) {
    EXPECT_EQ(FreeLine(FreeLine::Numbers::Listed).num(12).num(3).real(45.0f).str(),
              "          12           3   45.00000    ");
}

TEST(FreeLine, EightByteRealsReadBackAsTheSameValue) {
    for (const double v : {1016.6666666666666, 2009.6969696969697, -0.1, 1e300, 5e-324, 0.0}) {
        const std::string line = FreeLine().real8(v).str();
        // None of the values is -1, so a read that stored nothing would fail.
        double back = -1;
        fortio::list_read(line, {&back});
        EXPECT_EQ(back, v) << line;
    }
    EXPECT_EQ(FreeLine().real8(1030).real8(2017.5).str(), " 1030 2017.5");
    // Listed fields hold the value narrowed to a 4-byte real.
    EXPECT_EQ(FreeLine(FreeLine::Numbers::Listed).num(2).real8(0.25).str(), "           2" + fortio::list_real(0.25f));
}

}  // namespace
