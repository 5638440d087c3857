// Overwrite check, second output name and copy, flag file, closing of all
// channels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "support/box_recorder.hpp"
#include "support/in_process.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

using platform::kit;

// Binary mode writes the text byte for byte. The stream is a temporary that closes at the end of
// the statement, so the file is complete before the next call reads or deletes it; an existing
// file is replaced.
void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

class RunFrame : public ::testing::Test {
protected:
    // SetUp runs after the members are built, so the reset has to leave the recorder's backend in
    // place: the tests read their boxes from it.
    void SetUp() override { kit().reset(); }
    support::ScratchDir dir;
    support::BoxRecorder boxes;  // the scripted backend while the test runs
    // Points into boxes and so must be declared after it, since members are initialised in the
    // order of their declaration.
    platform::ScriptedBackend* script = &boxes.script();
};

TEST_F(RunFrame, DeloldAbsentPresentAndRefused) {
    // No old file counts as success, just like one that was deleted: true means the name is free.
    EXPECT_TRUE(frame::DELOLD("ESTB.PRN"));
    write_file("ESTB.PRN", "old");
    // Blanks at the end of the name are not part of it, as with names held in fixed-length texts.
    EXPECT_TRUE(frame::DELOLD("ESTB.PRN   "));
    EXPECT_FALSE(fs::exists("ESTB.PRN"));
    // Found in another case, as the project folder's files are.
    write_file("estb.prn", "old");
    EXPECT_TRUE(frame::DELOLD("ESTB.PRN"));
    EXPECT_FALSE(fs::exists("estb.prn"));
    EXPECT_TRUE(script->transcript().empty());

    // A directory of that name cannot be cleared away as an old file, so DELOLD returns false,
    // leaves it there and reports it in a box.
    fs::create_directory("FRMTEST.PRN");
    EXPECT_FALSE(frame::DELOLD("FRMTEST.PRN"));
    EXPECT_TRUE(fs::is_directory("FRMTEST.PRN"));
    EXPECT_TRUE(script->contains("modal 10520 \"Strativa Error\" at 50,50 focus 1: ERROR: Cannot overwrite File FRMTEST.PRN"))
        << script->text();
}

TEST_F(RunFrame, DeloldRefusesAFileThisProgramHoldsOpen) {
    // The channel stays open across the call, and DELOLD has to recognise its file although the
    // name is given in lower case.
    fortio::channels().open_text(7, "HELD.PRN", fortio::Status::Replace).write_line(" still writing");
    EXPECT_FALSE(frame::DELOLD("held.prn"));
    EXPECT_TRUE(fs::exists("HELD.PRN"));
    // The message shows the name as the caller wrote it, not as it stands on disk.
    EXPECT_TRUE(script->contains("ERROR: Cannot overwrite File held.prn"));
    fortio::channels().close(7);
    // The line written before the refused call is still there after closing, so the file was
    // neither removed nor emptied.
    EXPECT_EQ(fortio::read_all_text("HELD.PRN"), " still writing\r\n");
}

// A name lies between the first and the last mark, has 3 to 32 characters and no blank, and its
// closing mark is the last non-blank of the title. "Pit &AB&" fails on length, "&NAME& tail" on
// the last mark. Marks inside belong to the name, so "Pit &A&B&" gives A&B.
TEST(SecondOutput, TitlesTable) {
    struct Case {
        std::string title;
        std::string name;
    } cases[] = {
        {"Gold estimate, north pit &GOLD_N&", "GOLD_N"},
        {"Pit A &PITA&", "PITA"},
        {"&NAME&", "NAME"},
        {"A&B", ""},                 // one mark
        {"Pit &AB&", ""},            // name of two characters
        {"Pit &ABC&", "ABC"},
        {"Pit &A B&", ""},           // blank inside
        {"&NAME& tail", ""},         // the last mark is not the last non-blank
        {"x &" + std::string(32, 'N') + "&", std::string(32, 'N')},
        {"x &" + std::string(33, 'N') + "&", ""},
        {"a &b& &CCC&", ""},         // first and last mark: a blank inside
        {"Pit &A&B&", "A&B"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frame::second_output(c.title), c.name) << c.title;
        std::string printable;
        frame::STRIPAMP(c.title, printable);
        std::string want = fortio::pad(c.title, 64);
        if (!c.name.empty()) {
            // STRIPAMP blanks the name and both marks but keeps the length of 64: in "Pit A
            // &PITA&" positions 6 to 11 become blanks. A title without a valid name keeps its
            // marks.
            std::size_t i = want.find('&'), j = want.rfind('&');
            for (std::size_t k = i; k <= j; ++k) want[k] = ' ';
        }
        EXPECT_EQ(printable, want) << c.title;
    }
}

