// The options screen: the answers of GAMDRW.ANS that hold for every
// direction, worked on the record buffer directly.
#include <algorithm>
#include <string>

#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "programs/gamfitter/colours.hpp"
#include "programs/gamfitter/gamfitter.hpp"
#include "programs/gamfitter/help.hpp"

namespace gamfitter {

namespace {

using platform::Event;
constexpr int D = platform::kDlgPlotOptions;

constexpr int kName = 1002, kGrid = 1020, kPairSize = 1033, kRelative = 1067, kVariance = 1068;
// The variance buttons 1088 and 1089 must stay adjacent and in this order: radio_position turns
// them into 0 and 1, the values of IAUTOVAR. In the same way the symbol buttons 1071..1073 stand
// for ISYMOPT 0..2.
constexpr int kVarianceGroup = 1007, kSetVariance = 1088, kAutoVariance = 1089;
constexpr int kSymbol = 1071, kDiameter = 1074, kTextHeight = 1077, kTextAngle = 1091, kTitle = 1104;
constexpr int kNextScreen = 1003, kPrevScreen = 1004, kHelp = 1005;
constexpr int kFirstColour = 1114, kLastColour = 1122, kSwatchOffset = 9;

// The items of the colour buttons 1114..1122: the record's field and the
// name the picker's title gives the item.
struct ColourItem {
    const char* field;
    int slot;
    const char* item;
};
// Indexed by button number less kFirstColour, so the order must follow the buttons: 1121 gives
// index 7, slot 1 of ICOLLINE. A higher kLastColour needs an entry here, or the lookup runs past
// the end.
constexpr ColourItem kColours[] = {
    {"ICOLPLOT", 1, "Plot Box"},
    {"ICOLPLOT", 2, "Tic Marks"},
    {"ICOLPLOT", 3, "Scale Numbers"},
    {"ICOLPLOT", 4, "Scale Labels"},
    {"ICOLPLOT", 5, "Experimental Variogram"},
    {"ICOLPLOT", 6, "Model Variogram"},
    {"ICOLPLOT", 7, "Plot Key (Explanation)"},
    {"ICOLLINE", 1, "Experimental Variogram Points Connection Line"},
    {"ICOLPAIR", 1, "Number of Data Pairs Label"},
};

void put_value(int field, float v) { platform::kit().put_real(field, v, frame::rfmt(v)); }

// Fills the dialog from the record and the Fitter, bringing some record values into range on the
// way. It runs again after a radio choice or a refused close, and overwrites any typed text that
// is not yet in the record.
void set_up(Fitter& f) {
    auto& k = platform::kit();
    frame::AnswerRecord& r = f.rec;
    k.dialog_select(D);
    k.enable(kPrevScreen, false);
    k.put_grid_size(kGrid, 2, f.NUMDIR);
    for (int d = 1; d <= f.NUMDIR; ++d) {
        k.put_cell_checked(kGrid, 1, d, f.SHOWDIR[static_cast<std::size_t>(d - 1)] == 1);
        k.put_cell(kGrid, 2, d, fortio::rtrim(f.vg.VTITL[static_cast<std::size_t>(d - 1)]));
    }
    k.put_checked(kRelative, r.get_int("IRELAT") == 1);
    k.put_string(kName, fortio::rtrim(r.get_text("ANSNAME")));
    put_value(kVariance, r.get_real("VARIANCE"));

    // Positive values all count as automatic: a recorded 3 becomes 1, which is what radio_position
    // returns for kAutoVariance, so the loop sees no change.
    if (r.get_int("IAUTOVAR") > 0) r.set_int("IAUTOVAR", 1);
    const bool automatic = r.get_int("IAUTOVAR") == 1;
    k.put_checked(automatic ? kAutoVariance : kSetVariance, true);
    k.enable(kVariance, !automatic);
    for (int c : {kSetVariance, kAutoVariance, kVarianceGroup}) k.enable(c, true);
    // Blanks the field alone; this leaves VARIANCE in the record, to be shown again when the
    // choice goes back to kSetVariance.
    if (automatic) k.put_string(kVariance, "");
    // Has to follow the enabling loop above, which would otherwise switch the variance buttons
    // back on.
    if (f.vg.ILOG == 0) {
        k.put_string(kRelative, "YES, Plot General Relative Variogram");
        for (int c : {kAutoVariance, kSetVariance, kVariance, kVarianceGroup}) k.enable(c, false);
        k.put_string(kVariance, "");
    }

    // ISYMOPT serves as an offset to a button, so it is held to 0..2 first: 5 becomes 2 and checks
    // 1073. The diameter is open from 1 up, height and angle at 2.
    const int sym = std::clamp(r.get_int("ISYMOPT"), 0, 2);
    r.set_int("ISYMOPT", sym);
    k.put_checked(kSymbol + sym, true);
    if (sym >= 1) put_value(kDiameter, r.get_real("CIRCDIAM"));
    if (sym == 2) {
        put_value(kTextHeight, r.get_real("TXTHGT"));
        put_value(kTextAngle, r.get_real("TXTANG"));
    }
    k.enable(kDiameter, sym >= 1);
    k.enable(kTextHeight, sym == 2);
    k.enable(kTextAngle, sym == 2);

    k.put_string(kTitle, fortio::rtrim(r.get_text("PROJTITL")));
    // The record is clamped as well as the field: 0.8 is stored and shown as 0.5.
    r.set_real("PAIRSIZE", std::clamp(r.get_real("PAIRSIZE"), 0.0f, 0.5f));
    k.put_real_range(kPairSize, 0.0f, 0.5f);
    put_value(kPairSize, r.get_real("PAIRSIZE"));

    for (int b = kFirstColour; b <= kLastColour; ++b) {
        const ColourItem& c = kColours[b - kFirstColour];
        COLNAME(b, r.get_int(c.field, c.slot));
    }
    k.dialog_show(20, 50, platform::kCancel, platform::ShowType::Modeless);
    for (int b = kFirstColour; b <= kLastColour; ++b) {
        const ColourItem& c = kColours[b - kFirstColour];
        COLSWATCH(b + kSwatchOffset, r.get_int(c.field, c.slot));
    }
    k.deliver(Event::Type::FieldChanged, true);
}

// Called before set_up in the loop, since set_up would write the old texts over the fields.
void read_titles(Fitter& f) {
    auto& k = platform::kit();
    f.rec.set_text("ANSNAME", k.get_string(kName));
    f.rec.set_text("PROJTITL", k.get_string(kTitle));
}

// Gives the lowest direction ticked, counted from 1, or 0 if there is none: SHOWDIR 0, 1, 1 gives
// 2.
int first_shown(const Fitter& f) {
    for (int d = 1; d <= f.NUMDIR; ++d)
        if (f.SHOWDIR[static_cast<std::size_t>(d - 1)] == 1) return d;
    return 0;
}

// Gives the offset of the first checked button from the start of its group. Callers pass the
// recorded value as none, so a group with nothing checked reads as unchanged.
int radio_position(int first, int count, int none) {
    auto& k = platform::kit();
    for (int i = 0; i < count; ++i)
        if (k.get_checked(first + i)) return i;
    return none;
}

}  // namespace

// Remembers the caller's dialog and selects it again at the end, so that the caller's control
// calls reach its own dialog after the notice.
void no_direction_notice() {
    auto& k = platform::kit();
    const int caller = k.current_dialog();
    k.dialog_load(platform::kDlgNoDirection);
    k.dialog_show(k.window().x + 50, k.window().y + 50, platform::kOK, platform::ShowType::Modal);
    k.dialog_unload();
    k.dialog_select(caller);
}

// Runs the screen until a button or close request ends it. The outcome is left in f: the
// next-screen button sets IDIR, OK sets IDIR and leave, Cancel sets quit and leave. Numbers reach
// the record when their field is left; check boxes and radio buttons are polled after the event
// has been handled.
void OPTSCR_GAMFITTER(Fitter& f) {
    auto& k = platform::kit();
    k.dialog_load(D);
    set_up(f);
    int focus = platform::kCancel;  // the control that had the focus before the last press
    bool done = false;
    while (!done) {
        const Event e = k.wait_event();
        k.dialog_select(D);
        switch (e.type) {
            case Event::Type::PushButton: {
                if (e.dialog != D) break;
                if (e.value == platform::kOK || e.value == kNextScreen) {
                    const int d = first_shown(f);
                    if (d == 0) {
                        no_direction_notice();
                        break;
                    }
                    f.IDIR = d;
                    if (e.value == platform::kOK) f.leave = true;
                    done = true;
                } else if (e.value == platform::kCancel) {
                    f.quit = f.leave = true;
                    done = true;
                } else if (e.value == kHelp) {
                    // Help is given for the control used before the Help button, which is why the
                    // focus tracking below passes over kHelp.
                    HELPGD(focus);
                    k.dialog_select(D);
                    k.put_focus(focus);
                } else if (e.value >= kFirstColour && e.value <= kLastColour) {
                    const ColourItem& c = kColours[e.value - kFirstColour];
                    int index = f.rec.get_int(c.field, c.slot);
                    PICKCOLOR(index, D, e.value, e.value + kSwatchOffset, c.item);
                    f.rec.set_int(c.field, index, c.slot);
                    k.dialog_select(D);
                    k.put_focus(e.value);
                    focus = e.value;
                }
                break;
            }
            case Event::Type::CloseRequest:
                // Once a direction is current, closing goes back to it with IDIR unchanged.
                if (f.IDIR != 0 || f.leave || f.quit) {
                    done = true;
                } else if (e.dialog == 0) {
                    // The main window's close box (or nobody left to ask):
                    // the run ends as with Quit.
                    f.quit = f.leave = true;
                    done = true;
                } else {
                    // With no direction chosen yet, the dialog's own close box does not end the
                    // screen: it is filled and shown again.
                    set_up(f);
                }
                break;
            case Event::Type::FieldChanged: {
                if (e.dialog != D && e.dialog != 0) break;
                if (e.entered != kHelp && e.entered != 0) focus = e.entered;
                // Equal numbers mean that no field was left, so there is nothing to store.
                if (e.value == e.entered) break;
                frame::AnswerRecord& r = f.rec;
                auto real = [&](const char* name) {
                    const float v = k.get_real(e.value);
                    r.set_real(name, v);
                    put_value(e.value, v);
                };
                switch (e.value) {
                    case kName: k.put_string(kName, fortio::rtrim(k.get_string(kName))); break;
                    case kTitle: k.put_string(kTitle, fortio::rtrim(k.get_string(kTitle))); break;
                    case kPairSize: real("PAIRSIZE"); break;
                    case kVariance: real("VARIANCE"); break;
                    case kDiameter: real("CIRCDIAM"); break;
                    case kTextHeight: real("TXTHGT"); break;
                    case kTextAngle: real("TXTANG"); break;
                    default: break;
                }
                read_titles(f);
                break;
            }
            default: break;
        }
        if (done) break;
        k.dialog_select(D);
        const int autovar = radio_position(kSetVariance, 2, f.rec.get_int("IAUTOVAR"));
        const int sym = radio_position(kSymbol, 3, f.rec.get_int("ISYMOPT"));
        // A new radio choice changes which fields are open, so the record is updated first and the
        // screen then filled from it.
        if (autovar != f.rec.get_int("IAUTOVAR") || sym != f.rec.get_int("ISYMOPT")) {
            f.rec.set_int("IAUTOVAR", autovar);
            f.rec.set_int("ISYMOPT", sym);
            read_titles(f);
            set_up(f);
        } else {
            for (int d = 1; d <= f.NUMDIR; ++d)
                f.SHOWDIR[static_cast<std::size_t>(d - 1)] = k.get_cell_checked(kGrid, 1, d) ? 1 : 0;
            f.rec.set_int("IRELAT", k.get_checked(kRelative) ? 1 : 0);
        }
    }
    k.dialog_select(D);
    // Has to come before the unload, while the fields can still be read. Cancel passes here too,
    // so the titles reach the record even then.
    read_titles(f);
    k.dialog_hide();
    k.dialog_unload();
}

}  // namespace gamfitter
