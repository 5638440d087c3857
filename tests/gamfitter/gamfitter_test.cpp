// GAMFITTER run on the headless backend from event scripts: the start-up
// and its failures, the options screen, the colour picker, field help, the
// model panel's drags and saving, the saved view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "platform/image_files.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "programs/gamfitter/gamfitter.hpp"
#include "programs/gamfitter/help.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/palette_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/varval_builder.hpp"
#include "variogram/plot_answers.hpp"

namespace fs = std::filesystem;

namespace {

using support::VarDirection;

// Binary mode keeps carriage returns, which the flag file comparisons depend on. A file that
// cannot be opened gives an empty string and no error, so a missing file shows up only as a failed
// comparison.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each byte is mixed in and then multiplied, so the order of the pixels counts; the unsigned
// product wraps at 64 bits by design of the type. Width and height are not part of the sum and
// must be compared separately.
std::uint64_t digest(const platform::RgbImage& img) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::uint8_t b : img.rgb) h = (h ^ b) * 1099511628211ULL;
    return h;
}

// A grade project in METERS with a run of `numdir` directions: direction 1
// rises to 1.0 at 300 m, the others are smaller copies of it.
class Gamfitter : public ::testing::Test {
public:
    void SetUp() override { project(5); }
    // Builds the whole starting state again: project folder, palette, variogram answers,
    // directions and plot answers. A test that wants another type or more directions must call it
    // before it edits vg, dirs or plot, since those edits would be lost.
    void project(std::int32_t itype, int numdir = 2) {
        store::Project p = support::grid_project(10, 10, 5, 10, 10, 10);
        p.ITYPE = itype;
        p.unit = fortio::pad("METERS", 6);
        // The old folder is destroyed before the new one is built. Assigning the new one directly
        // would construct it while the old one still existed.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
        ::setenv("APPDATA", fs::current_path().c_str(), 1);
        support::write_palette(fs::current_path(), {{1, 255, 255, 255, "White"}, {2, 200, 0, 0, "Red"},
                                                    {3, 0, 160, 0, "Green"}, {5, 0, 0, 200, "Blue"}});
        vg = support::variogram_answers(numdir, 50);
        vg.set_int("RES68", static_cast<std::int32_t>(variogram::kGamvrRecordLength));  // the chooser's size marker
        dirs.clear();
        for (int d = 1; d <= numdir; ++d) {
            // Direction 1 keeps the full values and direction d gets one d-th of them, so
            // direction 2 ends at 0.5 where direction 1 ends at 1.0.
            const float s = 1.0f / static_cast<float>(d);
            VarDirection v("Direction " + std::to_string(d), 1.0f, 0.9f * s);
            v.lag(50, 0.3f * s, 12).lag(100, 0.6f * s, 30).lag(150, 0, 0).lag(200, 0.95f * s, 44).lag(300, 1.0f * s, 51);
            dirs.push_back(v);
        }
        // Titles are filled in for 32 directions however many the run has, so entries past numdir
        // carry text too.
        for (int d = 1; d <= 32; ++d) vg.set_text("VTITL", "Direction " + std::to_string(d), d);
        plot = variogram::new_plot_answers(1);
        plot.set_text("ANSNAME", "Fitted models");
        plot.set_int("IOPT", 3, 1);
        plot.set_int("NVNEST", 1, 1);
    }
    // Nothing reaches the disk until this call, so changes to vg, dirs and plot have to come
    // first. Leaving out the plot set makes the program start without one.
    void write_inputs(bool with_plot = true) {
        support::write_answer_set("GAMVR.ANS", {vg});
        support::write_results("VARVAL.001", dirs, "CU");
        if (with_plot) support::write_answer_set("GAMDRW.ANS", {plot});
    }
    // The script is loaded before the program starts, because the program takes its events from it
    // while it runs. A script that does not parse is reported, but the run still goes ahead.
    int run(const std::string& script) {
        std::string error;
        EXPECT_TRUE(boxes.script().load_script(script, error)) << error;
        return support::run_main("gamfitter", {}, gamfitter::GAMFITTER);
    }
    // Reads the record back from the disk, so the tests check what the program saved and not what
    // the fixture holds in memory.
    frame::AnswerRecord record(int n) const {
        return support::read_answer_record("GAMDRW.ANS", variogram::gamdrw_answers(), n);
    }
    std::string transcript() const { return const_cast<support::BoxRecorder&>(boxes).script().text(); }
    bool saw(std::string_view part) const { return const_cast<support::BoxRecorder&>(boxes).script().contains(part); }

