// Labelled model and grid files: names, size checks, row I/O, surface
// elevations and pre-filled files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/file_limit.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;
using store::kMissing;

namespace {

// Checks how labelled model and grid files are named, sized, opened, read and written, using files
// made in a scratch directory. DBNAME turns a type, sub-type, label and extra number into a file
// name; DBCHECK and DBOPEN take the same four values, so the tests move freely between names and
// numbers. A model is a run of direct-access records, one per grid row, with the levels one after
// another. Record calls go through a channel opened beforehand, and written files are compared
// after it is closed. A derived fixture adds an open surface grid for elevation lookups.
class ModelFiles : public ::testing::Test {
protected:
    void SetUp() override { store::project() = store::Project(); }
    void TearDown() override { store::project() = store::Project(); }
    support::ScratchDir dir;
    support::BoxRecorder boxes;
};

// The separator goes in front of a line once there is text before it, so the result neither starts
// nor ends with a carriage return.
std::string cr_join(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) {
        if (!s.empty()) s += '\r';
        s += l;
    }
    return s;
}

// ------------------------------------------------------------------ DBNAME

struct NameCase {
    // Passed to DBNAME in this order, ahead of the name.
    int type, sub, label, extra;
    const char* start;  // the caller's name before the call
    const char* name;
};

TEST_F(ModelFiles, DbnameTable) {
    // Sub-type 10 is written as the digit 0, so type 5, sub-type 10, label 12 gives G012. Type 15
    // joins one sub-type digit, two label digits and four digits of `extra`: 3, 4 and 21 become
    // Q3040021. A number that does not fit its four digits, 10000 or -3, turns into asterisks.
    // Type 8 has a fixed name and accepts even sub-type 77 with label 500.
    const NameCase cases[] = {
        {2, 2, 0, 0, "        ", "T200    "},   {3, 2, 0, 0, "        ", "R200    "},
        {16, 2, 0, 0, "        ", "Z200    "},  {5, 1, 7, 0, "        ", "G107    "},
        {5, 10, 12, 0, "        ", "G012    "}, {8, 1, 0, 0, "        ", "GT20    "},
        {8, 77, 500, 9, "        ", "GT20    "}, {1, 2, 0, 0, "        ", "SAMP    "},
        {1, 1, 0, 0, "        ", "SHED    "},  {1, 3, 45, 0, "        ", "S345    "},
        {4, 1, 0, 0, "        ", "CHED    "},  {4, 2, 0, 0, "        ", "COMP    "},
        {12, 0, 0, 5, "        ", "S0005   "}, {13, 4, 99, 1234, "        ", "A1234   "},
        {12, 1, 1, 10000, "        ", "S****   "}, {12, 1, 1, -3, "        ", "S****   "},
        {15, 3, 4, 21, "        ", "Q3040021"}, {15, 5, 12, 3, "        ", "Q5120003"},
        {7, 1, 99, 0, "        ", "W199    "},  {2, 2, 7, 0, "        ", "T207    "},
        // types that leave characters to the caller
        {4, 5, 3, 0, "ABCDEFGH", "ABCD    "}, {6, 2, 34, 0, "XYZWVUTS", "X234    "},
        {40, 1, 1, 0, "K       ", "K101    "},
    };
    for (const auto& c : cases) {
        // The name is input as well as output: type 4 with sub-type 5 keeps the caller's first
        // four characters, type 6 keeps the first one, and the rest is rebuilt or blanked.
        std::string name = c.start;
        store::DBNAME(c.type, c.sub, c.label, c.extra, name);
        EXPECT_EQ(name, c.name) << "type " << c.type << " sub " << c.sub << " label " << c.label;
    }
    EXPECT_TRUE(boxes.errors().empty());
}

TEST_F(ModelFiles, DbnameRefusesLabelOrSubTypeOutOfRange) {
    // For these types labels run from 0 to 99 and sub-types from 1 to 10; the cases lie just
    // outside. The name is blanked, so a caller that carries on does not still hold the earlier
    // file's name.
    const NameCase cases[] = {
        {5, 1, 100, 0, "G107    ", "        "}, {5, 1, -1, 0, "G107    ", "        "},
        {2, 0, 0, 0, "T200    ", "        "},   {2, 11, 0, 0, "T200    ", "        "},
        {15, 3, 100, 21, "Q3040021", "        "}, {1, 11, 2, 0, "SAMP    ", "        "},
    };
    for (const auto& c : cases) {
        boxes.clear();
        std::string name = c.start;
        store::DBNAME(c.type, c.sub, c.label, c.extra, name);
        EXPECT_EQ(name, c.name) << "type " << c.type << " sub " << c.sub << " label " << c.label;
        EXPECT_EQ(boxes.errors().size(), 1u);
    }
}

