// The answer-set choice dialog, driven by the scripted backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/anspick.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "store/answer_set.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Length in bytes of every record these tests write, also passed to ANSPICK as the length it
// should expect.
constexpr int kRecl = 200;
// Channel on which ANSPICK opens the answer file. Passed negated, it asks only for a choice among
// the sets already there: no file is made and no new set is offered.
constexpr int kUnit = 4;

// An answer file of `titles.size()` sets; record 1 names `current`. Each
// record carries a marker byte after its heading.
void write_sets(const std::string& name, const std::vector<std::string>& titles, int current, int recl = kRecl) {
    // The file itself is laid out in kRecl records whatever recl is; recl goes only into the
    // length word of each heading.
    fortio::DirectFile f(name, fortio::Status::Replace, kRecl);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        std::vector<std::byte> rec(kRecl);
        store::AnswerSetHead h;
        // The first word of record 1 names the current set, while every other record holds its own
        // number there: with three sets and current 2, the words are 2, 2 and 3.
        h.pointer = i == 0 ? current : static_cast<int>(i) + 1;
        h.title = fortio::pad(titles[i], 64);
        h.reclen = recl;
        fortio::layout::encode(h, rec);
        // The marker differs from set to set, 0x40 for the first and 0x42 for the third, so a copy
        // taken from the wrong record would show.
        rec[100] = static_cast<std::byte>(0x40 + i);
        f.write(static_cast<std::int64_t>(i) + 1, rec);
    }
    f.close();
}

// Gives the bytes of record n, counted from 1: record 3 is bytes 400 to 599. The file must hold at
// least n records, as the range is not checked. Callers close the channel first, so that they look
// at the finished file.
std::vector<std::byte> record(const std::string& name, int n) {
    auto all = fortio::read_all_bytes(name);
    return std::vector<std::byte>(all.begin() + (n - 1) * kRecl, all.begin() + n * kRecl);
}

// Builds the list line expected for set n: the number right-aligned in three columns between
// brackets, then the title padded to 64. That makes 2 + 3 + 3 + 64 = 72 characters.
std::string entry(int n, const std::string& text) {
    char num[8];
    std::snprintf(num, sizeof num, "%3d", n);
    return fortio::pad(std::string("( ") + num + " ) " + fortio::pad(text, 64), 72);
}
// Title of the extra last entry, offered when a new set may be made. It takes the number after the
// last set, so 4 in a file of three.
const std::string kNew = "   ( Enter a new set of answers starting with system defaults )";

// Fixture for tests that queue answers first, then call ANSPICK, then look at rec, existing, the
// dialogs in shown and the message boxes in boxes. Answers are used up in the order they were
// queued, so a test must queue them in the order the program will ask.
class AnsPick : public ::testing::Test {
protected:
    void SetUp() override {
        // The kit and the dialog texts are shared by the whole program, so anything an earlier
        // test left in them would show up in the next dialog.
        platform::kit().reset();
        frame::anspick_texts() = frame::AnsPickTexts{};
    }
    void TearDown() override { frame::anspick_texts() = frame::AnsPickTexts{}; }
    // Answers the dialog: selects `entry`, checks the radio button, presses
    // `button`; keeps a copy of what was shown.
    void choose(int entry_no, int radio, int button) {
        // This only queues the answer; the lambda runs later, when ANSPICK shows the dialog. The
        // arguments are captured by copy because choose has returned by then.
        boxes.script().answer([=, this](platform::Dialog& d) {
            // The copy is taken before the selection is changed, so shown holds the dialog as the
            // program set it up.
            shown.push_back(d);
            // A zero for entry_no or radio leaves that control as the dialog preset it.
            if (entry_no) d.control(7001)->selected = entry_no;
            if (radio)
                for (int r : {7002, 7003}) d.control(r)->checked = r == radio;
            return button;
        });
    }
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    std::vector<platform::Dialog> shown;
    // No test expects -1, so a call that fails to set rec is noticed.
    int rec = -1;
    bool existing = true;
};

