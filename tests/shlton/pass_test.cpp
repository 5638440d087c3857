// SHLTON's run: the input stage, the level range and the pass around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "platform/cmdline.hpp"
#include "plot/cells.hpp"
#include "programs/shlton/shlton_answers.hpp"
#include "programs/shlton/shlton_pass.hpp"
#include "reserves/pit_design.hpp"
#include "reserves/tonfile.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "store/defs_layout.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace fs = std::filesystem;

namespace {

// A 4 x 3 x 10 grade project of 10 m blocks: rock model R200 of code 3,
// copper in G-model label 1 (kriged), topography at 95 m and pit 1 at 40 m.
class ShltonPass : public ::testing::Test {
protected:
    // The folder comes first because the body writes the models and surfaces into the project it
    // sets up. The grades by column are 0.4, 0.8, 1.2 and 1.6; against the cut-offs 0.5 and 1.0
    // they give the classes 0, 1, 2 and 2 that later tests count on.
    ShltonPass() : folder(project()) {
        kvr.set_int("NMINS", 1);
        kvr.set_int("IGRD", 1, 1);
        kvr.set_int("IDP", 1, 1);
        kvr.set_int("NDEC", 2, 1);
        kvr.set_int("IBASE", 1);
        kvr.set_int("NCUTS", 2);
        kvr.set_real("CUTOFF", 0.5f, 1);
        kvr.set_real("CUTOFF", 1.0f, 2);
        kvr.set_int("IORECUT", 2);
        kvr.set_int("ILOWCUT", 1);
        kvr.set_int("NRCKS", 1);
        kvr.set_int("IRPT", 3, 1);
        kvr.set_real("DENS", 2.5f, 1);
        kvr.set_int("IVOLMODE", 1);
        shl.set_text("ANSNAME", "Pit one reserves");
        shl.set_int("ITOP", 0);
        shl.set_int("IBOTTOM", 1);
        shl.set_int("CATMODEL", 1);
        const store::Project& p = store::project();
        support::write_constant(store::DBNAME(3, 2, 0, 0), p.NCOL, p.NROW, p.NLEV, 3.0f);
        support::write_model(store::DBNAME(5, 1, 1, 0), p.NCOL, p.NROW, p.NLEV,
                             [](int c, int, int) { return 0.4f * static_cast<float>(c); });
        surfaces(95.0f, 40.0f);
    }
    // The command line and the run state are global to the process and would otherwise reach the
    // next test.
    ~ShltonPass() override {
        platform::set_arguments({});
        frame::run() = frame::Run{};
    }

    // Static because it supplies the argument for the first member, when no other member has been
    // constructed.
    static store::Project project() {
        store::Project p = support::grid_project(4, 3, 10, 10, 10, 10);
        p.unit = "METERS";
        p.ITYPE = 5;
        support::set_labels(p.LABGNAM, p.n_grade_labels, {"CU"});
        return p;
    }
    // Overwrites the start surface, pit 0, and the end surface, pit 1, with constant elevations. A
    // test can call it again between runs.
    void surfaces(float top, float bottom) {
        const store::Project& p = store::project();
        support::write_surface(store::DBNAME(2, 2, 0, 0), p.NCOL, p.NROW, [top](int, int) { return top; });
        support::write_surface(store::DBNAME(2, 2, 1, 0), p.NCOL, p.NROW, [bottom](int, int) { return bottom; });
    }
    // Changes to kvr and shl reach the program only through these files, so they have to be
    // written again before each run.
    void write_answers() {
        support::write_answer_set("KVR.ANS", {kvr});
        support::write_answer_set("SHLTON.ANS", {shl});
    }
    int run(std::vector<std::string> args) {
        write_answers();
        return support::run_main("shlton", args, shlton::SHLTON);
    }
    // The input stage alone, unattended without a template.
    int inputs(shlton::PassInputs& in) {
        write_answers();
        frame::run().interactive = true;
        // Returns 0 when the inputs are accepted. The files stay open on their channels
        // afterwards, so callers that go on to another stage close them first.
        return shlton::CRINPUTS(in, false);
    }
    std::vector<std::string> log() const { return support::read_lines("SHLTONLG.PRN"); }
    // Looks for a whole line; a part of a line does not match.
    bool logged(const std::string& line) const {
        for (const auto& l : log())
            if (l == line) return true;
        return false;
    }

    // Declared before the other members, so the folder is there before they are constructed and is
    // destroyed after them.
    support::ProjectFolder folder;
    support::BoxRecorder boxes;
    frame::AnswerRecord kvr{reserves::pit_design_answers()};
    frame::AnswerRecord shl{shlton::shlton_answers()};
};

}  // namespace

TEST_F(ShltonPass, SurfacePairPassWritesEverything) {
    shl.set_text("PREFIX", "PIT1");
    ASSERT_EQ(run({"FL=DONE.FLG"}), 0);
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_TRUE(logged(" CONE RESERVE PROGRAM"));
    EXPECT_TRUE(logged(" INPUTTING PIT EVALUATION PARAMETERS"));
    EXPECT_TRUE(logged(" *** NORMAL COMPLETION ***"));
    EXPECT_FALSE(fs::exists("SHELRES.TMP"));  // read and deleted by the statements
    // With a PREFIX the ton file is also stored under that name, byte for byte the same.
    EXPECT_EQ(fortio::read_all_bytes("KVR.TON"), fortio::read_all_bytes("PIT1.TON"));
    // Levels 5 to 10 hold rock 3: six records after the header.
    EXPECT_EQ(fortio::read_all_bytes("KVR.TON").size(), 7 * reserves::ton_record_length({1, 1, 2, 0, 1}));
    for (const char* f : {"KVRDET.PRN", "KVRSUM.PRN", "KVRABR.PRN", "PIT1.ABR", "PIT1.SUM", "PIT1.DET"})
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " KVRABR.PRN\r\n");
    EXPECT_FALSE(fs::exists("KVR_Temporary_Levels.TMP"));
    // A channel left open would show here as its number.
    for (int c = 1; c <= 200; ++c) EXPECT_FALSE(fortio::channels().is_open(c)) << c;
}

