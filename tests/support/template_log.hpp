// Template lines applied to an answer record in memory, with the log lines
// they write (the log opened on channel 1001 in `dir`).
//
//   int errors = -1;
//   auto log = support::apply_lines(dir, table, rec, {"IC2 = 5"}, errors);
#pragma once

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace support {

inline std::vector<std::string> apply_lines(const ScratchDir& dir, const frame::AnswerTable& table,
                                            frame::AnswerRecord& rec, const std::vector<std::string>& lines,
                                            int& errors) {
    fortio::channels().open_text(1001, dir.file("template.log"), fortio::Status::Replace);
    std::size_t k = 0;
    errors = frame::apply_template(table, rec, [&](std::string& l) {
        if (k == lines.size()) return false;
        l = lines[k++];
        return true;
    });
    fortio::channels().close(1001);
    return read_lines(dir.file("template.log"));
}

// The bytes of a record as a string, for comparisons that show where two
// records differ.
inline std::string bytes_of(const frame::AnswerRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes().data()), r.bytes().size());
}

// A record of `length` bytes whose every byte differs from its neighbours.
inline std::vector<std::byte> patterned_bytes(std::size_t length, unsigned seed) {
    std::vector<std::byte> b(length);
    for (std::size_t i = 0; i < length; ++i) b[i] = std::byte((i * 131 + seed) & 0xFF);
    return b;
}

}  // namespace support
