// CALCST's data-set access: the row cache, the thickness catalogue, the
// surface titles of the pit list, the rock-type test and the positions
// along drill holes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/calcst/calcst_dataset.hpp"
#include "programs/calcst/console.hpp"
#include "store/dh_walk.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "support/dh_builder.hpp"
#include "support/file_rights.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

using calcst::RowCache;
using fortio::pad;

// A scratch project whose report (channel 14) is open and whose boxes
// become report lines, as in a run.
class CalcstDataset : public ::testing::Test {
protected:
    // The kit is reset first so that nothing from an earlier test remains, and only then gets the
    // console backend. folder_ is built before SetUp runs, so the report opens under its relative
    // name inside the project folder.
    void SetUp() override {
        platform::kit().reset();
        platform::kit().set_backend(calcst::make_console_backend());
        fortio::channels().open_text(calcst::kReportChannel, calcst::kReportName, fortio::Status::Replace);
    }
    void TearDown() override { platform::kit().reset(); }
    // The report channel is still open while a test runs, so it is flushed before the file is read
    // by name. It stays open, and a test can look at the report and then go on writing to it.
    std::vector<std::string> report() {
        fortio::channels().text(calcst::kReportChannel).flush();
        return support::read_lines(calcst::kReportName);
    }
    support::ProjectFolder folder_{support::grid_project(4, 3, 2)};
};

// ---- row cache ----------------------------------------------------------

constexpr int kCols = 4, kRows = 3, kLevs = 2;

// Packs the position into the digits of the value, so a wrong cell can be recognised from the
// number: column 4, row 3, level 2 gives 4 + 30 + 200 = 234. This stays unique only while columns
// and rows are below 10.
float cell_value(int c, int r, int l) { return static_cast<float>(c + 10 * r + 100 * l); }

// Cells are numbered from 1 along the columns, then the rows, then the levels, and one record
// holds one row. Cell u is therefore in record (u - 1) / kCols + 1, and the read counter shows
// when the cache went to the file.
TEST_F(CalcstDataset, ReadGridReadsARecordOnlyWhenTheRowChanges) {
    support::write_model("G107", kCols, kRows, kLevs, cell_value);
    // The record length is in bytes: four 4-byte values, 16 in all, for one row.
    calcst::MODOPEN(21, 5, 1, 7, 0, kCols * 4);
    RowCache cache(kCols);
    float v = 0;
    for (int u = 1; u <= kCols; ++u) {
        cache.ReadGrid(1, v, u, 21);
        EXPECT_EQ(v, cell_value(u, 1, 1));
    }
    EXPECT_EQ(cache.reads(1), 1);
    cache.ReadGrid(1, v, kCols + 1, 21);  // first cell of record 2
    EXPECT_EQ(v, cell_value(1, 2, 1));
    EXPECT_EQ(cache.reads(1), 2);
    // Cell 24 is in record 6, (24 - 1) / 4 + 1, and holds 234. Cell 23, read next, shares that
    // record and so must not raise the counter.
    cache.ReadGrid(1, v, 2 * kRows * kCols, 21);  // last cell of the model
    EXPECT_EQ(v, cell_value(kCols, kRows, kLevs));
    EXPECT_EQ(cache.reads(1), 3);
    cache.ReadGrid(1, v, 2 * kRows * kCols - 1, 21);
    EXPECT_EQ(cache.reads(1), 3);

    // A cell below 0 clears every slot and sets nothing; the record is read again.
    v = 42;
    cache.ReadGrid(1, v, -1, 21);
    EXPECT_EQ(v, 42);
    cache.ReadGrid(1, v, 2 * kRows * kCols, 21);
    EXPECT_EQ(cache.reads(1), 4);
    // Clearing drops the held row but not the counter, which goes on from 4 to 5 when the same
    // cell is asked for again.
    cache.clear();
    cache.ReadGrid(1, v, 2 * kRows * kCols, 21);
    EXPECT_EQ(cache.reads(1), 5);
    EXPECT_TRUE(report().empty());
}

