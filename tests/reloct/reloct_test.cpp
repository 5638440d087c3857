// RELOCT between generated project folders: offsets of shifted and rotated
// origins, range checks, labelled names, the move of models and surfaces
// with each target handling, the report, and the refusals that must leave
// both projects as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "geom/rotation.hpp"
#include "programs/reloct/reloct_run.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;
using store::kMissing;

// Returns the text with its carriage returns still in it, so the checks below can spell out \r\n
// and two files can be compared exactly.
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// A grid of 10 x 10 x 10 blocks, each 25 wide, 20 deep and 10 high. Only origin and rotation vary
// between the cases, so an offset can be worked out by dividing the origin shift by 25, 20 or 10.
reloct::GridFigures figures(float east, float north, float elev, float rotation = 0) {
    reloct::GridFigures g;
    g.east = east, g.north = north, g.elev = elev, g.rotation = rotation;
    g.NCOL = 10, g.NROW = 10, g.NLEV = 10;
    g.col_size = 25, g.row_size = 20, g.lev_size = 10;
    return g;
}

// An offset is what must be added to an old index to get the current one. It is negative when the
// current origin lies further north, east or up: with the origin 20 further north, old row 2
// becomes current row 1, hence -1.
TEST(ReloctOffsets, WholeBlocksBetweenTheOrigins) {
    // Rotated 30 degrees: the current origin 2 columns and 1 row along the
    // grid's own axes from the old one.
    double rx = 50, ry = 20, rz = 0;
    // rx, ry and rz go in as distances along the grid's axes (50 is 2 columns of 25, 20 is 1 row
    // of 20) and come out as the east, north and elevation shift. The rotated case adds them to
    // the old origin.
    geom::LOC2WLD(0, 0, 0, 30.0f, rx, ry, rz);
    struct Case {
        const char* what;
        reloct::GridFigures old, cur;
        int row, col, lev;
        bool row_w, col_w, lev_w;
    };
    // A shift that is not a whole number of blocks still gives an offset, but may raise the
    // warning of that axis. 25.05 / 25 is 1.002 blocks and passes silently, 25.2 / 25 is 1.008 and
    // warns. 35 / 10 is 3.5 levels, which gives 3 with a warning.
    const std::vector<Case> cases = {
        {"identical", figures(1000, 2000, 100), figures(1000, 2000, 100), 0, 0, 0, false, false, false},
        {"one block north", figures(1000, 2000, 100), figures(1000, 2020, 100), -1, 0, 0, false, false, false},
        {"one block south", figures(1000, 2000, 100), figures(1000, 1980, 100), 1, 0, 0, false, false, false},
        {"25.05 east", figures(1000, 2000, 100), figures(1025.05f, 2000, 100), 0, -1, 0, false, false, false},
        {"25.2 east", figures(1000, 2000, 100), figures(1025.2f, 2000, 100), 0, -1, 0, false, true, false},
        {"10 higher", figures(1000, 2000, 100), figures(1000, 2000, 110), 0, 0, -1, false, false, false},
        {"35 lower", figures(1000, 2000, 100), figures(1000, 2000, 65), 0, 0, 3, false, false, true},
        {"rotated", figures(1000, 2000, 100, 30), figures(1000 + float(rx), 2000 + float(ry), 100, 30), -1, -2, 0,
         false, false, false},
    };
    for (const Case& c : cases) {
        const reloct::Offsets o = reloct::grid_offsets(c.old, c.cur);
        EXPECT_EQ(std::vector<int>({o.row, o.col, o.lev}), std::vector<int>({c.row, c.col, c.lev})) << c.what;
        EXPECT_EQ(std::vector<bool>({o.row_warning, o.col_warning, o.lev_warning}),
                  std::vector<bool>({c.row_w, c.col_w, c.lev_w}))
            << c.what;
    }
}

