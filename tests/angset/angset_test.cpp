// ANGSET: the slope codes, whole runs in rock and azimuth mode against
// golden files, the rock list and sector cases, the template folder, and
// every refused or aborted run leaving the older template set as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "platform/clock.hpp"
#include "programs/angset/angset_run.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/text_file_builder.hpp"

namespace {

namespace fs = std::filesystem;

// The text keeps its carriage returns, so the flag file checks below can compare against an exact
// "\r\n".
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// The codes follow 1000 times the cotangent of the angle: 45 gives 1000, 60 gives 577.35 and so
// 577. The -5 case pins the rounding: the cotangent gives -11430.05 but the code is -11429, which
// is what adding one half and then dropping the fraction yields. From 90 degrees up the code is a
// fixed 10, while 89.99 still goes through the formula and ends at 0.
TEST(AngsetCodes, SlopeCodesCatchBenchesAndStoredRange) {
    struct Case {
        float angle;
        std::int32_t code;
    } cases[] = {{45, 1000}, {60, 577}, {30, 1732}, {89.99f, 0}, {90, 10}, {120, 10},
                 {0.1f, 32767}, {0, 32767}, {-0.0f, 32767}, {-5, -11429}};
    for (const Case& c : cases) EXPECT_EQ(angset::slope_code(c.angle), c.code) << c.angle;
    // NaN has to land on the same fixed code as the angles from 90 up, not on whatever a float to
    // integer conversion of NaN would give.
    EXPECT_EQ(angset::slope_code(std::nanf("")), 10);
    // A catch bench 5 wide on a level 10 high adds 1000 * 5 / 10 = 500 to the slope code.
    EXPECT_EQ(angset::catch_increment(5, 10), 500);
    // The sums are formed in 64 bits, so adding a catch increment to a code at either end of the
    // range cannot wrap before stored_code limits it to what 2 bytes hold.
    EXPECT_EQ(angset::stored_code(std::int64_t{1000} + 500), 1500);
    EXPECT_EQ(angset::stored_code(std::int64_t{32767} + 500), 32767);
    EXPECT_EQ(angset::stored_code(std::int64_t{-32768} - 500), -32768);
    // A tiny negative angle: far below the 2-byte range, stored at its floor.
    EXPECT_LT(angset::slope_code(-0.001f), -32768);
    // slope_code limits the high side itself (0.1 degrees already gives 32767) but lets about -57
    // million through here, so the low side depends on stored_code being applied before the value
    // is written.
    EXPECT_EQ(angset::stored_code(angset::slope_code(-0.001f)), -32768);
}

// Blanks and NUL bytes at the end go first, then a closing backslash, and one backslash is put
// back before the file name. If nothing is left, as with a lone backslash, the file name stands
// alone and means the current folder.
TEST(AngsetCodes, TemplateFolder) {
    // One letter and 255 blanks fill exactly 256 characters, so the word after them lies past the
    // part of the folder that counts.
    const std::string long_dir = "T" + std::string(255, ' ') + "IGNORED";
    struct Case {
        std::string dir, path;
    } cases[] = {
        {"", "EXPSLP01.DAT"},
        {std::string(512, ' '), "EXPSLP01.DAT"},
        {"C:\\TS\\MAPS", "C:\\TS\\MAPS\\EXPSLP01.DAT"},
        {"C:\\TS\\MAPS\\", "C:\\TS\\MAPS\\EXPSLP01.DAT"},
        {std::string("MAPS\\\0\0  ", 9), "MAPS\\EXPSLP01.DAT"},
        {"\\", "EXPSLP01.DAT"},
        {long_dir, "T\\EXPSLP01.DAT"},
    };
    for (const Case& c : cases) EXPECT_EQ(angset::template_path(c.dir, "EXPSLP01.DAT"), c.path) << c.dir;
}

// ---- whole runs --------------------------------------------------------------

// The two answer records laid out byte by byte.
struct Record {
    // Starts as all zero bytes, so a field that a test does not set reads as 0.
    std::vector<std::byte> b;
    explicit Record(std::size_t n) : b(n) {}
    void i32(std::size_t off, std::int32_t v) { fortio::put_i32(b, off, v); }
    void f32(std::size_t off, float v) { fortio::put_f32(b, off, v); }
    void text(std::size_t off, std::size_t len, const std::string& s) { fortio::put_text(b, off, len, s); }
    // A `keep` below the record size writes only that many leading bytes, which is how the short
    // answer file cases are made; the default writes the whole record.
    void write(const std::string& file, std::size_t keep = std::string::npos) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(std::min(keep, b.size())));
    }
};

