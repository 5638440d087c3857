// The kit's additions for programs with their own screens: a program's
// own dialog templates, the file-open selector beside the save one (path
// prompts with their questions, scripted answers), and pages that nobody
// can fill in during a wait for events.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_file_builder.hpp"

namespace {

using platform::kit;

// Covers a program's own dialog templates, the open and save selectors, and waits for events with
// nobody to answer. The fixture puts a scripted backend into a reset kit, and its tests read the
// transcript and the kit's last error. The tests outside the fixture call the path prompt directly
// with a scripted reader, run a line backend on streams held in memory, and let the unattended
// backend end a page by itself. Templates registered with the kit last until its next reset, which
// is why resets frame the tests that use them.
class Choosers : public ::testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<platform::ScriptedBackend>();
        // Taken before the unique_ptr is moved into the kit, which then owns the backend; the
        // pointer is good until TearDown sets another one.
        script = b.get();
        kit().reset();
        kit().set_backend(std::move(b));
    }
    void TearDown() override {
        kit().reset();
        kit().set_backend(platform::make_unattended_backend());
    }
    platform::ScriptedBackend* script = nullptr;
};

// The smallest useful template: an id, a caption to recognise it by, and one edit field.
platform::Dialog own(int id, const char* caption) {
    platform::Dialog d;
    d.id = id;
    d.caption = caption;
    platform::Control c;
    c.id = 1002;
    c.kind = platform::ControlKind::Edit;
    d.controls.push_back(c);
    return d;
}

TEST_F(Choosers, ProgramDialogsComeBeforeTheSharedSetUntilReset) {
    // 101 is an id the shared set does not have, while the second takes the id of a shared dialog,
    // so both adding and replacing are covered.
    kit().use_program_dialogs({own(101, "Own screen"), own(platform::kDlgAnswerSet, "Own choice")});
    kit().dialog_load(101);
    ASSERT_TRUE(kit().dialog_loaded(101));
    EXPECT_EQ(kit().dialog(101)->caption, "Own screen");
    kit().dialog_load(platform::kDlgAnswerSet);
    EXPECT_EQ(kit().dialog(platform::kDlgAnswerSet)->caption, "Own choice");
    kit().dialog_load(platform::kDlgError);  // not registered: the shared one
    EXPECT_EQ(kit().dialog(platform::kDlgError)->caption, "Strativa Error");

    // After the reset 101 has no template at all, so the load fails with an error, while the
    // answer set dialog still loads but with the shared caption again.
    kit().reset();
    kit().dialog_load(101);
    EXPECT_FALSE(kit().dialog_loaded(101));
    EXPECT_EQ(kit().last_error(), platform::kErrNoResource);
    kit().dialog_load(platform::kDlgAnswerSet);
    EXPECT_NE(kit().dialog(platform::kDlgAnswerSet)->caption, "Own choice");
}

TEST_F(Choosers, ScriptedSelectorsTakeQueuedAnswersAndRecordTheFilter) {
    std::string error;
    ASSERT_TRUE(script->load_script("openas /data/A.PLT\ncancelopen\nsaveas OUT.DAT\nbutton 1\n", error)) << error;
    // The script's steps are worked through only while the kit waits for an event, so without this
    // call the selectors below would find no answers queued.
    kit().wait_event();  // takes the answer steps on the way to the button
    EXPECT_EQ(kit().choose_open_file("P (*.PLT)|*.PLT|", "Pick plot", "X.PLT"), "/data/A.PLT");
    EXPECT_EQ(kit().choose_open_file("P (*.PLT)|*.PLT|", "Pick plot", "X.PLT"), std::nullopt);
    EXPECT_EQ(kit().choose_save_file("D|*.dat|", "Pick out", "3DRECT.DAT"), "OUT.DAT");
    // Queued straight from the test, without a script step or a wait.
    script->answer_open(std::string("B.PLT"));
    EXPECT_EQ(kit().choose_open_file("P|*.PLT|", "Again", ""), "B.PLT");
    // The transcript keeps the title, the suggested name, the answer and the filter, so a wrong
    // filter passed by a program can be seen in its tests.
    EXPECT_TRUE(script->contains("open \"Pick plot\" X.PLT -> /data/A.PLT filter P (*.PLT)|*.PLT|"));
    EXPECT_TRUE(script->contains("open \"Pick plot\" X.PLT -> cancel"));
    EXPECT_TRUE(script->contains("save \"Pick out\" 3DRECT.DAT -> OUT.DAT filter D|*.dat|"));
    // An openas step without a path is refused when the script is loaded, not later when it would
    // be used.
    EXPECT_FALSE(script->load_script("openas\n", error));
}

