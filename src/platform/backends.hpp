// The three ways the kit reaches the user.
//
//   make_terminal_backend()    interactive run with stderr on a terminal:
//       a modeless dialog (the status dialog) is one status line on stderr
//       with its texts and progress bar, redrawn at most five times a
//       second; boxes print their title and text; questions are read from
//       the terminal (/dev/tty), Enter taking the default button; while a
//       dialog with a Cancel button (2) is shown modeless, Ctrl-C is a press
//       of that button (a second Ctrl-C before the program looks, or one
//       at a question, asks the run to stop: platform::request_stop).
//   make_line_backend()        an interactive program without a display, in
//       a terminal or driven by a script: before each wait for an event the
//       shown dialogs are printed (their grids as tables with their column
//       headings and the texts standing over their columns, then their
//       other texts and fields) when they changed; each input line is then
//       one press of the current dialog's default button with the line
//       typed into its focused edit field; a line ":WORDS" chooses the menu
//       item, toolbar button or push button whose caption begins with
//       WORDS (case and "&" ignored; ":29004" a menu number); the end of
//       the input is a close request, or the Cancel of a page waited on. Boxes print their title and text; a
//       question reads one line, its first letter choosing the button
//       (empty: default).
//   make_unattended_backend()  runs with TF= or without a terminal: nothing
//       blocks; boxes go to stderr and to the log, questions take their
//       default button and the answer is logged. A wait for events while a
//       page (Dialog::page) with a Cancel button is shown is a press of
//       that Cancel, noted on stderr: nobody can fill the page in.
//   The terminal's page form: a page shown modal, or shown modeless while
//   the program waits for events, lists its controls by number; "NUMBER
//   VALUE" sets a field, which then holds the dialog's focus (the page's
//   help button asks about it); a button's number, or its key, presses it.
//   In a wait for events the fields set come as field changes (text and
//   focus), then the press.
//   File selectors on the terminal and line backends: a path prompt under
//   the title and the filter's descriptions; Enter takes the start name, a
//   lone "-" (or the end of the input) cancels; saving asks before an
//   existing file is replaced, opening before a name that does not exist.
//   ScriptedBackend            tests: queued answers and events, and a
//       transcript of everything shown; headless, it also takes an event
//       script for wait_event and saves the window's picture
//       (platform/window_image.hpp) where the script says "shot".
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit.hpp"

namespace platform {

std::unique_ptr<Backend> make_terminal_backend();
std::unique_ptr<Backend> make_unattended_backend();
// Lines are read from `in` and the dialogs and boxes written to `out`.
std::unique_ptr<Backend> make_line_backend(std::FILE* in = stdin, std::FILE* out = stdout);
bool stderr_is_terminal();

// Text of a dialog as a box shows it: its first text control.
std::string dialog_text(const Dialog& d);
// Button value that Enter chooses: the focused button, else the default one.
int default_button(const Dialog& d);
// A message box as a dialog: its text, its buttons, the default focused.
Dialog box_dialog(const MessageBox& box);
// A message box laid out round its text: the text at the top, as wide and
// as high as its lines need, the buttons in a row at the foot, centred.
void fit_box(Dialog& d);
// The dialog as a window shows it: the boxes of the resource set (10520 to
// 10524, whose templates have room for the longest text) fitted to their
// texts, every other dialog as its template places it.
Dialog as_shown(const Dialog& d);
// A caption without its "&" accelerator marks.
std::string plain(std::string_view caption);
// "\r" and "\r\n" in box texts are line breaks.
std::vector<std::string> text_lines(std::string_view text);
// The path prompt of the text backends' file selectors (described above):
// `ask` shows a prompt and returns the line typed, nullopt at the end of
// the input.
std::optional<std::string> prompt_for_path(bool save, const std::string& filter, const std::string& title,
                                           const std::string& start,
                                           const std::function<std::optional<std::string>(const std::string&)>& ask);

class ScriptedBackend : public Backend {
public:
    // Handles the next modal dialog: may change its controls, returns the
    // button that leaves it.
    using Responder = std::function<int(Dialog&)>;

