// Per-user folders, screen palette, help pages, path shortening and the
// environment queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fortio/text.hpp"
#include "frame/userfiles.hpp"
#include "platform/cmdline.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Sets (or unsets, with nullptr) an environment variable for a scope.
class ScopedEnv {
public:
    // The old value is copied into a string, since the pointer from getenv may not survive the
    // setenv that follows. had_ keeps an unset variable apart from one set to empty text. Only the
    // pointer to the name is kept, so the name must outlive the object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back the earlier state, removing the variable if it was not set before. Nested scopes
    // unwind in reverse order, so an inner override gives way to the outer one.
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Builds one colour line in fixed columns: index in 6, then red, green and blue in 5 each, a
// blank, and the name padded to 24. For 5, 300, 20, 255 the numbers fill columns 1-21 and the name
// starts in column 23.
std::string colour_line(int i, int r, int g, int b, const char* name) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%6d%5d%5d%5d %-24s", i, r, g, b, name);
    return buf;
}

// Builds one line-style row: index in 6 columns, width in 8 with two decimals, type in 3. For
// example 5, 1.5 and 2 give "     5    1.50  2".
std::string width_line(int i, float w, int t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%6d%8.2f%3d", i, static_cast<double>(w), t);
    return buf;
}

class UserFiles : public ::testing::Test {
protected:
    // The kit and its display settings are shared by the process, so each test starts from
    // defaults and TearDown undoes a display that a test changed.
    void SetUp() override {
        platform::kit().reset();
        platform::kit().display() = platform::Display{};
    }
    void TearDown() override { platform::kit().display() = platform::Display{}; }
    std::string general() const { return dir.file("Quintvale/General"); }
    // An empty list still creates the file, with no content, which the malformed table uses for a
    // palette lacking even a title.
    void write_palette(const std::vector<std::string>& lines) {
        fs::create_directories(general());
        std::ofstream out(general() + "/SCREEN.PAL", std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    // Declared after dir because it takes its value from dir's path.
    ScopedEnv appdata{"APPDATA", dir.path().c_str()};
};

TEST_F(UserFiles, PAppDataKeys) {
    std::string p;
    frame::PAppData("SCREEN.PAL", p, "GEN");
    EXPECT_EQ(p, dir.file("Quintvale/General/SCREEN.PAL"));
    // Trailing blanks on both the file name and the program key are dropped before the path is
    // built.
    frame::PAppData("WININFO.DAT  ", p, "QX  ");
    EXPECT_EQ(p, dir.file("Quintvale/Strativa8X/WININFO.DAT"));
    // The backslash in the name comes out as a forward slash.
    frame::PAppData("DOCS\\NONE.HTM", p, "TS");
    EXPECT_EQ(p, dir.file("Quintvale/Tessaro8X/DOCS/NONE.HTM"));
    // Paths are not cut at 256 characters.
    std::string longname(300, 'x');
    frame::PAppData(longname, p, "GEN");
    EXPECT_EQ(p, dir.file("Quintvale/General/" + longname));
    EXPECT_TRUE(boxes.boxes().empty());
    // Keys are case-sensitive: "gen" is refused with a box, and the result is the bare APPDATA
    // folder without any file name.
    frame::PAppData("SCREEN.PAL", p, "gen");
    EXPECT_EQ(p, dir.path().string());
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: bad pgm name passed to PAppData: gen"});
}

TEST_F(UserFiles, PAppDataWithoutAppdataUsesTheXdgFolder) {
    // Overrides the fixture's APPDATA for this test; the fixture's value returns when it goes out
    // of scope.
    ScopedEnv no_appdata("APPDATA", nullptr);
    std::string p;
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/home/u/.data");
        frame::PAppData("SCREEN.PAL", p, "GEN");
        EXPECT_EQ(p, "/home/u/.data/Quintvale/General/SCREEN.PAL");
    }
    // XDG_DATA_HOME has to be unset too, since it is taken before the .local/share folder under
    // HOME.
    ScopedEnv no_xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/u");
    frame::PAppData("SCREEN.PAL", p, "GEN");
    EXPECT_EQ(p, "/home/u/.local/share/Quintvale/General/SCREEN.PAL");
}

TEST_F(UserFiles, PaletteMissing) {
    // The false here selects palette mode, in which the colours are also copied into the kit's own
    // entries; the checks at the end depend on it.
    platform::kit().display() = platform::Display{256, false};
    frame::READPAL();
    // A missing file is only a warning: the call returns and the built-in colours are in force.
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"WARNING: Screen color pallette file not found: " +
                                                       dir.file("Quintvale/General/SCREEN.PAL")});
    const auto& pal = frame::screen_palette();
    EXPECT_EQ(pal.colours[0].red, 0);
    EXPECT_EQ(pal.colours[0].type, 0);
    EXPECT_EQ(pal.colours[1].red, 255);
    EXPECT_EQ(pal.colours[100].type, 1);
    EXPECT_EQ(pal.outline, 16);
    EXPECT_EQ(pal.current, -99);
    EXPECT_FALSE(pal.true_colour);
    // Palette mode: the kit's entries receive the defaults.
    EXPECT_EQ(platform::kit().palette()[0], 0x000000u);
    EXPECT_EQ(platform::kit().palette()[1], 0xFFFFFFu);
    EXPECT_EQ(platform::kit().palette()[99], 0xFFFFFFu);
}

