/*
 * Builds the report lines that state the grade cutoff and the rock codes in force, wrapping the
 * codes ten to a row.
 */
#include "gradethk/report_lines.hpp"

#include <algorithm>

#include "fortio/format.hpp"

namespace gradethk {

std::vector<std::string> criteria_lines(float CUTOFF, std::int32_t NROCK,
                                        const std::array<std::int32_t, kMaxRockCodes>& codes) {
    std::vector<std::string> out{"", "", " Grade Cutoff used: " + fortio::fmt_f(CUTOFF, 12, 5), "", "",
                                 " Based on rock code(s): ", ""};
    if (NROCK <= 0) {
        out.push_back(std::string(10, ' ') + " (All Rock Codes) ");
        return out;
    }
    // The cap keeps a larger NROCK from reading past the array; 13 codes give a row of 10 and one
    // of 3.
    const int n = std::min<int>(NROCK, kMaxRockCodes);
    for (int first = 0; first < n; first += 10) {
        std::string line(10, ' ');
        for (int i = first; i < std::min(n, first + 10); ++i)
            line += fortio::fmt_i(codes[static_cast<std::size_t>(i)], 6);
        out.push_back(line);
    }
    return out;
}

}  // namespace gradethk