TEST_F(ShltonPass, RefusedStatementsEndTheRunNotCompleted) {
    // A completed run leaves statements, ton files and the title's copy.
    shl.set_text("PREFIX", "PIT1");
    shl.set_text("ANSNAME", "Pit one reserves &PIT1.PRN&");
    ASSERT_EQ(run({"TF=NONE", "BO=run.log", "FL=DONE.FLG"}), 0);
    // The bytes of the completed run's files, which the refused runs below must leave as they are.
    std::vector<std::vector<std::byte>> before;
    const char* kept[] = {"KVRABR.PRN", "KVRSUM.PRN", "PIT1.ABR", "KVR.TON", "PIT1.TON"};
    for (const char* f : kept) before.push_back(fortio::read_all_bytes(f));
    // Removed so that the file can only exist later if a refused run made it.
    fs::remove("PIT1.PRN");
    // The deeper pit adds levels 3 and 4. A ton file written by a refused run would then differ
    // from the stored bytes, where unchanged surfaces could hide the rewrite.
    surfaces(95.0f, 20.0f);  // other reserves this time

    struct Case {
        const char* field;
        int value;
        const char* why;  // in the log
    };
    const Case cases[] = {
        {"IORECUT", 5, "IORECUT of process 1 is 5, outside its cut-offs 1 to 2"},
        {"ILOWCUT", 0, "ILOWCUT of process 1 is 0, outside its cut-offs 1 to 2"},
        {"IBASE", 9, "IBASE is 9, outside the grade items 1 to 8"},
    };
    // Each case starts from the valid parameters, so that one wrong field at a time causes the
    // refusal.
    const frame::AnswerRecord kvr0 = kvr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        boxes.clear();
        kvr = kvr0;
        kvr.set_int(c.field, c.value);
        // The reason must be found in a log that this case wrote.
        fs::remove("run.log");
        EXPECT_EQ(run({"TF=NONE", "BO=run.log", "FL=DONE.FLG"}), 1);
        EXPECT_EQ(boxes.errors(), (std::vector<std::string>{" FORMATTING RUN ABORTED"}));
        EXPECT_FALSE(fs::exists("DONE.FLG"));
        EXPECT_FALSE(fs::exists("PIT1.PRN"));  // the old statement is not copied as this run's
        for (std::size_t k = 0; k < before.size(); ++k)
            EXPECT_TRUE(fortio::read_all_bytes(kept[k]) == before[k]) << kept[k];
        EXPECT_FALSE(logged(" *** NORMAL COMPLETION ***"));
        const std::string why = std::string(" ERROR: SHLTON did not complete: the reserve statements refuse the pit"
                                            " parameters: ") + c.why;
        const auto runlog = support::read_lines("run.log");
        EXPECT_NE(std::find(runlog.begin(), runlog.end(), why), runlog.end()) << testing::PrintToString(runlog);
        EXPECT_TRUE(logged(why));
        // The work file is removed after a refusal too, not only when the statements have read it.
        EXPECT_FALSE(fs::exists("SHELRES.TMP"));
    }
}

// Two equal surfaces enclose no volume. That is a valid result and not an error: the run completes
// and reports it.
TEST_F(ShltonPass, EqualSurfacesStillReport) {
    surfaces(60.0f, 60.0f);
    ASSERT_EQ(run({"TF=NONE", "BO=run.log", "FL=DONE.FLG"}), 0) << (boxes.errors().empty() ? "" : boxes.errors()[0]) << fortio::read_all_text("run.log");
    EXPECT_TRUE(logged(" *** NORMAL COMPLETION ***"));
    EXPECT_TRUE(fs::exists("KVRABR.PRN"));
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " KVRABR.PRN\r\n");
    const auto runlog = support::read_lines("run.log");
    // Guards the two index accesses that follow.
    ASSERT_GE(runlog.size(), 2u);
    EXPECT_EQ(runlog[0], "");
    EXPECT_EQ(runlog[1], " Running program SHLTON");
}