TEST_F(UserFiles, PaletteValid) {
    platform::kit().display() = platform::Display{128, false};  // entries j * 2
    write_palette({
        "Screen palette",
        colour_line(0, 1, 2, 3, "Black-ish"),
        colour_line(5, 300, 20, 255, "Red"),
        colour_line(250, 7, 8, 9, "Last"),
        colour_line(-1, 0, 0, 0, ""),
        width_line(5, 1.5f, 2),
        width_line(300, 0.25f, 3),
        width_line(-1, 0, 0),
    });
    // Both sections are read in one pass, each up to a line with index -1: first the colours, then
    // the widths and types.
    frame::READPAL();
    EXPECT_TRUE(boxes.boxes().empty());
    const auto& pal = frame::screen_palette();
    EXPECT_EQ(pal.colours[0].red, 1);
    EXPECT_EQ(pal.colours[0].blue, 3);
    EXPECT_EQ(pal.colours[5].red, 255);  // 300 limited
    EXPECT_EQ(pal.colours[5].green, 20);
    EXPECT_EQ(pal.colours[5].name, fortio::pad("Red", 24));
    EXPECT_EQ(pal.colours[5].width, 1.5f);
    EXPECT_EQ(pal.colours[5].type, 2);
    EXPECT_EQ(pal.colours[100].red, 7);  // index 250 stored under 100
    // The width line's index 300 is limited in the same way as the colour index 250, so both land
    // on entry 100.
    EXPECT_EQ(pal.colours[100].width, 0.25f);
    // Colour 6 does not appear in the file and keeps its default.
    EXPECT_EQ(pal.colours[6].red, 255);
    EXPECT_EQ(pal.outline, 16);  // end line with 0 in its red field
    // Colour 5 goes to entry 5 * 2 = 10. Its limited red 255, green 20 and blue 255 give the bytes
    // FF, 14 and FF.
    EXPECT_EQ(platform::kit().palette()[10], 0xFF14FFu);
    EXPECT_EQ(platform::kit().palette()[0], 0x010203u);
}

TEST_F(UserFiles, PaletteOutlineAnd101ColourLines) {
    std::vector<std::string> lines{"title"};
    // Indexes 0 to 100 make 101 colour lines, which fill the table, so reading moves on to the
    // line styles without needing a -1 line.
    for (int i = 0; i <= 100; ++i) lines.push_back(colour_line(i, i, 0, 0, "c"));
    // No colour end line: the 102nd line is the first line line.
    lines.push_back(width_line(3, 2.0f, 4));
    lines.push_back(width_line(-1, 0, 0));
    write_palette(lines);
    frame::READPAL();
    const auto& pal = frame::screen_palette();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(pal.colours[100].red, 100);
    EXPECT_EQ(pal.colours[3].width, 2.0f);
    EXPECT_EQ(pal.colours[3].type, 4);
    // SetUp left the default display in place, and that one counts as true colour.
    EXPECT_TRUE(pal.true_colour);

    // The red field of the colour end line carries the outline colour: 12 replaces the default,
    // while the 0 in the earlier test left it at 16.
    write_palette({"title", colour_line(1, 9, 9, 9, ""), colour_line(-1, 12, 0, 0, ""), width_line(-1, 0, 0)});
    frame::READPAL();
    EXPECT_EQ(frame::screen_palette().outline, 12);
}