TEST_F(AnsPick, MissingFileIsCreatedWithoutTheDialog) {
    // The name comes padded with blanks, yet the file made is plain PEN.ANS. With no sets to
    // choose from, the answer is record 1 and existing is false, since that record has still to be
    // written.
    frame::ANSPICK(kUnit, "PEN.ANS     ", kRecl, rec, existing, "Plotter Output");
    EXPECT_EQ(rec, 1);
    EXPECT_FALSE(existing);
    EXPECT_TRUE(fortio::channels().is_open(kUnit));
    EXPECT_EQ(fortio::channels().direct(kUnit).recl(), static_cast<std::size_t>(kRecl));
    EXPECT_TRUE(fs::exists("PEN.ANS"));
    EXPECT_EQ(fs::file_size("PEN.ANS"), 0u);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(platform::kit().dialog_loaded(platform::kDlgAnswerSet));

    // The file must be closed and removed so that the second call, with the negated unit, also
    // starts from a missing file. That call has nothing to choose from and returns 0 without
    // making one.
    fortio::channels().close(kUnit);
    fs::remove("PEN.ANS");
    frame::ANSPICK(-kUnit, "PEN.ANS", kRecl, rec, existing, "Plotter Output");
    EXPECT_EQ(rec, 0);
    EXPECT_FALSE(fs::exists("PEN.ANS"));
    EXPECT_FALSE(fortio::channels().is_open(kUnit));
}

TEST_F(AnsPick, EmptyFileIsMadeAgain) {
    // Opening and closing the stream leaves a file of zero bytes, which is treated like a missing
    // one: record 1, no dialog.
    std::ofstream("PEN.ANS").close();
    frame::ANSPICK(kUnit, "PEN.ANS", kRecl, rec, existing, "Plotter Output");
    EXPECT_EQ(rec, 1);
    EXPECT_FALSE(existing);
    EXPECT_TRUE(fortio::channels().is_open(kUnit));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(AnsPick, ListsThreeSetsAndReusesOne) {
    write_sets("GAM.ANS", {"First", "Second", "Third"}, 2);
    frame::anspick_texts() = {fortio::pad("GAMFIT.ANS GAMPLT.ANS", 32), fortio::pad("GAMFITTER", 32)};
    // Radio 0 keeps the preset 7002, which means reuse, so the chosen set 3 comes back as record 3
    // itself.
    choose(3, 0, 1);
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Variogram Fitting   ");
    EXPECT_EQ(rec, 3);
    EXPECT_TRUE(existing);
    ASSERT_EQ(shown.size(), 1u);
    const platform::Dialog& d = shown[0];
    EXPECT_EQ(d.id, platform::kDlgAnswerSet);
    // The title was passed with trailing blanks; they are cut before the closing quote.
    EXPECT_EQ(d.caption, "Select Answer Set: \"Variogram Fitting\"");
    EXPECT_EQ(d.control(7006)->text, "Choose Answer Set from List Below for \"Variogram Fitting\"");
    std::vector<std::string> want{entry(1, "First"), entry(2, "Second"), entry(3, "Third"), entry(4, kNew)};
    EXPECT_EQ(d.control(7001)->items, want);
    // Set 2 is preselected because record 1 names it as current. The script moves to 3 only after
    // this copy was taken.
    EXPECT_EQ(d.control(7001)->selected, 2);
    EXPECT_TRUE(d.control(7002)->checked);
    EXPECT_TRUE(d.control(7002)->enabled);
    EXPECT_TRUE(d.control(7003)->enabled);
    EXPECT_EQ(d.control(1003)->text, "GAMFIT.ANS GAMPLT.ANS");
    EXPECT_EQ(d.control(1004)->text, "GAMFITTER");
    EXPECT_TRUE(d.control(1001)->enabled);
    EXPECT_TRUE(fortio::channels().is_open(kUnit));
    EXPECT_FALSE(platform::kit().dialog_loaded(platform::kDlgAnswerSet));
}

TEST_F(AnsPick, PreserveCopiesIntoANewRecord) {
    write_sets("GAM.ANS", {"First", "Second", "Third"}, 2);
    // Radio 7003 copies the chosen set into the first record after the last, here from 3 to 4.
    // Existing is still true afterwards, because the new record already holds answers to start
    // from.
    choose(3, 7003, 1);
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 4);
    EXPECT_TRUE(existing);
    fortio::channels().close(kUnit);
    auto r3 = record("GAM.ANS", 3), r4 = record("GAM.ANS", 4);
    EXPECT_EQ(fortio::get_i32(r4, 0), 4);
    // The first word has to differ, 3 in the old record and 4 in the copy, so it is zeroed in both
    // before the rest is compared.
    r3[0] = r3[1] = r3[2] = r3[3] = std::byte{0};
    r4[0] = r4[1] = r4[2] = r4[3] = std::byte{0};
    EXPECT_EQ(r3, r4);  // all other bytes unchanged
    // The file names text is blank: the four texts are cleared and disabled.
    for (int c = 1001; c <= 1004; ++c) {
        EXPECT_FALSE(shown[0].control(c)->enabled) << c;
        EXPECT_EQ(shown[0].control(c)->text, "") << c;
    }
}

