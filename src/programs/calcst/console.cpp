/*
 * Gives a program without a window its output side. Messages go through PRNMSG, which chooses the
 * report or stderr from two shared facts: whether the report channel is open, and how many live
 * MessagesAside are on. The backend turns a box into one such line and answers it with the default
 * button, so a library routine that asks something does not wait for a user. RPTHEAD writes
 * straight to its channel, which must already be open as text.
 */
#include "programs/calcst/console.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "platform/backends.hpp"
#include "platform/timetext.hpp"

namespace calcst {

using fortio::fmt_f;
using fortio::fmt_i;
using fortio::pad;

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

void to_stderr(std::string_view line) {
    // A string_view need not end in a null byte, so its length bounds the print.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

// The lines of a box as one line: one blank between two lines unless the
// next begins with one.
std::string one_line(std::string_view text) {
    std::string out;
    for (const std::string& l : platform::text_lines(text)) {
        const std::string_view part = fortio::rtrim(l);
        // "AB" followed by "CD" or by " CD" gives "AB CD" both times; an empty line adds nothing,
        // not even the blank.
        if (!out.empty() && !part.empty() && part.front() != ' ') out += ' ';
        out += part;
    }
    return out;
}

class Console : public platform::Backend {
public:
    int run_modal(platform::Dialog& d) override {
        PRNMSG(one_line(platform::dialog_text(d)));
        return platform::default_button(d);
    }
    int message_box(const platform::MessageBox& box) override {
        // A message box is turned into a dialog first, so both kinds of box share one path for
        // their text and their default answer.
        platform::Dialog d = platform::box_dialog(box);
        return run_modal(d);
    }
    std::optional<platform::Event> peek_event() override { return std::nullopt; }
    void note(std::string_view line) override { to_stderr(line); }
};

// A count and not a flag, so that objects may nest: the end of an inner one leaves an outer one in
// force.
int aside_depth = 0;  // live MessagesAside that are on

// Bounds a label count before it drives the rows of the page head: -3 becomes 0, and a count above
// kMaxLabels is cut to it.
int count_of(std::int32_t n) { return std::clamp<std::int32_t>(n, 0, store::kMaxLabels); }

}  // namespace

void PRNMSG(std::string_view text) {
    const std::string_view line = fortio::rtrim(text);
    auto& ch = fortio::channels();
    if (aside_depth == 0 && ch.is_open(kReportChannel)) {
        auto& report = ch.text(kReportChannel);
        report.write_line(line);
        // Flushed after each line, so that messages already given do not wait in the buffer if the
        // run then stops.
        report.flush();
        return;
    }
    to_stderr(line);
}

MessagesAside::MessagesAside(bool on) : on_(on) {
    // on_ is kept for the destructor, which must take back exactly what was added here; an object
    // that is off leaves the count alone.
    if (on_) ++aside_depth;
}

MessagesAside::~MessagesAside() {
    if (on_) --aside_depth;
}

std::unique_ptr<platform::Backend> make_console_backend() { return std::make_unique<Console>(); }

void RPTHEAD(const store::Project& p, std::string_view run_title, int channel) {
    auto& out = fortio::channels().text(channel);
    out.write_line(blanks(55) + " *** STRATIVA ***");
    out.write_line("");
    out.write_line(blanks(55) + "DEPOSIT MODELLING AND ");
    out.write_line(blanks(55) + "MINE PLANNING SYSTEM  ");
    out.write_line(blanks(55) + "    (Version " + fmt_f(kVersion, 4, 2) + ") ");
    out.write_line("");
    out.write_line("");
    out.write_line(" CURRENT TIME  : " + platform::QXTIME(64));
    out.write_line("");
    out.write_line(" PROJECT TITLE : " + pad(p.title, 64));
    out.write_line("");
    out.write_line(" RUNTIME TITLE : " + pad(run_title, 64));
    out.write_line("");
    out.write_line(blanks(29) + "LABELS");
    out.write_line(" SAMPLE    LABELS" + blanks(7) + "COMPOSITE LABELS" + blanks(7) + "GRADE     LABELS");
    out.write_line("");

    const int ns = count_of(p.n_sample_labels), nc = count_of(p.n_composite_labels), ng = count_of(p.n_grade_labels);
    auto column = [](int i, int n, const store::LabelTable& names) {
        // A list that has ended yields 16 blanks, for 2 of number, 8 of gap and 6 of name, so that
        // the columns to its right stay in line.
        if (i > n) return blanks(2 + 2 + 3 + 3 + 6);
        return frame::label_number(i) + blanks(2 + 3 + 3) + pad(names[static_cast<std::size_t>(i - 1)], 6);
    };
    // The longest list sets the number of rows: 3, 5 and 2 labels give five. The bracketed text is
    // printed on each row, also past the end of the grade list.
    for (int i = 1; i <= std::max({ns, nc, ng}); ++i)
        out.write_line(" " + column(i, ns, p.LABSNAM) + blanks(7) + column(i, nc, p.LABCNAM) + blanks(7) +
                       column(i, ng, p.LABGNAM) + " [" + pad(p.grade_texts[static_cast<std::size_t>(i - 1)], 64) +
                       "]");

    out.write_line("");
    out.write_line("");
    out.write_line(" ORIGIN IS LOCATED AT " + fmt_f(p.origin_north, 12, 2) + "  NORTH  " + fmt_f(p.origin_east, 12, 2) +
                   "  EAST  " + fmt_f(p.origin_elev, 12, 2) + "  ELEVATION");
    out.write_line(" ROTATION ANGLE FROM NORTH CLOCKWISE TO THE LEFT BOUNDARY IS : " + fmt_f(p.rotation, 7, 2));
    out.write_line("");
    out.write_line("");
    // Rows before columns, as this heading has always printed them.
    out.write_line(frame::grid_axis_line("ROW", p.NROW, p.row_size, p.unit));
    out.write_line(frame::grid_axis_line("COLUMN", p.NCOL, p.col_size, p.unit));
    out.write_line(frame::grid_axis_line("LEVEL", p.NLEV, p.lev_size, p.unit));
    out.write_line("");
    out.write_line("");
    frame::write_count_lines(channel, p);
}

void COPYOUT(std::string_view, std::string_view) {}

}  // namespace calcst
