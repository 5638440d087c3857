/*
 * Counts rock codes in a table of at most 999 entries and keeps the extent of each. A hash map
 * leads from a code to its 1-based entry, and the last code is remembered so that runs of equal
 * codes skip the lookup. count() relies on CHKROCK_TL to find or add the entry and then widens its
 * limits; sort() ends the counting.
 */
#include "programs/talycd/code_table.hpp"

#include <algorithm>

#include "platform/boxes.hpp"

namespace talycd {

CodeTable::CodeTable() {
    entries_.reserve(kMaxCodes);
    index_.reserve(2 * kMaxCodes);
}

void CodeTable::clear() {
    entries_.clear();
    index_.clear();
    last_entry_ = 0;
}

std::int32_t CodeTable::CHKROCK_TL(std::int32_t code) {
    // An entry number of 0 means that nothing is remembered, so code 0 is not mistaken for a
    // repeat of the initial last_code_.
    if (last_entry_ > 0 && code == last_code_) {
        ++entries_[static_cast<std::size_t>(last_entry_ - 1)].ICOUNT;
        return last_entry_;
    }
    std::int32_t e = 0;
    if (auto it = index_.find(code); it != index_.end()) {
        e = it->second;
        ++entries_[static_cast<std::size_t>(e - 1)].ICOUNT;
    } else {
        // The 1000th distinct code is refused before anything is stored, so the table stays as it
        // was.
        if (size() + 1 > kMaxCodes) {
            platform::ERRBOX("ERROR: Number of rock types exceeds program limits");
            return -1;
        }
        CodeEntry n;
        n.IROCK = code;
        n.ICOUNT = 1;
        entries_.push_back(n);
        e = size();
        index_.emplace(code, e);
    }
    last_code_ = code;
    last_entry_ = e;
    return e;
}

bool CodeTable::count(std::int32_t code, std::int32_t col, std::int32_t row, std::int32_t lev) {
    const std::int32_t e = CHKROCK_TL(code);
    if (e < 1) return false;
    CodeEntry& c = entries_[static_cast<std::size_t>(e - 1)];
    c.MINCOL = std::min(c.MINCOL, col);
    c.MXCOL = std::max(c.MXCOL, col);
    c.MINROW = std::min(c.MINROW, row);
    c.MXROW = std::max(c.MXROW, row);
    c.MINLEV = std::min(c.MINLEV, lev);
    c.MXLEV = std::max(c.MXLEV, lev);
    return true;
}

void CodeTable::sort() {
    // Codes are distinct, so any sort gives the one ascending order.
    std::sort(entries_.begin(), entries_.end(), [](const CodeEntry& a, const CodeEntry& b) { return a.IROCK < b.IROCK; });
    // The count is over: the lookup no longer applies.
    index_.clear();
    // Sorting has moved the entries, so the remembered number could now point to another code.
    last_entry_ = 0;
}

// Summed in 64 bits, as many 32-bit counts together may exceed that range.
std::int64_t CodeTable::total() const {
    std::int64_t t = 0;
    for (const CodeEntry& c : entries_) t += c.ICOUNT;
    return t;
}

}  // namespace talycd