// The target range is the moved range plus the offset, with both cut to their grids. With 10 old
// rows, 8 new ones and offset 3, old rows 1 to 5 go to 4 to 8, as row 6 would land on 9. With 5
// old rows and offset -5, even row 5 lands on 0, so there is no overlap.
TEST(ReloctRanges, MovedAndTargetRangesOrNoOverlap) {
    support::BoxRecorder boxes;
    struct Case {
        int last_old, last_new, offset;
        bool ok;
        reloct::Range want;
    };
    for (const Case& c : {Case{10, 10, 0, true, {1, 10, 1, 10}}, Case{10, 10, -1, true, {2, 10, 1, 9}},
                          Case{10, 8, 3, true, {1, 5, 4, 8}}, Case{5, 10, 10, false, {}},
                          Case{5, 10, -5, false, {}}, Case{5, 10, -4, true, {5, 5, 1, 1}}}) {
        reloct::Range r;
        // Asserts rather than expects, because the range is only worth comparing when the result
        // agrees with the case. What r holds after a refusal is left open.
        ASSERT_EQ(reloct::LIMCHK(1, c.last_old, 1, c.last_new, c.offset, r, "Row"), c.ok) << c.offset;
        if (c.ok) {
            EXPECT_EQ(std::vector<int>({r.first_moved, r.last_moved, r.first_target, r.last_target}),
                      std::vector<int>({c.want.first_moved, c.want.last_moved, c.want.first_target,
                                        c.want.last_target}))
                << c.offset;
        }
    }
}

// A name is a letter, a digit and a two-place label. The letter gives the type in either case
// (g101 is type 5), and a blank in the label counts as zero, so "R2 7" has label 7. A blank or
// zero in the digit's place is refused. Which digits are legal depends on the letter: S312 passes
// and S101 does not.
TEST(ReloctNames, LabelledNamesSplitOrAreRefused) {
    support::BoxRecorder boxes;
    struct Case {
        const char* name;
        bool ok;
        int type = 0, digit = 0, label = 0;
    };
    for (const Case& c : {Case{"T200", true, 2, 2, 0}, Case{"g101", true, 5, 1, 1}, Case{"R2 7", true, 3, 2, 7},
                          Case{"S312", true, 1, 3, 12}, Case{"X200", false}, Case{"T000", false},
                          Case{"T 00", false}, Case{"T2A0", false}, Case{"SHED", false}, Case{"S101", false},
                          Case{"C201", false}, Case{"    ", false}}) {
        int t = -1, d = -1, l = -1;
        EXPECT_EQ(reloct::UNDBNAME(t, d, l, c.name), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(std::vector<int>({t, d, l}), std::vector<int>({c.type, c.digit, c.label})) << c.name;
        }
    }
}

// Stored names may be padded with blanks, zero bytes or both, and may use backslashes. The result
// can be put straight in front of a file name, and a name of nothing but padding becomes the empty
// string, not a lone separator, which would mean the root folder.
TEST(ReloctFolders, StoredFolderNamesEndInOneSeparator) {
    using namespace std::string_literals;
    struct Case {
        std::string stored, folder;
    };
    // The s suffix keeps the zero bytes inside the strings. A plain literal would end at the first
    // one and the padding would not be tested.
    for (const Case& c : {Case{"old\\   ", "old/"}, Case{"old\0\0\0"s, "old/"}, Case{"..\\prj\\old \0"s, "../prj/old/"},
                          Case{"/data/old", "/data/old/"}, Case{std::string(512, ' '), ""}, Case{""s, ""}})
        EXPECT_EQ(reloct::folder_of(c.stored), c.folder) << c.stored;
}

// ---------------------------------------------------------------- whole runs

constexpr int NC = 4, NR = 3, NL = 3;

// Each value spells out its own position, so a wrongly placed cell shows where it came from:
// column 3, row 1, level 2 holds 213. Column 2, row 2 is missing on every level, to test that
// missing values do not overwrite the target.
float old_value(int c, int r, int l) { return (c == 2 && r == 2) ? kMissing : float(100 * l + 10 * r + c); }

