// What the status dialog (10107) shows at a moment of a run, for tests that
// look at it from a scripted answer:
//
//   support::StatusDialog seen;
//   script.answer([&](platform::Dialog&) { seen = support::status_dialog(); return platform::kYes; });
#pragma once

#include <string>

#include "platform/boxes.hpp"
#include "platform/kit.hpp"

namespace support {

struct StatusDialog {
    std::string phase, counter, text;  // controls 1001, 1002, 1003
    int lo = 0, hi = 0, pos = 0;       // the progress bar
};

// The status dialog's controls; all empty when it is not loaded.
inline StatusDialog status_dialog() {
    StatusDialog s;
    const platform::Dialog* d = platform::kit().dialog(10107);
    if (!d) return s;
    for (const auto& c : d->controls) {
        if (c.id == platform::kStatusPhase) s.phase = c.text;
        if (c.id == platform::kStatusCounter) s.counter = c.text;
        if (c.id == platform::kStatusText) s.text = c.text;
        if (c.id == platform::kStatusBar) s.lo = c.lo, s.hi = c.hi, s.pos = c.pos;
    }
    return s;
}

}  // namespace support
