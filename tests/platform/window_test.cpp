// The kit's window, controls, events and drawing on the headless backend,
// and the raster under them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/backends.hpp"
#include "platform/image_files.hpp"
#include "platform/kit.hpp"
#include "platform/raster.hpp"
#include "platform/resources.hpp"
#include "support/scratch_dir.hpp"

namespace {

using platform::Event;
using platform::PixelPoint;
using platform::Raster;

// Tests the raster by itself, then the kit's drawing, controls, window and output files without a
// screen. headless() clears the shared kit, gives it a new ScriptedBackend and returns a reference
// to it; the kit owns the object, so the reference ends when the backend is next replaced. A test
// opens its window or loads its dialog, feeds script steps to the backend, and lets wait_event
// turn them into events and record changes. It then reads pixels from the pane or values from the
// dialog record.
platform::ScriptedBackend& headless() {
    auto& k = platform::kit();
    k.reset();
    auto b = std::make_unique<platform::ScriptedBackend>();
    auto* p = b.get();
    k.set_backend(std::move(b));
    return *p;
}

// A picture with something on it, so exclusive-or has to restore content.
Raster busy() {
    Raster r(60, 40, 0xFFFFFF);
    r.colour = 0x336699;
    r.fill_rect(5, 5, 30, 20);
    r.colour = 0x000000;
    r.line({0, 39}, {59, 0});
    return r;
}

TEST(Raster, ExclusiveOrTwiceRestoresThePicture) {
    struct Case {
        const char* name;
        std::function<void(Raster&)> draw;
    };
    const Case cases[] = {
        {"thin line", [](Raster& r) { r.line({2, 3}, {57, 31}); }},
        {"thick dashed line",
         [](Raster& r) {
             // Thickness and style stay set on the raster after the call, so the second drawing
             // starts from the same settings.
             r.thickness = 4, r.style = platform::LineStyle::DashDot;
             r.line({1, 1}, {50, 38});
         }},
        {"self-crossing polyline", [](Raster& r) { r.polyline({{5, 5}, {50, 30}, {50, 5}, {5, 30}, {5, 5}}); }},
        {"thick frame",
         [](Raster& r) {
             r.thickness = 3;
             r.frame({4, 4}, {40, 30});
         }},
        {"markers",
         [](Raster& r) {
             // The five marker kinds are numbered 1 to 5 and stand at x = 10, 20 and so on up to
             // 50.
             for (int m = 1; m <= 5; ++m) r.marker({10.0 * m, 20}, static_cast<platform::Marker>(m), 9);
         }},
        {"turned text", [](Raster& r) { r.text({10, 30}, "XOR 12", 7, 9, 33, 1); }},
        {"rectangle", [](Raster& r) { r.fill_rect(-5, 10, 70, 12); }},
    };
    for (const auto& c : cases) {
        Raster r = busy();
        const Raster before = r;
        r.xor_mode = true;
        // White flips every colour bit: 0x336699 becomes 0xCC9966, and the second drawing turns it
        // back. This works only if both drawings touch the same pixels.
        r.colour = 0xFFFFFF;
        c.draw(r);
        // Without this check, a shape that draws nothing would pass the comparison below.
        EXPECT_FALSE(r == before) << c.name << " drew nothing";
        r.xor_mode = true;
        r.colour = 0xFFFFFF;
        c.draw(r);
        // The drawing settings of the two rasters differ by now, so this equality rests on the
        // picture alone.
        EXPECT_TRUE(r == before) << c.name;
    }
}

TEST(Raster, PixelsOfLinesRectanglesAndGlyphs) {
    Raster r(20, 12, 0xFFFFFF);
    r.colour = 0xFF0000;
    // Coordinates ending in .5 are pixel centres, so 2.5 to 9.5 covers pixels 2 to 9, both ends
    // included, and leaves 1 and 10 white.
    r.line({2.5, 3.5}, {9.5, 3.5});
    EXPECT_EQ(r.at(2, 3), 0xFF0000u);
    EXPECT_EQ(r.at(9, 3), 0xFF0000u);
    EXPECT_EQ(r.at(10, 3), 0xFFFFFFu);
    EXPECT_EQ(r.at(1, 3), 0xFFFFFFu);
    r.colour = 0x00FF00;
    r.fill_rect(18, 10, 40, 40);  // clipped to the picture
    EXPECT_EQ(r.at(19, 11), 0x00FF00u);
    EXPECT_EQ(r.at(17, 11), 0xFFFFFFu);
    // "T" at one picture pixel per glyph pixel: the top row full, then the stem.
    Raster t(12, 10, 0xFFFFFF);
    t.colour = 0;
    // The position is the left end of the baseline. A height of 7 above y = 8 fills rows 1 to 7,
    // and row 8 stays empty.
    t.text({1, 8}, "T", 6, 7, 0, 0);
    for (int x = 1; x <= 5; ++x) EXPECT_EQ(t.at(x, 1), 0u) << x;
    for (int y = 2; y <= 7; ++y) {
        EXPECT_EQ(t.at(3, y), 0u) << y;
        EXPECT_EQ(t.at(2, y), 0xFFFFFFu) << y;
    }
    EXPECT_EQ(t.at(3, 8), 0xFFFFFFu);
}

TEST(KitDrawing, UnitsAreaAndMousePositions) {
    auto& sb = headless();
    auto& k = platform::kit();
    k.window_open(0, 0, 200, 100, 0);
    EXPECT_EQ(k.pane().width(), 200);
    k.draw_select_pane();
    k.draw_units(0, 0, 20, 10);  // 10 pixels a unit
    k.draw_colour(0x0000FF);
    // The last two numbers are the opposite corner, not a size. Units grow upward, so y from 1 to
    // 2 lies 10 to 20 pixels above the bottom of the 100-pixel pane.
    k.draw_rect(1, 1, 2, 2, true);  // pixels 10..19, rows 80..89
    EXPECT_EQ(k.pane().at(10, 89), 0x0000FFu);
    EXPECT_EQ(k.pane().at(19, 80), 0x0000FFu);
    EXPECT_EQ(k.pane().at(20, 85), 0xFFFFFFu);
    EXPECT_EQ(k.pane().at(15, 79), 0xFFFFFFu);

    // Plot units on part of the area.
    k.plot_area(0.5f, 0.5f, 1.0f, 1.0f);
    k.plot_units(0, 0, 100, 100);
    float fx = 0, fy = 0;
    k.units_to_area(100, 0, fx, fy);
    EXPECT_FLOAT_EQ(fx, 1.0f);
    EXPECT_FLOAT_EQ(fy, 0.5f);
    k.units_to_area(50, 50, fx, fy);
    EXPECT_FLOAT_EQ(fx, 0.75f);

    // Mouse positions arrive in the pane's units; moves and releases only
    // once asked for.
    k.draw_units(0, 0, 20, 10);
    std::string error;
    ASSERT_TRUE(sb.load_script("move 5 5\npress 49 89\nrelease 49 89 3\nmove 100 50\n", error)) << error;
    Event e = k.wait_event();
    EXPECT_EQ(e.type, Event::Type::MouseDown);
    // Positions are taken at pixel centres: (49 + 0.5) / 10 = 4.95, and from the bottom (100 -
    // 89.5) / 10 = 1.05.
    EXPECT_FLOAT_EQ(e.x, 4.95f);
    EXPECT_FLOAT_EQ(e.y, 1.05f);
    EXPECT_EQ(e.value, 1);
    // This must come before the next wait, or the release step would be dropped like the first
    // move.
    k.deliver(Event::Type::MouseUp, true);
    e = k.wait_event();
    EXPECT_EQ(e.type, Event::Type::MouseUp);
    EXPECT_EQ(e.value, 3);
    EXPECT_EQ(k.wait_event().type, Event::Type::CloseRequest);  // the last move is not asked for
    EXPECT_TRUE(sb.contains("wait: no more events"));
}

TEST(KitDrawing, BitmapFieldsAndPaletteColours) {
    headless();
    auto& k = platform::kit();
    k.window_open(0, 0, 100, 100, 0);
    k.dialog_load(platform::kDlgPickColour);
    k.draw_select_field(6005);
    k.draw_area(0, 0, 1, 1);
    k.draw_units(0, 0, 1, 1);
    // With the model off, draw_colour_n takes a palette index; with it on, the number is the
    // colour itself.
    k.colour_model(false);
    k.define_palette(5, 10, 20, 30);
    k.draw_colour_n(5);
    k.draw_clear();
    const Raster* f = k.field_image(platform::kDlgPickColour, 6005);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width(), platform::dialog_px_x(22));
    EXPECT_EQ(f->at(0, 0), 0x0A141Eu);
    EXPECT_EQ(k.pane().at(50, 50), 0xFFFFFFu);  // the pane is untouched
    k.colour_model(true);
    // The number holds red in its lowest byte, while the raster keeps red in the highest, so 10,
    // 20, 30 arrives as 0x0A141E.
    k.draw_colour_n(10 + 256 * 20 + 65536 * 30);
    EXPECT_EQ(k.canvas().colour, 0x0A141Eu);
    k.draw_select_field(7003);  // a text, not a bitmap field
    EXPECT_EQ(k.last_error(), platform::kErrNoControl);
    k.colour_model(true);
}