    frame::AnswerRecord vg{variogram::gamvr_answers()};
    frame::AnswerRecord plot{variogram::gamdrw_answers()};
    std::vector<VarDirection> dirs;
    std::unique_ptr<support::ProjectFolder> folder_;
    support::BoxRecorder boxes;
    // The raw pointer only serves to read the sleep counts; ownership goes to the scoped clock on
    // the next line. Members are initialised in the order they are declared, so this one has to
    // stay above it.
    platform::FakeClock* clock = new platform::FakeClock();
    platform::ScopedClock scoped_{std::unique_ptr<platform::Clock>(clock)};
};

TEST_F(Gamfitter, MissingVariogramAnswersLeaveOnlyQuit) {
    // Next Screen and Run find no direction; Quit ends the run.
    EXPECT_EQ(run("button 1003\nbutton 1\nbutton 2\n"), 0);
    EXPECT_EQ(boxes.infos(), (std::vector<std::string>{"No Variogram Answer Set Exists.  You must calculate\ra "
                                                       "variogram before running this program!"}));
    EXPECT_TRUE(saw("beep"));
    // One notice comes from Next Screen and one from Run: without a direction neither button moves
    // on, and the options screen stays up for the next event.
    EXPECT_EQ(boxes.script().count("modal 11904"), 2);
    EXPECT_FALSE(saw("modal 20001"));
    EXPECT_FALSE(fs::exists("GAMDRW.ANS"));
    EXPECT_FALSE(fs::exists(std::string(gamfitter::kFlagFile)));
}

TEST_F(Gamfitter, WrongProjectTypeOpensNoAnswerSet) {
    // The folder is built again with the unsuitable type before the inputs are written, so the
    // answer sets do exist and only the type can keep the chooser from opening.
    project(8);
    write_inputs();
    EXPECT_EQ(run("button 2\n"), 0);
    EXPECT_EQ(boxes.infos(), (std::vector<std::string>{"Wrong Value of Itype for Program RURURORE"}));
    EXPECT_FALSE(saw("modal 20001"));
}

TEST_F(Gamfitter, ProjectTypeNamesTheRunsFiles) {
    struct Case {
        std::int32_t itype;
        const char* answers;
        const char* results;
        const char* caption;
    };
    for (const Case& c : {Case{2, "GAMVRT.ANS", "VARVALT.001", "Calculate Variograms for Elevation Data"},
                          Case{11, "GAMVRK.ANS", "VARVALK.001", "Calculate Variograms for Samples/Composites"}}) {
        // The recorder lives as long as the test, so messages of the first type would otherwise
        // count against the second.
        boxes.clear();
        project(c.itype);
        support::write_answer_set(c.answers, {vg});
        support::write_results(c.results, dirs, "CU");
        EXPECT_EQ(run("button 1003\nbutton 1\n"), 0) << transcript();
        EXPECT_TRUE(boxes.errors().empty()) << c.itype << ": " << transcript();  // the results file was found
        EXPECT_TRUE(saw(std::string("modal 20001 \"Select Answer Set: \"") + c.caption)) << transcript();
        // No plot answer set was written for this run, so the file can only come from the program
        // itself.
        EXPECT_TRUE(fs::exists("GAMDRW.ANS"));
        EXPECT_EQ(slurp(std::string(gamfitter::kFlagFile)), " RUNOK\r\n");
    }
}

TEST_F(Gamfitter, ChooserClosedWithoutChoiceLoadsNothing) {
    write_inputs();
    // The cancel answers the first chooser, and the count below shows that the second one is not
    // opened after it. Run then finds no direction and brings up the notice, and Quit ends the
    // program.
    boxes.script().answer(platform::kCancel);
    EXPECT_EQ(run("button 1\nbutton 2\n"), 0);
    EXPECT_EQ(boxes.script().count("modal 20001"), 1);
    EXPECT_TRUE(saw("modal 11904"));
    EXPECT_FALSE(fs::exists(std::string(gamfitter::kFlagFile)));
}

