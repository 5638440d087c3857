/*
 * Runs the scheduler from window set-up to the closing of the reports. The window and dialog come
 * up first, then the answer record is loaded, decoded and checked, and a Schedule built from it is
 * handed to the dialog, which does the interactive work. IERRFL carries failure through the run,
 * and the local end() takes the dialog down and stops the run when it is set.
 */
#include "programs/stepplan/stepplan_run.hpp"

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/listread.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/userfiles.hpp"
#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "platform/stop.hpp"
#include "platform/window/window.hpp"
#include "programs/stepplan/dialog.hpp"
#include "programs/stepplan/schedule.hpp"
#include "programs/stepplan/stepplan_answers.hpp"

namespace stepplan {

namespace {

// Width and height of the main window: WININFO.DAT of the per-user folder,
// else 786 x 512; then 20 more in height.
void window_size(int& w, int& h) {
    // The defaults go in first, so a missing or unreadable file, or one holding only a width,
    // still leaves a usable size.
    w = 786;
    h = 512;
    std::string path;
    frame::PAppData("WININFO.DAT", path, "QX");
    auto& ch = fortio::channels();
    if (const auto found = fortio::find_existing(path)) {
        try {
            auto& f = ch.open_text(kWindowInfoChannel, *found, fortio::Status::Old);
            fortio::list_read(f, {&w, &h});
        } catch (const std::exception&) {
            // what was read stays, the rest keeps its default
        }
        // Outside the try block, so the channel is released whether or not the reading failed.
        ch.close_quietly(kWindowInfoChannel);
    }
    h += 20;
}

// Type n has its name in control 1017 + n and its goal in 1022 + n, so type 2 uses 1019 and 1024.
// Types beyond NORE are blanked, so all ten controls are written.
void headings(const Schedule& s) {
    auto& k = platform::kit();
    for (int n = 1; n <= kMaxOre; ++n) {
        if (n > s.NORE) {
            k.put_string(1017 + n, " ");
            k.put_string(1022 + n, " ");
            continue;
        }
        const std::string& name = s.ORELEFT[static_cast<std::size_t>(n)];
        k.put_string(1017 + n, name);
        k.put_string(1022 + n, s.ICOMMON == 0 ? name
                                              : "Common Goal " + fortio::fmt_i(s.answers().IGOALNO[static_cast<std::size_t>(n)], 1));
    }
}

}  // namespace

void run_stepplan(frame::Run& run) {
    auto& k = platform::kit();
    int w = 0, h = 0;
    window_size(w, h);
    k.window_resize(run.IX + 1, run.IY + 1, w, h);
    k.window_title("STEPPLAN");
    k.beep_switch(true);  // the warning beep of an undo with nothing to undo
    k.window_menu(platform::kMenuSchedule);
    k.dialog_load(platform::kDlgSchedule);
    k.dialog_select(platform::kDlgSchedule);
    k.dialog_show(2, 62, kCommandField, platform::ShowType::Modeless);
    if (auto bar = platform::resource_toolbar(platform::kToolbarSchedule)) k.window_toolbar(*bar);

    // end() holds IERRFL by reference and sees its value at the time of the call. The early calls
    // have no return after them and rely on stop_run not coming back.
    int IERRFL = 0;
    // The end of the run: with IERRFL 1 it stops here (no flag file).
    auto end = [&] {
        k.dialog_select(platform::kDlgSchedule);
        k.dialog_hide();
        k.dialog_unload();
        if (IERRFL != 0) platform::stop_run("the schedule did not end normally");
    };

    const Answers a = decode_answers(frame::load_answers(stepplan_answers(), kAnswerChannel, kAnswerFile,
                                                         "ERROR: Answerfile STEPPLAN.ANS does not exist"));
    run.title = a.ANSNAME;
    k.window_title("STEPPLAN " + std::string(fortio::rtrim(a.ANSNAME)));
    // Must come before the Schedule is built, since headings() and the schedule work from these
    // counts.
    if (const std::string bad = check_answers(a); !bad.empty()) {
        platform::ERRBOX(bad);
        IERRFL = 1;
        end();
    }
    Schedule s(a);
    headings(s);
    s.open_reports();
    if (!s.open_ton_files()) {
        IERRFL = 1;
        end();
    }
    k.dialog_select(platform::kDlgSchedule);
    s.GRIDLABELS();
    // IERRFL may come back as 1; the reports are still closed before end() acts on it.
    SCHEDDLG(s, IERRFL);
    if (s.IVOLRPT == 1) s.density_listing();
    s.close_reports();
    run.flag_output = std::string(fortio::rtrim(a.BENFILE));
    end();
}

frame::ProgramInfo program_info(bool window) {
    frame::ProgramInfo info{"STEPPLAN"};
    info.log_start = false;
    info.batch_template = false;
    info.log_file = false;
    if (window)
        info.window_backend = []() -> std::unique_ptr<platform::Backend> {
            // A null window backend means falling back to line mode.
            if (auto w = platform::window::make_window_backend()) return w;
            return platform::make_line_backend();
        };
    return info;
}

int STEPPLAN(int argc, char** argv) { return frame::run_program(argc, argv, program_info(true), run_stepplan); }

}  // namespace stepplan
