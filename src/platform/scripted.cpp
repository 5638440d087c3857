/*
 * Stands in for a user and a display: events and answers come from queues filled in advance, and
 * what happens is written to lines_ as text that can be searched afterwards. load_script turns a
 * text into steps, and wait_event plays them in order, handing events to the caller and dealing
 * with file answers and pictures itself. Modal dialogs and message boxes draw on one shared queue
 * of answers, while the save and open choosers have a queue each. Button presses for peek_event
 * wait in a further queue that wait_event does not touch. Answers must be queued before the call
 * that uses them, otherwise a default or a cancel is given.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/backends.hpp"
#include "platform/image_files.hpp"
#include "platform/window_image.hpp"

namespace platform {

namespace {

// These names become part of the log lines, so changing one changes what contains and count will
// find. The last return serves a value outside the enumeration.
const char* type_name(ShowType t) {
    switch (t) {
        case ShowType::Modal: return "modal";
        case ShowType::Modeless: return "modeless";
        case ShowType::SemiModeless: return "semi-modeless";
    }
    return "?";
}

const char* buttons_name(Buttons b) {
    switch (b) {
        case Buttons::OK: return "OK";
        case Buttons::OKCancel: return "OKCancel";
        case Buttons::YesNo: return "YesNo";
        case Buttons::YesNoCancel: return "YesNoCancel";
        case Buttons::RetryCancel: return "RetryCancel";
    }
    return "?";
}

// Each name brings its own leading blank because message_box appends it straight after the
// buttons: "OK stop", or just "OK" without an icon.
const char* icon_name(Icon i) {
    switch (i) {
        case Icon::None: return "";
        case Icon::Information: return " information";
        case Icon::Exclamation: return " exclamation";
        case Icon::Question: return " question";
        case Icon::Stop: return " stop";
    }
    return "";
}

// The names follow the words of load_script, except that focus, check, select, cell and cellcheck
// steps are all logged as "field".
const char* event_name(Event::Type t) {
    switch (t) {
        case Event::Type::Menu: return "menu";
        case Event::Type::PushButton: return "button";
        case Event::Type::MouseDown: return "press";
        case Event::Type::MouseUp: return "release";
        case Event::Type::MouseMove: return "move";
        case Event::Type::Expose: return "expose";
        case Event::Type::Resize: return "resize";
        case Event::Type::CloseRequest: return "close";
        case Event::Type::FieldChanged: return "field";
        case Event::Type::Move: return "moveto";
        case Event::Type::KeyDown: return "key";
        case Event::Type::MouseWheel: return "wheel";
    }
    return "?";
}

// The rest of a line after its first blanks, without surrounding quotes.
std::string rest_text(std::istringstream& in) {
    std::string t;
    std::getline(in, t);
    const std::size_t a = t.find_first_not_of(' ');
    t = a == std::string::npos ? std::string() : t.substr(a);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
    // Trimming comes before the quotes are removed, so blanks inside them survive, and a quoted
    // empty text comes out empty.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return t;
}

// "shift+alt+F1", "Up", "PageDown", "S": the key and its modifiers.
bool parse_key(std::string word, Event& e) {
    e.modifiers = 0;
    for (;;) {
        const std::size_t plus = word.find('+');
        // A plus sign at the very end is not a separator, so the loop ends and the key tests below
        // refuse it.
        if (plus == std::string::npos || plus + 1 == word.size()) break;
        std::string mod = word.substr(0, plus);
        std::transform(mod.begin(), mod.end(), mod.begin(), [](unsigned char c) { return std::tolower(c); });
        if (mod == "shift") e.modifiers |= kShift;
        else if (mod == "ctrl") e.modifiers |= kCtrl;
        else if (mod == "alt") e.modifiers |= kAlt;
        else return false;
        word = word.substr(plus + 1);
    }
    static const std::pair<const char*, int> named[] = {{"Up", kKeyUp},         {"Down", kKeyDown},
                                                         {"Left", kKeyLeft},     {"Right", kKeyRight},
                                                         {"PageUp", kKeyPageUp}, {"PageDown", kKeyPageDown}};
    for (const auto& [name, code] : named)
        if (word == name) {
            e.value = code;
            return true;
        }
    // A lone "F" is too short for this branch and is taken as a letter below. "F12" gives kKeyF1 +
    // 11, which relies on the function key codes being consecutive; "F13" is refused.
    if (word.size() >= 2 && word.size() <= 3 && word[0] == 'F' && std::isdigit(static_cast<unsigned char>(word[1]))) {
        const int n = std::atoi(word.c_str() + 1);
        if (n < 1 || n > 12) return false;
        e.value = kKeyF1 + n - 1;
        return true;
    }
    if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
        // "s" and "S" give the same code, and neither sets kShift; the script has to say
        // "shift+S".
        e.value = std::toupper(static_cast<unsigned char>(word[0]));
        return true;
    }
    return false;
}

}  // namespace

// Goes behind the steps already waiting, including those of a loaded script.
void ScriptedBackend::queue(Event e) {
    Step s;
    s.event = std::move(e);
    steps_.push_back(std::move(s));
}

void ScriptedBackend::answer_save(std::optional<std::string> name) { saves_.push_back(std::move(name)); }

void ScriptedBackend::answer_open(std::optional<std::string> name) { opens_.push_back(std::move(name)); }

// Reads one step per line into a local list. On failure it returns false with the line number and
// the word in error, and steps_ keeps what it had.
bool ScriptedBackend::load_script(std::string_view text, std::string& error) {
    std::istringstream all{std::string(text)};
    std::string line;
    int number = 0;
    std::deque<Step> steps;
    while (std::getline(all, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the text.
        ++number;
        // A # starts a comment only if no quote stands before it: in field 3 "a # b" the whole
        // text is kept. With no quote in the line, find gives npos, which is greater than any
        // position.
        if (const std::size_t hash = line.find('#'); hash != std::string::npos && line.find('"') > hash)
            line.resize(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        Step st;
        Event& e = st.event;
        bool ok = true;
        auto mouse = [&](Event::Type t, bool button) {
            e.type = t;
            ok = static_cast<bool>(in >> e.x >> e.y);
            e.value = 1;
            // The button is optional: "press 10 20" gives 1, "press 10 20 3" gives 3, and 2 is
            // refused. The value is set again because a failed read may have overwritten it.
            if (button && ok && !(in >> e.value)) e.value = 1;
            if (e.value != 1 && e.value != 3) ok = false;
        };
        // The edit is created even when the number could not be read, so the returned reference is
        // valid; callers test ok before reading further.
        auto edited = [&]() -> Event::Edit& {
            e.type = Event::Type::FieldChanged;
            ok = static_cast<bool>(in >> e.value);
            e.edit.emplace();
            return *e.edit;
        };
        if (word == "menu") {
            e.type = Event::Type::Menu;
            ok = static_cast<bool>(in >> e.value);
        } else if (word == "button") {
            e.type = Event::Type::PushButton;
            ok = static_cast<bool>(in >> e.value);
        } else if (word == "focus") {
            // The user moved the input focus to field N.
            e.type = Event::Type::FieldChanged;
            ok = static_cast<bool>(in >> e.entered);
        } else if (word == "close") {
            e.type = Event::Type::CloseRequest;
        } else if (word == "expose") {
            e.type = Event::Type::Expose;
        } else if (word == "press") {
            mouse(Event::Type::MouseDown, true);
        } else if (word == "release") {
            mouse(Event::Type::MouseUp, true);
        } else if (word == "move") {
            mouse(Event::Type::MouseMove, false);
        } else if (word == "key") {
            e.type = Event::Type::KeyDown;
            std::string name;
            ok = static_cast<bool>(in >> name) && parse_key(name, e);
        } else if (word == "wheel") {
            e.type = Event::Type::MouseWheel;
            ok = static_cast<bool>(in >> e.value) && (e.value == 1 || e.value == -1);
        } else if (word == "resize") {
            e.type = Event::Type::Resize;
            ok = static_cast<bool>(in >> e.width >> e.height) && e.width > 0 && e.height > 0;
        } else if (word == "moveto") {
            e.type = Event::Type::Move;
            ok = static_cast<bool>(in >> e.left >> e.top);
        } else if (word == "field") {
            Event::Edit& ed = edited();
            // Empty text is accepted here, so a step can clear a field, whereas saveas, openas and
            // shot insist on a name.
            if (ok) ed.text = rest_text(in);
        } else if (word == "check") {
            Event::Edit& ed = edited();
            ok = ok && static_cast<bool>(in >> ed.checked) && (ed.checked == 0 || ed.checked == 1);
        } else if (word == "select") {
            Event::Edit& ed = edited();
            ok = ok && static_cast<bool>(in >> ed.selected) && ed.selected >= 0;
        } else if (word == "cell" || word == "cellcheck") {
            Event::Edit& ed = edited();
            // The column comes before the row, after the number of the control.
            ok = ok && static_cast<bool>(in >> ed.column >> ed.row);
            if (ok && word == "cell") ed.text = rest_text(in);
            if (ok && word == "cellcheck")
                ok = static_cast<bool>(in >> ed.checked) && (ed.checked == 0 || ed.checked == 1);
        } else if (word == "saveas") {
            st.kind = Step::Kind::Save;
            st.save = rest_text(in);
            ok = !st.save->empty();
        } else if (word == "cancelsave") {
            // No name is stored, and the missing name is what reaches the chooser as a cancel.
            st.kind = Step::Kind::Save;
        } else if (word == "openas") {
            // Open steps carry their name in save as well; the kind decides which queue it goes
            // to.
            st.kind = Step::Kind::Open;
            st.save = rest_text(in);
            ok = !st.save->empty();
        } else if (word == "cancelopen") {
            st.kind = Step::Kind::Open;
        } else if (word == "shot") {
            st.kind = Step::Kind::Shot;
            st.path = rest_text(in);
            ok = !st.path.empty();
        } else {
            error = "line " + std::to_string(number) + ": unknown step \"" + word + "\"";
            return false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": malformed \"" + word + "\" step";
            return false;
        }
        steps.push_back(std::move(st));
    }
    // Appended only once the whole text has parsed, so several scripts can be loaded one after
    // another and play in that order.
    for (auto& st : steps) steps_.push_back(std::move(st));
    return true;
}

// Plays steps until one is an event and returns it. An answer has to stand before the event that
// brings up its chooser: with saveas and then menu, the name is queued before the menu event is
// returned. The other way round, the chooser would run first and, with nothing else queued, be
// cancelled.
Event ScriptedBackend::wait_event(const Kit& k) {
    while (!steps_.empty()) {
        Step st = std::move(steps_.front());
        steps_.pop_front();
        if (st.kind == Step::Kind::Save) {
            saves_.push_back(std::move(st.save));
            continue;
        }
        if (st.kind == Step::Kind::Open) {
            opens_.push_back(std::move(st.save));
            continue;
        }
        if (st.kind == Step::Kind::Shot) {
            // The picture is taken when the caller comes back for its next event, so it shows the
            // result of handling the previous one. A failed write is only logged and the script
            // goes on.
            const Raster img = window_image(k);
            const auto rgb = img.rgb();
            std::string error;
            if (write_png(st.path, img.width(), img.height(), rgb.data(), error))
                lines_.push_back("shot " + st.path);
            else
                lines_.push_back("shot failed: " + error);
            continue;
        }
        Event e = std::move(st.event);
        // Script lines have no place for a dialog number, so button and field events go to the
        // dialog that is current when they are played, not when they were loaded.
        if (e.dialog == 0 && (e.type == Event::Type::PushButton || e.type == Event::Type::FieldChanged))
            e.dialog = k.current_dialog();
        lines_.push_back(std::string("event ") + event_name(e.type) + " " + std::to_string(e.value));
        return e;
    }
    // Once the steps run out, every further call returns a close request instead of blocking, so a
    // loop that ends on closing comes to an end.
    lines_.push_back("wait: no more events");
    return Event{Event::Type::CloseRequest, 0, 0};
}

// Counts event steps only, since wait_event uses up the others without returning them. With just a
// shot left this is false, though the next wait_event still takes it.
bool ScriptedBackend::event_pending() {
    return std::any_of(steps_.begin(), steps_.end(), [](const Step& s) { return s.kind == Step::Kind::Event; });
}

namespace {

// An empty queue and a queued cancel give the same result, and the log shows "cancel" for both.
std::optional<std::string> take_answer(std::deque<std::optional<std::string>>& queue) {
    std::optional<std::string> name;
    if (!queue.empty()) {
        name = std::move(queue.front());
        queue.pop_front();
    }
    return name;
}

}  // namespace

std::optional<std::string> ScriptedBackend::choose_save_file(const std::string& filter, const std::string& title,
                                                             const std::string& suggested) {
    std::optional<std::string> name = take_answer(saves_);
    lines_.push_back("save \"" + title + "\" " + suggested + " -> " + (name ? *name : std::string("cancel")) +
                     " filter " + filter);
    return name;
}

std::optional<std::string> ScriptedBackend::choose_open_file(const std::string& filter, const std::string& title,
                                                             const std::string& start) {
    std::optional<std::string> name = take_answer(opens_);
    lines_.push_back("open \"" + title + "\" " + start + " -> " + (name ? *name : std::string("cancel")) +
                     " filter " + filter);
    return name;
}

void ScriptedBackend::answer(int button) {
    // Wrapped as a responder that ignores the dialog, so fixed buttons and functions share one
    // queue and keep their order.
    answers_.push_back([button](Dialog&) { return button; });
}

void ScriptedBackend::answer(Responder r) { answers_.push_back(std::move(r)); }

// The event is held back for after_peeks calls of peek_event: with 2, the first two find nothing
// and the third gets it.
void ScriptedBackend::press(int button, int after_peeks) {
    events_.push_back({Event{Event::Type::PushButton, 0, button}, after_peeks});
}

std::string ScriptedBackend::text() const {
    std::string s;
    for (const auto& l : lines_) {
        s += l;
        s += '\n';
    }
    return s;
}

bool ScriptedBackend::contains(std::string_view part) const { return count(part) > 0; }

// Counts the lines that contain the text, not its occurrences: a line holding it twice counts
// once, and an empty text matches every line.
int ScriptedBackend::count(std::string_view part) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

void ScriptedBackend::window_opened(const MainWindow& w) {
    lines_.push_back("window " + std::to_string(w.x) + "," + std::to_string(w.y) + " " + std::to_string(w.w) + "x" +
                     std::to_string(w.h) + " flags " + std::to_string(w.flags) + (w.hidden ? " hidden" : ""));
}

int ScriptedBackend::run_modal(Dialog& d) {
    // Composed before the responder runs, so it shows the dialog as it was opened, without the
    // responder's changes. It is logged afterwards with the button, behind any lines added in the
    // meantime.
    std::string line = "modal " + std::to_string(d.id) + " \"" + d.caption + "\" at " + std::to_string(d.x) + "," +
                       std::to_string(d.y) + " focus " + std::to_string(d.focus) + ": " + dialog_text(d);
    int b;
    bool dflt = answers_.empty();
    // The flag is taken before the queue is popped, so using up the last answer is not logged as a
    // default.
    if (dflt) {
        b = default_button(d);
    } else {
        Responder r = std::move(answers_.front());
        answers_.pop_front();
        b = r(d);
    }
    lines_.push_back(line + " -> " + std::to_string(b) + (dflt ? " (default)" : ""));
    return b;
}

int ScriptedBackend::message_box(const MessageBox& box) {
    std::string line = "box \"" + box.title + "\" " + buttons_name(box.buttons) + icon_name(box.icon) +
                       " default " + std::to_string(box.default_button) + ": " + box.message;
    int b;
    bool dflt = answers_.empty();
    if (dflt) {
        b = default_button(box_dialog(box));
    } else {
        Responder r = std::move(answers_.front());
        answers_.pop_front();
        // Responders expect a Dialog, so the box is passed as a small one with the title as
        // caption and the message as its single control. Changes made to it are dropped.
        Dialog d;
        Control c;
        c.text = box.message;
        d.controls.push_back(c);
        d.caption = box.title;
        b = r(d);
    }
    lines_.push_back(line + " -> " + std::to_string(b) + (dflt ? " (default)" : ""));
    return b;
}

void ScriptedBackend::dialog_shown(const Dialog& d) {
    lines_.push_back("show " + std::to_string(d.id) + " " + type_name(d.type) + " \"" + d.caption + "\"");
}

void ScriptedBackend::dialog_changed(const Dialog& d, int control) {
    // Control 0 stands for the dialog's own caption; changes to other controls leave no line.
    if (control == 0) lines_.push_back("title " + std::to_string(d.id) + " \"" + d.caption + "\"");
}

void ScriptedBackend::dialog_hidden(const Dialog& d) { lines_.push_back("hide " + std::to_string(d.id)); }

// Only the front entry counts down, so each wait starts after the previous event is delivered.
// With waits of 2 and then 1, the events arrive at the third and fifth call. Nothing is logged
// here.
std::optional<Event> ScriptedBackend::peek_event() {
    if (events_.empty()) return std::nullopt;
    Pending& p = events_.front();
    if (p.after > 0) {
        --p.after;
        return std::nullopt;
    }
    // Copied before the pop, which destroys the entry p refers to.
    Event e = p.event;
    events_.pop_front();
    return e;
}

void ScriptedBackend::beep() { lines_.push_back("beep"); }

void ScriptedBackend::window_filled(const MainWindow& w) {
    char buf[16];
    // Masked to 24 bits, so there are always six digits and the buffer suffices: 255 is logged as
    // "fill 0000FF".
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(w.colour & 0xFFFFFF));
    lines_.push_back(std::string("fill ") + buf);
}

void ScriptedBackend::show_help(const std::string& path) { lines_.push_back("help " + path); }

// Puts the caller's own marks among the logged lines, which shows what happened before and after
// them.
void ScriptedBackend::note(std::string_view line) { lines_.push_back("note " + std::string(line)); }

}  // namespace platform
