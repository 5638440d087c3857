// CALCST's console frame: the program has no window, so the message line
// writer puts every box a library routine shows into its report, and the
// page head, output copy and command line take their console forms.
#pragma once

#include <memory>
#include <string_view>

#include "platform/kit.hpp"
#include "store/project.hpp"

namespace calcst {

constexpr int kReportChannel = 14;
inline constexpr const char* kReportName = "CALCST.PRN";
// The version the page head prints.
constexpr float kVersion = 7.0f;

// One line, trailing blanks cut, on the report (channel 14); with no report
// open (before it is opened, after it is closed) on stderr.
void PRNMSG(std::string_view text);

// While one that is on lives, PRNMSG writes to stderr even with the report
// open: the messages an unattended run keeps out of its report, so that
// their reason still reaches the caller.
class MessagesAside {
public:
    explicit MessagesAside(bool on);
    ~MessagesAside();
    MessagesAside(const MessagesAside&) = delete;
    MessagesAside& operator=(const MessagesAside&) = delete;

private:
    bool on_;
};

// The kit backend of the console: every box becomes one report line through
// PRNMSG (the lines of a box joined by one blank), every question takes its
// default button, and notes (log lines without a log file) go to stderr.
std::unique_ptr<platform::Backend> make_console_backend();

// The first page head of the report on `channel`: banner, time stamp,
// project and run titles, the three label lists beside the third table of
// label descriptions, origin (north, east, elevation) and rotation, rows,
// columns and levels, and the drill-hole counts.
void RPTHEAD(const store::Project& p, std::string_view run_title, int channel);

// The console's output copy: does nothing, so a second output name in the
// run title is not acted upon.
void COPYOUT(std::string_view output, std::string_view title);

}  // namespace calcst
