#include "support/box_recorder.hpp"

#include <memory>

#include "platform/kit.hpp"
#include "platform/resources.hpp"

namespace support {

class BoxRecorder::Backend : public platform::ScriptedBackend {
public:
    int run_modal(platform::Dialog& d) override {
        shown.push_back({d.id, platform::dialog_text(d)});
        return platform::ScriptedBackend::run_modal(d);
    }
    std::vector<ShownBox> shown;
};

BoxRecorder::BoxRecorder() {
    auto b = std::make_unique<Backend>();
    backend_ = b.get();
    platform::kit().set_backend(std::move(b));
}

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

void BoxRecorder::clear() {
    backend_->shown.clear();
    backend_->clear();
}

platform::ScriptedBackend& BoxRecorder::script() { return *backend_; }

}  // namespace support