TEST_F(ShltonPass, LevelRange) {
    struct Case {
        const char* what;
        float top, bottom;
        // First and last level; lo greater than hi stands for an empty range.
        int lo, hi;
    };
    // Both elevations are rounded to 0.1 before they are compared. 10.04 becomes 10.0 and equals
    // the other surface, while 10.06 becomes 10.1 and leaves a sliver in level 2. Surfaces outside
    // the model are held to its levels, so -15 gives level 1 and 150 gives level 10.
    const Case cases[] = {
        {"95 over 40 in 10 m levels", 95.0f, 40.0f, 5, 10},
        {"equal surfaces", 60.0f, 60.0f, 1, 0},
        {"equal after rounding to 0.1", 10.04f, 10.0f, 1, 0},
        {"different after rounding", 10.04f, 10.06f, 2, 2},
        {"an end surface below the model base", 25.0f, -15.0f, 1, 3},
        {"above the model top", 150.0f, 40.0f, 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        surfaces(c.top, c.bottom);
        shl.set_real("ZROUND", 0.1f);
        shlton::PassInputs in;
        ASSERT_EQ(inputs(in), 0);
        const auto [lo, hi] = shlton::level_range(in);
        // For an empty range only the order of the two numbers matters, not their values.
        if (c.lo > c.hi)
            EXPECT_GT(lo, hi);
        else {
            EXPECT_EQ(lo, c.lo);
            EXPECT_EQ(hi, c.hi);
        }
        // The next case writes the same files again, so the channels of this one are closed first.
        fortio::channels().close_all();
    }
    // A missing value in either surface never widens the range.
    const store::Project& p = store::project();
    // The valid elevations are 35 in level 4 and 15 in level 2. If -999.99 were taken as an
    // elevation, the range would start at level 1.
    support::write_surface(store::DBNAME(2, 2, 0, 0), p.NCOL, p.NROW,
                           [](int c, int) { return c == 2 ? -999.99f : 35.0f; });
    support::write_surface(store::DBNAME(2, 2, 1, 0), p.NCOL, p.NROW,
                           [](int c, int) { return c == 3 ? -999.99f : 15.0f; });
    shlton::PassInputs in;
    ASSERT_EQ(inputs(in), 0);
    EXPECT_EQ(shlton::level_range(in), (std::pair{2, 4}));
}

TEST_F(ShltonPass, RoundingStepFromTheModel) {
    store::Project p = support::grid_project(4, 3, 40, 15, 15, 15);
    p.ITYPE = 5;
    // The input stage works from the loaded project, so the new grid is written and loaded again.
    // The models must follow in the new size of 40 levels.
    support::write_project(p);
    store::PROJLOAD();
    support::write_constant(store::DBNAME(3, 2, 0, 0), 4, 3, 40, 3.0f);
    support::write_constant(store::DBNAME(5, 1, 1, 0), 4, 3, 40, 1.0f);
    surfaces(95.0f, 40.0f);
    // A negative step asks for one derived from the number of levels and their height; the 0.1 of
    // the other tests is given directly.
    shl.set_real("ZROUND", -1.0f);
    shlton::PassInputs in;
    ASSERT_EQ(inputs(in), 0);
    EXPECT_EQ(in.ZROUND, plot::INTSCALE(40, 15.0f));
    EXPECT_NEAR(in.ZROUND, 0.1f, 1e-7f);
    EXPECT_TRUE(in.pass.imperial);  // FEET
    // DENS holds the tons of a full block and no longer the factor entered: 3375 / 2.5 = 1350.
    EXPECT_EQ(in.pass.DENS[0], 3375.0f / 2.5f);  // 15 x 15 x 15 ft3 at 2.5 ft3 per ton
}

TEST_F(ShltonPass, PolygonWindow) {
    store::Project p = support::grid_project(100, 60, 4, 10, 10, 10);
    p.ITYPE = 5;
    support::write_project(p);
    store::PROJLOAD();
    support::write_constant(store::DBNAME(3, 2, 0, 0), 100, 60, 4, 3.0f);
    support::write_constant(store::DBNAME(5, 1, 1, 0), 100, 60, 4, 1.0f);
    support::write_surface(store::DBNAME(2, 2, 0, 0), 100, 60, [](int, int) { return 35.0f; });
    support::write_surface(store::DBNAME(2, 2, 1, 0), 100, 60, [](int, int) { return 5.0f; });
    struct Case {
        const char* what;
        std::string vertices;
        int c1, c2, r1, r2;
    };
    // The low side of the window is the coordinate divided by 10 and cut to a whole number, the
    // high side the same plus one: 35 gives 3, 472 gives 48, 20 gives 2 and 95 gives 10. The
    // results are held to the grid, so 1500 ends at column 100 and a polygon wholly to the left
    // leaves column 1.
    const Case cases[] = {
        {"inside", "35 20\n472 20\n472 95\n35 95\n", 3, 48, 2, 10},
        {"beyond the right edge", "500 20\n1500 20\n1500 95\n", 50, 100, 2, 10},
        {"left of the model", "-500 20\n-100 20\n-100 95\n", 1, 1, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream("LIMIT.POL", std::ios::binary) << "North wall\n" << c.vertices;
        shl.set_int("USERSV", 1);
        shl.set_text("FILERSV", "LIMIT.POL");
        shlton::PassInputs in;
        ASSERT_EQ(inputs(in), 0);
        EXPECT_EQ(in.poly_status, 2);
        // The title is the first line of the polygon file, filled with blanks to 64 characters.
        EXPECT_EQ(in.poly_title, fortio::pad("North wall", 64));
        EXPECT_EQ(in.col_first, c.c1);
        EXPECT_EQ(in.col_last, c.c2);
        EXPECT_EQ(in.row_first, c.r1);
        EXPECT_EQ(in.row_last, c.r2);
        fortio::channels().close_all();
    }
}

TEST_F(ShltonPass, MessagesEndThePass) {
    using Answers = std::function<void(frame::AnswerRecord& kvr, frame::AnswerRecord& shl)>;
    struct Case {
        const char* what;
        Answers answers;            // changes to the answers
        // Runs after the answer files are written, so that a case can also delete those.
        std::function<void()> files;  // then to the files
        // Empty where the wording is not checked; some message box must still have appeared.
        std::string box;
        std::string log;  // a line of SHLTONLG.PRN, when not empty
    };
    const auto none = [](frame::AnswerRecord&, frame::AnswerRecord&) {};
    // Returns a change that switches the polygon limit on with the given file. The pointer is kept
    // by value, so the name must outlive the case list, which string literals do.
    const auto limit = [](const char* file) {
        return [file](frame::AnswerRecord&, frame::AnswerRecord& shl) {
            shl.set_int("USERSV", 1);
            shl.set_text("FILERSV", file);
        };
    };
    const Case cases[] = {
        {"no answer set", none, [] { fs::remove("SHLTON.ANS"); }, "ERROR: Answerfile SHLTON.ANS does not exist", ""},
        {"no pit parameters", none, [] { fs::remove("KVR.ANS"); }, "ERROR: Unable to open parameter file",
         " *** UNABLE TO FIND PARAMETER FILE :  KVR.ANS   "},
        {"log cannot be replaced", none, [] { fs::create_directory("SHLTONLG.PRN"); },
         "ERROR: Cannot overwrite File SHLTONLG.PRN", ""},
        {"no rock model", none, [] { fs::remove(std::string(fortio::rtrim(store::DBNAME(3, 2, 0, 0)))); }, "", ""},
        {"no end surface", none, [] { fs::remove(std::string(fortio::rtrim(store::DBNAME(2, 2, 1, 0)))); }, "", ""},
        {"polygon file missing", limit("NONE.POL"), [] {}, "ERROR: The polygon limit file does not exist", ""},
        {"polygon of two vertices", limit("TWO.POL"),
         [] { std::ofstream("TWO.POL", std::ios::binary) << "Two\n0 0\n10 10\n"; },
         "ERROR: Cannot read polygon limit file", " ERROR: Cannot read polygon file " + fortio::pad("TWO.POL", 512)},
        {"process without grade items", [](frame::AnswerRecord& kvr, frame::AnswerRecord&) { kvr.set_int("NMINS", 0); },
         [] {}, "ERROR: Process 1 needs 1 to 8 grade items and at most 20 cut-offs", ""},
        // A volume item of 2 (or 2147483647) would make ton files no reader takes.
        {"density model switch 2", [](frame::AnswerRecord& kvr, frame::AnswerRecord&) { kvr.set_int("VARDENS", 2); },
         [] {}, "ERROR: VARDENS 2 out of range in the pit parameters (must be 0 or 1)", ""},
        {"density model switch at the integer limit",
         [](frame::AnswerRecord& kvr, frame::AnswerRecord&) { kvr.set_int("VARDENS", 2147483647); }, [] {},
         "ERROR: VARDENS 2147483647 out of range in the pit parameters (must be 0 or 1)", ""},
        {"density model switch -1", [](frame::AnswerRecord& kvr, frame::AnswerRecord&) { kvr.set_int("VARDENS", -1); },
         [] {}, "ERROR: VARDENS -1 out of range in the pit parameters (must be 0 or 1)", ""},
        {"ore-category classification without the category model",
         [](frame::AnswerRecord& kvr, frame::AnswerRecord&) { kvr.set_bool("NODETFILE", true); }, [] {},
         "ERROR: Ore-category classification (NODETFILE) needs the sub-category model (SUBCATEGORY = 1)", ""},
    };
    // Copies of the valid answers, restored for each case so that no change carries over to the
    // next.
    const frame::AnswerRecord kvr0 = kvr, shl0 = shl;
    const store::Project& p = store::project();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        kvr = kvr0;
        shl = shl0;
        c.answers(kvr, shl);
        write_answers();
        c.files();
        // Calls run_main directly, because run would write the answer files again and undo what
        // the case did to them.
        EXPECT_NE(support::run_main("shlton", {"FL=DONE.FLG"}, shlton::SHLTON), 0);
        // The first element is read below, so an empty list must stop the test here.
        ASSERT_FALSE(boxes.errors().empty());
        if (!c.box.empty()) {
            EXPECT_EQ(boxes.errors()[0], c.box);
        }
        if (!c.log.empty()) {
            EXPECT_TRUE(logged(c.log));
        }
        // Whatever stage refuses the inputs, neither a flag file nor reports, work file or ton
        // file may remain.
        EXPECT_FALSE(fs::exists("DONE.FLG"));
        EXPECT_FALSE(fs::exists("KVRABR.PRN"));
        EXPECT_FALSE(fs::exists("SHELRES.TMP"));
        EXPECT_FALSE(fs::exists("KVR.TON"));
        // remove_all, since one case puts a directory in the place of the log.
        fs::remove_all("SHLTONLG.PRN");
        // Restores the rock model and the surfaces that cases delete; the answer files are written
        // anew at the start of each case.
        support::write_constant(store::DBNAME(3, 2, 0, 0), p.NCOL, p.NROW, p.NLEV, 3.0f);
        surfaces(95.0f, 40.0f);
    }
}

namespace {

// TONS of one level after CRRESERV on a fresh input stage.
struct LevelResult {
    // -1 when the input stage refused, otherwise what CRRESERV returned. After -1 the values are
    // empty and at must not be called.
    int error = 0;
    std::vector<double> values;
    reserves::ReserveCounts counts;
    // Process, item, class and rock, all counted from 1. The position comes from the counts of the
    // same pass, which grow with the parameters, so tests should not work it out by hand.
    double at(int p, int i, int c, int r) const { return values[counts.index(p, i, c, r)]; }
};

}  // namespace

class ShltonLevel : public ShltonPass {
protected:
    // Runs the input stage, computes level k alone and reads its record back from the level store.
    // Each call writes the answers and opens everything afresh, so a test may change answers,
    // models and surfaces between calls.
    LevelResult level(int k) {
        shlton::PassInputs in;
        LevelResult out;
        if (inputs(in) != 0) {
            out.error = -1;
            return out;
        }
        out.error = shlton::CRRESERV(in, k);
        out.counts = in.pass.counts;
        out.values.assign(out.counts.level_values(), 0.0);
        in.levels->read(k, out.values);
        // Closed so that the test can replace the models and call level again.
        fortio::channels().close_all();
        return out;
    }
    // Takes the label before the subtype, the reverse of their order in DBNAME.
    void model(int label, int subtype, float v) {
        const store::Project& p = store::project();
        support::write_constant(store::DBNAME(5, subtype, label, 0), p.NCOL, p.NROW, p.NLEV, v);
    }
    void rock(float v) {
        const store::Project& p = store::project();
        support::write_constant(store::DBNAME(3, 2, 0, 0), p.NCOL, p.NROW, p.NLEV, v);
    }
    static constexpr double kBlock = 10.0 * 10.0 * 10.0 * 2.5;  // tonnes of a full block
    // 4 columns times 3 rows, the blocks of one level.
    static constexpr int kCells = 12;
};

TEST_F(ShltonLevel, PartialBlocksBetweenTheSurfaces) {
    // Start surface 105 and end surface 92 in level 10 (90 to 100): t = 8, f = 0.8.
    surfaces(105.0f, 92.0f);
    const LevelResult r = level(10);
    ASSERT_EQ(r.error, 0);
    const int NC = r.counts.classes();
    // Class NC holds all material: 0.8 * 2500 = 2000 tonnes per block and 24000 for the twelve.
    // The expected value is formed in float like the block tonnage, since 0.8 has no exact form.
    EXPECT_DOUBLE_EQ(r.at(1, 1, NC, 1), kCells * static_cast<double>(0.8f * static_cast<float>(kBlock)));
    // Grade 0.4 x column: the class of column 1 (0.4) is 0, of 2 (0.8) 1, of 3 and 4 (1.2, 1.6) 2.
    const double t = static_cast<double>(0.8f * static_cast<float>(kBlock));
    // Classes are cumulative. Columns 2 to 4 with 9 blocks reach the first cut-off, and the 6
    // blocks of columns 3 and 4 reach the second as well.
    EXPECT_DOUBLE_EQ(r.at(1, 1, 1, 1), 9 * t);
    EXPECT_DOUBLE_EQ(r.at(1, 1, 2, 1), 6 * t);
    double metal = 0;
    for (int c = 1; c <= 4; ++c) metal += 3 * static_cast<double>(static_cast<float>(t) * (0.4f * static_cast<float>(c)));
    // Item 2 is tonnage times grade. The tolerance is relative because the products are rounded to
    // float before they are added.
    EXPECT_NEAR(r.at(1, 2, NC, 1), metal, 1e-6 * metal);

    // An end surface within 0.001 of the level top counts nothing.
    surfaces(105.0f, 99.9995f);
    EXPECT_EQ(level(10).at(1, 1, NC, 1), 0.0);
    // A missing start surface counts nothing, also with the end surface known.
    surfaces(-999.99f, 92.0f);
    EXPECT_EQ(level(10).at(1, 1, NC, 1), 0.0);
}

TEST_F(ShltonLevel, RockCodesVoidAndOreFraction) {
    surfaces(100.0f, 90.0f);
    // The sign is ignored and the value rounded: 3.4 gives code 3, and the block counts in full.
    rock(-3.4f);  // mined rock 3
    LevelResult r = level(10);
    ASSERT_EQ(r.error, 0);
    const int NC = r.counts.classes();
    EXPECT_DOUBLE_EQ(r.at(1, 1, NC, 1), kCells * kBlock);
    rock(0.3f);  // below 0.5: air
    EXPECT_EQ(level(10).at(1, 1, NC, 1), 0.0);
    // Back to the listed rock, so that the next checks see only the effect of their own model.
    rock(3.0f);

    kvr.set_int("IVOID", 1);
    kvr.set_int("VOIDLABEL", 5);
    kvr.set_int("VOIDKIND", 1);
    // The model gives the part of the block that is counted, in percent: 60 leaves 0.6 of its
    // tonnes. A missing value leaves nothing.
    model(5, 1, 60.0f);
    EXPECT_DOUBLE_EQ(level(10).at(1, 1, NC, 1), kCells * static_cast<double>(0.6f * static_cast<float>(kBlock)));
    model(5, 1, -999.99f);
    EXPECT_EQ(level(10).at(1, 1, NC, 1), 0.0);
    kvr.set_int("IVOID", 0);

    kvr.set_int("IOREIND", 1);
    kvr.set_int("OREINDLABEL", 6);
    kvr.set_int("OREINDKIND", 1);
    // Slightly above 1 and still accepted, so the limit has a small tolerance; 1.0001 below is
    // already beyond it.
    model(6, 1, 1.000005f);
    r = level(10);
    ASSERT_EQ(r.error, 0);
    EXPECT_DOUBLE_EQ(r.at(1, 1, 1, 1), 9 * kBlock);  // taken as 1
    // The fraction scales the classes at or above a cut-off, while the class of all material keeps
    // the full tonnage.
    model(6, 1, 0.5f);
    r = level(10);
    EXPECT_DOUBLE_EQ(r.at(1, 1, 1, 1), 9 * kBlock * 0.5);
    EXPECT_DOUBLE_EQ(r.at(1, 1, NC, 1), kCells * kBlock);  // the total is not scaled
    model(6, 1, 1.0001f);
    EXPECT_EQ(level(10).error, 1);
    EXPECT_EQ(boxes.errors().back(), "ERROR: Ore Indicator value is not between 0 and 1");
    EXPECT_TRUE(logged(" *** ORE INDICATOR VALUE IS NOT BETWEEN 0 AND 1 AT:"));
    // The log gives the base of level 10. All blocks carry the bad value, so the column reported
    // is the first one.
    EXPECT_TRUE(logged("       ELEVATION  =       90.00"));
    EXPECT_TRUE(logged("       COLUMN NO. =      1"));
}

TEST_F(ShltonLevel, ProcessesAndClasses) {
    surfaces(100.0f, 90.0f);
    kvr.set_int("IPROCS", 1);
    kvr.set_int("NUMPROC", 3);
    kvr.set_int("PROCLABEL", 7);
    kvr.set_int("PROCMODEL", 1);
    // Process 1 uses the plain fields, so the arrays ending in _PROC begin with process 2 at index
    // 1. That is why p - 1 is used throughout.
    for (int p = 2; p <= 3; ++p) {
        kvr.set_int("NMINS_PROC", 1, p - 1);
        kvr.set_int("IGRD_PROC", 1, p - 1, 1);
        kvr.set_int("IDP_PROC", 1, p - 1, 1);
        kvr.set_int("NCUTS_PROC", 1, p - 1);
        kvr.set_real("CUTOFF_PROC", 0.0f, p - 1, 1);
        kvr.set_int("IORECUT_PROC", 1, p - 1);
        kvr.set_int("ILOWCUT_PROC", 1, p - 1);
    }
    model(7, 1, 4.0f);  // process 4 of 3: no process, counted in process 1 below every cut-off
    LevelResult r = level(10);
    ASSERT_EQ(r.error, 0);
    const int NC = r.counts.classes();
    EXPECT_DOUBLE_EQ(r.at(1, 1, NC, 1), kCells * kBlock);
    EXPECT_EQ(r.at(1, 1, 1, 1), 0.0);
    model(7, 1, 2.0f);
    r = level(10);
    // With a cut-off of 0 every block of process 2 is in class 1, and process 1 receives nothing.
    EXPECT_DOUBLE_EQ(r.at(2, 1, 1, 1), kCells * kBlock);  // cut-off 0 of process 2
    EXPECT_EQ(r.at(1, 1, NC, 1), 0.0);
    // One above the number of processes is accepted and counted as waste; two above it, 5 for
    // three processes, stops the level with an error.
    model(7, 1, 5.0f);
    EXPECT_EQ(level(10).error, 1);
    EXPECT_EQ(boxes.errors().back(), "ERROR: Process Type out of range (must be 1 to NUMPROC)");

    // A missing grade is 0: with a first cut-off of 0 the block is in class 1.
    kvr.set_int("IPROCS", 0);
    kvr.set_real("CUTOFF", 0.0f, 1);
    model(1, 1, -999.99f);
    r = level(10);
    EXPECT_DOUBLE_EQ(r.at(1, 1, 1, 1), kCells * kBlock);
    // The second cut-off is 1.0, which a grade of 0 does not reach.
    EXPECT_EQ(r.at(1, 1, 2, 1), 0.0);
}

TEST_F(ShltonLevel, ImperialBlocksWithTheirVolume) {
    store::Project p = support::grid_project(4, 3, 10, 20, 20, 10);  // FEET
    p.ITYPE = 5;
    // Written and loaded again because the blocks are now 20 by 20 by 10 ft, and no unit is set to
    // METERS.
    support::write_project(p);
    store::PROJLOAD();
    rock(3.0f);
    model(1, 1, 1.0f);
    surfaces(100.0f, 90.0f);
    kvr.set_real("DENS", 12.5f, 1);
    kvr.set_int("VARDENS", 1);
    kvr.set_int("DENSLABEL", 8);
    kvr.set_int("DENSKIND", 1);
    model(8, 1, -999.99f);  // no density: the rock's tonnage factor
    const LevelResult r = level(10);
    ASSERT_EQ(r.error, 0);
    const int NC = r.counts.classes();
    EXPECT_DOUBLE_EQ(r.at(1, 1, NC, 1), kCells * 320.0);  // 4000 ft3 / 12.5 ft3 per ton
    // The volume item follows tonnage and the grade items, hence NMINSMAX + 2. It is in cubic
    // yards: 4000 / 27 is about 148.15 per block.
    EXPECT_DOUBLE_EQ(r.at(1, r.counts.NMINSMAX + 2, NC, 1), kCells * static_cast<double>(4000.0f / 27.0f));
}

TEST_F(ShltonLevel, RockCodeOutsideTheList) {
    surfaces(100.0f, 90.0f);
    // The pit parameters list code 3 only. An unknown code stops the level with an error and is
    // not counted as waste.
    rock(9.0f);
    EXPECT_EQ(level(10).error, 1);
    EXPECT_EQ(boxes.errors().back(), "ERROR: Rock code from current model does not match any\r"
                                     " codes for current pit initialization:            9");
}

TEST_F(ShltonLevel, CategoriesAndOreMarker) {
    surfaces(100.0f, 90.0f);
    shl.set_int("SUBCATEGORY", 1);
    shl.set_int("CATLABEL", 9);
    shl.set_int("CATMODEL", 2);
    // Category 4 is listed and switched on. Category 5, which columns 3 and 4 carry, is not in the
    // list and so is not kept.
    shl.set_int("SUBROCK", 4, 1);
    shl.set_int("USESUB", 1, 1);
    const store::Project& p = store::project();
    support::write_model(store::DBNAME(5, 2, 9, 0), p.NCOL, p.NROW, p.NLEV,
                         [](int c, int, int) { return c <= 2 ? 4.0f : 5.0f; });
    for (int ltype : {0, 1}) {
        SCOPED_TRACE(ltype);
        shl.set_int("LTYPE", ltype);
        const LevelResult r = level(10);
        ASSERT_EQ(r.error, 0);
        const int NC = r.counts.classes();
        // Columns 1, 2 are kept (class 0 and 1); 3, 4 are waste (LTYPE 1) or not counted.
        EXPECT_DOUBLE_EQ(r.at(1, 1, NC, 1), (ltype == 1 ? 12 : 6) * kBlock);
        // Of the kept columns only column 2 with 0.8 reaches the first cut-off, which gives 3
        // blocks for either LTYPE.
        EXPECT_DOUBLE_EQ(r.at(1, 1, 1, 1), 3 * kBlock);
        EXPECT_EQ(r.at(1, 1, 2, 1), 0.0);
    }

    // Classification by ore category: a kept block whose category value is
    // positive is ore (class 1 only), whatever its grade; 0 and a missing
    // value are waste. Copper is 0.4 x column: by grade, column 1 would be
    // below every cut-off and column 4 in class 2.
    kvr.set_bool("NODETFILE", true);
    shl.set_int("LTYPE", 1);
    // 0 and 5 are listed and switched on as well, so columns 1, 2 and 4 are now kept and column 2
    // becomes waste through its value of 0 alone.
    shl.set_int("SUBROCK", 0, 2);
    shl.set_int("USESUB", 1, 2);
    shl.set_int("SUBROCK", 5, 3);
    shl.set_int("USESUB", 1, 3);
    support::write_model(store::DBNAME(5, 2, 9, 0), p.NCOL, p.NROW, p.NLEV, [](int c, int, int) {
        const float cat[] = {4.0f, 0.0f, -999.99f, 5.0f};
        return cat[c - 1];
    });
    const LevelResult r = level(10);
    ASSERT_EQ(r.error, 0);
    const int NC = r.counts.classes();
    EXPECT_DOUBLE_EQ(r.at(1, 1, NC, 1), kCells * kBlock);
    EXPECT_DOUBLE_EQ(r.at(1, 1, 1, 1), 6 * kBlock);  // columns 1 and 4
    EXPECT_EQ(r.at(1, 1, 2, 1), 0.0);
    // Metal still uses the copper grades: 3 * 2500 * (0.4 + 1.6) = 15000.
    EXPECT_NEAR(r.at(1, 2, 1, 1), 3 * kBlock * (0.4 + 1.6), 1e-3);
    // Column 4 not kept: with LTYPE 1 its ore becomes waste.
    shl.set_int("USESUB", 0, 3);
    // Only the three blocks of column 1 remain as ore.
    EXPECT_DOUBLE_EQ(level(10).at(1, 1, 1, 1), 3 * kBlock);
}

class ShltonShells : public ShltonPass {
protected:
    // NETSHEL's files: the start surface and one surface per shell.
    void shells(const std::vector<std::pair<std::string, float>>& list, const std::string& extra = "") {
        const store::Project& p = store::project();
        support::write_surface("NS_START.SRF", p.NCOL, p.NROW, [](int, int) { return 95.0f; });
        std::ofstream out("NS_NPV_RESULTS.DAT", std::ios::binary);
        // The first line names the start surface behind 21 blanks. The shell lines have a value of
        // 20 characters and one blank, so the names begin in the same column.
        out << std::string(21, ' ') << "NS_START.SRF\r\n";
        double value = 1.0;
        for (const auto& [name, bottom] : list) {
            // An elevation of -1000 or lower lists the shell without writing its surface, which
            // makes that one pass fail.
            if (bottom > -1000.0f)
                support::write_surface(name, p.NCOL, p.NROW, [b = bottom](int, int) { return b; });
            out << fortio::fmt_f(value, 20, 1) << ' ' << name << "\r\n";
            // Gives 1.0, 1234567.5 and 2469134.0, different for each shell so that a result line
            // can be matched to its shell.
            value += 1234566.5;
        }
        out << extra;
        // The root NS leads to NS_NPV_RESULTS.DAT as input and NS_SHELLS.CSV as output. The bench
        // CSV file is switched on because the result lines are taken from it.
        shl.set_int("USENETSHEL", 1);
        shl.set_text("NETSHELROOT", "NS");
        shl.set_int("BENCHCDL", 1);
        shl.set_text("FILEBENCHCDL", "NS.CSV");
    }
};

TEST_F(ShltonShells, OnePassPerShell) {
    shells({{"SHELL1.SRF", 80.0f}, {"SHELL2.SRF", 60.0f}, {"SHELL3.SRF", 40.0f}}, "not a number here\r\n");
    ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    const auto lines = support::read_lines("NS_SHELLS.CSV");
    // Three shells give three lines; the text line after them adds no pass and no error.
    ASSERT_EQ(lines.size(), 3u);
    // The value is written with three decimals in 20 characters and then filled to 64, although
    // the results file held only one decimal.
    const std::string v2 = fortio::pad("         1234567.500", 64);
    EXPECT_NE(lines[1].find("," + v2 + ",SHELL2.SRF"), std::string::npos) << lines[1];
    // Each line begins with the last line of the pass's bench CSV: its TOTAL record.
    for (const auto& l : lines) EXPECT_EQ(l.substr(0, 8), "\"TOTAL\",");
    EXPECT_NE(lines[0], lines[2]);  // deeper shells hold more
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " NS_SHELLS.CSV\r\n");
}