TEST_F(Gamfitter, RunFromOptionsScreenWritesIoptAndFlag) {
    project(5, 5);
    plot.set_int("IOPT", 3, 3);
    plot.set_int("IOPT", 2, 5);
    plot.set_int("IOPT", 1, 4);
    write_inputs();
    // Directions 3 and 5 stay ticked.
    EXPECT_EQ(run("cellcheck 1020 1 1 0\ncellcheck 1020 1 2 0\nbutton 1\n"), 0) << transcript();
    // Run on the options screen finishes without passing through the model panel, so 11901 is
    // shown and 11900 is not.
    EXPECT_TRUE(saw("show 11901 modeless"));
    EXPECT_FALSE(saw("show 11900"));
    const frame::AnswerRecord r = record(1);
    // Directions 1 and 2 were unticked and 4 was stored as hidden, so they hold 1. Direction 3
    // keeps its model flag (3) and direction 5 its points only (2). Entries 6 and 7 lie past the
    // five directions of the run and are written as hidden.
    const std::vector<int> want{1, 1, 3, 1, 2, 1, 1};
    for (int d = 1; d <= 7; ++d) EXPECT_EQ(r.get_int("IOPT", d), want[static_cast<std::size_t>(d - 1)]) << d;
    EXPECT_EQ(r.get_text("ANSNAME"), fortio::pad("Fitted models", 64));
    EXPECT_EQ(slurp(std::string(gamfitter::kFlagFile)), " RUNOK\r\n");
}

TEST_F(Gamfitter, NewSetTakesTheDefaults) {
    write_inputs(false);
    EXPECT_EQ(run("field 1104 Copper pit\nbutton 1\n"), 0) << transcript();
    frame::AnswerRecord want = variogram::new_plot_answers(1);
    want.set_text("PROJTITL", "Copper pit");
    for (int d = 3; d <= 32; ++d) want.set_int("IOPT", 1, d);  // past NUMDIR: not shown
    // Comparing the raw bytes means that a change to any other field of a new set fails the test
    // as well, not only the two changes made above.
    EXPECT_EQ(support::record_bytes(record(1)), support::record_bytes(want));
}

TEST_F(Gamfitter, OptionsScreenClipsItsValues) {
    struct Case {
        float pairsize;
        int symbol;
        const char* shown;
        float stored;
        int symbol_stored;
    };
    // Values outside the range are moved to the nearest end: a size of 0.8 becomes 0.5 and -1
    // becomes 0, a symbol of 5 becomes 2 and -3 becomes 0.
    for (const Case& c : {Case{0.8f, 5, "0.500", 0.5f, 2}, Case{-1, -3, "0.", 0, 0}}) {
        boxes.clear();
        plot.set_real("PAIRSIZE", c.pairsize);
        plot.set_int("ISYMOPT", c.symbol);
        write_inputs();
        std::string shown;
        bool diameter = false, height = false;
        // Answers are used up in the order they are queued: the first two serve the two choosers,
        // and the third runs when the notice appears.
        boxes.script().answer(1);
        boxes.script().answer(1);
        boxes.script().answer([&](platform::Dialog&) {
            // The callback is handed the notice, so the options screen has to be fetched by its
            // number. It is still loaded underneath, which lets its fields be read in the middle
            // of the run.
            const platform::Dialog* d = platform::kit().dialog(platform::kDlgPlotOptions);
            shown = d->control(1033)->text;
            diameter = d->control(1074)->enabled;
            height = d->control(1077)->enabled && d->control(1091)->enabled;
            return 1;
        });
        // No direction ticked: the notice, during which the screen is looked at.
        EXPECT_EQ(run("cellcheck 1020 1 1 0\ncellcheck 1020 1 2 0\nbutton 1003\ncellcheck 1020 1 1 1\nbutton 1\n"), 0)
            << transcript();
        EXPECT_EQ(shown, c.shown) << transcript();
        // The diameter applies to symbol 1 and 2, the height fields to 2 alone. Of the two cases
        // the first ends at 2 and enables all of them, the second at 0 and enables none.
        EXPECT_EQ(diameter, c.symbol_stored >= 1);
        EXPECT_EQ(height, c.symbol_stored == 2);
        EXPECT_EQ(record(1).get_real("PAIRSIZE"), c.stored);
        EXPECT_EQ(record(1).get_int("ISYMOPT"), c.symbol_stored);
    }
}