// ------------------------------------------------------------------ FILESIZE, DELFILE

TEST_F(ModelFiles, FilesizeAndDelfileFindNamesInAnyCase) {
    // -1 stands for an absent file, which keeps it apart from an empty one of size 0.
    EXPECT_EQ(store::FILESIZE("G107"), -1);
    support::write_bytes("g107", 44);
    // The trailing blanks of the fixed-length name are ignored, and the lower-case file is found.
    EXPECT_EQ(store::FILESIZE("G107    "), 44);
    store::DELFILE("G107");
    EXPECT_FALSE(fs::exists("g107"));
    EXPECT_EQ(store::FILESIZE("G107"), -1);
    store::DELFILE("G107");  // absent: nothing happens
}

// ------------------------------------------------------------------ DBCHECK

const char* const kSizeLinesTail[] = {
    " compatible with the current project limits, or the file does",
    " not exist. This is a fatal error, and the program will now",
    " terminate.  Check your input choices and be sure you have",
    " selected the correct label and file type.",
};

// Takes the name without its blanks, as this message shows it. The already-opened message differs:
// it keeps the name at its full eight characters.
std::string dbcheck_size_message(const std::string& trimmed) {
    std::string s = " ERROR: The file size for " + trimmed + " is zero, or not";
    for (const char* l : kSizeLinesTail) s += std::string("\r") + l;
    return s;
}

TEST_F(ModelFiles, DbcheckAcceptsExactSizesOnly) {
    // the grid as the program reads it from the project file
    support::write_project(support::grid_project(100, 80, 30));
    // DBCHECK compares with the grid of the global project, so the project has to be loaded before
    // the first case.
    store::PROJLOAD();
    struct Case {
        int type;
        std::int64_t bytes;  // -1: no file
        // What DBCHECK returns: 0 accepts the file, 1 refuses it.
        int flag;
    };
    // Types 5 and 3 hold all levels: 100 x 80 x 30 cells of 4 bytes make 960000. Types 2, 7 and 16
    // hold one level, 32000 bytes. One word more or less is refused, and so is the size that
    // belongs to the other group.
    const Case cases[] = {
        {5, 960000, 0}, {5, 959996, 1}, {5, 960004, 1}, {5, 32000, 1}, {5, 0, 1}, {5, -1, 1},
        {3, 960000, 0}, {2, 32000, 0},  {2, 960000, 1}, {7, 32000, 0}, {16, 32000, 0}, {2, 0, 1},
    };
    for (const auto& c : cases) {
        boxes.clear();
        const std::string name = store::DBNAME(c.type, 1, 7, 0);
        // Several cases share a name, so the previous file has to go; otherwise the case without a
        // file would find it.
        store::DELFILE(name);
        if (c.bytes >= 0) support::write_bytes(name, c.bytes);
        EXPECT_EQ(store::DBCHECK(0, c.type, 1, 7, 0), c.flag) << name << " of " << c.bytes << " bytes";
        if (c.flag == 0) {
            EXPECT_TRUE(boxes.errors().empty());
        } else {
            ASSERT_EQ(boxes.errors().size(), 1u);
            EXPECT_EQ(boxes.errors()[0], dbcheck_size_message(std::string(fortio::rtrim(name))));
        }
    }
}

TEST_F(ModelFiles, DbcheckSizesFormIn64Bits) {
    // 2048 x 1100000 cells is above 2^31 (a sparse file of 9 GB).
    support::set_grid(store::project(), 2048, 1100000, 3);
    support::write_bytes("T101", 0);
    // 2048 x 1100000 is 2252800000, more than a signed 32-bit integer holds, so the first factor
    // is widened before the multiplication. At 4 bytes a cell the surface has 9011200000 bytes,
    // and the three-level model below has 27033600000.
    fs::resize_file("T101", std::int64_t{2048} * 1100000 * 4);
    EXPECT_EQ(store::DBCHECK(0, 2, 1, 1, 0), 0);
    support::write_bytes("G101", 0);
    fs::resize_file("G101", std::int64_t{2048} * 1100000 * 4 * 3);
    EXPECT_EQ(store::DBCHECK(0, 5, 1, 1, 0), 0);
    EXPECT_TRUE(boxes.errors().empty());
}

TEST_F(ModelFiles, DbcheckFindsAFileInAnotherCase) {
    support::set_grid(store::project(), 4, 3, 2);
    support::write_constant("g107", 4, 3, 2, 1.0f);
    EXPECT_EQ(store::DBCHECK(0, 5, 1, 7, 0), 0);
}

