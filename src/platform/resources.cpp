#include "platform/resources.hpp"

namespace platform {

namespace {

Control text(int id, std::string t, int x, int y, int w, int h, Align a = Align::Left) {
    Control c;
    c.id = id;
    c.kind = ControlKind::Text;
    c.text = std::move(t);
    c.x = x, c.y = y, c.w = w, c.h = h;
    c.align = a;
    return c;
}

Control button(int id, std::string t, int x, int y, bool dflt = false, int w = 40, int h = 14) {
    Control c = text(id, std::move(t), x, y, w, h, Align::Centre);
    c.kind = dflt ? ControlKind::DefaultButton : ControlKind::PushButton;
    return c;
}

Control of_kind(ControlKind k, int id, std::string t, int x, int y, int w, int h) {
    Control c = text(id, std::move(t), x, y, w, h);
    c.kind = k;
    return c;
}

Dialog dialog(int id, std::string caption, int w, int h, std::vector<Control> controls) {
    Dialog d;
    d.id = id;
    d.caption = std::move(caption);
    d.w = w;
    d.h = h;
    d.controls = std::move(controls);
    return d;
}

}  // namespace

std::optional<Dialog> resource_dialog(int id) {
    switch (id) {
        case kDlgError:
            return dialog(id, "Strativa Error", 300, 250,
                          {text(1002, "Label", 11, 4, 280, 230), button(1, "OK", 131, 235, true)});
        case kDlgInfo:
            return dialog(id, "Strativa Information", 300, 250,
                          {text(1001, "Label", 9, 4, 280, 230), button(1, "OK", 130, 235, true)});
        case kDlgOkCancel:
            return dialog(id, "OK or CANCEL", 220, 200,
                          {text(1004, "Label", 20, 4, 180, 170), button(1, "OK", 42, 181, true),
                           button(2, "Cancel", 139, 181)});
        case kDlgYesNo:
            return dialog(id, "YES or NO", 220, 180,
                          {text(1003, "Label", 20, 4, 178, 150), button(6, "Yes", 52, 162, true),
                           button(7, "No", 130, 162)});
        case kDlgYesNoCancel:
            return dialog(id, "YES, NO, or CANCEL", 220, 180,
                          {text(1005, "Label", 20, 4, 178, 150), button(6, "Yes", 28, 162, true),
                           button(7, "No", 88, 162), button(2, "Cancel", 146, 162)});
        case kDlgProgress:
            return dialog(id, "Reading Drillhole Information", 200, 100,
                          {text(1001, "", 16, 4, 164, 8, Align::Centre), button(2, "Cancel", 80, 84),
                           of_kind(ControlKind::Edit, 1002, "", 20, 16, 158, 14),
                           text(1003, "", 16, 40, 164, 8, Align::Centre),
                           of_kind(ControlKind::ProgressBar, 1004, "", 60, 56, 80, 12)});
        case kDlgMapList:
            return dialog(id, "Choose Tessaro Map File", 260, 220,
                          {text(6105, "Select Map", 10, 6, 240, 10, Align::Centre),
                           of_kind(ControlKind::List, 6101, "", 10, 20, 240, 170), button(1, "&OK", 60, 198, true),
                           button(2, "&Cancel", 160, 198)});
        case kDlgAnswerSet: {
            Control group = of_kind(ControlKind::GroupBox, 7004, "If not selecting a new answerset, then", 0, 0, 0, 0);
            return dialog(
                id, "", 520, 310,
                {of_kind(ControlKind::List, 7001, "", 100, 100, 320, 180),
                 of_kind(ControlKind::Radio, 7002, "Reuse this answerset", 0, 0, 0, 0),
                 of_kind(ControlKind::Radio, 7003,
                         "Preserve this answerset, but use it as the starting point for a new set of answers", 0, 0,
                         0, 0),
                 group, button(1, "&Continue", 0, 0, true), button(2, "&Quit", 0, 0), button(7005, "&Help", 0, 0),
                 text(7006, "Select Answer Set from List Below", 0, 0, 0, 0, Align::Centre),
                 text(1001, "Answer File Name(s):", 0, 0, 0, 0, Align::Right),
                 text(1002, "Program Name:", 0, 0, 0, 0, Align::Right),
                 of_kind(ControlKind::Edit, 1003, "", 0, 0, 0, 0), of_kind(ControlKind::Edit, 1004, "", 0, 0, 0, 0)});
        }
        default:
            return std::nullopt;
    }
}

}  // namespace platform
