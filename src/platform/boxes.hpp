// Message boxes, questions and the status (progress) dialog of a run.
// Everything the user sees goes through here and the kit
// (platform/kit.hpp); the backend (terminal, unattended, scripted) is chosen
// by the run frame (frame/run.hpp).
//
//   ERRBOX(msg)             modal error box 10520 (every kind of run)
//   INFOBOX(msg)            modal information box 10521
//   YESNO(6|7, msg)         question 10523; returns the pressed button 6/7
//   OKCANCEL(1|2, msg)      question 10522; returns 1/2
//   YESNOCANCEL(6|7|2, msg) question 10524; returns 6/7/2
//   ABORTRUN(flag)          1 when the user pressed Cancel in the status
//                           dialog and confirmed "Abort Run?", else 0
//   PROGOPEN(' ', title)    loads and shows the status dialog 10107
//   PROGCLOSE()             hides and unloads the current dialog
// The status dialog's controls are set through the kit:
//   platform::kit().put_string(1001, "Process Level");   phase text
//   platform::kit().put_string(1002, counter_text);      edit field
//   platform::kit().put_string(1003, "Performing Fast Sort");
//   platform::kit().put_range(1004, 1, n); platform::kit().put_progress(1004, i);
// Each question also leaves its answer as platform::kit().exit_button().
// Message texts are shown without their trailing blanks; "\r" breaks lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Status dialog controls.
constexpr int kStatusPhase = 1001;
constexpr int kStatusCounter = 1002;
constexpr int kStatusText = 1003;
constexpr int kStatusBar = 1004;

void ERRBOX(std::string_view message);
void INFOBOX(std::string_view message);
int YESNO(int default_button, std::string_view message);
int OKCANCEL(int default_button, std::string_view message);
int YESNOCANCEL(int default_button, std::string_view message);
void ABORTRUN(int& abort_flag);
void PROGOPEN(char unused, std::string_view title);
void PROGCLOSE();
// Showing the current dialog: modeless at the kit's default position;
// modal at main window +6,+22 with button 1 (A) or 2 (B) focused;
// semi-modeless at main window -1,-1 with button 1 focused (C).
void DLGSHOW();
void DLGSHOWA();
void DLGSHOWB();
void DLGSHOWC();
// Pending window messages processed, the main window cleared to white.
void DLGFLUSH();

// Message boxes of a worker thread: while a BoxHold is alive on a thread,
// ERRBOX and INFOBOX there are kept in it instead of shown, and show()
// shows them later, in their order, on the thread that owns the window.
// The questions and the status dialog belong to that thread only.
class BoxHold {
public:
    BoxHold();
    ~BoxHold();
    BoxHold(const BoxHold&) = delete;
    BoxHold& operator=(const BoxHold&) = delete;

    struct Box {
        bool error;
        std::string text;
    };
    // The boxes held so far on the thread of `into`, appended to it.
    static void take(std::vector<Box>& into);
    // Shows and forgets the boxes of `held`.
    static void show(std::vector<Box>& held);

private:
    std::vector<Box>* previous_;
    std::vector<Box> boxes_;
};

}  // namespace platform

