// The viewer as a user runs it on the headless backend: the title and the
// "Show" menu from the answers, the keys, menu commands, wheel and drags of
// an event script, the pictures saved (drawn offscreen), the ends of a
// run and the answer sets it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "frame/standalone.hpp"
#include "frame/userfiles.hpp"
#include "platform/gl3d/offscreen.hpp"
#include "platform/image_files.hpp"
#include "programs/orbvue/orbvue.hpp"
#include "store/rectfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/display_builder.hpp"
#include "support/palette_builder.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"

namespace {

namespace fs = std::filesystem;

// Pen numbers, written into the palette by the fixture below, so a pen in a display file and
// BKCOLOR in the answers select the same entries.
constexpr int kRed = 1, kBlue = 2, kGreen = 3, kBack = 5;
struct Rgb {
    int r, g, b;
};
// The background passes through a division by 256, so 40 becomes 40 / 256 x 255 = 39.84. Whether
// that is cut to 39 or rounded to 40, the tolerance of 1 in count_near accepts it.
constexpr Rgb kRedRgb{220, 0, 0}, kBlueRgb{0, 0, 220}, kBackRgb{39, 39, 39};  // 40 / 256 of 255

// Counts the pixels whose three channels each lie within 1 of c.
int count_near(const platform::RgbImage& img, Rgb c) {
    int n = 0;
    // Writing i + 2 < size, not i < size - 2, keeps the unsigned arithmetic from wrapping on an
    // empty picture, which then gives 0.
    for (std::size_t i = 0; i + 2 < img.rgb.size(); i += 3)
        n += std::abs(img.rgb[i] - c.r) <= 1 && std::abs(img.rgb[i + 1] - c.g) <= 1 && std::abs(img.rgb[i + 2] - c.b) <= 1;
    return n;
}

// A square of side 20 at z = 0, centred on (cx, cy), in pen `pen`.
void write_square(const std::string& name, float cx, float cy, int pen) {
    support::DisplayFileBuilder f(name, 5);
    store::Rect3D r;
    // The corners run round the edge, 10 to each side of the centre. With the centres at x = -20
    // and x = 20 used below, the squares cover -30 to -10 and 10 to 30, so neither can hide the
    // other.
    r.corner = {{{cx - 10, cy - 10, 0}, {cx + 10, cy - 10, 0}, {cx + 10, cy + 10, 0}, {cx - 10, cy + 10, 0}}};
    r.pen = pen;
    f.add(r);
}

// One input file as the answers give it. The title may be empty; the window title then skips the
// file.
struct File {
    std::string name, title;
};

// Counts the frames drawn into the offscreen view.
class CountingView : public platform::GlView {
public:
    // Owns the wrapped view but only refers to the counter, which belongs to the fixture and so
    // can be read after the run.
    CountingView(std::unique_ptr<platform::GlView> v, int& frames) : v_(std::move(v)), frames_(frames) {}
    void resize(int w, int h) override { v_->resize(w, h); }
    platform::RgbImage picture() override { return v_->picture(); }
    void viewpoint(platform::Vec3 e, platform::Vec3 t, platform::Vec3 u) override { v_->viewpoint(e, t, u); }
    void clear_color(float r, float g, float b, float a) override { v_->clear_color(r, g, b, a); }
    void light0(platform::LightParam p, const std::array<float, 4>& v) override { v_->light0(p, v); }
    void enable(platform::GlCap c) override { v_->enable(c); }
    void depth_func_lequal() override { v_->depth_func_lequal(); }
    void draw(const platform::Scene& s, int mode) override { v_->draw(s, mode); }
    // DRAW3D ends a frame with one swap, so counting swaps counts frames. The other calls pass
    // straight through and leave the picture unchanged.
    void swap() override {
        ++frames_;
        v_->swap();
    }

private:
    std::unique_ptr<platform::GlView> v_;
    int& frames_;
};

// Each test gets a fresh fixture: a project folder, a palette, a red and a blue square and an
// answer record to adjust. A test then calls files() and run(), and checks the log, the window
// copy and the viewer left behind.
class Orbvue : public ::testing::Test {
protected:
    Orbvue() {
        ::setenv("APPDATA", folder.path().c_str(), 1);
        // The members are built before this body runs, so the folder exists by the time its path
        // is used here.
        support::write_palette(folder.path(), {{kRed, 220, 0, 0, "Red"}, {kBlue, 0, 0, 220, "Blue"},
                                               {kGreen, 0, 180, 0, "Green"}, {kBack, 40, 40, 40, "Back"}});
        write_square("RED.DAT", -20, 0, kRed);
        write_square("BLUE.DAT", 20, 0, kBlue);
        // The drag and zoom tests build their expected views with make_view(0, 0, 100, 0). This
        // distance has to stay 100 for their numbers to match.
        rec.set_real("VIEWDIST", 100.0f);
        rec.set_int("BKCOLOR", kBack);
    }
    // The environment belongs to the whole process, so the variable is removed before another test
    // runs.
    ~Orbvue() override { ::unsetenv("APPDATA"); }

