// The command decoders: tokens and reals.
#include <gtest/gtest.h>

#include "fortio/text.hpp"
#include "programs/stepplan/dialog.hpp"

namespace {

TEST(Tokens, NextTokenCutsLettersDigitsAndPoints) {
    std::string line = " s,2 -r  1.5x ";
    std::vector<std::string> got;
    // Each call takes one token off the front of line, so the loop must reuse the same string; the
    // fifth call finds nothing left and gives blanks, which rtrim turns into the empty entry.
    for (int n = 0; n < 5; ++n) got.push_back(std::string(fortio::rtrim(stepplan::NEXTTOKEN(line))));
    EXPECT_EQ(got, (std::vector<std::string>{"S", "2", "R", "1.5X", ""}));
    EXPECT_EQ(line.size(), 132u);
    std::string blank = "  ,, ";
    EXPECT_EQ(stepplan::NEXTTOKEN(blank), std::string(20, ' '));
    std::string longer = std::string(25, '7') + " 3";
    EXPECT_EQ(stepplan::NEXTTOKEN(longer), std::string(20, '7'));  // a long run is cut to 20
    EXPECT_EQ(std::string(fortio::rtrim(stepplan::NEXTTOKEN(longer))), "3");
}

TEST(Tokens, DecrealReadsSignedDecimals) {
    struct Case {
        const char* field;
        float value;
        int error;
    } cases[] = {
        {"12.5", 12.5f, 0}, {"-3", -3.0f, 0}, {".25", 0.25f, 0}, {"  500 ", 500.0f, 0}, {"", 7.0f, 0},
        {"1E5", 7.0f, 1},   {"1.2.3", 7.0f, 1}, {"5-", 7.0f, 1},  {"--5", 7.0f, 1},
    };
    for (const Case& c : cases) {
        // The start value 7 shows up again where DECREAL must leave the number alone, for an empty
        // or a refused field; error starts at -1, so even a 0 has to have been written.
        float v = 7.0f;
        int error = -1;
        std::string field = fortio::pad(c.field, 64);
        stepplan::DECREAL(v, field, error);
        EXPECT_EQ(v, c.value) << c.field;
        EXPECT_EQ(error, c.error) << c.field;
        EXPECT_EQ(field, std::string(64, ' ')) << c.field;
    }
}

}  // namespace
