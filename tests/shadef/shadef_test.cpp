// SHADEF: classes and symbols, whole runs of the three symbol methods on a
// rotated project against golden files, the answer cases of the listing
// and the block file, and every refused or aborted run leaving the older
// display files as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "programs/shadef/shadef_run.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/palette_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/text_file_builder.hpp"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// grade_class and effective_symbols are called directly on an Answers value filled in here, so
// this test needs no project folder and no files.
TEST(ShadefTables, ClassesAndSymbols) {
    shadef::Answers a;
    a.NCUTS = 3;
    a.DSP_CUTOFF = {1, 2, 3};
    struct Case {
        float value;
        int cls;
    } cases[] = {{0.5f, 0}, {1, 1}, {1.5f, 1}, {2, 2}, {3, 3}, {99, 3}, {-999.99f, 0}};
    // A cut-off belongs to the class it opens: with 1, 2, 3 the value 1 is already class 1, 1.5
    // stays there and 99 ends in class 3. Values below the first cut-off, -999.99 included, are
    // class 0.
    for (const Case& c : cases) EXPECT_EQ(shadef::grade_class(c.value, a), c.cls) << c.value;
    // Unordered cut-offs: the highest-numbered one reached wins.
    a.DSP_CUTOFF = {3, 1, 2};
    EXPECT_EQ(shadef::grade_class(3.5f, a), 3);
    // 1.5 reaches only the second cut-off, which is 1, and gets class 2 although the first
    // cut-off, 3, is not reached.
    EXPECT_EQ(shadef::grade_class(1.5f, a), 2);
    a.NCUTS = 0;
    // With NCUTS 0 the cut-offs still in the array do not count, so even 99 is class 0.
    EXPECT_EQ(shadef::grade_class(99, a), 0);

    a.DSP_SYMBOL[0] = {4, 5, 6};
    a.DSP_SYMBOL[2] = {7, 11, -1};
    for (const int method : {1, 2, 3}) {
        a.SYMMETHOD = method;
        const shadef::SymbolTable t = shadef::effective_symbols(a);
        // Method 1 uses the symbol of row 0, class 0 for the whole table (4), method 2 the class 0
        // symbol of each row (7 in row 2), and method 3 each entry itself, where the out-of-range
        // 11 and -1 become 0.
        EXPECT_EQ(t[2][1], method == 1 ? 4 : method == 2 ? 7 : 0) << method;
        EXPECT_EQ(t[2][2], method == 1 ? 4 : method == 2 ? 7 : 0) << method;
        EXPECT_EQ(t[0][2], method == 3 ? 6 : 4) << method;
    }
    EXPECT_EQ(shadef::SYMNAME(5), "\"X\"             ");
    EXPECT_EQ(shadef::FDESC(4), "INV-DST-ER");
}

// ---- whole runs --------------------------------------------------------------

struct Record {
    // One whole answer record, zero bytes at the start. The setters patch single fields at byte
    // offsets counted from 0, so a test changes just the answers it is about.
    std::vector<std::byte> b = std::vector<std::byte>(25044);
    void i32(std::size_t off, std::int32_t v) { fortio::put_i32(b, off, v); }
    void f32(std::size_t off, float v) { fortio::put_f32(b, off, v); }
    void text(std::size_t off, std::size_t len, const std::string& s) { fortio::put_text(b, off, len, s); }
    // The symbols lie class by class, 501 rows (0 to 500) each: row 2, class 1 is at 2160 + 4 x (2
    // + 501) = 4172. Eleven classes fill the space up to the cut-offs at 24204.
    void symbol(int k, int c, std::int32_t s) { i32(2160 + 4 * (static_cast<std::size_t>(k) + 501 * static_cast<std::size_t>(c)), s); }
    // keep cuts the file short, as the case with 25000 of the 25044 bytes does; the default npos
    // is larger than the record, so min then writes all of it.
    void write(const std::string& file, std::size_t keep = std::string::npos) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(std::min(keep, b.size())));
    }
};

constexpr int NC = 4, NR = 3, NL = 2;
// The 3 and the 2 agree with GMODTYPE 3 and GLABEL 2 in SetUp. The name is trimmed because it
// serves as a file name.
const std::string kGrade(fortio::rtrim(store::DBNAME(5, 3, 2, 0)));