    // Fills the answers from the list. The answer items count from 1, so list[0] goes to FILES 1
    // and TITLES 1. NFILES tells the viewer how many of them to read.
    void files(const std::vector<File>& list) {
        rec.set_int("NFILES", static_cast<std::int32_t>(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            rec.set_text("FILES", list[i].name, static_cast<int>(i + 1));
            rec.set_text("TITLES", list[i].title, static_cast<int>(i + 1));
        }
    }
    // The run with this event script; the window record kept at its end.
    int run(const std::string& script, const std::vector<std::string>& args = {}, bool write = true) {
        // The test of bad answer sets passes write = false, as writing here would replace the file
        // it has just damaged.
        if (write) support::write_answer_set("ORBVUE.ANS", {rec});
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns int.
        EXPECT_TRUE(boxes.script().load_script(script, error)) << error;
        orbvue::Host host;
        // Puts the counting wrapper round the offscreen view. The counter is not reset here, so
        // the frames of several runs in one test would add up.
        host.gl_view = [this](platform::Backend&, int w, int h) -> std::unique_ptr<platform::GlView> {
            return std::make_unique<CountingView>(platform::gl3d::make_offscreen_view(w, h), frames);
        };
        return support::run_main("orbvue", args, [&](int argc, char** argv) {
            return frame::run_standalone(argc, argv, {}, [&](frame::Standalone& s) {
                const bool done = orbvue::run(s, host, viewer);
                // Copied as soon as the viewer returns, while the window record is still at hand.
                // If orbvue::run throws, this line is skipped and the copy of the previous run
                // stays.
                window = platform::kit().window();
                return done;
            });
        });
    }
    // The log of boxes and events, added to failure messages to show how far the run got.
    std::string text() { return boxes.script().text(); }
    // A picture that cannot be read counts as a failure but does not stop the test, so the checks
    // after it still run.
    platform::RgbImage picture(const std::string& name) {
        platform::RgbImage img;
        std::string error;
        EXPECT_TRUE(platform::read_png(name, img, error)) << error;
        return img;
    }

    support::BoxRecorder boxes;
    support::ProjectFolder folder{support::grid_project(10, 10, 10)};
    frame::AnswerRecord rec{orbvue::orbvue_answers()};
    // Kept outside run() so that scene, mode, turn and view can be checked afterwards. A test that
    // runs several independent cases replaces it with a new Viewer before each.
    orbvue::Viewer viewer;
    platform::MainWindow window;
    int frames = 0;
};

TEST_F(Orbvue, WindowTitleStatusBarAndShowItemsFromTheAnswers) {
    std::vector<File> list;
    // Odd numbers take the red file, even ones the blue. File 3 gets the blank title, which must
    // leave no gap or empty tag between F2 and F4.
    for (int i = 1; i <= 12; ++i) list.push_back({i % 2 ? "RED.DAT" : "BLUE.DAT", i == 3 ? "" : "T" + std::to_string(i)});
    files(list);
    // The last argument is not a number and must not undo the first: the window still opens at x =
    // 5.
    EXPECT_EQ(run("close\n", {"IX=5", "IY=7", "IX=x"}), 0) << text();
    EXPECT_TRUE(boxes.script().contains("window 5,7 786x492 flags 47")) << text();
    // The first 40 characters are the 20 of the fixed title, 7 each for "  F1=T1" and "  F2=T2",
    // and the 6 of "  F4=T".
    EXPECT_EQ(window.title.substr(0, 40), "Strativa 3-D Display  F1=T1  F2=T2  F4=T");
    EXPECT_NE(window.title.find("  F10=T10  F11=T11  F12=T12"), std::string::npos);
    EXPECT_EQ(window.title.find("F3="), std::string::npos);  // a blank title adds nothing
    EXPECT_TRUE(window.status_bar);
    EXPECT_EQ(window.status, orbvue::kStatusText);
    ASSERT_EQ(window.menu.entries.size(), 4u);
    EXPECT_EQ(window.menu.entries[1].text, "Show");
    ASSERT_EQ(window.menu.entries[1].items.size(), 12u);  // 40063-40065 deleted
    // The item of file n has the number 40050 + n, so 40051 is file 1 and 40062 is file 12.
    EXPECT_EQ(window.menu.item(40051)->text, "T1");
    EXPECT_EQ(window.menu.item(40053)->text, "");
    EXPECT_EQ(window.menu.item(40062)->text, "T12");
    EXPECT_EQ(window.menu.item(40063), nullptr);
    EXPECT_TRUE(window.menu.item(40062)->checked);
    // The run starts in the unlit mode (40023), with the shaded item (40024) unchecked.
    EXPECT_TRUE(window.menu.item(40023)->checked);
    EXPECT_FALSE(window.menu.item(40024)->checked);
}

TEST_F(Orbvue, ThreeDigitTagsFromFile100AndTheTitleCutAt512) {
    // 105 is the largest count the viewer takes; 106 is refused in the answer set test below.
    std::vector<File> list(105, {"RED.DAT", ""});
    // Titles on both sides of 100 check that the tag grows from two digits to three. The other 102
    // files are blank and stay out of the title.
    for (int i : {99, 100, 101}) list[static_cast<std::size_t>(i - 1)].title = "Pit " + std::to_string(i);
    files(list);
    EXPECT_EQ(run(""), 0) << text();
    EXPECT_EQ(window.title, "Strativa 3-D Display  F99=Pit 99  F100=Pit 100  F101=Pit 101");
    EXPECT_EQ(window.menu.entries[1].items.size(), 15u);  // files 16 and up have no item
    // The menu stops at 15 items, but every file still becomes a part of the scene and is shown.
    EXPECT_EQ(viewer.scene.parts(), 105);
    EXPECT_TRUE(viewer.scene.part_shown(105));

    // 20 + 9 x 7 + 53 x 8 characters, then the tag of file 63 cut.
    files(std::vector<File>(105, {"RED.DAT", "ab"}));
    // A new viewer, so that the second run does not start from the scene of the first.
    viewer = orbvue::Viewer();
    EXPECT_EQ(run(""), 0) << text();
    // The tags up to file 62 end at 20 + 63 + 424 = 507 characters. That leaves 5 of the 8 in "
    // F63=ab", which are "  F63".
    EXPECT_EQ(window.title.size(), 512u);
    EXPECT_EQ(window.title.substr(window.title.size() - 12), " F62=ab  F63");
}

TEST_F(Orbvue, FunctionKeysToggleFilesAndTheirColoursLeaveTheFrame) {
    files({{"RED.DAT", "Red"}, {"BLUE.DAT", "Blue"}});
    // Each saveas line stands before its menu command because it supplies the name that the save
    // box then asks for.
    EXPECT_EQ(run("saveas before.png\nmenu 40004\nkey F1\nsaveas after.png\nmenu 40004\n"
                  "key F5\nsaveas deleted.png\nmenu 40004\nmenu 40003\n"),
              0)
        << text();
    const platform::RgbImage before = picture("before.png"), after = picture("after.png");
    // A loose lower limit: it proves that the square is in the picture without fixing its exact
    // size in pixels.
    EXPECT_GT(count_near(before, kRedRgb), 1000);
    EXPECT_GT(count_near(before, kBlueRgb), 1000);
    EXPECT_EQ(count_near(after, kRedRgb), 0);
    // An equal count shows that hiding the red file neither moved the view nor touched the blue
    // square.
    EXPECT_EQ(count_near(after, kBlueRgb), count_near(before, kBlueRgb));
    // The check mark and the state of the part must change together, so both are looked at.
    EXPECT_FALSE(window.menu.item(40051)->checked);
    EXPECT_FALSE(viewer.scene.part_shown(1));
    // F5 has no item (deleted) and no part: only the redraw.
    EXPECT_EQ(picture("deleted.png").rgb, after.rgb);
    EXPECT_TRUE(viewer.scene.part_shown(2));
}

TEST_F(Orbvue, F12TogglesFile12AndMenuItemsFiles13To15) {
    files(std::vector<File>(15, {"RED.DAT", "R"}));
    // 40065 is file 15, switched once and left hidden. 40064 is file 14, switched twice and so
    // shown again.
    EXPECT_EQ(run("key F12\nmenu 40065\nmenu 40064\nmenu 40064\n"), 0) << text();
    EXPECT_FALSE(viewer.scene.part_shown(12));
    EXPECT_FALSE(window.menu.item(40062)->checked);
    EXPECT_FALSE(viewer.scene.part_shown(15));
    EXPECT_TRUE(viewer.scene.part_shown(14));
    EXPECT_TRUE(window.menu.item(40064)->checked);
    // The neighbour of file 12 keeps its state, which would reveal a key number off by one.
    EXPECT_TRUE(viewer.scene.part_shown(11));
}

TEST_F(Orbvue, AltKeysSwitchTheDrawingModeAndTheirCheckMarks) {
    files({{"RED.DAT", "Red"}});
    struct Case {
        const char* script;
        int mode;
        // The check marks expected on items 40023 and 40024. Exactly one of the two is set in each
        // case.
        bool unlit, shaded;
    } cases[] = {
        {"key alt+S\n", platform::kDrawShaded, false, true},
        {"key alt+S\nkey alt+U\n", platform::kDrawUnlit, true, false},
        {"menu 40024\n", platform::kDrawShaded, false, true},
        {"key S\n", platform::kDrawUnlit, true, false},  // without Alt: no accelerator
    };
    for (const Case& c : cases) {
        // Empties the log, so that a failing case prints its own events and not those of the cases
        // before it.
        boxes.script().clear();
        // The mode lives in the viewer. Without a new one the last case would start shaded and
        // could not show that a plain S does nothing.
        viewer = orbvue::Viewer();
        EXPECT_EQ(run(c.script), 0) << c.script << text();
        EXPECT_EQ(viewer.mode, c.mode) << c.script;
        EXPECT_EQ(window.menu.item(40023)->checked, c.unlit) << c.script;
        EXPECT_EQ(window.menu.item(40024)->checked, c.shaded) << c.script;
    }
}

TEST_F(Orbvue, NoFilesDrawsTheBackgroundOnly) {
    // files() is not called here, so NFILES keeps the value the answer record starts with.
    EXPECT_EQ(run("saveas empty.png\nmenu 40004\n"), 0) << text();
    EXPECT_EQ(window.title, "Strativa 3-D Display");
    EXPECT_TRUE(window.menu.entries[1].items.empty());
    const platform::RgbImage img = picture("empty.png");
    EXPECT_EQ(img.width, 786);
    // Every pixel has to match, so a stray line or an uncleared edge would fail the test.
    EXPECT_EQ(count_near(img, kBackRgb), img.width * img.height);
}

TEST_F(Orbvue, SavedPicturesByTheirNamesAndACancelledSaveWritesNothing) {
    files({{"RED.DAT", "Red"}});
    // The ending of the name chooses the format, and the capitals in VIEW.BMP check that case does
    // not matter.
    EXPECT_EQ(run("saveas view.png\nmenu 40004\nsaveas VIEW.BMP\nmenu 40004\ncancelsave\nmenu 40004\n"), 0) << text();
    // Reads the first four bytes, which identify the format. In a shorter file the rest stay zero
    // and the comparison fails.
    auto head = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::string h(4, '\0');
        in.read(h.data(), 4);
        return h;
    };
    EXPECT_EQ(head("view.png"), "\x89PNG");
    EXPECT_EQ(head("VIEW.BMP").substr(0, 2), "BM");
    // The box comes up for the cancelled save too, hence three entries for two pictures.
    EXPECT_EQ(boxes.script().count("save \"Select BMP Output File\" PLOT.BMP -> "), 3) << text();
    EXPECT_TRUE(boxes.script().contains(
        "PLOT.BMP -> cancel filter Windows PNG File (*.PNG)|*.PNG|Windows Bitmap File (*.BMP)|*.BMP|All Files|*.*|"));
    int pictures = 0;
    for (const auto& e : fs::directory_iterator(".")) {
        // Put in capitals first, so that view.png and VIEW.BMP are both counted.
        const std::string ext = fortio::upper_az(e.path().extension().string());
        pictures += ext == ".PNG" || ext == ".BMP";
    }
    EXPECT_EQ(pictures, 2);  // the cancelled save added none
}

TEST_F(Orbvue, AFileThatCannotBeOpenedEndsTheRunAfterTheFirstFrame) {
    files({{"RED.DAT", "Red"}, {"MISSING.DAT", "Gone"}, {"BLUE.DAT", "Blue"}});
    EXPECT_EQ(run("key Up\n"), 1) << text();
    EXPECT_TRUE(boxes.script().contains(
        "box \"ERROR\" OK exclamation default 1: ERROR: Could not open one or more of the input files!"))
        << text();
    // The first frame is drawn before the run gives up, and the Up key waiting in the script never
    // brings a second.
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(boxes.script().contains("event key")) << text();  // no event handled
    // The viewer still holds its view after the run, so the picture can be taken from it here.
    const platform::RgbImage first = viewer.gl->picture();
    EXPECT_GT(count_near(first, kRedRgb), 1000);  // the files before the failing one
    // The blue file exists but comes after the missing one in the list, so it is not drawn.
    EXPECT_EQ(count_near(first, kBlueRgb), 0);
}

TEST_F(Orbvue, HelpOpensTheViewersPage) {
    EXPECT_EQ(run("menu 40017\n"), 0) << text();
    EXPECT_TRUE(boxes.script().contains("/DOCS/NONE.HTM")) << text();
    const fs::path docs = folder.path() / "Quintvale" / "Strativa8X" / "DOCS";
    fs::create_directories(docs);
    // The stream is a temporary and closes at the end of this statement, so the page is on disk
    // before the next run looks for it.
    std::ofstream(docs / "ORBVUE.HTM") << "<html></html>\n";
    // Without this the NONE.HTM entry of the first run would still be in the log.
    boxes.script().clear();
    EXPECT_EQ(run("menu 40017\n"), 0) << text();
    EXPECT_TRUE(boxes.script().contains("/DOCS/ORBVUE.HTM")) << text();
}

// The turn of a drag against the arrows' (pixel rows counted upward: a
// drag up turns like Up, a drag right like Right).
TEST_F(Orbvue, DragsTurnOneDegreePerPixelLikeTheArrows) {
    files({{"RED.DAT", "Red"}});
    // Builds the expected matrix with the viewer's own turn(), from (degrees, axis) pairs: axis 1
    // is x and axis 2 is y. The order of the pairs matters, as the turns accumulate.
    auto turned = [](std::vector<std::pair<float, int>> turns) {
        orbvue::View v = orbvue::make_view(0, 0, 100, 0);
        platform::Scene s;
        for (auto [deg, axis] : turns) orbvue::turn(v, s, deg, axis);
        return v.TURN;
    };
    // Moving from row 100 to 95 and then to 90 is two steps of 5 pixels up, so two turns of 5
    // degrees about x, the same as two Up keys. Five pixels to the right give -5 degrees about y,
    // like one Right key.
    struct Case {
        const char* script;
        platform::Mat4 want;
    } cases[] = {
        {"press 100 100\nmove 100 95\nmove 100 90\nrelease 100 90\n", turned({{5, 1}, {5, 1}})},
        {"press 100 100\nmove 105 100\nrelease 105 100\n", turned({{-5, 2}})},
        {"key Up\nkey Up\n", turned({{5, 1}, {5, 1}})},
        {"key Right\n", turned({{-5, 2}})},
        // Without the button down moves do not turn; after the release neither.
        {"move 130 20\npress 100 100\nrelease 100 100\nmove 140 60\n", platform::Mat4::identity()},
        {"key ctrl+Left\nkey shift+Right\n", platform::Mat4::identity()},
    };
    for (const Case& c : cases) {
        viewer = orbvue::Viewer();
        EXPECT_EQ(run(c.script), 0) << text();
        // Compares the 3 x 3 rotation part, with a small tolerance for rounding in the single
        // precision products.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(viewer.view.TURN.m[i][j], c.want.m[i][j], 1e-5f) << c.script << i << j;
    }
}

TEST_F(Orbvue, MovesQueuedTogetherAreDrawnAsOneFrame) {
    files({{"RED.DAT", "Red"}});
    std::string script = "press 100 100\n";
    // Twenty moves of one pixel each. Drawn one by one they would bring the count to 21.
    for (int i = 1; i <= 20; ++i) script += "move " + std::to_string(100 + i) + " 100\n";
    EXPECT_EQ(run(script), 0) << text();
    EXPECT_EQ(frames, 2);  // the first frame and one for the twenty moves
}

TEST_F(Orbvue, WheelPageKeysAndShiftedArrowsZoom) {
    files({{"RED.DAT", "Red"}});
    // The distance after so many steps from 100, where one step is 9: one nearer gives 91, two
    // nearer 82, one farther 109 and two farther 118.
    auto steps = [](int nearer, int farther) {
        orbvue::View v = orbvue::make_view(0, 0, 100, 0);
        for (int i = 0; i < nearer; ++i) orbvue::nearer(v);
        for (int i = 0; i < farther; ++i) orbvue::farther(v);
        return v.EYEDIST;
    };
    struct Case {
        const char* script;
        float want;
    } cases[] = {
        {"wheel 1\n", steps(1, 0)},
        {"wheel -1\nwheel -1\n", steps(0, 2)},
        {"key PageUp\nkey shift+Up\n", steps(2, 0)},
        {"key shift+Down\n", steps(0, 1)},
        {"key PageDown\n", steps(0, 1)},
    };
    for (const Case& c : cases) {
        // The distance is kept in the viewer, so each case needs a new one to start from 100
        // again.
        viewer = orbvue::Viewer();
        EXPECT_EQ(run(c.script), 0) << text();
        EXPECT_FLOAT_EQ(viewer.view.EYEDIST, c.want) << c.script;
    }
}

// Answer sets the viewer cannot take: a message on stderr and in a box, a
// non-zero exit, nothing written.
TEST_F(Orbvue, UnreadableOrBadAnswerSetsEndTheRun) {
    struct Case {
        const char* what;
        // Spoils the valid set already on disk, either by damaging the file itself or by changing
        // the record it is given and writing that out.
        std::function<void(frame::AnswerRecord&)> prepare;
        const char* message;
    } cases[] = {
        {"missing", [](frame::AnswerRecord&) { fs::remove("ORBVUE.ANS"); }, "ERROR: Cannot open ORBVUE.ANS"},
        {"short", [](frame::AnswerRecord&) { fs::resize_file("ORBVUE.ANS", 1000); }, "ERROR: ORBVUE.ANS holds no answer record 1"},
        {"pointer past the end", [](frame::AnswerRecord&) { support::write_answer_set("ORBVUE.ANS", {frame::AnswerRecord(orbvue::orbvue_answers())}, 3); },
         "ERROR: ORBVUE.ANS holds no answer record 3"},
        {"NFILES 106", [](frame::AnswerRecord& r) { r.set_int("NFILES", 106); support::write_answer_set("ORBVUE.ANS", {r}); },
         "ERROR: NFILES of ORBVUE.ANS is 106"},
        {"NFILES -1", [](frame::AnswerRecord& r) { r.set_int("NFILES", -1); support::write_answer_set("ORBVUE.ANS", {r}); },
         "ERROR: NFILES of ORBVUE.ANS is -1"},
        {"background colour", [](frame::AnswerRecord& r) { r.set_int("BKCOLOR", 101); support::write_answer_set("ORBVUE.ANS", {r}); },
         "ERROR: Background colour index 101"},
    };
    for (const Case& c : cases) {
        boxes.script().clear();
        support::write_answer_set("ORBVUE.ANS", {rec});
        // A copy, so that the bad value of one case does not reach the next.
        frame::AnswerRecord r = rec;
        c.prepare(r);
        // Counted after prepare, since one case removes the answer file. A file left behind by the
        // refused run would change the number.
        const auto before = std::distance(fs::directory_iterator("."), fs::directory_iterator());
        EXPECT_NE(run("", {}, false), 0) << c.what;
        EXPECT_TRUE(boxes.script().contains(c.message)) << c.what << "\n" << text();
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), before) << c.what;
    }
}

}  // namespace
