// Frames of the viewer's scenes drawn offscreen: the colours of shown and
// hidden parts, the depth test, the turned view, shading against the unlit
// mode, the background; and the frame saved as BMP, PCX or PNG. Regions
// and colours are checked, never whole pictures: the software rasteriser
// may change between Mesa versions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "frame/userfiles.hpp"
#include "platform/backends.hpp"
#include "platform/gl3d/offscreen.hpp"
#include "platform/gl3d/renderer.hpp"
#include "platform/kit.hpp"
#include "programs/orbvue/display.hpp"
#include "programs/orbvue/view.hpp"
#include "render.hpp"  // plt2png's PNG reader
#include "store/rectfile.hpp"
#include "support/display_builder.hpp"
#include "support/file_limit.hpp"
#include "support/scratch_dir.hpp"

namespace {

using support::DisplayFileBuilder;

constexpr int kW = 320, kH = 240;
constexpr float kDist = 100.0f;

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << '(' << c.r << ',' << c.g << ',' << c.b << ')'; }

// Palette indices of the fixture.
constexpr int kRed = 1, kBlue = 2, kOrange = 3, kGreen = 4, kBack = 5, kPurple = 6;
const Rgb kColours[] = {{0, 0, 0},    {220, 0, 0},   {0, 0, 220},  {200, 100, 0},
                        {0, 180, 0}, {40, 40, 40}, {120, 0, 160}};

bool near_rgb(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
// Equal up to the rasteriser's rounding.
bool same(Rgb a, Rgb b) { return near_rgb(a, b, 1); }

Rgb pixel(const platform::RgbImage& img, int x, int y) {
    const std::uint8_t* p = img.rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                                              static_cast<std::size_t>(x)) * 3;
    return {p[0], p[1], p[2]};
}

int count_near(const platform::RgbImage& img, Rgb c, int tol = 1) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) n += near_rgb(pixel(img, x, y), c, tol);
    return n;
}

// The pixel of world point (x, y, z) in the start view (eye on +z at
// kDist, 45 degrees vertical).
Rgb seen_at(const platform::RgbImage& img, float x, float y, float z = 0.0f) {
    const float f = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f);
    const float aspect = static_cast<float>(img.width) / static_cast<float>(img.height);
    const float nx = f / aspect * x / (kDist - z), ny = f * y / (kDist - z);
    const int px = static_cast<int>((nx + 1.0f) * 0.5f * static_cast<float>(img.width));
    const int py = static_cast<int>((1.0f - ny) * 0.5f * static_cast<float>(img.height));
    return pixel(img, px, py);
}

store::Rect3D flat_rect(float x0, float x1, float y0, float y1, float z, int pen) {
    store::Rect3D r;
    r.corner = {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
    r.pen = pen;
    return r;
}

// The fixture: two rectangles (red in front, blue 10 behind and partly
// under it), a tilted orange surface of two triangles, a green tube along
// y, a one-sided purple facet facing +z; seen from +z, red and blue upper
// left, purple upper right, orange lower right.
class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        platform::kit().set_backend(std::make_unique<platform::ScriptedBackend>());
        auto& pal = frame::screen_palette();
        pal = frame::ScreenPalette();
        for (int i = 1; i <= kPurple; ++i) pal.colours[i] = {kColours[i].r, kColours[i].g, kColours[i].b};
    }
    void TearDown() override {
        platform::kit().set_backend(platform::make_unattended_backend());
        frame::screen_palette() = frame::ScreenPalette();
    }

    void build_fixture() {
        {
            DisplayFileBuilder front("FRONT.DAT", 5);
            front.add(flat_rect(-35, -15, 5, 25, 0, kRed));
            DisplayFileBuilder back("BACK.DAT", 5);
            back.add(flat_rect(-45, -25, 0, 15, -10, kBlue));
            DisplayFileBuilder surf("SURF.DAT", 3);
            // z = 0.5 (x - 10): facing +z and -x.
            surf.add(orbvue::TriangleRec{{10, 40, 40}, {-25, -25, -5}, {0, 15, 15}});
            surf.add(orbvue::TriangleRec{{10, 40, 10}, {-25, -5, -5}, {0, 15, 0}});
            DisplayFileBuilder seg("SEG.DAT", 1);
            seg.add(orbvue::SegmentRec{0, -30, 0, 0, 30, 0, kGreen});
            DisplayFileBuilder one("ONESIDE.DAT", 4);
            one.add(orbvue::QuadRec{{{{15, 10, 0}, {30, 10, 0}, {30, 25, 0}, {15, 25, 0}}}});
        }
        orbvue::DisplaySet set;
        set.files = {"FRONT.DAT", "BACK.DAT", "SURF.DAT", "SEG.DAT", "ONESIDE.DAT"};
        set.fcolor[3] = kOrange;
        set.fcolor[5] = kPurple;
        build(set);
    }
    void build(const orbvue::DisplaySet& set) {
        orbvue::UsedColours used{};
        const orbvue::SceneCounts c = orbvue::COUNT3D(set, used);
        ASSERT_TRUE(orbvue::BUILD3D(set, used, c, scene_));
        view_ = orbvue::make_view(0, 0, kDist, kBack);
        orbvue::reset_turn(view_, scene_);
    }
    platform::RgbImage draw(int mode) {
        orbvue::DRAW3D(view_, scene_, mode, gl_);
        return out_.picture();
    }

    support::ScratchDir dir_;
    platform::gl3d::Offscreen out_{kW, kH};
    platform::gl3d::Renderer gl_;
    platform::Scene scene_;
    orbvue::View view_;