TEST_F(CalcstDataset, ReadGridSlotsOnTwoChannelsKeepTheirRowsApart) {
    support::write_model("G107", kCols, kRows, kLevs, cell_value);
    // The second model holds the same numbers with the sign turned, so a row taken from the wrong
    // channel shows at once.
    support::write_model("G108", kCols, kRows, kLevs, [](int c, int r, int l) { return -cell_value(c, r, l); });
    calcst::MODOPEN(21, 5, 1, 7, 0, kCols * 4);
    calcst::MODOPEN(22, 5, 1, 8, 0, kCols * 4);
    RowCache cache(kCols);
    float a = 0, b = 0;
    // The calls alternate between the slots, so a cache with one shared row would read a record on
    // nearly every call and fail the counts below. The shift wraps at the end of the model: cell 1
    // pairs with cell 5, and cell 21 with cell 1.
    for (int u = 1; u <= kCols * kRows * kLevs; ++u) {
        // Slot 2 runs one row ahead of slot 1.
        const int ub = (u + kCols - 1) % (kCols * kRows * kLevs) + 1;
        cache.ReadGrid(1, a, u, 21);
        cache.ReadGrid(2, b, ub, 22);
        // Turns a cell number back into its position. Cell 17 gives column 16 % 4 + 1 = 1, row 16
        // / 4 % 3 + 1 = 2 and level 16 / 12 + 1 = 2.
        const int c = (u - 1) % kCols + 1, r = (u - 1) / kCols % kRows + 1, l = (u - 1) / (kCols * kRows) + 1;
        const int cb = (ub - 1) % kCols + 1, rb = (ub - 1) / kCols % kRows + 1, lb = (ub - 1) / (kCols * kRows) + 1;
        ASSERT_EQ(a, cell_value(c, r, l)) << u;
        ASSERT_EQ(b, -cell_value(cb, rb, lb)) << u;
    }
    EXPECT_EQ(cache.reads(1), kRows * kLevs);
    EXPECT_EQ(cache.reads(2), kRows * kLevs);  // rows 2 to 6, then row 1
}

TEST_F(CalcstDataset, ReadGridBeyondTheFileWritesItsLinesAndStopsTheRun) {
    support::write_model("G107", kCols, kRows, kLevs, cell_value);
    calcst::MODOPEN(21, 5, 1, 7, 0, kCols * 4);
    RowCache cache(kCols);
    float v = 0;
    cache.ReadGrid(3, v, 1, 21);
    // A marker that differs from every cell of the model, so the check after the throw can tell an
    // untouched value from an overwritten one.
    v = 7;
    // Cell 49 would be in record 13, while the model has only 3 rows times 2 levels, 6 records.
    EXPECT_THROW(cache.ReadGrid(3, v, 12 * kCols + 1, 21), platform::ProgramStop);
    EXPECT_EQ(v, 7);  // the value keeps what it held
    // The slot still holds record 1.
    cache.ReadGrid(3, v, 2, 21);
    EXPECT_EQ(v, cell_value(2, 1, 1));
    EXPECT_EQ(cache.reads(3), 2);
    // A channel with no file open is a read error too.
    EXPECT_THROW(cache.ReadGrid(4, v, 1, 23), platform::ProgramStop);
    EXPECT_EQ(report(), (std::vector<std::string>{"Error in ReadGrid Channel 21Record       13",
                                                  "Error in ReadGrid Channel 23Record        1"}));
}

// ---- thickness catalogue -----------------------------------------------

std::vector<calcst::ThicknessEntry> catalogue() {
    // Decodes the file as it stands on disk rather than through THKFILE, so the writer is checked
    // independently. The loop takes whole records only, and the remainder test afterwards reports
    // a file that ends inside a record.
    const std::vector<std::byte> bytes = fortio::read_all_bytes(calcst::kThicknessFile);
    std::vector<calcst::ThicknessEntry> out;
    for (std::size_t at = 0; at + calcst::ThicknessRecord::kLength <= bytes.size();
         at += calcst::ThicknessRecord::kLength)
        out.push_back(calcst::ThicknessRecord::decode(fortio::CBytes(bytes).subspan(at)));
    EXPECT_EQ(bytes.size() % calcst::ThicknessRecord::kLength, 0u);
    return out;
}