constexpr int NC = 4, NR = 3, NL = 3;

// Rock codes cycling through listed, mined, air, missing and unlisted ones.
float rock(int c, int r, int l) {
    // The index moves on by one per column and per level and by NC per row. The 12 blocks of a
    // level run through the table one and a half times, so each level holds all eight codes.
    static const float codes[] = {0, 12, -12, 7, 99, -999.99f, 3, -7};
    return codes[(c - 1 + NC * (r - 1) + l) % 8];
}

class AngsetRun : public ::testing::Test {
public:  // the case tables change the answers
    void SetUp() override {
        // Assigning the new folder directly would build it first and destroy the old one
        // afterwards, leaving the process in the starting folder and not in the new one.
        folder_.reset();  // back to the starting folder before the next one
        store::Project p = support::grid_project(NC, NR, NL, 10, 10, 10);
        p.origin_east = 1000, p.origin_north = 2000, p.origin_elev = 300, p.rotation = 30;
        folder_ = std::make_unique<support::ProjectFolder>(p);
        support::write_model("R200", NC, NR, NL, rock);
        fs::create_directory("TSMP");
        // Both records start afresh because SetUp is also called by hand between cases, and
        // changes made by one case must not reach the next.
        ans_ = Record(4116716), kvr_ = Record(8416);
        // KVR.ANS: default slope 50; entries 7, 12, 7 at 45, 60, 30 degrees.
        kvr_.i32(0, 1);
        // The default angle sits just before the angle list at 2232. 50 degrees codes as 839, the
        // value expected wherever a block takes no list entry.
        kvr_.f32(2228, 50);
        list({7, 12, 7}, {45, 60, 30});
        // ANGSET.ANS: slot 2 in TSMP, rock mode.
        ans_.i32(0, 1);
        // The file name between the ampersands is where the run leaves a second copy of its
        // report; the golden test compares it with ANGSET.PRN.
        ans_.text(4, 64, "Slope run &ANGCOPY.PRN&");
        // The slot number becomes the two digits in the file names, here EXPSLP02.
        ans_.i32(72, 2);
        ans_.text(80, 512, "TSMP\\");
        ans_.i32(596, 4);
        // Four azimuths bound three sectors, since the header counts NAZM - 1; the azimuth
        // template then has one record per sector with one code per level.
        const float azm[] = {0, 90, 180, 360}, slope[] = {0, 45, 55, 35};
        for (int k = 0; k < 4; ++k) ans_.f32(992 + 4 * k, azm[k]), ans_.f32(1152 + 4 * k, slope[k]);
        // Face angles by list position: 70 at position 0 serves all listed rocks in catch mode 1,
        // and 65, 75 and 80 belong to entries 1 to 3 in catch mode 2.
        const float face[] = {70, 65, 75, 80};
        for (int k = 0; k < 4; ++k) ans_.f32(8516 + 4 * k, face[k]);
        // Widths differ by level and by position, so a code built from the wrong level or the
        // wrong list entry shows up. Level 2 at position 1 is 3 + 2 + 0.5 = 5.5, which adds 550 on
        // a level 10 high.
        for (int k = 0; k <= 3; ++k)
            for (int L = 1; L <= 2048; ++L) catch_width(L, k, 3.0f + static_cast<float>(L) + 0.5f * static_cast<float>(k));
    }
    // `angles` must be at least as long as `codes`. A shorter list lowers the count but leaves
    // earlier entries in the record beyond it.
    void list(const std::vector<std::int32_t>& codes, const std::vector<float>& angles) {
        kvr_.i32(4248, static_cast<std::int32_t>(codes.size()));
        for (std::size_t r = 0; r < codes.size(); ++r) kvr_.i32(4252 + 4 * r, codes[r]), kvr_.f32(2232 + 4 * r, angles[r]);
    }
    // Levels count from 1 and positions from 0. The level varies fastest, with room for 2048
    // levels per position.
    void catch_width(int L, int k, float w) {
        ans_.f32(10520 + 4 * (static_cast<std::size_t>(L - 1) + 2048 * static_cast<std::size_t>(k)), w);
    }
    void mode(int az, int icatch) { ans_.i32(592, az), ans_.i32(76, icatch); }
    // Pass false when a test has removed or cut the answer files on disk, since writing them again
    // would undo that. The program runs inside the test process, so boxes_ sees its messages; 0
    // means completed and 1 refused or aborted.
    int run(bool write = true) {
        if (write) ans_.write("ANGSET.ANS"), kvr_.write("KVR.ANS");
        return support::run_main("angset", {"FL=A.FLG"}, [](int argc, char** argv) { return angset::ANGSET(argc, argv); });
    }
    // A binary output as text: one line per record of `recl` bytes.
    static std::string dump(const std::string& file, std::size_t recl, bool reals) {
        const std::vector<std::byte> b = fortio::read_all_bytes(file);
        std::string out;
        // Bytes after the last full record are not shown, so tests that care about the exact
        // length check the file size as well.
        for (std::size_t at = 0; at + recl <= b.size(); at += recl) {
            for (std::size_t k = at; k < at + recl; k += reals ? 4 : 2) {
                char buf[32];
                if (reals)
                    std::snprintf(buf, sizeof buf, " %g", static_cast<double>(fortio::get_f32(b, k)));
                else
                    std::snprintf(buf, sizeof buf, " %d", fortio::get_i16(b, k));
                out += buf;
            }
            out += "\n";
        }
        return out;
    }
    static std::vector<std::int16_t> codes(const std::string& file) {
        const std::vector<std::byte> b = fortio::read_all_bytes(file);
        std::vector<std::int16_t> v(b.size() / 2);
        for (std::size_t k = 0; k < v.size(); ++k) v[k] = fortio::get_i16(b, 2 * k);
        return v;
    }
    std::unique_ptr<support::ProjectFolder> folder_;
    Record ans_{4116716}, kvr_{8416};
    // Collects the message boxes of a run and can be scripted to press cancel and answer
    // questions.
    support::BoxRecorder boxes_;
};

