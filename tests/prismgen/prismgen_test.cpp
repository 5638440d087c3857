// PRISMGEN as a user runs it: the answer set, the input screen on the
// headless backend (OK, Cancel, close requests, help, the choosers), the
// command line and window size, and a run nobody can answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "platform/cmdline.hpp"
#include "programs/prismgen/prismgen.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/pty.hpp"
#include "support/run_main.hpp"
#include "support/text_file_builder.hpp"

namespace {

namespace fs = std::filesystem;

// A grid of 10 by 10 by 10 cells with its origin at east 900, north 1800, elevation 100. The
// fixture holds one folder made from it, and the tests that start a child process each build their
// own.
store::Project project() {
    store::Project p = support::grid_project(10, 10, 10);
    p.origin_east = 900;
    p.origin_north = 1800;
    p.origin_elev = 100;
    return p;
}

// Writes a small plot that ends with command 9. Each of the two "15" commands gives one rectangle,
// so a full conversion leaves a 12-byte header and two records of 60 bytes, 132 bytes in all. The
// terminal test passes another name so that the default XSECT.PLT stays absent.
void write_plot(const std::string& name = "XSECT.PLT") {
    support::write_lines(name, {"39", "1000.,2000.,1200.,1300.,2400.,1350.", "6", "2", "15", "0.,0.", "10.,20.",
                                "15", "10.,0.", "20.,20.", "9"});
}

// Runs the program inside the test process. Scripts press buttons and fill fields by control
// number, the recorder keeps a transcript to search, and the answer sets and the output are read
// back from disk.
class Prismgen : public ::testing::Test {
protected:
    // The script must be loaded before the program starts, since the screen takes its commands
    // from it. EXPECT does not stop the function, so the program still runs after a script that
    // fails to load.
    int run(const std::string& script, const std::vector<std::string>& args = {}) {
        std::string error;
        EXPECT_TRUE(boxes.script().load_script(script, error)) << error;
        return support::run_main("prismgen", args, [](int argc, char** argv) { return prismgen::PRISMGEN(argc, argv); });
    }
    // Reads the record from the file, so it shows what was saved and not what the program held in
    // memory. Records count from 1.
    frame::AnswerRecord record(int n) { return support::read_answer_record("PRISMGEN.ANS", prismgen::prismgen_answers(), n); }
    std::string text() { return boxes.script().text(); }

    support::BoxRecorder boxes;
    // Relative names such as PRISMGEN.ANS resolve in this folder. As the later member it is made
    // after the recorder and destroyed before it.
    support::ProjectFolder folder{project()};
};

// There is no PRISMGEN.ANS at the start, so the names checked below are the defaults of a new set.
TEST_F(Prismgen, OkSavesTheNewSetAndConvertsThePlot) {
    write_plot();
    EXPECT_EQ(run("button 1\n"), 0) << text();
    const frame::AnswerRecord r = record(1);
    EXPECT_EQ(r.pointer(), 1);
    // Texts come back at full field width, so the expected value has to be padded as well.
    EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("Plot to 3D Rectangles ", 64));
    EXPECT_EQ(r.get_int("RECLEN"), 1096);
    EXPECT_EQ(r.get_text("OUTFILE"), fortio::pad("3DRECT.DAT", 512));
    EXPECT_EQ(r.get_text("PLTFILE"), fortio::pad("XSECT.PLT", 512));
    // One record and nothing else: the file is as long as RECLEN says. The three texts take 64 +
    // 512 + 512 = 1088 of the 1096 bytes.
    EXPECT_EQ(fs::file_size("PRISMGEN.ANS"), 1096u);
    EXPECT_EQ(fs::file_size("3DRECT.DAT"), 12u + 2 * 60u);
    EXPECT_TRUE(boxes.script().contains("window 0,0 786x492 flags 3")) << text();
    EXPECT_TRUE(boxes.script().contains("show 101 modeless \" Plot to 3D Rectangles\"")) << text();
    EXPECT_EQ(platform::kit().window().title, "");  // reset at the end
}

