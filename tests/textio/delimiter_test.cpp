// The delimiter finder: positions, the marked copy and the merge rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/delimiter.hpp"

namespace {

using textio::DelimiterStyle;

// The expected result of one call. Positions count characters from 1, and their number is also the
// return value: in "P  Q R" the blanks are characters 2, 3 and 5.
struct Case {
    const char* what;
    std::string line;
    DelimiterStyle style;
    std::vector<int> positions;
    std::string marked;  // the first characters of the marked line; blanks after them
};

// With merge 1 a run of blanks counts as one delimiter, placed at its last blank; with 0 each
// blank counts.
DelimiterStyle blanks(int merge) {
    DelimiterStyle s;
    s.blank = 1, s.merge = merge;
    return s;
}
DelimiterStyle commas() {
    DelimiterStyle s;
    s.comma = 1;
    return s;
}
// The comma stays on beside the extra character, so a line may mix the two: "A:B,C" is split at 2
// and 4.
DelimiterStyle other(char c, int merge = 0) {
    DelimiterStyle s;
    s.comma = 1, s.other = 1, s.other_char = c, s.merge = merge;
    return s;
}
DelimiterStyle all_four() {
    DelimiterStyle s;
    s.tab = 1, s.comma = 1, s.blank = 1, s.semicolon = 1;
    return s;
}

TEST(FindDelim, TheCasesOfTheDelimiterStyles) {
    // The last character is where the styles differ most: "P,,Q," without merging lists the comma
    // at 5, while "A,B," with merging lists just the one at 2 and leaves the final comma in the
    // marked line.
    const std::vector<Case> cases = {
        {"blank run merged: only its last blank", "P  Q R", blanks(1), {3, 5}, "P |Q|R"},
        {"blank run not merged: every blank", "P  Q R", blanks(0), {2, 3, 5}, "P||Q|R"},
        {"two commas in a row", "P,,Q,", commas(), {2, 3, 5}, "P||Q|"},
        {"trailing blanks are not examined", "A B   ", blanks(0), {2}, "A|B"},
        {"a blank line", "        ", blanks(1), {}, ""},
        {"an empty line", "", commas(), {}, ""},
        {"merge: the last character never counts", "A,B,", [] { auto s = commas(); s.merge = 1; return s; }(),
         {2}, "A|B,"},
        {"leading blank merged", " A B", blanks(1), {1, 3}, "|A|B"},
        {"the other character, in its second pass", "A:B,C", other(':'), {2, 4}, "A|B|C"},
        {"other character off", "A:B", [] { auto s = other(':'); s.other = 0; return s; }(), {}, "A:B"},
        {"comma then other merged as one run", "A,:B", other(':', 1), {3}, "A |B"},
        {"tab, semicolon, comma, blank", "a\tb;c,d e", all_four(), {2, 4, 6, 8}, "a|b|c|d|e"},
        {"a style with nothing on", "a,b c", DelimiterStyle{}, {}, "a,b c"},
    };
    for (const Case& c : cases) {
        textio::DelimiterTable at{};
        // The table is used from element 1 on, so position k of a case is compared with element k
        // + 1. The 77 shows whether a call writes to element 0.
        at[0] = 77;
        std::string marked;
        const int n = textio::FINDDELIM(c.style, c.line, marked, at);
        EXPECT_EQ(n, static_cast<int>(c.positions.size())) << c.what;
        EXPECT_EQ(at[0], 77) << c.what << ": element 0 is the caller's";
        for (std::size_t k = 0; k < c.positions.size(); ++k) EXPECT_EQ(at[k + 1], c.positions[k]) << c.what;
        // A zero follows the last position. The table was zeroed before the call, so this catches
        // surplus entries; the next test covers entries left by an earlier call.
        EXPECT_EQ(at[c.positions.size() + 1], 0) << c.what;
        // The marked line has a fixed length whatever the input. The assertion also keeps the
        // substr below within bounds.
        ASSERT_EQ(marked.size(), std::size_t(textio::kLineLength)) << c.what;
        EXPECT_EQ(marked.substr(0, c.marked.size()), c.marked) << c.what;
        EXPECT_EQ(marked.find_first_not_of(' ', c.marked.size()), std::string::npos) << c.what;
    }
}

TEST(FindDelim, AnEarlierCallLeavesNothingBehind) {
    textio::DelimiterTable at{};
    std::string marked;
    textio::FINDDELIM(commas(), "a,b,c,d,e", marked, at);
    // The first call listed 2, 4, 6 and 8. The second finds one comma, so element 2 must change
    // from 4 back to 0 and the old marks must give way to blanks.
    EXPECT_EQ(textio::FINDDELIM(commas(), "x,y", marked, at), 1);
    EXPECT_EQ(at[1], 2);
    EXPECT_EQ(at[2], 0);
    EXPECT_EQ(marked.substr(0, 4), "x|y ");
}

TEST(FindDelim, MoreDelimitersThanTheTableHoldsAreMarkedButNotListed) {
    std::string line;
    // Comma number k stands at character 2k, so the last table entry must be twice its own index,
    // and the 120th comma is at character 240, index 239.
    for (int i = 0; i < 120; ++i) line += "v,";
    line += "w";
    textio::DelimiterTable at{};
    std::string marked;
    // The return value counts delimiters found, not listed, and can exceed the table; it must not
    // be used as an index without a limit.
    EXPECT_EQ(textio::FINDDELIM(commas(), line, marked, at), 120);
    EXPECT_EQ(at[textio::kMaxDelimiters], 2 * textio::kMaxDelimiters);
    EXPECT_EQ(marked[2 * 119 + 1], '|');  // the 120th is marked all the same
    // The fields stop where the table does.
    const auto fields = textio::delimited_fields(line, at, 120);
    // Each listed delimiter ends one field. The text after the last listed one is dropped here,
    // whereas a line whose delimiters all fit gives one field more than delimiters.
    EXPECT_EQ(fields.size(), std::size_t(textio::kMaxDelimiters));
    EXPECT_EQ(fields.back(), "v");
}

TEST(FindDelim, FieldsBetweenTheDelimiters) {
    struct FieldCase {
        std::string line;
        DelimiterStyle style;
        std::vector<std::string> fields;
    };
    // With merging, the earlier blanks of a run stay in the field before it: the second delimiter
    // of the first line is character 12, so the field is characters 6 to 11, "NORTH " with its
    // blank. A delimiter at either end of a line gives an empty field there.
    const std::vector<FieldCase> cases = {
        {"EAST NORTH  ELEV", blanks(1), {"EAST", "NORTH ", "ELEV"}},
        {" EAST NORTH", blanks(1), {"", "EAST", "NORTH"}},
        {"A,,C", commas(), {"A", "", "C"}},
        {"A,B,", commas(), {"A", "B", ""}},
        {"ONE NAME", DelimiterStyle{}, {"ONE NAME"}},
    };
    for (const FieldCase& c : cases) {
        textio::DelimiterTable at{};
        std::string marked;
        const int n = textio::FINDDELIM(c.style, c.line, marked, at);
        const auto got = textio::delimited_fields(c.line, at, n);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.fields) << c.line;
    }
}

}  // namespace
