/*
 * Draws a made-up variogram in a window and lets events change it, as an interactive or scripted
 * trial of the platform kit. WINTEST reads the arguments, chooses the backend and has
 * frame::run_program call run, which builds the window and then loops on wait_event. Event
 * handlers change State, the menu checks or the panel fields and then call draw, which repaints
 * the whole pane from them. Menu checks and panel fields live in the kit rather than in State, so
 * they must be set before the first draw.
 */
#include "wintest.hpp"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/run.hpp"
#include "platform/backends.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/resources.hpp"
#include "platform/window/window.hpp"

namespace wintest {

namespace {

using platform::Event;

constexpr int kShowCounts = 40005;
constexpr int kShowVariance = 40003;

struct State {
    int figure = 1;
    // Packed as in pick, with the first component in bits 16 to 23.
    std::uint32_t curve = 0xC00000;
    bool dragging = false;
    // Start and current end of the drag; the end must be kept so that the next move can erase
    // exactly the line on screen.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<std::pair<float, float>> lines;  // finished drags, as pairs of points
    std::string shots;
    // Number in the next picture's name; it stays 0 for the picture taken before the first event.
    int shot = 0;
};

void draw(State& s) {
    auto& k = platform::kit();
    // Fields are read from the selected dialog, so the caller's selection is kept and put back.
    const int panel = k.current_dialog();
    k.dialog_select(platform::kDlgModelPanel);
    // A range below 1 counts as 1, which keeps h / range from dividing by zero.
    const float nugget = k.get_real(4000), sill = k.get_real(4001), range = std::max(1.0f, k.get_real(5011));
    k.dialog_select(panel);

    k.draw_select_pane();
    k.draw_area(0.01f, 0.01f, 0.99f, 0.99f);
    k.draw_units(0, 0, 1, 1);
    k.line_style(platform::LineStyle::Solid, 0);
    k.draw_xor(false);
    k.draw_colour(0xFFFFFF);
    k.draw_clear();
    k.plot_area(0.15f, 0.12f, 0.9f, 0.9f);
    // The extra 1.15 leaves room for the counts above the points. With nugget 0.2 and sill 1 the
    // top is 1.44, or 1.656 with counts shown.
    const float ymax = (nugget + sill) * (k.menu_checked(kShowCounts) ? 1.15f : 1.0f) * 1.2f;
    // A zero or negative top would give the plot no usable height, so 1 stands in for the scale.
    k.plot_units(0, 0, 100, ymax > 0 ? ymax : 1);
    k.draw_colour(0x000000);
    k.draw_line(0, 0, 100, 0);
    k.draw_line(0, 0, 0, ymax);
    k.text_size(0.01333f, 0.036f);
    k.text_justify(platform::Align::Centre);
    for (int t = 0; t <= 100; t += 20) {
        // Tick lengths and label offsets are fractions of ymax, so they keep their place below the
        // axis whatever the sill. At 1.44 a tick reaches down to -0.0288.
        k.draw_line(static_cast<float>(t), 0, static_cast<float>(t), -ymax * 0.02f);
        k.draw_text(static_cast<float>(t), -ymax * 0.07f, std::to_string(t));
    }
    k.draw_text(50, -ymax * 0.14f, "DISTANCE");
    k.text_direction(90);
    k.draw_text(-8, ymax / 2, "VARIOGRAM");
    k.text_direction(0);

    // The model curve: 500 points, spherical with the nugget.
    std::vector<float> xs(500), ys(500);
    // Steps of 0.2 from 0 to 99.8. With nugget 0.2, sill 1 and range 60, h = 30 gives r = 0.5 and
    // 0.2 + 0.75 - 0.0625 = 0.8875. At r = 1 the formula equals nugget + sill, so the flat part
    // joins without a jump.
    for (int j = 0; j < 500; ++j) {
        const float h = 100.0f * static_cast<float>(j) / 500.0f;
        const float r = h / range;
        xs[static_cast<std::size_t>(j)] = h;
        ys[static_cast<std::size_t>(j)] = h < range ? nugget + sill * (1.5f * r - 0.5f * r * r * r) : nugget + sill;
    }
    k.draw_colour(s.curve);
    k.line_style(platform::LineStyle::Solid, 20);
    k.draw_polyline(xs, ys);
    k.line_style(platform::LineStyle::Solid, 0);

    // Experimental points of the figure, with their pair counts.
    k.draw_colour(0x0000C0);
    for (int i = 1; i <= 9; ++i) {
        const float h = 10.0f * static_cast<float>(i);
        // Holding r at 1 gives nugget + sill beyond the range without a separate case.
        const float r = std::min(1.0f, h / range);
        // A shift of at most 8% of the sill that depends only on point and figure, so a figure
        // looks the same each time it is drawn.
        const float wobble = 0.08f * sill * std::sin(static_cast<float>(i * s.figure));
        const float y = nugget + sill * (1.5f * r - 0.5f * r * r * r) + wobble;
        k.draw_marker(h, y, s.figure % 2 ? platform::Marker::Plus : platform::Marker::Square);
        if (k.menu_checked(kShowCounts)) {
            k.text_direction(90);
            k.text_justify(platform::Align::Left);
            // An invented count: the third point of figure 2 shows 62.
            k.draw_text(h, y + ymax * 0.03f, std::to_string(20 * i + s.figure));
            k.text_direction(0);
            k.text_justify(platform::Align::Centre);
        }
    }
    if (k.menu_checked(kShowVariance)) {
        k.line_style(platform::LineStyle::Dashed, 0);
        k.draw_colour(0x008000);
        k.draw_line(0, nugget + sill, 100, nugget + sill);
        k.line_style(platform::LineStyle::Solid, 0);
    }
    k.draw_colour(0x000000);
    k.text_size(0.0187f, 0.056f);
    k.draw_text(50, ymax * 1.06f, "FIGURE " + std::to_string(s.figure));
    k.draw_colour(0x806000);
    // Points are taken two at a time; testing i + 1 also covers the empty list, where size() - 1
    // would wrap.
    for (std::size_t i = 0; i + 1 < s.lines.size(); i += 2)
        k.draw_line(s.lines[i].first, s.lines[i].second, s.lines[i + 1].first, s.lines[i + 1].second);
    k.status_text("Figure " + std::to_string(s.figure) + "   lines drawn: " + std::to_string(s.lines.size() / 2));
}

// The event flag is false for the opening picture, which keeps number 0. A failed save is only
// noted and the run goes on.
void shoot(State& s, bool event) {
    if (s.shots.empty()) return;
    if (event) ++s.shot;
    std::string error;
    if (!platform::kit().save_window(s.shots + "-" + std::to_string(s.shot) + ".png", error))
        platform::kit().backend().note(error);
}

// The colour picker in a loop of its own; the chosen colour or the old one.
std::uint32_t pick(std::uint32_t old) {
    auto& k = platform::kit();
    // Remembered because loading the picker changes which dialog the field calls act on.
    const int caller = k.current_dialog();
    k.dialog_load(platform::kDlgPickColour);
    k.dialog_title("Select Color for Model Curve");
    // One box is checked from the start, so accepting at once gives colour(1), 0x255B35.
    k.put_checked(9001, true);
    k.put_focus(9001);
    k.dialog_show(100, 20, 9001, platform::ShowType::SemiModeless);
    // Spreads the numbers 1 to 99 over the three components; 10 gives 114, 142, 18, that is
    // 0x728E12.
    auto colour = [](int i) {
        return static_cast<std::uint32_t>(((i * 37) % 256) << 16 | ((i * 91) % 256) << 8 | ((i * 53) % 256));
    };
    for (int i = 1; i <= 99; ++i) {
        // Drawing goes into field 6000 + i, the swatch that belongs to check field 9000 + i. The
        // pane is selected again after the loop, or later drawing would land in the last swatch.
        k.draw_select_field(6000 + i);
        k.draw_colour(colour(i));
        k.draw_clear();
    }
    k.draw_select_pane();
    std::uint32_t chosen = old;
    // Events of other dialogs and other types are dropped here, so menus and the model panel do
    // nothing until the picker closes. A close request ends this loop only, with the old colour
    // kept.
    for (;;) {
        Event e = k.wait_event();
        if (e.type == Event::Type::CloseRequest) break;
        if (e.type != Event::Type::PushButton || e.dialog != platform::kDlgPickColour) continue;
        if (e.value == 2) break;
        if (e.value == 7004) {
            // The boxes are read while the picker is still loaded and selected. If none is checked
            // the old colour stays.
            for (int i = 1; i <= 99; ++i)
                if (k.get_checked(9000 + i)) chosen = colour(i);
            break;
        }
    }
    k.dialog_hide();
    k.dialog_unload();
    k.dialog_select(caller);
    return chosen;
}

// Returns with the dialog still on screen; its buttons arrive later in run's loop, which also
// unloads it.
void grid_dialog() {
    auto& k = platform::kit();
    const int caller = k.current_dialog();
    k.dialog_load(platform::kDlgSchedule);
    k.put_string(1030, "PERIOD 1");
    k.put_cell(2001, 1, 1, "TARGET");
    k.put_cell(2001, 1, 2, "SCHEDULED");
    k.put_cell(2001, 1, 3, "NEEDED");
    k.put_cell(3001, 1, 1, "Stockpile");
    // The last index runs from 10 to 12, with values 1185, 1170, 1155 and 25000, 50000, 75000
    // under the three names.
    for (int p = 1; p <= 3; ++p) {
        k.put_cell(1001, 1, p + 9, "#" + std::to_string(p) + " PHASE " + std::to_string(p));
        k.put_cell_real(1001, 2, p + 9, 1200.0f - 15.0f * static_cast<float>(p), "(F8.1)");
        k.put_cell_real(1001, 3, p + 9, 25000.0f * static_cast<float>(p), "(F10.0)");
    }
    k.put_cell_real(2001, 2, 1, 150000.0f, "(F10.0)");
    k.clear_cell(2001, 2, 2);
    k.dialog_show(340, 60, 1015, platform::ShowType::Modeless);
    k.dialog_select(caller);
}

void run(State& s) {
    auto& k = platform::kit();
    const frame::Run& r = frame::run();
    k.window_resize(r.IX + 1, r.IY + 1, 1000, 600);
    k.window_title("Window Test");
    k.window_menu(platform::kMenuFitting);
    k.window_toolbar({{40004, "Grid"}, {40008, "Save"}});
    k.window_status_bar(true);
    k.menu_check(kShowCounts, true);
    k.dialog_load(platform::kDlgModelPanel);
    k.window_split(platform::kDlgModelPanel, 330);
    k.put_checked(1021, true);
    k.put_checked(1090, true);
    k.put_checked(6001, true);
    // The first draw takes the curve from these three fields, so they are filled before it.
    k.put_real(4000, 0.2f, "(F10.3)");
    k.put_real(4001, 1.0f, "(F10.3)");
    k.put_real(5011, 60.0f, "(F10.2)");
    k.put_real_range(4000, 0, 10);
    // Asks for the event types that the loop needs for redrawing on a field change and for
    // dragging.
    k.deliver(Event::Type::FieldChanged, true);
    k.deliver(Event::Type::MouseUp, true);
    k.deliver(Event::Type::MouseMove, true);
    draw(s);
    k.process_messages();
    shoot(s, false);
    for (;;) {
        Event e = k.wait_event();
        // Menu, push button and mouse release events leave counted set and so get a numbered
        // picture; the other types clear it.
        bool end = false, counted = true;
        switch (e.type) {
            case Event::Type::Menu:
                switch (e.value) {
                    case kShowCounts:
                    case kShowVariance:
                        k.menu_check(e.value, !k.menu_checked(e.value));
                        draw(s);
                        break;
                    case 40004: grid_dialog(); break;
                    case 40006: end = true; break;
                    case 40007: k.print_view(); break;
                    case 40008: {
                        auto name = k.choose_save_file("Windows PNG File (*.PNG)|*.PNG|Windows Bitmap File (*.BMP)|*.BMP|",
                                                       "Select Graphic Output File",
                                                       "FIGURE " + std::to_string(s.figure) + ".PNG");
                        std::string error;
                        // No name means the selector was left without a choice, and nothing is
                        // written.
                        if (name && !k.save_view(*name, error)) platform::ERRBOX(error);
                        break;
                    }
                    default: break;
                }
                break;
            case Event::Type::PushButton:
                // The grid's buttons are dealt with first and never reach the tests below, where
                // its value 2 would end the whole run.
                if (e.dialog == platform::kDlgSchedule) {
                    if (e.value == 2) {
                        k.dialog_select(platform::kDlgSchedule);
                        k.dialog_hide();
                        k.dialog_unload();
                        k.dialog_select(platform::kDlgModelPanel);
                    }
                    break;
                }
                if (e.value == 2 || e.value == 1) end = true;
                if (e.value == 1003 || e.value == 1004) {
                    // The figure stops at 1 going down, though the pane is still redrawn and a
                    // picture counted.
                    s.figure = std::max(1, s.figure + (e.value == 1003 ? 1 : -1));
                    draw(s);
                }
                if (e.value == 1009) {
                    s.curve = pick(s.curve);
                    draw(s);
                }
                break;
            case Event::Type::CloseRequest: end = true; break;
            case Event::Type::MouseDown:
                if (e.value == 1) {
                    s.dragging = true;
                    s.x0 = s.x1 = e.x;
                    s.y0 = s.y1 = e.y;
                }
                counted = false;
                break;
            case Event::Type::MouseMove:
                counted = false;
                if (!s.dragging) break;
                k.draw_select_pane();
                // Exclusive-or with the same colour twice restores the pixels, so the old line is
                // erased without redrawing the graph.
                k.draw_colour(0xFFFFFF);
                k.draw_xor(true);
                k.draw_line(s.x0, s.y0, s.x1, s.y1);  // the old rubber line off
                s.x1 = e.x, s.y1 = e.y;
                k.draw_line(s.x0, s.y0, s.x1, s.y1);
                k.draw_xor(false);
                break;
            case Event::Type::MouseUp:
                // A release without a recorded press adds no line.
                if (!s.dragging) break;
                s.dragging = false;
                s.lines.push_back({s.x0, s.y0});
                // The end comes from the release itself, which may lie beyond the last move. The
                // redraw then clears the rubber line and paints the finished one.
                s.lines.push_back({e.x, e.y});
                draw(s);
                break;
            case Event::Type::FieldChanged:
                counted = false;
                // Only the nugget redraws at once; changes to sill and range show at the next draw
                // for another reason.
                if (e.value == 4000) draw(s);
                break;
            case Event::Type::Resize:
            case Event::Type::Expose:
                counted = false;
                draw(s);
                break;
            default: counted = false; break;
        }
        // Leaving before shoot means the event that ends the run gets no picture.
        if (end) break;
        k.process_messages();
        if (counted) shoot(s, true);
    }
}

}  // namespace

int WINTEST(int argc, char** argv) {
    State s;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Matches only at the start of the argument, and 7 is the length of the prefix. A repeated
        // argument replaces the earlier one.
        if (a.rfind("SCRIPT=", 0) == 0) script = a.substr(7);
        if (a.rfind("SHOT=", 0) == 0) s.shots = a.substr(5);
    }
    if (!script.empty()) {
        std::ifstream in(script, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto b = std::make_unique<platform::ScriptedBackend>();
        std::string error;
        // The stream state tells a file that could not be opened from a script that was refused,
        // and the message follows it. Both return 2 before the frame is started.
        if (!in || !b->load_script(text.str(), error)) {
            std::fprintf(stderr, "wintest: %s: %s\n", script.c_str(), in ? error.c_str() : "cannot read");
            return 2;
        }
        // Ownership moves to the kit on the next line; this plain pointer is kept to print the
        // transcript after the run, so the backend must stay in place until then.
        auto* sb = b.get();
        platform::kit().set_backend(std::move(b));
        frame::ProgramInfo info{"WINTEST"};
        info.log_start = false;
        const int rc = frame::run_program(argc, argv, info, [&](frame::Run&) { run(s); });
        std::printf("%s", sb->text().c_str());
        return rc;
    }
    frame::ProgramInfo info{"WINTEST"};
    info.log_start = false;
    info.window_backend = platform::window::make_window_backend;
    return frame::run_program(argc, argv, info, [&](frame::Run&) { run(s); });
}

}  // namespace wintest
