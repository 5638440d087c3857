// Small text files for tests: lines written as given, LF or CRLF ends.
//
//   support::write_lines("BLOCKS.TXT", {"X Y Z", "1 2 3"});
//   support::write_lines("WIDE.TXT", support::numbered_lines(2000, "a b"));
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace support {

inline void write_lines(const std::string& path, const std::vector<std::string>& lines, bool crlf = false) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& l : lines) out << l << (crlf ? "\r\n" : "\n");
}

// `count` lines, each `text` followed by its number.
inline std::vector<std::string> numbered_lines(int count, const std::string& text) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.push_back(text + std::to_string(i));
    return out;
}

}  // namespace support
