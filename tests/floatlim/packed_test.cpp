// The packed money model: column vectors and their averages, the layer
// valuation, the data and pointer files byte for byte, disk storage with
// slot moves, the reload and the rebuild rules; surface and seam levels;
// excluded cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <filesystem>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "pitlimits/levels.hpp"
#include "pitlimits/packed_model.hpp"
#include "pitlimits/poison.hpp"
#include "store/modelfile.hpp"
#include "support/box_recorder.hpp"
#include "support/project_builder.hpp"
#include "support/seam_project.hpp"

namespace fs = std::filesystem;

namespace {

using pitlimits::ConeParams;
using pitlimits::ConeReport;
using pitlimits::PackedModel;
// X is the packed marker for a layer without a money value and M is the grid value that packs to
// it; fixtures write M into grids and the expected vectors show X.
constexpr std::int16_t X = pitlimits::kMissingMoney;
constexpr float M = -999.99f;

// A report on channel 1 for the routines that write to it.
struct Report : ConeReport {
    Report() { fortio::channels().open_text(channel, "CONE.PRN", fortio::Status::Replace); }
    // The channel is closed first so that buffered lines reach the disk, then reopened with Append
    // so the routine under test can go on writing. Lines therefore accumulate: a second call
    // returns the earlier ones too.
    std::vector<std::string> lines_written() {
        fortio::channels().close(channel);
        auto l = support::read_lines("CONE.PRN");
        fortio::channels().open_text(channel, "CONE.PRN", fortio::Status::Append);
        return l;
    }
};

// Fills only the fields these tests need. MAXMEM follows from the number of seams, 3332 slots for
// 3 seams and 99 for 100, so the seam count alone decides whether a model spills to disk.
ConeParams params(const store::Project& p, std::int32_t nseam, float monscl) {
    ConeParams c;
    c.NROW = p.NROW;
    c.NCOL = p.NCOL;
    c.NLEV = p.NLEV;
    c.NSEAM = nseam;
    c.MAXMEM = pitlimits::memory_slots(nseam);
    c.MONLAB = 1;
    c.MONSCL = monscl;
    c.TOPRND = 1;
    c.ZBLK = p.lev_size;
    // The whole-number copy of the level height drops any fraction, so it equals ZBLK only for
    // whole heights.
    c.IZBLK = static_cast<std::int32_t>(p.lev_size);
    return c;
}

std::vector<std::int16_t> vec(std::initializer_list<std::int16_t> v) { return v; }

// Each case runs as row 2, column 3, which is what the warning texts must name. An average of 0
// marks both a column with a positive layer and one whose waste average truncates to 0.
TEST(ColumnVector, AveragesAndFilling) {
    support::ScratchDir dir;
    Report report;
    struct Case {
        std::vector<std::int16_t> in, out;
        std::int16_t average;
        bool warned;
    };
    const std::vector<Case> cases = {
        {vec({-5, 0, 3}), vec({-5, 0, 3}), 0, false},          // a positive layer: positive class
        {vec({-1, 0, 0}), vec({-1, 0, 0}), 0, false},          // -1 / 3 truncates to 0
        {vec({X, -4, -6, X}), vec({-4, -4, -6, -6}), -5, false},
        {vec({-4, X, -6}), vec({-4, X, -6}), 0, true},         // a gap between values
        {vec({X, X}), vec({X, X}), X, true},                  // nothing but missing values
        {vec({X, 7, X}), vec({X, 7, X}), 0, false},            // positive before any value: kept as read
        {vec({-3, -3, -3}), vec({-3, -3, -3}), -3, false},
    };
    for (const Case& c : cases) {
        // SUMCVECTX fills the vector in place, so it gets a copy and the case keeps its input for
        // the failure message.
        auto v = c.in;
        bool warned = false;
        EXPECT_EQ(pitlimits::SUMCVECTX(v, 2, 3, report, warned), c.average) << testing::PrintToString(c.in);
        EXPECT_EQ(v, c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(warned, c.warned) << testing::PrintToString(c.in);
    }
    // Only two cases warn, with two lines each, in the order of the cases. For (-4, X, -6) the
    // reported level is 3, the layer where values resume, not layer 2 where the gap lies.
    const auto lines = report.lines_written();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], " WARNING:  Missing money value (-999.99) between valid values");
    EXPECT_EQ(lines[1], "           in cone column at row/col/lev =     2    3    3");
    EXPECT_EQ(lines[2], " WARNING:  Money values all -999.99 for cone column");
    EXPECT_EQ(lines[3], "           at row/column =     2    3");
}