// Runs from 1 at block (1, 1, 1) to 4 + 1 + 1 = 6 at (4, 3, 2), so the cut-offs 2.5 and 4 give
// blocks in all three classes.
float grade(int c, int r, int l) { return static_cast<float>(c) + 0.5f * static_cast<float>(r - 1) + static_cast<float>(l - 1); }
// Air, rocks 5 and 8, mined 5 and 8.
float rock(int c, int r, int l) {
    static const float codes[] = {0, 5, -5, 8, -8, 5, 8};
    // Steps through the seven codes: block (2, 2, 1) has index (1 + 4 + 2) % 7 = 0, which is air,
    // and (4, 1, 1) has index 5, which is code 5.
    return codes[(c - 1 + NC * (r - 1) + 2 * l) % 7];
}

class ShadefRun : public ::testing::Test {
public:  // the case tables change the answers
    // Builds a project folder, models and answers for a run that succeeds; a test then spoils or
    // changes single parts. It can be called again within a test, which is why a_ is reset as well
    // as the folder.
    void SetUp() override {
        folder_.reset();  // back to the starting folder before the next one
        store::Project p = support::grade_project(NC, NR, NL);
        support::set_grid(p, NC, NR, NL, 10, 20, 5);
        p.origin_east = 5000, p.origin_north = 8000, p.origin_elev = 100, p.rotation = 30;
        folder_ = std::make_unique<support::ProjectFolder>(p);
        ::setenv("APPDATA", fs::current_path().c_str(), 1);
        // Names for the class colours 1, 2 and 4, and for 100, whose name the listing also gives
        // to colour 150.
        support::write_palette(".", {{1, 255, 0, 0, "Red"}, {2, 0, 255, 0, "Green"}, {4, 0, 0, 255, "Blue"},
                                     {100, 90, 0, 90, "Last Purple"}});
        support::write_model(kGrade, NC, NR, NL, grade);
        support::write_model("R200", NC, NR, NL, rock);
        fs::create_directory("TS");
        a_ = Record();
        a_.i32(0, 1);
        // The name between the ampersands asks for a copy of the report; the golden file test
        // expects SHACOPY.PRN to equal SHADEF.PRN.
        a_.text(4, 64, "Display run &SHACOPY.PRN&");
        a_.text(72, 64, "Copper by class");
        // Rows 1..3: codes 5, 8 and 5 again (the later row wins).
        a_.i32(136, 3);
        a_.i32(140, 5), a_.i32(144, 8), a_.i32(148, 5);
        // GLABEL 2, GMODTYPE 3 and SYMMETHOD 3; tests patch offset 2148 to switch the method.
        a_.i32(2140, 2), a_.i32(2144, 3), a_.i32(2148, 3);
        a_.f32(2152, 7.5f);
        // NCUTS 2 makes three classes, 0 to 2, split at the 2.5 and 4 set below.
        a_.i32(2156, 2);
        // Row 3, class 2 gets the highest symbol, 3 + 6 = 9. The block checks compute their
        // expected symbols with the same formula.
        for (int k = 0; k <= 3; ++k)
            for (int c = 0; c <= 2; ++c) a_.symbol(k, c, (k + 3 * c) % 11);
        a_.f32(24204, 2.5f), a_.f32(24208, 4);
        a_.i32(24244, 1), a_.i32(24248, 2), a_.i32(24252, 4);
        a_.text(24288, 256, "TS\\");
    }
    // Runs SHADEF inside this process on the current a_ and returns its status. Pass false when
    // the test has prepared or removed SHADEF.ANS itself, because writing a_ would undo that.
    int run(bool write = true) {
        if (write) a_.write("SHADEF.ANS");
        return support::run_main("shadef", {"FL=S.FLG"}, [](int argc, char** argv) { return shadef::SHADEF(argc, argv); });
    }
    // TQGRADE.DAT as text: per record the classes, "|", the symbols.
    static std::string dump(const std::string& file) {
        const std::vector<std::byte> b = fortio::read_all_bytes(file);
        std::string out;
        // A record is one row of blocks, NC class bytes and then NC symbol bytes, 8 in all. An
        // incomplete record at the end would not show in the text.
        for (std::size_t at = 0; at + 2 * NC <= b.size(); at += 2 * NC) {
            for (std::size_t k = 0; k < 2 * NC; ++k) {
                if (k == NC) out += " |";
                out += " " + std::to_string(static_cast<int>(b[at + k]));
            }
            out += "\n";
        }
        return out;
    }
    // Class and symbol of block (c, r, l).
    static std::pair<int, int> block(int c, int r, int l) {
        const std::vector<std::byte> b = fortio::read_all_bytes("TS/TQGRADE.DAT");
        // Rows follow each other within a level, and levels after that: (3, 2, 2) lies in the
        // record at (3 + 1) x 8 = 32, its class at 34 and its symbol at 38. at() throws when the
        // file is too short.
        const std::size_t at = static_cast<std::size_t>(((l - 1) * NR + r - 1) * 2 * NC);
        return {static_cast<int>(b.at(at + static_cast<std::size_t>(c - 1))),
                static_cast<int>(b.at(at + NC + static_cast<std::size_t>(c - 1)))};
    }
    std::unique_ptr<support::ProjectFolder> folder_;
    Record a_;
    support::BoxRecorder boxes_;
};