TEST_F(Gamfitter, SymbolChangeEnablesItsFieldsAtOnce) {
    vg.set_int("ILOG", 0);
    write_inputs();
    bool all = false;
    std::string relative;
    // This starts as true and the flag for the enabled fields as false, so the checks fail if the
    // callback does not run at all.
    bool variance_choice = true;
    boxes.script().answer(1);
    boxes.script().answer(1);
    boxes.script().answer([&](platform::Dialog&) {
        const platform::Dialog* d = platform::kit().dialog(platform::kDlgPlotOptions);
        all = d->control(1074)->enabled && d->control(1077)->enabled && d->control(1091)->enabled;
        relative = d->control(1067)->text;
        variance_choice = d->control(1088)->enabled || d->control(1089)->enabled || d->control(1068)->enabled;
        return 1;
    });
    // Run with no direction ticked is used only to raise the notice, and the callback then sees
    // the fields as the click on 1073 left them, before the screen is closed or loaded again.
    EXPECT_EQ(run("check 1073 1\ncellcheck 1020 1 1 0\ncellcheck 1020 1 2 0\nbutton 1\nbutton 2\n"), 0);
    EXPECT_TRUE(all);
    EXPECT_EQ(relative, "YES, Plot General Relative Variogram");
    EXPECT_FALSE(variance_choice);
}

TEST_F(Gamfitter, PickerStoresZeroAndCancelKeepsTheColour) {
    // A colour is stored here that differs from the 1 found in the untouched third entry, so
    // keeping it after the cancelled picker can be told from a reset.
    plot.set_int("ICOLPLOT", 5, 1);
    write_inputs();
    // Tic marks: "0" and OK; plot box: another colour, then the picker closed.
    EXPECT_EQ(run("button 1115\ncheck 9000 1\nbutton 7004\nbutton 1114\ncheck 9003 1\nbutton 2\nbutton 1\n"), 0)
        << transcript();
    EXPECT_TRUE(saw("show 20010 semi-modeless \"Select Color for Tic Marks\""));
    EXPECT_TRUE(saw("show 20010 semi-modeless \"Select Color for Plot Box\""));
    const frame::AnswerRecord r = record(1);
    // Button 1115 belongs to entry 2 and 1114 to entry 1. Zero is a real choice that must be
    // saved, not taken as nothing chosen.
    EXPECT_EQ(r.get_int("ICOLPLOT", 2), 0);
    EXPECT_EQ(r.get_int("ICOLPLOT", 1), 5);
    EXPECT_EQ(r.get_int("ICOLPLOT", 3), 1);
}

TEST_F(Gamfitter, HelpExplainsTheFieldThatHadTheFocus) {
    write_inputs();
    struct Case {
        int field;
        std::string first_line;
    };
    const std::string colour = gamfitter::generic_help_text(2);
    const std::string variance = "If you want to use a different value for sample variance";
    const std::vector<Case> cases{
        {1114, colour},
        {1122, colour},
        {1088, variance},
        {1089, variance},
        {1068, variance},
        {1033, "Enter the character size in plot units (inches) for labels"},
        {1104, "Enter the project title you wish to show at the bottom"},
        {1072, "Normally, this selectin is set to \"Standard + sign\".  However, some users"},
        {1003, "Press or Click this button to proceed to the next"},
        {1123, "Unknown Help Request.  Please Inform Strativa support"},  // a swatch: no text of its own
    };
    std::string script;
    // Clicking the help button must not make the button itself the subject of the help, so every
    // case first sets the focus to a field and then presses 1005.
    for (const Case& c : cases) script += "focus " + std::to_string(c.field) + "\nbutton 1005\n";
    EXPECT_EQ(run(script + "button 2\n"), 0);
    const auto infos = boxes.infos();
    // The loop below indexes the messages by case, so a missing one has to stop the test here.
    ASSERT_EQ(infos.size(), cases.size()) << transcript();
    // Only the text before the first carriage return is compared. When there is none, find returns
    // npos and substr takes the whole text, so single-line messages work the same way.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(infos[i].substr(0, infos[i].find('\r')), cases[i].first_line.substr(0, cases[i].first_line.find('\r')))
            << cases[i].field;
    EXPECT_EQ(colour,
              "Change pen color of the item listed by pressing this button.\rYou may choose from a wide range of "
              "colors which are presented\rin a separate pallette screen.");
}