TEST(PathPrompt, AnswersAndQuestions) {
    support::ScratchDir dir;
    support::write_lines("THERE.DAT", {"x"});
    // typed holds the lines the user enters, with nullopt for the end of input, and chosen is the
    // path returned, nullopt for a cancel. Opening asks about a file that does not exist, saving
    // about one that does. For there.dat, no, THERE.DAT, Y that makes name, question, name,
    // question: 4 prompts.
    const struct {
        bool save;
        std::deque<std::optional<std::string>> typed;
        std::optional<std::string> chosen;
        int asked;  // prompts shown, questions included
    } cases[] = {
        {false, {"THERE.DAT"}, "THERE.DAT", 1},
        {false, {"", "yes"}, "START.PLT", 2},  // Enter: the start name, confirmed as it does not exist
        {false, {"  NEW.PLT  ", "n", "-"}, std::nullopt, 3},  // no: asked again, "-" cancels
        {false, {"NEW.PLT", "y"}, "NEW.PLT", 2},
        {true, {"NEW.DAT"}, "NEW.DAT", 1},
        {true, {"there.dat", "no", "THERE.DAT", "Y"}, "THERE.DAT", 4},  // replace asked, any case
        {true, {std::nullopt}, std::nullopt, 1},            // end of input
        {true, {"THERE.DAT", std::nullopt}, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        // A copy, since the reader below takes lines off the front and the table is const.
        auto typed = c.typed;
        int asked = 0;
        std::string shown;
        auto r = platform::prompt_for_path(c.save, "QX PLOT file (*.PLT)|*.PLT|All Files|*.*|", "Title",
                                           c.save ? "OLD.DAT" : "START.PLT", [&](const std::string& p) {
                                               ++asked;
                                               shown += p;
                                               std::optional<std::string> t;
                                               // When the typed lines run out the reader reports
                                               // the end of input, so a prompt that asks too often
                                               // ends and fails on its count instead of going round
                                               // for ever.
                                               if (!typed.empty()) t = typed.front(), typed.pop_front();
                                               return t;
                                           });
        EXPECT_EQ(r, c.chosen) << shown;
        EXPECT_EQ(asked, c.asked) << shown;
        // Of each name and pattern pair in the filter only the name is shown, joined by commas.
        EXPECT_NE(shown.find("Files: QX PLOT file (*.PLT), All Files"), std::string::npos) << shown;
    }
}

TEST(LineBackend, SelectorsPromptForAPath) {
    support::ScratchDir dir;
    support::write_lines("THERE.DAT", {"x"});
    // Both selectors read from this one input: the save takes THERE.DAT and y, the open takes
    // MISSING.PLT, n and the - that cancels it. A selector that read a line too many or too few
    // would upset the other.
    char input[] = "THERE.DAT\ny\nMISSING.PLT\nn\n-\n";
    // The size leaves out the string's closing zero, which would otherwise be read as one more
    // character of input.
    std::FILE* in = fmemopen(input, sizeof input - 1, "r");
    char* out_text = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    auto b = platform::make_line_backend(in, out);
    EXPECT_EQ(b->choose_save_file("D|*.dat|", "Save it", "X.DAT"), "THERE.DAT");
    EXPECT_EQ(b->choose_open_file("P|*.PLT|", "Open it", ""), std::nullopt);
    std::fclose(in);
    // open_memstream brings out_text and out_size up to date on a flush or close, so the stream is
    // closed before they are read. The buffer belongs to the caller and is freed once it has been
    // copied.
    std::fclose(out);
    const std::string shown(out_text, out_size);
    std::free(out_text);
    EXPECT_NE(shown.find("THERE.DAT already exists. Replace it?"), std::string::npos) << shown;
    EXPECT_NE(shown.find("MISSING.PLT does not exist. Use this name anyway?"), std::string::npos) << shown;
}

TEST(Unattended, APageWaitedOnEndsWithItsCancel) {
    kit().reset();
    kit().set_backend(platform::make_unattended_backend());
    platform::Dialog d = own(101, "Screen");
    // The page mark is what this test is about: 101 has it and a Cancel button, 102 has neither,
    // and the two waits must end differently.
    d.page = true;
    platform::Control cancel;
    cancel.id = platform::kCancel;
    cancel.kind = platform::ControlKind::PushButton;
    cancel.text = "Cancel";
    d.controls.push_back(cancel);
    platform::Dialog plain = own(102, "Plain");
    plain.page = false;
    kit().use_program_dialogs({d, plain});

    kit().dialog_load(102);
    kit().dialog_show(-1, -1, 0, platform::ShowType::Modeless);
    // Without a page there is no button to press on the user's behalf, so the wait ends with a
    // request to close.
    EXPECT_EQ(kit().wait_event().type, platform::Event::Type::CloseRequest);
    kit().dialog_load(101);
    kit().dialog_show(-1, -1, 0, platform::ShowType::Modeless);
    // The page's wait ends as if its Cancel had been pressed, with the dialog's id in the event,
    // so a program leaves the page by its normal way out and does not hang.
    const platform::Event e = kit().wait_event();
    EXPECT_EQ(e.type, platform::Event::Type::PushButton);
    EXPECT_EQ(e.value, platform::kCancel);
    EXPECT_EQ(e.dialog, 101);
    // With nobody there to choose, the selector cancels and does not take the suggested A.PLT.
    EXPECT_EQ(kit().choose_open_file("P|*.PLT|", "Nobody", "A.PLT"), std::nullopt);
    kit().reset();
}

}  // namespace
