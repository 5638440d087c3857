/*
 * Shows the program's messages and questions through the kit, and runs the status dialog. A box
 * loads and selects its own dialog, shows it modally, unloads it and then shows the dialog that
 * was current before, so a status dialog from PROGOPEN is current again for PROGCLOSE. ERRBOX and
 * INFOBOX first look at a pointer kept per thread: while a BoxHold has set it, the text is queued
 * there for take() and show(). Questions do not look at it and go straight to the kit.
 */
#include "platform/boxes.hpp"

#include <string>

#include "fortio/text.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"

namespace platform {

using platform::kit;
using platform::ShowType;

namespace {

// A modal box of the resource set at main window +50,+50.
void modal_box(int dialog, int text_control, std::string_view message, int focus) {
    auto& k = kit();
    k.dialog_load(dialog);
    k.dialog_select(dialog);
    k.put_string(text_control, fortio::rtrim(message));
    k.dialog_show(k.window().x + 50, k.window().y + 50, focus, ShowType::Modal);
}

// The unload names no dialog, so it has to come before `previous` is selected; DLGSHOW then brings
// that one back modeless.
void back_to(int previous) {
    auto& k = kit();
    k.dialog_unload();
    DLGFLUSH();
    k.dialog_select(previous);
    DLGSHOW();
}

void message(int dialog, int text_control, std::string_view text) {
    int previous = kit().current_dialog();
    modal_box(dialog, text_control, text, platform::kOK);
    back_to(previous);
}

int question(int dialog, int text_control, std::string_view text, int default_button,
             std::initializer_list<int> buttons, const char* routine) {
    auto& k = kit();
    int previous = k.current_dialog();
    bool legal = false;
    // A default that is not among the question's buttons is reported through ERRBOX and replaced
    // by the first of the list, so the list must not be empty. YESNO(1, ...) offers 6 and 7: the
    // error names YESNO and the question opens with 6.
    for (int b : buttons) legal = legal || b == default_button;
    k.dialog_load(dialog);
    k.dialog_select(dialog);
    k.put_string(text_control, fortio::rtrim(text));
    if (!legal) {
        ERRBOX(std::string("ILLEGAL Button in call to ") + routine + " routine");
        default_button = *buttons.begin();
    }
    k.dialog_show(k.window().x + 50, k.window().y + 50, default_button, ShowType::Modal);
    int answer = k.exit_button();
    back_to(previous);
    return answer;
}

// The boxes held on this thread, null when boxes are shown.
thread_local std::vector<BoxHold::Box>* t_held = nullptr;

}  // namespace

// Holds nest: the newest one on the thread collects, and its end puts the earlier one back. They
// must end in reverse order, on the thread that made them.
BoxHold::BoxHold() : previous_(t_held) { t_held = &boxes_; }

// Boxes not taken by now go with boxes_ and are not shown.
BoxHold::~BoxHold() { t_held = previous_; }

// Empties the innermost hold of the calling thread, so a worker calls it before that hold ends.
// Without a hold `into` stays as it is.
void BoxHold::take(std::vector<Box>& into) {
    if (t_held == nullptr) return;
    for (Box& b : *t_held) into.push_back(std::move(b));
    t_held->clear();
}

// Goes through ERRBOX and INFOBOX again, so on a thread with a hold of its own the boxes are
// queued there.
void BoxHold::show(std::vector<Box>& held) {
    for (const Box& b : held) {
        if (b.error)
            ERRBOX(b.text);
        else
            INFOBOX(b.text);
    }
    held.clear();
}

void ERRBOX(std::string_view text) {
    if (t_held != nullptr) {
        t_held->push_back({true, std::string(text)});
        return;
    }
    message(platform::kDlgError, 1002, text);
}

void INFOBOX(std::string_view text) {
    if (t_held != nullptr) {
        t_held->push_back({false, std::string(text)});
        return;
    }
    message(platform::kDlgInfo, 1001, text);
}

int YESNO(int default_button, std::string_view text) {
    return question(platform::kDlgYesNo, 1003, text, default_button, {platform::kYes, platform::kNo}, "YESNO");
}

int OKCANCEL(int default_button, std::string_view text) {
    return question(platform::kDlgOkCancel, 1004, text, default_button, {platform::kOK, platform::kCancel},
                    "OKCANCEL");
}

int YESNOCANCEL(int default_button, std::string_view text) {
    return question(platform::kDlgYesNoCancel, 1005, text, default_button,
                    {platform::kYes, platform::kNo, platform::kCancel}, "YESNOCANCEL");
}

void ABORTRUN(int& abort_flag) {
    // Cleared first, so each early return below means the run goes on.
    abort_flag = 0;
    auto& k = kit();
    // Called once per item of a loop: nothing is built until Cancel was pressed.
    auto ev = k.peek_event();
    if (!ev || ev->type != platform::Event::Type::PushButton || ev->value != platform::kCancel) return;
    std::string msg = "WARNING: Exiting from a program in the middle of a run can cause";
    msg += '\r';
    msg += "unpredictable results! Do you really want to abort this run?";
    msg = fortio::pad(msg, 256);
    k.beep_switch(true);
    k.beep();
    int answer = k.message_box(platform::Buttons::YesNo, platform::Icon::Question, platform::kNo,
                               fortio::rtrim(msg), "Abort Run?");
    if (answer == platform::kYes) abort_flag = 1;
}

void PROGOPEN(char, std::string_view title) {
    auto& k = kit();
    k.dialog_load(platform::kDlgProgress);
    k.dialog_select(platform::kDlgProgress);
    DLGSHOW();
    k.dialog_title(fortio::rtrim(title));
}

void PROGCLOSE() {
    auto& k = kit();
    k.dialog_hide();
    k.dialog_unload();
}

void DLGSHOW() { kit().dialog_show(-1, -1, 0, ShowType::Modeless); }

void DLGSHOWA() {
    auto& k = kit();
    k.dialog_show(k.window().x + 6, k.window().y + 22, 1, ShowType::Modal);
}

void DLGSHOWB() {
    auto& k = kit();
    k.dialog_show(k.window().x + 6, k.window().y + 22, 2, ShowType::Modal);
}

void DLGSHOWC() {
    auto& k = kit();
    k.dialog_show(k.window().x - 1, k.window().y - 1, 1, ShowType::SemiModeless);
}

void DLGFLUSH() {
    auto& k = kit();
    k.process_messages();
    k.fill_window(0xFFFFFF);
    k.process_messages();
}

}  // namespace platform