TEST_F(Prismgen, NewSetInRecordThreeBecomesTheCurrentSet) {
    write_plot();
    frame::AnswerRecord one = prismgen::new_answers(), two = prismgen::new_answers();
    two.set_text("ANSNAME", "Second");
    support::write_answer_set("PRISMGEN.ANS", {one, two});
    boxes.script().answer([](platform::Dialog& d) {
        // Entry 3 is one past the two stored sets.
        d.control(7001)->selected = 3;  // "( Enter a new set ... )"
        return platform::kOK;
    });
    EXPECT_EQ(run("field 1002 Third set\nbutton 1\n"), 0) << text();
    const frame::AnswerRecord r3 = record(3);
    EXPECT_EQ(r3.pointer(), 3);
    EXPECT_EQ(r3.get_text("ANSNAME"), fortio::pad("Third set", 64));
    // Saving set 3 also rewrites the pointer in record 1, which names the current set; the texts
    // of the other records stay.
    EXPECT_EQ(record(1).pointer(), 3);
    EXPECT_EQ(record(2).get_text("ANSNAME"), fortio::pad("Second", 64));
}

TEST_F(Prismgen, CancelAndBadOutputLeaveTheOlderFilesAsTheyWere) {
    write_plot();
    support::write_lines("3DRECT.DAT", {"older output"});
    support::write_answer_set("PRISMGEN.ANS", {prismgen::new_answers()});
    // Taken before the run, so that the comparison after Cancel covers the whole file and not just
    // the changed name.
    const std::string answers = fortio::read_all_text("PRISMGEN.ANS");
    EXPECT_NE(run("field 1002 Changed\nbutton 2\n"), 0);
    EXPECT_EQ(fortio::read_all_text("3DRECT.DAT"), "older output\n");
    EXPECT_EQ(fortio::read_all_text("PRISMGEN.ANS"), answers);

    // An output that cannot be created: the error box and no success.
    frame::AnswerRecord r = prismgen::new_answers();
    // The folder does not exist, so the output cannot be created there.
    r.set_text("OUTFILE", "NO_SUCH_FOLDER/3DRECT.DAT");
    support::write_answer_set("PRISMGEN.ANS", {r});
    EXPECT_NE(run("button 1\n"), 0);
    // ASSERT, because the next line indexes the first message.
    ASSERT_EQ(boxes.errors().size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(boxes.errors()[0].rfind("ERROR: Cannot open output file NO_SUCH_FOLDER/3DRECT.DAT", 0), 0u);
}

// The output is started before the plot is looked for, so the older output is already replaced
// when the run fails.
TEST_F(Prismgen, MissingPlotLeavesTheHeaderAndFails) {
    support::write_lines("3DRECT.DAT", {"older output"});
    EXPECT_NE(run("button 1\n"), 0);
    // The older text was 13 bytes with its newline; 12 bytes are the bare header.
    EXPECT_EQ(fortio::read_all_bytes("3DRECT.DAT").size(), 12u);
    EXPECT_TRUE(boxes.script().contains("note ERROR: Plot file XSECT.PLT does not exist")) << text();
    EXPECT_TRUE(fs::exists("PRISMGEN.ANS"));  // saved before the conversion
}

TEST_F(Prismgen, CloseRequestShowsTheScreenAgainWithTheNameAsTyped) {
    write_plot();
    EXPECT_EQ(run("field 1002 Typed name\nclose\nbutton 1\n"), 0) << text();
    // Shown once at the start and once more after the close request.
    EXPECT_EQ(boxes.script().count("show 101 modeless"), 2) << text();
    EXPECT_EQ(record(1).get_text("ANSNAME"), fortio::pad("Typed name", 64));
}

// Five presses of Help give five boxes: an empty one before anything has the focus, the name help
// for 1002, the output help for 1023, and that same text again for 1005 and for the Help button
// itself. Button 2 then cancels with status 1.
TEST_F(Prismgen, HelpIsAboutTheFocusedControl) {
    write_plot();
    EXPECT_EQ(run("button 1025\nfocus 1002\nbutton 1025\nfocus 1023\nbutton 1025\nfocus 1005\nbutton 1025\n"
                  "focus 1025\nbutton 1025\nbutton 2\n"),
              1);
    const std::string name_help =
        "The description of the answer set will be stored along\r with the answers you specify.  It is only used "
        "to identify\r your set of answers, and will not appear anywhere on your\r plot output.";
    const std::string out_help = "Enter the name of the file that will contain the 3-D Rectangles.";
    const std::string box = "box \"Strativa Help\" OK information default 1: ";
    EXPECT_EQ(boxes.script().count(box), 5) << text();
    // The prefix followed directly by the reply means that the box had no text.
    EXPECT_TRUE(boxes.script().contains(box + " -> 1")) << text();  // nothing shown before: empty
    EXPECT_EQ(boxes.script().count(box + name_help + " -> 1"), 1) << text();
    EXPECT_EQ(boxes.script().count(box + out_help + " -> 1"), 3) << text();  // 1023, then repeated twice
}

TEST_F(Prismgen, ChoosersSetTheFilesUpToTheAnswerField) {
    write_plot();
    // 313 characters, which still fit in the 512 of the answer field.
    const std::string long_path = "/" + std::string(300, 'p') + "/SECTION.PLT";
    const std::string here = (fs::current_path() / "xsect.plt").string();
    // The first two presses have no file name queued and count as cancelled, so the transcript
    // shows the default names. The run ends with 1 because the long path names no file, yet the
    // set is saved before that.
    EXPECT_EQ(run("button 1005\nbutton 1023\n"                           // both cancelled
                  "openas " + long_path + "\nbutton 1005\nsaveas OUT2.DAT\nbutton 1023\nbutton 1\n"),
              1);
    EXPECT_TRUE(boxes.script().contains("open \"Select name of Plot Input File\" XSECT.PLT -> cancel filter QX PLOT "
                                        "file (*.PLT)|*.PLT|All Files|*.*|"))
        << text();
    EXPECT_TRUE(boxes.script().contains("save \"Select name of 3-D Rectangle Output File\" 3DRECT.DAT -> cancel "
                                        "filter QX Data File (*.DAT)|*.dat|All Files|*.*|"))
        << text();
    frame::AnswerRecord r = record(1);
    EXPECT_EQ(r.get_text("PLTFILE"), fortio::pad(long_path, 512));
    EXPECT_EQ(r.get_text("OUTFILE"), fortio::pad("OUT2.DAT", 512));
    EXPECT_EQ(fortio::read_all_bytes("OUT2.DAT").size(), 12u);  // the plot is not there

    // A file of the project folder is named by its bare name.
    EXPECT_EQ(run("openas " + here + "\nbutton 1005\nbutton 1\n"), 0) << text();
    // The lower-case full path is stored without its folder and in capitals.
    EXPECT_EQ(record(1).get_text("PLTFILE"), fortio::pad("XSECT.PLT", 512));
}

TEST(PrismgenStart, WindowPositionFromTheCommandLine) {
    // Keys must be in capitals and start the argument: "ix=100" and "XIX=1" change nothing. A
    // later readable value wins (20, then 30), an unreadable one keeps the earlier (5, then abc),
    // and "3,4" is read up to the comma. In the padded case "IX=" and 97 spaces fill 100
    // characters, so the 12 is not seen.
    const struct {
        std::vector<std::string> args;
        int ix, iy;
    } cases[] = {
        {{"IX=100", "IY=50"}, 100, 50},
        {{"ix=100", "IY=7"}, -1, 7},
        {{"IX=abc"}, -1, -1},
        {{"IX=5", "IX=abc", "IY=3,4"}, 5, 3},
        {{"IX=20", "IX=30", "XIX=1"}, 30, -1},
        {{"IX=" + std::string(97, ' ') + "12"}, -1, -1},  // past the first 100 characters
        {{}, -1, -1},
    };
    for (const auto& c : cases) {
        platform::set_arguments(c.args);
        // read_position sets only what it finds, so -1 stands for a position not given.
        int ix = -1, iy = -1;
        prismgen::read_position(ix, iy);
        EXPECT_EQ(ix, c.ix) << c.args.size();
        EXPECT_EQ(iy, c.iy) << c.args.size();
    }
    // The arguments outlive the test, so they are emptied for whatever runs next in this process.
    platform::set_arguments({});
}

TEST(PrismgenStart, WindowSizeFromWinInfo) {
    support::ScratchDir dir;
    // The two numbers may share a line or take one each. A missing height keeps 492, and
    // unreadable text keeps both values.
    const struct {
        std::vector<std::string> lines;
        int w, h;
    } cases[] = {{{"1024"}, 1024, 492}, {{"1024 600"}, 1024, 600}, {{"800", "640"}, 800, 640}, {{"x"}, 786, 492}};
    for (const auto& c : cases) {
        support::write_lines("WININFO.DAT", c.lines);
        int w = 786, h = 492;
        prismgen::read_wininfo(dir.path().string(), w, h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    // Without the file the sizes passed in must stay as they are.
    fs::remove("WININFO.DAT");
    int w = 786, h = 492;
    prismgen::read_wininfo(dir.path().string(), w, h);
    EXPECT_EQ(w, 786);
}

// With neither a display nor a terminal nobody can answer the screen: it
// ends as Cancel instead of showing itself again for ever.
TEST(PrismgenStart, NobodyToAnswerEndsAsCancel) {
    support::ProjectFolder folder(project());
    write_plot();
    support::write_lines("3DRECT.DAT", {"older output"});
    ::unsetenv("DISPLAY");
    // A separate process, because the recorder of the fixture would answer the screen in this one.
    auto r = support::run_process(support::bin("prismgen"), {}, folder.path());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Plot to 3D Rectangles: Cancel"), std::string::npos) << r.err;
    EXPECT_EQ(fortio::read_all_text("3DRECT.DAT"), "older output\n");
}

}  // namespace

namespace {

// On a terminal the screen is a page: a field set by number holds the
// focus for help, a file button is pressed by its number and asks for a
// path.
TEST(PrismgenTerminal, PageFilledInAndFilesChosenByPath) {
    support::ProjectFolder folder(project());
    write_plot("SEC1.PLT");
    ::unsetenv("DISPLAY");
    // Each pair is a text to wait for and the reply to it. SEC1.PLT exists, so choosing it as
    // output brings the question about replacing it; after "n" the path prompt returns and still
    // offers 3DRECT.DAT, and RECTS.DAT is then taken.
    auto r = support::run_on_terminal(support::bin("prismgen"), {}, folder.path(), 120,
                                      {{"(Enter = OK):", "1002 Pty set\n"},
                                       {"1002 <Pty set>", "h\n"},
                                       {"only used to identify", "\n"},
                                       {"(Enter = OK):", "1005\n"},
                                       {"Path (Enter = XSECT.PLT, - cancels):", "SEC1.PLT\n"},
                                       {"1005 [SEC1.PLT]", "1023\n"},
                                       {"Path (Enter = 3DRECT.DAT, - cancels):", "SEC1.PLT\n"},
                                       {"SEC1.PLT already exists. Replace it? (y/N):", "n\n"},
                                       {"Path (Enter = 3DRECT.DAT, - cancels):", "RECTS.DAT\n"},
                                       {"1023 [RECTS.DAT]", "o\n"}});
    if (r.no_terminal) GTEST_SKIP() << "no pseudo-terminal";
    // After a timeout the files would be incomplete, so the checks below make no sense.
    ASSERT_FALSE(r.timed_out) << r.screen;
    EXPECT_EQ(r.status, 0) << r.screen;
    // Two rectangles can only come from SEC1.PLT, since the default plot was not written.
    EXPECT_EQ(fortio::read_all_bytes("RECTS.DAT").size(), 12u + 2 * 60u);
    const frame::AnswerRecord a = support::read_answer_record("PRISMGEN.ANS", prismgen::prismgen_answers(), 1);
    EXPECT_EQ(a.get_text("ANSNAME"), fortio::pad("Pty set", 64));
    EXPECT_EQ(a.get_text("PLTFILE"), fortio::pad("SEC1.PLT", 512));
}

}  // namespace

namespace {

// Commands on standard input (a file or a pipe, no display): the line
// backend answers the set choice and the screen; input that ends before
// OK ends the screen as Cancel.
TEST(PrismgenStart, CommandsOnStandardInput) {
    support::ProjectFolder folder(project());
    write_plot();
    // With a stored set the program asks which set to use before it shows the screen.
    support::write_answer_set("PRISMGEN.ANS", {prismgen::new_answers()});
    ::unsetenv("DISPLAY");
    // The empty line accepts the set choice, and ":OK" presses OK on the screen.
    auto r = support::run_process(support::bin("prismgen"), {}, folder.path(), "\n:OK\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(fortio::read_all_bytes("3DRECT.DAT").size(), 12u + 2 * 60u);
    EXPECT_NE(r.out.find("Answerset Name"), std::string::npos) << r.out;

    // Removed so that its absence at the end speaks for the second run alone.
    fs::remove("3DRECT.DAT");
    // Input for the set choice only: the commands end while the screen waits.
    r = support::run_process(support::bin("prismgen"), {}, folder.path(), "\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Plot to 3D Rectangles: Cancel (end of the commands)"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("3DRECT.DAT"));
}

}  // namespace