public:
    Frame() { gl_.resize(kW, kH); }
};

TEST_F(Frame, ShownPartsInTheirColoursHiddenPartsAbsent) {
    build_fixture();
    const platform::RgbImage img = draw(platform::kDrawUnlit);
    const Rgb red = kColours[kRed], blue = kColours[kBlue], orange = kColours[kOrange], green = kColours[kGreen];
    const Rgb back = {39, 39, 39};  // 40 / 256 of 255
    struct Probe {
        const char* what;
        float x, y, z;
        Rgb want;
    } probes[] = {
        {"red rectangle alone", -18, 22, 0, red},
        {"blue behind red: covered", -28, 10, 0, red},
        {"blue where red is not", -42, 8, -10, blue},
        {"orange surface", 35, -10, 12.5f, orange},
        {"tube", 0, -10, 1.0f, green},
        {"one-sided facet from its front", 22, 18, 0, kColours[kPurple]},
        {"background", 45, 35, 0, back},
        {"background below the rectangles", -30, -20, 0, back},
    };
    for (const Probe& p : probes) EXPECT_PRED2(same, seen_at(img, p.x, p.y, p.z), p.want) << p.what;

    // Hiding the tube (part 4) takes its colour out of the next frame.
    ASSERT_GT(count_near(img, green), 0);
    scene_.show_part(4, false);
    const platform::RgbImage hidden = draw(platform::kDrawUnlit);
    EXPECT_EQ(count_near(hidden, green), 0);
    for (Rgb c : {red, blue, orange}) EXPECT_GT(count_near(hidden, c), 100) << c;
    EXPECT_PRED2(same, seen_at(hidden, 0, -10, 1.0f), back);
    EXPECT_EQ(gl_.builds(), 1);  // the arrays were built for the first frame only
}

TEST_F(Frame, TheTurnedViewSeesTheBackRectangleInFrontAndNoBackFaces) {
    build_fixture();
    orbvue::turn(view_, scene_, 180.0f, 2);  // from -z: x mirrored, blue now nearer
    const platform::RgbImage img = draw(platform::kDrawUnlit);
    EXPECT_EQ(count_near(img, kColours[kPurple]), 0);  // the one-sided facet from behind
    EXPECT_PRED2(same, seen_at(img, 32, 10, 0), kColours[kBlue]);   // the overlap
    EXPECT_PRED2(same, seen_at(img, 18, 22, 0), kColours[kRed]);    // red alone
    EXPECT_PRED2(same, seen_at(img, -18, 22, 0), (Rgb{39, 39, 39}));
}

TEST_F(Frame, ShadingLightsATiltedFaceAndKeepsItsHue) {
    build_fixture();
    const Rgb flat = seen_at(draw(platform::kDrawUnlit), 35, -10, 12.5f);
    const Rgb lit = seen_at(draw(platform::kDrawShaded), 35, -10, 12.5f);
    ASSERT_PRED2(same, flat, kColours[kOrange]);
    // Normal (-0.5, 0, 1) / |.|, light from (1, 1, 1): 0.5 ambient + n.l diffuse.
    const float nl = (-0.5f + 1.0f) / (std::sqrt(1.25f) * std::sqrt(3.0f));
    const Rgb want = {static_cast<int>(std::lround(200 * (0.5f + nl))), static_cast<int>(std::lround(100 * (0.5f + nl))),
                      0};
    EXPECT_FALSE(near_rgb(lit, flat, 10)) << lit;
    EXPECT_PRED3(near_rgb, lit, want, 3);
    EXPECT_NEAR(lit.r, 2 * lit.g, 2) << lit;  // the hue kept
}