TEST_F(ShltonShells, FailedShellsAddNoLine) {
    shells({{"SHELL1.SRF", 80.0f}, {"GONE.SRF", -2000.0f}, {"SHELL3.SRF", 40.0f}});
    // A shell whose surface cannot be opened is reported and passed over. The run goes on with the
    // next one and still ends with 0.
    ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"Could not open netshel end surface"}));
    const auto lines = support::read_lines("NS_SHELLS.CSV");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("SHELL3.SRF"), std::string::npos);

    // Without the bench CSV there is no result line to take.
    boxes.clear();
    shl.set_int("BENCHCDL", 0);
    ASSERT_EQ(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(boxes.errors().back(), "ERROR: Could not open CSV of results for netshel");
    // The file is emptied at the start of a run, so the two lines of the run before are gone.
    EXPECT_TRUE(support::read_lines("NS_SHELLS.CSV").empty());
}

TEST_F(ShltonShells, ResultsFileProblemsEndTheRun) {
    shells({});
    // A run without a single pass counts as failed.
    ASSERT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);  // the first line only: no pass
    EXPECT_TRUE(support::read_lines("NS_SHELLS.CSV").empty());
    EXPECT_FALSE(fs::exists("DONE.FLG"));
    EXPECT_FALSE(fs::exists("KVRABR.PRN"));

    fs::remove("NS_NPV_RESULTS.DAT");
    ASSERT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(boxes.errors().back(), "ERROR: Could not open NETSHEL NPV Results file");
    // An empty file can be opened but not read, so it has a message of its own, different from
    // that for an absent file.
    std::ofstream("NS_NPV_RESULTS.DAT", std::ios::binary) << "";
    ASSERT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(boxes.errors().back(), "ERROR: Could not read NETSHEL NPV Results file");
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

