/*
 * Describes the viewer's answer record and its menu. The table gives each field a name, an offset
 * and a length, and answers_of() fetches the values by those names, so a renamed field must change
 * in both. Menu items and accelerators send the same command numbers, which the event handler in
 * orbvue.cpp acts on, so a key and its item have the same effect.
 */
#include <string>

#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/orbvue/orbvue.hpp"

namespace orbvue {

namespace ans = frame::ans;

// Built once, at the first call. The arrays lie end to end: 76 + 105 x 512 = 53836 for TITLES, +
// 105 x 20 = 55936 for FCOLOR, + 105 x 4 = 56356 for XOFF. Changing kMaxDisplayFiles or a length
// therefore shifts every offset after it.
const frame::AnswerTable& orbvue_answers() {
    static const frame::AnswerTable t{"ORBVUE", kAnswerRecordLength, {
        ans::integer("RECLEN", 68).no_batch(),
        ans::integer("NFILES", 72).no_batch(),
        ans::text("FILES", 76, 512).array(kMaxDisplayFiles).no_batch(),
        ans::text("TITLES", 53836, kTitleLength).array(kMaxDisplayFiles).no_batch(),
        ans::integer("FCOLOR", 55936).array(kMaxDisplayFiles).no_batch(),
        ans::real("XOFF", 56356).no_batch(),
        ans::real("YOFF", 56360).no_batch(),
        ans::real("ZOFF", 56364).no_batch(),
        ans::real("VIEWX", 56368).no_batch(),
        ans::real("VIEWDIST", 56372).no_batch(),
        ans::real("VIEWY", 56376).no_batch(),
        ans::integer("BKCOLOR", 56404).no_batch(),
        ans::integer("ICOFF", 56420).no_batch(),
        ans::integer("IROFF", 56424).no_batch(),
        ans::integer("ILOFF", 56428).no_batch(),
    }};
    return t;
}

Answers answers_of(const frame::AnswerRecord& rec) {
    Answers a;
    a.NFILES = rec.get_int("NFILES");
    // Tested before the loop below uses it as the index limit of the FILES and TITLES arrays.
    if (a.NFILES < 0 || a.NFILES > kMaxDisplayFiles) {
        const std::string text = "ERROR: NFILES of ORBVUE.ANS is " + std::to_string(a.NFILES) +
                                 "; the viewer shows 0 to 105 display files";
        platform::kit().message_box(platform::Buttons::OK, platform::Icon::Exclamation, platform::kOK, text, "ERROR");
        platform::stop_run(text);
    }
    // File i lands at index i - 1 here, whereas FCOLOR keeps it at index i.
    for (int i = 1; i <= a.NFILES; ++i) {
        a.FILES.push_back(rec.get_text("FILES", i));
        a.TITLES.push_back(rec.get_text("TITLES", i));
    }
    // Reads all 105 colours whatever NFILES is; element 0 stays 0.
    for (int i = 1; i <= kMaxDisplayFiles; ++i) a.FCOLOR[static_cast<std::size_t>(i)] = rec.get_int("FCOLOR", i);
    a.XOFF = rec.get_real("XOFF");
    a.YOFF = rec.get_real("YOFF");
    a.ZOFF = rec.get_real("ZOFF");
    a.VIEWX = rec.get_real("VIEWX");
    a.VIEWDIST = rec.get_real("VIEWDIST");
    a.VIEWY = rec.get_real("VIEWY");
    a.BKCOLOR = rec.get_int("BKCOLOR");
    a.ICOFF = rec.get_int("ICOFF");
    a.IROFF = rec.get_int("IROFF");
    a.ILOFF = rec.get_int("ILOFF");
    return a;
}

platform::Menu viewer_menu() {
    platform::Menu m;
    m.id = kMenu;
    platform::MenuItem file{0, "File", true, false, {{kSave, "Save Image as Bitmap", true, false, {}}, {kExit, "Exit", true, false, {}}}};
    platform::MenuItem show{0, "Show", true, false, {}};
    for (int i = 1; i <= kShowItems; ++i) {
        std::string text = "File" + std::to_string(i);
        // Only the first 12 items name a function key, matching viewer_keys(); items 13 to 15 have
        // the menu alone.
        if (i <= 12) text += "\tF" + std::to_string(i);
        show.items.push_back({kShowFirst + i - 1, text, true, true, {}});
    }
    // The flags of Unlit and Shaded agree with Viewer::mode, which starts as kDrawUnlit.
    platform::MenuItem shading{0, "Shading", true, false, {{kUnlit, "Unlit", true, true, {}}, {kShaded, "Shading", true, false, {}}}};
    platform::MenuItem help{0, "Help", true, false, {{kHelp, "Show Help Page", true, false, {}}}};
    m.entries = {file, show, shading, help};
    return m;
}

std::vector<platform::Accelerator> viewer_keys() {
    std::vector<platform::Accelerator> keys;
    // Relies on consecutive codes for F1 to F12: i = 0 pairs F1 with 40051, i = 11 pairs F12 with
    // 40062.
    for (int i = 0; i < 12; ++i) keys.push_back({platform::kKeyF1 + i, 0, kShowFirst + i});
    keys.push_back({'U', platform::kAlt, kUnlit});
    keys.push_back({'S', platform::kAlt, kShaded});
    return keys;
}

}  // namespace orbvue