TEST(KitControls, RealFieldsGridsAndRadioGroups) {
    auto& sb = headless();
    auto& k = platform::kit();
    k.dialog_load(platform::kDlgModelPanel);
    k.put_real(4000, 0.123456f, "(F10.3)");
    EXPECT_EQ(k.get_string(4000), "0.123");
    // 12345678.0 needs ten characters and F6.1 has six, so the field is filled with stars, as
    // Fortran does.
    k.put_real(4001, 12345678.0f, "(F6.1)");
    EXPECT_EQ(k.get_string(4001), "******");
    k.put_real_range(4000, 0, 2);
    struct Typed {
        // Numbers are held to 0 to 2, so 7 reads as 2 and -1 as 0. Text that is no number gives
        // back the value from put_real in full, 0.123456 and not the 0.123 that was shown.
        const char* text;
        float value;
    } typed[] = {{"1.5", 1.5f}, {"7", 2.0f}, {"-1", 0.0f}, {"abc", 0.123456f}, {"", 0.123456f}};
    for (const auto& t : typed) {
        k.put_string(4000, t.text);
        EXPECT_FLOAT_EQ(k.get_real(4000), t.value) << t.text;
    }
    // Two radio groups: a choice in one leaves the other alone.
    k.put_checked(1091, true);
    k.put_checked(6002, true);
    k.put_checked(1092, true);
    EXPECT_FALSE(k.get_checked(1091));
    EXPECT_TRUE(k.get_checked(1092));
    EXPECT_TRUE(k.get_checked(6002));

    k.dialog_load(platform::kDlgSchedule);
    k.put_cell(2001, 1, 1, "TARGET");
    k.put_cell_real(2001, 2, 1, 1500.0f, "(F10.0)");
    EXPECT_EQ(k.get_cell(2001, 2, 1), "1500.");
    k.clear_cell(2001, 2, 1);
    EXPECT_EQ(k.get_cell(2001, 2, 1), "");
    k.put_cell(2001, 99, 1, "outside");
    EXPECT_EQ(k.last_error(), platform::kErrNoControl);
    // With 3 columns and 2 rows, the cell (3, 2) used below is the last corner of the grid.
    k.put_grid_size(3001, 3, 2);
    k.put_cell_checked(3001, 3, 2, true);
    EXPECT_TRUE(k.get_cell_checked(3001, 3, 2));

    // What the user typed reaches the record even when field changes are
    // not delivered; the button after it is.
    std::string error;
    ASSERT_TRUE(sb.load_script("field 1015 \"1 A 2000\"\ncellcheck 3001 3 2 0\nbutton 1016\n", error)) << error;
    // One wait goes through all three steps: the two edits are stored without being reported, and
    // the button is the first event to come back.
    Event e = k.wait_event();
    EXPECT_EQ(e.type, Event::Type::PushButton);
    EXPECT_EQ(e.dialog, platform::kDlgSchedule);
    EXPECT_EQ(k.get_string(1015), "1 A 2000");
    EXPECT_FALSE(k.get_cell_checked(3001, 3, 2));
}

