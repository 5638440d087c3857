/*
 * Leads the user through modal dialog pages that set up a text file's layout, and hands the result
 * back only when the user finishes. TEXTWIZ gives the Wizard a copy of the record; run then calls
 * one page method after another, each returning the state that comes next. A page is loaded,
 * filled from the copy, shown by press, read back into the copy where its buttons call for it, and
 * unloaded before the next one loads. Refresh works by returning the page's own state, so that the
 * page is built again from the values just read.
 */
#include "textio/wizard/wizard.hpp"

#include <algorithm>
#include <initializer_list>

#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"

namespace textio {

namespace {

using platform::kit;

// Lines joined by carriage returns; an empty line gives two in a row.
std::string join(std::initializer_list<const char*> lines) {
    std::string t;
    bool first = true;
    for (const char* l : lines) {
        if (!first) t += '\r';
        t += l;
        first = false;
    }
    return t;
}

// Controls of the pages.
constexpr int kKindRadio = 6002;  // + layout kind
constexpr int kFirstLine = 1018;
constexpr int kPreview = 1001;
constexpr int kTab = 1011, kSpace = 1012, kComma = 1013, kSemicolon = 1014, kOther = 1015;
constexpr int kOtherChar = 1016, kMerge = 1017;
constexpr int kEnds = 1020;
// The user-defined widths page has its preview grid under this number; the other three pages use
// kPreview.
constexpr int kUserPreview = 7003;

// Holds the working layout and the one page loaded at a time. Every way out of a page method has
// to unload the page, since the next state loads its own and page_ remembers only the latest.
class Wizard {
public:
    // The title is copied without trailing blanks, so the view passed in need not outlive the
    // constructor.
    Wizard(TEXTLAYOUT work, std::string_view title, int caller)
        : work_(std::move(work)), title_(fortio::rtrim(title)), caller_(caller) {}

    // Starts at the method page whatever kind the record has, and ends only on Finished or
    // Cancelled. A page method returning its own state is simply called again.
    WizardState run() {
        WizardState s = WizardState::Method;
        while (s != WizardState::Finished && s != WizardState::Cancelled) {
            switch (s) {
                case WizardState::Method: s = method(); break;
                case WizardState::Delimiters: s = delimiters(); break;
                case WizardState::AutoWidths: s = auto_widths(); break;
                case WizardState::UserWidths: s = user_widths(); break;
                default: break;
            }
        }
        return s;
    }
    const TEXTLAYOUT& work() const { return work_; }

private:
    // page_ is what unload, press and the page methods select later, so a page has to be loaded
    // through here.
    void load(int dialog) {
        auto& k = kit();
        k.dialog_load(dialog);
        k.dialog_select(dialog);
        k.dialog_title(title_);
        page_ = dialog;
    }

    void unload() {
        auto& k = kit();
        // dialog_unload names no dialog, so the page has to be the selected one first.
        k.dialog_select(page_);
        k.dialog_unload();
    }

    // A page whose view could not be filled is left: the wizard ends as
    // Cancel ends it.
    bool given_up(int failed) {
        // Has already unloaded the page when it returns true; the caller must return at once and
        // not unload again.
        if (failed) unload();
        return failed != 0;
    }

    // Shows the page until one of its enabled buttons is pressed; Help
    // shows the page's help text and keeps the page. A closed page counts
    // as Cancel.
    int press(int help_page) {
        // Gives back either kCancel for a closed page or the number of an enabled push button
        // other than Help. Anything else that ends the showing, such as a control that is not a
        // button, shows the page again with its contents kept, because nothing is reloaded here.
        auto& k = kit();
        for (;;) {
            k.dialog_select(page_);
            k.dialog_show(k.window().x + 50, k.window().y + 50, 0, platform::ShowType::Modal);
            const int b = k.exit_button();
            if (b == platform::kClosed) return platform::kCancel;
            const platform::Dialog* d = k.dialog(page_);
            const platform::Control* c = d ? d->control(b) : nullptr;
            if (!c || !c->enabled ||
                (c->kind != platform::ControlKind::PushButton && c->kind != platform::ControlKind::DefaultButton))
                continue;
            if (b != kWizHelp) return b;
            platform::INFOBOX(wizard_help(help_page));
        }
    }

