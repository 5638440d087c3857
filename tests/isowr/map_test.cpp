// ISOWR's map writer on generated map folders: the date stamp, the trace
// labels, the map address and its search in the names file, and the
// transfer of a polyline file into a map, against maps the test builder
// writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "platform/stop.hpp"
#include "plot/mapfiles.hpp"
#include "programs/isowr/isowr_map.hpp"
#include "support/box_recorder.hpp"
#include "support/file_rights.hpp"
#include "support/map_builder.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_file_builder.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::byte> bytes(const fs::path& p) { return fortio::read_all_bytes(p.string()); }

// ---- the date stamp --------------------------------------------------------

double stamp(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    return isowr::serial_date({year, month, day, hour, minute, second, ms});
}

// Expected values are compared exactly, so each must come out bit for bit. Day 0 is 1 January
// 1988, so 1 March 1987 gives 31 + 28 = 59: the year adds nothing and the month and day still
// count. Time of day is cut to whole hundredths, of which a day has 8640000: 999 ms gives 99 and 9
// ms gives 0. The quotient is taken in float before widening, because a double quotient would
// differ in its last digits.
TEST(IsowrMapDate, DayCountsAndTimeOfDay) {
    struct Case {
        const char* what;
        double got, want;
    } cases[] = {
        {"1 January 1988 is day 0", stamp(1988, 1, 1), 0},
        {"29 February to 1 March 2000", stamp(2000, 3, 1) - stamp(2000, 2, 29), 1},
        {"the year 2000 has 366 days", stamp(2001, 1, 1) - stamp(2000, 1, 1), 366},
        {"March 2000 to March 2001", stamp(2001, 3, 1) - stamp(2000, 3, 1), 365},
        {"1992 is a leap year", stamp(1993, 1, 1) - stamp(1992, 1, 1), 366},
        {"2096 is the last leap year", stamp(2097, 1, 1) - stamp(2096, 1, 1), 366},
        {"2104 counts no leap day", stamp(2104, 3, 1) - stamp(2104, 2, 28), 1},
        {"2104 has 365 days", stamp(2105, 1, 1) - stamp(2104, 1, 1), 365},
        {"a year before 1988 counts no years", stamp(1987, 3, 1), 31 + 28},
        {"hundredths from milliseconds", stamp(1988, 1, 1, 0, 0, 0, 999), double(99.0f / 8640000.0f)},
        {"below a hundredth", stamp(1988, 1, 1, 0, 0, 0, 9), 0},
        {"noon", stamp(1988, 1, 2, 12), 1.5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(IsowrMapDate, FixedClock) {
    // 2012-07-08 15:07: 24 years since 1988 with six leap days, 182 days
    // before July in a leap year, the 8th.
    platform::ScopedClock fixed(std::make_unique<platform::FakeClock>(1341760020));
    // The expected stamp is built in float, time of day first and days last: 15/24, then minutes,
    // seconds and hundredths. Near 8955 neighbouring floats lie 1/1024 day apart, so the fraction
    // 0.62986 ends as 645/1024 and the sum is 8955.6298828125. A sum in double would fail the
    // exact comparison.
    float sum = 0.625f;
    sum += 7.0f / 1440.0f;
    sum += 0.0f;
    sum += 0.0f;
    sum += static_cast<float>(24 * 365 + 6 + 182 + 7);
    EXPECT_EQ(isowr::SERDATE(), static_cast<double>(sum));
    EXPECT_EQ(static_cast<int>(isowr::SERDATE()), 8955);
}

// ---- labels ----------------------------------------------------------------

TEST(IsowrMapLabel, OneDecimalLeftJustified) {
    // A label has room for eight characters. 999999.9 and -99999.9 just fill it; 1000000.0 and
    // -100000.0 need nine and turn into eight asterisks.
    struct Case {
        float value;
        const char* label;
    } cases[] = {
        {1250, "1250.0"},      {-12.5f, "-12.5"},     {1234.57f, "1234.6"}, {0, "0.0"},
        {999999.9f, "999999.9"}, {1.0e6f, "********"}, {-99999.9f, "-99999.9"}, {-1.0e5f, "********"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plot::field16_text(isowr::trace_label(c.value)), fortio::pad(c.label, 16)) << c.value;
}

// ---- the address and the names file ------------------------------------------

class MapFolder : public ::testing::Test {
protected:
    // Tests create files by relative path but build addresses from dir_.path(), so this directory
    // has to be the current one for both to reach the same folder.
    support::ScratchDir dir_;
    // Collects the error boxes raised by the calls under test; they add up until clear() is
    // called.
    support::BoxRecorder boxes_;
    // "@<folder>@<name>", the folder as an absolute path.
    std::string address(const fs::path& folder, const std::string& name) const {
        return "@" + (dir_.path() / folder).string() + "@" + name;
    }
    // A name's place in the list, counted from 1, is its map number: the third name belongs to the
    // files TSRX0003. Passing `file` gives the names file another spelling.
    static void names(const fs::path& folder, const std::vector<std::string>& n,
                      const std::string& file = plot::kMapNamesFile) {
        fs::create_directories(folder);
        support::write_map_names(folder, n, file);
    }
};

TEST_F(MapFolder, Addresses) {
    // Records 2 and 3 differ only in case and record 4 is blank, so a search can be seen to take
    // the first match and to go on past a blank.
    names("maps", {"Roads", "Topo", "TOPO", "", "Pit"});
    names("a@b", {"topo"});
    names("lower", {"Pit", "Topo"}, "tsrx0000.nms");
    // Index 1999 is record 2000, the last one searched. "Beyond" in record 2001 is in the file and
    // must still be reported as not found.
    std::vector<std::string> many(2001, "Other");
    many[1999] = "Edge";
    many[2000] = "Beyond";
    names("many", many);
    // A folder without a names file, so that the open fails before there is anything to search.
    fs::create_directories("none");
    struct Case {
        std::string name;
        int result, map;
        std::string box;
    };
    const std::string none_names = (dir_.path() / "none").string() + "\\TSRX0000.NMS";
    // Result 1 is a map found, -1 an address refused with a box, 0 a name that does not start with
    // "@" and so is no address. The last "@" ends the folder, which lets "a@b" be one. An empty
    // map name is refused even though record 4 of "maps" is blank.
    const std::vector<Case> cases{
        {address("maps", "topo"), 1, 2, ""},  // the lower of two records named alike
        {address("maps", "TOPO  ") + "   ", 1, 2, ""},
        {address("maps", "Pit"), 1, 5, ""},   // past a blank record
        {address("a@b", "TOPO"), 1, 1, ""},   // the folder holds an "@"
        {address("lower", "TOPO"), 1, 2, ""},  // the names file in small letters
        {address("many", "EDGE"), 1, 2000, ""},
        {address("many", "BEYOND"), -1, 0, "ERROR: No match found for map name BEYOND"},
        {address("maps", ""), -1, 0, "ERROR: No match found for map name"},  // boxes lose trailing blanks
        {address("maps", "Roads2"), -1, 0, "ERROR: No match found for map name ROADS2"},
        {"@TOPO", -1, 0, "Illegal Tessaro Filestring.  You msut use\rfilestring in the form @Directory@Mapname"},
        {"@", -1, 0, "Illegal Tessaro Filestring.  You msut use\rfilestring in the form @Directory@Mapname"},
        {address("none", "TOPO"), -1, 0, "Cannot open Tessaro Names file " + none_names},
        {"poly.cnt", 0, 0, ""},
        {"maps/a@b", 0, 0, ""},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        isowr::MapTarget t;
        EXPECT_EQ(isowr::TSMPOPEN(c.name, t), c.result);
        // For result 0 neither the map number nor the boxes are checked.
        if (c.result == 1) {
            EXPECT_EQ(t.map, c.map);
            EXPECT_TRUE(boxes_.errors().empty());
        } else if (c.result == -1) {
            EXPECT_EQ(boxes_.errors(), std::vector<std::string>{c.box});
        }
        // Channel 2 has to be closed on return whatever the result.
        EXPECT_FALSE(fortio::channels().is_open(2));
    }
    // The folder of an address keeps its case.
    isowr::MapTarget t;
    // Relies on a file system that tells "MAPS" from "maps". File names inside the folder are
    // matched in either case, the folder itself is not.
    EXPECT_EQ(isowr::TSMPOPEN(address("MAPS", "TOPO"), t), -1);
}

TEST_F(MapFolder, ANamesFileThatCannotBeWrittenIsRefused) {
    names("maps", {"Topo"});
    // The file can still be read, so a refusal shows that TSMPOPEN asks for write access when it
    // opens the names file, before any map data is touched.
    fs::permissions("maps/TSRX0000.NMS", fs::perms::owner_read);
    support::PermissionsApply rights;
    isowr::MapTarget t;
    EXPECT_EQ(isowr::TSMPOPEN(address("maps", "TOPO"), t), -1);
    // The text is the same as for a missing names file.
    EXPECT_EQ(boxes_.errors(),
              std::vector<std::string>{"Cannot open Tessaro Names file " + (dir_.path() / "maps").string() +
                                       "\\TSRX0000.NMS"});
}

// ---- the transfer ------------------------------------------------------------

class MapTransfer : public MapFolder {
protected:
    // The tessaro fields of every names record set to a pattern, so that a
    // byte changed by the writer shows.
    static void fill_names_fields(const fs::path& file) {
        // The name at the start of each record stays, so the search still works. The values run
        // from 0x80 to 0xE0, never zero, and depend on both offset and record, so zeroed or
        // shifted bytes show up too.
        std::vector<std::byte> b = bytes(file);
        for (std::size_t r = 0; r + plot::MapNameRecord::kLength <= b.size(); r += plot::MapNameRecord::kLength)
            for (std::size_t i = plot::MapNameRecord::kNameLen; i < plot::MapNameRecord::kLength; ++i)
                b[r + i] = static_cast<std::byte>(0x80 + (i * 7 + r) % 97);
        support::write_file_bytes(file, b);
    }
    // The polyline file `lines` on channel 14 as the run leaves it, and the
    // map written from it.
    void transfer(const std::string& map_address, const std::vector<std::string>& lines) {
        support::write_lines("scratch.cnt", lines);
        fortio::channels().open_text(14, "scratch.cnt", fortio::Status::Old);
        isowr::MapTarget t;
        // A failed ASSERT leaves only this helper; the calling test runs on with the map
        // unwritten.
        ASSERT_EQ(isowr::TSMPOPEN(map_address, t), 1) << testing::PrintToString(boxes_.errors());
        // TSMPOUT takes over the open channel 14: afterwards the polyline file is deleted and the
        // channels are closed.
        isowr::TSMPOUT(14, t);
        EXPECT_FALSE(fs::exists("scratch.cnt"));
        for (int ch : {2, 14, 50, 51}) EXPECT_FALSE(fortio::channels().is_open(ch)) << ch;
    }
    // Holds the time still for the whole test, so a later SERDATE() call equals the stamp written
    // during the transfer.
    platform::ScopedClock clock_{std::make_unique<platform::FakeClock>(1341760020)};
};

TEST_F(MapTransfer, TwoLinesEqualTheBuildersMap) {
    names("maps", {"Roads", "Other", "Topo"});
    fill_names_fields("maps/TSRX0000.NMS");
    const std::vector<std::byte> before = bytes("maps/TSRX0000.NMS");
    // The map starts with an old three-point trace, which the transfer must replace and not append
    // to.
    support::write_map("maps", 3, {support::trace("1.0", {{1, 1}, {2, 2}, {3, 3}})});
    // A heading line carries the value and, last, the number of points; that many coordinate lines
    // follow.
    transfer(address("maps", "TOPO"), {"   1250.00  0  0      2", "    512345.125    4567890.123",
                                       "    512346.500    4567891.000", "    -12.50  0  0      2",
                                       "         -1.000          2.000", "          3.000         -4.000"});
    // Points as read, in 8 bytes: the northing keeps its decimals.
    fs::create_directories("expect");
    support::write_map("expect", 3,
                       {support::trace("1250.0", {{512345.125, 4567890.123}, {512346.5, 4567891.0}}),
                        support::trace("-12.5", {{-1, 2}, {3, -4}})});
    EXPECT_EQ(bytes("maps/TSRX0003.TR1"), bytes("expect/TSRX0003.TR1"));
    EXPECT_EQ(bytes("maps/TSRX0003.TR2"), bytes("expect/TSRX0003.TR2"));
    // A two-point line still takes eight point records of 16 bytes, so two lines take 16.
    ASSERT_EQ(bytes("maps/TSRX0003.TR2").size(), 16u * 16u);
    const std::vector<std::byte> tr1 = bytes("maps/TSRX0003.TR1");
    ASSERT_EQ(tr1.size(), 128u);
    const plot::TraceEntry a = plot::TraceRecord::decode(fortio::CBytes(tr1).first(64));
    const plot::TraceEntry b = plot::TraceRecord::decode(fortio::CBytes(tr1).subspan(64));
    // Ranges count from 1 and include both ends, fill records too: 1 to 8, then 9 to 16.
    EXPECT_EQ(std::vector<int>({a.first, a.last, a.orig_first, a.orig_last}), std::vector<int>({1, 8, 1, 8}));
    EXPECT_EQ(std::vector<int>({b.first, b.last, b.orig_first, b.orig_last}), std::vector<int>({9, 16, 9, 16}));
    EXPECT_EQ(a.ymax, 4567891.0);
    // In 4 bytes the step at this size is 0.5, and 4567890.123 would come back as 4567890.0.
    EXPECT_EQ(a.ymin, 4567890.123);

    // The names record of map 3 changes at offsets 140 and 148 only.
    const std::vector<std::byte> after = bytes("maps/TSRX0000.NMS");
    // Has to stop the test on a mismatch, since the loop below indexes both buffers by the size of
    // one.
    ASSERT_EQ(after.size(), before.size());
    const std::size_t rec = 2 * plot::MapNameRecord::kLength;
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The bytes left out here are the two the writer sets; they are checked by decoding
        // further down.
        if (i < rec + plot::MapNameRecord::kDate || i >= rec + plot::MapNameRecord::kTessaroReal2) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    const plot::MapNameEntry e = plot::MapNameRecord::decode(fortio::CBytes(after).subspan(rec, 180));
    EXPECT_EQ(e.date, isowr::SERDATE());
    // The fill pattern had no zero bytes here, so a zero proves that the writer stored it.
    EXPECT_EQ(e.zeroed, 0.0);
    EXPECT_EQ(e.name, fortio::pad("Topo", 64));  // as stored
    // No work file is left.
    for (const auto& f : fs::directory_iterator("maps")) EXPECT_NE(f.path().extension(), ".NEW") << f.path();
}

TEST_F(MapTransfer, NoLinesLeaveAnEmptyMap) {
    names("maps", {"A", "B", "C", "D", "E", "F", "Topo"});
    support::write_map("maps", 7, {support::trace("10.0", {{1, 1}, {2, 2}})});
    transfer(address("maps", "topo"), {});
    // With no lines the old trace is gone, but both data files remain, at zero length.
    EXPECT_EQ(fs::file_size("maps/TSRX0007.TR1"), 0u);
    EXPECT_EQ(fs::file_size("maps/TSRX0007.TR2"), 0u);
    // Map 7 without data files gets them.
    fs::remove("maps/TSRX0007.TR1"), fs::remove("maps/TSRX0007.TR2");
    transfer(address("maps", "topo"), {"     10.00  0  0      2", "1 2", "3 4"});
    // One line gives one trace record of 64 bytes and, for its two points, eight point records.
    EXPECT_EQ(fs::file_size("maps/TSRX0007.TR1"), 64u);
    EXPECT_EQ(fs::file_size("maps/TSRX0007.TR2"), 8u * 16u);
}

TEST_F(MapTransfer, DataFilesKeepTheCaseTheyHave) {
    names("maps", {"Topo"}, "tsrx0000.nms");
    support::write_map("maps", 1, {support::trace("10.0", {{1, 1}, {2, 2}})}, true);
    transfer(address("maps", "TOPO"), {"     20.00  0  0      2", "1 2", "3 4"});
    std::vector<std::string> files;
    for (const auto& f : fs::directory_iterator("maps")) files.push_back(f.path().filename().string());
    std::sort(files.begin(), files.end());
    // Sorted first because directory order is not fixed. The exact list also rules out a second
    // pair in capitals and a leftover work file.
    EXPECT_EQ(files, (std::vector<std::string>{"tsrx0000.nms", "tsrx0001.tr1", "tsrx0001.tr2"}));
    fs::create_directories("expect");
    support::write_map("expect", 1, {support::trace("20.0", {{1, 2}, {3, 4}})});
    EXPECT_EQ(bytes("maps/tsrx0001.tr2"), bytes("expect/TSRX0001.TR2"));
    // Only a difference from 8954.5 is asked for; the fixed clock gives about 8955.63.
    EXPECT_NE(plot::MapNameRecord::decode(bytes("maps/tsrx0000.nms")).date, 8954.5);
}

}  // namespace