TEST_F(ModelFiles, DbcheckRefusesAFileOpenOnAnyChannel) {
    support::set_grid(store::project(), 4, 3, 2);
    support::write_constant("G107", 4, 3, 2, 1.0f);
    // The size is right, 4 x 3 x 2 x 4 = 96 bytes, so the open channel alone causes the refusal.
    fortio::channels().open_direct(33, "G107", fortio::Status::Old, 16);
    EXPECT_EQ(store::DBCHECK(0, 5, 1, 7, 0), 1);
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_EQ(boxes.errors()[0], cr_join({" ERROR: File G107     is already opened",
                                          " This error is caused by specifying the same file",
                                          " for multiple uses by the same program.  For example,",
                                          " using a file as a DENSITY model for KVR and trying to",
                                          " also report the same file (label) as a mineral.  Check",
                                          " your input parameters."}));
    // The same file passes once the channel is closed: the refusal is not remembered.
    fortio::channels().close(33);
    boxes.clear();
    EXPECT_EQ(store::DBCHECK(0, 5, 1, 7, 0), 0);
    EXPECT_TRUE(boxes.errors().empty());
}

TEST_F(ModelFiles, DbcheckOfATypeItDoesNotCheck) {
    for (int type : {1, 4, 6, 9, 10, 11, 14, 17}) {
        boxes.clear();
        // The flag stays 0 for these types, so the recorded text is what tells a caller that the
        // type was not accepted.
        EXPECT_EQ(store::DBCHECK(0, type, 1, 1, 0), 0);
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{"System Error: Bad ITYPE passed to DBCHECK"});
    }
}

TEST_F(ModelFiles, Dbcheck2ReportsOnlyAnExistingFileOfAnotherSize) {
    support::set_grid(store::project(), 100, 80, 30);
    // An absent file passes here, having no size that could disagree with the grid; the DBCHECK
    // call below refuses the same absence.
    EXPECT_EQ(store::DBCHECK2(0, 5, 1, 7, 0), 0);  // absent
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_EQ(store::DBCHECK(0, 5, 1, 7, 0), 1);  // the same file is fatal for DBCHECK
    boxes.clear();

    support::write_bytes("G107", 960000);
    EXPECT_EQ(store::DBCHECK2(0, 5, 1, 7, 0), 0);
    support::write_bytes("T200", 32000);
    EXPECT_EQ(store::DBCHECK2(0, 2, 2, 0, 0), 0);
    EXPECT_TRUE(boxes.errors().empty());

    // 32000 bytes would suit one level of this grid, but type 5 needs 30 of them.
    support::write_bytes("G107", 32000);
    EXPECT_EQ(store::DBCHECK2(0, 5, 1, 7, 0), 1);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{cr_join(
                                  {" ERROR: The file size for G107 is zero, or not",
                                   " compatible with the current project limits.  This is",
                                   " a fatal error, and the program will now terminate.",
                                   " Check your input choices and be sure you have selected",
                                   " the correct label and file type."})});
    boxes.clear();
    support::write_bytes("S0005", 3);  // type 12 is not checked here
    EXPECT_EQ(store::DBCHECK2(0, 12, 1, 0, 5), 0);
    EXPECT_TRUE(boxes.errors().empty());
}

// ------------------------------------------------------------------ DBOPEN, MODREAD, MODWRITE

TEST_F(ModelFiles, DbopenOpensAnExistingFileUnderItsOwnCase) {
    support::write_constant("g107", 4, 3, 1, 2.5f);
    auto& f = store::DBOPEN(2, 5, 1, 7, 0, 16);
    // 48 bytes in records of 16 make 3; a file newly created as G107 would have none.
    EXPECT_EQ(f.records(), 3);
    fortio::channels().close(2);
    EXPECT_FALSE(fs::exists("G107"));  // no second file differing in case
    EXPECT_EQ(support::read_model("g107", 4), std::vector<float>(12, 2.5f));

    store::DBOPEN(3, 2, 2, 0, 0, 16);  // absent: created empty
    fortio::channels().close(3);
    EXPECT_EQ(store::FILESIZE("T200"), 0);
}

