// Every dialog a program shows, as the window shows it (platform::as_shown):
// a picture of each, drawn by the headless painter, and the faults of its
// layout: a control without a size or outside its dialog, two controls
// that overlap (a group box may hold controls inside it), a button that is
// hidden, narrower than its caption or painted over by another control.
//
//   support::DialogShots shots("gamfitter");   // installs a scripted backend
//   ... the program's run ...
//   EXPECT_EQ(shots.faults(), std::vector<std::string>{});
//   EXPECT_TRUE(shots.seen().count(20001));
//
// Modal dialogs and message boxes are taken when they appear, the shown
// modeless dialogs (the dialog pane's among them) whenever the program
// waits for an event. STRATIVA_DIALOG_SHOTS=DIR keeps each different
// picture as DIR/NAME-ID-N.png (message boxes of the kit have the id -1).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/backends.hpp"
#include "platform/raster.hpp"

namespace support {

// The layout faults of dialog `d` as it is placed (as_shown), each one
// line "ID: ..."; `picture` receives the dialog's picture.
std::vector<std::string> layout_faults(const platform::Kit& k, const platform::Dialog& d, platform::Raster& picture);

class DialogShots {
public:
    explicit DialogShots(std::string name);
    ~DialogShots();  // back to the unattended backend
    DialogShots(const DialogShots&) = delete;
    DialogShots& operator=(const DialogShots&) = delete;

    platform::ScriptedBackend& script();
    // The faults of every dialog taken so far, each fault once.
    std::vector<std::string> faults() const;
    // The dialogs taken so far.
    std::set<int> seen() const;

private:
    class Backend;
    Backend* backend_;
};

}  // namespace support