TEST_F(CalcstDataset, ThicknessCatalogueEntries) {
    // Entry 0 on a new file: 99 free records, -1 and 64 blanks each.
    calcst::THKFILE(0, "ignored", 15);
    // A record is a 4-byte entry number followed by 64 characters of title, 68 bytes, so the whole
    // catalogue is 99 * 68 = 6732 bytes.
    std::vector<std::byte> free_rec(68, std::byte{' '});
    fortio::put_i32(free_rec, 0, -1);
    std::vector<std::byte> want;
    for (int n = 0; n < 99; ++n) want.insert(want.end(), free_rec.begin(), free_rec.end());
    EXPECT_EQ(fortio::read_all_bytes(calcst::kThicknessFile), want);
    EXPECT_FALSE(fortio::channels().is_open(15));

    // Entry 5 on the existing file changes record 5 only.
    calcst::THKFILE(5, "Coal thickness", 15);
    std::vector<std::byte> five(68);
    fortio::put_i32(five, 0, 5);
    fortio::put_text(five, 4, 64, "Coal thickness");
    // Record 5 starts after four records, at byte 272. Patching the expected image in place lets
    // one comparison prove both the new record and the 98 others.
    std::copy(five.begin(), five.end(), want.begin() + 4 * 68);
    EXPECT_EQ(fortio::read_all_bytes(calcst::kThicknessFile), want);
    EXPECT_TRUE(report().empty());
}

