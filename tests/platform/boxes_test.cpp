// Error and information boxes, questions, the abort question and the
// status dialog, through the scripted backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "support/box_recorder.hpp"

namespace {

using platform::kit;

// Checks the box routines and the status dialog by comparing the scripted backend's transcript,
// line by line, with what a user would have seen. Each test starts from a reset kit with an open
// window and an empty transcript. Answers and presses are queued on the script before the routine
// that takes them is called; a modal box with nothing queued ends with its focused button and is
// marked as default. The kit keeps the current dialog between calls, so the tests also check which
// one is current after a box has closed.
class Boxes : public ::testing::Test {
protected:
    void SetUp() override {
        kit().reset();
        // The boxes are expected at 151,101, which is 50 more than the 101 and 51 given here;
        // other numbers would mean changing the expected lines of nearly every test.
        kit().window_open(101, 51, 786, 492, 67);
        // Drops what opening the window may have recorded, so the expected lists start with the
        // test's own first line.
        script->clear();
    }
    void TearDown() override { kit().reset(); }
    // A reference to the live transcript: it shows later lines too, and is emptied by
    // script->clear().
    const std::vector<std::string>& lines() const { return script->transcript(); }
    support::BoxRecorder boxes;  // the scripted backend while the test runs
    // Initialised from boxes, so it has to stay declared after it.
    platform::ScriptedBackend* script = &boxes.script();
};

// Compared character by character with the box's text, including the carriage return that breaks
// the line.
const std::string kAbortText =
    "WARNING: Exiting from a program in the middle of a run can cause\r"
    "unpredictable results! Do you really want to abort this run?";

TEST_F(Boxes, ErrorBoxAloneAndInfoBox) {
    // The trailing blanks must be gone from the recorded text, as callers may pass padded strings.
    platform::ERRBOX("ERROR: something   ");
    platform::INFOBOX("Some news");
    std::vector<std::string> want{
        "modal 10520 \"Strativa Error\" at 151,101 focus 1: ERROR: something -> 1 (default)",
        "fill FFFFFF",
        "modal 10521 \"Strativa Information\" at 151,101 focus 1: Some news -> 1 (default)",
        "fill FFFFFF",
    };
    // Each box is followed by a white fill of the window, whether or not anything was drawn there
    // before.
    EXPECT_EQ(lines(), want);
    EXPECT_EQ(kit().current_dialog(), 0);
    EXPECT_FALSE(kit().dialog_loaded(platform::kDlgError));
}

TEST_F(Boxes, ErrorBoxWhileStatusDialogShows) {
    platform::PROGOPEN(' ', "Grade Modeling");
    kit().put_string(platform::kStatusPhase, "Process Level");
    // Black, so that the white window checked at the end can only come from the error box.
    kit().fill_window(0x000000);  // the program drew something
    script->clear();
    platform::ERRBOX("ERROR: disk trouble");
    std::vector<std::string> want{
        "modal 10520 \"Strativa Error\" at 151,101 focus 1: ERROR: disk trouble -> 1 (default)",
        "fill FFFFFF",
        "show 10107 modeless \"Grade Modeling\"",
    };
    // The error box takes the place of the current dialog while it shows, so the status dialog has
    // to be shown again afterwards, modeless as before and with the text put into it still there.
    EXPECT_EQ(lines(), want);
    EXPECT_EQ(kit().current_dialog(), platform::kDlgProgress);
    const platform::Dialog* d = kit().dialog(platform::kDlgProgress);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->shown);
    EXPECT_EQ(d->x, -1);
    EXPECT_EQ(d->control(platform::kStatusPhase)->text, "Process Level");
    EXPECT_EQ(kit().window().colour, 0xFFFFFFu);
}