TEST(ColumnVector, PackingAndSearch) {
    bool clamped = false;
    // Halves round away from zero on both sides: 12.5 gives 13 and -12.5 gives -13.
    EXPECT_EQ(pitlimits::pack_money(12.5f, 1.0f, clamped), 13);
    EXPECT_EQ(pitlimits::pack_money(12.4f, 1.0f, clamped), 12);
    EXPECT_EQ(pitlimits::pack_money(-12.5f, 1.0f, clamped), -13);
    // The missing value is recognised before scaling; divided by 0.5 it would otherwise come out
    // near -2000 and pass for real money. It does not count as clamped.
    EXPECT_EQ(pitlimits::pack_money(M, 0.5f, clamped), X);
    EXPECT_FALSE(clamped);
    EXPECT_EQ(pitlimits::pack_money(40000.0f, 1.0f, clamped), 32760);
    EXPECT_TRUE(clamped);
    EXPECT_EQ(pitlimits::pack_money(-40000.0f, 1.0f, clamped), -32760);
    EXPECT_TRUE(clamped);
    EXPECT_EQ(pitlimits::level_index(12.5f, 1.0f), 13);
    EXPECT_EQ(pitlimits::level_index(12.4f, 1.0f), 12);
    // Levels have no missing marker: -999.99 is simply rounded to -1000, which lies far below any
    // layer and so acts as a top that is never reached.
    EXPECT_EQ(pitlimits::level_index(M, 1.0f), -1000);

    // Averages by slot: slot 2 -> -10, 3 -> -7, 4 -> -7, 5 -> -2.
    const std::vector<std::int16_t> colsum{0, 0, -10, -7, -7, -2};
    // The search runs over iptr, which must list the slots in rising order of their averages. The
    // result is a 1-based position in iptr, not a slot number.
    const std::vector<std::int32_t> iptr{2, 3, 4, 5};
    // The search gives the last position whose average does not exceed the value. For -7 both
    // positions 2 and 3 match and 3 wins; -5 falls between -7 and -2 and also gives 3. Below the
    // smallest average, as with -11, the answer is still 1.
    EXPECT_EQ(pitlimits::BINSCONEX(colsum, iptr, 4, -11), 1);
    EXPECT_EQ(pitlimits::BINSCONEX(colsum, iptr, 4, -7), 3);
    EXPECT_EQ(pitlimits::BINSCONEX(colsum, iptr, 4, -5), 3);
    EXPECT_EQ(pitlimits::BINSCONEX(colsum, iptr, 4, -1), 4);
}

// A 4 x 4 project of three seams, money scale 0.1 (packed = 10 x money).
struct Small {
    support::SeamProject prj{support::seam_project(4, 4, 5), {{11, 1, "A"}, {12, 1, "B"}, {13, 1, "C"}}};
    // Members are initialised in the order of declaration, so prj has to stand before p, which
    // reads the project through store::project().
    ConeParams p = params(store::project(), 3, 0.1f);
    Small() {
        // Layers by column of row 1 and 2; rows 3 and 4 all -1.
        const float v[2][4][3] = {{{-1, -1, -1}, {-1, -1, -1}, {-2, -0.5f, -0.5f}, {-0.5f, 0, 0.3f}},
                                  {{M, -0.4f, -0.6f}, {-0.1f, 0, 0}, {M, M, M}, {1, 2, 3}}};
        // The table is indexed by row, column, then seam, while the grid callback receives the
        // column first.
        for (int s = 1; s <= 3; ++s)
            prj.money(1, s, [&](int c, int r) { return r <= 2 ? v[r - 1][c - 1][s - 1] : -1.0f; });
        prj.parameters(1, -100, 3275);
    }
};