// A seam project of three seams: tops at 80 (the topography T200), 60 and
// 30, quality grids of type 15 per seam; the pit goes down to 20.
class ShltonSeams : public ::testing::Test {
protected:
    // The seam thicknesses are 20, 30 and 10 m. The qualities 0.5, 1.0 and 1.5 lie below, on and
    // above the single cut-off of 1.0, and the rock codes 10, 20 and 30 are those of the seam
    // hierarchy.
    ShltonSeams() : folder(project()) {
        support::write_defs(store::defs::kSeamFile,
                            std::vector{support::seam_hierarchy({{10, 1, "TOP"}, {20, 1, "MID"}, {30, 1, "LOW"}})});
        support::write_surface(store::DBNAME(2, 2, 0, 0), 4, 3, [](int, int) { return 80.0f; });
        support::write_surface(store::DBNAME(13, 2, 0, 2), 4, 3, [](int, int) { return 60.0f; });
        support::write_surface(store::DBNAME(13, 2, 0, 3), 4, 3, [](int, int) { return 30.0f; });
        support::write_surface(store::DBNAME(2, 2, 1, 0), 4, 3, [](int, int) { return 20.0f; });
        for (int s = 1; s <= 3; ++s)
            support::write_surface(store::DBNAME(15, 1, 1, s), 4, 3,
                                   [s](int, int) { return 0.5f * static_cast<float>(s); });
        kvr.set_int("NMINS", 1);
        kvr.set_int("IGRD", 1, 1);
        kvr.set_int("IDP", 1, 1);
        kvr.set_int("IBASE", 1);
        kvr.set_int("NCUTS", 1);
        kvr.set_real("CUTOFF", 1.0f, 1);
        kvr.set_int("IORECUT", 1);
        kvr.set_int("ILOWCUT", 1);
        kvr.set_int("NRCKS", 3);
        for (int s = 1; s <= 3; ++s) {
            kvr.set_int("IRPT", 10 * s, s);
            kvr.set_real("DENS", 1.5f, s);
        }
        shl.set_text("ANSNAME", "Seam reserves");
        shl.set_int("IBOTTOM", 1);
        shl.set_int("CATMODEL", 1);
    }
    ~ShltonSeams() override { platform::set_arguments({}); }
    static store::Project project() {
        store::Project p = support::grid_project(4, 3, 10, 10, 10, 10);
        p.unit = "METERS";
        p.ITYPE = 5;
        p.seam_mode = 1;
        return p;
    }
    int run() {
        support::write_answer_set("KVR.ANS", {kvr});
        support::write_answer_set("SHLTON.ANS", {shl});
        return support::run_main("shlton", {"TF=NONE", "FL=DONE.FLG"}, shlton::SHLTON);
    }