TEST_F(Gamfitter, QuitAfterChangesWritesNothing) {
    write_inputs();
    // The file's bytes are kept from before the run. The script changes an option, drags the sill
    // upward (a smaller y is higher on the screen) and presses Next, so there are edits that Quit
    // has to drop.
    const std::string before = slurp("GAMDRW.ANS");
    EXPECT_EQ(run("check 1067 0\nbutton 1003\npress 300 300\nmove 300 160\nrelease 300 160\nbutton 1003\nbutton 2\n"), 0)
        << transcript();
    EXPECT_TRUE(saw("show 11900 modeless"));
    EXPECT_EQ(slurp("GAMDRW.ANS"), before);
    EXPECT_FALSE(fs::exists(std::string(gamfitter::kFlagFile)));
}

TEST_F(Gamfitter, DragsAndSaveOfSetFourUpdateRecordOnesPointer) {
    std::vector<frame::AnswerRecord> sets;
    for (int n = 1; n <= 4; ++n) {
        frame::AnswerRecord r = plot;
        r.set_pointer(n);
        r.set_text("ANSNAME", "Set " + std::to_string(n));
        sets.push_back(r);
    }
    support::write_answer_set("GAMVR.ANS", {vg});
    support::write_results("VARVAL.001", dirs, "CU");
    support::write_answer_set("GAMDRW.ANS", sets, 1);
    // Taken after the file is written and before the run, this is the reference for showing that
    // saving set 4 alters nothing but the pointer in record 1.
    const std::string record1 = support::record_bytes(record(1));
    boxes.script().answer(1);
    boxes.script().answer([](platform::Dialog& d) {
        d.control(7001)->selected = 4;
        return 1;
    });
    // The graph pane is 670 x 554 pixels; its drawing area 656.6 x 542.92.
    // Down by 68 pixels: an eighth of the height (sill 1 to 0.5); then left
    // by 131 pixels: a fifth of the width (range 100 to 60).
    const std::string script =
        "button 1003\n"
        "press 300 300\nmove 300 368\nrelease 300 368\n"
        "press 300 300\nmove 169 300\nrelease 169 300\n"
        "button 1023\nbutton 2\n";
    EXPECT_EQ(run(script), 0) << transcript();
    EXPECT_TRUE(boxes.errors().empty()) << transcript();
    const frame::AnswerRecord r4 = record(4);
    // Whole pixels do not hit the fractions exactly: 68 / 542.92 is about 0.1252, which leaves a
    // sill near 0.499, and 131 / 656.6 is about 0.1995, which leaves a range near 60.1. Hence the
    // tolerances.
    EXPECT_NEAR(r4.get_real("SILL", 1, 1), 0.5f, 0.005f);
    EXPECT_NEAR(r4.get_real("RANGE", 1, 1), 60.0f, 0.2f);
    EXPECT_EQ(r4.get_int("IOPT", 1), 3);
    EXPECT_EQ(r4.get_text("ANSNAME"), fortio::pad("Set 4", 64));
    frame::AnswerRecord r1 = record(1);
    // Record 1 also remembers which set was used last. Once its pointer is put back to 1, the rest
    // has to match the earlier bytes exactly.
    EXPECT_EQ(r1.pointer(), 4);
    r1.set_pointer(1);
    EXPECT_EQ(support::record_bytes(r1), record1);
    // "*Parameters have been saved*" for one second.
    EXPECT_EQ(clock->sleeps(), 1);
    EXPECT_EQ(clock->slept(), 1.0);
    // Saving with 1023 and then leaving by Quit does not count as a completed run, so no flag is
    // written although the model is on the disk.
    EXPECT_FALSE(fs::exists(std::string(gamfitter::kFlagFile)));
}