    // Where a page's common buttons lead.
    static WizardState common(int b, WizardState here) {
        // Back leads to the method page from every page, not to the page seen last. A button not
        // listed here keeps the wizard on its page, which is then unloaded and loaded afresh.
        if (b == kWizBack) return WizardState::Method;
        if (b == platform::kOK) return WizardState::Finished;
        if (b == platform::kCancel) return WizardState::Cancelled;
        return here;
    }

    // Shows the file uncut beside the choice of kind and first data line. The kind selects the
    // page that Next leads to.
    WizardState method() {
        auto& k = kit();
        load(platform::kDlgTextMethod);
        k.put_int(kFirstLine, work_.first_line);
        // TEXTWIZ has limited kind to 1..3, so this checks one of the controls 6003 to 6005.
        k.put_checked(kKindRadio + work_.kind, true);
        const std::string path = path_of(work_);
        // Tested before RAWPREVIEW, which would report the missing file as well, because here the
        // caller's dialog is also brought back on screen, provided it is still loaded. The page
        // has to be unloaded before that.
        if (!platform::file_exists(path)) {
            platform::ERRBOX("ERROR: Specified file does not exist:" + path);
            unload();
            platform::DLGFLUSH();
            if (k.dialog_loaded(caller_)) {
                k.dialog_select(caller_);
                platform::DLGSHOW();
            }
            return WizardState::Cancelled;
        }
        int failed = 0;
        k.dialog_select(page_);
        RAWPREVIEW(path, kPreview, failed);
        if (given_up(failed)) return WizardState::Cancelled;
        const int b = press(1);
        WizardState next = common(b, WizardState::Method);
        if (b == kWizNext) {
            // With no radio button checked, kind keeps its earlier value and still decides the
            // next page.
            for (int kind = 1; kind <= 3; ++kind)
                if (k.get_checked(kKindRadio + kind)) work_.kind = kind;
            next = work_.kind == 1 ? WizardState::Delimiters
                                   : (work_.kind == 2 ? WizardState::AutoWidths : WizardState::UserWidths);
        }
        // Read while the page is still loaded, and only when the user goes on or finishes; Back
        // and Cancel leave the stored line number as it was.
        if (b == kWizNext || b == platform::kOK) work_.first_line = k.get_int(kFirstLine);
        unload();
        return next;
    }

    WizardState delimiters() {
        auto& k = kit();
        load(platform::kDlgTextDelimiters);
        // One table pairs each check box with its field and serves both directions, so a new box
        // added here is filled and read back alike.
        const std::pair<int, std::int32_t*> boxes[] = {{kTab, &work_.tab},         {kSpace, &work_.space},
                                                        {kComma, &work_.comma},     {kSemicolon, &work_.semicolon},
                                                        {kOther, &work_.other},     {kMerge, &work_.merge}};
        for (const auto& [id, field] : boxes) k.put_checked(id, *field == 1);
        k.put_string(kOtherChar, std::string(1, work_.other_char));
        int failed = 0;
        k.dialog_select(page_);
        DELIMPREVIEW(work_, kPreview, failed);
        if (given_up(failed)) return WizardState::Cancelled;
        const int b = press(2);
        k.dialog_select(page_);
        // Read for every button. Refresh depends on it, since the reloaded page and DELIMPREVIEW
        // take the flags from work_, and after Cancel the copy is dropped anyway.
        for (const auto& [id, field] : boxes) *field = k.get_checked(id) ? 1 : 0;
        const std::string other = k.get_string(kOtherChar);
        // An emptied input field becomes a blank, because the record always holds one character;
        // only the first of several typed is kept.
        work_.other_char = other.empty() ? ' ' : other[0];
        unload();
        return b == kWizRefresh ? WizardState::Delimiters : common(b, WizardState::Delimiters);
    }