TEST_F(AngsetRun, TemplatesAgainstGoldenFiles) {
    // Keeps the real time out of the files that are compared with the golden ones.
    platform::ScopedClock clock(std::make_unique<platform::FakeClock>());
    for (const int az : {0, 1})
        for (const int icatch : {0, 1, 2}) {
            const std::string name = std::string("ANGSET_") + (az ? "azimuth" : "rock") + std::to_string(icatch);
            // Removes what the pass before wrote, so each file checked below comes from this pass.
            // Without it the GXXX of the rock passes would still be there when the azimuth passes
            // check that there is none.
            for (const char* f : {"TSMP/EXPSLP02.DAT", "TSMP/EXPSLP02.PCF", "GXXX", "junk.del", "A.FLG"}) fs::remove(f);
            mode(az, icatch);
            ASSERT_EQ(run(), 0) << name << testing::PrintToString(boxes_.errors());
            EXPECT_EQ(slurp("A.FLG"), " ANGSET.PRN\r\n");
            EXPECT_EQ(slurp("ANGCOPY.PRN"), slurp("ANGSET.PRN"));
            // With FL=A.FLG the flag goes to that name alone.
            EXPECT_FALSE(fs::exists("ANGSET.FLG"));
            // A line is one row of blocks in rock mode and one sector in azimuth mode. The last
            // line end is cut before write_lines, which adds its own.
            const std::string dat = dump("TSMP/EXPSLP02.DAT", az ? 2 * NL : 2 * NC, false);
            support::write_lines(name + ".DAT.txt", {dat.substr(0, dat.size() - 1)});
            support::expect_golden(name + ".DAT.txt", "angset", name + ".DAT.txt");
            support::expect_golden("TSMP/EXPSLP02.PCF", "angset", name + ".PCF");
            support::expect_golden("junk.del", "angset", name + ".junk.del");
            support::expect_golden("ANGSET.PRN", "angset", name + ".PRN");
            if (az == 0) {
                // GXXX holds the same codes as 4-byte reals. %g prints whole numbers of up to six
                // digits without a point or exponent, so its dump must equal that of the 2-byte
                // template.
                EXPECT_EQ(dump("GXXX", 4 * NC, true), [&] {
                    std::string s;
                    for (std::size_t k = 0; k < dat.size(); ++k) s += dat[k];
                    return s;
                }()) << name;
            } else {
                EXPECT_FALSE(fs::exists("GXXX")) << name;
            }
            // Outputs are built under a .NEW name first; a completed run must leave none of those
            // behind.
            for (const auto& e : fs::recursive_directory_iterator("."))
                EXPECT_NE(e.path().extension(), ".NEW") << name << " " << e.path();
        }
}