TEST_F(ModelFiles, ModwriteAndModreadPlaceLevelsAndRows) {
    const int ncol = 3, nrow = 2, nlev = 3;
    support::write_constant("G107", ncol, nrow, nlev, kMissing);
    store::DBOPEN(4, 5, 1, 7, 0, ncol * 4);
    // In memory the rows lie kRowWidth apart whatever NCOL is, while the file holds NCOL values
    // per record. MODWRITE and MODREAD convert between the two, so the buffer has to be sized by
    // kRowWidth.
    std::vector<float> buf(static_cast<std::size_t>(store::kRowWidth) * nrow, 0.0f);
    for (int r = 1; r <= nrow; ++r)
        for (int c = 1; c <= ncol; ++c)
            buf[static_cast<std::size_t>((r - 1) * store::kRowWidth + c - 1)] = 10.0f * r + c;
    // With two rows a level, level 2 starts at record (2 - 1) x 2 + 1 = 3. The values are 10 x row
    // + column, so a misplaced one shows where it came from.
    store::MODWRITE(4, buf, ncol, nrow, 2);
    fortio::channels().close(4);

    // level 2 is records 3 and 4; levels 1 and 3 untouched
    EXPECT_EQ(support::read_model("G107", ncol),
              (std::vector<float>{kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, 11, 12, 13, 21, 22, 23,
                                  kMissing, kMissing, kMissing, kMissing, kMissing, kMissing}));

    store::DBOPEN(4, 5, 1, 7, 0, ncol * 4);
    // -1 marks the words that the read leaves untouched.
    std::vector<float> back(static_cast<std::size_t>(store::kRowWidth) * nrow, -1.0f);
    store::MODREAD(4, back, ncol, nrow, 2);
    EXPECT_EQ(back[0], 11.0f);
    EXPECT_EQ(back[2], 13.0f);
    EXPECT_EQ(back[3], -1.0f);  // beyond NCOL the buffer is left alone
    EXPECT_EQ(back[store::kRowWidth + 1], 22.0f);
    store::MODREAD(4, back, ncol, 0, 2);  // no rows: nothing read
}

TEST_F(ModelFiles, ModwrecWritesOneRecordLittleEndian) {
    support::write_constant("G107", 3, 2, 1, kMissing);
    store::DBOPEN(4, 5, 1, 7, 0, 12);
    const std::vector<float> row{1.5f, -2.0f, 3.25f, 99.0f};  // the word past NCOL is not written
    store::MODWREC(4, row, 3, 2);
    fortio::channels().close(4);
    EXPECT_EQ(support::read_model("G107", 3), (std::vector<float>{kMissing, kMissing, kMissing, 1.5f, -2.0f, 3.25f}));
    std::ifstream in("G107", std::ios::binary);
    // Record 2 starts after the 12 bytes of record 1. 1.5f is 0x3FC00000, so in little-endian
    // order its bytes are 00 00 C0 3F.
    in.seekg(12);
    unsigned char b[4];
    in.read(reinterpret_cast<char*>(b), 4);
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{0x00, 0x00, 0xC0, 0x3F}));  // 1.5f

    // A row shorter than NCOL is a caller's fault; a closed channel fails the write.
    EXPECT_THROW(store::MODWREC(4, std::vector<float>(2), 3, 1), std::invalid_argument);
    // The channel was already closed for the short-row call above, so the row length is tested
    // before the channel is used.
    EXPECT_THROW(store::MODWREC(4, row, 3, 1), fortio::FileError);
}

TEST_F(ModelFiles, ModreadOfAMissingLevelStopsTheRun) {
    support::write_constant("G107", 3, 2, 1, 1.0f);
    store::DBOPEN(4, 5, 1, 7, 0, 12);
    std::vector<float> buf(static_cast<std::size_t>(store::kRowWidth) * 2);
    // One level of two rows ends at record 2, while level 2 would begin at record 3.
    EXPECT_THROW(store::MODREAD(4, buf, 3, 2, 2), platform::ProgramStop);
    ASSERT_EQ(boxes.errors().size(), 1u);
    // rfind with position 0 matches at the very start of the text, so this tests a prefix.
    EXPECT_EQ(boxes.errors()[0].rfind("Error reading file ", 0), 0u);
    EXPECT_NE(boxes.errors()[0].find("G107"), std::string::npos);
}

// ------------------------------------------------------------------ MODRREC, FILLW

TEST_F(ModelFiles, ModrrecFillsMissingRecordsWhenNotStrict) {
    support::write_model("R200", 3, 2, 1, [](int c, int r, int) { return static_cast<float>(c * r); });
    store::DBOPEN(5, 3, 2, 0, 0, 12);
    std::vector<float> row(3, 7.0f);
    // The last argument decides what a missing record does: 0 fills the row with kMissing, 1 stops
    // the run.
    store::MODRREC(5, row, 3, 2, 0);
    EXPECT_EQ(row, (std::vector<float>{2, 4, 6}));
    // Numbers below 1 count as missing, just like those past the file's two records.
    for (std::int64_t rec : {0, 3, 1000, -4}) {
        // Set back to 7 so that kMissing left from the previous round cannot pass for a new fill.
        row.assign(3, 7.0f);
        store::MODRREC(5, row, 3, rec, 0);
        EXPECT_EQ(row, std::vector<float>(3, kMissing)) << "record " << rec;
    }
    EXPECT_TRUE(boxes.errors().empty());

    EXPECT_THROW(store::MODRREC(5, row, 3, 3, 1), platform::ProgramStop);
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find("R200"), std::string::npos);
}

