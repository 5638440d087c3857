#include "programs/calcst/calcst_run.hpp"

#include <cstdio>
#include <exception>
#include <limits>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/cmdline.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/calcst/calcst_pass.hpp"
#include "programs/calcst/calcst_report.hpp"
#include "programs/calcst/console.hpp"
#include "store/project.hpp"

namespace calcst {

namespace {

constexpr int kLogChannel = 1001;
constexpr int kProjectChannel = 13;

// The report always starts empty: opened, closed with deletion, opened again.
void open_report() {
    auto& ch = fortio::channels();
    ch.open_text(kReportChannel, kReportName, fortio::Status::Unknown);
    ch.close(kReportChannel, true);
    ch.open_text(kReportChannel, kReportName, fortio::Status::Unknown);
}

// The project file, read as it is: a run never writes a default project. A
// missing or unreadable file ends the run before any answer is read.
store::Project read_project() {
    const auto path = fortio::find_existing(store::kProjectFile);
    if (!path) {
        PRNMSG(std::string("ERROR: The project file ") + store::kProjectFile + " does not exist");
        platform::stop_run("project file missing");
    }
    store::Project p;
    try {
        store::read_project_file(*path, p, kProjectChannel);
    } catch (const store::ProjectReadError& e) {
        PRNMSG(std::string("ERROR: The project file ") + store::kProjectFile + " cannot be read: " + e.what);
        platform::stop_run("project file unreadable");
    }
    return p;
}

// The whole run: project, answers (with the batch override in an
// unattended run), the polygon limit, the page head, then the formula run.
void run_all(frame::Run& r) {
    open_report();
    const store::Project p = read_project();
    store::project() = p;  // the setter's bounds NROW, NCOL and NLEV
    const std::string set = answer_set_name(p.ITYPE);
    const frame::AnswerTable& table = calcst_answers();
    frame::open_answer_set(table, kAnswerChannel, set, "ERROR: Answerfile " + set + " does not exist");
    frame::read_current_answers(table, kAnswerChannel);  // record 1 and the one it names must be there
    frame::apply_batch_override(table, kAnswerChannel, kTemplateRules);
    const frame::AnswerRecord answers = frame::read_current_answers(table, kAnswerChannel);
    fortio::channels().close(kAnswerChannel);
    r.title = answers.get_text("ANSNAME");

    FormulaRun run(p, answers, r.interactive);
    if (!run.read_polygon()) platform::stop_run("polygon limit unreadable");
    RPTHEAD(p, r.title, kReportChannel);
    fortio::channels().text(kReportChannel).write_line("");
    run.run();
}

// The end of every run but the batch stop: report closed, output copy,
// flag file naming the report. False when the flag file could not be
// written (its message goes to stderr, the report being closed).
bool finish(frame::Run& r, bool completed, bool error_line) {
    auto& ch = fortio::channels();
    try {
        if (!completed && error_line && ch.is_open(kReportChannel))
            write_error_end();
        ch.close(kReportChannel);
    } catch (const fortio::FileError& e) {
        PRNMSG(std::string("ERROR: ") + e.what());
    }
    COPYOUT(r.output, r.title);
    return frame::FLAGOUT(r.FL, r.output);
}

void close_everything() {
    try {
        fortio::channels().close_range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    } catch (const fortio::FileError& e) {
        std::fprintf(stderr, "ERROR: %s\n", e.what());
    }
}

}  // namespace

int CALCST(int argc, char** argv) {
    platform::set_command_line(argc, argv);
    frame::Run& r = frame::run();
    r = frame::Run{};
    r.program = "CALCST";
    r.output = kReportName;
    r.flag_at_any_end = true;
    platform::kit().reset();
    platform::kit().set_backend(make_console_backend());

    frame::GETOPTS(r.IX, r.IY, r.FL, r.TF, r.BO);
    r.interactive = fortio::len_trim(r.TF) == 0;
    if (fortio::len_trim(r.BO) > 0) {
        const std::string bo(fortio::rtrim(r.BO));
        try {
            fortio::channels().open_text(kLogChannel, bo, fortio::Status::Append);
        } catch (const fortio::FileError& e) {
            std::fprintf(stderr, "ERROR: Cannot open log file %s: %s\n", bo.c_str(), e.what());
            return 1;
        }
    }
    // A flag file left by an earlier run would name a report this run may
    // never write.
    if (fortio::len_trim(r.FL) > 0) {
        const std::string fl(fortio::rtrim(r.FL));
        if (platform::delete_file(fl) != platform::kOk)
            PRNMSG("WARNING: The flag file " + fl + " of an earlier run could not be deleted");
    }

    bool completed = false;
    bool error_line = true;
    try {
        try {
            run_all(r);
            completed = true;
        } catch (const ComponentMissing&) {
            error_line = false;
        } catch (const std::exception& e) {
            PRNMSG(std::string("ERROR: ") + e.what());
        }
    } catch (const platform::ProgramStop& s) {
        if (s.kind == platform::ProgramStop::Kind::Immediate) {
            close_everything();
            return s.exit_code;
        }
    }
    if (!finish(r, completed, error_line)) completed = false;
    r.completed = completed;
    close_everything();
    return completed ? 0 : 1;
}

}  // namespace calcst
