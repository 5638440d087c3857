// The conversion of plot commands into 3-D rectangles: the file's bytes for
// a hand-derived section plot, plan plots, the corner record's edge cases,
// and the messages and stops of the plot reading.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "platform/stop.hpp"
#include "plot/plotread.hpp"
#include "programs/prismgen/prismgen.hpp"
#include "store/rectfile.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_file_builder.hpp"

namespace {

using Corners = std::array<std::array<float, 3>, 4>;

struct Rect {
    Corners c;
    std::int32_t pen;
};

// The file as the rectangles give it, byte for byte.
std::string file_of(const std::vector<Rect>& rects) {
    std::array<std::byte, 4> head{};
    fortio::put_i32(head, 0, 5);
    std::string s = fortio::seq_record_bytes(head);
    for (const Rect& r : rects) {
        std::array<std::byte, 52> b{};
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t k = 0; k < 3; ++k) fortio::put_f32(b, 12 * i + 4 * k, r.c[i][k]);
        fortio::put_i32(b, 48, r.pen);
        s += fortio::seq_record_bytes(b);
    }
    return s;
}

struct Outcome {
    std::string bytes;
    bool stopped = false;
    prismgen::PlotEnd end = prismgen::PlotEnd::end_of_plot;
};

Outcome convert(const std::vector<std::string>& plot, const prismgen::Origin& o) {
    support::write_lines("IN.PLT", plot);
    Outcome r;
    {
        fortio::TextFile in("IN.PLT", fortio::Status::Old);
        plot::PlotReader reader(in);
        store::RectFileWriter out("3DRECT.DAT");
        prismgen::Converter c(o);
        try {
            r.end = prismgen::convert_plot(reader, out, c);
        } catch (const platform::ProgramStop&) {
            r.stopped = true;
        }
    }
    r.bytes = fortio::read_all_text("3DRECT.DAT");
    return r;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
    lines.push_back(text.substr(at));
    return lines;
}

// A section plot with every kind of operand passed over: origin (900,
// 1800, 100), no rotation; the line from (1000, 2000) towards (1300,
// 2400) is 500 long, so a plot x of 10 is 6 east and 8 north.
TEST(Convert, SectionPlotByteForByte) {
    support::BoxRecorder boxes;
    support::ScratchDir dir;
    const std::vector<std::string> plot = {
        "39", "1000.,2000.,1200.,1300.,2400.,1350.",
        "42", "2.,1.",          // vertical scale 1: silent
        "6", "3",
        "15", "0.,0.", "10.,20.",
        "4", "5.,5.", "90.", "A TEXT LINE, 1 2 3",
        "5", "1.,1.", "2.5", "7",
        "14", "1.,1.", "0.", "15",  // a text line that reads as a code
        "16", "3", "0.,0.", "1.,0.", "1.,1.",
        "34", ".1,.1", "0.", "TEXT",
        "43", "2.,2.", "1.", "3",
        "44", "2.,2.", "45.", "TEXT 44",
        "6", "12",
        "15", "20.,-10.", "-5.,0.",
        "7",
        "15",                   // the next plot keeps the corner and the pen
        "0., 0.", "5., 5.",
        "40", "10", "36", "9",
        "15", "1.,1.", "2.,2.",  // after the end of the file's plot
    };
    const Outcome r = convert(plot, {900, 1800, 100, 0});
    EXPECT_EQ(r.end, prismgen::PlotEnd::code9);
    EXPECT_FALSE(r.stopped);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(r.bytes, file_of({
                           {{{{100, 200, 1120}, {100, 200, 1100}, {106, 208, 1100}, {106, 208, 1120}}}, 3},
                           {{{{112, 216, 1100}, {112, 216, 1090}, {97, 196, 1090}, {97, 196, 1100}}}, 12},
                           {{{{100, 200, 1105}, {100, 200, 1100}, {103, 204, 1100}, {103, 204, 1105}}}, 12},
                       }));
    EXPECT_EQ(r.bytes.substr(0, 12), std::string("\4\0\0\0\5\0\0\0\4\0\0\0", 12));
}