    support::ProjectFolder folder;
    support::BoxRecorder boxes;
    frame::AnswerRecord kvr{reserves::pit_design_answers()};
    frame::AnswerRecord shl{shlton::shlton_answers()};
};

TEST_F(ShltonSeams, SeamsBetweenTheSurfaces) {
    ASSERT_EQ(run(), 0) << (boxes.errors().empty() ? "" : boxes.errors()[0]);
    const reserves::ReserveCounts counts{1, 1, 1, 0, 3};
    reserves::TonFileReader ton(30, "KVR.TON", counts, 10);
    std::vector<double> b(counts.block_values());
    // Seam 1 fills levels 7 and 8, seam 2 levels 4 to 6, seam 3 level 3.
    const int want[][2] = {{3, 3}, {4, 2}, {5, 2}, {6, 2}, {7, 1}, {8, 1}};
    // The entries are read by index below, so their number must be right first.
    ASSERT_EQ(ton.entries().size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        const auto& e = ton.entries()[k];
        EXPECT_EQ(e.head.level, want[k][0]);
        EXPECT_EQ(e.head.rock, want[k][1]);
        EXPECT_EQ(e.head.code, 10 * want[k][1]);
        ton.read_block(e, b);
        // With one cut-off, class 2 is all material: twelve blocks of 1000 m3 at 1.5 make 1500
        // tonnes each.
        EXPECT_DOUBLE_EQ(b[counts.index(1, 1, 2, 1)], 12 * 1500.0);
        EXPECT_DOUBLE_EQ(b[counts.index(1, 2, 2, 1)], 12 * 1500.0 * 0.5 * want[k][1]);
        // Seam 2 lies exactly on the cut-off and counts as ore.
        EXPECT_DOUBLE_EQ(b[counts.index(1, 1, 1, 1)], want[k][1] >= 2 ? 12 * 1500.0 : 0.0);  // cut-off 1.0
    }
    // The extracts are gone; the log of the last level lists the seams.
    for (const char* f : {"KVR_Temporary_Elev.TMP", "KVR_Temporary_Quality1.TMP"}) EXPECT_FALSE(fs::exists(f)) << f;
    const auto lines = support::read_lines("SHLTONLG.PRN");
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Thickness of Seams"), lines.end());
    // Seam 1 with a thickness of 10 m in the level, over all 12 cells.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "      1      10.000          12"), lines.end());
}

