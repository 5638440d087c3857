#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "fortio/freeline.hpp"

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

}  // namespace