TEST(Convert, PlanPlotsAndCornerRecords) {
    support::BoxRecorder boxes;
    support::ScratchDir dir;
    const struct {
        const char* what;
        std::vector<std::string> plot;
        float rotation;
        std::vector<Rect> rects;
    } cases[] = {
        // Plan, no rotation: the origin comes off; code 41 moves later ones only.
        {"plan", {"39", "1000.,2000.,500.,1400.,2300.,500.", "15", "1.,2.", "3.,5.", "41", "520.", "15", "0.,0.", "1.,1."},
         0,
         {{{{{101, 205, 500}, {101, 202, 500}, {103, 202, 500}, {103, 205, 500}}}, 1},
          {{{{100, 201, 520}, {100, 200, 520}, {101, 200, 520}, {101, 201, 520}}}, 1}}},
        // Plan, rotated: the corner plus the plot point, nothing taken off.
        {"plan rotated", {"39", "1000.,2000.,500.,1400.,2300.,500.", "15", "1.,2.", "3.,5."},
         30,
         {{{{{1001, 2005, 500}, {1001, 2002, 500}, {1003, 2002, 500}, {1003, 2005, 500}}}, 1}}},
        // Both elevations written alike with a fraction: plan.
        {"1250.3", {"39", "1000.,2000.,1250.3,1400.,2300.,1250.3", "15", "0.,0.", "1.,1."},
         0,
         {{{{{100, 201, 1250.3f}, {100, 200, 1250.3f}, {101, 200, 1250.3f}, {101, 201, 1250.3f}}}, 1}}},
        // No code 39: on the vertical through the world origin.
        {"no corner", {"15", "7.,2.", "9.,4."},
         0,
         {{{{{-900, -1800, -96}, {-900, -1800, -98}, {-900, -1800, -98}, {-900, -1800, -96}}}, 1}}},
        // A section line of no length: at its first end.
        {"zero length", {"39", "1000.,2000.,100.,1000.,2000.,300.", "6", "4", "15", "7.,2.", "9.,4."},
         0,
         {{{{{100, 200, 4}, {100, 200, 2}, {100, 200, 2}, {100, 200, 4}}}, 4}}},
    };
    for (const auto& c : cases) {
        const Outcome r = convert(c.plot, {900, 1800, 100, c.rotation});
        EXPECT_EQ(r.bytes, file_of(c.rects)) << c.what;
        EXPECT_FALSE(r.stopped) << c.what;
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

// Section corners in a rotated project are the points of the line turned
// into the model's frame.
TEST(Convert, SectionInRotatedProjectFollowsTheLine) {
    support::ScratchDir dir;
    prismgen::Converter c({1000, 2000, 0, 30});
    c.corner(1000, 2000, 100, 1000 + 50, 2000 + 50 * 1.7320508075688772, 400);
    double X, Y, Z;
    c.PLT2XYZ(100, 10, X, Y, Z);  // 100 along a line at azimuth 30: the model's y axis
    EXPECT_NEAR(X, 0, 1e-3);
    EXPECT_NEAR(Y, 100, 1e-3);
    EXPECT_DOUBLE_EQ(Z, 110);
}

TEST(Convert, MessagesAndStops) {
    support::BoxRecorder boxes;
    support::ScratchDir dir;
    const std::string corner_then = "39\n1000.,2000.,1200.,1300.,2400.,1350.\n15\n0.,0.\n10.,20.";
    const struct {
        const char* what;
        std::string tail;
        bool hard;
        bool stopped;
        int rects;
        std::vector<std::string> shown;  // box lines of the transcript
    } cases[] = {
        {"code 42 not 1", "42\n2.,0.\n15\n0.,0.\n1.,1.", false, false, 2,
         {"WARNING: Exagerrated vertical scale not valid in 3D plot!"}},
        {"code 24", "24\n15\n0.,0.\n1.,1.", false, false, 1, {}},
        {"code 0", "0\n15\n0.,0.\n1.,1.", false, true, 1,
         {"box \"Plot Info\" OK information default 1:  Error in plot file \"PLTDATA.DAT\" in POSTS",
          "box \"Plot Info\" OK information default 1:  Bad code \"ICODE\" "}},
        {"code 45 with HARD.TMP", "45", true, true, 1,
         {"box \"Plot Info\" OK information default 1:  Error in plot file \"PLTDATA.DAT\" in POSTP",
          "box \"Plot Info\" OK information default 1:  Bad code \"ICODE\" "}},
        {"unreadable pair", "1\nA,B", false, true, 1,
         {"box \"Strativa Error\" OK information default 1:  Error in reading plot input file \"PLTDATA.DAT\"."}},
        {"end inside a pair", "15\n1.,1.", false, true, 1,
         {"box \"Strativa Error\" OK information default 1:  Error in reading plot input file \"PLTDATA.DAT\"."}},
        {"unreadable code", "X\n15\n0.,0.\n1.,1.", false, false, 1, {}},
        {"unreadable pen", "6\nP\n15\n0.,0.\n1.,1.", false, false, 1, {}},
        {"end in a text", "4\n1.,1.\n0.", false, false, 1, {}},
        {"symbol number", "5\n1.,1.\n2.\nS", false, true, 1, {"ERROR: Unreadable at the symbol number of plot code 5"}},
        {"count of 16", "16\nN\n1.,1.", false, true, 1, {"ERROR: Unreadable at the point count of plot code 16"}},
        {"code 39 values", "39\n1.,2.,3.,4.", false, true, 1, {"ERROR: End of plot file at the corner values of plot code 39"}},
        {"code 41 value", "41\nZ", false, true, 1, {"ERROR: Unreadable at the level of plot code 41"}},
    };
    for (const auto& c : cases) {
        boxes.clear();
        boxes.script().clear();
        if (c.hard) support::write_lines("HARD.TMP", {""});
        const Outcome r = convert(split(corner_then + "\n" + c.tail), {900, 1800, 100, 0});
        std::filesystem::remove("HARD.TMP");
        EXPECT_EQ(r.stopped, c.stopped) << c.what;
        EXPECT_EQ(r.bytes.size(), 12u + 60u * static_cast<std::size_t>(c.rects)) << c.what;
        const std::string shown = boxes.script().text();
        for (const auto& s : c.shown) EXPECT_NE(shown.find(s), std::string::npos) << c.what << "\n" << shown;
        EXPECT_EQ(boxes.script().count("box ") + boxes.script().count("modal 10520"), static_cast<int>(c.shown.size()))
            << c.what << "\n" << shown;
    }
}

}  // namespace
