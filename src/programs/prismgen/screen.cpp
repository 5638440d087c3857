// The input screen (dialog 101): the answer-set name and the two files.
#include <string>

#include "fortio/text.hpp"
#include "frame/userfiles.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "programs/prismgen/prismgen.hpp"

namespace prismgen {

namespace {

using platform::Control;
using platform::ControlKind;
using platform::make_control;
using platform::Event;

// These match the lengths of ANSNAME and of the two paths in prismgen_answers; a change there must
// be made here too.
constexpr int kNameLength = 64, kPathLength = 512;
// Each filter is a run of label and pattern pairs, with every part closed by a bar.
constexpr const char* kPlotFilter = "QX PLOT file (*.PLT)|*.PLT|All Files|*.*|";
constexpr const char* kOutFilter = "QX Data File (*.DAT)|*.dat|All Files|*.*|";
constexpr const char* kNameHelp =
    "The description of the answer set will be stored along\r"
    " with the answers you specify.  It is only used to identify\r"
    " your set of answers, and will not appear anywhere on your\r"
    " plot output.";
constexpr const char* kOutHelp = "Enter the name of the file that will contain the 3-D Rectangles.";

// Answer texts are fixed-length fields, so the trailing blanks come off before a text is shown or
// offered to a chooser.
std::string trimmed(const std::string& s) { return std::string(fortio::rtrim(s)); }

// A chooser's answer: shortened by RELPATH, kept up to the answer field.
void take(frame::AnswerRecord& rec, const char* field, int button, std::string name) {
    // Shortening comes before the cut: a path of 530 characters that RELPATH brings down to 200 is
    // kept whole, while the other order would lose its last 18 characters.
    frame::RELPATH(name);
    if (name.size() > kPathLength) name.resize(kPathLength);
    rec.set_text(field, name);
    // The button's own label shows the chosen file, so it is renewed together with the record.
    platform::kit().put_string(button, name);
}

}  // namespace

// The file buttons start with empty labels; PRISMSCR fills them from the answer record after each
// load.
platform::Dialog screen_template() {
    platform::Dialog d;
    d.id = kScreen;
    d.caption = "Convert Plot Filled Rectangles to 3D Rectangle Output";
    d.w = 300, d.h = 140;
    d.page = true;
    d.controls = {
        make_control(ControlKind::Text, 1001, "Answerset Name", 8, 8, 70, 10),
        make_control(ControlKind::Edit, kName, "", 80, 6, 212, 12),
        make_control(ControlKind::GroupBox, 1004, "Select Strativa Plot File", 8, 26, 284, 34),
        make_control(ControlKind::PushButton, kPlotButton, "", 16, 38, 268, 14),
        make_control(ControlKind::GroupBox, 1003, "Select File Containing 3-D Rectangle Fill Output", 8, 66, 284, 34),
        make_control(ControlKind::PushButton, kOutButton, "", 16, 78, 268, 14),
        make_control(ControlKind::DefaultButton, platform::kOK, "&OK", 60, 114, 50, 14),
        make_control(ControlKind::PushButton, platform::kCancel, "Cancel", 125, 114, 50, 14),
        make_control(ControlKind::PushButton, kHelp, "&Help", 190, 114, 50, 14),
    };
    // Index 1 is the kName edit by its place in the list above; a control put in before it would
    // move the limit to the wrong one.
    d.controls[1].limit = kNameLength;
    return d;
}

// The outer loop loads and shows the dialog afresh, and the inner one handles events until OK,
// Cancel or a close request. File names go into the record as soon as they are chosen, the
// answer-set name only when the inner loop ends. The record can therefore change on Cancel too,
// and the caller must go by the returned value.
bool PRISMSCR(std::string_view SUBTITLE, frame::AnswerRecord& rec) {
    auto& k = platform::kit();
    std::string shown_help;  // the help text shown last
    for (;;) {
        k.dialog_load(kScreen);
        k.dialog_title(SUBTITLE);
        k.put_string(kName, trimmed(rec.get_text("ANSNAME")));
        k.put_string(kOutButton, trimmed(rec.get_text("OUTFILE")));
        k.put_string(kPlotButton, trimmed(rec.get_text("PLTFILE")));
        platform::DLGSHOW();
        // The handler below needs these events to cut the name and to follow the focus for Help.
        k.deliver(Event::Type::FieldChanged, true);
        int focus = k.focus();
        bool done = false, cancelled = false, finished = false;
        while (!finished) {
            const Event e = k.wait_event();
            k.dialog_select(kScreen);
            switch (e.type) {
                case Event::Type::PushButton:
                    switch (e.value) {
                        // OK and Cancel set done, which ends the outer loop as well; a close
                        // request sets only finished.
                        case platform::kOK: finished = done = true; break;
                        case platform::kCancel: finished = done = cancelled = true; break;
                        case kPlotButton:
                            // A chooser that returns no name leaves both the record and the button
                            // label as they were.
                            if (auto name = k.choose_open_file(kPlotFilter, "Select name of Plot Input File",
                                                               trimmed(rec.get_text("PLTFILE"))))
                                take(rec, "PLTFILE", kPlotButton, *name);
                            break;
                        case kOutButton:
                            if (auto name = k.choose_save_file(kOutFilter, "Select name of 3-D Rectangle Output File",
                                                               trimmed(rec.get_text("OUTFILE"))))
                                take(rec, "OUTFILE", kOutButton, *name);
                            break;
                        case kHelp:
                            // For a control without a text of its own, such as the plot button,
                            // the text shown last stays in use.
                            if (focus == kName) shown_help = kNameHelp;
                            else if (focus == kOutButton) shown_help = kOutHelp;
                            k.message_box(platform::Buttons::OK, platform::Icon::Information, platform::kOK,
                                          shown_help, "Strativa Help");
                            // The message box came between, so the dialog is made the current one
                            // again before its fields are used.
                            k.dialog_select(kScreen);
                            break;
                        default: break;
                    }
                    break;
                case Event::Type::Resize:
                case Event::Type::MouseDown:
                    // Hiding and showing again redraws the dialog with its fields as they stand.
                    k.dialog_hide();
                    platform::DLGSHOW();
                    break;
                case Event::Type::FieldChanged:
                    // Here value is the field being left and entered the one gaining the focus, so
                    // the name is cut to 64 characters once the user moves on from it.
                    if (e.value == kName && e.entered != kName) {
                        std::string t = k.get_string(kName);
                        if (t.size() > kNameLength) t.resize(kNameLength);
                        k.put_string(kName, t);
                    }
                    // Pressing Help takes the focus in some kits: the
                    // control before it is the one asked about.
                    if (e.entered != 0 && e.entered != kHelp) focus = e.entered;
                    break;
                case Event::Type::CloseRequest: finished = true; break;
                default: break;
            }
        }
        // Read while the dialog is still loaded. After a close request the typed name thus returns
        // on the next showing.
        rec.set_text("ANSNAME", k.get_string(kName));
        k.dialog_hide();
        k.dialog_unload();
        if (done) return !cancelled;
    }
}

}  // namespace prismgen