TEST_F(Frame, BackgroundDividedBy256AndAnEmptySceneShowsOnlyIt) {
    frame::screen_palette().colours[kBack] = {255, 0, 255};
    orbvue::DisplaySet none;
    build(none);
    for (int mode : {platform::kDrawUnlit, platform::kDrawShaded}) {
        const platform::RgbImage img = draw(mode);
        EXPECT_EQ(count_near(img, {254, 0, 254}, 0), kW * kH) << mode;
    }
}

// A small PCX reader: version 5, 8 bits, planes of run-length coded rows.
platform::RgbImage read_pcx(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    platform::RgbImage img;
    if (b.size() < 128 || b[0] != 0x0A || b[1] != 5 || b[2] != 1 || b[3] != 8 || b[65] != 3) return img;
    auto u16 = [&](int at) { return b[static_cast<std::size_t>(at)] | b[static_cast<std::size_t>(at) + 1] << 8; };
    img.width = u16(8) - u16(4) + 1;
    img.height = u16(10) - u16(6) + 1;
    const int line = u16(66);
    std::vector<std::uint8_t> planes;
    for (std::size_t i = 128; i < b.size();) {
        int n = 1;
        if ((b[i] & 0xC0) == 0xC0) n = b[i++] & 0x3F;
        if (i < b.size()) planes.insert(planes.end(), static_cast<std::size_t>(n), b[i++]);
    }
    if (planes.size() != static_cast<std::size_t>(line) * 3 * static_cast<std::size_t>(img.height)) return {};
    img.rgb.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3);
    for (int y = 0; y < img.height; ++y)
        for (int c = 0; c < 3; ++c)
            for (int x = 0; x < img.width; ++x)
                img.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 3 +
                        static_cast<std::size_t>(c)] =
                    planes[(static_cast<std::size_t>(y) * 3 + static_cast<std::size_t>(c)) * static_cast<std::size_t>(line) +
                           static_cast<std::size_t>(x)];
    return img;
}

std::string head_of(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    s.resize(static_cast<std::size_t>(in.gcount()));
    return s;
}

// An odd width, so BMP rows are padded and PCX rows carry a pad byte.
class Pictures : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        build_fixture();
        small_.make_current();
        gl_.resize(small_.width(), small_.height());
        orbvue::DRAW3D(view_, scene_, platform::kDrawUnlit, gl_);
        frame_ = small_.picture();
    }
    platform::gl3d::Offscreen small_{101, 75};
    platform::RgbImage frame_;
};

TEST_F(Pictures, FormatByTheNamesLastFourCharacters) {
    std::string error;
    ASSERT_TRUE(platform::gl3d::save_frame("view.bmp", 101, 75, error)) << error;
    ASSERT_TRUE(platform::gl3d::save_frame("VIEW.PCX", 101, 75, error)) << error;
    for (const char* png : {"view.png", "view.Png", "VIEW", "view.bmpx"})
        ASSERT_TRUE(platform::gl3d::save_frame(png, 101, 75, error)) << error;

    EXPECT_EQ(head_of("view.bmp", 2), "BM");
    EXPECT_EQ(std::filesystem::file_size("view.bmp"), 54u + 75u * 304u);  // 101 x 3 = 303, padded to 304

    plt2png::Image png;
    for (const char* name : {"view.png", "view.Png", "VIEW", "view.bmpx"}) {
        ASSERT_TRUE(plt2png::read_png(name, png, error)) << name << ": " << error;
        EXPECT_EQ(png.rgb, frame_.rgb) << name;
    }
    const platform::RgbImage pcx = read_pcx("VIEW.PCX");
    EXPECT_EQ(pcx.width, 101);
    EXPECT_EQ(pcx.height, 75);
    EXPECT_EQ(pcx.rgb, png.rgb);
    EXPECT_GT(count_near(pcx, kColours[kBlue]), 0);  // not a picture of the background alone
    // Nothing left under temporary names.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++files;
    EXPECT_EQ(files, 5 + 6);  // the display files and the six pictures
}

TEST_F(Pictures, APictureThatCannotBeWrittenLeavesNoFileUnderItsName) {
    std::string error;
    EXPECT_FALSE(platform::gl3d::save_frame("NOFOLDER/VIEW.PNG", 101, 75, error));
    EXPECT_EQ(error.rfind("NOFOLDER/VIEW.PNG: ", 0), 0u) << error;

    for (const char* name : {"FULL.BMP", "FULL.PCX", "FULL.PNG"}) {
        {
            support::FileSizeLimit disk_full(100);
            error.clear();
            EXPECT_FALSE(platform::gl3d::save_frame(name, 101, 75, error)) << name;
        }
        EXPECT_EQ(error.rfind(std::string(name) + ": ", 0), 0u) << error;
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
    }
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++files;
    EXPECT_EQ(files, 5);  // the display files only
}

}  // namespace