// Reads the file as one flat run of 16-bit values. A record is one column vector of nseam values,
// so a size that is no multiple of 2 x nseam bytes means a broken or partial record.
std::vector<std::int16_t> data_records(const std::string& name, int nseam) {
    const auto bytes = fortio::read_all_bytes(name);
    std::vector<std::int16_t> v;
    for (std::size_t i = 0; i + 2 <= bytes.size(); i += 2) v.push_back(fortio::get_i16(bytes, i));
    EXPECT_EQ(bytes.size() % (2u * static_cast<std::size_t>(nseam)), 0u);
    return v;
}
std::vector<std::int32_t> pointer_words(const std::string& name) {
    const auto bytes = fortio::read_all_bytes(name);
    std::vector<std::int32_t> v;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) v.push_back(fortio::get_i32(bytes, i));
    return v;
}

TEST(PackedModel, SmallProjectFilesByteForByte) {
    Small s;
    support::BoxRecorder boxes;
    Report report;
    PackedModel m;
    ASSERT_TRUE(m.READMODELX(s.p, report));
    // READMODELX leaves the data channel open; it is closed here so that the whole file is on disk
    // before its bytes are compared.
    fortio::channels().close(pitlimits::kDataChannel);
    EXPECT_EQ(s.p.MAXMEM, 3332);
    // Equal columns share a slot: ten of the 16 columns are (-10, -10, -10) and all use record 2.
    // Waste vectors take records 2 to 5 in rising order of average (-10, -10, -4, then the
    // all-missing one), and the ore class follows in 6 to 8. Record 1 is the working slot, which
    // no pointer names.
    EXPECT_EQ(data_records("G101.CND", 3),
              vec({-5, 0, 3,  -10, -10, -10,  -20, -5, -5,  -4, -4, -6,  X, X, X,  -5, 0, 3,  -1, 0, 0,  10, 20, 30}));
    // The first record is a head whose first word is MAXMEM and second the number of columns left
    // on disk. Then comes one record per grid column, holding its rows. The sign gives the class:
    // negative for waste, positive for columns whose average came out as 0. Column 2 reads -2, 7,
    // -2, -2 because (-1, 0, 0) in row 2 averages to 0.
    EXPECT_EQ(pointer_words("G101.CNP"),
              (std::vector<std::int32_t>{3332, 0, 4, 8,  -2, -4, -2, -2,  -2, 7, -2, -2,  -3, -5, -2, -2,  6, 8, -2, -2}));
    EXPECT_FALSE(fs::exists(pitlimits::kMoneyCopyFile));
    const auto lines = report.lines_written();
    EXPECT_EQ(lines, (std::vector<std::string>{" WARNING:  Money values all -999.99 for cone column",
                                               "           at row/column =     2    3", "", "",
                                               "  This model fit completely into memory.",
                                               "  No disk storage was needed."}));
    EXPECT_EQ(report.lines, 3);
    EXPECT_TRUE(boxes.errors().empty());

    // The reload gives the same pointers and vectors and writes nothing.
    PackedModel again;
    Report quiet;
    // The quiet report moves to its own file, so an empty RELOAD.PRN proves that the reload
    // printed nothing, neither warnings nor the memory summary.
    fortio::channels().open_text(quiet.channel, "RELOAD.PRN", fortio::Status::Replace);
    ASSERT_TRUE(again.READMODELX(s.p, quiet));
    EXPECT_TRUE(boxes.infos().empty());
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            ASSERT_EQ(again.INDEX(r, c), m.INDEX(r, c));
            // The sign of a pointer only tells the class, so it is stripped before the slot is
            // looked up.
            const int k = std::abs(m.INDEX(r, c));
            EXPECT_TRUE(std::ranges::equal(again.slot(k), m.slot(k))) << r << "," << c;
        }
    fortio::channels().close(quiet.channel);
    EXPECT_TRUE(support::read_lines("RELOAD.PRN").empty());
    EXPECT_FALSE(fs::exists(pitlimits::kMoneyCopyFile));
}

