// The layout wizard's page sequences on the scripted backend: each page's
// buttons, what each page reads back into the layout, and the caller's
// record after Finish, Cancel and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_file_builder.hpp"
#include "textio/wizard/wizard.hpp"

namespace {

using platform::Dialog;
using textio::TEXTLAYOUT;

// Finish carries the number of the ordinary OK button, so a step with kFinish presses OK.
constexpr int kFinish = platform::kOK;
constexpr int kCancel = platform::kCancel;

// The pages the wizard shows, answered in order: each step expects a page
// and may change its controls before it presses a button. Boxes are
// answered with OK and recorded; pages beyond the steps are cancelled.
class Pages {
public:
    // The action runs before the button is returned, so the wizard reads the changed controls. It
    // may be left out.
    struct Step {
        int page;
        int button;
        std::function<void(Dialog&)> act = nullptr;
    };
    explicit Pages(support::BoxRecorder& boxes) : boxes_(boxes) {}
    // Queues far more answers than a sequence needs, because help and error boxes use them up as
    // well as pages. Steps left over at the end mean that the wizard stopped early. The message
    // may call front() since it is evaluated just when the check fails, that is, with steps
    // remaining.
    void run(TEXTLAYOUT& rec, std::vector<Step> steps) {
        steps_.assign(steps.begin(), steps.end());
        for (int i = 0; i < 200; ++i)
            boxes_.script().answer([this](Dialog& d) { return answer(d); });
        textio::TEXTWIZ(rec, "Layout of the block file");
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps left, next page " << steps_.front().page;
    }
    std::vector<int> shown;  // the pages in the order shown
    std::vector<Dialog> seen;  // each page as shown

private:
    int answer(Dialog& d) {
        // Boxes are told from pages by their single control or their id and use up no step, so a
        // sequence lists pages alone.
        if (d.controls.size() == 1 || d.id == platform::kDlgError || d.id == platform::kDlgInfo)
            return platform::kOK;  // a box
        shown.push_back(d.id);
        // Copied before the action runs, so the copy holds what the wizard displayed and not what
        // the test typed.
        seen.push_back(d);
        // Cancelling an unexpected page lets the wizard end instead of waiting. The page is
        // already in shown by then, where a test can find it.
        if (steps_.empty()) return kCancel;
        Step s = steps_.front();
        steps_.pop_front();
        EXPECT_EQ(d.id, s.page);
        if (s.act) s.act(d);
        return s.button;
    }
    support::BoxRecorder& boxes_;
    std::deque<Step> steps_;
};

// Sets one flag and nothing else. Selecting another radio button therefore takes two calls or
// more, since the one selected before is not cleared.
void check(Dialog& d, int id, bool on) { d.control(id)->checked = on; }

std::vector<int> nonzero_ends(const TEXTLAYOUT& r) {
    std::vector<int> out;
    for (auto e : r.ends)
        if (e != 0) out.push_back(e);
    return out;
}

class Wizard : public ::testing::Test {
protected:
    // The window's position matters: pages are expected 50 to the right of it and 50 below, at
    // 150, 90. The file has one header line, which matches first_line 2.
    void SetUp() override {
        auto& k = platform::kit();
        k.reset();
        k.window_open(100, 40, 300, 190, 0);
        support::write_lines("BLOCKS.TXT", {"EAST NORTH GRADE", "10  20  1.5", "11  21  2.25"});
        textio::set_path(rec, "BLOCKS.TXT");
        rec.kind = 1;
        rec.first_line = 2;
    }
    void TearDown() override { platform::kit().reset(); }
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    // Must stay below boxes, because members are built in the order of their declaration and this
    // one keeps a reference to it.
    Pages pages{boxes};
    TEXTLAYOUT rec;
};

constexpr int kMethod = platform::kDlgTextMethod, kDelim = platform::kDlgTextDelimiters,
              kAuto = platform::kDlgTextAutoWidths, kUser = platform::kDlgTextUserWidths;

TEST_F(Wizard, EachPageLeadsWhereItsButtonsSay) {
    // Each case is a path through the pages and whether the record should take over the result.
    // Kind decides which page follows the first: 1 leads to the delimiters, 2 to the automatic
    // widths, 3 to the user's widths. A disabled button brings the same page up again, so that
    // page is listed twice.
    const struct {
        const char* name;
        int kind;
        std::vector<Pages::Step> steps;
        bool finished;
    } cases[] = {
        {"finish on page 1", 1, {{kMethod, kFinish}}, true},
        {"cancel on page 1", 1, {{kMethod, kCancel}}, false},
        {"next, back, finish", 1, {{kMethod, textio::kWizNext}, {kDelim, textio::kWizBack}, {kMethod, kFinish}}, true},
        {"page 2 finish", 1, {{kMethod, textio::kWizNext}, {kDelim, kFinish}}, true},
        {"page 2 cancel", 1, {{kMethod, textio::kWizNext}, {kDelim, kCancel}}, false},
        {"page 3 back and cancel", 2, {{kMethod, textio::kWizNext}, {kAuto, textio::kWizBack}, {kMethod, kCancel}}, false},
        {"page 3 finish", 2, {{kMethod, textio::kWizNext}, {kAuto, kFinish}}, true},
        {"page 4 refresh, back, finish", 3,
         {{kMethod, textio::kWizNext}, {kUser, textio::kWizRefresh}, {kUser, textio::kWizBack}, {kMethod, kFinish}}, true},
        {"page 4 cancel", 3, {{kMethod, textio::kWizNext}, {kUser, kCancel}}, false},
        // A button that is disabled, and the window's close box.
        {"disabled Back", 1, {{kMethod, textio::kWizBack}, {kMethod, platform::kClosed}}, false},
        {"disabled Next", 2, {{kMethod, textio::kWizNext}, {kAuto, textio::kWizNext}, {kAuto, kFinish}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kit is reset and the window reopened for each case, so a page left loaded by one
        // case cannot affect the check of the next.
        platform::kit().reset();
        platform::kit().window_open(100, 40, 300, 190, 0);
        TEXTLAYOUT r = rec;
        r.kind = c.kind;
        r.tab = 1;  // something for Finish to keep
        const TEXTLAYOUT before = r;
        Pages p(boxes);
        p.run(r, c.steps);
        if (c.finished) {
            EXPECT_EQ(r.kind, c.kind);
            EXPECT_EQ(r.tab, 1);
        } else {
            // Cancel and the close box must leave the record as it came in, even after Next has
            // read a page.
            EXPECT_EQ(r, before);
        }
        // Every page was shown at the main window + 50, 50 and is gone now.
        for (const auto& d : p.seen) EXPECT_EQ(d.x * 1000 + d.y, 150 * 1000 + 90);
        // The pages must be unloaded on each way out, also those that were left with Next or Back
        // and not by the last button.
        for (int id : {kMethod, kDelim, kAuto, kUser}) EXPECT_FALSE(platform::kit().dialog_loaded(id));
        for (const auto& d : p.seen) EXPECT_EQ(d.caption, "Layout of the block file");
    }
}

TEST_F(Wizard, FinishOnPageOneKeepsTheKindAndTakesTheFirstLine) {
    // The kinds outside 1 to 3 are brought to the nearest valid one, 0 to 1 and 7 to 3, and Finish
    // stores that value in the record.
    for (int entry : {0, 2, 7}) {
        SCOPED_TRACE(entry);
        TEXTLAYOUT r = rec;
        r.kind = entry;
        Pages p(boxes);
        p.run(r, {{kMethod, kFinish, [](Dialog& d) {
                       // Selects Delimited whatever the kind. The expected kind is still the
                       // clamped entry value, so Finish on this page does not read the methods; it
                       // does read the first line, which becomes 3.
                       check(d, 6003, true), check(d, 6004, false), check(d, 6005, false);
                       d.control(1018)->text = "3";
                   }}});
        EXPECT_EQ(r.kind, std::clamp(entry, 1, 3));
        EXPECT_EQ(r.first_line, 3);
        // Kinds 0 and 7 open with the first and the last method selected.
        const Dialog& first = p.seen.at(0);
        // The copy was taken before the step changed the buttons, so it still shows the method
        // selected when the page opened.
        const int selected = first.control(6003)->checked ? 1 : first.control(6004)->checked ? 2 : 3;
        EXPECT_EQ(selected, std::clamp(entry, 1, 3));
        EXPECT_EQ(first.control(1018)->text, "2");
    }
}

TEST_F(Wizard, CancelAfterChangesOnSeveralPagesLeavesTheRecord) {
    // Values other than the defaults in fields of different pages, so that a reset of either would
    // show up.
    rec.ends[3] = 12;
    rec.other_char = '#';
    const TEXTLAYOUT before = rec;
    // Goes through delimiters, back, and on to the user's widths after changing the method, so by
    // the time of Cancel the wizard has taken in a first line, flags and another kind. The record
    // must show none of it.
    pages.run(rec, {{kMethod, textio::kWizNext, [](Dialog& d) { d.control(1018)->text = "1"; }},
                    {kDelim, textio::kWizBack, [](Dialog& d) { check(d, 1012, true), check(d, 1017, true); }},
                    {kMethod, textio::kWizNext, [](Dialog& d) { check(d, 6003, false), check(d, 6005, true); }},
                    {kUser, kCancel, [](Dialog& d) { d.control(1020)->cell(2, 1)->text = "40"; }}});
    // Compares the raw bytes and so does not depend on which fields operator== looks at.
    EXPECT_EQ(0, std::memcmp(&rec, &before, sizeof rec));
}

TEST_F(Wizard, DelimiterPageReadsItsBoxesAndRefreshShowsTheNewView) {
    rec.space = 1;
    pages.run(rec, {{kMethod, textio::kWizNext},
                    {kDelim, textio::kWizRefresh,
                     [](Dialog& d) {
                         EXPECT_TRUE(d.control(1012)->checked);
                         // Two blanks stand between the values and merge is off, so each blank
                         // shows as a delimiter of its own.
                         EXPECT_EQ(d.control(1001)->cell(2, 2)->text, "10 <>  <> 20 <>  <> 1.5");
                         // Moves from the space to the other character, a full stop. Refresh has
                         // to read these controls before it builds the view, or the page would
                         // come back with the old delimiters.
                         check(d, 1012, false), check(d, 1015, true), check(d, 1017, true);
                         d.control(1016)->text = ".";
                     }},
                    {kDelim, kFinish, [](Dialog& d) {
                         // Now the blanks are plain text and just the full stop in 2.25 separates.
                         // Row 1 is the header and stays disabled after the refresh.
                         EXPECT_EQ(d.control(1001)->cell(2, 3)->text, "11  21  2 <> 25");
                         EXPECT_FALSE(d.control(1001)->row_enabled(1));
                         EXPECT_TRUE(d.control(1001)->row_enabled(2));
                     }}});
    EXPECT_EQ(rec.space, 0);
    EXPECT_EQ(rec.other, 1);
    EXPECT_EQ(rec.merge, 1);
    EXPECT_EQ(rec.other_char, '.');
}

TEST_F(Wizard, HeaderRowsAreDisabledOnPagesTwoToFourOnly) {
    support::write_lines("BLOCKS.TXT", {"H1", "H2", "ab  cd", "a   cde"});
    rec.first_line = 3;
    // Finds header rows by their text and not by number, because the user's widths page puts ruler
    // and marker rows between the lines. The data lines, the ruler and the markers do not begin
    // with H.
    auto header_rows = [](Dialog& d, int grid, bool enabled) {
        const platform::Control* g = d.control(grid);
        for (int r = 1; r <= g->rows; ++r)
            if (g->cell(2, r)->text.rfind("H", 0) == 0) {
                EXPECT_EQ(g->row_enabled(r), enabled) << d.id << " row " << r;
            }
    };
    for (int kind : {1, 2, 3}) {
        TEXTLAYOUT r = rec;
        r.kind = kind;
        const int next = kind == 1 ? kDelim : (kind == 2 ? kAuto : kUser);
        Pages p(boxes);
        // Page 1 shows the file with both header rows enabled although first_line is already 3;
        // the page after it disables them. The user's widths page has its view in grid 7003, the
        // others in 1001.
        p.run(r, {{kMethod, textio::kWizNext, [&](Dialog& d) { header_rows(d, 1001, true); }},
                  {next, kFinish, [&](Dialog& d) { header_rows(d, next == kUser ? 7003 : 1001, false); }}});
        if (kind > 1) {
            // Both fixed width kinds end with the same columns, because the user's widths page
            // starts from the automatic ends when the record has none. Looking at the header lines
            // as well would give other ends.
            EXPECT_EQ(nonzero_ends(r), (std::vector<int>{3, 8}));
        }
    }
}

TEST_F(Wizard, UserWidthsProposeAutomaticEndsAndTakeTheGrid) {
    support::write_lines("BLOCKS.TXT", {"ab  cd", "a   cde"});
    rec.kind = 3;
    rec.first_line = 1;
    pages.run(rec, {{kMethod, textio::kWizNext},
                    {kUser, textio::kWizRefresh,
                     [](Dialog& d) {
                         // Column 1 of this grid numbers the 104 slots and column 2 holds their
                         // ends. The record came in without ends, so the automatic ones, 3 and 8,
                         // are proposed and the remaining slots show 0.
                         const platform::Control* ends = d.control(1020);
                         EXPECT_EQ(ends->cell(1, 1)->text, "1");
                         EXPECT_EQ(ends->cell(1, 104)->text, "104");
                         EXPECT_EQ(ends->cell(2, 1)->text, "3");
                         EXPECT_EQ(ends->cell(2, 2)->text, "8");
                         EXPECT_EQ(ends->cell(2, 3)->text, "0");
                         // One valid change and one entry that is not a number. The letter must
                         // count as no end and must not stop the refresh.
                         d.control(1020)->cell(2, 2)->text = "5";
                         d.control(1020)->cell(2, 4)->text = "x";
                     }},
                    {kUser, kFinish, [](Dialog& d) {
                         EXPECT_EQ(d.control(7003)->cell(2, 2)->text, "  | |");  // the markers of 3 and 5
                         // Typed with blanks around it and followed by Finish without another
                         // refresh: Finish has to read the grid itself, or the 9 would be lost.
                         d.control(1020)->cell(2, 3)->text = " 9 ";
                     }}});
    EXPECT_EQ(nonzero_ends(rec), (std::vector<int>{3, 5, 9}));
}

TEST_F(Wizard, HelpShowsEachPagesTextAndKeepsThePage) {
    // The order matters: n counts the cases and is used as the number of the help text, so the
    // cases must follow the order of the pages.
    const struct {
        int kind, page;
    } cases[] = {{1, kMethod}, {1, kDelim}, {2, kAuto}, {3, kUser}};
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        boxes.clear();
        TEXTLAYOUT r = rec;
        r.kind = c.kind;
        std::vector<Pages::Step> steps;
        if (c.page != kMethod) steps.push_back({kMethod, textio::kWizNext});
        steps.push_back({c.page, textio::kWizHelp});
        // The same page is expected again after the help box, which shows that Help neither moves
        // on nor ends the wizard.
        steps.push_back({c.page, kCancel});
        Pages p(boxes);
        p.run(r, steps);
        ASSERT_EQ(boxes.infos().size(), 1u);
        EXPECT_EQ(boxes.infos()[0], textio::wizard_help(n));
    }
    // The texts as written, inner quotes and blanks kept.
    const std::string one = textio::wizard_help(1);
    // Lines are separated by a single carriage return. The 62 characters are the first line of 60,
    // the return, and the first letter of the next line.
    EXPECT_EQ(one.substr(0, 62), "Select the method by which the values from this file will be\rr");
    EXPECT_NE(one.find("next),\rthen you MUST define the column breaks yourself.\r\rBe sure"), std::string::npos);
    EXPECT_NE(one.find("Press \"CANCEL\"\rto Cancel"), std::string::npos);
    // The blank in front of the return belongs to the text and must not be trimmed.
    EXPECT_NE(textio::wizard_help(2).find("forward slash and \rbackslash.\r\rAlso"), std::string::npos);
    EXPECT_NE(textio::wizard_help(4).find("press the \"Press to Refresh Preview\"\rbutton"), std::string::npos);
    EXPECT_EQ(textio::wizard_help(3),
              "This screen shows the file with automatically defined field separators\r\rYou may use the \"BACK\" "
              "button to go back one step, or press the \"FINISH\"\rbutton to finish the setup.  Press \"CANCEL\" to "
              "Cancel the delimiter\rdefinition for this file.");
}

TEST_F(Wizard, MissingFileOnPageOneReturnsToTheCallersDialog) {
    auto& k = platform::kit();
    k.dialog_load(platform::kDlgMapList);  // the caller's own dialog
    textio::set_path(rec, "GONE.TXT");
    const TEXTLAYOUT before = rec;
    // Cleared before run queues its answers, so the transcript checked below has no entries from
    // the set-up. Clearing it later would drop the answers too.
    boxes.script().clear();
    // No steps, since the file is looked for before page 1 is shown.
    pages.run(rec, {});
    EXPECT_EQ(rec, before);
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Specified file does not exist:GONE.TXT"}));
    EXPECT_TRUE(pages.shown.empty());
    EXPECT_EQ(k.current_dialog(), platform::kDlgMapList);
    // The last thing the wizard does is to show a dialog modeless again, so the caller gets its
    // own dialog back on the screen and not just as the current one.
    EXPECT_TRUE(boxes.script().transcript().back().starts_with("show 10530 modeless")) << boxes.script().text();
}

TEST_F(Wizard, FileGoneOnALaterPageCancels) {
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        // Written again for each kind, because the step below removes the file.
        support::write_lines("BLOCKS.TXT", {"1 2", "3 4"});
        boxes.clear();
        TEXTLAYOUT r = rec;
        r.kind = kind;
        const TEXTLAYOUT before = r;
        Pages p(boxes);
        // The file disappears while page 1 is open, so the failure comes when Next prepares the
        // following page. That page is never shown.
        p.run(r, {{kMethod, textio::kWizNext, [](Dialog&) { std::filesystem::remove("BLOCKS.TXT"); }}});
        EXPECT_EQ(r, before);
        // One box and no more, also for kind 3, where both the automatic ends and the view need
        // the file.
        EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Specified file does not exist:BLOCKS.TXT"}));
        EXPECT_EQ(p.shown, (std::vector<int>{kMethod}));
        for (int id : {kMethod, kDelim, kAuto, kUser}) EXPECT_FALSE(platform::kit().dialog_loaded(id));
    }
}

TEST_F(Wizard, FileThatCannotBeOpenedCancelsWithoutABox) {
    // The directory exists, so the message about a missing file does not apply, and the view of
    // the raw file fails without a box. The wizard must end before page 1 appears.
    std::filesystem::create_directory("DIR.TXT");
    textio::set_path(rec, "DIR.TXT");
    const TEXTLAYOUT before = rec;
    pages.run(rec, {});
    EXPECT_EQ(rec, before);
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_TRUE(pages.shown.empty());
}

}  // namespace

namespace {

TEST(WizardUnattended, NobodyToAskLeavesTheRecord) {
    support::ScratchDir dir;
    support::write_lines("BLOCKS.TXT", {"1 2"});
    auto& k = platform::kit();
    k.reset();
    k.set_backend(platform::make_unattended_backend());
    textio::TEXTLAYOUT rec;
    textio::set_path(rec, "BLOCKS.TXT");
    // Outside the valid kinds on purpose: if the wizard wrote back its clamped value although
    // nobody could answer, the record would change.
    rec.kind = 9;
    const textio::TEXTLAYOUT before = rec;
    textio::TEXTWIZ(rec, "Layout");
    EXPECT_EQ(rec, before);
    EXPECT_FALSE(k.dialog_loaded(platform::kDlgTextMethod));
    k.reset();
}

}  // namespace