// A run of records in one read, or record by record when the records are
// longer than the row; one past the end stops the run as a strict MODRREC.
TEST_F(ModelFiles, RunsOfRecordsReadAsMODRRECReadsThem) {
    support::write_model("R200", 3, 4, 2, [](int c, int r, int l) { return static_cast<float>(100 * l + 10 * r + c); });
    store::DBOPEN(5, 3, 2, 0, 0, 12);
    std::vector<float> rows(9, 7.0f);
    // Record numbers run on across levels: with four rows a level, record 4 ends level 1 and
    // record 5 opens level 2. A value of 141 means level 1, row 4, column 1.
    store::read_model_records(5, rows, 3, 4, 3);  // level 1 row 4, level 2 rows 1 and 2
    EXPECT_EQ(rows, (std::vector<float>{141, 142, 143, 211, 212, 213, 221, 222, 223}));
    store::read_model_records(5, std::span(rows).first(2), 2, 8, 1);  // a part of a record
    EXPECT_EQ(rows[0], 241.0f);
    EXPECT_EQ(rows[1], 242.0f);
    EXPECT_TRUE(boxes.errors().empty());
    // The file has 8 records, so 7 and 8 are read and 9 fails. With three values a record, rows[3]
    // is then the first word of record 8.
    EXPECT_THROW(store::read_model_records(5, rows, 3, 7, 3), platform::ProgramStop);
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find("R200"), std::string::npos);
    EXPECT_EQ(rows[3], 241.0f);  // the records before the missing one were read
}

TEST_F(ModelFiles, FillwSetsCountWords) {
    std::vector<float> f(5, 1.0f);
    // Words past the count keep their values, and a count of zero or less changes nothing.
    store::FILLW(f, 3, kMissing);
    EXPECT_EQ(f, (std::vector<float>{kMissing, kMissing, kMissing, 1, 1}));
    std::vector<std::int32_t> i(4, 9);
    store::FILLW(i, 0, 0);
    store::FILLW(i, -2, 0);
    EXPECT_EQ(i, std::vector<std::int32_t>(4, 9));
    store::FILLW(i, 4, -1);
    EXPECT_EQ(i, std::vector<std::int32_t>(4, -1));
}

// ------------------------------------------------------------------ TOPOZ

class Topoz : public ModelFiles {
protected:
    // With a cell size of 10 the grid covers 40 by 30. The centre of column c lies at x = 10 c -
    // 5, and row centres follow the same rule in y.
    static constexpr int kCols = 4, kRows = 3;
    static constexpr float kSize = 10.0f;
    // The base class comes first because it resets the project. Channel 7 stays open on the grid,
    // so a test that wants another surface has to close it before writing T200 again.
    void SetUp() override {
        ModelFiles::SetUp();
        // z = 10 c r: bilinear interpolation of it is exact between centres
        support::write_surface("T200", kCols, kRows, [](int c, int r) { return 10.0f * static_cast<float>(c * r); });
        store::DBOPEN(7, 2, 2, 0, 0, kCols * 4);
    }
    struct Result {
        float elev;
        int no_value, error;
    };
    Result at(float x, float y, double offset = 0.0, float start = 12345.0f, float size = kSize) {
        // The start values tell an output that was set from one that was not: -7 marks an
        // untouched flag, 12345 an untouched elevation.
        Result r{start, -7, -7};
        store::TOPOZ(r.elev, x, y, r.no_value, r.error, kCols, kRows, size, size, offset, 7);
        return r;
    }
};

TEST_F(Topoz, CellCentresEdgesAndBetween) {
    struct Case {
        float x, y, z;
    };
    // A point maps to column x / 10 + 0.5, held between 1 and 4, and to a row in the same way,
    // held between 1 and 3. For (20, 22) that gives 2.5 and 2.7, and 10 x 2.5 x 2.7 = 67.5. At (2,
    // 15) the column 0.7 is held at 1 and the row is 2, which gives 20.
    const Case cases[] = {
        {0, 0, 10},          // cell (1, 1), held out to the corner
        {5, 5, 10},          // centre of cell (1, 1)
        {40, 30, 120},       // far corner on the edge: cell (4, 3)
        {40, 0, 40},         // edge x = NCOL x size
        {20, 22, 67.5f},     // between centres (2,2) (3,2) (2,3) (3,3)
        {15, 25, 60},        // centre of cell (2, 3)
        {2, 15, 20},         // within half a cell of the left edge: column 1 on both sides
    };
    for (const auto& c : cases) {
        Result r = at(c.x, c.y);
        EXPECT_EQ(r.no_value, 0) << c.x << "," << c.y;
        EXPECT_EQ(r.error, 0);
        EXPECT_FLOAT_EQ(r.elev, c.z) << c.x << "," << c.y;
    }
}