TEST_F(ShltonSeams, ModelExtractsOfASeamProject) {
    kvr.set_int("IPROCS", 1);
    kvr.set_int("NUMPROC", 1);
    kvr.set_int("PROCLABEL", 4);
    kvr.set_int("PROCMODEL", 1);
    kvr.set_int("IOREIND", 1);
    kvr.set_int("OREINDLABEL", 6);
    kvr.set_int("OREINDKIND", 1);
    for (int s = 1; s <= 3; ++s) {
        support::write_surface(store::DBNAME(15, 1, 4, s), 4, 3, [](int, int) { return 1.0f; });
        support::write_surface(store::DBNAME(15, 1, 6, s), 4, 3, [](int, int) { return 0.5f; });
    }
    shlton::PassInputs in;
    support::write_answer_set("KVR.ANS", {kvr});
    support::write_answer_set("SHLTON.ANS", {shl});
    // The input stage runs alone first, because a full run removes the extracts before they could
    // be looked at.
    ASSERT_EQ(shlton::CRINPUTS(in, false), 0);
    EXPECT_EQ(in.seam_count, 3);
    EXPECT_TRUE(fs::exists("KVR_Temporary_OreInd.TMP"));
    EXPECT_TRUE(fs::exists("KVR_Temporary_Proc.TMP"));
    // The extracts must be closed before the full run makes them again under the same names.
    fortio::channels().close_all();
    ASSERT_EQ(run(), 0);
    for (const char* f : {"KVR_Temporary_OreInd.TMP", "KVR_Temporary_Proc.TMP", "KVR_Temporary_Elev.TMP"})
        EXPECT_FALSE(fs::exists(f)) << f;
    reserves::TonFileReader ton(30, "KVR.TON", {1, 1, 1, 0, 3}, 10);
    // Block (item, class): [0] tonnage of class 1, [2] all material.
    std::vector<double> b(4);
    ton.read_block(ton.entries()[0], b);  // level 3, seam 3: grade 1.5, ore fraction 0.5
    EXPECT_DOUBLE_EQ(b[0], 12 * 1500.0 * 0.5);
    EXPECT_DOUBLE_EQ(b[2], 12 * 1500.0);
    ton.read_block(ton.entries()[1], b);  // level 4, seam 2: grade 1.0 reaches the cut-off
    EXPECT_DOUBLE_EQ(b[0], 12 * 1500.0 * 0.5);
}

