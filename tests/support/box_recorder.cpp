/*
 * Records the modal boxes and status texts a program shows by putting its own backend into the
 * platform kit. The constructor installs the backend and the destructor puts the unattended one
 * back. In between, the backend notes each event and leaves the handling to the scripted backend
 * it derives from, and the accessors read its lists.
 */
#include "support/box_recorder.hpp"

#include <memory>

#include "platform/kit.hpp"
#include "platform/resources.hpp"

namespace support {

class BoxRecorder::Backend : public platform::ScriptedBackend {
public:
    int run_modal(platform::Dialog& d) override {
        // Noted before the base class answers, so the box is kept even if answering throws.
        shown.push_back({d.id, platform::dialog_text(d)});
        return platform::ScriptedBackend::run_modal(d);
    }
    void dialog_changed(const platform::Dialog& d, int control) override {
        platform::ScriptedBackend::dialog_changed(d, control);
        if (control != kCounterControl && control != kPhaseControl) return;
        for (const auto& c : d.controls)
            if (c.id == control) (control == kPhaseControl ? phases : counters).push_back(c.text);
    }
    static constexpr int kCounterControl = 1002;  // the status dialog's message field
    static constexpr int kPhaseControl = 1001;    // its stage field
    std::vector<ShownBox> shown;
    std::vector<std::string> counters, phases;
};

BoxRecorder::BoxRecorder() {
    auto b = std::make_unique<Backend>();
    // The kit takes ownership in the next line; this plain pointer is valid only while the backend
    // stays installed.
    backend_ = b.get();
    platform::kit().set_backend(std::move(b));
}

// References returned by boxes() or the text lists must not be used after this.
BoxRecorder::~BoxRecorder() { platform::kit().set_backend(platform::make_unattended_backend()); }

const std::vector<ShownBox>& BoxRecorder::boxes() const { return backend_->shown; }

static std::vector<std::string> texts_of(const std::vector<ShownBox>& shown, int dialog) {
    std::vector<std::string> out;
    for (const auto& b : shown)
        if (b.dialog == dialog) out.push_back(b.text);
    return out;
}

std::vector<std::string> BoxRecorder::errors() const { return texts_of(backend_->shown, platform::kDlgError); }
std::vector<std::string> BoxRecorder::infos() const { return texts_of(backend_->shown, platform::kDlgInfo); }

const std::vector<std::string>& BoxRecorder::counter_texts() const { return backend_->counters; }
const std::vector<std::string>& BoxRecorder::phase_texts() const { return backend_->phases; }

void BoxRecorder::clear() {
    backend_->shown.clear();
    backend_->counters.clear();
    backend_->phases.clear();
    // The lists above belong to Backend; this call is the base class's own clear().
    backend_->clear();
}

platform::ScriptedBackend& BoxRecorder::script() { return *backend_; }

}  // namespace support