TEST_F(ShadefRun, MethodsAgainstGoldenFiles) {
    // The outputs are compared whole with stored files, so the time must not come from the real
    // clock.
    platform::ScopedClock clock(std::make_unique<platform::FakeClock>());
    for (const int method : {1, 2, 3}) {
        const std::string name = "SHADEF_method" + std::to_string(method);
        // Removed so that the flag file found after the run was written by this pass.
        fs::remove("S.FLG");
        a_.i32(2148, method);
        ASSERT_EQ(run(), 0) << name << testing::PrintToString(boxes_.errors());
        EXPECT_EQ(slurp("S.FLG"), " SHADEF.PRN\r\n");
        EXPECT_EQ(slurp("SHACOPY.PRN"), slurp("SHADEF.PRN"));
        const std::string dat = dump("TS/TQGRADE.DAT");
        // dump ends with a line break and write_lines adds its own, so the last character is
        // dropped.
        support::write_lines(name + ".DAT.txt", {dat.substr(0, dat.size() - 1)});
        support::expect_golden(name + ".DAT.txt", "shadef", name + ".DAT.txt");
        support::expect_golden("TS/TQGRADE.PCF", "shadef", name + ".PCF");
        support::expect_golden("TS/TQGRADE.TXT", "shadef", name + ".TXT");
        support::expect_golden("SHADEF.PRN", "shadef", name + ".PRN");
        EXPECT_FALSE(fs::exists("TS/TQGRADE.DAT.NEW"));
    }
    // Method 3 block by block: air is missing and in class 0 with row 0's
    // symbol; 5 and -5 take the later row 3, 8 and -8 row 2.
    for (int l = 1; l <= NL; ++l)
        for (int r = 1; r <= NR; ++r)
            for (int c = 1; c <= NC; ++c) {
                // The files still hold the last pass, method 3. Block (4, 1, 1) has grade 4 and
                // code 5: class 2, row 3, symbol 3 + 6 = 9.
                const float g = grade(c, r, l), k = rock(c, r, l);
                const int cls = k == 0 ? 0 : g >= 4 ? 2 : g >= 2.5f ? 1 : 0;
                const int row = k == 0 ? 0 : (k == 5 || k == -5) ? 3 : 2;
                EXPECT_EQ(block(c, r, l), std::make_pair(cls, (row + 3 * cls) % 11)) << c << " " << r << " " << l;
            }
}

