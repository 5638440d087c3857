// The views and column ends of a text file under a layout, and the one-line
// description of a layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_file_builder.hpp"
#include "textio/wizard/layout.hpp"

namespace {

using textio::TEXTLAYOUT;

// Builds on a default-constructed record, so the delimiter flags and the ends keep their initial
// values unless the test sets them afterwards.
TEXTLAYOUT layout_of(const std::string& path, int kind, int first_line) {
    TEXTLAYOUT r;
    textio::set_path(r, path);
    r.kind = kind;
    r.first_line = first_line;
    return r;
}

// Keeps the slot order but loses the gaps: ends in slots 0 and 5 come back as neighbours. A test
// that cares about which slot holds an end must look at r.ends itself.
std::vector<int> nonzero_ends(const TEXTLAYOUT& r) {
    std::vector<int> out;
    for (auto e : r.ends)
        if (e != 0) out.push_back(e);
    return out;
}

// A grid of the current dialog: its rows as "NUMBER|TEXT", disabled rows
// prefixed with "x ".
std::vector<std::string> grid_rows(int grid) {
    // Reads whichever dialog is current, so one holding this grid has to be loaded first. Cells
    // are addressed column first and counted from 1: column 1 holds the line number, column 2 the
    // text.
    auto& k = platform::kit();
    const platform::Control* c = k.dialog(k.current_dialog())->control(grid);
    std::vector<std::string> out;
    for (int r = 1; r <= c->rows; ++r)
        out.push_back((c->row_enabled(r) ? "" : "x ") + c->cell(1, r)->text + "|" + c->cell(2, r)->text);
    return out;
}

class Layout : public ::testing::Test {
protected:
    // The kit is shared by the whole process, so it is reset before and after each test to keep
    // dialogs from leaking into the next one. The previews are given just a grid number and
    // therefore need a loaded dialog that has grid 7003.
    void SetUp() override {
        platform::kit().reset();
        platform::kit().dialog_load(platform::kDlgTextUserWidths);
    }
    void TearDown() override { platform::kit().reset(); }
    support::ScratchDir dir;
    support::BoxRecorder boxes;
};

TEST_F(Layout, AutomaticEndsFollowColumnsBlankInEveryDataLine) {
    support::write_lines("A.TXT", {"HEADER LINE WITH MANY WORDS", "ab  cd", "a   cde"});
    TEXTLAYOUT r = layout_of("A.TXT", 2, 2);
    // Stale values in all slots show that the call also clears the slots it has no end for, which
    // the check of slot 2 confirms.
    r.ends.fill(77);
    int failed = 0;
    textio::AUTOBREAKS(r, failed);
    EXPECT_EQ(failed, 0);
    // In the two data lines columns 3 and 4 are blank together, and the end goes to the first of
    // them, 3. The longer line has 7 characters, so the closing end is 8.
    EXPECT_EQ(nonzero_ends(r), (std::vector<int>{3, 8}));  // the header is not looked at
    EXPECT_EQ(r.ends[2], 0);
    EXPECT_TRUE(boxes.errors().empty());
}

TEST_F(Layout, AutomaticEndsKeepTheLastSlotForTheLineEnd) {
    // 105 one-character columns: 104 ends inside the line would leave no
    // slot for the end after the longest line.
    std::string line;
    // The x's stand at the odd columns 1 to 209 and leave 104 blank columns, 2 to 208. The record
    // has 104 slots, so the blank at 208 has to give way to the closing end 209 + 1 = 210.
    for (int i = 0; i < 105; ++i) line += i ? " x" : "x";
    support::write_lines("WIDE.TXT", {line});
    TEXTLAYOUT r = layout_of("WIDE.TXT", 2, 1);
    int failed = 0;
    textio::AUTOBREAKS(r, failed);
    ASSERT_EQ(failed, 0);
    for (int s = 0; s < 103; ++s) EXPECT_EQ(r.ends[static_cast<std::size_t>(s)], 2 * (s + 1)) << s;
    EXPECT_EQ(r.ends[103], 210);
}

TEST_F(Layout, AutomaticEndsTreatTabsAsUsedAndReadCrlfLines) {
    support::write_lines("T.TXT", {"a\tb  c", "a\tb  c"}, true);
    TEXTLAYOUT r = layout_of("T.TXT", 2, 1);
    int failed = 0;
    textio::AUTOBREAKS(r, failed);
    // The tab in column 2 makes no break although both lines have it. Columns 4 and 5 are blank
    // and give 4; the 6 characters give 7. A carriage return counted as text would have moved the
    // last end to 8.
    EXPECT_EQ(nonzero_ends(r), (std::vector<int>{4, 7}));
}

TEST_F(Layout, FailuresAreReportedAndLeaveTheRecord) {
    // A directory passes the test for existence but cannot be read as a file, which reaches the
    // second kind of failure.
    std::filesystem::create_directory("FOLDER.TXT");
    struct Case {
        const char* path;
        const char* error;  // of AUTOBREAKS; the views report only a missing file
    } cases[] = {{"NONE.TXT", "ERROR: Specified file does not exist:NONE.TXT"},
                 {"FOLDER.TXT", "ERROR: Could not open file FOLDER.TXT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        boxes.clear();
        TEXTLAYOUT r = layout_of(c.path, 2, 1);
        // A nonzero end makes it visible if the failing call clears the slots before it finds out
        // that the file cannot be read.
        r.ends[0] = 5;
        const TEXTLAYOUT before = r;
        int failed = 0;
        textio::AUTOBREAKS(r, failed);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(r, before);
        const bool missing = std::string(c.path) == "NONE.TXT";
        for (int view = 0; view < 3; ++view) {
            // Cleared before each view, so that a 1 left by the previous call cannot pass for this
            // view's own failure.
            failed = 0;
            if (view == 0) textio::FIXPREVIEW(r, 7003, failed);
            if (view == 1) textio::DELIMPREVIEW(r, 7003, failed);
            if (view == 2) textio::RAWPREVIEW(c.path, 7003, failed);
            EXPECT_EQ(failed, 1) << view;
        }
        // One box comes from AUTOBREAKS and, for the missing file, one more from each of the three
        // views, four in total. For the directory the views set failed silently, which leaves a
        // single box.
        std::vector<std::string> expected{c.error};
        if (missing) expected.insert(expected.end(), 3, c.error);
        EXPECT_EQ(boxes.errors(), expected);
    }
}

TEST_F(Layout, UserWidthsShowRulerAndMarkersBeforeEverySeventhDataLine) {
    support::write_lines("B.TXT", support::numbered_lines(20, "row "));
    TEXTLAYOUT r = layout_of("B.TXT", 3, 3);
    r.ends[0] = 8;
    r.ends[5] = 15;  // an empty slot between counts for nothing
    int failed = 0;
    textio::FIXPREVIEW(r, 7003, failed);
    ASSERT_EQ(failed, 0);
    const auto rows = grid_rows(7003);
    std::string ruler;
    // Each group is ten characters wide: five fixed ones, then the number right-aligned in five
    // with dashes in front, as in "---10" or "--500". Fifty groups give the 500 characters.
    for (int g = 10; g <= 500; g += 10) {
        std::string n = std::to_string(g);
        ruler += "----+" + std::string(5 - n.size(), '-') + n;
    }
    ASSERT_EQ(ruler.size(), 500u);
    EXPECT_EQ(ruler.substr(0, 20), "----+---10----+---20");
    EXPECT_EQ(ruler.substr(490), "----+--500");
    std::vector<std::string> expected{"x 1|row 1", "x 2|row 2"};
    for (int line = 3; line <= 20; ++line) {
        if ((line - 3) % 7 == 0) {
            expected.push_back("|" + ruler);
            expected.push_back("|       |      |");  // "|" at 8 and 15
        }
        expected.push_back(std::to_string(line) + "|row " + std::to_string(line));
    }
    EXPECT_EQ(rows, expected);
    const platform::Control* g = platform::kit().dialog(platform::kDlgTextUserWidths)->control(7003);
    EXPECT_EQ(g->current_row, 11);  // first data line + 8
    EXPECT_EQ(g->current_column, 1);
}

TEST_F(Layout, AutomaticWidthsMarkTheEndsInTheLines) {
    support::write_lines("C.TXT", {"TITLE", "ab  cd", "a"});
    TEXTLAYOUT r = layout_of("C.TXT", 2, 2);
    r.ends[0] = 3;
    r.ends[1] = 8;
    int failed = 0;
    textio::FIXPREVIEW(r, 7003, failed);
    // A marker replaces the character in its column, and short lines are padded with blanks to
    // reach it. "ab  cd" loses the blank in column 3 and gets one blank in column 7 before the
    // marker in column 8.
    EXPECT_EQ(grid_rows(7003), (std::vector<std::string>{"x 1|TITLE", "2|ab| cd |", "3|a |    |"}));
}

TEST_F(Layout, PreviewsStopAtTheirRowLimit) {
    support::write_lines("LONG.TXT", support::numbered_lines(2000, "v "));
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        TEXTLAYOUT r = layout_of("LONG.TXT", kind, 1);
        r.ends[0] = 3;
        int failed = 0;
        textio::FIXPREVIEW(r, 7003, failed);
        const auto rows = grid_rows(7003);
        ASSERT_EQ(rows.size(), 1028u);
        // Kind 3: nine rows for every seven lines; the last rows are the
        // ruler and markers of line 799.
        EXPECT_EQ(rows.back(), kind == 3 ? "|  |" : "1028|v |028");
        // Written into the grid that is already full: the count stays at 1028 because a view
        // replaces the old rows and does not add to them.
        textio::DELIMPREVIEW(r, 7003, failed);
        EXPECT_EQ(grid_rows(7003).size(), 1028u);
    }
    int failed = 0;
    textio::RAWPREVIEW("LONG.TXT", 7003, failed);
    EXPECT_EQ(grid_rows(7003).back(), "1028|v 1028");
}

TEST_F(Layout, DelimitedViewShowsEachDelimiterAndDisablesHeaders) {
    support::write_lines("D.TXT", {"X,Y|Z", "1,,2|3", "4;5 6"});
    TEXTLAYOUT r = layout_of("D.TXT", 1, 2);
    r.comma = 1;
    r.semicolon = 1;
    r.merge = 1;
    int failed = 0;
    textio::DELIMPREVIEW(r, 7003, failed);
    // With merge on, the first of two adjacent commas becomes a plain blank and just the last one
    // shows as " <> ", hence two blanks after the 1. The blank in "5 6" and the bar stay as text
    // because neither is chosen as a delimiter yet.
    EXPECT_EQ(grid_rows(7003), (std::vector<std::string>{"x 1|X <> Y|Z", "2|1  <> 2|3", "3|4 <> 5 6"}));
    r.merge = 0;
    r.other = 1;
    r.other_char = '|';
    textio::DELIMPREVIEW(r, 7003, failed);
    // With merge off both commas show, with an empty field between them, and the bar now separates
    // too.
    EXPECT_EQ(grid_rows(7003)[1], "2|1 <>  <> 2 <> 3");
    textio::RAWPREVIEW("D.TXT", 7003, failed);  // all rows enabled
    EXPECT_EQ(grid_rows(7003), (std::vector<std::string>{"1|X,Y|Z", "2|1,,2|3", "3|4;5 6"}));
    EXPECT_EQ(failed, 0);
}

TEST(LayoutText, DescribesEachKind) {
    // The flags are given in the order tab, comma, space, semicolon, other. They are read by index
    // through a pointer, so a list must hold five values; a shorter one would be read past its
    // end.
    auto with = [](int kind, std::initializer_list<int> flags, int merge, char other) {
        TEXTLAYOUT r;
        r.kind = kind;
        auto f = flags.begin();
        r.tab = f[0], r.comma = f[1], r.space = f[2], r.semicolon = f[3], r.other = f[4];
        r.merge = merge;
        r.other_char = other;
        return r;
    };
    const struct {
        TEXTLAYOUT rec;
        std::string text;
    } cases[] = {
        {with(1, {1, 1, 0, 0, 0}, 1, ' '), "File is Tab+Comma delimited.  Consecutive delimiters count as one."},
        {with(1, {0, 0, 0, 0, 1}, 0, '/'), "File is\"/\" delimited."},
        {with(1, {0, 0, 1, 1, 1}, 0, '/'), "File is Space+Semicolon+\"/\" delimited."},
        {with(1, {0, 0, 0, 0, 0}, 0, ' '), "File is delimited."},
        {with(2, {1, 0, 0, 0, 0}, 1, ' '), "File is Fixed Width, with automatic column selection."},
        {with(3, {0, 0, 0, 0, 0}, 0, ' '), "File is Fixed Width, with user-defined column selection."},
        {with(0, {0, 0, 0, 0, 0}, 0, ' '), "File is Fixed Width, with user-defined column selection."},
    };
    // The text is compared together with its padding, so leftovers after the sentence would fail
    // too. The row with kind 2 sets tab and merge to show that they do not get into a fixed width
    // description, and kind 0 reads like kind 3.
    for (const auto& c : cases) {
        const std::string t = textio::LAYOUTTEXT(c.rec);
        EXPECT_EQ(t.size(), 128u);
        EXPECT_EQ(t, c.text + std::string(128 - c.text.size(), ' '));
    }
}

}  // namespace
