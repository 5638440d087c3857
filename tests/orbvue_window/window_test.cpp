// The viewer on the window backend under Xvfb, as a person runs it: the
// window opens, the arrow keys, the wheel and a drag sent with xdotool
// change the picture, "Save Image as Bitmap" writes the turned view, and
// "Exit" ends the run with status 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_files.hpp"
#include "programs/orbvue/orbvue.hpp"
#include "store/rectfile.hpp"
#include "support/answers_builder.hpp"
#include "support/display_builder.hpp"
#include "support/palette_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/xserver.hpp"

namespace fs = std::filesystem;

namespace {

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

// Two squares, red left and blue right, on a dark background; an empty
// stroke character set (no box about it).
void write_fixture() {
    support::write_palette(fs::current_path(), {{1, 220, 0, 0, "Red"}, {2, 0, 0, 220, "Blue"}, {5, 40, 40, 40, "Back"}});
    std::ofstream(fs::current_path() / "Quintvale" / "General" / "CHARSET.ASC");
    const float centre[2] = {-20, 20};
    for (int i = 0; i < 2; ++i) {
        support::DisplayFileBuilder f(i == 0 ? "RED.DAT" : "BLUE.DAT", 5);
        store::Rect3D r;
        const float c = centre[i];
        r.corner = {{{c - 10, -10, 0}, {c + 10, -10, 0}, {c + 10, 10, 0}, {c - 10, 10, 0}}};
        r.pen = i + 1;
        f.add(r);
    }
    frame::AnswerRecord rec(orbvue::orbvue_answers());
    rec.set_int("NFILES", 2);
    rec.set_text("FILES", "RED.DAT", 1);
    rec.set_text("FILES", "BLUE.DAT", 2);
    rec.set_text("TITLES", "Red", 1);
    rec.set_text("TITLES", "Blue", 2);
    rec.set_real("VIEWDIST", 100.0f);
    rec.set_int("BKCOLOR", 5);
    support::write_answer_set("ORBVUE.ANS", {rec});
}

int reds(const platform::RgbImage& img) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < img.rgb.size(); i += 3) n += img.rgb[i] > 150 && img.rgb[i + 2] < 50;
    return n;
}

class OrbvueWindow : public ::testing::Test {
public:
    void SetUp() override {
        if (!x.started()) {
            if (!x.tools_missing()) FAIL() << x.why();
            GTEST_SKIP() << x.why();
        }
        write_fixture();
    }
    std::string xdotool(const std::vector<std::string>& args) const { return support::xdotool(x.display(), args); }
    std::string window(const std::string& name, int seconds) const {
        std::string id;
        support::wait_for([&] { return !(id = xdotool({"search", "--name", name})).empty(); }, seconds);
        return id.substr(0, id.find('\n'));
    }
    platform::RgbImage shot(const std::string& name) {
        std::string error;
        EXPECT_TRUE(x.screenshot(name, error)) << error;
        if (const char* keep = std::getenv("ORBVUE_KEEP"))
            fs::copy_file(name, std::string(keep) + "-" + name, fs::copy_options::overwrite_existing);
        platform::RgbImage img;
        EXPECT_TRUE(platform::read_png(name, img, error)) << error;
        return img;
    }

    support::XServer x;
    support::ProjectFolder folder{support::grid_project(10, 10, 10)};
};

TEST_F(OrbvueWindow, KeysWheelAndDragTurnTheViewAndSaveWritesIt) {
    support::Child app;
    app.pid = support::spawn({support::bin("orbvue")}, {"DISPLAY=" + x.display(),
                                                        "APPDATA=" + fs::current_path().string(),
                                                        support::window_leak_suppressions()});
    ASSERT_GT(app.pid, 0);
    const std::string id = window("Strativa 3-D Display  F1=Red  F2=Blue", 30);
    ASSERT_FALSE(id.empty()) << "the window did not open";
    pause();
    const platform::RgbImage start = shot("start.png");

    // A click in the picture gives it the keyboard; without a move it turns nothing.
    xdotool({"mousemove", "--window", id, "400", "300", "click", "1"});
    pause();
    EXPECT_EQ(shot("clicked.png").rgb, start.rgb);
    xdotool({"key", "Up", "Up", "Left"});
    pause();
    const platform::RgbImage keys = shot("keys.png");
    EXPECT_NE(keys.rgb, start.rgb);
    xdotool({"click", "4", "click", "4"});  // the wheel away: nearer
    pause();
    const platform::RgbImage wheel = shot("wheel.png");
    EXPECT_NE(wheel.rgb, keys.rgb);
    xdotool({"mousedown", "1"});
    for (int px = 410; px <= 500; px += 10) {
        xdotool({"mousemove", "--window", id, std::to_string(px), "300"});
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    xdotool({"mouseup", "1"});
    pause();
    const platform::RgbImage dragged = shot("dragged.png");
    EXPECT_NE(dragged.rgb, wheel.rgb);

    // File > Save Image as Bitmap; the chooser's name field takes the path.
    const fs::path saved = fs::current_path() / "TURNED.PNG";
    xdotool({"mousemove", "--window", id, "15", "12", "click", "1"});
    pause();
    xdotool({"mousemove", "--window", id, "40", "36", "click", "1"});
    const std::string chooser = window("Select BMP Output File", 20);
    ASSERT_FALSE(chooser.empty()) << "the save chooser did not open";
    pause();
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", saved.string()});
    xdotool({"key", "Return"});
    ASSERT_TRUE(support::wait_for([&] { return fs::exists(saved); }, 20)) << "nothing saved";
    pause();
    platform::RgbImage picture;
    std::string error;
    ASSERT_TRUE(platform::read_png(saved.string(), picture, error)) << error;
    // The turned view as the screen shows it (the pane without the bars):
    // the squares seen obliquely, far less red than at the start.
    EXPECT_GT(picture.width, 700);
    EXPECT_GT(picture.height, 400);
    const int saved_red = reds(picture), shown_red = reds(dragged);
    EXPECT_GT(saved_red, 1000);
    EXPECT_NEAR(saved_red, shown_red, shown_red / 20);
    EXPECT_LT(saved_red, reds(start) / 2);

    // File > Exit.
    xdotool({"mousemove", "--window", id, "15", "12", "click", "1"});
    pause();
    xdotool({"mousemove", "--window", id, "40", "58", "click", "1"});
    int status = -1;
    ASSERT_TRUE(app.ended(20, status)) << "Exit did not end the run";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