TEST_F(AnsPick, NewSetEntry) {
    write_sets("GAM.ANS", {"First", "Second", "Third"}, 1);
    choose(4, 7003, 1);  // the radio buttons do not matter for a new set
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 4);
    EXPECT_FALSE(existing);
    fortio::channels().close(kUnit);
    // The returned record 4 lies just past the end. ANSPICK does not write it, so the file still
    // holds three records.
    EXPECT_EQ(fs::file_size("GAM.ANS"), 3u * kRecl);
}

TEST_F(AnsPick, ChooseOnlyRecordsTheCurrentSet) {
    write_sets("GAM.ANS", {"First", "Second", "Third"}, 1);
    auto before = record("GAM.ANS", 1);
    choose(3, 0, 1);
    // The negated unit drops the new-set entry and disables the radio buttons, but the choice is
    // still stored: the first word of record 1 goes from 1 to 3.
    frame::ANSPICK(-kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 3);
    EXPECT_TRUE(existing);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].control(7001)->items.size(), 3u);  // no new-set entry
    EXPECT_FALSE(shown[0].control(7002)->enabled);
    EXPECT_FALSE(shown[0].control(7003)->enabled);
    EXPECT_FALSE(shown[0].control(7004)->enabled);
    fortio::channels().close(kUnit);
    auto after = record("GAM.ANS", 1);
    EXPECT_EQ(fortio::get_i32(after, 0), 3);
    // With the first four bytes put back, record 1 must match its earlier copy, which shows that
    // nothing else in it was rewritten.
    after[0] = before[0];
    after[1] = before[1];
    after[2] = before[2];
    after[3] = before[3];
    EXPECT_EQ(after, before);
}

TEST_F(AnsPick, QuitHelpAndClose) {
    write_sets("GAM.ANS", {"First"}, 1);
    // Button 2 quits: no record is chosen and the channel is closed again.
    choose(0, 0, 2);
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 0);
    EXPECT_FALSE(fortio::channels().is_open(kUnit));

    // Three answers serve one call: the help button, the box it opens, and then the dialog once
    // more, where set 1 is accepted. Help must therefore lead back to the dialog and not end the
    // choice.
    choose(0, 0, 7005);
    boxes.script().answer(1);  // the help box
    choose(1, 0, 1);
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 1);
    EXPECT_TRUE(existing);
    ASSERT_EQ(boxes.infos().size(), 1u);
    EXPECT_EQ(boxes.infos()[0],
              "Select the desired answer set from the choice box.\r"
              "The final choice will create a new answerset, using\r"
              "the default system responses.  If you choose a prior\r"
              "answer set, then it will either be reused (you may change\r"
              "any of the responses contained in the answer set; or, you\r"
              "may elect to use this answer set as the starting point for\r"
              "a new set of answers by selecting radio button \"Use this\r"
              "answerset as the starting point for a new set of answers\".");
    fortio::channels().close(kUnit);

    // Closing the window gives rec 0 just as button 2 does, but the channel differs, so a caller
    // cannot tell from rec alone whether the unit is still open.
    choose(0, 0, platform::kClosed);
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 0);
    EXPECT_TRUE(fortio::channels().is_open(kUnit));  // left open after a close request
}

// Compared letter for letter, so spelling, leading blanks and the carriage returns between lines
// must stay the same as in the program.
const std::string kSizeProblem =
    "There is a problem with answer file GAM.ANS\r"
    " Press \"OK\" to delete this file and exit this program.\r"
    " Press \"CANCEL\" to exit without deleting the file.\r"
    " The file size is not compatable with this version.";