// Here the file does not exist yet, so a single call has to create the 99 free records and also
// fill number 7.
TEST_F(CalcstDataset, ThicknessEntryOnANewCatalogueLeavesTheOthersFree) {
    calcst::THKFILE(7, "Parting", 15);
    const auto entries = catalogue();
    ASSERT_EQ(entries.size(), 99u);
    for (int n = 1; n <= 99; ++n) {
        const auto& e = entries[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(e.entry, n == 7 ? 7 : -1) << n;
        EXPECT_EQ(e.title, pad(n == 7 ? "Parting" : "", 64)) << n;
    }
}

TEST_F(CalcstDataset, ThicknessCatalogueThatCannotBeWrittenStopsTheRunAndIsKept) {
    calcst::THKFILE(3, "Kept", 15);
    const std::vector<std::byte> before = fortio::read_all_bytes(calcst::kThicknessFile);
    // The file can still be read but not opened for writing, so the bytes can be compared after
    // the failed call.
    std::filesystem::permissions(calcst::kThicknessFile, std::filesystem::perms::owner_read);
    {
        support::PermissionsApply rights;
        EXPECT_THROW(calcst::THKFILE(4, "Lost", 15), platform::ProgramStop);
    }
    EXPECT_EQ(fortio::read_all_bytes(calcst::kThicknessFile), before);
    // A number outside the catalogue gets a message of its own, distinct from the one for a file
    // that cannot be opened, and stops the run in the same way.
    EXPECT_THROW(calcst::THKFILE(100, "Beyond", 15), platform::ProgramStop);
    EXPECT_EQ(report(), (std::vector<std::string>{
                            "ERROR: Cannot open the thickness catalogue THIKNESS.DAT",
                            "ERROR: Entry 100 is outside 0 to 99 of the thickness catalogue THIKNESS.DAT"}));
    std::filesystem::permissions(calcst::kThicknessFile, std::filesystem::perms::owner_all);
}

TEST_F(CalcstDataset, NewThicknessCatalogueThatCannotBeCreatedStopsTheRun) {
    std::filesystem::create_directory("ro");
    std::filesystem::current_path("ro");
    // Without write permission the directory can be entered and searched, but no file can be
    // created in it.
    std::filesystem::permissions(".", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        support::PermissionsApply rights;
        EXPECT_THROW(calcst::THKFILE(2, "Nowhere", 15), platform::ProgramStop);
    }
    std::filesystem::permissions(".", std::filesystem::perms::owner_all);
    // The name is relative, so this must be asked while ro is still the current directory. Only
    // afterwards may the test step back to the parent, where report() finds its file.
    EXPECT_FALSE(std::filesystem::exists(calcst::kThicknessFile));
    std::filesystem::current_path("..");
    EXPECT_EQ(report(), std::vector<std::string>{"ERROR: Cannot create the thickness catalogue THIKNESS.DAT"});
}

// ---- surface titles ------------------------------------------------------

void put_pit(int n, const std::string& title) {
    store::PitEntry e;
    e.start = n;
    e.title = pad(title, 64);
    ASSERT_EQ(store::CONEPUT(n, e, 15), 0);
}

TEST_F(CalcstDataset, SurfaceTitlesFromThePitList) {
    put_pit(7, "Final pit, phase 3");
    put_pit(12, "Starter pit");
    // The result is indexed by surface number, with the original topography at 0. Each line is 70
    // characters: 6 for the bracketed number and 64 for the title, so the stored titles fit
    // without being cut.
    const calcst::SurfaceTitles t = calcst::surface_titles(15);
    EXPECT_EQ(t[0], pad("(  0 ) Original Topography Surface", 70));
    EXPECT_EQ(t[3], pad("(  3 ) No Surface Currently Exists", 70));
    EXPECT_EQ(t[7], "(  7 )" + pad("Final pit, phase 3", 64));
    EXPECT_EQ(t[12], "( 12 )" + pad("Starter pit", 64));
    EXPECT_EQ(t[99], pad("( 99 ) No Surface Currently Exists", 70));
    EXPECT_FALSE(fortio::channels().is_open(15));
}

TEST_F(CalcstDataset, MissingPitListIsCreatedEmptyAndEveryLineSaysNoSurface) {
    // Unlike the result of surface_titles, this list has no element for surface 0, so surface n is
    // found at n - 1.
    std::array<std::string, 99> lines;
    calcst::SURFEXIST(15, lines);
    for (int n = 1; n <= 99; ++n)
        EXPECT_EQ(lines[static_cast<std::size_t>(n - 1)],
                  pad("( " + fortio::fmt_i(n, 2) + " ) No Surface Currently Exists", 70));
    // Asking for the titles has a lasting effect: a missing pit list is left on disk with all its
    // 99 records.
    EXPECT_EQ(fortio::read_all_bytes(store::kPitListFile).size(), 99u * store::PitRecord::kLength);
}

// ---- rock types -----------------------------------------------------------

TEST(CalcstRockCheck, FlagCodesAndPositions) {
    // The repeated 8 shows which of two equal codes is reported, and -2 in last place shows
    // whether the count is respected.
    const std::array<std::int32_t, 4> codes{3, 8, 8, -2};
    struct Case {
        std::int32_t code, flag, count;
        bool left_out;
        std::int32_t position;  // -7: left as it was
    };
    const std::vector<Case> cases = {
        {99, 0, 4, false, 0},  // flag off: everything in, position 0
        {3, 0, 0, false, 0},
        {3, 1, 0, true, -7},   // no codes: everything out
        {3, 1, 4, false, 1},
        {8, 1, 4, false, 2},   // the first of two equal codes
        {-2, 1, 4, false, 4},
        {-2, 1, 3, true, -7},  // beyond the count
        {5, 1, 4, true, -7},
        {8, 1, 50, false, 2},  // a count beyond the list reads no further than it
        {5, 1, 50, true, -7},
    };
    for (const Case& c : cases) {
        // The counters start at different values above zero, so the checks can tell a counter
        // raised by one from one that was reset or swapped with the other.
        std::int64_t rejected = 10, accepted = 20;
        std::int32_t position = -7;
        EXPECT_EQ(calcst::ROCKCHK(c.code, c.flag, c.count, rejected, accepted, codes, position), c.left_out)
            << c.code << " " << c.flag << " " << c.count;
        EXPECT_EQ(position, c.position) << c.code;
        EXPECT_EQ(rejected, c.left_out ? 11 : 10);
        EXPECT_EQ(accepted, c.left_out ? 20 : 21);
    }
}

TEST(CalcstRockCheck, ListOfOneHundredCodesStopsAtTheNinetyNinthAndNeverTakesTheNextAnswer) {
    frame::AnswerRecord a(calcst::calcst_answers());
    a.set_int("NROCKS", 100);
    for (int i = 1; i <= 99; ++i) a.set_int("VALIDROCK", 1000 + i, i);
    // A list read one element too far would take this 4 as a valid rock code, so the test gives it
    // a value that no listed code has. ROCKCHK for code 4 must then still leave the record out.
    a.set_int("ALTROCKLABEL", 4);  // the word after VALIDROCK(99)
    const calcst::RockList rocks = calcst::rock_list(a);
    EXPECT_EQ(rocks.count, 99);
    ASSERT_EQ(rocks.used().size(), 99u);
    EXPECT_EQ(rocks.used().back(), 1099);
    std::int64_t rejected = 0, accepted = 0;
    std::int32_t position = 0;
    // The count passed is the raw answer of 100, not the 99 of rocks.count, so ROCKCHK itself must
    // stop at the end of the list.
    EXPECT_TRUE(calcst::ROCKCHK(4, 1, a.get_int("NROCKS"), rejected, accepted, rocks.codes, position));
    EXPECT_FALSE(calcst::ROCKCHK(1099, 1, a.get_int("NROCKS"), rejected, accepted, rocks.codes, position));
    EXPECT_EQ(position, 99);
}

// ---- shared services in CALCST's form --------------------------------------

TEST_F(CalcstDataset, OutputFilesAreMadeWithTheLevelsAskedAndExistingOnesOnlyOpened) {
    // A new output of one level (a seam project's) and one of every level.
    calcst::MODMAKE(29, 5, 2, 9, 0, kCols, kRows, 1);
    calcst::MODMAKE(28, 5, 3, 9, 0, kCols, kRows, kLevs);
    fortio::channels().close(29);
    fortio::channels().close(28);
    EXPECT_EQ(support::read_model(store::DBNAME(5, 2, 9, 0), kCols), std::vector<float>(kCols * kRows, -999.99f));
    EXPECT_EQ(support::read_model(store::DBNAME(5, 3, 9, 0), kCols),
              std::vector<float>(kCols * kRows * kLevs, -999.99f));
    support::write_model("G107", kCols, kRows, kLevs, cell_value);
    const std::vector<std::byte> before = fortio::read_all_bytes("G107");
    // G107 exists already, so the call must open it without filling it with missing values. The
    // byte comparison would show a single changed cell.
    calcst::MODMAKE(29, 5, 1, 7, 0, kCols, kRows, kLevs);
    fortio::channels().close(29);
    EXPECT_EQ(fortio::read_all_bytes("G107"), before);
    EXPECT_TRUE(report().empty());
}

TEST_F(CalcstDataset, MessagesOfTheSharedServicesAreReportLines) {
    EXPECT_EQ(store::DBCHECK(21, 5, 1, 9, 0), 1);  // no such grade file
    EXPECT_EQ(store::DBEXIST(4), 1);              // no composite data base
    const std::vector<std::string> lines = report();
    // Stops the test before lines[0] or lines[1] could be read from a report that is too short.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("G109"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "One of the composite data base files (COMP,CHED,DBINFO) is missing or is zero bytes in "
                        "size.  Check your data files.");
}