TEST_F(ShadefRun, WideProjectOnOneAndFourThreads) {
    // Rows of 1100 blocks go in runs of 14 rows: 14, 14 and 2 per level.
    constexpr int W = 1100, H = 30, D = 2;
    // The old folder has to go first; assignment alone would build the new one while the old one
    // still exists.
    folder_.reset();
    folder_ = std::make_unique<support::ProjectFolder>(support::grade_project(W, H, D));
    // Whole grades 0 to 6: 0 to 2 fall in class 0, 3 in class 1, and 4 to 6 in class 2.
    const auto g = [](int c, int r, int l) { return static_cast<float>((c + 2 * r + l) % 7); };
    const auto k = [](int c, int r, int l) {
        static const float codes[] = {0, 5, -5, 8, -8};
        return codes[(c / 3 + r + l) % 5];
    };
    support::write_model(kGrade, W, H, D, g);
    support::write_model("R200", W, H, D, k);
    fs::create_directory("TS");
    for (const char* threads : {"1", "4"}) {
        ::setenv("STRATIVA_THREADS", threads, 1);
        ASSERT_EQ(run(), 0) << threads << testing::PrintToString(boxes_.errors());
        const std::vector<std::byte> b = fortio::read_all_bytes("TS/TQGRADE.DAT");
        ASSERT_EQ(b.size(), static_cast<std::size_t>(2 * W * H * D));
        // Mismatches among the 66,000 blocks are counted, so a broken run gives one failure and
        // not one per block.
        int wrong = 0;
        for (int l = 1; l <= D; ++l)
            for (int r = 1; r <= H; ++r)
                for (int c = 1; c <= W; ++c) {
                    const float v = g(c, r, l), rock = k(c, r, l);
                    const int cls = rock == 0 ? 0 : v >= 4 ? 2 : v >= 2.5f ? 1 : 0;
                    const int row = rock == 0 ? 0 : (rock == 5 || rock == -5) ? 3 : 2;
                    // Offset of the class byte; the symbol lies W bytes further on. Level 2 starts
                    // at 30 x 2 x 1100 = 66,000.
                    const std::size_t at = static_cast<std::size_t>(((l - 1) * H + r - 1) * 2 * W + c - 1);
                    wrong += static_cast<int>(b[at]) != cls || static_cast<int>(b[at + W]) != (row + 3 * cls) % 11;
                }
        EXPECT_EQ(wrong, 0) << threads;
        // The first unknown code in row order, in a run after another's.
        support::write_model("R200", W, H, D, [&](int c, int r, int l) {
            // Rows 29 and 30 form the third run of level 2. Row 30 is bad from column 1 on, yet
            // the message must name row 29, column 1050, which comes first in row order.
            return (l == 2 && ((r == 29 && c == 1050) || r == 30)) ? 17.0f : k(c, r, l);
        });
        boxes_.clear();
        EXPECT_EQ(run(), 1) << threads;
        ASSERT_FALSE(boxes_.errors().empty());
        EXPECT_EQ(boxes_.errors().back(), "ERROR: Illegal rock code    17. at Level/Row/Column     2   29 1050") << threads;
        support::write_model("R200", W, H, D, k);
    }
    ::unsetenv("STRATIVA_THREADS");
}

TEST_F(ShadefRun, ListingAndBlockCases) {
    // NCUTS 0: one class, the ".LT." line with DSP_CUTOFF(1), one entry per row.
    a_.i32(2156, 0);
    ASSERT_EQ(run(), 0);
    {
        const std::vector<std::string> txt = support::read_lines("TS/TQGRADE.TXT");
        EXPECT_EQ(txt[3], " VALUE .LT.        2.500          COLOR =Red                     ");
        EXPECT_EQ(txt[4], "  SYMBOL TABLE: ");
        EXPECT_EQ(txt[10], "      0      0");
        EXPECT_EQ(txt[11], "      5      1");
        // Grades reach 5.5 in this row, but without cut-offs each block stays in class 0.
        for (int c = 1; c <= NC; ++c) EXPECT_EQ(block(c, 2, 2).first, 0);
    }
    // Method 1 reads no rock model: air blocks are classified by grade.
    a_.i32(2156, 2), a_.i32(2148, 1);
    fs::remove("R200");
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxes_.errors());
    EXPECT_EQ(block(4, 3, 2), std::make_pair(2, 0));  // grade 5, rock 0 in R200
    support::write_model("R200", NC, NR, NL, rock);
    // Symbols 11 and -1 are written and listed as 0 (SQUARE); colour 150 is
    // written as it is and named like 100.
    a_.i32(2148, 3);
    a_.symbol(2, 0, 11), a_.symbol(2, 1, -1), a_.symbol(2, 2, -1);
    a_.i32(24252, 150);
    ASSERT_EQ(run(), 0);
    const std::vector<std::string> txt = support::read_lines("TS/TQGRADE.TXT");
    EXPECT_EQ(txt[5], " VALUE .GE.        4.000(C/O#  2) COLOR =Last Purple             ");
    EXPECT_EQ(txt[14], "      8      0   0   0");
    EXPECT_EQ(txt.back(), " SYMBOL #  9 = CIRCLE          ");
    // The list holds the symbols in use: with row 2 all 0 these are 0, 1, 3, 4, 6, 7 and 9, so
    // symbol 0 stands seventh from the end.
    EXPECT_EQ(txt[txt.size() - 7], " SYMBOL #  0 = SQUARE          ");
    // One colour for each of the eleven possible classes; those not set in the answers are 0.
    EXPECT_EQ(support::read_lines("TS/TQGRADE.PCF")[4], "   1   2 150   0   0   0   0   0   0   0   0");
    EXPECT_EQ(block(3, 2, 2), std::make_pair(2, 0));  // rock 8 in class 2
    // A missing palette only warns: no colour names.
    fs::remove_all("Quintvale");
    boxes_.clear();
    ASSERT_EQ(run(), 0);
    ASSERT_FALSE(boxes_.errors().empty());
    // Compares the start of the text alone, since the path after it depends on the test's folder.
    EXPECT_EQ(boxes_.errors()[0].rfind("WARNING: Screen color pallette file not found: ", 0), 0u);
    EXPECT_EQ(support::read_lines("TS/TQGRADE.TXT")[3], " VALUE .LT.        2.500          COLOR =" + std::string(24, ' '));
}