TEST_F(Boxes, StatusDialogOpenAndClose) {
    platform::PROGOPEN('x', "Surface Modeling Presort   ");
    // The dialog appears with its template's caption first and gets the program's title, without
    // its trailing blanks, as a second step.
    std::vector<std::string> want{"show 10107 modeless \"Reading Drillhole Information\"",
                                  "title 10107 \"Surface Modeling Presort\""};
    EXPECT_EQ(lines(), want);
    platform::PROGCLOSE();
    EXPECT_EQ(lines().back(), "hide 10107");
    EXPECT_EQ(kit().current_dialog(), 0);
    EXPECT_FALSE(kit().dialog_loaded(platform::kDlgProgress));
    // Without a status dialog: nothing shown, only the kit's error recorded.
    script->clear();
    // Cleared so that the code checked below can come only from the second PROGCLOSE.
    kit().clear_error();
    platform::PROGCLOSE();
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(kit().last_error(), platform::kErrNoDialog);
}

TEST_F(Boxes, QuestionsReturnTheirButtons) {
    // The answer differs from the default of 6, so a routine that just returned its default would
    // fail.
    script->answer(7);
    EXPECT_EQ(platform::YESNO(6, "Go on?"), 7);
    EXPECT_EQ(kit().exit_button(), 7);
    script->answer(2);
    EXPECT_EQ(platform::OKCANCEL(1, "Sure?"), 2);
    script->answer(2);
    EXPECT_EQ(platform::YESNOCANCEL(7, "Save journal?"), 2);
    // The three answers are used up by the three questions before, so this one falls back to the
    // button passed in.
    EXPECT_EQ(platform::YESNO(7, "Default?"), 7);  // nothing queued: the focused default
    std::vector<std::string> want{
        "modal 10523 \"YES or NO\" at 151,101 focus 6: Go on? -> 7",
        "fill FFFFFF",
        "modal 10522 \"OK or CANCEL\" at 151,101 focus 1: Sure? -> 2",
        "fill FFFFFF",
        "modal 10524 \"YES, NO, or CANCEL\" at 151,101 focus 7: Save journal? -> 2",
        "fill FFFFFF",
        "modal 10523 \"YES or NO\" at 151,101 focus 7: Default? -> 7 (default)",
        "fill FFFFFF",
    };
    EXPECT_EQ(lines(), want);
}

TEST_F(Boxes, IllegalDefaultButton) {
    struct Case {
        // The three routines share one signature, so a pointer is enough to run the same checks on
        // each. bad is a button the dialog does not have, such as 6 (Yes) for OKCANCEL, and first
        // is the button that takes its place as default.
        int (*routine)(int, std::string_view);
        int bad;
        int dialog;
        const char* name;
        int first;
    } cases[] = {
        {platform::YESNO, 3, 10523, "YESNO", 6},
        {platform::OKCANCEL, 6, 10522, "OKCANCEL", 1},
        {platform::YESNOCANCEL, 1, 10524, "YESNOCANCEL", 6},
    };
    for (const auto& c : cases) {
        script->clear();
        int answer = c.routine(c.bad, "Question?");
        EXPECT_EQ(answer, c.first) << c.name;
        const auto& l = lines();
        // Stops the test here on a wrong count, as the lines below index up to l[5].
        ASSERT_EQ(l.size(), 6u) << script->text();
        EXPECT_EQ(l[0], std::string("modal 10520 \"Strativa Error\" at 151,101 focus 1: ILLEGAL Button in call to ") +
                            c.name + " routine -> 1 (default)");
        EXPECT_EQ(l[1], "fill FFFFFF");
        // The error box re-shows the dialog that was current: the question.
        EXPECT_EQ(l[2].rfind("show " + std::to_string(c.dialog) + " modeless", 0), 0u) << l[2];
        EXPECT_EQ(l[3], "hide " + std::to_string(c.dialog));
        // rfind from position 0 can match only at the start, so this checks the beginning of the
        // line. The question is asked after the error, now modal and with the replaced default.
        EXPECT_EQ(l[4].rfind("modal " + std::to_string(c.dialog), 0), 0u) << l[4];
        EXPECT_NE(
            l[4].find("at 151,101 focus " + std::to_string(c.first) + ": Question? -> " + std::to_string(c.first)),
            std::string::npos)
            << l[4];
        EXPECT_EQ(l[5], "fill FFFFFF");
        // The question was made current for a while by the error box; nothing may be left current
        // once it is answered.
        EXPECT_EQ(kit().current_dialog(), 0);
    }
}

