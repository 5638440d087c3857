// Ton files and the pit-design record KVR.ANS. Any ton file read with any
// counts a reader accepts is refused with a TonFileError or indexes records
// that lie in the file, on known levels and rocks, each level's records
// together; records written with the ton file's codec read back byte for
// byte; a header of other counts is refused naming the count. Any KVR.ANS
// reads as the record its pointer names or is refused; a set written reads
// back the same.
#include <cstring>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "frame/answers.hpp"
#include "fuzz.hpp"
#include "platform/stop.hpp"
#include "reserves/pit_design.hpp"
#include "reserves/tonfile.hpp"

namespace {

using reserves::ReserveCounts;
using reserves::TonFileError;
using reserves::TonFileReader;
constexpr int kChannel = 31;
constexpr std::size_t kMaxRecords = 400;  // records written or compared per input

// Counts within the bounds the programs check before they read a ton file.
ReserveCounts counts_of(fuzz::Input& in) {
    ReserveCounts c;
    c.NUMPROC = static_cast<int>(in.range(1, reserves::kMaxProcesses));
    c.NMINSMAX = static_cast<int>(in.range(0, reserves::kMaxGradeItems));
    c.NCUTSMAX = static_cast<int>(in.range(0, reserves::kMaxCutoffs));
    c.VARDENS = static_cast<int>(in.range(0, 1));
    c.NRCKS = static_cast<int>(in.range(1, 40));
    return c;
}

std::string_view bytes_of(const std::vector<std::byte>& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// What a reader that took the file holds.
void check_index(const TonFileReader& r, const std::string& file, std::size_t recl, int nlev, bool ascending) {
    const auto records = static_cast<std::int64_t>(file.size() / recl);
    const auto& entries = r.entries();
    FUZZ_CHECK(static_cast<std::int64_t>(entries.size()) <= records - 1, "more entries than records in the file");
    std::size_t listed = 0;
    std::vector<char> seen(static_cast<std::size_t>(records) + 1, 0);
    for (int l = 1; l <= nlev; ++l)
        for (const auto& e : r.level(l)) {
            FUZZ_CHECK(e.head.level == l, "an entry indexed under another level");
            FUZZ_CHECK(e.head.rock >= 1 && e.head.rock <= r.counts().NRCKS, "an entry of an unknown rock");
            FUZZ_CHECK(e.record >= 2 && e.record <= records, "an entry beyond the file");
            FUZZ_CHECK(!seen[static_cast<std::size_t>(e.record)], "a record indexed twice");
            seen[static_cast<std::size_t>(e.record)] = 1;
            ++listed;
        }
    FUZZ_CHECK(listed == entries.size(), "entries missing from the level index");
    if (ascending)
        for (std::size_t k = 1; k < entries.size(); ++k)
            FUZZ_CHECK(entries[k - 1].record < entries[k].record, "records out of file order");
    std::vector<double> block(r.counts().block_values());
    for (std::size_t k = 0; k < entries.size() && k < kMaxRecords; ++k) {
        r.read_block(entries[k], block);
        const std::size_t at = static_cast<std::size_t>(entries[k].record - 1) * recl + reserves::TonRecordHead::kSize;
        FUZZ_CHECK(std::memcmp(block.data(), file.data() + at, 8 * block.size()) == 0,
                   "a tonnage block reads back differently");
    }
}

void any_ton(fuzz::Session& s, fuzz::Input& in) {
    const ReserveCounts c = counts_of(in);
    const int nlev = static_cast<int>(in.range(1, 60));
    const unsigned how = in.byte();
    const auto outside = how & 1 ? TonFileReader::Outside::Skip : TonFileReader::Outside::Refuse;
    const auto order = how & 2 ? TonFileReader::Order::Any : TonFileReader::Order::Ascending;
    const std::string file(in.rest());
    s.write("ANY.TON", file);
    try {
        const TonFileReader r(kChannel, "ANY.TON", c, nlev, outside, order);
        FUZZ_CHECK(file.size() % reserves::ton_record_length(c) == 0, "a file of part records was taken");
        check_index(r, file, reserves::ton_record_length(c), nlev, order == TonFileReader::Order::Ascending);
    } catch (const TonFileError&) {
    }
}

// Records made with the writer's codec, levels ascending, read back; the
// same file with one count of its header changed is refused by that count.
void written_ton(fuzz::Session& s, fuzz::Input& in) {
    const ReserveCounts c = counts_of(in);
    const int nlev = static_cast<int>(in.range(1, 60));
    const std::size_t recl = reserves::ton_record_length(c);
    if (!reserves::ton_layout_refusal("RT.TON", c).empty()) {
        // Records shorter than the header: no file can be written, none is read.
        try {
            const TonFileReader r(kChannel, "RT.TON", c, nlev);
            FUZZ_CHECK(false, "counts of records shorter than the header were taken");
        } catch (const TonFileError& e) {
            FUZZ_CHECK(e.kind == TonFileError::Kind::Layout, "short records refused for another reason");
        }
        return;
    }
    std::vector<std::byte> rec(recl);
    reserves::encode_ton_header(c, rec);
    std::string file(bytes_of(rec));
    std::vector<double> block(c.block_values());
    reserves::TonRecordHead head{1, 0, 0};
    std::size_t written = 0;
    while (in.size() >= 2 && written < kMaxRecords) {
        const unsigned step = in.byte();
        head.level = std::min(nlev, head.level + static_cast<int>(step % 3 == 0));
        head.rock = 1 + static_cast<int>(in.byte()) % c.NRCKS;
        head.code = static_cast<std::int32_t>(step) * 7 - 300;
        for (double& v : block) v = in.f64();
        std::fill(rec.begin(), rec.end(), std::byte{0});
        reserves::encode_ton_record(head, block, rec);
        file += bytes_of(rec);
        ++written;
    }
    s.write("RT.TON", file);
    {
        const TonFileReader r(kChannel, "RT.TON", c, nlev);
        FUZZ_CHECK(r.entries().size() == written, "records written are not all indexed");
        check_index(r, file, recl, nlev, true);
    }
    fortio::channels().close_all();
    ReserveCounts other = c;
    const char* field = nullptr;
    switch (written % 5) {
        case 0: other.NMINSMAX += 1, field = "NMINSMAX"; break;
        case 1: other.NCUTSMAX += 1, field = "NCUTSMAX"; break;
        case 2: other.NRCKS += 1, field = "NRCKS"; break;
        case 3: other.VARDENS = 1 - other.VARDENS, field = "VARDENS"; break;
        default: other.NUMPROC += 1, field = "NUMPROC"; break;
    }
    reserves::encode_ton_header(other, rec);
    file.replace(0, recl, bytes_of(rec));
    s.write("RT.TON", file);
    try {
        const TonFileReader r(kChannel, "RT.TON", c, nlev);
        FUZZ_CHECK(false, std::string("a header of another ") + field + " was taken");
    } catch (const TonFileError& e) {
        FUZZ_CHECK(e.kind == TonFileError::Kind::Count && e.field == field, "another count refused the header");
    }
}

void any_design(fuzz::Session& s, fuzz::Input& in) {
    const std::string file(in.rest());
    s.write(reserves::kPitDesignFile, file);
    const std::size_t recl = reserves::kPitDesignRecordLength;
    try {
        const auto kvr = reserves::read_pit_design(kChannel);
        FUZZ_CHECK(kvr.has_value(), "an existing KVR.ANS does not open");
        const std::int32_t first = fortio::get_i32(fortio::CBytes(reinterpret_cast<const std::byte*>(file.data()), 4), 0);
        const std::int64_t n = first == 1 ? 1 : first;
        FUZZ_CHECK(n >= 1 && static_cast<std::size_t>(n) * recl <= file.size(), "a set read from beyond the file");
        const auto& b = kvr->record().bytes();
        FUZZ_CHECK(std::memcmp(b.data(), file.data() + static_cast<std::size_t>(n - 1) * recl, recl) == 0,
                   "the set read differs from its record");
        // The programs take the counts only once the process count fits.
        if (kvr->processes() >= 1 && kvr->processes() <= reserves::kMaxProcesses)
            FUZZ_CHECK(kvr->counts().NUMPROC == kvr->processes(), "the counts name another process count");
    } catch (const fortio::FileError&) {
    }
}

// Sets of patterned bytes written as an answer set, the current one named by
// the pointer: each reads back as written.
void written_design(fuzz::Session& s, fuzz::Input& in) {
    const frame::AnswerTable& t = reserves::pit_design_answers();
    const auto count = static_cast<std::size_t>(in.range(1, 4));
    const auto current = static_cast<std::int32_t>(in.range(1, static_cast<std::int64_t>(count)));
    std::string file;
    std::vector<std::string> sets;
    for (std::size_t k = 0; k < count; ++k) {
        std::string b(in.take(t.record_length()));
        b.resize(t.record_length(), static_cast<char>(k));
        if (k == 0) {
            std::vector<std::byte> p(4);
            fortio::put_i32(p, 0, current);
            b.replace(0, 4, bytes_of(p));
        }
        sets.push_back(b);
        file += b;
    }
    s.write(reserves::kPitDesignFile, file);
    const auto kvr = reserves::read_pit_design(kChannel);
    FUZZ_CHECK(kvr.has_value(), "a written KVR.ANS does not open");
    const auto& b = kvr->record().bytes();
    FUZZ_CHECK(std::memcmp(b.data(), sets[static_cast<std::size_t>(current - 1)].data(), t.record_length()) == 0,
               "the current set reads back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Session& s = fuzz::session();
    fuzz::Input in(data, size);
    try {
        switch (in.byte() % 4) {
            case 0: any_ton(s, in); break;
            case 1: written_ton(s, in); break;
            case 2: any_design(s, in); break;
            default: written_design(s, in); break;
        }
    } catch (const platform::ProgramStop&) {
    }
    fortio::channels().close_all();
    return 0;
}