// The rock list: each block's code against the list entry it takes.
TEST_F(AngsetRun, RockListCases) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> codes;
        std::vector<float> angles;
        // Mode 0 codes the angle of the list entry itself. Mode 1 uses face angle and catch widths
        // of position 0 for all listed rocks, and mode 2 those of the entry's own position.
        // Unlisted blocks get the plain default in each mode, with no catch bench added.
        int icatch;
        std::function<std::int16_t(float rock, int level)> expect;
    } cases[] = {
        {"no list: the default everywhere", {}, {}, 2, [](float, int) -> std::int16_t { return 839; }},
        {"mined and unmined codes alike; air, missing and unlisted codes the default", {12}, {60}, 0,
         [](float r, int) -> std::int16_t { return r == 12 || r == -12 ? 577 : 839; }},
        {"air listed is no longer the default", {0}, {45}, 0,
         [](float r, int) -> std::int16_t { return r == 0 ? 1000 : 839; }},
        {"a code listed twice takes its first entry", {7, 7}, {45, 30}, 0,
         [](float r, int) -> std::int16_t { return r == 7 || r == -7 ? 1000 : 839; }},
        // FACEANGLE(1) 65 -> 466, FACEANGLE(2) 75 -> 268; CATCH(L, 1) = 3.5 + L
        // adds 350 + 100 L, by list position and not by code.
        {"catch benches of the first entry's position", {7, 7}, {45, 30}, 2,
         [](float r, int L) -> std::int16_t { return r == 7 || r == -7 ? static_cast<std::int16_t>(466 + 350 + 100 * L) : 839; }},
        {"one catch set for all listed rocks", {12, 3}, {45, 30}, 1,
         [](float r, int L) -> std::int16_t {
             // Position 0 has face 70, code 364, and width 3 + L, which adds 300 + 100 L; level 2
             // gives 364 + 500 = 864 whichever of the two rocks it is.
             return r == 12 || r == -12 || r == 3 ? static_cast<std::int16_t>(364 + 300 + 100 * L) : 839;
         }},
    };
    for (const Case& c : cases) {
        // A new record drops the entries of the case before, so the default angle and the count
        // have to be set again.
        kvr_ = Record(8416);
        kvr_.i32(0, 1), kvr_.f32(2228, 50);
        list(c.codes, c.angles);
        mode(0, c.icatch);
        ASSERT_EQ(run(), 0) << c.what << testing::PrintToString(boxes_.errors());
        const std::vector<std::int16_t> got = codes("TSMP/EXPSLP02.DAT");
        ASSERT_EQ(got.size(), static_cast<std::size_t>(NC * NR * NL)) << c.what;
        // The template stores columns fastest, then rows, then levels, so k only needs to step
        // once per block.
        std::size_t k = 0;
        for (int L = 1; L <= NL; ++L)
            for (int r = 1; r <= NR; ++r)
                for (int col = 1; col <= NC; ++col, ++k)
                    EXPECT_EQ(got[k], c.expect(rock(col, r, L), L)) << c.what << " at " << col << " " << r << " " << L;
    }
}