TEST_F(Topoz, OffsetIsAddedInEightBytes) {
    EXPECT_FLOAT_EQ(at(0, 0, 1000.25).elev, 1010.25f);
    // 10 + 16777217 rounds to 16777228 when the sum is formed in 8 bytes; a
    // 4-byte offset (16777216) would give 16777226.
    EXPECT_EQ(at(0, 0, 16777217.0).elev, 16777228.0f);
    // Floats above 2^24 are 2 apart, so the sum 16777227 lies midway between 16777226 and 16777228
    // and rounds to the one with the even mantissa. This line confirms the constant used above.
    EXPECT_EQ(static_cast<float>(10.0 + 16777217.0), 16777228.0f);
}

TEST_F(Topoz, OutsideOrNonFiniteGivesNoValueAndKeepsTheElevation) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The edges themselves count as inside, so these points lie just past them. NaN compares false
    // with everything, so a test of the form x < 0 or x > 40 would let it through.
    for (auto [x, y] : {std::pair{-0.01f, 5.0f}, {40.01f, 5.0f}, {5.0f, -1.0f}, {5.0f, 30.5f}, {nan, 5.0f},
                        {5.0f, nan}, {inf, 5.0f}, {-inf, -inf}}) {
        Result r = at(x, y);
        EXPECT_EQ(r.no_value, 1) << x << "," << y;
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.elev, 12345.0f);
    }
    // A project without a usable cell size: nothing is inside its grid.
    for (float size : {0.0f, -10.0f, nan, inf}) {
        // (0, 0) is inside the grid for a proper cell size, so the size alone decides here.
        Result r = at(0, 0, 0.0, 12345.0f, size);
        EXPECT_EQ(r.no_value, 1) << size;
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.elev, 12345.0f);
    }
    EXPECT_TRUE(boxes.errors().empty());
}

TEST_F(Topoz, MissingCornerGivesNoValue) {
    fortio::channels().close(7);
    support::write_surface("T200", kCols, kRows, [](int c, int r) {
        return c == 2 && r == 2 ? kMissing : 10.0f * static_cast<float>(c * r);
    });
    store::DBOPEN(7, 2, 2, 0, 0, kCols * 4);
    // This is the exact centre of cell (2, 2), the missing one. No elevation is made up from the
    // other three corners, and the caller's value stays.
    Result r = at(15, 15);  // corners (2..3, 2..3)
    EXPECT_EQ(r.no_value, 1);
    EXPECT_EQ(r.elev, 12345.0f);
    EXPECT_FLOAT_EQ(at(35, 5).elev, 40.0f);  // away from the hole
}

TEST_F(Topoz, UnreadableGridIsAnErrorNotAStop) {
    fortio::channels().close(7);
    support::write_surface("T200", kCols, 1, [](int, int) { return 1.0f; });  // one row of three
    store::DBOPEN(7, 2, 2, 0, 0, kCols * 4);
    // y = 25 needs row 3, which the file lacks. The caller gets a flag and a message rather than a
    // ProgramStop, and no_value stays 0 so that the two outcomes can be told apart.
    Result r = at(5, 25);
    EXPECT_EQ(r.error, 1);
    EXPECT_EQ(r.no_value, 0);
    EXPECT_EQ(r.elev, 12345.0f);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Error reading topo grid"});
}

