/*
 * Cuts a text line in two passes: FINDDELIM records where the counted delimiters stand, and
 * delimited_fields slices the same line at those places. Table positions are 1-based while the
 * loops run from 0. The count must be passed on unaltered, since a count above kMaxDelimiters
 * tells the second pass that some positions were not kept.
 */
#include "textio/delimiter.hpp"

#include <algorithm>

#include "fortio/text.hpp"

namespace textio {

int FINDDELIM(const DelimiterStyle& style, std::string_view line, std::string& marked, DelimiterTable& DELIMITERS) {
    std::fill(DELIMITERS.begin() + 1, DELIMITERS.end(), 0);
    line = line.substr(0, std::min<std::size_t>(line.size(), kLineLength));
    const std::string_view text = fortio::rtrim(line);
    const std::size_t L = text.size();

    std::array<bool, kLineLength> mark{};
    for (std::size_t p = 0; p < L; ++p) {
        const char c = text[p];
        mark[p] = (c == '\t' && style.tab == 1) || (c == ',' && style.comma == 1) ||
                  (c == ' ' && style.blank == 1) || (c == ';' && style.semicolon == 1);
    }
    if (style.other == 1)
        for (std::size_t p = 0; p < L; ++p)
            if (text[p] == style.other_char) mark[p] = true;

    marked.assign(text);
    marked.resize(kLineLength, ' ');
    int n = 0;
    auto count = [&](std::size_t p) {
        marked[p] = '|';
        ++n;
        if (n <= kMaxDelimiters) DELIMITERS[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(p + 1);
    };
    if (style.merge == 0) {
        for (std::size_t p = 0; p < L; ++p)
            if (mark[p]) count(p);
    } else {
        // The last delimiter of a run is the one that counts. Stopping one short of the end keeps
        // p + 1 inside the text, also when it is empty.
        for (std::size_t p = 0; p + 1 < L; ++p) {
            if (!mark[p]) continue;
            if (mark[p + 1])
                marked[p] = ' ';
            else
                count(p);
        }
    }
    return n;
}

std::vector<std::string_view> delimited_fields(std::string_view line, const DelimiterTable& at, int count) {
    std::vector<std::string_view> out;
    const int held = std::min(count, kMaxDelimiters);
    std::size_t from = 0;
    for (int i = 1; i <= held; ++i) {
        const auto p = static_cast<std::size_t>(at[static_cast<std::size_t>(i)] - 1);
        // For "P  Q R" merged, positions 3 and 5 give "P ", "Q" and "R": the uncounted blank of
        // the run stays with the field before it.
        out.push_back(line.substr(std::min(from, line.size()), p - std::min(from, p)));
        from = p + 1;
    }
    // Past a full table the remaining text still holds uncut delimiters, so it is not given as a
    // field.
    if (count <= kMaxDelimiters) out.push_back(from < line.size() ? line.substr(from) : std::string_view());
    return out;
}

}  // namespace textio