// Three ways for a pointer file to be refused: a wrong head, a money grid newer than the file, and
// a head of zeros. Each stage starts from the files the previous one left, so their order matters.
TEST(PackedModel, RebuildRules) {
    Small s;
    support::BoxRecorder boxes;
    {
        Report report;
        PackedModel m;
        ASSERT_TRUE(m.READMODELX(s.p, report));
    }
    // Everything is closed between the stages so that the files are complete on disk and can be
    // read and overwritten from outside.
    fortio::channels().close_all();
    const auto packed = fortio::read_all_bytes("G101.CNP");

    // Another MAXMEM in a pointer file of the right size.
    auto other = packed;
    // Only the first word changes, so size and time still look current and the mismatch shows up
    // when the head is compared with MAXMEM. The rebuild must then give the original bytes again.
    fortio::put_i32(other, 0, 999);
    { std::ofstream("G101.CNP", std::ios::binary).write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size())); }
    {
        Report report;
        PackedModel m;
        ASSERT_TRUE(m.READMODELX(s.p, report));
    }
    fortio::channels().close_all();
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR 40 in reading old pointers"}));
    EXPECT_EQ(fortio::read_all_bytes("G101.CNP"), packed);

    // A money grid changed after the packing: rebuilt, not reused.
    boxes.clear();
    s.prj.money(1, 2, [](int, int) { return 5.0f; });
    // The grid's time is set five seconds ahead so that it is newer than the pointer file even on
    // a file system with coarse time stamps.
    const auto later = fs::file_time_type::clock::now() + std::chrono::seconds(5);
    fs::last_write_time(std::string(fortio::rtrim(store::DBNAME(15, 1, 1, 2))), later);
    {
        Report report;
        PackedModel m;
        ASSERT_TRUE(m.READMODELX(s.p, report));
        // With 5.0 in seam 2 every column has a positive layer. No waste slots remain in front, so
        // the ore slots begin at 2, right after the working slot.
        EXPECT_EQ(m.INDEX(1, 1), 2);  // now an ore column: slot 2 after the moves
    }
    fortio::channels().close_all();
    EXPECT_EQ(boxes.infos(), (std::vector<std::string>{"Pointer file not current.  Will delete now and reinitialize."}));
    EXPECT_NE(fortio::read_all_bytes("G101.CNP"), packed);

    // A pointer file of the right size holding nothing.
    boxes.clear();
    // The grid still carries a time in the future. Without setting it back, the pointer file would
    // be refused as not current and the check of its head would not be reached.
    fs::last_write_time(std::string(fortio::rtrim(store::DBNAME(15, 1, 1, 2))),
                        fs::file_time_type::clock::now() - std::chrono::seconds(5));
    { std::ofstream("G101.CNP", std::ios::binary | std::ios::trunc).write(std::string(80, '\0').data(), 0); }
    // Extending the empty file fills it with zero bytes, so the head gives MAXMEM as 0 instead of
    // 3332.
    fs::resize_file("G101.CNP", 80);
    {
        Report report;
        PackedModel m;
        ASSERT_TRUE(m.READMODELX(s.p, report));  // size 80 = 5 x 16: current, head reads
    }
    fortio::channels().close_all();
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR 40 in reading old pointers"}));
}

