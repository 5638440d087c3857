/*
 * Checks the layout of dialogs as they appear and keeps pictures of them on request. The Backend
 * steps in front of the scripted backend: it takes the dialog first and then passes the call on,
 * so the script still decides the answers. Taking a dialog runs layout_faults, which measures the
 * controls as pixel boxes and compares painted pictures, and adds the results to the fault list
 * and the set of ids. DialogShots hands out both, through a pointer to the Backend that the kit
 * owns.
 */
#include "support/dialog_shots.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "fortio/text.hpp"
#include "platform/image_files.hpp"
#include "platform/kit.hpp"
#include "platform/window_image.hpp"

namespace support {

namespace {

using platform::Control;
using platform::ControlKind;
using platform::Dialog;

// Room for a character and a line of text (the painter's glyphs and the
// window's font), and what a caption needs besides, in pixels.
constexpr int kGlyphW = 6;
constexpr int kLineH = 14;
constexpr int kInset = 4;
constexpr int kMark = 16;  // the box or circle of a check box or radio button

// A pixel rectangle whose right and bottom edges lie just outside it. Boxes that only touch do not
// meet: one from x 0 with width 10 and one from x 10 share no pixel. A box may share edges with
// the one it is inside.
struct Box {
    int x, y, w, h;
    bool inside(const Box& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
    bool meets(const Box& o) const {
        return std::min(x + w, o.x + o.w) > std::max(x, o.x) && std::min(y + h, o.y + o.h) > std::max(y, o.y);
    }
};

Box place(const Control& c) {
    Box b{platform::dialog_px_x(c.x), platform::dialog_px_y(c.y), platform::dialog_px_x(c.w),
          platform::dialog_px_y(c.h)};
    if (c.kind == ControlKind::Text) b.h = std::max(b.h, kLineH);  // never lower than a line
    return b;
}

bool is_button(const Control& c) {
    return c.kind == ControlKind::PushButton || c.kind == ControlKind::DefaultButton;
}

// Gives the control's id and the first line of its caption, so that a fault stays on one line;
// without a line break the whole caption is used.
std::string name(const Control& c) {
    std::string s = c.id != 0 ? "control " + std::to_string(c.id) : "text";
    const std::string t = platform::plain(c.text);
    if (!t.empty()) s += " \"" + std::string(fortio::rtrim(t.substr(0, t.find('\r')))) + "\"";
    return s;
}

platform::Raster paint(const platform::Kit& k, const Dialog& d) {
    platform::Raster r(std::max(1, platform::dialog_px_x(d.w)), std::max(1, platform::dialog_px_y(d.h)));
    platform::paint_dialog(k, d, r, 0, 0);
    return r;
}

}  // namespace

std::vector<std::string> layout_faults(const platform::Kit& k, const Dialog& d, platform::Raster& picture) {
    std::vector<std::string> out;
    const std::string id = std::to_string(d.id) + ": ";
    const Box dialog{0, 0, platform::dialog_px_x(d.w), platform::dialog_px_y(d.h)};
    picture = paint(k, d);
    std::vector<const Control*> shown;
    for (const auto& c : d.controls) {
        // Hidden controls take no part in the later checks; only for a button is being hidden
        // itself a fault.
        if (!c.visible) {
            if (is_button(c)) out.push_back(id + "button " + name(c) + " is hidden");
            continue;
        }
        const Box b = place(c);
        if (b.w <= 0 || b.h <= 0)
            out.push_back(id + name(c) + " has no size");
        else if (!b.inside(dialog))
            out.push_back(id + name(c) + " leaves the dialog");
        // A control without a size is kept in the list too, which is why the text check below
        // guards its division by the width.
        shown.push_back(&c);
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Control &a = *shown[i], &b = *shown[j];
            const Box pa = place(a), pb = place(b);
            if (!pa.meets(pb)) continue;
            // A group box excuses only controls that lie wholly inside it; one that crosses its
            // frame is still reported.
            if (a.kind == ControlKind::GroupBox && pb.inside(pa)) continue;
            if (b.kind == ControlKind::GroupBox && pa.inside(pb)) continue;
            out.push_back(id + name(a) + " and " + name(b) + " overlap");
        }
    // Texts wrap at the control's width and must not run out of its
    // height; the caption of a check box or radio button stays on its line.
    for (const Control* c : shown) {
        const Box b = place(*c);
        if (c->kind == ControlKind::Text) {
            int rows = 0;
            for (const auto& l : platform::text_lines(c->text)) {
                const int w = static_cast<int>(fortio::rtrim(l).size()) * kGlyphW + kInset;
                // Rounds up to whole rows: 20 characters need 20 * 6 + 4 = 124 pixels, which is 2
                // rows at width 100. An empty line still counts as one.
                rows += std::max(1, (w + b.w - 1) / std::max(1, b.w));
            }
            // Half a line of shortage is tolerated: 2 rows need 28 pixels, so a height of 21
            // passes and 20 does not.
            if (rows * kLineH > b.h + kLineH / 2) out.push_back(id + name(*c) + " needs more room for its text");
        } else if (c->kind == ControlKind::CheckBox || c->kind == ControlKind::Radio) {
            if (static_cast<int>(fortio::rtrim(platform::plain(c->text)).size()) * kGlyphW + kMark > b.w)
                out.push_back(id + name(*c) + " is narrower than its caption");
        }
    }
    for (const Control* c : shown) {
        if (!is_button(*c)) continue;
        const Box b = place(*c);
        std::string caption = platform::plain(c->text);
        while (!caption.empty() && caption.back() == ' ') caption.pop_back();
        if (static_cast<int>(caption.size()) * kGlyphW + kInset > b.w)
            out.push_back(id + "button " + name(*c) + " is narrower than its caption");
        // The button's pixels as it looks alone: nothing else drawn over it.
        Dialog alone = d;
        // The copy keeps the dialog's size and the button's position, so both pictures can be
        // compared pixel by pixel at the same coordinates.
        alone.controls = {*c};
        const platform::Raster own = paint(k, alone);
        bool same = true;
        // The range is cut to the picture because a button may reach outside the dialog, which has
        // been reported above.
        for (int y = std::max(0, b.y); same && y < std::min(b.y + b.h, picture.height()); ++y)
            for (int x = std::max(0, b.x); same && x < std::min(b.x + b.w, picture.width()); ++x)
                same = picture.at(x, y) == own.at(x, y);
        if (!same) out.push_back(id + "button " + name(*c) + " is painted over");
    }
    return out;
}

class DialogShots::Backend : public platform::ScriptedBackend {
public:
    explicit Backend(std::string name) : name_(std::move(name)) {
        // Without the variable keep_ stays empty: faults are still collected, but no picture is
        // written.
        if (const char* dir = std::getenv("STRATIVA_DIALOG_SHOTS")) keep_ = dir;
    }