// Sets up a current project in a temporary folder and an old project in old/ below it, equal in
// grid and origin until a test changes old_. Tests use relative paths, so they depend on the
// folder made by SetUp being the working directory.
class ReloctRun : public ::testing::Test {
public:
    // Also called again inside tests that loop over cases. It must therefore rebuild everything a
    // case may have changed: both projects in memory, the folder and the files in old/.
    void SetUp() override {
        cur_ = support::grid_project(NC, NR, NL, 25, 20, 10);
        cur_.title = fortio::pad("Current project", 64);
        cur_.origin_east = 1000, cur_.origin_north = 2000, cur_.origin_elev = 100;
        folder_.reset();  // a new folder starts from where the tests run
        folder_ = std::make_unique<support::ProjectFolder>(cur_);
        old_ = cur_;
        old_.title = fortio::pad("Old project", 64);
        fs::create_directory("old");
        write_old();
    }
    // A change to old_ reaches the program only through this call, as RELOCT reads the old project
    // from disk.
    void write_old() { support::write_project(old_, "old"); }
    // Writes RELOCT.ANS with a single record. The default folder ends in a backslash, so ordinary
    // runs also go through the conversion of stored folder names.
    void answers(const std::string& in, const std::string& out, int option, float fill = 0,
                 const std::string& dir = "old\\") {
        frame::AnswerRecord r(reloct::reloct_answers());
        r.set_text("ANSNAME", "Move test");
        r.set_int("RECLEN", 600);
        r.set_text("DIROLD", dir);
        r.set_text("FILEIN", in);
        r.set_text("FILEOUT", out);
        r.set_int("IOPTION", option);
        r.set_real("FILL", fill);
        support::write_answer_set("RELOCT.ANS", {r});
    }
    // Runs the program inside the test process and returns its exit status, 0 for a finished move
    // and 1 for a refusal. The FL file appears only after success, while console lines go to
    // run.log.
    int run() { return support::run_main("reloct", {"FL=RELOCT.FLG", "BO=run.log"}, reloct::RELOCT); }
    // A run that wrote no log gives an empty string, so a search for a line fails as an ordinary
    // check.
    std::string log() const { return fs::exists("run.log") ? slurp("run.log") : ""; }
    // Every file under the folder (old/ included) with its contents.
    static std::map<std::string, std::string> files() {
        // Keys are relative paths, which keeps G101 and old/G101 apart. Directories are not
        // entered, so an empty new folder would go unnoticed.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator("."))
            if (e.is_regular_file()) out[e.path().lexically_relative(".").string()] = slurp(e.path());
        return out;
    }

    store::Project cur_, old_;
    // Held by pointer so that SetUp can give up the previous folder before it makes the next one.
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes_;
};

TEST_F(ReloctRun, ModelMovedOneBlockNorthAndOneLevelUpIntoAnExistingModel) {
    // The current origin is one row north of the old one and one level
    // higher: old (c, r, l) lands at (c, r - 1, l - 1).
    old_.origin_north = 1980, old_.origin_elev = 90;
    write_old();
    support::write_model("old/G101", NC, NR, NL, old_value);
    support::write_constant("G102", NC, NR, NL, 7.0f);
    // The target is named in lower case while the file on disk is G102. The untouched cells
    // checked below must still hold 7 from that file, so the name has to be matched in upper case.
    answers("G101", "g102", 1);
    ASSERT_EQ(run(), 0);
    for (int l = 1; l <= NL; ++l)
        for (int r = 1; r <= NR; ++r)
            for (int c = 1; c <= NC; ++c) {
                // A target cell takes old (c, r + 1, l + 1), so cell (1, 1, 1) gets 221. The last
                // row and the top level have no source, and column 2, row 1 would take the missing
                // old value. These cells keep the 7 that was there.
                const bool moved = r < NR && l < NL && !(c == 2 && r + 1 == 2);
                EXPECT_EQ(support::model_value("G102", NC, NR, c, r, l), moved ? old_value(c, r + 1, l + 1) : 7.0f)
                    << c << "," << r << "," << l;
            }
    support::expect_golden("RELOCT.PRN", "reloct", "RELOCT_model.PRN");
    // The flag file holds the name of the report, with a leading blank.
    EXPECT_EQ(slurp("RELOCT.FLG"), " RELOCT.PRN\r\n");
    EXPECT_TRUE(boxes_.errors().empty());
}

