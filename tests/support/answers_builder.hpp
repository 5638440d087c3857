// Answer sets for tests.
//
//   frame::AnswerRecord r(my_table());
//   r.set_text("ANSNAME", "Test run");
//   r.set_int("NLEVS", 3);
//   support::write_answer_set("NBRBL.ANS", {r});            // record 1 current
//   support::write_answer_set("NBRBL.ANS", {r0, r1, r2}, 3); // record 3 current
//
// The pointer word of record 1 is set to `current`; the other records are
// written as given.
#pragma once

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/answers.hpp"

namespace support {

void write_answer_set(const std::filesystem::path& file, std::vector<frame::AnswerRecord> records,
                      std::int32_t current = 1);

// Record n (1-based) of an answer set file as the table lays it out.
frame::AnswerRecord read_answer_record(const std::filesystem::path& file, const frame::AnswerTable& table, int n);

// A record of `table` whose every byte differs from its neighbours (from
// `seed`): a field that a reader moves, cuts or rewrites shows.
frame::AnswerRecord patterned_record(const frame::AnswerTable& table, std::uint8_t seed);
// The record's bytes as one string, for comparisons.
std::string record_bytes(const frame::AnswerRecord& r);
// For every byte of the record, the number of the table's fields that cover it.
std::vector<int> field_coverage(const frame::AnswerTable& table);

}  // namespace support
