/*
 * Exercises the pit list through CONEPUT and CONEGET, checking both the returned status and the
 * raw bytes left on disk. Record n starts at byte (n - 1) times the record length, and an unused
 * record holds -1 in its first word and zeros after it. CONEPUT makes or extends the file to 99
 * records as needed and returns 0 on success and 1 on refusal. CONEGET has no return value and
 * reports through the entry's start, which becomes -1 when there is nothing to give. The tests
 * that touch files each work in their own ScratchDir, because the list is looked up in the working
 * folder.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "platform/timetext.hpp"
#include "store/pitlist.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

using store::PitEntry;
using store::PitRecord;

namespace {

constexpr int kUnit = 2;

// The fractional values, such as 0.5, 12.25 and 4.5, are exact in binary, so the tests can compare
// them with EXPECT_EQ after a trip through 4-byte reals.
PitEntry entry(int start, std::string title) {
    PitEntry e;
    e.start = start;
    e.stamp = " 8-JUL-12  3:07P";
    e.rounding = 0.5f;
    e.min_profit = 12.25f;
    e.text = "  N/A ";
    e.title = title;
    e.total_blocks = 1500;
    e.ore_blocks = 300;
    e.avg_profit = 4.5f;
    e.strip_ratio = 4.0f;
    return e;
}

std::vector<std::byte> file_bytes() { return fortio::read_all_bytes(store::kPitListFile); }

// First word of every record of the file.
std::vector<std::int32_t> starts() {
    auto b = file_bytes();
    std::vector<std::int32_t> s;
    // The bound drops an incomplete record at the end, so a wrong file length does not show here;
    // callers check the size or the count themselves.
    for (std::size_t off = 0; off + PitRecord::kLength <= b.size(); off += PitRecord::kLength)
        s.push_back(fortio::get_i32(fortio::CBytes(b.data() + off, PitRecord::kLength), 0));
    return s;
}

// Records count from 1. The buffer must already hold record rec, as nothing here checks its
// length; callers assert the file size first.
bool is_empty_slot(const std::vector<std::byte>& b, int rec) {
    fortio::CBytes r(b.data() + (rec - 1) * PitRecord::kLength, PitRecord::kLength);
    if (fortio::get_i32(r, 0) != -1) return false;
    for (std::size_t k = 4; k < PitRecord::kLength; ++k)
        if (r[k] != std::byte{0}) return false;
    return true;
}

// An older pit list of 20 records, pits 1..20 all present.
void write_old_list() {
    std::ofstream f(store::kPitListFile, std::ios::binary);
    for (int n = 1; n <= 20; ++n) {
        // The braces zero the record, so any byte that encode does not set still has a defined
        // value on disk.
        std::array<std::byte, PitRecord::kLength> r{};
        // Pit n gets start n - 1, a different value in each record, so a record that moved or was
        // overwritten shows in its first word.
        PitRecord::encode(entry(n - 1, "OLD PIT " + std::to_string(n)), r);
        f.write(reinterpret_cast<const char*>(r.data()), r.size());
    }
}

TEST(PitList, ConegetWithoutFileCreates99EmptySlots) {
    support::ScratchDir dir;
    // Starting from 3 proves that the -1 below comes from the call.
    PitEntry e = entry(3, "KEEP");
    store::CONEGET(5, e, kUnit);
    EXPECT_EQ(e.start, -1);
    auto b = file_bytes();
    ASSERT_EQ(b.size(), 99u * 320u);
    for (int rec = 1; rec <= 99; ++rec) ASSERT_TRUE(is_empty_slot(b, rec)) << rec;
    EXPECT_FALSE(fortio::channels().is_open(kUnit));
}

TEST(PitList, PutThenGetRoundTripsTheRecordLayout) {
    support::ScratchDir dir;
    ASSERT_EQ(store::CONEPUT(7, entry(2, "FINAL PIT"), kUnit), 0);
    auto b = file_bytes();
    ASSERT_EQ(b.size(), 99u * 320u);
    for (int rec = 1; rec <= 99; ++rec)
        if (rec != 7) {
            ASSERT_TRUE(is_empty_slot(b, rec)) << rec;
        }
    // Pit 7 begins at byte 6 * 320 = 1920. The fields are packed without alignment: the text at 28
    // is 6 long, so the title starts at 34, and its 64 characters put the next real at 98.
    fortio::CBytes r(b.data() + 6 * 320, 320);
    EXPECT_EQ(fortio::get_i32(r, 0), 2);
    EXPECT_EQ(fortio::get_text(r, 4, 16), " 8-JUL-12  3:07P");
    EXPECT_EQ(fortio::get_f32(r, 20), 0.5f);
    EXPECT_EQ(fortio::get_f32(r, 24), 12.25f);
    EXPECT_EQ(fortio::get_text(r, 28, 6), "  N/A ");
    EXPECT_EQ(fortio::get_text(r, 34, 64), fortio::pad("FINAL PIT", 64));
    EXPECT_EQ(fortio::get_f32(r, 98), 1500.0f);
    EXPECT_EQ(fortio::get_f32(r, 102), 300.0f);
    EXPECT_EQ(fortio::get_f32(r, 106), 4.5f);
    EXPECT_EQ(fortio::get_f32(r, 110), 4.0f);
    // The last field ends at 110 + 4 = 114; the rest of the record must stay zero.
    for (std::size_t k = 114; k < 320; ++k) ASSERT_EQ(r[k], std::byte{0});

    PitEntry got;
    store::CONEGET(7, got, kUnit);
    EXPECT_EQ(got.start, 2);
    EXPECT_EQ(got.stamp, " 8-JUL-12  3:07P");
    // Titles come back padded with blanks to 64, which is why other tests trim them before
    // comparing.
    EXPECT_EQ(got.title, fortio::pad("FINAL PIT", 64));
    EXPECT_EQ(got.strip_ratio, 4.0f);

    // An empty slot reads as status -1; a failed read keeps the fields.
    PitEntry other = entry(9, "UNCHANGED");
    store::CONEGET(8, other, kUnit);
    EXPECT_EQ(other.start, -1);
    other = entry(9, "UNCHANGED");
    // 0 and 100 are the nearest numbers outside 1..99. Only start is changed, to -1.
    store::CONEGET(0, other, kUnit);
    EXPECT_EQ(other.start, -1);
    EXPECT_EQ(other.title, "UNCHANGED");
    store::CONEGET(100, other, kUnit);
    EXPECT_EQ(other.start, -1);
}

TEST(PitList, StampOfAPitStoredNow) {
    const struct {
        std::int64_t epoch;
        const char* stamp;
    } cases[] = {
        {1341760020, " 8-JUL-12  3:07P"},  // 2012-07-08 15:07
        {1359677400, " 1-FEB-13  0:10A"},  // 2013-02-01 00:10
        {1261744200, "25-DEC-09 12:30P"},  // 2009-12-25 12:30
    };
    // The cases fix the 12-hour form: 15:07 gives 3:07P, ten past midnight gives 0:10A and not
    // 12:10A, and half past noon keeps 12. Day and hour are padded with a blank, so the length
    // stays constant.
    for (const auto& c : cases) {
        platform::ScopedClock clock(std::make_unique<platform::FakeClock>(c.epoch));
        const std::string stamp = platform::pit_stamp();
        EXPECT_EQ(stamp, c.stamp);
        EXPECT_EQ(stamp.size(), store::PitRecord::kStampLen);
    }
}

TEST(PitList, ReplacingAPitKeepsTheOthers) {
    support::ScratchDir dir;
    ASSERT_EQ(store::CONEPUT(3, entry(0, "A"), kUnit), 0);
    ASSERT_EQ(store::CONEPUT(4, entry(3, "B"), kUnit), 0);
    ASSERT_EQ(store::CONEPUT(3, entry(0, "C"), kUnit), 0);
    auto s = starts();
    ASSERT_EQ(s.size(), 99u);
    EXPECT_EQ(s[2], 0);
    EXPECT_EQ(s[3], 3);
    PitEntry e;
    store::CONEGET(3, e, kUnit);
    EXPECT_EQ(fortio::rtrim(e.title), "C");
    store::CONEGET(4, e, kUnit);
    EXPECT_EQ(fortio::rtrim(e.title), "B");
    // Pit 0 into a full list writes nothing.
    auto before = file_bytes();
    ASSERT_EQ(store::CONEPUT(0, PitEntry{}, kUnit), 0);
    EXPECT_EQ(file_bytes(), before);
}

TEST(PitList, OlderTwentyRecordListIsExtended) {
    // One pit inside the old 20 records, one in the middle of the added part and one in the last
    // record, each against a fresh old list.
    for (int pit : {5, 50, 99}) {
        support::ScratchDir dir;
        write_old_list();
        ASSERT_EQ(store::CONEPUT(pit, entry(1, "NEW"), kUnit), 0);
        auto b = file_bytes();
        ASSERT_EQ(b.size(), 99u * 320u) << pit;
        auto s = starts();
        for (int rec = 1; rec <= 20; ++rec)
            if (rec != pit) {
                EXPECT_EQ(s[rec - 1], rec - 1) << pit << " " << rec;
            }
        EXPECT_EQ(s[pit - 1], 1);
        // Records 21..99 other than the pit are empty slots, no phantom pits.
        for (int rec = 21; rec <= 99; ++rec)
            if (rec != pit) {
                ASSERT_TRUE(is_empty_slot(b, rec)) << pit << " " << rec;
            }
        PitEntry e;
        // Pit 12 is never the one written, so its title must survive every pass.
        store::CONEGET(12, e, kUnit);
        EXPECT_EQ(fortio::rtrim(e.title), "OLD PIT 12");
    }
}

TEST(PitList, PitNumbersOutsideTheListAreRefused) {
    support::ScratchDir dir;
    EXPECT_EQ(store::CONEPUT(-1, entry(0, "X"), kUnit), 1);
    EXPECT_EQ(store::CONEPUT(100, entry(0, "X"), kUnit), 1);
    // The refusal has to come before the list is created, so no file may appear.
    EXPECT_FALSE(std::filesystem::exists(store::kPitListFile));
}

TEST(PitList, ReadOnlyListIsKept) {
    support::ScratchDir dir;
    // An existing list that cannot be written is kept as it is.
    ASSERT_EQ(store::CONEPUT(2, entry(0, "STORED"), kUnit), 0);
    auto before = file_bytes();
    std::filesystem::permissions(store::kPitListFile, std::filesystem::perms::owner_read);
    // A user such as root can write in spite of the mode bits, and the refusal expected below
    // would then not happen.
    if (::access(store::kPitListFile, W_OK) == 0) GTEST_SKIP() << "running with rights that ignore permissions";
    EXPECT_EQ(store::CONEPUT(3, entry(0, "NEW"), kUnit), 1);
    EXPECT_EQ(file_bytes(), before);
    PitEntry e;
    store::CONEGET(2, e, kUnit);  // still readable
    EXPECT_EQ(fortio::rtrim(e.title), "STORED");
}

TEST(PitList, ExistingListThatCannotBeOpenedIsNotRecreated) {
    support::ScratchDir dir;
    // A folder under the list's name is found but cannot be opened as a file, which differs from a
    // list that is missing and may be created.
    std::filesystem::create_directory("conepits.dat");
    support::BoxRecorder boxes;
    EXPECT_EQ(store::CONEPUT(4, entry(0, "X"), kUnit), 1);
    EXPECT_EQ(boxes.errors().size(), 1u);  // reported, never re-created
    EXPECT_TRUE(std::filesystem::is_directory("conepits.dat"));
    // Where file names ignore case, the upper-case name leads to the same folder, so only
    // something that is not a folder counts as a new list.
    EXPECT_FALSE(std::filesystem::exists(dir.file("CONEPITS.DAT")) &&
                 !std::filesystem::is_directory(dir.file("CONEPITS.DAT")));
    PitEntry e = entry(4, "T");
    store::CONEGET(4, e, kUnit);
    EXPECT_EQ(e.start, -1);
    EXPECT_TRUE(std::filesystem::is_directory("conepits.dat"));
}

TEST(PitList, CreationFailureIsReportedNotRetriedForever) {
    // A working folder that has been removed: nothing can be created in it,
    // whatever the rights of the user. A few tries, with waits on the clock.
    auto fake = std::make_unique<platform::FakeClock>();
    // Taken before the move, because the unique_ptr is empty afterwards and the sleeps are counted
    // in this object.
    platform::FakeClock* clock = fake.get();
    platform::ScopedClock scoped(std::move(fake));
    support::ScratchDir dir;
    std::filesystem::create_directory("GONE");
    std::filesystem::current_path("GONE");
    std::filesystem::remove(dir.path() / "GONE");
    support::BoxRecorder boxes;
    EXPECT_EQ(store::CONEPUT(1, entry(0, "X"), kUnit), 1);
    EXPECT_EQ(clock->sleeps(), 2);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Cannot create pit list file CONEPITS.DAT"});
    PitEntry e = entry(4, "T");
    store::CONEGET(1, e, kUnit);
    EXPECT_EQ(e.start, -1);
    EXPECT_FALSE(fortio::channels().is_open(kUnit));
    // Steps out of the removed folder, so the process has a real working folder again before dir
    // is cleaned up.
    std::filesystem::current_path(dir.path());
}

TEST(PitList, FileFoundInAnyCase) {
    support::ScratchDir dir;
    ASSERT_EQ(store::CONEPUT(6, entry(0, "LOWER"), kUnit), 0);
    std::filesystem::rename(store::kPitListFile, "conepits.dat");
    PitEntry e;
    store::CONEGET(6, e, kUnit);
    EXPECT_EQ(fortio::rtrim(e.title), "LOWER");
    ASSERT_EQ(store::CONEPUT(9, entry(6, "NINE"), kUnit), 0);
    // Where case matters, a second list would make both names exist as different files. Where it
    // does not, both names lead to one file and equivalent() is true.
    EXPECT_FALSE(std::filesystem::exists(dir.file("CONEPITS.DAT")) &&
                 std::filesystem::exists(dir.file("conepits.dat")) &&
                 !std::filesystem::equivalent(dir.file("CONEPITS.DAT"), dir.file("conepits.dat")));
    store::CONEGET(9, e, kUnit);
    EXPECT_EQ(fortio::rtrim(e.title), "NINE");
}

}  // namespace
