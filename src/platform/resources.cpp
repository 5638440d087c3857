/*
 * Builds dialogs, menus and a toolbar in code, looked up by resource id. resource_dialog,
 * resource_menu and resource_toolbar are the ways in, and each gives an empty optional for an id
 * it doesn't know. Small helpers make single controls, the panel and page functions lay these out
 * in a vector, and dialog wraps the vector with its id, caption and size. Each call builds fresh
 * values, so changing a returned dialog doesn't affect the next one. Many control ids are a base
 * plus an index, so the loops here and the code that looks controls up by id have to agree.
 */
#include "platform/resources.hpp"

#include <string>

namespace platform {

namespace {

// Also the starting point for button, which then replaces the kind; fields not set here keep the
// defaults of Control.
Control text(int id, std::string t, int x, int y, int w, int h, Align a = Align::Left) {
    Control c;
    c.id = id;
    c.kind = ControlKind::Text;
    c.text = std::move(t);
    c.x = x, c.y = y, c.w = w, c.h = h;
    c.align = a;
    return c;
}

// The default flag comes before the size, so a caller that wants another width has to spell the
// flag out, as the many calls with false do.
Control button(int id, std::string t, int x, int y, bool dflt = false, int w = 40, int h = 14) {
    Control c = text(id, std::move(t), x, y, w, h, Align::Centre);
    c.kind = dflt ? ControlKind::DefaultButton : ControlKind::PushButton;
    return c;
}

// Declared early because the panel functions call it, while its body stands further down.
Dialog dialog(int id, std::string caption, int w, int h, std::vector<Control> controls);

// The group number ties together the buttons that are alternatives to each other; one dialog can
// hold several sets, as the model panel does with 1 and 2.
Control radio(int id, std::string t, int group, int x, int y, int w, int h = 10) {
    Control c = make_control(ControlKind::Radio, id, std::move(t), x, y, w, h);
    c.group = group;
    return c;
}

Control grid(int id, int x, int y, int w, int h, int columns, int rows, std::vector<int> widths) {
    Control c = make_control(ControlKind::Grid, id, "", x, y, w, h);
    c.columns = columns;
    c.rows = rows;
    c.widths = std::move(widths);
    // One cell for each column and row: 13 by 32 gives 416, and a grid with 0 rows starts with no
    // cells. Neither count may be negative, since the cast would turn it into a huge size. Callers
    // pass one width for each column.
    c.cells.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    return c;
}

// Variogram model panel: model switches, scales, the number of nested
// structures, the nugget and four structures, the screen's buttons.
Dialog model_panel() {
    // Labels and boxes that need no number of their own share id 0, so a lookup by 0 can't pick
    // out one of them.
    std::vector<Control> c{
        make_control(ControlKind::CheckBox, 1011, "Variance Line", 8, 6, 80, 10),
        make_control(ControlKind::CheckBox, 1021, "Model", 110, 6, 60, 10),
        text(0, "Vertical Scale", 8, 22, 62, 10),
        make_control(ControlKind::RealField, 1017, "", 72, 20, 46, 12),
        text(0, "(8x)", 122, 22, 24, 10),
        make_control(ControlKind::CheckBox, 1013, "Auto", 150, 21, 40, 10),
        text(0, "Horiz. Scale", 8, 38, 62, 10),
        make_control(ControlKind::RealField, 1016, "", 72, 36, 46, 12),
        text(0, "(10x)", 122, 38, 24, 10),
        make_control(ControlKind::CheckBox, 1018, "Auto", 150, 37, 40, 10),
        make_control(ControlKind::GroupBox, 0, "# of Nested Models to Use", 6, 52, 204, 26),
    };
    // k counts from 0 here, so id 1090 carries the label "1" and 1093 the label "4"; the buttons
    // stand at x = 20, 66, 112 and 158, inside the group box above.
    for (int k = 0; k < 4; ++k) c.push_back(radio(1090 + k, std::to_string(k + 1), 1, 20 + 46 * k, 63, 30));
    c.push_back(button(1009, "Synchronize Sills to Current Value", 8, 82, false, 200, 14));
    // Belongs to group 2 with 6001 to 6004 from the loop below, which makes the nugget and the
    // four structures five alternatives of one choice.
    c.push_back(radio(6000, "Nugget", 2, 8, 102, 50));
    c.push_back(text(1014, "Value", 66, 102, 30, 10));
    c.push_back(make_control(ControlKind::RealField, 4000, "", 100, 100, 60, 12));
    for (int k = 1; k <= 4; ++k) {
        // The blocks start at y = 120, 158, 196 and 234. The last one's fields end at 260, clear
        // of the buttons at 276; a fifth block would run over them.
        const int y = 120 + (k - 1) * 38;
        const std::string n = std::to_string(k);
        c.push_back(radio(6000 + k, "#" + n, 2, 8, y, 26));
        c.push_back(text(1050 + k, "Model " + n + " Type", 36, y, 60, 10));
        // Entry controls are 12 high and start 2 above their labels of height 10, so both end on
        // the same line. The index k is added to each base, so structure 3 has combo 2053, sill
        // 4003 and range 5013.
        Control combo = make_control(ControlKind::Combo, 2050 + k, "", 100, y - 2, 96, 12);
        combo.items = {"Spherical", "Linear", "Exponential", "Gaussian"};
        combo.selected = 1;
        c.push_back(std::move(combo));
        c.push_back(text(1060 + k, "Sill", 36, y + 16, 20, 10));
        c.push_back(make_control(ControlKind::RealField, 4000 + k, "", 58, y + 14, 52, 12));
        c.push_back(text(1070 + k, "Range", 116, y + 16, 26, 10));
        c.push_back(make_control(ControlKind::RealField, 5010 + k, "", 144, y + 14, 52, 12));
    }
    // The five buttons are 38 wide and set 42 apart, which leaves gaps of 4; the last ends at 214
    // in a panel 218 wide.
    c.push_back(button(1004, "&Prev", 8, 276, false, 38));
    c.push_back(button(1003, "&Next", 50, 276, false, 38));
    c.push_back(button(1023, "&Save", 92, 276, false, 38));
    c.push_back(button(1, "&Run", 134, 276, true, 38));
    c.push_back(button(2, "&Quit", 176, 276, false, 38));
    Control saved = text(1024, "*Parameters have been saved*", 8, 294, 200, 10, Align::Centre);
    // Hidden but already in the list, so showing the message later needs no change of layout.
    saved.visible = false;
    c.push_back(std::move(saved));
    return dialog(kDlgModelPanel, "", 218, 308, std::move(c));
}

// Variogram plot options: the answers shared by every direction (shown
// directions, titles, symbol, pair labels, pens, variance, relative
// variogram) and the screen's buttons.
Dialog plot_options() {
    // Starts without rows, so its cells are empty until rows are added. All its attributes have to
    // be set before the list below, where g is moved from.
    Control g = grid(1020, 6, 22, 214, 120, 2, 0, {24, 180});
    g.check_column = 1;
    g.read_only = 2;
    g.headings = {"Plot", "Direction"};
    std::vector<Control> c{
        text(0, "Answer Set Name:", 6, 6, 80, 10),
        make_control(ControlKind::Edit, 1002, "", 90, 4, 418, 12),
        std::move(g),
        make_control(ControlKind::GroupBox, 0, "Select Plot Symbol Option", 226, 20, 282, 52),
        radio(1071, "Standard \"+\" Sign", 1, 232, 30, 270),
        radio(1072, "Filled Circle (for AutoCAD Only)", 1, 232, 42, 270),
        radio(1073, "Filled Circle With Tiny Annotation (for AutoCAD Only)", 1, 232, 54, 270),
        text(0, "Circle Diameter (inches):", 226, 78, 120, 10),
        make_control(ControlKind::RealField, 1074, "", 350, 76, 60, 12),
        text(0, "Text Height (Inches):", 226, 92, 120, 10),
        make_control(ControlKind::RealField, 1077, "", 350, 90, 60, 12),
        text(0, "Text Angle (Degrees):", 226, 106, 120, 10),
        make_control(ControlKind::RealField, 1091, "", 350, 104, 60, 12),
        text(0, "Project Name (Bottom Title):", 6, 148, 124, 10),
        make_control(ControlKind::Edit, 1104, "", 132, 146, 88, 12),
        text(0, "Character Size for Plotting Number of data pairs (Max=0.5)", 6, 162, 160, 20),
        make_control(ControlKind::RealField, 1033, "", 170, 164, 50, 12),
        make_control(ControlKind::GroupBox, 1007, "Automatic Variance Selection?", 6, 186, 214, 38),
        radio(1088, "NO, Set Variance to:", 2, 12, 197, 96),
        make_control(ControlKind::RealField, 1068, "", 112, 195, 70, 12),
        radio(1089, "YES", 2, 12, 210, 40),
        make_control(ControlKind::CheckBox, 1067, "Calculate Relative Variogram", 6, 230, 214, 10),
    };
    // The loop below runs to 9 and must match the number of labels; a higher bound would read past
    // the array.
    const char* labels[] = {"Plot Box:", "Tic Marks:", "Scale Numbers:", "Scale Labels:", "Experimental Variogram:",
                            "Model Variogram:", "Plot Key (Explanation):",
                            "Lines Connecting Experimental Data Points:", "Data Pair Number Labels:"};
    for (int k = 0; k < 9; ++k) {
        const int y = 124 + 14 * k;
        c.push_back(text(0, labels[k], 226, y + 1, 190, 10));
        // Buttons take ids 1114 to 1122 and swatches 1123 to 1131. The ranges touch, so a tenth
        // row would give its button the id of the first swatch. The last row ends at y = 248, just
        // above the buttons at 256.
        c.push_back(button(1114 + k, "", 418, y, false, 70, 12));
        c.push_back(make_control(ControlKind::Bitmap, 1123 + k, "", 490, y + 1, 18, 10));
    }
    c.push_back(button(1003, "&Next Screen", 6, 256, false, 60));
    c.push_back(button(1004, "&Previous Screen", 70, 256, false, 76));
    c.push_back(button(1, "&Run Program", 150, 256, true, 70));
    c.push_back(button(2, "&Quit", 224, 256, false, 40));
    c.push_back(button(1005, "&Help", 268, 256, false, 40));
    return dialog(kDlgPlotOptions, "Variogram Display Options", 514, 276, std::move(c));
}

// Scheduling dialog: phase grid (12 rows visible), goal and stockpile
// grids, the command field; the headings stand over the ore types' columns
// (phase grid: columns 2k + 2 and 2k + 3; goal grid: 2k + 1 and 2k + 2). It
// fits the scheduling window's client area below the toolbar. The grids'
// column headings name what each column holds (a text rendering prints
// them; the window leaves them to the headings over the grids).
Dialog schedule() {
    // Shared by the three grids so that their columns line up. The widths add up to 494 and so fit
    // the 500 of each grid.
    const std::vector<int> w13{70, 34, 40, 40, 30, 40, 30, 40, 30, 40, 30, 40, 30};
    // The leading columns, then tons and grade of ore types 1 to 5.
    auto columns = [](std::vector<std::string> lead) {
        // Adds ten headings to the lead, giving 13 for the phase grid, 12 for the goal grid and 11
        // for the stockpile grid. lead is a copy, so it can be extended and returned.
        for (int k = 0; k < 5; ++k) lead.insert(lead.end(), {"TONS", "GRADE"});
        return lead;
    };
    std::vector<Control> c{
        text(1030, "", 6, 4, 200, 10),
        text(1017, "?Phase ([F]inish, [S]tock, or #)Type and Tons ([A]ll or Value)", 6, 16, 300, 10),
        make_control(ControlKind::Edit, 1015, "", 6, 28, 240, 12),
        button(1016, "Enter", 252, 27, true),
        button(1028, "Oops!", 296, 27),
        button(2, "QUIT", 340, 27),
    };
    for (int k = 0; k < 5; ++k) {
        // The offsets follow the column widths. In the phase grid three columns (70 + 34 + 40)
        // precede the first ore type, so its heading starts at 6 + 144 = 150; in the goal grid two
        // do (70 + 34), giving 110. Each further type is a pair of columns 70 wide. Changing a
        // width means changing these too.
        c.push_back(text(1018 + k, "", 150 + 70 * k, 44, 66, 10, Align::Centre));
        // Ids 1023 to 1027 follow directly on 1018 to 1022 and are followed by button 1028, so a
        // sixth ore type would need new numbers.
        c.push_back(text(1023 + k, "", 110 + 70 * k, 172, 66, 10, Align::Centre));
    }
    c.push_back(grid(1001, 6, 56, 500, 112, 13, 32, w13));
    // back() is the grid just added, so the headings must be set before the next push_back.
    c.back().headings = columns({"PHASE", "LEVEL", "WASTE"});
    c.push_back(grid(2001, 6, 184, 500, 40, 13, 4, w13));
    c.back().headings = columns({"", "WASTE"});
    c.push_back(grid(3001, 6, 228, 500, 14, 13, 1, w13));
    c.back().headings = columns({""});
    return dialog(kDlgSchedule, "STEPPLAN", 512, 246, std::move(c));
}

// "Pick Pen Color": a swatch above each of the radio buttons "1".."99",
// the button "0" last in the group; the prior choice and OK.
Dialog pick_colour() {
    std::vector<Control> c;
    for (int i = 1; i <= 99; ++i) {
        // Ten to a row, counted from i - 1. For i = 57 the column is 6 and the row 5, so the
        // swatch 6057 stands at (174, 136) and its button 9057 at y = 147.
        const int x = 6 + ((i - 1) % 10) * 28, y = 6 + ((i - 1) / 10) * 26;
        c.push_back(make_control(ControlKind::Bitmap, 6000 + i, "", x, y, 22, 10));
        c.push_back(radio(9000 + i, std::to_string(i), 1, x, y + 11, 26));
    }
    // Takes the place after 99, in column 9 of row 9, at (258, 251). It has no swatch above it,
    // and its id is the base of the others, so id minus 9000 gives the number on the label for all
    // hundred buttons.
    c.push_back(radio(9000, "0", 1, 6 + 9 * 28, 6 + 9 * 26 + 11, 26));
    c.push_back(text(7002, "Prior Choice:", 6, 270, 58, 10));
    c.push_back(make_control(ControlKind::Bitmap, 7001, "", 66, 270, 22, 10));
    c.push_back(text(7003, "", 94, 270, 110, 10));
    c.push_back(button(7004, "&OK", 230, 268, true));
    return dialog(kDlgPickColour, "Pick Pen Color", 290, 290, std::move(c));
}

// Text file layout pages: a preview grid of line numbers and lines (not
// edited by the user), the buttons along the bottom; Next> disabled but
// on the first page.
void add_preview(std::vector<Control>& c, int id, std::string heading, int y) {
    c.push_back(text(0, std::move(heading), 6, y, 400, 10));
    // The height shrinks as y grows, so the lower edge stays at y + 12 + 200 - y = 212, above the
    // page buttons at 226. y has to stay below 200. The second column is far wider than the grid
    // itself, to hold long lines.
    Control g = grid(id, 6, y + 12, 500, 200 - y, 2, 0, {24, 2060});
    g.read_only = 3;
    c.push_back(std::move(g));
}

void add_page_buttons(std::vector<Control>& c, bool first) {
    // The default button depends on the page: Next> on the first one, Finish on the others, so
    // there is one default in either case.
    Control next = button(1007, "Next>", 6, 226, first);
    next.enabled = first;
    Control back = button(1008, "&<Back", 50, 226);
    // The first page has nothing before it to go back to.
    back.enabled = !first;
    c.push_back(std::move(next));
    c.push_back(std::move(back));
    c.push_back(button(1, "&Finish", 94, 226, !first));
    c.push_back(button(2, "&Cancel", 138, 226));
    c.push_back(button(1009, "&Help", 182, 226));
}

// All four text pages pass through here, which gives them the same size, an empty caption and the
// page mark. Only the two fixed width pages ask for a fixed pitch, so that character columns line
// up in the preview.
Dialog text_page(int id, std::vector<Control> c, bool fixed_pitch) {
    Dialog d = dialog(id, "", 512, 244, std::move(c));
    d.page = true;
    d.fixed_pitch = fixed_pitch;
    return d;
}

Dialog text_method() {
    std::vector<Control> c{radio(6003, "Delimited", 1, 6, 6, 200),
                           radio(6004, "Fixed Width, Automatic Column Widths", 1, 6, 18, 200),
                           radio(6005, "Fixed Width, User Defined Column Widths", 1, 6, 30, 200),
                           text(0, "Data Begins on Line Number", 220, 8, 112, 10)};
    Control spin = make_control(ControlKind::Edit, 1018, "", 336, 6, 40, 12);
    spin.spin = true;
    // Line numbers start at 1, so the spin control gets that as its lower limit; no upper limit is
    // set here.
    spin.spin_lo = 1;
    c.push_back(std::move(spin));
    add_preview(c, 1001, "Preview of file \"as is\"", 46);
    add_page_buttons(c, true);
    return text_page(kDlgTextMethod, std::move(c), false);
}

Dialog text_delimiters() {
    std::vector<Control> c{make_control(ControlKind::GroupBox, 0, "Choose Delimiter(s)", 6, 2, 300, 30),
                           make_control(ControlKind::CheckBox, 1011, "Tab", 12, 14, 36, 10),
                           make_control(ControlKind::CheckBox, 1012, "Space", 52, 14, 40, 10),
                           make_control(ControlKind::CheckBox, 1013, "Comma", 96, 14, 42, 10),
                           make_control(ControlKind::CheckBox, 1014, "Semicolon", 142, 14, 54, 10),
                           make_control(ControlKind::CheckBox, 1015, "Other ->", 200, 14, 46, 10)};
    Control other = make_control(ControlKind::Edit, 1016, "", 250, 12, 16, 12);
    other.limit = 1;
    c.push_back(std::move(other));
    c.push_back(make_control(ControlKind::CheckBox, 1017, "Treat Consecutive Delimiters as One", 6, 36, 160, 10));
    // Ids need to be distinct only within one dialog: 7004 is the refresh button here and on the
    // user widths page, the OK button of the colour dialog and a group box in the answer set
    // dialog.
    c.push_back(button(7004, "Press to Refresh Preview", 320, 34, false, 110));
    add_preview(c, 1001, "Preview of File with Specified Delimiters", 52);
    add_page_buttons(c, false);
    return text_page(kDlgTextDelimiters, std::move(c), false);
}

Dialog text_auto_widths() {
    std::vector<Control> c;
    add_preview(c, 1001, "Preview of file as Fixed Width Delimited", 6);
    add_page_buttons(c, false);
    return text_page(kDlgTextAutoWidths, std::move(c), true);
}

Dialog text_user_widths() {
    std::vector<Control> c;
    // Two columns by 104 slots make 208 cells. The grid ends at y = 96, just above the preview,
    // which starts at 100.
    Control ends = grid(1020, 6, 6, 80, 90, 2, 104, {30, 40});
    ends.read_only = 1;  // the slot numbers
    c.push_back(std::move(ends));
    c.push_back(button(7004, "Press to Refresh File Preview", 100, 40, false, 120));
    // The preview grid has id 7003 on this page but 1001 on the other three, so code that fills
    // previews must choose the id by page.
    add_preview(c, 7003, "Preview of file as Fixed Width Delimited (User Specified)", 100);
    add_page_buttons(c, false);
    return text_page(kDlgTextUserWidths, std::move(c), true);
}

// With items given the entry opens a submenu; left out, it is a plain entry.
MenuItem item(int id, std::string text, std::vector<MenuItem> items = {}) {
    MenuItem m;
    m.id = id;
    m.text = std::move(text);
    m.items = std::move(items);
    return m;
}

// Leaves page and fixed_pitch at their defaults; text_page sets them afterwards.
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

// Short dialogs are written out in the switch, while those with loops or shared parts have a
// function of their own. The id asked for is also stored in the dialog returned.
std::optional<Dialog> resource_dialog(int id) {
    switch (id) {
        // The message label has another id in each of the five message dialogs: 1002 here, then
        // 1001, 1004, 1003 and 1005. Code that sets the message has to pick the label by dialog.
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
        // The buttons are 6 and 7 only; with neither 1 nor 2 present, no button here stands for OK
        // or Cancel.
        case kDlgYesNo:
            return dialog(id, "YES or NO", 220, 180,
                          {text(1003, "Label", 20, 4, 178, 150), button(6, "Yes", 52, 162, true),
                           button(7, "No", 130, 162)});
        // Yes and No keep the ids of the dialog above, and Cancel keeps the 2 it has in the OK or
        // Cancel dialog, so an answer reads the same in each.
        case kDlgYesNoCancel:
            return dialog(id, "YES, NO, or CANCEL", 220, 180,
                          {text(1005, "Label", 20, 4, 178, 150), button(6, "Yes", 28, 162, true),
                           button(7, "No", 88, 162), button(2, "Cancel", 146, 162)});
        case kDlgProgress:
            return dialog(id, "Reading Drillhole Information", 200, 100,
                          {text(1001, "", 16, 4, 164, 8, Align::Centre), button(2, "Cancel", 80, 84),
                           make_control(ControlKind::Edit, 1002, "", 20, 16, 158, 14),
                           text(1003, "", 16, 40, 164, 8, Align::Centre),
                           make_control(ControlKind::ProgressBar, 1004, "", 60, 56, 80, 12)});
        case kDlgMapList:
            return dialog(id, "Choose Tessaro Map File", 260, 220,
                          {text(6105, "Select Map", 10, 6, 240, 10, Align::Centre),
                           make_control(ControlKind::List, 6101, "", 10, 20, 240, 170), button(1, "&OK", 60, 198, true),
                           button(2, "&Cancel", 160, 198)});
        case kDlgAnswerSet: {
            // The heading across the top, the two names beside their labels,
            // the reuse choice above the list, the buttons in a row below it.
            Control group =
                make_control(ControlKind::GroupBox, 7004, "If not selecting a new answerset, then", 10, 50, 500, 44);
            // The order of the list isn't the order on the screen: the heading at y = 6 comes
            // after the buttons at 288. The group box does come before the two radio buttons that
            // lie inside its frame, which runs from y = 50 to 94.
            return dialog(
                id, "", 520, 310,
                {make_control(ControlKind::List, 7001, "", 100, 100, 320, 180), group,
                 radio(7002, "Reuse this answerset", 1, 18, 62, 484),
                 radio(7003, "Preserve this answerset, but use it as the starting point for a new set of answers", 1,
                       18, 76, 484),
                 button(1, "&Continue", 160, 288, true, 60), button(2, "&Quit", 230, 288, false, 60),
                 button(7005, "&Help", 300, 288, false, 60),
                 text(7006, "Select Answer Set from List Below", 10, 6, 500, 10, Align::Centre),
                 text(1001, "Answer File Name(s):", 10, 22, 130, 10, Align::Right),
                 text(1002, "Program Name:", 10, 36, 130, 10, Align::Right),
                 make_control(ControlKind::Edit, 1003, "", 144, 20, 200, 12),
                 make_control(ControlKind::Edit, 1004, "", 144, 34, 200, 12)});
        }
        case kDlgModelPanel: return model_panel();
        case kDlgSchedule: return schedule();
        case kDlgPickColour: return pick_colour();
        case kDlgPlotOptions: return plot_options();
        case kDlgNoDirection:
            return dialog(id, "Variogram Modeling", 200, 50,
                          {text(1001, "You Must Select at Least One Variogram to Display!", 6, 6, 188, 20, Align::Centre),
                           button(1, "OK", 80, 32, true)});
        case kDlgTextMethod: return text_method();
        case kDlgTextDelimiters: return text_delimiters();
        case kDlgTextAutoWidths: return text_auto_widths();
        case kDlgTextUserWidths: return text_user_widths();
        default:
            return std::nullopt;
    }
}

// The entries are set only for a known id; for others the half-made menu is dropped.
std::optional<Menu> resource_menu(int id) {
    Menu m;
    m.id = id;
    switch (id) {
        case kMenuFitting:
            // Id 0 goes to headings that open a submenu and to the blank entry before Exit; the
            // entries that can be chosen have their own numbers.
            m.entries = {item(0, "&File",
                              {item(40007, "Print Screen"), item(40008, "Save Current View to Bitmap"), item(0, ""),
                               item(40006, "Exit")}),
                         item(0, "&Settings",
                              {item(40005, "Show Counts"), item(40003, "Show Variance Line"),
                               item(40002, "Disable Sill Adjust via Mouse")}),
                         item(40009, "&Help")};
            return m;
        case kMenuSchedule: {
            std::vector<MenuItem> all, required;
            // The two lists run side by side, 100 apart: phase 7 is 29107 in one and 29207 in the
            // other. The toolbar below uses the same ids and the same 16 phases, so both loops
            // there must change along with this one.
            for (int n = 1; n <= 16; ++n) {
                all.push_back(item(29100 + n, "Mine All Phase " + std::to_string(n)));
                required.push_back(item(29200 + n, "Mine Required for Phase " + std::to_string(n)));
            }
            m.entries = {item(0, "&File", {item(29004, "Exit")}), item(0, "&MineAll", std::move(all)),
                         item(0, "Mine&Required", std::move(required)),
                         item(0, "F&inish",
                              {item(29007, "Finished With Current Period"),
                               item(29005, "Finished With Total Schedule")}),
                         item(29008, "&Help")};
            return m;
        }
        default:
            return std::nullopt;
    }
}

// Gives 34 buttons in the order A1 to A16, F, ?, R1 to R16. Their ids are those of the schedule
// menu, so a button and its menu entry stand for the same command; F is the entry that finishes
// the current period and ? is Help.
std::optional<std::vector<ToolButton>> resource_toolbar(int id) {
    if (id != kToolbarSchedule) return std::nullopt;
    std::vector<ToolButton> b;
    for (int n = 1; n <= 16; ++n) b.push_back({29100 + n, "A" + std::to_string(n)});
    b.push_back({29007, "F"});
    b.push_back({29008, "?"});
    for (int n = 1; n <= 16; ++n) b.push_back({29200 + n, "R" + std::to_string(n)});
    return b;
}

}  // namespace platform