    // Finds the ends anew on each visit, so ends typed earlier on the user-defined page are
    // overwritten once this page is opened.
    WizardState auto_widths() {
        auto& k = kit();
        load(platform::kDlgTextAutoWidths);
        int failed = 0;
        AUTOBREAKS(work_, failed);
        k.dialog_select(page_);
        // Skipped after a failure: AUTOBREAKS has already reported it, and the view would draw
        // ends that do not belong to this file.
        if (!failed) FIXPREVIEW(work_, kPreview, failed);
        if (given_up(failed)) return WizardState::Cancelled;
        const int b = press(3);
        unload();
        return common(b, WizardState::AutoWidths);
    }

    WizardState user_widths() {
        auto& k = kit();
        load(platform::kDlgTextUserWidths);
        int failed = 0;
        // The ends found automatically serve as a starting proposal only while no slot is set.
        // Once one end is nonzero, the user's values survive Refresh and a return to this page;
        // setting all of them to 0 and refreshing brings the proposal back.
        if (std::all_of(work_.ends.begin(), work_.ends.end(), [](std::int32_t e) { return e == 0; }))
            AUTOBREAKS(work_, failed);
        k.dialog_select(page_);
        if (!failed) FIXPREVIEW(work_, kUserPreview, failed);
        if (given_up(failed)) return WizardState::Cancelled;
        // Grid rows count from 1 and the array from 0, hence slot - 1 here and in the reading
        // below. All slots are written, the empty ones as 0.
        for (int slot = 1; slot <= kColumnEnds; ++slot) {
            k.put_cell(kEnds, 1, slot, std::to_string(slot));
            k.put_cell(kEnds, 2, slot, std::to_string(work_.ends[static_cast<std::size_t>(slot - 1)]));
        }
        const int b = press(4);
        // The grid's edits came with the page's messages: the ends as the
        // page holds them now.
        k.dialog_select(page_);
        // Has to come before unload, which takes the grid away. On Refresh these values are what
        // FIXPREVIEW draws when the page is loaded again.
        for (int slot = 1; slot <= kColumnEnds; ++slot)
            work_.ends[static_cast<std::size_t>(slot - 1)] = cell_number(k.get_cell(kEnds, 2, slot));
        unload();
        return b == kWizRefresh ? WizardState::UserWidths : common(b, WizardState::UserWidths);
    }

    // A column end typed into the grid; 0 when the cell holds no number.
    static std::int32_t cell_number(std::string_view text) {
        text = fortio::trim(text);
        // i is where the digits start, so a lone sign fails the next test. At most nine digits are
        // taken, which fits 32 bits and keeps stol from throwing: "+8" gives 8, "12a" and
        // "1234567890" give 0. A negative number is kept as typed, and FIXPREVIEW does not draw
        // it.
        std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
        if (i >= text.size() || text.size() - i > 9 ||
            text.find_first_not_of("0123456789", i) != std::string_view::npos)
            return 0;
        return static_cast<std::int32_t>(std::stol(std::string(text)));
    }

