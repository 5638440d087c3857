// The rock-code table of a count: one entry per distinct code in order of
// first appearance, with its count and the lowest and highest column, row
// and level at which it was met. CHKROCK_TL finds a code's entry through a
// hash map (the table itself is the same as a linear search would fill).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace talycd {

struct CodeEntry {
    std::int32_t IROCK = 0;   // the code
    std::int32_t ICOUNT = 0;  // occurrences
    std::int32_t MINCOL = 999999, MXCOL = 0;
    std::int32_t MINROW = 999999, MXROW = 0;
    std::int32_t MINLEV = 999999, MXLEV = 0;
};

class CodeTable {
public:
    static constexpr std::int32_t kMaxCodes = 999;

    CodeTable();
    void clear();

    // Counts one occurrence of `code`: the entry (1-based) that holds it, or
    // -1 after the error box when a new code would be the 1000th.
    std::int32_t CHKROCK_TL(std::int32_t code);
    // Counts `code` at (column, row, level); false when the table is full.
    bool count(std::int32_t code, std::int32_t col, std::int32_t row, std::int32_t lev);

    std::int32_t size() const { return static_cast<std::int32_t>(entries_.size()); }
    const CodeEntry& entry(std::int32_t i) const { return entries_[static_cast<std::size_t>(i - 1)]; }
    // Ascending code order, the columns of an entry moving together; ends
    // the count (no code is counted after it).
    void sort();
    // The sum of the counts.
    std::int64_t total() const;

private:
    std::vector<CodeEntry> entries_;
    std::unordered_map<std::int32_t, std::int32_t> index_;  // code -> entry
    std::int32_t last_code_ = 0, last_entry_ = 0;           // runs of one code skip the map
};

}  // namespace talycd
