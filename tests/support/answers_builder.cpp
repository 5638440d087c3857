/*
 * Builds, writes and reads back answer sets, which are files of fixed-length records laid out by a
 * frame::AnswerTable. A record lies at its number times the record length, counted from 1, with
 * nothing between records. Failures are thrown as exceptions, so a test cannot go on with half a
 * fixture.
 */
#include "support/answers_builder.hpp"

#include <fstream>
#include <stdexcept>

namespace support {

void write_answer_set(const std::filesystem::path& file, std::vector<frame::AnswerRecord> records,
                      std::int32_t current) {
    if (records.empty()) throw std::invalid_argument("answer set without records");
    // Changes the function's own copy, so the caller's records keep their pointer word.
    records[0].set_pointer(current);
    std::ofstream out(file, std::ios::binary);
    for (const auto& r : records)
        out.write(reinterpret_cast<const char*>(r.bytes().data()), static_cast<std::streamsize>(r.bytes().size()));
    // A failed open shows here as well, since writes to a failed stream do nothing.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

frame::AnswerRecord read_answer_record(const std::filesystem::path& file, const frame::AnswerTable& table, int n) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::byte> b(table.record_length());
    in.seekg(static_cast<std::streamoff>((n - 1) * static_cast<long>(table.record_length())));
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // Also thrown when the file ends inside the record.
    if (!in) throw std::runtime_error("no record " + std::to_string(n) + " in " + file.string());
    return frame::AnswerRecord(table, std::move(b));
}

frame::AnswerRecord patterned_record(const frame::AnswerTable& table, std::uint8_t seed) {
    std::vector<std::byte> b(table.record_length());
    // The step 131 is odd, so values repeat only after 256 bytes; seed 0 gives 0, 131, 6.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::byte((i * 131 + seed) & 0xFF);
    return frame::AnswerRecord(table, std::move(b));
}

std::string record_bytes(const frame::AnswerRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes().data()), r.bytes().size());
}

std::vector<int> field_coverage(const frame::AnswerTable& table) {
    std::vector<int> owners(table.record_length(), 0);
    // A count of 0 marks a gap and 2 an overlap. Fields must lie within the record.
    for (const auto& f : table.fields())
        for (int e = 0; e < f.elements(); ++e)
            for (std::size_t b = 0; b < f.length; ++b) ++owners[f.offset + static_cast<std::size_t>(e) * f.element_step() + b];
    return owners;
}

}  // namespace support
