// The screen palette the suite ships: what READPAL makes of it, and its
// installation by scripts/setup into the general per-user folder (the
// package check of the script answered by a stand-in dpkg-query).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/userfiles.hpp"
#include "platform/kit.hpp"
#include "platform/process.hpp"
#include "support/box_recorder.hpp"
#include "support/palette_builder.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

TEST(ScreenPalette, ShippedPaletteGivesPens0To15TheirColours) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    ::setenv("APPDATA", dir.path().c_str(), 1);
    support::write_standard_palette(dir.path());
    // A fresh display, so the colours checked below come from this READPAL and not from an earlier
    // test.
    platform::kit().display() = platform::Display{};
    frame::READPAL();
    // The text after << is built on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
    const auto& pal = frame::screen_palette();
    struct Pen {
        int index, red, green, blue;
        const char* name;
    };
    const std::vector<Pen> pens{{0, 0, 0, 0, "Black"},      {1, 0, 0, 0, "Black"},       {2, 208, 0, 0, "Red"},
                                {3, 0, 160, 0, "Green"},    {4, 0, 0, 208, "Blue"},      {5, 176, 160, 0, "Yellow"},
                                {6, 192, 0, 192, "Magenta"}, {7, 0, 160, 176, "Cyan"},    {8, 128, 128, 128, "Grey"},
                                {9, 128, 0, 0, "Dark Red"}, {10, 0, 96, 0, "Dark Green"}, {11, 0, 0, 128, "Dark Blue"},
                                {12, 255, 128, 0, "Orange"}, {13, 128, 0, 255, "Violet"}, {14, 0, 128, 128, "Teal"},
                                {15, 128, 64, 0, "Brown"}};
    for (const Pen& p : pens) {
        const frame::PaletteColour& c = pal.colours[static_cast<std::size_t>(p.index)];
        EXPECT_EQ(c.red, p.red) << p.index;
        EXPECT_EQ(c.green, p.green) << p.index;
        EXPECT_EQ(c.blue, p.blue) << p.index;
        // Names are held in 24 characters, filled with blanks; a pen without a name has 24 blanks.
        EXPECT_EQ(c.name, fortio::pad(p.name, 24)) << p.index;
        EXPECT_EQ(c.width, 0.0f) << p.index;
        EXPECT_EQ(c.type, 0) << p.index;  // solid
    }
    for (int i = 16; i <= 100; ++i) {
        const frame::PaletteColour& c = pal.colours[static_cast<std::size_t>(i)];
        // Three parts of at most 255 add up to 765 only if each is 255, so these pens are white.
        // They also differ from the shipped ones in type, 1 in place of 0.
        EXPECT_EQ(c.red + c.green + c.blue, 3 * 255) << i;
        EXPECT_EQ(c.name, std::string(24, ' ')) << i;
        EXPECT_EQ(c.width, 0.0f) << i;
        EXPECT_EQ(c.type, 1) << i;
    }
    // The outline pen is 16, the first one after the shipped colours.
    EXPECT_EQ(pal.outline, 16);
    // Removed by its user, it is missed again.
    fs::remove(dir.file("Quintvale/General/SCREEN.PAL"));
    frame::READPAL();
    // Stops the test if the warning did not come, because the next line reads the first entry.
    // That line compares just the start of the message.
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_EQ(boxes.errors()[0].rfind("WARNING: Screen color pallette file not found: ", 0), 0u);
    ::unsetenv("APPDATA");
}

// scripts/setup with every package reported installed and the given
// environment entries; its exit status.
int run_setup(const fs::path& fake_bin, const std::vector<std::string>& env) {
    std::vector<std::string> args{"-u", "APPDATA", "-u", "XDG_DATA_HOME", "PATH=" + fake_bin.string() + ":/usr/bin:/bin"};
    // The entries must stand before the command: env takes what follows the first word that is
    // neither an option nor an assignment as arguments of that command.
    args.insert(args.end(), env.begin(), env.end());
    args.push_back("bash");
    args.push_back(std::string(STRATIVA_SOURCE_DIR) + "/scripts/setup");
    auto r = support::run_process(platform::find_program("env"), args, fs::current_path());
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status;
}

TEST(ScreenPalette, SetupInstallsItUnlessTheUserHasOne) {
    support::ScratchDir dir;
    const fs::path fake = dir.path() / "fakebin";
    fs::create_directories(fake);
    {
        // Answers each query with the same line, whatever package is asked for. The temporary
        // stream closes the script here, before it is made executable and run.
        std::ofstream(fake / "dpkg-query") << "#!/bin/sh\necho 'install ok installed'\n";
    }
    ::chmod((fake / "dpkg-query").c_str(), 0755);
    const std::string shipped = fortio::read_all_text(support::standard_palette().string());
    // With an empty reference the comparisons below would prove nothing about the installed file.
    ASSERT_FALSE(shipped.empty());

    struct Case {
        std::vector<std::string> env;
        std::string folder;  // the general folder, below the scratch folder
    };
    // The cases go down the order of choice: APPDATA wins over XDG_DATA_HOME, an empty APPDATA
    // counts as not set, and with neither the folder lies below .local/share in HOME.
    const std::vector<Case> cases{
        {{"APPDATA=" + dir.file("appdata"), "XDG_DATA_HOME=" + dir.file("xdg")}, "appdata/Quintvale/General"},
        {{"APPDATA=", "XDG_DATA_HOME=" + dir.file("xdg")}, "xdg/Quintvale/General"},
        {{"HOME=" + dir.file("home")}, "home/.local/share/Quintvale/General"},
    };
    for (const Case& c : cases) {
        // This first run finds no palette and installs one, making the folders on the way. The
        // second run below uses the same environment, so it meets the changed file in the same
        // place.
        ASSERT_EQ(run_setup(fake, c.env), 0);
        const std::string pal = dir.file(c.folder + "/SCREEN.PAL");
        EXPECT_EQ(fortio::read_all_text(pal), shipped) << c.folder;
        // A palette of the user's own is kept as it is.
        { std::ofstream(pal, std::ios::binary) << "Mine\r\n"; }
        ASSERT_EQ(run_setup(fake, c.env), 0);
        EXPECT_EQ(fortio::read_all_text(pal), "Mine\r\n") << c.folder;
    }
}

}  // namespace