TEST_F(Boxes, QuestionKeepsTheStatusDialogCurrent) {
    platform::PROGOPEN(' ', "Task");
    script->answer(6);
    EXPECT_EQ(platform::YESNO(6, "Q"), 6);
    EXPECT_EQ(kit().current_dialog(), platform::kDlgProgress);
    // The question closes and the status dialog beneath it comes back as the last thing shown.
    EXPECT_EQ(lines().back(), "show 10107 modeless \"Task\"");
}

TEST_F(Boxes, AbortRunWithoutCancel) {
    platform::PROGOPEN(' ', "Task");
    script->clear();
    // Neither 0 nor 1, so the check proves that ABORTRUN sets the flag even when there is nothing
    // to do.
    int flag = 5;
    platform::ABORTRUN(flag);  // nothing pending
    EXPECT_EQ(flag, 0);
    script->press(1002);  // a press of another control
    platform::ABORTRUN(flag);
    EXPECT_EQ(flag, 0);
    // A long run can call ABORTRUN often, so without a Cancel press it must neither beep nor ask.
    EXPECT_TRUE(lines().empty()) << script->text();
}

TEST_F(Boxes, AbortRunCancelThenNoThenYes) {
    platform::PROGOPEN(' ', "Task");
    script->clear();
    int flag = 5;
    // Button 2 is the Cancel press on the status dialog, and 7 is the answer No to the question it
    // brings up, so the run goes on and the flag becomes 0.
    script->press(2);
    script->answer(7);
    platform::ABORTRUN(flag);
    EXPECT_EQ(flag, 0);
    std::vector<std::string> want{"beep", "box \"Abort Run?\" YesNo question default 7: " + kAbortText + " -> 7"};
    EXPECT_EQ(lines(), want);
    // The Cancel press was taken: the next look finds nothing.
    platform::ABORTRUN(flag);
    EXPECT_EQ(flag, 0);
    // Still the beep and the one question from before: a press left in the queue would have added
    // two more lines.
    EXPECT_EQ(lines().size(), 2u);
    script->press(2);
    script->answer(6);
    platform::ABORTRUN(flag);
    // Only the answer Yes, 6, sets the flag to 1.
    EXPECT_EQ(flag, 1);
    // Unanswered, the question's default is No.
    script->press(2);
    platform::ABORTRUN(flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(lines().back(), "box \"Abort Run?\" YesNo question default 7: " + kAbortText + " -> 7 (default)");
}

TEST_F(Boxes, ShowVariants) {
    kit().dialog_load(platform::kDlgOkCancel);
    // One answer only: DLGSHOWA takes it, and DLGSHOWB then ends with its own focus, button 2, as
    // the default.
    script->answer(2);
    platform::DLGSHOWA();
    EXPECT_EQ(lines().back(), "modal 10522 \"OK or CANCEL\" at 107,73 focus 1: Label -> 2");
    platform::DLGSHOWB();
    EXPECT_EQ(lines().back(), "modal 10522 \"OK or CANCEL\" at 107,73 focus 2: Label -> 2 (default)");
    platform::DLGSHOWC();
    EXPECT_EQ(lines().back(), "show 10522 semi-modeless \"OK or CANCEL\"");
    const platform::Dialog* d = kit().dialog(platform::kDlgOkCancel);
    EXPECT_EQ(d->x, 100);
    EXPECT_EQ(d->y, 50);
    // All three calls work on the same loaded dialog, so this also shows that the focus of 2 from
    // DLGSHOWB does not stay.
    EXPECT_EQ(d->focus, 1);
}

}  // namespace