    int run_modal(Dialog& d) override {
        take(platform::kit(), d);
        return ScriptedBackend::run_modal(d);
    }
    int message_box(const platform::MessageBox& box) override {
        Dialog d = platform::box_dialog(box);
        d.id = -1;
        platform::fit_box(d);
        take(platform::kit(), d);
        return ScriptedBackend::message_box(box);
    }
    platform::Event wait_event(const platform::Kit& k) override {
        // Modal dialogs are skipped here because run_modal has already taken them. The others are
        // taken again at each wait, so changes made between events are seen too.
        for (int id : k.shown_dialogs())
            if (const Dialog* d = k.dialog(id); d && d->type != platform::ShowType::Modal) take(k, *d);
        return ScriptedBackend::wait_event(k);
    }

    std::vector<std::string> faults;
    std::set<int> seen;

private:
    void take(const platform::Kit& k, const Dialog& d) {
        seen.insert(d.id);
        platform::Raster picture;
        // The same dialog may be taken many times, so a fault is added only if its text is new;
        // the list keeps the order of first appearance.
        for (auto& f : layout_faults(k, platform::as_shown(d), picture))
            if (std::find(faults.begin(), faults.end(), f) == faults.end()) faults.push_back(f);
        if (keep_.empty()) return;
        auto& last = last_[d.id];
        // Compares with the latest picture of this id only, so a dialog that changes from A to B
        // and back to A gives three files, numbered 1 to 3. A width of 0 means that none has been
        // kept yet.
        if (last.width() > 0 && last == picture) return;
        last = picture;
        const std::string path = keep_ + "/" + name_ + "-" + std::to_string(d.id) + "-" +
                                 std::to_string(++count_[d.id]) + ".png";
        std::string error;
        std::filesystem::create_directories(keep_);
        platform::write_png(path, picture.width(), picture.height(), picture.rgb().data(), error);
    }

    std::string name_, keep_;
    std::map<int, platform::Raster> last_;
    std::map<int, int> count_;
};

DialogShots::DialogShots(std::string name) {
    auto b = std::make_unique<Backend>(std::move(name));
    // The pointer must be taken before the move, which leaves b empty and passes ownership to the
    // kit.
    backend_ = b.get();
    platform::kit().set_backend(std::move(b));
}

// Installs a new unattended backend whatever was there before the constructor ran; an earlier
// backend does not come back.
DialogShots::~DialogShots() { platform::kit().set_backend(platform::make_unattended_backend()); }

platform::ScriptedBackend& DialogShots::script() { return *backend_; }

// Returns a copy, so dialogs taken later do not show up in a list fetched earlier.
std::vector<std::string> DialogShots::faults() const { return backend_->faults; }

std::set<int> DialogShots::seen() const { return backend_->seen; }

}  // namespace support