TEST_F(AngsetRun, WideProjectOnOneAndFourThreads) {
    // Rows of 1100 blocks go in runs of 14 rows: 14, 14 and 2 per level.
    constexpr int W = 1100, H = 30, D = 3;
    folder_.reset();
    folder_ = std::make_unique<support::ProjectFolder>(support::grid_project(W, H, D, 10, 10, 10));
    const auto k = [](int c, int r, int l) {
        // Dividing the column by 5 makes stretches of five equal codes, and the row and level
        // shifts keep neighbouring rows and levels different, so rows written in the wrong order
        // would not match.
        static const float codes[] = {0, 12, -12, 7, 99, -7};
        return codes[(c / 5 + 2 * r + l) % 6];
    };
    support::write_model("R200", W, H, D, k);
    fs::create_directory("TSMP");
    mode(0, 2);
    // Both thread counts are held to the same expected values, so the result may not depend on how
    // the rows are shared out.
    for (const char* threads : {"1", "4"}) {
        ::setenv("STRATIVA_THREADS", threads, 1);
        ASSERT_EQ(run(), 0) << threads << testing::PrintToString(boxes_.errors());
        const std::vector<std::int16_t> got = codes("TSMP/EXPSLP02.DAT");
        const std::vector<std::byte> test = fortio::read_all_bytes("GXXX");
        ASSERT_EQ(got.size(), static_cast<std::size_t>(W * H * D));
        ASSERT_EQ(test.size(), 4 * got.size());
        // Entry 1 (7) and entry 2 (12) with their catch benches, else the default.
        int wrong = 0;
        std::size_t at = 0;
        for (int L = 1; L <= D; ++L)
            for (int r = 1; r <= H; ++r)
                for (int c = 1; c <= W; ++c, ++at) {
                    const float rock = k(c, r, L);
                    // The list is 7, 12, 7, and the third entry is never reached because the first
                    // match wins. On level 1 rock 7 gives 466 + 450 = 916 and rock 12 gives 268 +
                    // 500 = 768.
                    const int want = rock == 7 || rock == -7     ? 466 + 350 + 100 * L
                                     : rock == 12 || rock == -12 ? 268 + 400 + 100 * L
                                                                 : 839;
                    // A block counts once if either its 2-byte code or its real in GXXX differs.
                    wrong += got[at] != want || fortio::get_f32(test, 4 * at) != static_cast<float>(want);
                }
        EXPECT_EQ(wrong, 0) << threads;
    }
    ::unsetenv("STRATIVA_THREADS");
}

TEST_F(AngsetRun, SectorsAndFolders) {
    // NAZM 0 and 1: no sector, no record, the header counts NAZM - 1.
    for (const int nazm : {0, 1}) {
        mode(1, 0);
        ans_.i32(596, nazm);
        ASSERT_EQ(run(), 0) << nazm;
        EXPECT_EQ(fs::file_size("TSMP/EXPSLP02.DAT"), 0u) << nazm;
        const std::vector<std::string> pcf = support::read_lines("TSMP/EXPSLP02.PCF");
        ASSERT_EQ(pcf.size(), 4u) << nazm;
        // The counts stand in fields five wide: columns, rows, levels, then NAZM - 1, which goes
        // to -1 for no azimuths and is not held at 0.
        EXPECT_EQ(pcf[1], "    4    3    3" + std::string(nazm == 0 ? "   -1" : "    0") + "    0");
        EXPECT_EQ(slurp("junk.del"), "");
    }
    // A blank folder is the project folder; NUL bytes and a trailing
    // backslash are cut; only the first 256 characters count.
    mode(0, 0);
    struct Case {
        // A std::string with an explicit length, since a plain literal would end at the first NUL
        // byte.
        std::string dir;
        const char* file;
    } cases[] = {
        {"", "EXPSLP02.PCF"},
        {std::string("TSMP\0\0\0", 7), "TSMP/EXPSLP02.PCF"},
        {"TSMP" + std::string(252, ' ') + "X\\MORE", "TSMP/EXPSLP02.PCF"},
        {fs::current_path().string() + "/TSMP\\", "TSMP/EXPSLP02.PCF"},
    };
    for (const Case& c : cases) {
        // Both places are cleared so that the file found afterwards can only come from this case.
        fs::remove("EXPSLP02.PCF"), fs::remove("TSMP/EXPSLP02.PCF");
        ans_.text(80, 512, "");
        // The bytes are copied raw to bring NULs into the record as they are, and no more than the
        // 512 bytes of the field, so the values after it stay intact.
        std::memcpy(ans_.b.data() + 80, c.dir.data(), std::min<std::size_t>(c.dir.size(), 512));
        ASSERT_EQ(run(), 0) << c.dir;
        EXPECT_TRUE(fs::exists(c.file)) << c.dir;
    }
}