// Surface values are heights above the project's origin, so they must change when the origin does:
// 90 + 5 - 100 = -5. The missing cell stays out of this sum and gets the 0 of target handling 2.
TEST_F(ReloctRun, SurfaceIsRebasedToTheCurrentOriginElevation) {
    old_.origin_elev = 90;  // the current origin is 10 higher
    write_old();
    support::write_surface("old/T200", NC, NR, [](int c, int r) { return c == 1 && r == 1 ? kMissing : 5.0f; });
    answers("T200", "T201", 2, 0);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(support::read_model("T201", NC),
              std::vector<float>({0, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5}));
    support::expect_golden("RELOCT.PRN", "reloct", "RELOCT_surface.PRN");
}

// The origins differ by 1000, which is 100 levels, far outside a grid of 3. A surface has no
// levels to move, so the program reports this as a notice, goes on and gives 5 + 1100 - 100 =
// 1005. For a model the same finding is a refusal, as the later cases show.
TEST_F(ReloctRun, SurfaceWhoseLevelsDoNotOverlapIsMovedAfterTheNotice) {
    old_.origin_elev = 1100;  // 100 levels above the current grid
    write_old();
    support::write_surface("old/T200", NC, NR, [](int, int) { return 5.0f; });
    answers("T200", "T200", 3);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(boxes_.infos(), std::vector<std::string>{"Ignoring error message...(topo file)"});
    EXPECT_EQ(support::model_value("T200", NC, NR, 3, 3), 1005.0f);
    EXPECT_NE(log().find(" !! No overlap possible between grids - Level   \r\n"), std::string::npos) << log();
    EXPECT_NE(slurp("RELOCT.PRN").find("        Level    1 to level     1\r\n"), std::string::npos);
}

// The old origin is 25 further west, so the column offset is -1: old columns 2 to 4 land on 1 to 3
// and current column 4 gets nothing. Both kinds of untouched cell are checked, the one without a
// source and the one whose source is missing.
TEST_F(ReloctRun, TargetHandlingKeepsFillsOrClearsTheCellsNotMoved) {
    old_.origin_east = 975;  // old column 1 lands outside the current grid
    write_old();
    support::write_model("old/R200", NC, NR, NL, old_value);
    struct Case {
        int option;
        float fill;
        bool existing;
        float untouched;  // value of a cell no old value reaches
    };
    // Option 1 keeps the existing 7, and falls back on the fill value 3 when there is no target
    // file. Option 2 with fill 0 leaves 0, and option 5 leaves missing values although a fill of 3
    // is given.
    for (const Case& c : {Case{1, 3, true, 7}, Case{1, 3, false, 3}, Case{2, 0, true, 0}, Case{5, 3, true, kMissing}}) {
        SCOPED_TRACE(c.option);
        // The cases share one folder, so the result of the previous case would otherwise pass for
        // an existing target.
        fs::remove("R200");
        if (c.existing) support::write_constant("R200", NC, NR, NL, 7.0f);
        answers("R200", "R200", c.option, c.fill);
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(support::model_value("R200", NC, NR, 4, 1, 1), c.untouched);  // beyond the old grid
        EXPECT_EQ(support::model_value("R200", NC, NR, 1, 2, 1), c.untouched);  // old (2, 2) is missing
        EXPECT_EQ(support::model_value("R200", NC, NR, 1, 3, 2), old_value(2, 3, 2));
        EXPECT_EQ(support::model_value("R200", NC, NR, 3, 1, 3), old_value(4, 1, 3));
    }
}

// G101 is written only in the current folder, so the run can succeed only if a blank folder name
// leads there and not to old/. The copy must match in each cell, the missing ones included.
TEST_F(ReloctRun, BlankFolderCopiesWithinTheProject) {
    support::write_model("G101", NC, NR, NL, old_value);
    answers("G101", "G105", 3, 0, "");
    ASSERT_EQ(run(), 0);
    std::vector<float> want = support::read_model("G101", NC);
    EXPECT_EQ(support::read_model("G105", NC), want);
}