// With 99 slots, one of them the working slot, 98 of the 144 distinct columns stay in memory and
// 46 remain on disk. The test follows each column through the pointers, the data records and the
// reload.
TEST(PackedModel, DiskStorageSlotMovesAndRemapping) {
    std::vector<support::SeamSpec> seams;
    for (int i = 1; i <= 100; ++i) seams.push_back({i, 1, "S" + std::to_string(i)});
    support::SeamProject prj(support::seam_project(12, 12, 5), seams);
    // Only the first seam has a grid: every column is ore and distinct.
    prj.money(1, 1, [](int c, int r) { return static_cast<float>(c + 12 * (r - 1)); });
    prj.parameters(1, 0, 32759);
    ConeParams p = params(store::project(), 100, 1.0f);
    support::BoxRecorder boxes;
    Report report;
    PackedModel m;
    ASSERT_TRUE(m.READMODELX(p, report));
    fortio::channels().close(pitlimits::kDataChannel);
    ASSERT_EQ(p.MAXMEM, 99);
    const auto head = pointer_words("G101.CNP");
    const std::size_t precl = 12;  // words per pointer record
    EXPECT_EQ(std::vector<std::int32_t>(head.begin(), head.begin() + 4), (std::vector<std::int32_t>{99, 46, 99, 99}));
    // Record 0 is the head, so grid column c starts at word c x 12 and the row selects the word
    // within it.
    auto pointer = [&](int r, int c) { return head[static_cast<std::size_t>(c) * precl + static_cast<std::size_t>(r - 1)]; };
    auto column = [](int r, int c) { return c + 12 * (r - 1); };  // the n-th column packed
    for (int r = 1; r <= 12; ++r)
        for (int c = 1; c <= 12; ++c) {
            const int n = column(r, c);
            // A pointer above MAXMEM means a disk record, found by subtracting MAXMEM: column 99
            // has pointer 198 and lies in record 99, and column 144 has 243 and lies in record
            // 144. Columns up to 98 sit in slot n + 1.
            EXPECT_EQ(pointer(r, c), n <= 98 ? n + 1 : 99 + n) << r << "," << c;
            EXPECT_EQ(m.INDEX(r, c), pointer(r, c));
        }
    // Records: 1 as packed, 2..98 the moved slots (slot k = column k - 1),
    // 99..144 the columns left on disk, 145 slot 99.
    const auto d = data_records("G101.CND", 100);
    ASSERT_EQ(d.size(), 145u * 100u);
    auto rec = [&](int k) { return d[static_cast<std::size_t>(k - 1) * 100]; };
    EXPECT_EQ(rec(1), 1);
    for (int k = 2; k <= 98; ++k) EXPECT_EQ(rec(k), k - 1) << k;
    for (int k = 99; k <= 144; ++k) EXPECT_EQ(rec(k), k) << k;
    // Slot 99 cannot go to record 99, which holds a column left on disk, so it is written behind
    // the last one.
    EXPECT_EQ(rec(145), 98);
    // A column on disk comes through the working slot.
    EXPECT_EQ(m.MINDEXX(12, 12), 1);
    EXPECT_EQ(m.slot(1)[0], 144);
    EXPECT_EQ(m.slot(1)[99], X);  // layers after a positive one keep their marker
    EXPECT_EQ(m.MINDEXX(1, 1), 2);
    const auto lines = report.lines_written();
    EXPECT_EQ(lines[2], "  This model required    46 records of disk");

    // The reload reads the same slots and records.
    PackedModel again;
    ASSERT_TRUE(again.READMODELX(p, report));
    for (int r = 1; r <= 12; ++r)
        for (int c = 1; c <= 12; ++c) {
            // The slot is read straight after each lookup, since the columns on disk all pass
            // through slot 1 in turn.
            const int k = again.MINDEXX(r, c);
            ASSERT_EQ(again.slot(std::abs(k))[0], column(r, c)) << r << "," << c;
        }
}