// A longer older template and its header: replaced whole by a completed
// run, left byte for byte by every run that does not complete.
class AngsetOlder : public AngsetRun {
public:  // the case tables change the answers
    // The older files are longer than the new ones, 1000 bytes against 72 for the template and
    // 3000 against 144 for GXXX, so leftover records would show in the size. ANGCOPY.PRN is
    // removed so that finding it later means the run made it.
    void older() {
        support::write_bytes("TSMP/EXPSLP02.DAT", 1000);
        support::write_lines("TSMP/EXPSLP02.PCF", {"older header"});
        support::write_bytes("GXXX", 3000);
        support::write_lines("ANGSET.PRN", {"older report"});
        fs::remove("ANGCOPY.PRN");
    }
    // ANGSET.PRN is not checked here, because some refusals come only after the older report has
    // been replaced.
    void expect_older(const std::string& what) {
        EXPECT_EQ(fs::file_size("TSMP/EXPSLP02.DAT"), 1000u) << what;
        EXPECT_EQ(slurp("TSMP/EXPSLP02.PCF"), "older header\n") << what;
        EXPECT_EQ(fs::file_size("GXXX"), 3000u) << what;
        EXPECT_FALSE(fs::exists("A.FLG")) << what;
        // Only regular files count, since some cases plant a directory with a .NEW name to make
        // the opening of that output fail.
        for (const auto& e : fs::recursive_directory_iterator("."))
            EXPECT_FALSE(e.is_regular_file() && e.path().extension() == ".NEW") << what << " " << e.path();
    }
};

TEST_F(AngsetOlder, CompletedRunLeavesNoStaleRecords) {
    older();
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(fs::file_size("TSMP/EXPSLP02.DAT"), static_cast<std::uintmax_t>(2 * NC * NR * NL));
    EXPECT_EQ(fs::file_size("GXXX"), static_cast<std::uintmax_t>(4 * NC * NR * NL));
}