TEST_F(ShadefRun, FoldersOfTheDisplayFiles) {
    struct Case {
        // A std::string and not a char pointer, because the third folder ends in two zero bytes
        // that a C string would lose.
        std::string dir;
        const char* file;
    } cases[] = {{"", "TQGRADE.DAT"}, {"TS", "TS/TQGRADE.DAT"}, {std::string("TS\\\0\0", 5), "TS/TQGRADE.DAT"}};
    for (const Case& c : cases) {
        // Both are removed so that the size checked below comes from this case's run.
        fs::remove("TQGRADE.DAT"), fs::remove("TS/TQGRADE.DAT");
        a_.text(24288, 256, "");
        std::copy(c.dir.begin(), c.dir.end(), reinterpret_cast<char*>(a_.b.data()) + 24288);
        ASSERT_EQ(run(), 0) << c.dir;
        EXPECT_EQ(fs::file_size(c.file), static_cast<std::uintmax_t>(2 * NC * NR * NL)) << c.dir;
    }
}

class ShadefOlder : public ShadefRun {
public:
    // Plants recognisable older output where the run writes. Call it after SetUp, which makes a
    // new folder, and before the run.
    void older() {
        for (const char* f : {"TS/TQGRADE.PCF", "TS/TQGRADE.DAT", "TS/TQGRADE.TXT"}) support::write_lines(f, {"older"});
        support::write_lines("SHADEF.PRN", {"older report"});
        fs::remove("SHACOPY.PRN");
    }
    void expect_older(const std::string& what) {
        for (const char* f : {"TS/TQGRADE.PCF", "TS/TQGRADE.DAT", "TS/TQGRADE.TXT"}) EXPECT_EQ(slurp(f), "older\n") << what << " " << f;
        EXPECT_FALSE(fs::exists("S.FLG")) << what;
        EXPECT_FALSE(fs::exists("SHACOPY.PRN")) << what;  // no older report passed off as this run's
        EXPECT_EQ(slurp("SHADEF.PRN"), "older report\n") << what;
        // extension() starts at the last dot, so TQGRADE.DAT.NEW counts as .NEW; the search covers
        // TS too.
        for (const auto& e : fs::recursive_directory_iterator("."))
            EXPECT_FALSE(e.is_regular_file() && e.path().extension() == ".NEW") << what << " " << e.path();
    }
};