TEST_F(ReloctRun, MismatchedBlocksOrRotationAreRefused) {
    support::write_model("old/G101", NC, NR, NL, old_value);
    for (const std::function<void()>& change : std::vector<std::function<void()>>{
             [&] { old_.col_size = 25.5f; }, [&] { old_.lev_size = 12; }, [&] { old_.rotation = 0.5f; }}) {
        // Resets old_ to the figures of the current project, so each change is tested by itself
        // and does not add to the one before.
        SetUp();
        support::write_model("old/G101", NC, NR, NL, old_value);
        change();
        write_old();
        answers("G101", "G101", 1);
        // boxes_ lives as long as the test and is not reset by SetUp. Without this, messages of
        // the previous case would spoil the exact comparison below.
        boxes_.clear();
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(boxes_.errors(),
                  std::vector<std::string>{"ERROR: Input and output block dimension mismatch or rotation angle mismatch"});
        EXPECT_NE(log().find("\r\n\r\n Input and output block dimensions do not match \r\n"), std::string::npos);
        EXPECT_NE(slurp("RELOCT.PRN").find(
                      "\r\n ERROR: Input and output block dimension mismatch or rotation angle mismatch\r\n"),
                  std::string::npos);
        // The target did not exist before, so a refused run must not leave one behind, not even an
        // empty file.
        EXPECT_FALSE(fs::exists("G101"));
        EXPECT_FALSE(fs::exists("RELOCT.FLG"));
    }
}

// Every refusal keeps both folders as they were (RELOCT.PRN, written anew
// in every run, and the log aside) and creates nothing in the old folder.
TEST_F(ReloctRun, RefusalsLeaveBothProjectsAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void(ReloctRun&)> setup;
        std::string box;    // expected error box, "" for none
        std::string line;   // expected console line, "" for none
    };
    // A full model here takes 4 x 3 x 3 values of 4 bytes, or 144 bytes. The 48 bytes given to
    // FILEOUT are the size of one level, right for a surface but not for a model. An old origin
    // 1000 further south shifts rows by -50, and one 200 higher shifts levels by 20, both beyond a
    // grid of 3.
    const std::vector<Case> cases = {
        {"no answer set", [](ReloctRun&) { fs::remove("RELOCT.ANS"); }, "ERROR: The file RELOCT.ANS does not exist", ""},
        {"no old project", [](ReloctRun&) { fs::remove("old/PROJINFO.DAT"); },
         "ERROR: Projinfo.DAT does not exist in old directory", ""},
        {"old project unreadable",
         [](ReloctRun&) { std::ofstream("old/PROJINFO.DAT", std::ios::binary) << " Old project\r\n 12x\r\n"; },
         "ERROR: Cannot read the project figures of old/PROJINFO.DAT", ""},
        {"old grid too wide", [](ReloctRun& t) { t.old_.NCOL = 3000, t.write_old(); },
         "ERROR: The grid of old/PROJINFO.DAT (3000 x 3 x 3) is outside 1 to 2048 columns, rows and levels", ""},
        {"origins far apart", [](ReloctRun& t) { t.old_.origin_east = 9.9e9, t.write_old(); }, "",
         " !! No overlap possible between grids - Column  "},
        {"FILEIN absent", [](ReloctRun& t) { t.answers("G109", "G101", 2); },
         "ERROR: File G109 does not exist in old directory", ""},
        {"FILEIN of another size", [](ReloctRun&) { support::write_bytes("old/G101", 40); },
         "ERROR: File G101 in old directory has 40 bytes, the old project's grid needs 144", ""},
        {"FILEOUT of another size", [](ReloctRun&) { support::write_bytes("G101", 48); }, "*", ""},
        {"illegal FILEIN", [](ReloctRun& t) { t.answers("X101", "G101", 2); }, "",
         " Illegal file name in UNDBNAME: X101"},
        {"illegal FILEOUT", [](ReloctRun& t) { t.answers("G101", "G1A1", 2); }, "",
         " Illegal file name in UNDBNAME: G1A1"},
        {"model into surface", [](ReloctRun& t) { t.answers("G101", "T201", 2); },
         "ERROR: G101 and T201 must both be surface grids or both be models", ""},
        {"no overlap of rows", [](ReloctRun& t) { t.old_.origin_north = 1000, t.write_old(); }, "",
         " !! No overlap possible between grids - Row     "},
        {"no overlap of levels", [](ReloctRun& t) { t.old_.origin_elev = 300, t.write_old(); }, "",
         " Execution error.  Please check input(s) and try again. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        support::write_model("old/G101", NC, NR, NL, old_value);
        support::write_constant("G101", NC, NR, NL, 7.0f);
        answers("G101", "G101", 2);
        // Comes after the good inputs are written, so it can remove or replace any of them, and
        // before the snapshot, so its own changes do not count as made by the program.
        c.setup(*this);
        boxes_.clear();
        auto before = files();
        EXPECT_EQ(run(), 1);
        // A star stands for exactly one error box whose wording is not checked.
        if (c.box == "*") {
            EXPECT_EQ(boxes_.errors().size(), 1u);
        } else if (!c.box.empty()) {
            EXPECT_EQ(boxes_.errors(), std::vector<std::string>{c.box});
        } else {
            EXPECT_TRUE(boxes_.errors().empty());
        }
        if (!c.line.empty()) {
            EXPECT_NE(log().find(c.line + "\r\n"), std::string::npos) << log();
        }
        auto after = files();
        for (auto* m : {&before, &after}) m->erase("RELOCT.PRN"), m->erase("run.log");
        // Compares names and contents together, so a file created, removed or altered in either
        // folder fails the case.
        EXPECT_EQ(after, before);
        EXPECT_FALSE(fs::exists("RELOCT.FLG"));
    }
}

}  // namespace

