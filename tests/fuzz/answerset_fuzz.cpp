// The answer-set reader on any file: the current record is the one the
// pointer names, a record written back reads back the same, and the choice
// dialog lists whatever the file holds.
#include <cstring>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "frame/anspick.hpp"
#include "frame/answers.hpp"
#include "fuzz.hpp"
#include "platform/stop.hpp"
#include "tables.hpp"

namespace {

constexpr int kChannel = 4;
const char* const kFile = "FUZZ.ANS";


// The file must already be stored under kFile with the same bytes as the argument, since the
// record read is compared with them. When a stop leaves this function early, the caller closes the
// channel.
void read_and_write_back(const frame::AnswerTable& table, const std::string& file, std::string_view title) {
    frame::open_answer_set(table, kChannel, kFile, "ERROR: no answer set");
    std::int32_t current = 0;
    frame::AnswerRecord rec = frame::read_current_answers(table, kChannel, &current);
    const std::size_t recl = table.record_length();
    // Records count from 1. With 160-byte records, current = 2 means bytes 160 to 319, so the file
    // needs at least 320. Checking this first keeps the comparison below inside the file.
    FUZZ_CHECK(current >= 1 && static_cast<std::size_t>(current) * recl <= file.size(), "current record not in the file");
    FUZZ_CHECK(std::memcmp(rec.bytes().data(), file.data() + (current - 1) * recl, recl) == 0,
               "current record differs from the file's bytes");

    // A table without this field has its record written back unchanged.
    if (table.field("ANSNAME")) rec.set_text("ANSNAME", title);
    frame::write_current_answers(rec, kChannel, current);
    const frame::AnswerRecord back = frame::read_current_answers(table, kChannel);
    const std::vector<std::byte> a(rec.bytes().begin(), rec.bytes().end());
    const std::vector<std::byte> b(back.bytes().begin(), back.bytes().end());
    FUZZ_CHECK(a == b, "record written back reads differently");
    fortio::channels().close(kChannel);
}

}  // namespace

// The first byte picks the table, the low bit of the second picks dialog or reader, then comes a
// title line cut to 80 bytes, and the rest is the answer file. A program stop is an accepted
// outcome, but a failed check aborts and so cannot be swallowed by the catch.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    const frame::AnswerTable& table = fuzz::table_of(in.byte());
    const bool pick = in.byte() & 1;
    const std::string title(in.until('\n').substr(0, 80));
    const std::string file(in.rest());
    s.write(kFile, file);
    try {
        if (pick) {
            int chosen = -1;
            bool existing = false;
            frame::ANSPICK(kChannel, kFile, static_cast<int>(table.record_length()), chosen, existing, title);
            FUZZ_CHECK(chosen >= 0 && chosen <= 999, "chosen set out of range");
        } else {
            read_and_write_back(table, file, title);
        }
    } catch (const platform::ProgramStop&) {
    }
    fortio::channels().close_all();
    return 0;
}