TEST_F(ShadefOlder, RefusedRunsLeaveTheOlderFiles) {
    struct Case {
        const char* what;
        // Spoils one thing through the fixture, after SetUp, older and a first write of
        // SHADEF.ANS.
        std::function<void(ShadefOlder&)> set;
        std::string error;
        // False where set has itself removed or shortened SHADEF.ANS; run would otherwise write a
        // complete one again.
        bool rewrite = true;
    } cases[] = {
        {"501 symbol rocks", [](ShadefOlder& t) { t.a_.i32(136, 501); }, "ERROR: Number of symbol rock codes NSYMROCK 501 is above 500 in SHADEF.ANS"},
        {"11 cut-offs", [](ShadefOlder& t) { t.a_.i32(2156, 11); }, "ERROR: Number of cut-offs NCUTS 11 is not 0 to 10 in SHADEF.ANS"},
        {"-1 cut-offs", [](ShadefOlder& t) { t.a_.i32(2156, -1); }, "ERROR: Number of cut-offs NCUTS -1 is not 0 to 10 in SHADEF.ANS"},
        {"label 0", [](ShadefOlder& t) { t.a_.i32(2140, 0); }, "ERROR: Grade label GLABEL 0 is not 1 to 99 in SHADEF.ANS"},
        {"label 100", [](ShadefOlder& t) { t.a_.i32(2140, 100); }, "ERROR: Grade label GLABEL 100 is not 1 to 99 in SHADEF.ANS"},
        {"model type 6", [](ShadefOlder& t) { t.a_.i32(2144, 6); }, "ERROR: Model type GMODTYPE 6 is not 1 to 5 in SHADEF.ANS"},
        {"method 4", [](ShadefOlder& t) { t.a_.i32(2148, 4); }, "ERROR: Symbol method SYMMETHOD 4 is not 1 to 3 in SHADEF.ANS"},
        {"no SHADEF.ANS", [](ShadefOlder&) { fs::remove("SHADEF.ANS"); }, "ERROR: Answerfile SHADEF.ANS does not exist", false},
        {"short SHADEF.ANS", [](ShadefOlder& t) { t.a_.write("SHADEF.ANS", 25000); }, "ERROR: Answer record 1 does not exist in SHADEF.ANS", false},
        {"no grade model", [](ShadefOlder&) { fs::remove(kGrade); }, ""},
        {"unknown rock code", [](ShadefOlder&) { support::write_model("R200", NC, NR, NL, [](int c, int r, int l) { return c == 3 && r == 2 && l == 2 ? -17.0f : 5.0f; }); },
         "ERROR: Illegal rock code    17. at Level/Row/Column     2    2    3"},
        {"no folder", [](ShadefOlder& t) { t.a_.text(24288, 256, "NOWHERE\\"); },
         "ERROR: Cannot open grade block file.  Check to be sure\r"
         "you have selected a valid folder in which to write the file.\r"
         " File specified: NOWHERE\\TQGRADE.PCF"},
    };
    // googletest calls SetUp once per test, so each case calls it again for a fresh folder and
    // unspoilt answers.
    for (const Case& c : cases) {
        SetUp();
        older();
        a_.write("SHADEF.ANS");
        c.set(*this);
        boxes_.clear();
        EXPECT_EQ(run(c.rewrite), 1) << c.what;
        ASSERT_FALSE(boxes_.errors().empty()) << c.what;
        // An empty text asks for some error without fixing its words, as for the missing grade
        // model.
        if (!c.error.empty()) {
            // The last box counts. The model's -17 is reported as 17., without its sign.
            EXPECT_EQ(boxes_.errors().back(), c.error) << c.what;
        }
        if (std::string(c.what) != "no folder") expect_older(c.what);
    }
}

TEST_F(ShadefOlder, CancelAtTheSecondLevel) {
    older();
    // By the second level the run has already worked through the first, so the older files must
    // survive a run that was well under way.
    boxes_.script().press(2, NR);
    boxes_.script().answer(platform::kYes);
    EXPECT_EQ(run(), 1);
    expect_older("cancel at level 2");
}

TEST_F(ShadefOlder, TemplateIsIgnoredWithoutATerminal) {
    older();
    a_.write("SHADEF.ANS");
    // 99 is beyond the limit of 10 cut-offs, so a run that took the template's value would be
    // refused; status 0 shows that it kept the answer file's.
    support::write_lines("X.TPL", {"NCUTS = 99"});
    const auto r = support::run_process(support::bin("shadef"), {"TF=X.TPL", "FL=S.FLG"}, folder_->path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("S.FLG"), " SHADEF.PRN\r\n");
    EXPECT_EQ(fs::file_size("TS/TQGRADE.DAT"), static_cast<std::uintmax_t>(2 * NC * NR * NL));
}

}  // namespace
