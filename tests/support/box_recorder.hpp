// Records every modal box the program shows, for tests:
//
//   support::BoxRecorder boxes;            // installs a scripted kit backend
//   store::DBCHECK(0, 5, 1, 7, 0);
//   EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"..."}));
//
// Texts are as the routine passed them (trailing blanks cut, "\r" between
// lines kept). Boxes are answered with their default button unless the
// scripted backend (script()) has answers queued.
#pragma once

#include <string>
#include <vector>

#include "platform/backends.hpp"

namespace support {

struct ShownBox {
    int dialog = 0;    // 10520 error, 10521 information, 1052x questions
    std::string text;
};

class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();  // back to the unattended backend
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<ShownBox>& boxes() const;
    std::vector<std::string> errors() const;  // texts of the error boxes
    std::vector<std::string> infos() const;   // texts of the information boxes
    // Every text written to a dialog's message field (control 1002, the
    // status dialog's counter), in order.
    const std::vector<std::string>& counter_texts() const;
    // The same for the stage field (control 1001).
    const std::vector<std::string>& phase_texts() const;
    void clear();
    platform::ScriptedBackend& script();

private:
    class Backend;
    Backend* backend_;
};

}  // namespace support