TEST_F(UserFiles, PaletteMalformedStopsTheProgram) {
    const std::vector<std::string> bad[] = {
        {"title", "   abc   1    2    3 x"},                           // not a number
        {"title", colour_line(1, 1, 1, 1, "")},                      // ends before the end line
        {"title", colour_line(-1, 0, 0, 0, ""), width_line(1, 1, 1)},  // line lines cut short
        {},                                                           // not even a title
    };
    // Every kind of damage must give the same box and an immediate stop, unlike a missing file,
    // which only warns.
    for (const auto& lines : bad) {
        boxes.clear();
        write_palette(lines);
        try {
            frame::READPAL();
            ADD_FAILURE() << "READPAL returned";
        } catch (const platform::ProgramStop& s) {
            EXPECT_EQ(s.kind, platform::ProgramStop::Kind::Immediate);
        }
        EXPECT_EQ(boxes.errors(),
                  std::vector<std::string>{" FATAL Pallette Read Error"});  // shown without trailing blanks
    }
}

TEST_F(UserFiles, HelpPages) {
    std::string docs = dir.file("Quintvale/Strativa8X/DOCS");
    fs::create_directories(docs);
    std::ofstream(docs + "/STEPPLAN.HTM") << "<html/>";
    std::ofstream(docs + "/NONE.HTM") << "<html/>";
    frame::HELPEDIT("STEPPLAN", "QX");
    // ORBVUE has no page of its own in the folder, so NONE.HTM is shown in its place; the blanks
    // after the name do not matter.
    frame::HELPEDIT("ORBVUE  ", "QX");
    // An unknown program key opens no page, not even NONE.HTM, and gives an error box.
    frame::HELPEDIT("ORBVUE", "XX");
    std::vector<std::string> want{"help " + docs + "/STEPPLAN.HTM", "help " + docs + "/NONE.HTM"};
    std::vector<std::string> helps;
    // The transcript holds other events besides help pages, so only those lines are kept, in the
    // order they were shown.
    for (const auto& l : boxes.script().transcript())
        if (l.rfind("help ", 0) == 0) helps.push_back(l);
    EXPECT_EQ(helps, want);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"Illegal program name passed ot HELPEDIT: XX"});
}

// Only a file directly in the current folder is shortened, to its name in upper case; the folder
// matches in any case and with either slash. Subfolders, the bare folder with its slash, and a
// folder that merely starts with the same text, such as cwd + "x", stay as they are.
TEST_F(UserFiles, RelpathTable) {
    std::string cwd = fs::current_path().string();
    struct Case {
        std::string in, out;
    } cases[] = {
        {cwd + "/a.dat", "A.DAT"},
        {fortio::upper_az(cwd) + "/a.dat", "A.DAT"},
        {cwd + "\\a.dat", "A.DAT"},
        {cwd + "/data/a.dat", cwd + "/data/a.dat"},
        {cwd + "/", cwd + "/"},
        {cwd + "x/a.dat", cwd + "x/a.dat"},
        {"/elsewhere/x.dat", "/elsewhere/x.dat"},
        {"D:\\x.dat", "D:\\x.dat"},
    };
    for (const auto& c : cases) {
        std::string p = c.in;
        frame::RELPATH(p);
        EXPECT_EQ(p, c.out) << c.in;
    }
}

TEST_F(UserFiles, EnvironmentQueries) {
    char a0[] = "/opt/bin/pendraft", a1[] = "JOB.PLT", a2[] = "-q";
    char* argv[] = {a0, a1, a2};
    platform::set_command_line(3, argv);
    // Three entries were set, but the program name is not counted, which leaves 2.
    EXPECT_EQ(frame::WINFOQ(2), 2);
    EXPECT_EQ(frame::WINFOQ(10), 0);
    EXPECT_EQ(frame::WINFOQ(11), 0);
    EXPECT_GT(frame::WINFOQ(17), 0);
    // The string's length fixes the field to fill, and the x characters would show up if the call
    // left part of it unwritten.
    std::string t(32, 'x');
    frame::WINFOS(1, t);
    EXPECT_EQ(t, fortio::pad("JOB.PLT", 32));
    frame::WINFOS(0, t);
    EXPECT_EQ(fortio::rtrim(t), "/opt/bin/pendraft");
    // Positions outside the command line, here -1 and 3 when the last is 2, give an all-blank
    // field and no error.
    frame::WINFOS(-1, t);
    EXPECT_EQ(t, std::string(32, ' '));
    frame::WINFOS(3, t);
    EXPECT_EQ(t, std::string(32, ' '));
    // The command line is process-wide, so it is emptied for the tests that follow.
    platform::set_arguments({});
}

}  // namespace
