/*
 * Checks the file layer from the bytes up: field codecs, direct access by record number,
 * sequential records framed by their lengths, and text lines. Tests write through one object, then
 * read back through the same object, through a new one, or as raw bytes of the file, so that both
 * the buffering and the format on disk are covered. Inner braces matter throughout: they destroy a
 * file object, and so close its file, before the next step looks at the disk. DirectFile can mix
 * reads and writes freely, while in SeqFile and TextFile a write after a read cuts off everything
 * behind it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "support/scratch_dir.hpp"

using fortio::DirectFile;
using fortio::FileError;
using fortio::SeqFile;
using fortio::Status;
using fortio::TextFile;

namespace {

// Takes ints so that a list can mix values such as 0xff with characters; only the low eight bits
// of each are kept.
std::vector<std::byte> bytes(std::initializer_list<int> v) {
    std::vector<std::byte> out;
    for (int b : v) out.push_back(std::byte(static_cast<unsigned char>(b)));
    return out;
}

std::vector<std::byte> text_bytes(std::string_view s) {
    std::vector<std::byte> out;
    for (char c : s) out.push_back(std::byte(static_cast<unsigned char>(c)));
    return out;
}

// Binary mode and the explicit size keep line ends and zero bytes as given. The stream is a
// temporary that closes at the end of the statement, so the content is in the file when the caller
// opens it.
void write_raw(const std::string& path, std::string_view content) {
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A record of recl bytes whose first int32 is v.
std::vector<std::byte> record(std::size_t recl, std::int32_t v) {
    // The rest of the record is zero. recl must be at least 4 to hold the number.
    std::vector<std::byte> r(recl);
    fortio::put_i32(r, 0, v);
    return r;
}

// ------------------------------------------------------------ codecs

TEST(Codec, UnalignedLittleEndianFieldsAndBlankPaddedText) {
    std::array<std::byte, 32> buf{};
    // The fields lie end to end from offset 1: 1+4 = 5, 5+2 = 7, 7+4 = 11, 11+8 = 19, 19+6 = 25. A
    // write that ran over its width would damage its neighbour, and byte 0 must stay zero.
    fortio::put_i32(buf, 1, -2);
    fortio::put_i16(buf, 5, 0x1234);
    fortio::put_f32(buf, 7, 1.0f);
    fortio::put_f64(buf, 11, -2.0);
    fortio::put_text(buf, 19, 6, "AB");
    fortio::put_text(buf, 25, 3, "TOOLONG");
    // The low byte comes first: -2 is fe ff ff ff, 1.0f (3f800000) is 00 00 80 3f, and -2.0 is
    // seven zero bytes and then c0.
    EXPECT_EQ(std::vector<std::byte>(buf.begin(), buf.begin() + 19),
              bytes({0, 0xfe, 0xff, 0xff, 0xff, 0x34, 0x12, 0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0xc0}));
    EXPECT_EQ(fortio::get_i32(buf, 1), -2);
    EXPECT_EQ(fortio::get_i16(buf, 5), 0x1234);
    EXPECT_EQ(fortio::get_f32(buf, 7), 1.0f);
    EXPECT_EQ(fortio::get_f64(buf, 11), -2.0);
    // The padding blanks come back with the text; trimming is left to the caller.
    EXPECT_EQ(fortio::get_text(buf, 19, 6), "AB    ");
    EXPECT_EQ(fortio::get_text(buf, 25, 3), "TOO");
}

// ------------------------------------------------------------ direct access

TEST(DirectFile, RecordNSitsAtNMinusOneTimesLengthAndWritingPastTheEndExtends) {
    support::ScratchDir dir;
    {
        DirectFile f("D.DAT", Status::New, 8);
        // Record 3 starts at byte (3-1)*8 = 16, so the file grows to 24 bytes, and records 1 and 2
        // count although nobody has written them yet.
        f.write(3, record(8, 0x03030303));
        EXPECT_EQ(f.size(), 24);
        EXPECT_EQ(f.records(), 3);
        f.write(1, bytes({1, 2, 3}));  // a short write is padded with zero bytes
        f.close();
    }
    EXPECT_EQ(fortio::read_all_bytes("D.DAT"), bytes({1, 2, 3, 0, 0, 0, 0, 0,  //
                                                      0, 0, 0, 0, 0, 0, 0, 0,  //
                                                      3, 3, 3, 3, 0, 0, 0, 0}));
    DirectFile f("D.DAT", Status::Old, 8);
    std::vector<std::byte> r(8);
    ASSERT_TRUE(f.read(3, r));
    EXPECT_EQ(fortio::get_i32(r, 0), 0x03030303);
    EXPECT_FALSE(f.read(4, r));  // missing
    EXPECT_THROW(f.read_or_throw(4, r), FileError);
    // Record numbers start at 1. A read of record 0 just reports false, while a write to it
    // throws.
    EXPECT_FALSE(f.read(0, r));
    EXPECT_THROW(f.write(0, r), FileError);
    // Nine bytes do not fit a record of 8 and are refused, since the extra byte would fall into
    // record 2.
    EXPECT_THROW(f.write(1, std::vector<std::byte>(9)), FileError);
}

TEST(DirectFile, PartOfARecordFromAnOffset) {
    support::ScratchDir dir;
    DirectFile f("P.DAT", Status::New, 8);
    f.write(1, bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    f.write(2, bytes({9, 10, 11, 12, 13, 14, 15, 16}));
    std::vector<std::byte> part(3);
    // The offset counts from 0 within the record: record 2, offset 4 is byte 12 of the file, which
    // holds 13.
    ASSERT_TRUE(f.read_part(2, 4, part));  // also while the writes are buffered
    EXPECT_EQ(part, bytes({13, 14, 15}));
    f.flush();
    ASSERT_TRUE(f.read_part(1, 5, part));
    EXPECT_EQ(part, bytes({6, 7, 8}));
    std::vector<std::byte> whole(8);
    ASSERT_TRUE(f.read(2, whole));  // the next read starts at its own record
    EXPECT_EQ(whole[0], std::byte{9});
    // 6 + 3 = 9 is more than the record length of 8. The ninth byte exists in the file but belongs
    // to record 2, so the read must not run on into it.
    EXPECT_FALSE(f.read_part(1, 6, part));  // past the end of the record
    EXPECT_FALSE(f.read_part(3, 0, part));  // past the end of the file
}

TEST(DirectFile, ShortLastRecordIsAnError) {
    support::ScratchDir dir;
    // 20 bytes make two whole records of 8 and 4 bytes of a third.
    write_raw("S.DAT", std::string(20, 'x'));
    DirectFile f("S.DAT", Status::Old, 8);
    std::vector<std::byte> r(8);
    EXPECT_TRUE(f.read(2, r));
    EXPECT_FALSE(f.read(3, r));  // bytes 16..19 only
    EXPECT_THROW(f.read_or_throw(3, r), FileError);
    // The size of the buffer decides how much is asked for: 4 bytes from byte 16 end exactly at
    // the end of the file, where the full 8 did not. records() still counts whole records only,
    // 20/8 = 2.
    std::vector<std::byte> part(4);
    EXPECT_TRUE(f.read(3, part));  // the bytes asked for are there
    EXPECT_EQ(f.records(), 2);
}

TEST(DirectFile, InterleavedReadsAndWritesSeeEachOther) {
    support::ScratchDir dir;
    DirectFile f("I.DAT", Status::Replace, 4);
    std::vector<std::byte> r(4);
    for (std::int32_t n = 1; n <= 200; ++n) {
        f.write(n, record(4, n * 10));
        ASSERT_TRUE(f.read(n, r));
        ASSERT_EQ(fortio::get_i32(r, 0), n * 10);
        if (n > 1) {
            ASSERT_TRUE(f.read(n - 1, r));
            ASSERT_EQ(fortio::get_i32(r, 0), (n - 1) * 10);
        }
    }
    // Goes back to a record far behind the last write; the loop below must find the new value
    // there and the old ones around it.
    f.write(2, record(4, -7));
    for (std::int32_t n = 1; n <= 200; ++n) {
        ASSERT_TRUE(f.read(n, r));
        ASSERT_EQ(fortio::get_i32(r, 0), n == 2 ? -7 : n * 10) << n;
    }
}

// A row read, changed and written back, row after row: every read sees the
// rows already rewritten (still in the write buffer or not) and the old
// rows ahead; records past the end as written so far read as the file
// would hold them.
TEST(DirectFile, ReadsBetweenWritesSeeBufferedAndOldRecords) {
    support::ScratchDir dir;
    constexpr std::size_t kRecl = 200;
    {
        DirectFile old("M.DAT", Status::New, kRecl);
        // The sign tells the generations apart: n is the old content of a record, -n the rewritten
        // one.
        for (std::int32_t n = 1; n <= 500; ++n) old.write(n, record(kRecl, n));
    }
    DirectFile f("M.DAT", Status::Old, kRecl);
    std::vector<std::byte> r(kRecl);
    for (std::int32_t n = 1; n <= 500; ++n) {
        ASSERT_TRUE(f.read(n, r));
        ASSERT_EQ(fortio::get_i32(r, 0), n);
        f.write(n, record(kRecl, -n));
        ASSERT_TRUE(f.read(n, r));
        ASSERT_EQ(fortio::get_i32(r, 0), -n);
        if (n > 1) {
            ASSERT_TRUE(f.read(n - 1, r));
            // 1 - n is -(n - 1), the value written to the record before this one in the previous
            // round.
            ASSERT_EQ(fortio::get_i32(r, 0), 1 - n);
        }
        if (n < 500) {
            // Reads ahead into a record not yet rewritten. Fetching it must not lose the write of
            // record n that may still be buffered.
            ASSERT_TRUE(f.read(n + 1, std::span(r).first(4)));  // part of a record
            ASSERT_EQ(fortio::get_i32(r, 0), n + 1);
        }
    }
    EXPECT_FALSE(f.read(501, r));

    // A new file: a record written far out leaves zero records before it.
    DirectFile g("N.DAT", Status::New, 8);
    g.write(10, record(8, 5));
    // Filled with ones, so the zeros expected below can only have come from the read.
    std::vector<std::byte> q(8, std::byte{1});
    ASSERT_TRUE(g.read(4, q));
    EXPECT_EQ(q, std::vector<std::byte>(8));
    ASSERT_TRUE(g.read(10, q));
    EXPECT_EQ(fortio::get_i32(q, 0), 5);
    EXPECT_FALSE(g.read(11, q));
    // Record 11 was just reported missing. Once written it must be found, so the earlier answer
    // about the end of the file may not be kept.
    g.write(11, record(8, 6));
    ASSERT_TRUE(g.read(11, q));
    EXPECT_EQ(fortio::get_i32(q, 0), 6);
    g.close();
    const auto all = fortio::read_all_bytes("N.DAT");
    ASSERT_EQ(all.size(), 88u);
    // Record 10 starts at (10-1)*8 = 72 and record 11 at 80, which makes 88 bytes in all.
    EXPECT_EQ(fortio::get_i32(all, 72), 5);
    EXPECT_EQ(fortio::get_i32(all, 80), 6);
}

// Reads come from a window of 64 KiB of the file: a short write inside it
// reads back padded, a record across its end and a record longer than it
// read whole.
TEST(DirectFile, ReadWindowKeepsUpWithWrites) {
    support::ScratchDir dir;
    {
        DirectFile old("W.DAT", Status::New, 100);
        // 1000 records of 100 bytes are 100,000 bytes, more than one window of 65,536 holds.
        for (std::int32_t n = 1; n <= 1000; ++n) old.write(n, record(100, n));
    }
    DirectFile f("W.DAT", Status::Old, 100);
    std::vector<std::byte> r(100);
    // Loads the window from the start of the file, so the write to record 5 falls inside bytes
    // already read.
    ASSERT_TRUE(f.read(1, r));
    f.write(5, bytes({9, 9, 9}));
    ASSERT_TRUE(f.read(5, r));
    EXPECT_EQ(std::vector<std::byte>(r.begin(), r.begin() + 5), bytes({9, 9, 9, 0, 0}));
    EXPECT_EQ(r.back(), std::byte{0});
    // A window from byte 0 ends at 65,536, so 36 bytes of this record lie inside it and 64 beyond.
    ASSERT_TRUE(f.read(656, r));  // bytes 65,500 to 65,599
    EXPECT_EQ(fortio::get_i32(r, 0), 656);
    f.write(1001, record(100, 1001));
    ASSERT_TRUE(f.read(1001, r));
    EXPECT_EQ(fortio::get_i32(r, 0), 1001);
    // Reads record 5 again after reads further on, when the window may have moved: the change must
    // hold in the file as well.
    ASSERT_TRUE(f.read(5, r));
    EXPECT_EQ(r[0], std::byte{9});

    // One record is longer than the whole window, so it cannot be served from it.
    DirectFile g("L.DAT", Status::New, 70000);
    g.write(2, record(70000, 42));
    std::vector<std::byte> big(70000);
    ASSERT_TRUE(g.read(2, big));
    EXPECT_EQ(fortio::get_i32(big, 0), 42);
    EXPECT_FALSE(g.read(3, big));
}

TEST(DirectFile, RunOfRecordsWrittenAtOnceIsTheRecordsWrittenInTurn) {
    support::ScratchDir dir;
    std::vector<std::byte> run;
    // Record 2 is left out, and the run of 898 records is 89,800 bytes long, more than a read
    // window.
    for (std::int32_t n = 3; n <= 900; ++n) {
        const auto r = record(100, n);
        run.insert(run.end(), r.begin(), r.end());
    }
    {
        DirectFile one("ONE.DAT", Status::New, 100);
        one.write(1, record(100, 1));
        for (std::int32_t n = 3; n <= 900; ++n) one.write(n, record(100, n));
        one.write(901, record(100, 901));
    }
    {
        DirectFile old("RUN.DAT", Status::New, 100);
        // The older file has other values in records 3 to 900, so any record the run fails to
        // replace shows in the final comparison. The empty write below pads record 2 with zeros,
        // matching the gap that ONE.DAT has there.
        for (std::int32_t n = 1; n <= 900; ++n) old.write(n, record(100, n == 1 ? 1 : -n));
        old.write(2, {});
    }
    DirectFile f("RUN.DAT", Status::Old, 100);
    std::vector<std::byte> r(100);
    ASSERT_TRUE(f.read(1, r));  // a read window over the older records
    f.write_records(3, run);
    f.write_records(901, record(100, 901));
    // An empty run is accepted and must not lengthen the file, or the contents would differ at the
    // end.
    f.write_records(902, {});
    // A run must be a whole number of records; 3 bytes are not a multiple of 100. Record 2 is read
    // below to show that nothing was written before the throw.
    EXPECT_THROW(f.write_records(2, bytes({1, 2, 3})), FileError);
    ASSERT_TRUE(f.read(4, r));
    EXPECT_EQ(fortio::get_i32(r, 0), 4);
    ASSERT_TRUE(f.read(2, r));  // untouched
    EXPECT_EQ(r, std::vector<std::byte>(100));
    // The comparison opens the file through a stream of its own, so buffered writes have to be on
    // disk first.
    f.close();
    const auto content = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(content("RUN.DAT"), content("ONE.DAT"));
}

TEST(DirectFile, LargeOffsetsAreSixtyFourBit) {
    support::ScratchDir dir;
    DirectFile f("BIG.DAT", Status::New, 4096);
    // The file ends at 600000*4096 = 2,457,600,000 bytes, above the 2,147,483,647 that a signed
    // 32-bit offset can hold. The 64-bit type also keeps the product below from overflowing.
    const std::int64_t rec = 600000;  // beyond 2 GiB, a sparse file
    f.write(rec, record(4096, 77));
    EXPECT_EQ(f.size(), rec * 4096);
    std::vector<std::byte> r(4096);
    ASSERT_TRUE(f.read(rec, r));
    EXPECT_EQ(fortio::get_i32(r, 0), 77);
}

// ------------------------------------------------------------ open status

TEST(Unit, OpenStatusRules) {
    support::ScratchDir dir;
    EXPECT_THROW(TextFile("NONE.TXT", Status::Old), FileError);
    write_raw("Exists.txt", "a\n");
    EXPECT_THROW(TextFile("EXISTS.TXT", Status::New), FileError);  // found in another case
    {
        TextFile t("EXISTS.TXT", Status::Old);
        // path() gives the spelling found on disk, not the one asked for.
        EXPECT_EQ(t.path(), "Exists.txt");
    }
    { TextFile t("exists.txt", Status::Replace); }
    // Replace emptied the existing file in spite of the other spelling.
    EXPECT_EQ(fortio::read_all_text("Exists.txt"), "");
    {
        // A scratch file is a real file on disk while the object lives and is deleted with it.
        SeqFile s("TMP.BIN", Status::Scratch);
        s.write_record(bytes({1}));
        EXPECT_TRUE(std::filesystem::exists("TMP.BIN"));
    }
    EXPECT_FALSE(std::filesystem::exists("TMP.BIN"));
    std::filesystem::create_directory("SUB");
    EXPECT_THROW(TextFile("SUB", Status::Unknown), FileError);
    // A folder and a missing file both read as empty, so a caller cannot tell them from an empty
    // file by the result.
    EXPECT_TRUE(fortio::read_all_bytes("SUB").empty());
    EXPECT_TRUE(fortio::read_all_bytes("MISSING").empty());
}

// ------------------------------------------------------------ framed sequential

TEST(SeqFile, RecordsFramedByTheirLengthBeforeAndAfter) {
    support::ScratchDir dir;
    {
        SeqFile f("Q.BIN", Status::New);
        f.write_record(text_bytes("abc"));
        f.write_record({});
        f.write_record(bytes({0xff, 0, 1, 2, 3}));
    }
    // Each length is a 4-byte integer, low byte first, and does not count itself. An empty record
    // is thus eight zero bytes.
    EXPECT_EQ(fortio::read_all_bytes("Q.BIN"), bytes({3, 0, 0, 0, 'a', 'b', 'c', 3, 0, 0, 0,  //
                                                      0, 0, 0, 0, 0, 0, 0, 0,                  //
                                                      5, 0, 0, 0, 0xff, 0, 1, 2, 3, 5, 0, 0, 0}));
    {
        SeqFile f("Q.BIN", Status::Append);
        f.write_record(text_bytes("z"));
    }
    SeqFile f("Q.BIN", Status::Old);
    std::vector<std::byte> r;
    ASSERT_TRUE(f.read_record(r));
    EXPECT_EQ(r, text_bytes("abc"));
    ASSERT_TRUE(f.read_record(r));
    EXPECT_TRUE(r.empty());
    ASSERT_TRUE(f.read_record(r));
    EXPECT_EQ(r.size(), 5u);
    ASSERT_TRUE(f.read_record(r));
    EXPECT_EQ(r, text_bytes("z"));
    // Running out exactly between two records is the normal end and gives false; a file that
    // breaks off inside a record throws instead.
    EXPECT_FALSE(f.read_record(r));
    f.rewind();
    ASSERT_TRUE(f.read_record(r));
    EXPECT_EQ(r, text_bytes("abc"));
}

TEST(SeqFile, WriteAfterReadEndsTheFileThere) {
    support::ScratchDir dir;
    {
        SeqFile f("W.BIN", Status::New);
        for (const char* s : {"one", "two", "three"}) f.write_record(text_bytes(s));
    }
    {
        SeqFile f("W.BIN", Status::Old);
        std::vector<std::byte> r;
        ASSERT_TRUE(f.read_record(r));
        // Reading "one" leaves the position at byte 4+3+4 = 11. The new record starts there, and
        // "two" and "three" are dropped.
        f.write_record(text_bytes("2"));
        EXPECT_FALSE(f.read_record(r));
    }
    EXPECT_EQ(fortio::read_all_bytes("W.BIN"),
              bytes({3, 0, 0, 0, 'o', 'n', 'e', 3, 0, 0, 0, 1, 0, 0, 0, '2', 1, 0, 0, 0}));
}

TEST(SeqFile, BrokenFramingIsAnError) {
    support::ScratchDir dir;
    // The explicit sizes are needed because the strings contain zero bytes, at which a plain
    // literal would end. The literals are split before the letters because a, b and c are hex
    // digits and would be taken into the \x escape.
    const std::string cases[] = {
        std::string("\x03\x00\x00\x00" "abc" "\x04\x00\x00\x00", 11),  // trailer differs
        std::string("\x03\x00\x00\x00" "ab", 6),                       // cut inside the data
        std::string("\x03\x00", 2),                                    // cut inside the length
        std::string("\xff\xff\xff\x7f" "abc", 7),                      // length beyond the file
        std::string("\xfe\xff\xff\xff", 4),                            // negative length
    };
    for (const auto& c : cases) {
        write_raw("B.BIN", c);
        SeqFile f("B.BIN", Status::Old);
        std::vector<std::byte> r;
        EXPECT_THROW(f.read_record(r), FileError);
    }
}

// ------------------------------------------------------------ text

TEST(TextFile, WritesCrLfAndReadsCrLfOrLf) {
    support::ScratchDir dir;
    {
        TextFile t("T.TXT", Status::New);
        t.write_line("first");
        t.write_line("");
        t.write_line(" third ");
    }
    EXPECT_EQ(fortio::read_all_text("T.TXT"), "first\r\n\r\n third \r\n");
    {
        TextFile t("T.TXT", Status::Append);
        t.write_line("more");
    }
    EXPECT_EQ(fortio::read_all_text("T.TXT"), "first\r\n\r\n third \r\nmore\r\n");

    // Covers both line ends in one file, an empty line, and a last line with no line end, which
    // still counts as a line.
    write_raw("M.TXT", "a\r\nb\nc\r\n\nlast");
    TextFile m("M.TXT", Status::Old);
    std::vector<std::string> lines;
    std::string l;
    while (m.read_line(l)) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "last"}));
    // Five lines were delivered; the failed read at the end does not count.
    EXPECT_EQ(m.line_number(), 5);
    m.rewind();
    ASSERT_TRUE(m.read_line(l));
    EXPECT_EQ(l, "a");
}

TEST(TextFile, WriteAfterReadingMakesTheLineTheLast) {
    support::ScratchDir dir;
    write_raw("R.TXT", "1\r\n2\r\n3\r\n");
    {
        TextFile t("R.TXT", Status::Old);
        std::string l;
        ASSERT_TRUE(t.read_line(l));
        t.write_line("X");
    }
    EXPECT_EQ(fortio::read_all_text("R.TXT"), "1\r\nX\r\n");
    {
        TextFile t("R.TXT", Status::Unknown);  // at the start: the file is rewritten
        t.write_line("new");
    }
    EXPECT_EQ(fortio::read_all_text("R.TXT"), "new\r\n");
    // Lines formatted into one buffer follow the same rule.
    {
        TextFile t("R.TXT", Status::Old);
        std::string l;
        ASSERT_TRUE(t.read_line(l));
        // write_lines() takes text that already carries its line ends, while write_line() adds
        // them. The second call must not cut again, or a and b would be lost.
        t.write_lines("a\r\nb\r\n");
        t.write_line("c");
    }
    EXPECT_EQ(fortio::read_all_text("R.TXT"), "new\r\na\r\nb\r\nc\r\n");
}

// Lines are held and written in blocks: what was written is in the file
// at a flush, a size, a rewind and a close, in the order written, lines
// longer than a block included.
TEST(TextFile, HeldLinesReachTheFileInTheirOrder) {
    support::ScratchDir dir;
    std::string want;
    {
        TextFile t("H.TXT", Status::New);
        t.write_line("one");
        t.flush();
        // The file is still open here, so the flush alone must have brought the line to disk.
        EXPECT_EQ(fortio::read_all_text("H.TXT"), "one\r\n");
        EXPECT_EQ(t.size(), 5);
        want = "one\r\n";
        const std::string longer(100000, 'x');
        for (int i = 0; i < 20000; ++i) {
            const std::string l = std::to_string(i);
            if (i % 3 == 0) {
                t.write_lines(l + "\r\n");
            } else {
                t.write_line(l);
            }
            want += l + "\r\n";
            // The line of 100,000 characters comes in the middle, when shorter lines may still be
            // held. They have to go out before it, or the order in the file would change.
            if (i == 7000) {
                t.write_line(longer);
                want += longer + "\r\n";
            }
        }
        // The size must include lines still held in memory.
        EXPECT_EQ(t.size(), static_cast<std::int64_t>(want.size()));
        t.rewind();
        std::string l;
        ASSERT_TRUE(t.read_line(l));
        EXPECT_EQ(l, "one");
        // One line has been read since the rewind, so this write drops the 20,000 numbered lines
        // and the long one.
        t.write_line("cut");
    }
    EXPECT_EQ(fortio::read_all_text("H.TXT"), "one\r\ncut\r\n");
    {
        TextFile t("H.TXT", Status::Append);
        t.write_line("end");
    }
    EXPECT_EQ(fortio::read_all_text("H.TXT"), "one\r\ncut\r\nend\r\n");
}

// A device that takes nothing: the lost lines are an error of the write
// that hands them over, or of the close.
TEST(TextFile, LinesThatCannotBeWrittenAreAnError) {
    // On Linux every write to this device fails as if the disk were full.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    {
        TextFile t("/dev/full", Status::Old);
        t.write_line("lost");
        // The one short line was only held, so write_line() had nothing to report and the loss
        // first shows at the close.
        EXPECT_THROW(t.close(), FileError);
    }
    TextFile t("/dev/full", Status::Old);
    // 100,000 lines of 26 bytes are about 2.6 MB, far more than is held back, so one of the writes
    // must hit the device and throw.
    EXPECT_THROW(
        for (int i = 0; i < 100000; ++i) t.write_line("a line that does not fit"), FileError);
    // The failure stays with the file: a flush after the caught error throws again and does not
    // pretend that the lines were written.
    EXPECT_THROW(t.flush(), FileError);
}

TEST(TextFile, AFailedReadIsAnErrorNotTheEndOfTheFile) {
    // The process's own memory file refuses a read at offset 0 (its first
    // page is never mapped).
    std::unique_ptr<TextFile> t;
    // Some systems lack this file or refuse to open it; that says nothing about reading, so the
    // test is skipped.
    try {
        t = std::make_unique<TextFile>("/proc/self/mem", Status::Old);
    } catch (const FileError&) {
        GTEST_SKIP() << "no /proc/self/mem";
    }
    std::string l;
    // Returning false here would make an unreadable file look like an empty one.
    EXPECT_THROW(t->read_line(l), FileError);
}

}  // namespace