TEST_F(ShltonPass, ConfirmedAbortEndsWithoutReports) {
    for (int after : {0, 10}) {  // while the level records are made; at the first level
        SCOPED_TRACE(after);
        boxes.clear();
        // A scripted press of button 2, in the first round at once and in the second after ten
        // steps, so that the abort meets two different stages. The answer confirms the question
        // that follows.
        boxes.script().press(2, after);
        boxes.script().answer(6);  // "Abort Run?" Yes
        EXPECT_NE(run({"FL=DONE.FLG"}), 0);
        EXPECT_TRUE(boxes.script().contains("Abort Run?"));
        EXPECT_FALSE(fs::exists("DONE.FLG"));
        EXPECT_FALSE(fs::exists("KVRABR.PRN"));
        EXPECT_FALSE(fs::exists("KVR.TON"));
    }
}

TEST_F(ShltonSeams, MissingSeamSurfaces) {
    fs::remove(std::string(fortio::rtrim(store::DBNAME(13, 2, 0, 3))));
    EXPECT_NE(run(), 0);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: One or more adjusted seam surfaces missing"}));
    // The seam surface is put back before the topography is removed, so that each run lacks one
    // file and shows one message.
    support::write_surface(store::DBNAME(13, 2, 0, 3), 4, 3, [](int, int) { return 30.0f; });
    fs::remove(std::string(fortio::rtrim(store::DBNAME(2, 2, 0, 0))));
    boxes.clear();
    EXPECT_NE(run(), 0);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Original Topo surface (T200) missing"}));
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}

TEST_F(ShltonShells, MissingStartSurface) {
    shells({{"SHELL1.SRF", 80.0f}});
    fs::remove("NS_START.SRF");
    // Every shell is measured from the start surface, so its absence ends the whole run, whereas
    // an absent end surface costs only its own shell.
    EXPECT_NE(run({"TF=NONE", "FL=DONE.FLG"}), 0);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"Could not open netshel start surface"}));
    EXPECT_FALSE(fs::exists("DONE.FLG"));
}