TEST_F(Gamfitter, MissingResultsFileStillFitsAndSaves) {
    write_inputs();
    fs::remove("VARVAL.001");
    plot.set_real("SILL", 0.7f, 1, 1);
    // The plot set is written a second time because write_inputs ran before the sill was changed.
    support::write_answer_set("GAMDRW.ANS", {plot});
    EXPECT_EQ(run("button 1003\nfield 5011 250\nbutton 1\n"), 0) << transcript();
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"Cannot Open Variogram data file VARVAL.001"}));
    const frame::AnswerRecord r = record(1);
    EXPECT_EQ(r.get_real("SILL", 1, 1), 0.7f);  // not clipped to an empty direction's 0
    // The typed range is accepted although there are no points to give the distance axis a largest
    // value.
    EXPECT_EQ(r.get_real("RANGE", 1, 1), 250.0f);
    EXPECT_EQ(slurp(std::string(gamfitter::kFlagFile)), " RUNOK\r\n");
}

TEST_F(Gamfitter, NextAndPrevStepOverHiddenDirections) {
    project(5, 3);
    plot.set_int("IOPT", 1, 2);
    plot.set_int("NVNEST", 1, 3);
    write_inputs();
    // 1 -> 3 (2 is hidden); Next on the last does nothing; the range typed
    // in direction 3 is stored when Prev goes back to 1.
    EXPECT_EQ(run("button 1003\nbutton 1003\nfield 5011 222\nbutton 1003\nbutton 1004\nbutton 1\n"), 0)
        << transcript();
    // Read from the disk after the run: the range typed in direction 3 went to entry 3, while the
    // hidden direction 2 kept its range of 100 and its hidden state.
    const frame::AnswerRecord r = record(1);
    EXPECT_EQ(r.get_real("RANGE", 1, 3), 222.0f);
    EXPECT_EQ(r.get_real("RANGE", 1, 2), 100.0f);
    EXPECT_EQ(r.get_int("IOPT", 2), 1);
}

TEST_F(Gamfitter, SavedViewIsTheGraphPixelForPixel) {
    write_inputs();
    // Each saveas or cancelsave line sets the reply for the menu command 40008 that follows it, so
    // the three saves give a PNG, a BMP and a cancelled selector.
    EXPECT_EQ(run("button 1003\nsaveas VIEW.PNG\nmenu 40008\nsaveas VIEW.BMP\nmenu 40008\ncancelsave\nmenu 40008\n"
                  "menu 40003\nmenu 40006\n"),
              0)
        << transcript();
    EXPECT_TRUE(saw("save \"Select Graphic Output File\" Direction 1 (CU).PNG -> VIEW.PNG"));
    EXPECT_TRUE(saw("save \"Select Graphic Output File\" Direction 1 (CU).PNG -> cancel"));
    EXPECT_EQ(clock->sleeps(), 3);  // a second before each selector
    // The extension of the chosen name decides the format, even though the selector proposes a PNG
    // name; a bitmap file begins with the letters BM.
    EXPECT_EQ(slurp("VIEW.BMP").substr(0, 2), "BM");
    platform::RgbImage img;
    std::string error;
    // The picture is decoded before it is compared, so the check depends on the pixels and not on
    // how the PNG happens to be compressed.
    ASSERT_TRUE(platform::read_png("VIEW.PNG", img, error)) << error;
    std::ostringstream got;
    // The size is written before the switch to hexadecimal, so it stays decimal in the text while
    // the digest is hexadecimal.
    got << img.width << "x" << img.height << " " << std::hex << digest(img) << "\n";
    const std::string golden = std::string(STRATIVA_GAMFITTER_GOLDEN) + "/view.txt";
    // When updating is asked for, the stored text is replaced before the comparison, so that run
    // compares the picture with itself.
    if (std::getenv("STRATIVA_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << got.str();
    if (const char* keep = std::getenv("STRATIVA_KEEP_PNG")) fs::copy_file("VIEW.PNG", keep, fs::copy_options::overwrite_existing);
    EXPECT_EQ(got.str(), slurp(golden));
    // Exit writes nothing.
    EXPECT_FALSE(fs::exists(std::string(gamfitter::kFlagFile)));
}

}  // namespace