TEST(LayerValue, HandCases) {
    Small s;
    PackedModel m(4, 4, 3, 3332);
    // Column (1, 1): layers 100..60, 60..30, 30..0 over the slot of (2, 1).
    Report report;
    ASSERT_TRUE(m.READMODELX(s.p, report));
    // Sets the three layer tops of a column. Each layer reaches down to the next top, and the last
    // one to the base at 0.
    auto set = [&](int r, int c, std::vector<int> tops) {
        for (int j = 1; j <= 3; ++j) m.set_SELEV(r, c, j, tops[static_cast<std::size_t>(j - 1)]);
    };
    set(2, 4, {25, 15, 5});  // ore column (10, 20, 30) in slot 8
    const int ore = m.MINDEXX(2, 4);
    ASSERT_EQ(ore, 8);
    // Interval 20..10 with FACT 1: half of layer 1 (25..15) and half of layer 2.
    auto v = m.GETMOD(20, 10, ore, 1.0f, 4, 2);
    EXPECT_FLOAT_EQ(v.POSVAL, 0.5f * 10 + 0.5f * 20);
    EXPECT_FLOAT_EQ(v.POSFR, 1.0f);
    EXPECT_EQ(v.ILOW, 10);
    // An interval of no height holds nothing.
    v = m.GETMOD(12, 12, ore, 1.0f, 4, 2);
    EXPECT_EQ(v.POSFR + v.NEGFR + v.POSVAL + v.NEGVAL, 0.0f);
    // Level 10..20 over a layer 15..25: share 0.5.
    set(1, 4, {25, 15, 15});  // layer 2 has no thickness: the scan ends there
    const int mixed = m.MINDEXX(1, 4);  // (-5, 0, 3)
    v = m.GETMOD(20, 10, mixed, 1.0f, 4, 1);
    EXPECT_FLOAT_EQ(v.NEGVAL, 0.5f * -5);
    EXPECT_FLOAT_EQ(v.NEGFR, 0.5f);
    EXPECT_EQ(v.POSFR, 0.0f);
    // The apex block takes every layer down to the first positive one.
    set(1, 4, {30, 20, 10});
    // Each layer is a third of the block. The layers down to and including the first positive one
    // are summed as a group, and the sign of that sum decides whether the group counts as ore or
    // waste.
    v = m.GETMODAPEX(30, 0, mixed, 1.0f, 4, 1);
    EXPECT_FLOAT_EQ(v.POSVAL, 0.0f);  // -5/3 + 0/3 + 3/3 = -2/3 < 0: joins the waste
    EXPECT_FLOAT_EQ(v.NEGVAL, -5.0f / 3.0f + 0.0f + 3.0f / 3.0f);
    EXPECT_EQ(v.ILOW, 0);
    set(2, 4, {30, 20, 10});
    v = m.GETMODAPEX(30, 0, ore, 1.0f, 4, 2);  // first layer positive: the rest is waste
    EXPECT_FLOAT_EQ(v.POSVAL, 10.0f / 3.0f);
    // Layers below the ore group go to NEGVAL even when their money is positive, here 50 / 3. ILOW
    // marks where the ore group ends, the bottom of layer 1 at 20.
    EXPECT_FLOAT_EQ(v.NEGVAL, 20.0f / 3.0f + 30.0f / 3.0f);
    EXPECT_EQ(v.ILOW, 20);
}

