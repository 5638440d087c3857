// The translation's output as a plotter reads it, through hp2xx: every
// golden output renders with no ignored command and no unexpected event,
// one picture per page; the segment after a pen change is drawn; the
// palette's colours are where the plot put them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "platform/backends.hpp"
#include "platform/image_files.hpp"
#include "platform/kit.hpp"
#include "support/golden.hpp"
#include "support/process.hpp"
#include "support/scratch_dir.hpp"
#include "pendraft_test_util.hpp"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> find_hp2xx() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path exe = fs::path(dir) / "hp2xx";
        if (!dir.empty() && ::access(exe.c_str(), X_OK) == 0) return exe.string();
    }
    return std::nullopt;
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class PlotterHp2xx : public ::testing::Test {
protected:
    void SetUp() override {
        const auto exe = find_hp2xx();
        if (!exe) GTEST_SKIP() << "hp2xx is not installed (scripts/setup installs the Debian package hp2xx)";
        exe_ = *exe;
        auto b = std::make_unique<platform::ScriptedBackend>();
        platform::kit().set_backend(std::move(b));
    }
    void TearDown() override { platform::kit().set_backend(platform::make_unattended_backend()); }

    // hp2xx's report for `file` rendered in `mode` into `out`.
    std::string render(const std::string& file, const std::string& mode, const std::string& out) {
        const support::ProcessResult r = support::run_process(exe_, {"-m", mode, "-f", out, file}, dir_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out + r.err;
    }

    support::ScratchDir dir_;
    std::string exe_;
};

TEST_F(PlotterHp2xx, EveryGoldenOutputRendersCleanly) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(STRATIVA_SOURCE_DIR) / "tests/pendraft/golden")) {
        if (e.path().extension() != ".OUT") continue;
        SCOPED_TRACE(e.path().filename().string());
        ++files;
        const std::string text = fortio::read_all_text(e.path().string());
        const int pages = count_of(text, "\r\n PG;\r\n");
        const std::string report = render(e.path().string(), "png", "PAGE.png");
        // One report and one picture per page (a plot cut off without its
        // page end still makes one); the escape lines are the only thing
        // hp2xx does not take.
        const int pictures = std::max(pages, 1);
        EXPECT_EQ(count_of(report, "HPGL command(s) ignored: 0\n"), pictures) << report;
        EXPECT_EQ(count_of(report, "Unexpected event(s):  0\n"), pictures) << report;
        EXPECT_EQ(count_of(report, "Writing PNG output: "), pictures) << report;
        EXPECT_EQ(count_of(report, "invalid escape ESC"), pictures) << report;
        EXPECT_EQ(count_of(report, "Unexpected end"), 0) << report;
    }
    EXPECT_GE(files, 10);
}

// The drawn segments of hp2xx's normalised HP-GL, by pen.
struct Segment {
    int pen;
    double x1, y1, x2, y2;
};

std::vector<Segment> segments_of(const std::string& hpgl) {
    std::vector<Segment> out;
    int pen = 0;
    double x = 0, y = 0;
    std::stringstream in(hpgl);
    std::string cmd;
    while (std::getline(in, cmd, ';')) {
        if (cmd.starts_with("SP")) pen = std::stoi(cmd.substr(2));
        if (!cmd.starts_with("PU") && !cmd.starts_with("PD")) continue;
        if (cmd.size() == 2) continue;
        const std::size_t comma = cmd.find(',');
        const double nx = std::stod(cmd.substr(2, comma - 2)), ny = std::stod(cmd.substr(comma + 1));
        if (cmd[1] == 'D' && std::hypot(nx - x, ny - y) > 1.0) out.push_back({pen, x, y, nx, ny});
        x = nx;
        y = ny;
    }
    return out;
}

TEST_F(PlotterHp2xx, SegmentAfterAPenChangeIsDrawn) {
    // (1,1)-(3,1) in pen 1, then the pen changes and (3,1)-(3,3) and
    // (3,3)-(1,3) follow in pen 2.
    render(support::golden_path("pendraft", "pen_change.OUT"), "hpgl", "PEN.hpgl");
    const std::vector<Segment> s = segments_of(fortio::read_all_text("PEN.hpgl"));
    ASSERT_EQ(s.size(), 3u) << fortio::read_all_text("PEN.hpgl");
    EXPECT_EQ(s[0].pen, 1);
    EXPECT_EQ(s[1].pen, 2);
    EXPECT_EQ(s[2].pen, 2);
    // The second starts where the first ended and goes up.
    EXPECT_NEAR(s[1].x1, s[0].x2, 1.0);
    EXPECT_NEAR(s[1].y1, s[0].y2, 1.0);
    EXPECT_NEAR(s[1].x2, s[1].x1, 1.0);
    EXPECT_GT(s[1].y2, s[1].y1 + 10.0);
}

TEST_F(PlotterHp2xx, PaletteColoursWhereThePlotPutThem) {
    // Three 2-inch squares side by side on a page of 9 by 3 inches: pens
    // 1, 2, 3 of the palette file, and pens 4, 2, 6 of the built-in one.
    struct Case {
        const char* palette;
        int pens[3];
        std::uint8_t rgb[3][3];
    };
    const Case cases[] = {
        {"PENS.PAL", {1, 2, 3}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}},
        {"NONE.PAL", {4, 2, 6}, {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}}},
    };
    pendraft_test::write_three_pens();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.palette);
        support::PlotFileBuilder b;
        for (int i = 0; i < 3; ++i) b.pen(c.pens[i]).code(15).point(3 * i, 0).point(3 * i + 2, 2);
        b.code(9);
        pendraft_test::Page page;
        page.length = 9 * 1016;
        page.width = 3 * 1016;
        page.palette = c.palette;
        pendraft_test::translate(b, "COLOURS.OUT", page);
        const std::string report = render("COLOURS.OUT", "png", "COLOURS.png");
        EXPECT_EQ(count_of(report, "HPGL command(s) ignored: 0\n"), 1) << report;
        platform::RgbImage img;
        std::string error;
        ASSERT_TRUE(platform::read_png("COLOURS.png", img, error)) << error;
        ASSERT_GT(img.width, 100);
        // The page spans the picture; each square's centre, (3i + 1, 1)
        // inches, and the gap between two squares.
        auto pixel = [&](double xin, double yin) {
            const int px = static_cast<int>(xin / 9.0 * (img.width - 1) + 0.5);
            const int py = static_cast<int>((1.0 - yin / 3.0) * (img.height - 1) + 0.5);
            const std::size_t at = (static_cast<std::size_t>(py) * static_cast<std::size_t>(img.width) +
                                    static_cast<std::size_t>(px)) * 3;
            return std::vector<int>{img.rgb[at], img.rgb[at + 1], img.rgb[at + 2]};
        };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pixel(3 * i + 1, 1), (std::vector<int>{c.rgb[i][0], c.rgb[i][1], c.rgb[i][2]})) << i;
            if (i < 2) {
                EXPECT_EQ(pixel(3 * i + 2.5, 1), (std::vector<int>{255, 255, 255})) << i;
            }
        }
    }
}

}  // namespace
