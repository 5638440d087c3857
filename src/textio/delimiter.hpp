// Delimiters of one text line under a delimiter style: which characters
// cut a line into fields, and whether a run of them counts as one.
//
//   textio::DelimiterStyle style;
//   style.blank = 1, style.merge = 1;             // fields apart by blanks
//   textio::DelimiterTable at{};
//   std::string marked;
//   int n = textio::FINDDELIM(style, "P  Q R", marked, at);
//   // n == 2, at[1] == 3, at[2] == 5, at[3] == 0; marked "P |Q|R" + blanks
//
// Positions count from 1. The table's element 0 is the caller's and never
// changed; elements 1..104 hold the positions, the first 0 ends the list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textio {

// Longest line examined; longer lines are cut here.
constexpr int kLineLength = 2048;
// Delimiter positions the table holds.
constexpr int kMaxDelimiters = 104;

using DelimiterTable = std::array<std::int32_t, kMaxDelimiters + 1>;

struct DelimiterStyle {
    std::int32_t tab = 0;        // 1 = a tab is a delimiter
    std::int32_t comma = 0;      // 1 = a comma
    std::int32_t blank = 0;      // 1 = a blank
    std::int32_t semicolon = 0;  // 1 = a semicolon
    std::int32_t other = 0;      // 1 = other_char
    std::int32_t merge = 0;      // not 0 = a run of delimiters counts as one
    char other_char = ' ';
};

// Finds the delimiters of `line` (its first kLineLength characters, trailing
// blanks not examined). `marked` receives the line without trailing blanks,
// padded to kLineLength, with "|" at every counted delimiter and, when
// merging, a blank at the other delimiters of a run; with merging the last
// non-blank character never counts. The first kMaxDelimiters positions go
// to DELIMITERS(1..), the rest of the table is 0; later delimiters are still
// marked in `marked`. Returns the number of counted delimiters (also those
// beyond the table).
int FINDDELIM(const DelimiterStyle& style, std::string_view line, std::string& marked, DelimiterTable& DELIMITERS);

// The fields of `line` between the delimiters that FINDDELIM counted
// (`count` of them, positions in `at`): the text before the first, between
// two, and after the last; as many fields as delimiters plus one. Fields
// beyond the table's positions are not given.
std::vector<std::string_view> delimited_fields(std::string_view line, const DelimiterTable& at, int count);

}  // namespace textio
