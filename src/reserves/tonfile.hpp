// The ton file KVR.TON: the reserves of a pass by level and rock, handed to
// the phase programs.
//
// Direct access, little-endian, records of L = NUMPROC x 8 x (NI x NC) + 12
// bytes (NI = NMINSMAX + VARDENS + 1 items, NC = NCUTSMAX + 1 classes):
//   record 1      marker -999, NMINSMAX, NCUTSMAX, NRCKS, VARDENS, NUMPROC
//                 (4-byte integers), zero bytes to L
//   records 2..   one per rock with tonnage on a level: level (1 = lowest),
//                 rock index in the pit-design rock list, rock code, then the
//                 rock's tonnage block (8-byte reals, process fastest, then
//                 item, then class), levels ascending, rocks ascending
// The file carries no names: a reader computes L from its own KVR.ANS and
// refuses a file whose header counts differ.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/record_layout.hpp"
#include "reserves/pit_design.hpp"
#include "reserves/tons.hpp"

namespace reserves {

inline constexpr const char* kTonFile = "KVR.TON";
constexpr int kTonChannel = 15;
constexpr int kTonCopyChannel = 20;
constexpr std::int32_t kTonMarker = -999;

// Record 1.
struct TonFileHeader {
    static constexpr std::size_t kSize = 24;
    std::int32_t marker = kTonMarker;
    std::int32_t NMINSMAX = 0;
    std::int32_t NCUTSMAX = 0;
    std::int32_t NRCKS = 0;
    std::int32_t VARDENS = 0;
    std::int32_t NUMPROC = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, TonFileHeader>
void visit_fields(R& h, F&& f) {
    f(0, h.marker);
    f(4, h.NMINSMAX);
    f(8, h.NCUTSMAX);
    f(12, h.NRCKS);
    f(16, h.VARDENS);
    f(20, h.NUMPROC);
}

// The head of records 2 onward; the tonnage block follows at kSize.
struct TonRecordHead {
    static constexpr std::size_t kSize = 12;
    std::int32_t level = 0;
    std::int32_t rock = 0;  // rock index 1..NRCKS
    std::int32_t code = 0;  // rock code at that index
};
template <class R, class F>
    requires fortio::layout::same_record<R, TonRecordHead>
void visit_fields(R& h, F&& f) {
    f(0, h.level);
    f(4, h.rock);
    f(8, h.code);
}

// L in bytes.
std::size_t ton_record_length(const ReserveCounts& counts);
// Why records of these counts cannot make the ton file `file`: one process,
// no grade item, no cut-off and no volume give 20-byte records, shorter
// than the header ("Ton file F: records of 20 bytes (NUMPROC 1, NMINSMAX 0,
// NCUTSMAX 0, VARDENS 0) cannot hold the 24-byte header"); empty when they
// can. The writer and the readers refuse such a layout in these words.
std::string ton_layout_refusal(std::string_view file, const ReserveCounts& counts);
TonFileHeader ton_header(const ReserveCounts& counts);
// Record 1 and a data record into `rec` (ton_record_length bytes).
void encode_ton_header(const ReserveCounts& counts, fortio::Bytes rec);
void encode_ton_record(const TonRecordHead& head, std::span<const double> block, fortio::Bytes rec);

// The copy name of a pass: PREFIX without its trailing blanks and ".TON",
// or "" when the first character of PREFIX is blank.
std::string ton_copy_name(std::string_view prefix);

// TONOUT: writes `ton_name` and, when `copy_name` is not blank and names
// another file, the same records under `copy_name`, from the level records
// 1..NLEV of `levels`: one record per rock whose all-material tonnage summed
// over the processes is above 0. Each file is deleted first and created anew.
// A record layout that cannot hold its header ("ERROR: " and
// ton_layout_refusal), a file that cannot be deleted, created or written and
// a level record that cannot be read show an error box and end the run
// (stop_run).
void TONOUT(const ReservePass& pass, const LevelStore& levels, std::string_view ton_name, std::string_view copy_name);

// What a reader refused, with the count or record it names.
class TonFileError : public std::runtime_error {
public:
    enum class Kind { CannotOpen, Layout, Header, Count, Length, Level, Rock, Order };
    TonFileError(Kind kind, std::string field, const std::string& what)
        : std::runtime_error(what), kind(kind), field(std::move(field)) {}
    Kind kind;
    // "NMINSMAX", ... for Count; the file's length in bytes for Length; the
    // record number otherwise.
    std::string field;
};

// A ton file opened for reading with the counts of the reader's KVR.ANS.
class TonFileReader {
public:
    struct Entry {
        std::int32_t record = 0;  // record number, 2..
        TonRecordHead head;
    };

    // What becomes of a record whose level or rock index lies outside
    // 1..nlev or 1..NRCKS: refused, or left out of the index.
    enum class Outside { Refuse, Skip };
    // Whether the levels must come in ascending order, each level's records
    // together (the writer's order), or may come in any order (the index
    // then holds each level's records in file order).
    enum class Order { Ascending, Any };

    // Opens `path` on `channel` with the record length of `expected`, checks
    // the header's five counts (the marker is not checked) and the file's
    // length, and indexes the records from 2 on. Throws TonFileError
    // (what(): a sentence naming the file; Layout and Length in the words a
    // reader shows after "ERROR: "): Layout (the counts give records shorter
    // than the header: ton_layout_refusal), CannotOpen, Header (record 1
    // unreadable), Count (field = the first count that differs), Length (a
    // length that is not whole records: a file cut short or grown, whose
    // last record would be lost), Level or Rock (a record outside 1..nlev or
    // 1..NRCKS, unless `outside` is Skip), Order (a level's records not
    // consecutive or levels not ascending, unless `order` is Any).
    TonFileReader(int channel, std::string_view path, const ReserveCounts& expected, int nlev,
                  Outside outside = Outside::Refuse, Order order = Order::Ascending);

    const ReserveCounts& counts() const { return counts_; }
    const std::vector<Entry>& entries() const { return entries_; }
    // Entries of one level (empty for a level without records); level 1..nlev.
    std::span<const Entry> level(int level) const;
    // The tonnage block of an entry (counts().block_values() reals).
    void read_block(const Entry& e, std::span<double> block) const;

private:
    int channel_;
    ReserveCounts counts_;
    int nlev_;
    std::vector<Entry> entries_;
    std::vector<std::pair<std::size_t, std::size_t>> by_level_;  // [first, end) into entries_
    mutable std::vector<std::byte> buf_;
};

}  // namespace reserves