TEST(KitWindow, MenuChecksSplitResizeAndScriptErrors) {
    auto& sb = headless();
    auto& k = platform::kit();
    k.window_open(0, 0, 1000, 600, 0);
    k.window_menu(platform::kMenuFitting);
    k.window_status_bar(true);
    k.menu_check(40005, true);
    EXPECT_TRUE(k.menu_checked(40005));
    k.menu_check(40005, false);
    EXPECT_FALSE(k.menu_checked(40005));
    k.dialog_load(platform::kDlgModelPanel);
    // The panel takes 330 of the 1000 pixels and keeps them on a resize, so the pane goes from 670
    // to 800 - 330 = 470.
    k.window_split(platform::kDlgModelPanel, 330);
    EXPECT_EQ(k.pane().width(), 670);
    EXPECT_EQ(k.pane().height(), 600 - platform::kMenuBarHeight - platform::kStatusBarHeight);
    std::string error;
    ASSERT_TRUE(sb.load_script("resize 800 500\n", error));
    EXPECT_EQ(k.wait_event().type, Event::Type::Resize);
    EXPECT_EQ(k.pane().width(), 470);
    // Scripts are checked when loaded, and the message counts lines from 1. Here the menu step is
    // accepted and the press step lacks its second coordinate.
    EXPECT_FALSE(sb.load_script("menu 1\npress 1\n", error));
    EXPECT_EQ(error, "line 2: malformed \"press\" step");
    EXPECT_FALSE(sb.load_script("jump 1\n", error));
    EXPECT_EQ(error, "line 1: unknown step \"jump\"");
}