namespace {

// The program itself: its console lines on standard output, the checks of
// the current file against the project it reads from its folder.
TEST(ReloctProgram, MovesWithAWarningOnStandardOutput) {
    support::ScratchDir dir;
    store::Project cur = support::grid_project(NC, NR, NL, 25, 20, 10);
    cur.origin_east = 1025.2;
    support::write_project(cur, dir.path());
    store::Project old = support::grid_project(NC, NR, NL, 25, 20, 10);
    old.origin_east = 1000;
    fs::create_directory(dir.path() / "old");
    support::write_project(old, dir.path() / "old");
    support::write_model((dir.path() / "old/G101").string(), NC, NR, NL, old_value);
    support::write_constant((dir.path() / "G101").string(), NC, NR, NL, 7.0f);
    frame::AnswerRecord r(reloct::reloct_answers());
    r.set_text("ANSNAME", "Program run");
    // An absolute folder without a separator at its end, which the program has to add before the
    // file name.
    r.set_text("DIROLD", (dir.path() / "old").string());
    r.set_text("FILEIN", "G101");
    r.set_text("FILEOUT", "G101");
    r.set_int("IOPTION", 1);
    support::write_answer_set(dir.path() / "RELOCT.ANS", {r});

    const auto pr = support::run_process(support::bin("reloct"), {"FL=RELOCT.FLG"}, dir.path());
    EXPECT_EQ(pr.status, 0) << pr.out << pr.err;
    // No BO argument is given, so the warning goes to standard output. The exact comparison also
    // shows that nothing else is printed.
    EXPECT_EQ(pr.out, " *** Warning: Col specs result in non-integer offset\n");
    EXPECT_TRUE(fs::exists(dir.path() / "RELOCT.FLG"));
    // Old column 2 lands on current column 1.
    EXPECT_EQ(support::model_value((dir.path() / "G101").string(), NC, NR, 1, 1, 3), old_value(2, 1, 3));
    // Column 4 would need old column 5, which the old grid of 4 columns does not have, so option 1
    // keeps the 7.
    EXPECT_EQ(support::model_value((dir.path() / "G101").string(), NC, NR, 4, 1, 3), 7.0f);
}

}  // namespace