TEST_F(AnsPick, WrongRecordLengthWord) {
    write_sets("GAM.ANS", {"First", "Second"}, 1);
    {
        fortio::DirectFile f("GAM.ANS", fortio::Status::Old, kRecl);
        std::vector<std::byte> r(kRecl);
        f.read_or_throw(2, r);
        // Offset 68 is the length word, after the 4-byte pointer and the 64-byte title. Only
        // record 2 is altered, so the check has to go beyond the first record to find it.
        fortio::put_i32(r, 68, 2048);
        f.write(2, r);
    }
    boxes.script().answer(platform::kCancel);
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 0);
    EXPECT_TRUE(fs::exists("GAM.ANS"));
    EXPECT_FALSE(fortio::channels().is_open(kUnit));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].dialog, platform::kDlgOkCancel);
    EXPECT_EQ(boxes.boxes()[0].text, kSizeProblem);
    // Unanswered, nothing is deleted.
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_TRUE(fs::exists("GAM.ANS"));
    // OK deletes the file, yet rec stays 0: the call ends without a choice and does not start a
    // new file.
    boxes.script().answer(platform::kOK);
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 0);
    EXPECT_FALSE(fs::exists("GAM.ANS"));
}

TEST_F(AnsPick, UnreadableFirstRecord) {
    // Ten bytes cannot fill a record of 200, so the first read fails. The size is reported in a
    // box of its own before the question about deleting, and the two answers are queued in that
    // order.
    std::ofstream("GAM.ANS", std::ios::binary) << "short file";
    boxes.script().answer(1);                // the size box
    boxes.script().answer(platform::kOK);    // delete it
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 0);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"file size is    10"});
    EXPECT_FALSE(fs::exists("GAM.ANS"));
}

TEST_F(AnsPick, FileThatCannotBeOpenedOrDeleted) {
    const std::string problem =
        "There is a problem with answer file GAM.ANS\r"
        " Please delete this file and rerun this program\r"
        " This could be a system error - be sure ANSLST.RC\r"
        " is included in the resource script.";
    // Not openable as a file: the problem message, nothing chosen, kept.
    fs::create_directory("GAM.ANS");
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 0);
    EXPECT_EQ(boxes.infos(), std::vector<std::string>{problem});
    EXPECT_TRUE(fs::is_directory("GAM.ANS"));
    EXPECT_FALSE(fortio::channels().is_open(kUnit));
    // The directory has to go before a plain file of the same name can be made for the second
    // half.
    fs::remove("GAM.ANS");

    // An empty file that cannot be deleted (held open elsewhere in the
    // program) ends the choice instead of starting over for ever.
    boxes.clear();
    std::ofstream("GAM.ANS").close();
    // Channel 9 plays the other holder of the file. It must not be kUnit, which ANSPICK uses
    // itself and which is expected to be closed afterwards.
    fortio::channels().open_direct(9, "GAM.ANS", fortio::Status::Old, kRecl);
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    EXPECT_EQ(rec, 0);
    EXPECT_FALSE(existing);
    EXPECT_EQ(boxes.infos(), std::vector<std::string>{problem});
    EXPECT_TRUE(fs::exists("GAM.ANS"));
    EXPECT_FALSE(fortio::channels().is_open(kUnit));
    EXPECT_TRUE(shown.empty());
    fortio::channels().close(9);
}

TEST_F(AnsPick, FullFileOffersNoNewSet) {
    std::vector<std::string> titles;
    for (int i = 1; i <= 1000; ++i) titles.push_back("Set " + std::to_string(i));
    // There is one set more than the list shows: it stops at 999 entries, and the new-set entry is
    // left out as well.
    write_sets("GAM.ANS", titles, 999);
    choose(999, 7003, 1);
    frame::ANSPICK(kUnit, "GAM.ANS", kRecl, rec, existing, "Fit");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].control(7001)->items.size(), 999u);
    EXPECT_EQ(shown[0].control(7001)->items.back(), entry(999, "Set 999"));
    EXPECT_FALSE(shown[0].control(7003)->enabled);
    // The script checks 7003 although the dialog disabled it. Set 999 is reused all the same and
    // not copied.
    EXPECT_EQ(rec, 999);
    EXPECT_TRUE(existing);
    fortio::channels().close(kUnit);
    EXPECT_EQ(fortio::get_i32(record("GAM.ANS", 1000), 0), 1000);  // set 1000 not overwritten
}

}  // namespace