TEST_F(RunFrame, CopyoutReportAndPlot) {
    write_file("ESTB.PRN", "report\r\n");
    // The report's second name is used as it stands, so the copy is called PITA and gets no
    // extension.
    frame::COPYOUT("ESTB.PRN", "Pit A &PITA&");
    EXPECT_EQ(fortio::read_all_text("PITA"), "report\r\n");
    // An existing second output is replaced.
    write_file("ESTB.PRN", "second report\r\n");
    frame::COPYOUT("ESTB.PRN    ", fortio::pad("Pit A &PITA&", 64));
    EXPECT_EQ(fortio::read_all_text("PITA"), "second report\r\n");

    write_file("LNPLAN.PLT", "plot");
    write_file("LNPLAN.SCL", "scale");
    // A plot is a pair of files: the second name gets .PLT and .SCL, and both are copied from one
    // call.
    frame::COPYOUT("LNPLAN.PLT", "Plan &PITA&");
    EXPECT_EQ(fortio::read_all_text("PITA.PLT"), "plot");
    EXPECT_EQ(fortio::read_all_text("PITA.SCL"), "scale");

    // Other outputs and titles without a name: nothing copied.
    write_file("OUT.DAT", "data");
    // OUT.DAT is neither the report nor the plot, so the valid name in its title is ignored
    // without a note.
    frame::COPYOUT("OUT.DAT", "x &DATA&");
    frame::COPYOUT("ESTB.PRN", "Pit &AB&");
    EXPECT_FALSE(fs::exists("DATA"));
    EXPECT_FALSE(fs::exists("AB"));
    EXPECT_TRUE(script->transcript().empty()) << script->text();
}