// ---- positions along drill holes ----------------------------------------------

TEST_F(CalcstDataset, IntervalPointsFollowTheSurveyStationsAndTheCollarLineWithout) {
    support::DhDatabase db({"AU"});
    // The holes cover three paths through the desurvey: a direction that changes at 50 and 120,
    // one direction for the whole depth, and a dip of exactly 90. DOWN also starts its interval at
    // 5, so a start below the collar is tested.
    db.hole("CURVED", 1000, 2000, 300, 45, 60)
        .survey(50, 60, 70)
        .survey(120, 90, 80)
        .interval(0, 40, 1, {1})
        .interval(40, 100, 2, {2})
        .interval(100, 160, 3, {3});
    db.hole("STRAIGHT", 1500, 2500, 310, 135, 55).interval(0, 30, 1, {4}).interval(30, 75, 2, {5});
    db.hole("DOWN", 1200, 2200, 305, 10, 90).interval(5, 25, 1, {6});
    db.write_samples();
    calcst::MODOPEN(30, 1, 1, 0, 0, 32);
    // The interval record is 16 bytes and one 4-byte value for the single label AU. Another label
    // in the database would lengthen it by 4.
    calcst::MODOPEN(31, 1, 2, 0, 0, 16 + 4);

    // A hand desurvey: straight pieces between the stations, trigonometry
    // in 4 bytes, sums in 8.
    auto along = [](const support::DhHole& h, float depth) {
        std::vector<support::DhSurvey> legs{{0, h.azimuth, h.dip}};
        legs.insert(legs.end(), h.surveys.begin(), h.surveys.end());
        double e = h.east, n = h.north, z = h.elev;
        for (std::size_t k = 0; k < legs.size(); ++k) {
            const float start = k == 0 ? 0.0f : legs[k].depth;
            // Below the last station there is no next depth, so the last leg runs on to the depth
            // asked for, in that station's direction.
            const float end = k + 1 < legs.size() ? legs[k + 1].depth : depth;
            const float len = std::min(depth, end) - start;
            // A vertical leg moves only the elevation. In 4-byte arithmetic the cosine of 90
            // degrees is not exactly zero and would shift east and north by a trace.
            if (legs[k].dip == 90.0f) {
                z -= len;
            } else {
                const float az = legs[k].azimuth / 57.29578f, dp = legs[k].dip / 57.29578f;
                const float hz = std::cos(dp) * len;
                e += std::sin(az) * hz;
                n += std::cos(az) * hz;
                z -= std::sin(dp) * len;
            }
            if (depth <= end) break;
        }
        return store::HolePoint{e, n, z};
    };

    store::HoleWalk walk(30, 31, 1);
    store::HoleHeader h;
    for (const support::DhHole& want : db.holes()) {
        // The walk has to return the holes in the order in which they were added, since each is
        // compared with its own definition.
        ASSERT_TRUE(walk.next_hole(h)) << want.name;
        for (const support::DhInterval& iv : want.intervals) {
            ASSERT_TRUE(walk.next_interval());
            const float from = walk.interval().from, to = walk.interval().to;
            const calcst::IntervalPoints p = calcst::interval_points(walk.state(), h, from, to);
            const float mid = (iv.from + iv.to) / 2.0f;
            for (const auto& [got, depth] : {std::pair{p.from, iv.from}, {p.mid, mid}, {p.to, iv.to}}) {
                const store::HolePoint w = along(want, depth);
                EXPECT_EQ(got.east, w.east) << want.name << " at " << depth;
                EXPECT_EQ(got.north, w.north) << want.name << " at " << depth;
                EXPECT_EQ(got.elev, w.elev) << want.name << " at " << depth;
            }
        }
    }
    // The curved hole's last mid point lies well off its collar line.
    support::DhHole collar_line = db.holes()[0];
    collar_line.surveys.clear();
    // Shows that the comparison above means something: had the two paths been nearly equal, code
    // that ignored the survey stations could have passed it.
    EXPECT_GT(std::abs(along(db.holes()[0], 130).east - along(collar_line, 130).east), 1.0);
}

}  // namespace