TEST(KitOutput, ViewFilesSelectorAndPrinting) {
    support::ScratchDir dir;
    auto& sb = headless();
    auto& k = platform::kit();
    k.window_open(0, 0, 40, 30, 0);
    k.draw_colour(0x123456);
    // The rectangle covers the left half, so the first byte of the image is the red part of
    // 0x123456.
    k.draw_rect(0, 0, 0.5f, 1, true);
    std::string error;
    ASSERT_TRUE(k.save_view("view.png", error)) << error;
    ASSERT_TRUE(k.save_view("VIEW.BMP", error)) << error;
    platform::RgbImage img;
    ASSERT_TRUE(platform::read_png("view.png", img, error)) << error;
    EXPECT_EQ(img.width, 40);
    EXPECT_EQ(img.rgb[0], 0x12);
    // The headers take 54 bytes. A row is 40 * 3 = 120 bytes, already a multiple of four, so it
    // has no padding.
    EXPECT_EQ(std::filesystem::file_size("VIEW.BMP"), 54u + 40u * 3u * 30u);
    EXPECT_FALSE(k.save_view("no/such/folder/v.png", error));

    // One answer serves one question; the second finds none and returns nothing, as after a
    // cancelled choice.
    sb.answer_save("GRAPH.PNG");
    EXPECT_EQ(k.choose_save_file("PNG|*.PNG|", "Select Graphic Output File", "X.PNG"), "GRAPH.PNG");
    EXPECT_EQ(k.choose_save_file("PNG|*.PNG|", "Select Graphic Output File", "X.PNG"), std::nullopt);

    // No print command: a message, and false.
    const char* old = std::getenv("PATH");
    const std::string keep = old ? old : "";
    std::filesystem::create_directory("bin");
    // The search path now holds only an empty folder. The script written below therefore calls
    // /bin/sh and /bin/cp by their full paths.
    setenv("PATH", (std::filesystem::current_path() / "bin").c_str(), 1);
    EXPECT_FALSE(k.print_view());
    EXPECT_TRUE(sb.contains("no print command"));
    // A print command is given the picture as its one argument.
    {
        // The enclosing block closes the file before it is run, so its text is complete on disk by
        // then.
        std::ofstream lp("bin/lp");
        lp << "#!/bin/sh\n/bin/cp \"$1\" printed.png\n";
    }
    std::filesystem::permissions("bin/lp", std::filesystem::perms::owner_all);
    EXPECT_TRUE(k.print_view());
    // The search path is put back before the assertion, which could leave the test early.
    setenv("PATH", keep.c_str(), 1);
    ASSERT_TRUE(platform::read_png("printed.png", img, error)) << error;
    EXPECT_EQ(img.width, 40);
}

}  // namespace