TEST_F(RunFrame, CopyoutRefusesUnsafeTargets) {
    // The folder exists, so sub/X could be written: it is the check of the name that stops it. The
    // plain name sub passes that check and fails later, at the copy itself.
    fs::create_directory("sub");
    write_file("ESTB.PRN", "report");
    struct Case {
        std::string title;
        std::string warning;
    } cases[] = {
        {"t &sub/X&", "note  WARNING: Second output name sub/X refused: not a plain file name"},
        {"t &..\\X&", "note  WARNING: Second output name ..\\X refused: not a plain file name"},
        {"t &../X&", "note  WARNING: Second output name ../X refused: not a plain file name"},
        {"t &estb.prn&", "note  WARNING: Second output estb.prn is the output itself; not copied"},
        {"t &sub&", "note  WARNING: Could not copy ESTB.PRN to sub"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the size of 1 below means this call gave one note and
        // nothing else.
        script->clear();
        frame::COPYOUT("ESTB.PRN", c.title);
        ASSERT_EQ(script->transcript().size(), 1u) << c.title;
        EXPECT_EQ(script->transcript()[0], c.warning);
    }
    EXPECT_EQ(fortio::read_all_text("ESTB.PRN"), "report");
    EXPECT_FALSE(fs::exists("../X"));
    EXPECT_FALSE(fs::exists("sub/X"));
}

// The project's own data is never replaced by a report: the project file,
// answer sets, the drill-hole database, the pit list, model and grid files.
TEST_F(RunFrame, CopyoutNeverReplacesTheProjectsData) {
    write_file("ESTB.PRN", "report");
    for (const char* name : {"PROJINFO.DAT", "projinfo.dat", "PROJINFO", "PROJINFO.V40", "NBRBL.ANS", "Estb.ans",
                             "SEAMDEF.ANS", "SAMP", "SHED", "COMP", "CHED", "DBINFO", "CONEPITS.DAT", "G101", "g299",
                             "R200", "T200", "S312", "W105", "Z110", "GT20", "A0012", "S0012", "Q1011001"}) {
        SCOPED_TRACE(name);
        // The file is there before the copy, so an overwrite would show as "report" in place of
        // "data" below.
        write_file(name, "data");
        script->clear();
        frame::COPYOUT("ESTB.PRN", std::string("t &") + name + "&");
        EXPECT_EQ(script->transcript(),
                  std::vector<std::string>{std::string("note  WARNING: Second output name ") + name +
                                           " refused: it names a data file of the project"});
        EXPECT_EQ(fortio::read_all_text(name), "data");
        // The list has names that differ in case alone, such as PROJINFO.DAT and projinfo.dat;
        // removing each file keeps one case from meeting the file of another.
        fs::remove(name);
    }
    // Names that only look alike are copied to; a plot's second name gets
    // its extensions.
    for (const char* name : {"G101.PRN", "PROJINFO.PRN", "GOLD", "G10", "G1011", "NBRBL.ANSX"}) {
        // G10 and G1011 have one digit fewer and one more than the refused G101, and NBRBL.ANSX
        // has one letter more than an answer set's extension.
        script->clear();
        frame::COPYOUT("ESTB.PRN", std::string("t &") + name + "&");
        EXPECT_TRUE(script->transcript().empty()) << name << ": " << script->text();
        EXPECT_EQ(fortio::read_all_text(name), "report") << name;
    }
    write_file("LNPLAN.PLT", "plot");
    write_file("LNPLAN.SCL", "scale");
    // G101 was refused for the report, but here the files written would be G101.PLT and G101.SCL,
    // which are not grid names.
    frame::COPYOUT("LNPLAN.PLT", "Plan &G101&");
    EXPECT_EQ(fortio::read_all_text("G101.PLT"), "plot");
}

// One check for every output name a program takes from its answers: the
// project's own files and the run's inputs, however the name spells them.
TEST_F(RunFrame, OutputNamesNeverNameTheProjectsFilesOrTheRunsInputs) {
    // The run's inputs are shared state. Clearing them in a destructor works on each way out of
    // the test, also after an early return.
    struct Inputs {
        ~Inputs() { frame::run().inputs.clear(); }
    } restore;
    fs::create_directory("sub");
    for (const char* f : {"PROJINFO.DAT", "G101", "CONEPITS.DAT", "NBRBL.ANS", "Poly.cnt", "sub/PROJINFO.DAT"})
        write_file(f, "data");
    // The symbolic and the hard link have names that give nothing away, so they can be caught by
    // following them to the file and not by comparing names.
    fs::create_symlink("PROJINFO.DAT", "LINK.TXT");
    fs::create_hard_link("Poly.cnt", "HARD.CNT");
    // Inputs may have trailing blanks, backslashes and another case than the file on disk. No file
    // sub/POINTS.TMP is made, so that one has to match by its name.
    frame::run().inputs = {"POLY.CNT    ", "sub\\POINTS.TMP"};
    const std::string here = fs::current_path().string();
    const std::string data = "it names a data file of the project", input = "it names an input of the run";
    // An empty why means the name may be used. The folder nosuch does not exist, yet
    // nosuch/../PROJINFO.DAT is still traced back to the project file.
    struct Case {
        std::string name, why;
    } cases[] = {
        {"PROJINFO.DAT", data},
        {"projinfo.dat   ", data},
        {".\\Projinfo.Dat", data},
        {"sub/../PROJINFO.DAT", data},
        {"nosuch/../PROJINFO.DAT", data},
        {here + "/PROJINFO.DAT", data},
        {"LINK.TXT", data},  // a link to the project file
        {"g101", data},
        {"G299", data},  // not there yet: still a grid's name
        {"CONEPITS.DAT", data},
        {"nbrbl.ans", data},
        {"COMP", data},
        {"poly.cnt", input},
        {"./POLY.CNT", input},
        {"HARD.CNT", input},  // the same file under another name
        {"SUB/points.tmp", ""},  // folders are not found in another case
        {"sub/points.tmp", input},
        {"sub/PROJINFO.DAT", ""},  // another folder's file
        {"EXPORT.TXT", ""},
        {"G101.TXT", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(frame::output_name_clash(c.name), c.why) << c.name;
    EXPECT_EQ(fortio::read_all_text("PROJINFO.DAT"), "data");

    // Gives the same answer as output_name_clash but also tells the user: a refusal puts up an
    // error with the name, its trailing blanks removed.
    EXPECT_FALSE(frame::output_name_allowed("poly.cnt  "));
    EXPECT_TRUE(frame::output_name_allowed("EXPORT.TXT"));
    EXPECT_TRUE(script->contains("ERROR: Output file poly.cnt refused: it names an input of the run")) << script->text();

    // The run title's second name goes through the same check.
    write_file("ESTB.PRN", "report");
    script->clear();
    // Through COPYOUT the refusal is a warning note, not an error, and the input keeps its text.
    frame::COPYOUT("ESTB.PRN", "t &POLY.CNT&");
    EXPECT_EQ(script->transcript(),
              std::vector<std::string>{"note  WARNING: Second output name POLY.CNT refused: it names an input of the run"});
    EXPECT_EQ(fortio::read_all_text("Poly.cnt"), "data");
    write_file("LNPLAN.PLT", "plot");
    write_file("LNPLAN.SCL", "scale");
    // The clash is with the .SCL file alone, yet PLAN.PLT is not written either: both names have
    // to pass before the first copy starts.
    frame::run().inputs = {"PLAN.SCL"};
    frame::COPYOUT("LNPLAN.PLT", "t &PLAN&");
    EXPECT_FALSE(fs::exists("PLAN.PLT"));
    EXPECT_FALSE(fs::exists("PLAN.SCL"));
}

TEST_F(RunFrame, FlagFile) {
    EXPECT_TRUE(frame::FLAGOUT("DONE.FLG    ", "ESTB.PRN      "));
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " ESTB.PRN\r\n");
    // Overwritten from its start.
    EXPECT_TRUE(frame::FLAGOUT("DONE.FLG", "X"));
    EXPECT_EQ(fortio::read_all_text("DONE.FLG"), " X\r\n");
    EXPECT_FALSE(fortio::channels().is_open(15));

    // A directory cannot be opened for writing, which leads to the open failure: FLAGOUT returns
    // false, reports it and leaves channel 15 closed.
    fs::create_directory("BAD.FLG");
    EXPECT_FALSE(frame::FLAGOUT("BAD.FLG", "ESTB.PRN"));
    EXPECT_TRUE(script->contains(": CANNOT OPEN FLAG FILE BAD.FLG -> 1"));
    EXPECT_FALSE(fortio::channels().is_open(15));
}

TEST_F(RunFrame, FlagFileWriteFailureIsReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // On this device opening works and writing fails for lack of space, so the call gets past the
    // open and fails at the write.
    fs::create_symlink("/dev/full", "FULL.FLG");
    EXPECT_FALSE(frame::FLAGOUT("FULL.FLG", "ESTB.PRN"));
    EXPECT_TRUE(script->contains("ERROR writing to flag file FULL.FLG"));
}

TEST_F(RunFrame, CloseallKeeps95) {
    auto& ch = fortio::channels();
    // The numbers stand on both sides of the two limits: 94 and 96 around the channel that is
    // kept, 200 and 201 around the last one CLOSEALL closes.
    for (int n : {1, 15, 94, 95, 96, 200, 201}) ch.open_text(n, "F" + std::to_string(n), fortio::Status::Replace);
    frame::CLOSEALL();
    for (int n : {1, 15, 94, 96, 200}) EXPECT_FALSE(ch.is_open(n)) << n;
    EXPECT_TRUE(ch.is_open(95));
    EXPECT_TRUE(ch.is_open(201));
}

TEST_F(RunFrame, HooksDoNothing) {
    int first = 7;
    frame::INITHOOK(first);
    frame::DONEHOOK(first);
    EXPECT_EQ(first, 7);
    EXPECT_TRUE(script->transcript().empty());
}

}  // namespace

namespace {

TEST(ConsoleLine, StandardOutputAndTheLogUnchanged) {
    support::ScratchDir dir;
    for (const bool with_log : {true, false}) {
        SCOPED_TRACE(with_log ? "log" : "no log");
        // The log of the first pass would otherwise still be there in the second and be taken for
        // one written without a log argument.
        fs::remove("run.log");
        testing::internal::CaptureStdout();
        const auto r = support::run_in_process(frame::ProgramInfo{"FRMTEST"},
                                               with_log ? std::vector<std::string>{"BO=run.log"}
                                                        : std::vector<std::string>{},
                                               [](frame::Run&) { frame::console_line(" !! No overlap"); });
        // The console gets the line with LF in both passes; the log, where there is one, gets the
        // same text with CR LF and nothing more.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), " !! No overlap\n");
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(fs::exists("run.log"), with_log);
        if (with_log) {
            EXPECT_EQ(fortio::read_all_text("run.log"), " !! No overlap\r\n");
        }
        // Nothing lands in a default channel file.
        for (const auto& e : fs::directory_iterator("."))
            EXPECT_EQ(e.path().filename().string().rfind("fort.", 0), std::string::npos) << e.path();
    }
}

}  // namespace
