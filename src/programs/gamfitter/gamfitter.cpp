/*
 * Runs one fitting session from the command line to the exit code. GAMFITTER prepares the kit and
 * passes a single Fitter to run, which opens the window, loads the two answer sets, shows the
 * options screen and then works through the directions. In direction_loop each pass loads
 * direction IDIR and feeds events to dispatch until one asks for a reload or sets the leave flag;
 * quit additionally means that nothing more is stored. The plot answer set stays open on
 * kAnswerChannel from load_sets until finish, because both save and finish write through that
 * channel.
 */
#include "programs/gamfitter/gamfitter.hpp"

#include <cstdio>
#include <exception>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/anspick.hpp"
#include "frame/runframe.hpp"
#include "frame/userfiles.hpp"
#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/cmdline.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "platform/stop.hpp"
#include "platform/window/window.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "variogram/plot_answers.hpp"

namespace gamfitter {

namespace {

using platform::Event;

constexpr int kPaneWidth = 330;
constexpr int kSave = 1023, kSync = 1009, kNext = 1003, kPrev = 1004, kSavedLabel = 1024;
constexpr std::string_view kBitmapFilter =
    "Windows PNG File (*.PNG)|*.PNG|Windows Bitmap File (*.BMP)|*.BMP|All Files|*.*|";

void choose_backend() {
    auto& k = platform::kit();
    if (k.backend_installed()) return;
    // A null result means that no window backend could be made, and the choice falls through to
    // the two below.
    if (auto w = platform::window::make_window_backend()) {
        k.choose_backend(std::move(w));
        return;
    }
    k.choose_backend(platform::stderr_is_terminal() ? platform::make_terminal_backend()
                                                    : platform::make_unattended_backend());
}

// Start-up steps 3 to 8: the variogram run and the plot answer set.
void load_sets(Fitter& f) {
    // Every early return below leaves f.loaded false, and finish then writes neither the answer
    // set nor the flag file.
    store::PROJLOAD();
    const store::Project& p = store::project();
    f.run.itype = p.ITYPE;
    f.run.unit = p.unit;
    std::string file, caption;
    switch (p.ITYPE) {
        case 2: file = "GAMVRT.ANS", caption = "Calculate Variograms for Elevation Data"; break;
        case 5: file = "GAMVR.ANS", caption = "Calculate Variograms for Samples/Composites"; break;
        case 11: file = "GAMVRK.ANS", caption = "Calculate Variograms for Samples/Composites"; break;
        default: variogram::CHKITYPE(variogram::kFitterName, variogram::kFitterTypes, p.ITYPE); return;
    }
    frame::AnsPickTexts& texts = frame::anspick_texts();
    texts.files = fortio::pad(file + " / GAMDRW.ANS", 32);
    texts.program = fortio::pad("GAMFITTER", 32);
    auto& k = platform::kit();
    if (!fortio::find_existing(file)) {
        k.beep_switch(true);
        k.beep();
        platform::INFOBOX("No Variogram Answer Set Exists.  You must calculate\ra variogram before running this program!");
        return;
    }
    auto& ch = fortio::channels();
    int chosen = 0;
    bool existing = false;
    frame::ANSPICK(-kAnswerChannel, file, static_cast<int>(variogram::kGamvrRecordLength), chosen, existing, caption);
    if (chosen == 0) return;
    frame::AnswerRecord vrec(variogram::gamvr_answers());
    const bool read = ch.direct(kAnswerChannel).read(chosen, vrec.bytes());
    // Closed before the result of the read is tested, so that the channel is free on both paths;
    // the plot answer set is opened on the same channel further down.
    ch.close(kAnswerChannel);
    if (!read) {
        platform::ERRBOX("Cannot read answer set " + std::to_string(chosen) + " of " + file);
        return;
    }
    f.vg = variogram::decode_gamvr_answers(vrec);
    // Directions index arrays of kMaxDirections elements, so a count from the file is forced into
    // that range before anything loops up to it.
    f.NUMDIR = std::clamp(f.vg.NUMDIR, 0, variogram::kMaxDirections);
    f.run.set = chosen;
    f.run.kind = f.vg.IVTYPE;
    f.run.ILOG = f.vg.ILOG;

    const std::string plot = "GAMDRW.ANS";
    const store::OpenOldResult o = store::OPENOLD(plot, kAnswerChannel);
    if (o.result == 0)
        variogram::CHECKVN(variogram::kFitterName, plot, o.third, variogram::kPlotBackups, variogram::kPlotOldMarkers,
                           static_cast<std::int32_t>(variogram::kPlotRecordLength));
    const int recl = store::RECL4(static_cast<int>(variogram::kPlotRecordLength));
    frame::ANSPICK(kAnswerChannel, plot, recl, chosen, existing, " Plot Experimental Variogram");
    if (chosen == 0) return;
    f.n = chosen;
    if (existing) {
        if (!ch.direct(kAnswerChannel).read(chosen, f.rec.bytes())) {
            platform::ERRBOX("Cannot read answer set " + std::to_string(chosen) + " of " + plot);
            ch.close_quietly(kAnswerChannel);
            return;
        }
        f.rec.set_pointer(chosen);
    } else {
        f.rec = variogram::new_plot_answers(chosen);
    }
    // IOPT 2 means points only and 3 means points with a model; other values, and directions past
    // NUMDIR, are hidden. With NUMDIR 2 and IOPT 3, 2, 3 this gives SHOWDIR 1, 1, 0 and MODELON 1,
    // 0, 0. Directions count from 1, the arrays from 0.
    for (int d = 1; d <= variogram::kMaxDirections; ++d) {
        const std::int32_t iopt = f.rec.get_int("IOPT", d);
        const bool shown = (iopt == 2 || iopt == 3) && d <= f.NUMDIR;
        f.SHOWDIR[static_cast<std::size_t>(d - 1)] = shown ? 1 : 0;
        f.MODELON[static_cast<std::size_t>(d - 1)] = shown && iopt == 3 ? 1 : 0;
    }
    // Set only once both sets are in memory, as finish relies on it.
    f.loaded = true;
}

void save_bitmap(const Fitter& f) {
    auto& k = platform::kit();
    platform::clock().sleep(1);
    auto name = k.choose_save_file(std::string(kBitmapFilter), "Select Graphic Output File", bitmap_name(f));
    // No name means the user cancelled, which is not an error.
    if (!name) return;
    std::string error;
    if (!k.save_view(*name, error)) platform::ERRBOX(error);
}

// Save (button 1023) and the writes of a normal end.
bool write_set(Fitter& f) {
    // SHOWDIR and MODELON live outside the record, so they must be turned into IOPT before the
    // write or the file would keep the earlier choices.
    set_iopt(f);
    return variogram::write_plot_set(kAnswerChannel, f.rec, f.n);
}

void save(Fitter& f) {
    auto& k = platform::kit();
    // The edits on screen are still in the working model; they have to reach the record before it
    // is written.
    store_model(f, f.IDIR);
    if (!write_set(f)) return;
    k.show_control(kSavedLabel, true);
    // Lets the label appear before the sleep holds up the program.
    k.process_messages();
    platform::clock().sleep(1);
    k.show_control(kSavedLabel, false);
}

// One event of the model panel's loop; true when the loop ends (leave flag
// or a reload).
bool dispatch(Fitter& f, const Event& e) {
    auto& k = platform::kit();
    // Looks for the next shown direction from `from` up to but not including `to`, and moves IDIR
    // only when it finds one. With SHOWDIR 1, 0, 0, 1 and IDIR 1, Next tries 2 and 3, stops at 4
    // and returns true, which makes direction_loop load direction 4. When none is found the
    // current direction stays.
    auto step = [&](int from, int to, int by) {
        for (int d = from; d != to; d += by)
            if (f.SHOWDIR[static_cast<std::size_t>(d - 1)] == 1) {
                f.IDIR = d;
                return true;
            }
        return false;
    };
    auto area = [&](float& fx, float& fy) { k.units_to_area(e.x, e.y, fx, fy); };
    switch (e.type) {
        case Event::Type::Menu:
            switch (e.value) {
                case kMenuSillLock:
                    f.sill_locked = !f.sill_locked;
                    k.menu_check(kMenuSillLock, f.sill_locked);
                    break;
                case kMenuVariance:
                    f.show_variance = !f.show_variance;
                    k.menu_check(kMenuVariance, f.show_variance);
                    DRAWVG_GAMFITTER(f);
                    break;
                case kMenuCounts:
                    f.show_counts = !f.show_counts;
                    k.menu_check(kMenuCounts, f.show_counts);
                    DRAWVG_GAMFITTER(f);
                    break;
                case kMenuExit: f.quit = f.leave = true; return true;
                case kMenuPrint: k.print_view(); break;
                case kMenuBitmap: save_bitmap(f); break;
                default: break;  // 40004 and Help do nothing
            }
            break;
        case Event::Type::CloseRequest: f.quit = f.leave = true; return true;
        case Event::Type::PushButton:
            if (e.dialog != platform::kDlgModelPanel && e.dialog != 0) break;
            switch (e.value) {
                case platform::kOK: f.leave = true; return true;
                case platform::kCancel: f.quit = f.leave = true; return true;
                case kPrev:
                    // The loop in step ends only on exact equality with the stop value 0, so the
                    // search must not start below it; the test on IDIR ensures that.
                    if (f.IDIR > 1 && step(f.IDIR - 1, 0, -1)) return true;
                    break;
                case kNext:
                    if (step(f.IDIR + 1, f.NUMDIR + 1, 1)) return true;
                    break;
                case kSync: sync_sills(f); break;
                case kSave: save(f); break;
                default: break;
            }
            break;
        case Event::Type::MouseDown: {
            // Mouse positions arrive in plot units and are turned into fractions of the drawing
            // area, which do not depend on the scale of the axes.
            float fx, fy;
            area(fx, fy);
            mouse_down(f, e.value, fx, fy);
            break;
        }
        case Event::Type::MouseMove: {
            float fx, fy;
            area(fx, fy);
            mouse_move(f, fx, fy);
            break;
        }
        case Event::Type::MouseUp: mouse_up(f); break;
        case Event::Type::FieldChanged:
            // The event carries the field left and the field entered; when both are the same the
            // focus has not moved and there is nothing to take over.
            if (e.value != e.entered) field_left(f, e.value);
            break;
        case Event::Type::Expose:
        case Event::Type::Resize: DRAWVG_GAMFITTER(f); break;
        default: break;
    }
    // Events that did not end the loop come through here, so typed or changed panel values are
    // looked at after each of them, and read_back decides whether the direction is loaded again.
    k.dialog_select(platform::kDlgModelPanel);
    return read_back(f);
}

void direction_loop(Fitter& f) {
    auto& k = platform::kit();
    while (!f.leave) {
        // Kept because dispatch changes IDIR before the inner loop ends. Going from direction 1 to
        // 3, the working model still belongs to 1 and must be stored there.
        const int d = f.IDIR;
        variogram::READVARV(d, f.run, f.rec, f.g);
        k.dialog_select(platform::kDlgModelPanel);
        load_panel(f);
        for (auto t : {Event::Type::FieldChanged, Event::Type::MouseUp, Event::Type::MouseMove}) k.deliver(t, true);
        // A drag begun in the previous direction must not go on moving the model of the new one.
        f.dragging = false;
        DRAWVG_GAMFITTER(f);
        while (!dispatch(f, k.wait_event())) {
        }
        // Quitting drops the edits made since the last store; Run and a change of direction keep
        // them.
        if (!f.quit) store_model(f, d);
    }
}

void finish(Fitter& f) {
    auto& ch = fortio::channels();
    // Leaving by Run is the one way to get past this test, and only with both sets loaded.
    if (f.quit || !f.loaded) return;
    // A failed write returns before the flag file is made, so the flag is never written for a set
    // that was not saved.
    if (!write_set(f)) return;
    // The flag file is opened on this same channel, so the answer set has to be closed first.
    ch.close(kAnswerChannel);
    auto& flag = ch.open_text(kAnswerChannel, std::string(kFlagFile), fortio::Status::Replace);
    flag.write_line(" RUNOK");
    ch.close(kAnswerChannel);
}

int run(Fitter& f) {
    auto& k = platform::kit();
    int IX = 0, IY = 0;
    std::string FL(12, ' '), TF(128, ' '), BO(128, ' ');
    frame::GETOPTS(IX, IY, FL, TF, BO);
    k.window_open(IX + 1, IY + 1, 800, 550, 0);
    k.window_title("Variogram Modeling");
    k.window_menu(platform::kMenuFitting);
    k.window_status_bar(true);
    frame::READPAL();
    k.menu_enable(kMenuHelp, false);

    load_sets(f);
    OPTSCR_GAMFITTER(f);

    k.menu_enable(kMenuHelp, true);
    // The options screen may already have ended the program; the panel is then never loaded and
    // control goes straight to finish.
    if (!f.leave) {
        k.window_resize(k.window().x, k.window().y, 1000, 600);
        k.dialog_load(platform::kDlgModelPanel);
        k.window_split(platform::kDlgModelPanel, kPaneWidth);
        k.dialog_select(platform::kDlgModelPanel);
        direction_loop(f);
    }
    finish(f);
    return 0;
}

}  // namespace

int GAMFITTER(int argc, char** argv) {
    platform::set_command_line(argc, argv);
    auto& k = platform::kit();
    k.reset();
    choose_backend();
    int rc = 1;
    // Two levels are needed because an exception thrown inside a catch block passes by the other
    // handlers of the same try. Should ERRBOX raise ProgramStop while reporting an error, the
    // outer handler still catches it.
    try {
        try {
            Fitter f;
            rc = run(f);
        } catch (const std::exception& e) {
            platform::ERRBOX(std::string("ERROR: ") + e.what());
            rc = 1;
        }
    } catch (const platform::ProgramStop& s) {
        // Only an immediate stop carries its own exit code; any other kind counts as failure, 1.
        rc = s.kind == platform::ProgramStop::Kind::Immediate ? s.exit_code : 1;
    }
    // Reached after a normal end, a reported error and a program stop alike, so files are closed
    // and the kit is reset in each case.
    frame::CLOSEALL();
    k.reset();
    return rc;
}

}  // namespace gamfitter
