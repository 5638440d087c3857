// Helpers of the plot tests: drawing into and reading back plot files,
// their commands, rendering them, and answering the "Cancel Run?" question.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "platform/kit.hpp"
#include "plot/plot.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/plot_commands.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"

namespace plottest {

using Lines = std::vector<std::string>;

inline std::string slurp(const std::filesystem::path& p) { return fortio::read_all_text(p.string()); }

// Lines of a text file without their CRLF.
inline Lines lines_of(const std::filesystem::path& p) { return support::read_lines(p); }

// Runs `draw` on a fresh plot file T.PLT (channel 2) and returns its lines.
template <class F>
Lines drawn(F draw, plot::Plot& p) {
    std::filesystem::remove("T.PLT");
    p.PLTOPEN(2, "T.PLT");
    draw(p);
    fortio::channels().close(2);
    return lines_of("T.PLT");
}
template <class F>
Lines drawn(F draw) {
    plot::Plot p;
    return drawn(draw, p);
}

// The commands of a plot file: code and operand lines.
using Cmd = support::PlotCommand;
inline std::vector<Cmd> commands(const Lines& l) { return support::plot_commands(l); }
inline std::vector<Cmd> only(const std::vector<Cmd>& c, int code) { return support::only_code(c, code); }

// The test renderer's exit status on the arguments `args`.
inline int run_plt2png(const std::vector<std::string>& args) {
    return support::run_process(support::bin("plt2png"), args, std::filesystem::current_path()).status;
}

// Ends the plot file `name` written on channel 2, writes its scale file and
// renders it; true when the renderer accepted every record. With
// STRATIVA_KEEP_PNG naming a folder the picture is kept there.
inline bool end_and_render(plot::Plot& p, const std::string& name) {
    p.PLTEND(2);
    fortio::channels().close(2);
    fortio::channels().open_text(3, name + ".SCL", fortio::Status::Replace);
    p.SCLOUT(3);
    fortio::channels().close(3);
    const std::string png = name + ".png";
    const bool ok = run_plt2png({"--dpi=100", name + ".PLT", png}) == 0;
    if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
        std::filesystem::copy_file(png, std::string(keep) + "/" + png,
                                   std::filesystem::copy_options::overwrite_existing);
    return ok;
}

// The first plot of the demo drawings: a square 0..100 with a text and a
// number label.
inline void square(plot::Plot& p) {
    p.PLTCORN(2, 0, 0, 0, 100, 100, 0);
    p.PLTPEN(2, 1);
    p.PLTMOVE(2, 3, 0, 0);
    p.PLTMOVE(2, 1, 0, 100);
    p.PLTMOVE(2, 2, 100, 100);
    p.PLTMOVE(2, 2, 100, 0);
    p.PLTMOVE(2, 2, 0, 0);
    p.PLTSIZE(2, 5);
    p.pltsym(2, 10, 50, 90, 6, "SQUARE");
    p.PLTPEN(2, 2);
    p.pltnum(2, 10, 20, 90, 2, 12.345f);
    p.STRTMAIN(2, 0, 0, 0, 3);
}

inline std::string golden_path(const std::string& name) { return support::golden_path("plot", name); }

inline bool same_as_golden(const std::filesystem::path& file, const std::string& name) {
    return support::same_as_golden(file, golden_path(name));
}

// Answers every "Cancel Run?" question with Retry (its default) or, when
// `retry` is false, the first one with Cancel; asked() gives the questions
// shown, from the scripted window layer's transcript.
class QuestionRecorder {
public:
    explicit QuestionRecorder(bool retry = true) {
        if (!retry) boxes_.script().answer(platform::kCancel);
    }
    struct Asked {
        std::string title, message;
    };
    std::vector<Asked> asked() const {
        std::vector<Asked> out;
        const std::string head = "box \"";
        for (const auto& l : boxes_.script().transcript()) {
            if (l.rfind(head, 0) != 0) continue;
            const auto title_end = l.find('"', head.size());
            const auto text = l.find(": ", title_end);
            const auto answer = l.rfind(" -> ");
            out.push_back({l.substr(head.size(), title_end - head.size()), l.substr(text + 2, answer - text - 2)});
        }
        return out;
    }

private:
    mutable support::BoxRecorder boxes_;
};

}  // namespace plottest
