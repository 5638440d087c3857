// Template lines applied to an answer record in memory, with the log lines
// they write (the log opened on channel 1001 in `dir`).
//
//   int errors = -1;
//   auto log = support::apply_lines(dir, table, rec, {"IC2 = 5"}, errors);
//   (a program whose reader departs from the frame's passes its rules last)
#pragma once

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "frame/run.hpp"
#include "platform/cmdline.hpp"
#include "frame/answers.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace support {

inline std::vector<std::string> apply_lines(const ScratchDir& dir, const frame::AnswerTable& table,
                                            frame::AnswerRecord& rec, const std::vector<std::string>& lines,
                                            int& errors, const frame::TemplateRules& rules = {}) {
    fortio::channels().open_text(1001, dir.file("template.log"), fortio::Status::Replace);
    std::size_t k = 0;
    errors = frame::apply_template(table, rec, [&](std::string& l) {
        if (k == lines.size()) return false;
        l = lines[k++];
        return true;
    }, rules);
    fortio::channels().close(1001);
    return read_lines(dir.file("template.log"));
}

// The start of an unattended run over the answer set `file` (in `dir`) with
// the template `tpl` named by TF=: open, the batch override, the current
// record (its number in `current`), close. The log goes to run.log.
inline frame::AnswerRecord override_and_read(const ScratchDir& dir, const frame::AnswerTable& table, int channel,
                                             const std::string& file, const std::string& tpl,
                                             std::int32_t& current) {
    platform::set_arguments({"TF=" + tpl});
    frame::run().interactive = false;
    fortio::channels().open_text(1001, dir.file("run.log"), fortio::Status::Replace);
    frame::open_answer_set(table, channel, file, "ERROR: Answerfile " + file + " does not exist");
    frame::apply_batch_override(table, channel);
    frame::AnswerRecord got = frame::read_current_answers(table, channel, &current);
    fortio::channels().close(channel);
    fortio::channels().close(1001);
    platform::set_arguments({});
    frame::run().interactive = true;
    return got;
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
