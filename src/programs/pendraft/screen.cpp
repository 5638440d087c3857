// The input screen (dialog 101): answer-set name, output file, plot type
// and scale, rotation, offsets and palette file, shown before every plot.
#include <algorithm>
#include <string>

#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/userfiles.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "programs/pendraft/pendraft.hpp"

namespace pendraft {

namespace {

using platform::Control;
using platform::ControlKind;
using platform::make_control;
using platform::Event;

// Both the typing limit of the name field and the length its text is cut to; it equals the width
// of ANSNAME in the answer record.
constexpr std::size_t kNameLength = 64;
// Shared by the three plot type buttons, which makes them one choice.
constexpr int kTypeGroup = 1;
// Label and pattern alternate, each closed by a bar; the second pair lets the user see files with
// other suffixes.
constexpr char kOutFilter[] = "Plot Output Files (*.OUT)|*.out|All Files|*.*|";
constexpr char kPalFilter[] = "QX Palette File (*.PAL)|*.PAL|All Files|*.*|";
constexpr char kHelpTitle[] = "Strativa Help";

// The help texts by the field that has the focus.
struct Help {
    // Both ends are included, so one text can serve neighbouring controls: the three plot type
    // buttons, 1013 to 1015, share an entry.
    int first, last;
    const char* text;
};
// Lines inside a text are divided by a carriage return, as in the other boxes of this screen. A
// field without an entry here has no help of its own.
constexpr Help kHelps[] = {
    {kName, kName,
     "The description of the answer set will be stored along\r"
     " with the answers you specify.  It is only used to identify\r"
     " your set of answers, and will not appear anywhere on your\r"
     " plot output."},
    {kOffsets, kOffsets,
     "Select this check box to add an offset in the X and/or Y\r"
     "direction of your plot.  The offsets are specified in inches."},
    {kRotate, kRotate,
     "Normally, plots are oriented with the X axis along the roll\r"
     "direction of your plotter.  You may rotate the plot 90\r"
     "degrees by selecting this check box."},
    {kTypeFirst, kTypeFirst + 2,
     "Select the scale at which you wish to plot this file.  \"Scaled\r"
     "Plot\" will plot the output at the scale specified.  This scale\r"
     "is in Feet/Inch for English projects, and Meters/Meter for\r"
     "Metric projects.  \"Unscaled Plot\" should be chosen for plots\r"
     "such as variograms, cumulative frequency plots, and scatter\r"
     "diagrams that have no scale.  \"Report Sized\" can be used to\r"
     "automatically fit this plot onto an 8.5 by 11.0 inch area."},
    {kOutput, kOutput,
     "Enter the name of the file that will contain the HP750 plot\r"
     "commands.  You may press the \"Access Files\" button to\r"
     "access your computer directories.  Note:  For automatic\r"
     "file name sequencing (if your plot file contains multiple\r"
     "plots), enter your first output file name as XXXXX001.YYY,\r"
     "where XXXXX is any file prefix you want, and YYY is any\r"
     "3-character file suffix you want.  For example, for,\r"
     "multiple cell plots, enter \"CELL001.OUT\" as your first output\r"
     "file name.  As you are prompted for scale parameters for each,\r"
     "plot the output file will automatically sequence through\r"
     "through CELL002.OUT, CELL003.OUT, etc."},
    {kScale, kScale,
     "Enter the scale at which you wish to plot this file.  For English\r"
     "projects, this scale is in Feet/Inch.  For Metric projects,\r"
     "this scale is in Meters/Meter."},
    {kPalette, kPalette,
     "Enter the name of the color palette control file to use when\r"
     "generating this plot.  Normally, this file name remains\r"
     "constant.  However, the user may have created a custom\r"
     "palette file.  The \"Access Files\" Button can be used to\r"
     "access your computer directories."},
    {kXOff, kXOff,
     "Enter the offset to add to your plot (in inches) in the X\r"
     "direction."},
    {kYOff, kYOff,
     "Enter the offset to add to your plot (in inches) in the Y\r"
     "direction."},
};

// Returns null for a field outside the ranges, including 0 for no focus; the Help button then
// falls back on the text it showed last.
const char* help_of(int field) {
    for (const Help& h : kHelps)
        if (field >= h.first && field <= h.last) return h.text;
    return nullptr;
}

// Height and group are fixed here, so a plot type button added through this helper joins the same
// choice as the others.
Control radio(int id, std::string text, int x, int y, int w) {
    Control c = make_control(ControlKind::Radio, id, std::move(text), x, y, w, 10);
    c.group = kTypeGroup;
    return c;
}

// Used on stored and on typed text alike, so trailing blanks neither appear in a field nor count
// against the length limit in fits.
std::string trimmed(const std::string& s) { return std::string(fortio::rtrim(s)); }

// A path for an answer field: refused with a box when it does not fit
// (a cut path would name another file).
bool fits(const std::string& path) {
    // A path of exactly 64 characters passes; 65 brings up the box, and the caller leaves the
    // answer as it was.
    if (path.size() <= kPathLength) return true;
    platform::kit().message_box(platform::Buttons::OK, platform::Icon::Information, platform::kOK,
                                "ERROR: The file name is longer than " + std::to_string(kPathLength) +
                                    " characters:\r" + path,
                                kErrorTitle);
    return false;
}

// A path field read back: taken when it fits, else shown as it was.
void take_path(frame::AnswerRecord& rec, const char* field, int control) {
    // The field is rewritten from the record in both cases, so a refused name gives way to the
    // last accepted one. The record therefore never takes a name over the limit from here.
    auto& k = platform::kit();
    const std::string typed = trimmed(k.get_string(control));
    if (fits(typed)) rec.set_text(field, typed);
    // The box put up by fits may have come in between, so the screen is selected again before its
    // field is written.
    k.dialog_select(kScreen);
    k.put_string(control, trimmed(rec.get_text(field)));
}

// A chooser's answer, shortened by RELPATH.
void take_chosen(frame::AnswerRecord& rec, const char* field, int control, std::string name) {
    // Shortened before the length test, so a long path from the chooser is judged by the form that
    // would be stored.
    frame::RELPATH(name);
    auto& k = platform::kit();
    if (fits(name)) rec.set_text(field, name);
    k.dialog_select(kScreen);
    k.put_string(control, trimmed(rec.get_text(field)));
}

// The kit gets the number together with its text from rfmt, so the real fields of the screen are
// all formatted alike.
void put_real(int control, float v) { platform::kit().put_real(control, v, frame::rfmt(v)); }

// The real fields that are in use: the scale of a scaled plot, the
// offsets when they are applied.
void take_reals(frame::AnswerRecord& rec, std::int32_t type, std::int32_t offsets) {
    // A field not in use has been blanked by HPSCREEN, and reading it would overwrite the stored
    // number. With an unscaled plot the record thus keeps its scale of 100, which shows again when
    // the user goes back to a scaled plot.
    auto& k = platform::kit();
    if (type == kScaled) rec.set_real("PSCALE", k.get_real(kScale));
    if (offsets == 1) {
        rec.set_real("XOFF", k.get_real(kXOff));
        rec.set_real("YOFF", k.get_real(kYOff));
    }
}

// The buttons are numbered straight after the rotation box, so 1012 + 1 is the scaled plot and
// 1012 + 3 the report-sized one. Gives 0 when none is checked, which the caller must not store as
// a type.
int checked_type() {
    auto& k = platform::kit();
    for (int t = kScaled; t <= kReportSized; ++t)
        if (k.get_checked(kRotate + t)) return t;
    return 0;
}

}  // namespace

// The order of the controls matters at the end of this function, where two of them are reached by
// their place in the list and not by their number.
platform::Dialog screen_template() {
    platform::Dialog d;
    d.id = kScreen;
    d.caption = "Plot to HP750C";
    d.w = 446, d.h = 303;
    d.page = true;
    d.controls = {
        make_control(ControlKind::Text, 1001, "Answerset Name", 10, 10, 70, 10),
        make_control(ControlKind::Edit, kName, "", 84, 8, 352, 12),
        make_control(ControlKind::GroupBox, 1003, "Select Name of Output File", 8, 28, 430, 34),
        make_control(ControlKind::Text, 1020, "Output File", 16, 44, 58, 10),
        make_control(ControlKind::Edit, kOutput, "", 76, 42, 284, 12),
        make_control(ControlKind::PushButton, kOutButton, "Access Files", 366, 41, 64, 14),
        make_control(ControlKind::GroupBox, 1004, "Select Plot Scale Parameters", 8, 68, 238, 72),
        radio(kTypeFirst, "Scaled Plot, Scale =", 14, 82, 106),
        make_control(ControlKind::RealField, kScale, "", 122, 80, 56, 12),
        make_control(ControlKind::Text, 1026, "Feet/Inch", 182, 82, 62, 10),
        radio(kTypeFirst + 1, "Unscaled Plot (Cum. Freqs., Variograms, etc.)", 14, 100, 228),
        radio(kTypeFirst + 2, "Report Sized (8.5 x 11 inch)", 14, 118, 228),
        make_control(ControlKind::GroupBox, 1011, "Rotate the Plot 90 degrees?", 250, 68, 188, 72),
        make_control(ControlKind::CheckBox, kRotate, "Check to Rotate the Plot 90 Degrees", 256, 96, 178, 10),
        make_control(ControlKind::GroupBox, 1005, "Apply X/Y Offsets?", 8, 146, 430, 52),
        make_control(ControlKind::CheckBox, kOffsets, "Check to Apply These Offsets", 16, 160, 150, 10),
        make_control(ControlKind::Text, 1007, "X Offset =", 16, 178, 44, 10),
        make_control(ControlKind::RealField, kXOff, "", 62, 176, 70, 12),
        make_control(ControlKind::Text, 1009, "Inches", 136, 178, 40, 10),
        make_control(ControlKind::Text, 1008, "Y Offset =", 200, 178, 44, 10),
        make_control(ControlKind::RealField, kYOff, "", 246, 176, 70, 12),
        make_control(ControlKind::Text, 1010, "Inches", 320, 178, 40, 10),
        make_control(ControlKind::GroupBox, 1019, "Specify Palette File", 8, 204, 430, 34),
        make_control(ControlKind::Text, 1017, "Palette File", 16, 220, 58, 10),
        make_control(ControlKind::Edit, kPalette, "", 76, 218, 284, 12),
        make_control(ControlKind::PushButton, kPalButton, "Access Files", 366, 217, 64, 14),
        make_control(ControlKind::DefaultButton, platform::kOK, "&OK", 100, 256, 60, 16),
        make_control(ControlKind::PushButton, kSkip, "&Skip Plot", 193, 256, 60, 16),
        make_control(ControlKind::PushButton, kHelp, "&Help", 286, 256, 60, 16),
        // Not a control the user sees: a kit with nobody to ask (no display,
        // no terminal, the commands run out) leaves a page through the
        // number of its Cancel, which ends the run as Quit.
        make_control(ControlKind::Text, platform::kCancel, "", 0, 0, 1, 1),
    };
    // Place 1 is the edit field of the answer-set name; a control put in ahead of it would receive
    // the limit instead.
    d.controls[1].limit = kNameLength;
    // The Cancel entry has to stay last in the list, since this hides whichever control stands
    // there.
    d.controls.back().visible = false;
    return d;
}

// The outer loop builds the screen from the record, the inner one handles events until a button, a
// close request or a change of layout. Type and offsets are fixed for one build; a change is
// written to the record and the screen is built afresh from it, so what must survive a rebuild has
// to be in the record or declared ahead of the outer loop.
ScreenEnd HPSCREEN(std::string_view title, frame::AnswerRecord& rec, bool metric) {
    auto& k = platform::kit();
    std::string shown_help;  // the help text shown last
    int focus = 0;           // kept when the screen is built again
    for (;;) {
        k.dialog_load(kScreen);
        k.dialog_title(title);
        // Only the labels differ; the numbers shown are those of the record in either unit.
        if (metric) {
            k.put_string(1026, "Meters/Meter");
            k.put_string(1009, "Cm.");
            k.put_string(1010, "Cm.");
        }
        put_real(kXOff, rec.get_real("XOFF"));
        put_real(kYOff, rec.get_real("YOFF"));
        put_real(kScale, rec.get_real("PSCALE"));
        k.put_string(kName, trimmed(rec.get_text("ANSNAME")));
        k.put_string(kOutput, trimmed(rec.get_text("OUTFILE")));
        k.put_string(kPalette, trimmed(rec.get_text("PALFILE")));
        // The type picks a control number below, so it must lie in 1 to 3: a stored 0 would check
        // the rotation box at 1012, and a stored 7 becomes 3. The corrected value goes back into
        // the record.
        const std::int32_t type = std::clamp(rec.get_int("PLTYPE"), kScaled, kReportSized);
        rec.set_int("PLTYPE", type);
        k.put_checked(kRotate + type, true);
        if (type != kScaled) {
            // Blanks the field on the screen only; PSCALE in the record is untouched, and
            // take_reals passes over the field while this type holds.
            k.put_string(kScale, "");
            k.enable(kScale, false);
        }
        // Both flags are brought to 0 or 1, as the comparisons below and in take_reals test for
        // exactly 1; a stored 5 counts as set, a negative number as not set.
        rec.set_int("IROTATE", rec.get_int("IROTATE") > 0 ? 1 : 0);
        const std::int32_t offsets = rec.get_int("IOFFSET") > 0 ? 1 : 0;
        rec.set_int("IOFFSET", offsets);
        k.put_checked(kRotate, rec.get_int("IROTATE") == 1);
        k.put_checked(kOffsets, offsets == 1);
        // As with the scale, the stored offsets stay in the record while their fields are blank
        // and disabled.
        if (offsets == 0) {
            k.put_string(kXOff, "");
            k.put_string(kYOff, "");
            k.enable(kXOff, false);
            k.enable(kYOff, false);
        }
        platform::DLGSHOW();
        // Asked for again with each build, since the dialog is loaded anew; the name, path and
        // number cases below depend on these events.
        k.deliver(Event::Type::FieldChanged, true);
        // A kit that reports no focus gives 0, and the field remembered from the build before is
        // kept for Help.
        if (k.focus() != 0) focus = k.focus();
        // "leave" ends the event loop, "done" says that a button ended it, and "skip" tells Skip
        // Plot from OK. A close request sets "leave" alone, which leads to another build.
        bool done = false, skip = false, leave = false;
        while (!leave) {
            const Event e = k.wait_event();
            k.dialog_select(kScreen);
            switch (e.type) {
                case Event::Type::PushButton:
                    switch (e.value) {
                        case platform::kOK: leave = done = true; break;
                        case kSkip: leave = done = skip = true; break;
                        // Leaves at once without reading the fields back; the record keeps what
                        // earlier events have already stored.
                        case platform::kCancel:
                            k.dialog_hide();
                            k.dialog_unload();
                            return ScreenEnd::quit;
                        case kOutButton:
                            // The chooser starts from the name now in the field, typed or stored.
                            // When it returns nothing, field and record stay as they are.
                            if (auto name = k.choose_save_file(kOutFilter, "Select name of Output File",
                                                               trimmed(k.get_string(kOutput))))
                                take_chosen(rec, "OUTFILE", kOutput, *name);
                            break;
                        case kPalButton:
                            if (auto name = k.choose_open_file(kPalFilter, "Select new Palette File",
                                                               trimmed(k.get_string(kPalette))))
                                take_chosen(rec, "PALFILE", kPalette, *name);
                            break;
                        case kHelp:
                            // Without a text for the focused field the box repeats the help shown
                            // last, or is empty when there has been none yet.
                            if (const char* h = help_of(focus)) shown_help = h;
                            k.message_box(platform::Buttons::OK, platform::Icon::Information, platform::kOK,
                                          shown_help, kHelpTitle);
                            k.dialog_select(kScreen);
                            break;
                        default: break;
                    }
                    break;
                case Event::Type::FieldChanged:
                    // The field left (a terminal's page names the field set,
                    // which keeps the focus).
                    switch (e.value) {
                        case kName: {
                            // The shortened name goes back to the screen only; ANSNAME is set
                            // after the event loop, from this same field.
                            std::string t = k.get_string(kName);
                            if (t.size() > kNameLength) t.resize(kNameLength);
                            k.put_string(kName, t);
                            break;
                        }
                        case kOutput: take_path(rec, "OUTFILE", kOutput); break;
                        case kPalette: take_path(rec, "PALFILE", kPalette); break;
                        case kRotate: rec.set_int("IROTATE", k.get_checked(kRotate) ? 1 : 0); break;
                        case kScale:
                        case kXOff:
                        // Uses the type and offsets of this build, because they tell which fields
                        // were enabled and filled when it was made.
                        case kYOff: take_reals(rec, type, offsets); break;
                        default: break;
                    }
                    // Pressing Help takes the focus in some kits: the
                    // control before it is the one asked about.
                    if (e.entered != 0 && e.entered != kHelp) focus = e.entered;
                    break;
                case Event::Type::Resize:
                case Event::Type::MouseDown:
                    // The page is hidden and shown again without being unloaded, so the event loop
                    // carries on with the same build.
                    k.dialog_hide();
                    platform::DLGSHOW();
                    break;
                case Event::Type::CloseRequest: leave = true; break;
                default: break;
            }
            // A button or a close request comes before the two tests below, which would otherwise
            // look for a change of layout on a screen already being left.
            if (leave) break;
            // A change of the offsets box or of the plot type builds the
            // screen again with its fields enabled to match.
            const std::int32_t now_offsets = k.get_checked(kOffsets) ? 1 : 0;
            // Compared with the value this build was made from. The break leaves the event loop
            // with "done" still false, so the outer loop builds the screen again.
            if (now_offsets != offsets) {
                rec.set_int("IOFFSET", now_offsets);
                break;
            }
            const int now_type = checked_type();
            // With no button checked the type in the record stands; storing the 0 would lose the
            // user's earlier choice.
            if (now_type != 0 && now_type != type) {
                rec.set_int("PLTYPE", now_type);
                break;
            }
        }
        // What the fields show when a button ends the screen, as the focus
        // leaving them for the button would take it.
        if (done) take_reals(rec, type, offsets);
        // Reached on a rebuild as well as on a button, so that a half-finished change of name,
        // rotation or paths is shown again by the next build.
        rec.set_text("ANSNAME", k.get_string(kName));
        rec.set_int("IROTATE", k.get_checked(kRotate) ? 1 : 0);
        // Must come before the dialog is hidden and unloaded, since take_path also writes the
        // accepted name back into the field.
        take_path(rec, "OUTFILE", kOutput);
        take_path(rec, "PALFILE", kPalette);
        k.dialog_hide();
        k.dialog_unload();
        // Skip Plot gets here with the answers stored just as OK does; the return value alone
        // tells the caller to pass over the plot. Otherwise the loop starts another build.
        if (done) return skip ? ScreenEnd::skip : ScreenEnd::ok;
    }
}

}  // namespace pendraft