    // The next modal dialog or message box is left with `button`.
    void answer(int button);
    // The next modal dialog is handled by `r` (a message box gets the
    // button r returns for an empty dialog holding its text).
    void answer(Responder r);
    // A push-button event that becomes pending after `after_peeks` more
    // looks at the event queue (0: the next look finds it).
    void press(int button, int after_peeks = 0);

    // Events for wait_event, in order; with none left wait_event gives a
    // close request (and notes "wait: no more events").
    void queue(Event e);
    // An event script, one step a line ("#" starts a comment):
    //   menu N            button N          close     expose
    //   press X Y [B]     move X Y          release X Y [B]   (pane pixels; B 1 or 3)
    //   resize W H        moveto X Y
    //   key [shift+][ctrl+][alt+]KEY   KEY: Up Down Left Right PageUp
    //                     PageDown F1..F12, or a letter or digit
    //   wheel 1|-1        the mouse wheel turned away from (1) or toward the user
    //   field N TEXT      the user typed TEXT into field N and left it
    //   focus N           the input focus moved to field N
    //   check N 0|1       select N K        cell N COLUMN ROW TEXT
    //   cellcheck N COLUMN ROW 0|1
    //   saveas NAME       cancelsave        the next file-save selector's answer
    //   openas NAME       cancelopen        the next file-open selector's answer
    //   shot FILE         the window's picture saved as PNG
    // Button and field steps belong to the dialog that is current when they
    // are taken. False with the line named when a step is malformed.
    bool load_script(std::string_view text, std::string& error);
    // The next file-save selector answered (nullopt: cancelled; the default).
    void answer_save(std::optional<std::string> name);
    // The next file-open selector answered (nullopt: cancelled; the default).
    void answer_open(std::optional<std::string> name);

    // Everything shown, one line per event:
    //   window X,Y WxH flags F            modal ID "CAPTION" at X,Y focus F: TEXT -> B
    //   show ID modeless|semi-modeless "CAPTION"    title ID "CAPTION"   hide ID
    //   box "TITLE" BUTTONS default D: MESSAGE -> B     beep    fill RRGGBB
    //   note LINE                          help PATH
    //   save "TITLE" SUGGESTED -> ANSWER filter FILTER
    //   open "TITLE" START -> ANSWER filter FILTER
    // A "(default)" after the button marks an answer nobody queued.
    const std::vector<std::string>& transcript() const { return lines_; }
    std::string text() const;
    bool contains(std::string_view part) const;
    int count(std::string_view part) const;
    void clear() { lines_.clear(); }

    void window_opened(const MainWindow& w) override;
    int run_modal(Dialog& d) override;
    int message_box(const MessageBox& box) override;
    void dialog_shown(const Dialog& d) override;
    void dialog_changed(const Dialog& d, int control) override;
    void dialog_hidden(const Dialog& d) override;
    std::optional<Event> peek_event() override;
    void beep() override;
    void window_filled(const MainWindow& w) override;
    void note(std::string_view line) override;
    void show_help(const std::string& path) override;  // "help PATH"
    Event wait_event(const Kit& k) override;            // "event KIND N"
    bool event_pending() override;                      // an event step left
    std::optional<std::string> choose_save_file(const std::string& filter, const std::string& title,
                                                const std::string& suggested) override;
    std::optional<std::string> choose_open_file(const std::string& filter, const std::string& title,
                                                const std::string& start) override;

private:
    struct Pending {
        Event event;
        int after;
    };
    struct Step {
        enum class Kind { Event, Shot, Save, Open } kind = Kind::Event;
        Event event;
        std::string path;
        std::optional<std::string> save;
    };
    std::deque<Responder> answers_;
    std::deque<Pending> events_;
    std::deque<Step> steps_;
    std::deque<std::optional<std::string>> saves_;
    std::deque<std::optional<std::string>> opens_;
    std::vector<std::string> lines_;
};

}  // namespace platform