TEST_F(Topoz, RowsOfALineGiveTheSamplesOfTheWholeGrid) {
    // Along lines between y_lo and y_hi the grid held as the rows
    // topoz_rows names samples as the file does; one row fewer would not.
    struct Case {
        float y_lo, y_hi;
        // A line wholly outside the grid gives the empty range 1 to 0.
        int first, last;
    } const cases[] = {
        {0, 30, 1, 3}, {5, 5, 1, 2}, {15, 15, 2, 3}, {14.9f, 15.1f, 1, 3}, {25, 30, 3, 3},
        {-4, 3, 1, 1}, {12, 40, 1, 3}, {31, 40, 1, 0}, {-9, -1, 1, 0},
    };
    for (const Case& c : cases) {
        int first = 0, last = 0;
        // y = 15 is the centre of row 2 and asks for rows 2 and 3, since the upper neighbour is
        // included even at weight 0. 14.9 lies just short of that centre and needs row 1 as well.
        // From 25 up, row 3 serves as both neighbours.
        store::topoz_rows(c.y_lo, c.y_hi, kSize, kRows, first, last);
        EXPECT_EQ(first, c.first) << c.y_lo << ".." << c.y_hi;
        EXPECT_EQ(last, c.last) << c.y_lo << ".." << c.y_hi;
        store::SurfaceGrid band;
        band.load_rows(7, kCols, kRows, first, last);
        // The 65 evenly spaced samples include both ends. Where a line leaves the grid, the band
        // must report no value exactly as the file does and raise no error, even when it holds no
        // rows.
        for (int i = 0; i <= 64; ++i) {
            const float y = c.y_lo + (c.y_hi - c.y_lo) * static_cast<float>(i) / 64.0f;
            for (float x : {0.0f, 7.5f, 21.0f, 40.0f}) {
                Result want = at(x, y);
                Result got{12345.0f, -7, -7};
                store::TOPOZ(got.elev, x, y, got.no_value, got.error, band, kSize, kSize, 0.0);
                EXPECT_EQ(got.elev, want.elev) << x << "," << y;
                EXPECT_EQ(got.no_value, want.no_value) << x << "," << y;
                EXPECT_EQ(got.error, 0) << x << "," << y;
            }
        }
    }
    // A row outside the band held counts as unreadable.
    store::SurfaceGrid band;
    band.load_rows(7, kCols, kRows, 3, 3);
    EXPECT_TRUE(band.row(2).empty());
    EXPECT_EQ(band.row(3).size(), static_cast<std::size_t>(kCols));
    float z = 0;
    int no_value = 0, error = 0;
    // y = 5 needs rows 1 and 2, but the band holds just row 3.
    store::TOPOZ(z, 5, 5, no_value, error, band, kSize, kSize, 0.0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Error reading topo grid"});
}

// ------------------------------------------------------------------ RECL4

TEST_F(ModelFiles, Recl4RoundsUpToFour) {
    // Multiples of four stay as they are, 0 included; other lengths go up to the next one, such as
    // 1685 to 1688.
    const std::pair<int, int> cases[] = {{44072, 44072}, {10, 12}, {0, 0},       {1, 4},
                                         {4, 4},         {7, 8},   {1684, 1684}, {1685, 1688}};
    for (auto [in, out] : cases) EXPECT_EQ(store::RECL4(in), out) << in;
}

// ------------------------------------------------------------------ SORTWRT, GRIDNEW

TEST_F(ModelFiles, SortwrtFillsANewFileOnce) {
    // 3 levels, 2 rows, 4 columns
    auto& f = store::SORTWRT(6, 5, 1, 7, 0, 4, 2, 3, kMissing);
    EXPECT_EQ(f.recl(), 16u);
    std::vector<float> row{1, 2, 3, 4};
    // Changes one row of the freshly filled file, so that a second fill would be noticed.
    f.write(store::model_record(2, 1, 2), std::as_bytes(std::span<const float>(row)));
    fortio::channels().close(6);
    EXPECT_EQ(store::FILESIZE("G107"), 96);
    std::vector<float> want(24, kMissing);
    // Two records of four values come before record 3, hence the offset of 8.
    std::copy(row.begin(), row.end(), want.begin() + 8);  // record 3 is level 2, row 1
    EXPECT_EQ(support::read_model("G107", 4), want);

    // The fill value differs from the first call's, so any rewriting would show as zeros.
    store::SORTWRT(6, 5, 1, 7, 0, 4, 2, 3, 0.0f);  // exists: nothing written
    fortio::channels().close(6);
    EXPECT_EQ(support::read_model("G107", 4), want);
    EXPECT_TRUE(boxes.errors().empty());
}

TEST_F(ModelFiles, SortwrtWithoutLevelsOrRowsWritesNothing) {
    // Zero levels, or zero rows in the second call, still create the file, at zero bytes.
    store::SORTWRT(6, 2, 1, 3, 0, 4, 2, 0, 1.0f);
    fortio::channels().close(6);
    EXPECT_EQ(store::FILESIZE("T103"), 0);
    store::SORTWRT(6, 12, 1, 0, 9, 4, 0, 1, 1.0f);
    fortio::channels().close(6);
    EXPECT_EQ(store::FILESIZE("S0009"), 0);
}

TEST_F(ModelFiles, SortwrtRefusesAnExistingFileOfAnotherSize) {
    support::write_constant("G107", 4, 2, 2, 5.0f);  // 64 bytes, not 96
    // The run stops before anything is written: the old contents survive and channel 6 is not left
    // open.
    EXPECT_THROW(store::SORTWRT(6, 5, 1, 7, 0, 4, 2, 3, kMissing), platform::ProgramStop);
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_EQ(boxes.errors()[0].rfind(" ERROR: The file size for G107 is zero, or not\r compatible with the current "
                                      "project limits.  This is",
                                      0),
              0u);
    EXPECT_FALSE(fortio::channels().is_open(6));
    EXPECT_EQ(support::read_model("G107", 4), std::vector<float>(16, 5.0f));
}

TEST_F(ModelFiles, SortwrtWriteFailureStopsTheRunWithTheDiskMessage) {
    {
        // The full file takes 2048 x 20 x 10 x 4 = 1638400 bytes, so the fill runs into the limit
        // partway. The inner block ends the limit before the last attempt.
        support::FileSizeLimit limit(100000);
        EXPECT_THROW(store::SORTWRT(6, 5, 1, 7, 0, 2048, 20, 10, kMissing), platform::ProgramStop);
    }
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Could not create grid file.  Check disk space"});
    // The file it created and could not fill is gone: a later run makes it anew.
    EXPECT_FALSE(fs::exists("G107"));
    EXPECT_FALSE(fortio::channels().is_open(6));
    // A partly filled leftover would be refused here for its size, so this call succeeds only
    // because the failed one removed its file.
    store::SORTWRT(6, 5, 1, 7, 0, 2048, 20, 10, kMissing);
    fortio::channels().close(6);
    EXPECT_EQ(fs::file_size("G107"), 2048u * 20 * 10 * 4);
}

TEST_F(ModelFiles, GridnewCreatesAndFillsGt20OrKeepsIt) {
    // GRIDNEW reports through its return value, 0 for success and 1 for failure, where SORTWRT
    // stops the run. On success the channel stays open for the caller.
    EXPECT_EQ(store::GRIDNEW(8, 3, 2, 1, kMissing), 0);
    EXPECT_TRUE(fortio::channels().is_open(8));
    fortio::channels().close(8);
    EXPECT_EQ(support::read_model("GT20", 3), std::vector<float>(6, kMissing));

    // The 4s differ from the fill value passed next, so they prove that an existing GT20 is kept.
    support::write_constant("GT20", 3, 2, 1, 4.0f);
    EXPECT_EQ(store::GRIDNEW(8, 3, 2, 1, kMissing), 0);
    fortio::channels().close(8);
    EXPECT_EQ(support::read_model("GT20", 3), std::vector<float>(6, 4.0f));
    EXPECT_TRUE(boxes.errors().empty());

    fs::remove("GT20");
    {
        // One row of 2048 values takes 8192 bytes, so not even the first fits within 4000.
        support::FileSizeLimit limit(4000);
        EXPECT_EQ(store::GRIDNEW(8, 2048, 4, 1, kMissing), 1);
    }
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Could not create grid file.  Check disk space"});
    EXPECT_FALSE(fs::exists("GT20"));
    EXPECT_FALSE(fortio::channels().is_open(8));
}

// ------------------------------------------------------------------ OPENOLD

TEST_F(ModelFiles, OpenoldProbesTheHeadOfRecordOne) {
    // The results are told apart by cause: 1 for no such file, 2 for a name that is a directory, 3
    // for a file too short, and 0 for a good one.
    EXPECT_EQ(store::OPENOLD("DRAPEVU.ANS", 20).result, 1);

    fs::create_directory("DRAPEVU.ANS");
    EXPECT_EQ(store::OPENOLD("DRAPEVU.ANS", 20).result, 2);
    fs::remove("DRAPEVU.ANS");

    std::vector<std::byte> rec(80, std::byte{' '});
    fortio::put_i32(rec, 0, 1);
    // The word at byte 68 is the one that comes back as `third`.
    fortio::put_i32(rec, 68, 80);
    {
        std::ofstream out("drapevu.ans", std::ios::binary);
        out.write(reinterpret_cast<const char*>(rec.data()), 80);
    }
    auto r = store::OPENOLD("DRAPEVU.ANS", 20);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.third, 80);
    EXPECT_FALSE(fortio::channels().is_open(20));

    // That word ends at byte 72, so a file of 71 bytes is one byte short. The channel is released
    // on this path as well.
    fs::resize_file("drapevu.ans", 71);
    EXPECT_EQ(store::OPENOLD("DRAPEVU.ANS", 20).result, 3);
    EXPECT_FALSE(fortio::channels().is_open(20));
}

}  // namespace