    // The only place the pages store their results; it reaches the caller's record through work()
    // after Finished.
    TEXTLAYOUT work_;
    std::string title_;
    // The dialog that was current before the wizard started, needed by method to show it again
    // when the file is missing.
    int caller_;
    int page_ = 0;
};

}  // namespace

// The page numbers are those the page methods pass to press, 1 for the method page up to 4 for
// user-defined widths. Any other number gives an empty text.
std::string wizard_help(int page) {
    switch (page) {
        case 1:
            return join({"Select the method by which the values from this file will be",
                         "read into Strativa.  Choose \"Delimited\" if the columns in",
                         "your input file are separated by delimiters such as Tab, Space,",
                         "or Comma.  Choose \"Fixed Width\" if your file contains columns",
                         "that are of fixed width.  For \"Fixed Width\", there are two",
                         "choices. You may either opt to have the program automatically",
                         "choose the column breaks (recommended), or you may opt to define",
                         "these limits yourself.  If your file contains columns that have",
                         "no space between them (i.e., one column butts up against the next),",
                         "then you MUST define the column breaks yourself.",
                         "",
                         "Be sure to define where the first line of data is in your file by",
                         "entering the starting line number at the top of the screen.  For",
                         "most files, this will be line number 1.  However, if your file contains",
                         "one or more header lines, then you must change this number.",
                         "",
                         "After you have set the delimiter style and starting data line number,",
                         "Press the \"NEXT\" button to proceed to the next step.  Press \"CANCEL\"",
                         "to Cancel the delimiter definition, or press \"FINISH\" to complete",
                         "the process."});
        case 2:
            return join({"Select which delimiter(s) are used in this file to separate data",
                         "columns.  You may use any combination of Tab, Comma, Space,",
                         "Semicolon, or \"Other\" (user defined).  For \"Other\", you must enter",
                         "the delimiter character in the input field next to the check box.",
                         "Common values for \"Other\" delimiter include forward slash and ",
                         "backslash.",
                         "",
                         "Also, choose whether or not consecutive delimiters should be treated",
                         "as a single delimiter.  In most cases, you should NOT check this option.",
                         "However, if your file is Space delimited, you may need to check this",
                         "option.",
                         "",
                         "After selecting your delimiter(s), press the \"Press to Refresh Preview\"",
                         "button to refresh the delimited view of your file in the bottom half of",
                         "the screen.  Column breaks are shown as vertical lines between columns.",
                         "",
                         "After you have set the delimiter(s) you may use the \"BACK\" button to",
                         "go back one step, or press the \"FINISH\" button to finish the setup.",
                         "Press \"CANCEL\" to Cancel the delimiter definition for this file."});
        case 3:
            return join({"This screen shows the file with automatically defined field separators",
                         "",
                         "You may use the \"BACK\" button to go back one step, or press the \"FINISH\"",
                         "button to finish the setup.  Press \"CANCEL\" to Cancel the delimiter",
                         "definition for this file."});
        case 4:
            return join({"This screen shows the file with user-defined field break points.  For each",
                         "data field, select the ending character location on each line of input data",
                         "for that field.  For example, if the first field of input ends at the",
                         "8th character (column) on a line, then enter \"8\".",
                         "",
                         "After selecting your field breaks, press the \"Press to Refresh Preview\"",
                         "button to refresh the delimited view of your file in the bottom half of",
                         "the screen.  Field breaks are shown as vertical lines between fields.",
                         "",
                         "You may use the \"BACK\" button to go back one step, or press the \"FINISH\"",
                         "button to finish the setup.  Press \"CANCEL\" to Cancel the delimiter",
                         "definition for this file."});
        default: return {};
    }
}

void TEXTWIZ(TEXTLAYOUT& rec, std::string_view title) {
    auto& k = kit();
    // Taken before the first page loads, because loading a page selects it and the caller's dialog
    // would no longer be the current one.
    const int caller = k.current_dialog();
    TEXTLAYOUT work = rec;
    // A kind outside the range would name no radio button on the method page: 0 becomes 1 and 7
    // becomes 3. Only the copy is changed, so a cancelled wizard leaves rec exactly as it came.
    work.kind = std::clamp(work.kind, 1, 3);
    Wizard w(work, title, caller);
    if (w.run() == WizardState::Finished) rec = w.work();
    // Done after Finished and Cancelled alike, so that the caller's next control calls reach its
    // own dialog, unless that has been unloaded meanwhile.
    if (k.dialog_loaded(caller)) k.dialog_select(caller);
}

}  // namespace textio