TEST_F(AngsetOlder, RefusedRunsLeaveTheOlderSet) {
    struct Case {
        const char* what;
        // Changes the answer records in memory or the files on disk; in the second case `rewrite`
        // must be false unless the file changed is not an answer file.
        std::function<void(AngsetOlder&)> set;
        // Compared as the start of the last error shown, so a text may stop before its variable
        // part. Empty accepts any message but still requires one.
        std::string error;
        bool rewrite = true;  // the answer sets written after `set`
        bool before_report = true;  // refused before the older report goes
    } cases[] = {
        {"template number 0", [](AngsetOlder& t) { t.ans_.i32(72, 0); }, "ERROR: Template number NTEMPL 0 is not 1 to 5 in ANGSET.ANS"},
        {"template number 6", [](AngsetOlder& t) { t.ans_.i32(72, 6); }, "ERROR: Template number NTEMPL 6 is not 1 to 5 in ANGSET.ANS"},
        {"slope mode 2", [](AngsetOlder& t) { t.ans_.i32(592, 2); }, "ERROR: Slope mode IAZMODE 2 is not 0 or 1 in ANGSET.ANS"},
        {"catch mode 3", [](AngsetOlder& t) { t.ans_.i32(76, 3); }, "ERROR: Catch bench mode ICATCH 3 is not 0, 1 or 2 in ANGSET.ANS"},
        {"catch mode -1", [](AngsetOlder& t) { t.ans_.i32(76, -1); }, "ERROR: Catch bench mode ICATCH -1 is not 0, 1 or 2 in ANGSET.ANS"},
        {"41 azimuths", [](AngsetOlder& t) { t.ans_.i32(596, 41); }, "ERROR: Number of azimuths NAZM 41 is above 40 in ANGSET.ANS"},
        {"501 rocks listed", [](AngsetOlder& t) { t.kvr_.i32(4248, 501); }, "ERROR: Rock list count 501 is above 500 in KVR.ANS"},
        {"no ANGSET.ANS", [](AngsetOlder&) { fs::remove("ANGSET.ANS"); }, "ERROR: Answerfile ANGSET.ANS does not exist", false},
        {"short ANGSET.ANS", [](AngsetOlder& t) { t.ans_.write("ANGSET.ANS", 4000000); }, "ERROR: Answer record 1 does not exist in ANGSET.ANS", false},
        {"no KVR.ANS", [](AngsetOlder&) { fs::remove("KVR.ANS"); }, "ERROR: Answerfile KVR.ANS not found", false},
        {"short KVR.ANS", [](AngsetOlder& t) { t.kvr_.write("KVR.ANS", 6440); },
         "ERROR: Cannot read the current record of KVR.ANS (record 1", false},
        {"no R200", [](AngsetOlder&) { fs::remove("R200"); }, ""},
        {"GXXX not opened", [](AngsetOlder&) { fs::create_directory("GXXX.NEW"); }, "ERROR: Cannot open file GXXX", true, false},
        {"no template folder", [](AngsetOlder& t) { t.ans_.text(80, 512, "NOWHERE"); },
         "ERROR: Cannot open slope output file.  Check to be sure\r"
         "you have selected a valid folder in which to write the file.\r"
         " File specified: NOWHERE\\EXPSLP02.DAT", true, false},
        {"header not opened", [](AngsetOlder&) { fs::create_directory("TSMP/EXPSLP02.PCF.NEW"); },
         "ERROR: Cannot open slope output file.  Check to be sure\r"
         "you have selected a valid folder in which to write the file.\r"
         " File specified: TSMP\\EXPSLP02.PCF", true, false},
    };
    for (const Case& c : cases) {
        // Called again on top of the framework's own call, so each case gets a new folder and
        // unchanged answers.
        SetUp();
        older();
        // Written before `set` so that it has complete answer files to remove or cut short.
        ans_.write("ANGSET.ANS"), kvr_.write("KVR.ANS");
        c.set(*this);
        // Without this, errors of the case before would satisfy the checks below even if this run
        // showed none.
        boxes_.clear();
        EXPECT_EQ(run(c.rewrite), 1) << c.what;
        // Has to stop the test here, because back() on an empty list is undefined.
        ASSERT_FALSE(boxes_.errors().empty()) << c.what;
        if (!c.error.empty()) {
            EXPECT_EQ(boxes_.errors().back().substr(0, c.error.size()), c.error) << c.what;
        }
        expect_older(c.what);
        if (c.before_report) {
            // The older report stays and is not passed off as this run's.
            EXPECT_EQ(slurp("ANGSET.PRN"), "older report\n") << c.what;
            EXPECT_FALSE(fs::exists("ANGCOPY.PRN")) << c.what;
        }
        fs::remove("GXXX.NEW"), fs::remove("TSMP/EXPSLP02.PCF.NEW");
    }
}

TEST_F(AngsetOlder, CancelAtTheSecondLevel) {
    older();
    // Scripts a cancel and then a yes to the question that follows it. The run must end with
    // status 1 like a refusal, and the work already done on the first level must not reach the
    // older files.
    boxes_.script().press(2, 1);
    boxes_.script().answer(platform::kYes);
    EXPECT_EQ(run(), 1);
    expect_older("cancel at level 2");
}

TEST_F(AngsetOlder, TemplateIsIgnoredWithoutATerminal) {
    older();
    // run() is not used here, so the answer files have to be written by hand.
    ans_.write("ANGSET.ANS"), kvr_.write("KVR.ANS");
    // Template number 9 lies outside 1 to 5 and would be refused if it were taken, so status 0 and
    // output in slot 2 show that it was not.
    support::write_lines("X.TPL", {"NTEMPL = 9"});
    // Started as a separate process in the project folder; boxes_ cannot see its messages, so a
    // failure prints its error output.
    const auto r = support::run_process(support::bin("angset"), {"TF=X.TPL", "FL=A.FLG"}, folder_->path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("A.FLG"), " ANGSET.PRN\r\n");
    EXPECT_EQ(fs::file_size("TSMP/EXPSLP02.DAT"), static_cast<std::uintmax_t>(2 * NC * NR * NL));
}

}  // namespace