TEST(Levels, StartingSurfaceChecks) {
    support::SeamProject prj(support::seam_project(4, 3, 5), {{11, 1, "A"}});
    ConeParams p = params(store::project(), 1, 1.0f);
    p.ZORIG = 1000;
    support::BoxRecorder boxes;
    // Grid heights count from the model base, while the message adds ZORIG: five levels of 10
    // above 1000 give the limit of 1050. Row 2 is tested first, so (4, 2) gets -4 and not 50.
    prj.topography([](int c, int r) { return r == 2 ? -1.0f * static_cast<float>(c) : c == 4 ? 50.0f : 12.5f; });
    Report report;
    pitlimits::Surface topo;
    EXPECT_FALSE(pitlimits::READTOPOX(p, report, topo));
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Errors found when reading initial topo"}));
    const auto lines = report.lines_written();
    int cells = 0;
    for (const auto& l : lines) cells += l.starts_with(" IROW/ICOL/ELEV ");
    EXPECT_EQ(cells, 4);  // row 2 below the base; (4, 2) too; 50 at the top is accepted
    EXPECT_NE(std::find(lines.begin(), lines.end(), " GREATER THAN TOP OF MODEL ( >   1050.000)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " ERRORS WERE FOUND IN THE TOPOGRAPHIC GRID FILE (T200)."),
              lines.end());
    // The surface is filled with rounded heights even though the check failed: 12.5 becomes 13.
    EXPECT_EQ(topo(1, 1), 13);
    EXPECT_EQ(topo(1, 4), 50);

    prj.topography([](int, int) { return 50.0f; });
    boxes.clear();
    EXPECT_TRUE(pitlimits::READTOPOX(p, report, topo));
    EXPECT_TRUE(boxes.errors().empty());
}

// The inputs are supplied one by one, so each call gets one step further: the seam grids are
// checked before the topography, and only with both present are levels set.
TEST(Levels, SeamLevels) {
    support::SeamProject prj(support::seam_project(3, 2, 5), {{11, 1, "A"}, {12, 1, "B"}});
    ConeParams p = params(store::project(), 2, 1.0f);
    support::BoxRecorder boxes;
    PackedModel m(2, 3, 2, p.MAXMEM);
    EXPECT_FALSE(pitlimits::READSEAM(p, m));
    EXPECT_EQ(boxes.errors().back(), "One or more Adjusted Seam models do not exist");
    prj.seam_top(2, [](int c, int) { return c == 2 ? M : 20.4f; });
    EXPECT_FALSE(pitlimits::READSEAM(p, m));
    EXPECT_EQ(boxes.errors().back(), "Original Topo Grid does not exist!");
    prj.topography([](int, int) { return 40.0f; });
    ASSERT_TRUE(pitlimits::READSEAM(p, m));
    // The top of seam 1 is the topography itself, so it needs no seam grid of its own. The entry
    // after the last seam is the base, 0, which closes the lowest layer. A missing seam top
    // becomes -1000.
    EXPECT_EQ(m.SELEV(1, 1, 1), 40);
    EXPECT_EQ(m.SELEV(1, 1, 2), 20);
    EXPECT_EQ(m.SELEV(2, 2, 2), -1000);
    EXPECT_EQ(m.SELEV(2, 2, 3), 0);
}

TEST(ExcludedCells, File) {
    support::ScratchDir dir;
    Report report;
    pitlimits::ExcludedCells none;
    // Without the file nothing is excluded and nothing is reported, unlike an empty file, which
    // reports 0 blocks.
    none.POISONSETX(report);
    EXPECT_FALSE(none.POISONX(12, 30));
    { std::ofstream("POISON.DAT") << "12 30\r\n13,30\r\ntext\r\n14 30\r\n"; }
    pitlimits::ExcludedCells two;
    two.POISONSETX(report);
    // Blank or comma may separate the two numbers. Reading ends at the first line that is not a
    // pair, so 14 30 after the text line is not taken.
    EXPECT_EQ(two.count(), 2);
    EXPECT_TRUE(two.POISONX(12, 30));
    EXPECT_TRUE(two.POISONX(13, 30));
    EXPECT_FALSE(two.POISONX(14, 30));
    { std::ofstream("POISON.DAT", std::ios::trunc); }
    pitlimits::ExcludedCells empty;
    empty.POISONSETX(report);
    EXPECT_EQ(empty.count(), 0);
    {
        std::ofstream f("POISON.DAT", std::ios::trunc);
        for (int i = 1; i <= 1500; ++i) f << i << " " << 2 * i << "\n";
    }
    pitlimits::ExcludedCells many;
    many.POISONSETX(report);
    EXPECT_EQ(many.count(), 1500);
    EXPECT_TRUE(many.POISONX(1400, 2800));
    EXPECT_FALSE(many.POISONX(1400, 2801));
    const auto lines = report.lines_written();
    EXPECT_EQ(lines, (std::vector<std::string>{" Note:    2 poisoned blocks used from file POISON.DAT",
                                               " Note:    0 poisoned blocks used from file POISON.DAT",
                                               " Note: 1500 poisoned blocks used from file POISON.DAT"}));
}

}  // namespace

namespace {

// Columns 2 and 3 lie beyond the range in each of the three rows, which makes the 6 values of the
// warning. They are set to the nearer limit, keep their sign and are reported together in one
// line.
TEST(PackedModel, ValuesBeyondTheScaleAreClampedAndCounted) {
    support::SeamProject prj(support::seam_project(3, 3, 2), {{11, 1, "A"}});
    prj.money(1, 1, [](int c, int) { return c == 2 ? 40000.0f : c == 3 ? -50000.0f : 5.0f; });
    prj.parameters(1, -100, 32759);  // the grid holds more than the file says
    ConeParams p = params(store::project(), 1, 1.0f);
    support::BoxRecorder boxes;
    Report report;
    PackedModel m;
    ASSERT_TRUE(m.READMODELX(p, report));
    EXPECT_EQ(m.slot(std::abs(m.MINDEXX(1, 2)))[0], 32760);
    // A column of pure waste has a negative index, so the sign is removed before the slot is read.
    EXPECT_EQ(m.slot(std::abs(m.MINDEXX(1, 3)))[0], -32760);
    const auto lines = report.lines_written();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], " WARNING:          6 money values beyond the packing range were set to +-32760 units");
}

}  // namespace
