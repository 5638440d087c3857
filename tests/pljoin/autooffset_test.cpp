// Automatic overlay offsets: the offsets of each kind of map, the warnings
// and refusals with their exact texts, and reading the first corner record
// of a plot.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "programs/pljoin/autooffset.hpp"
#include "support/box_recorder.hpp"
#include "support/plot_file_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

using Lines = std::vector<std::string>;
using support::PlotFileBuilder;

// The channel lent to AUTOCHECK and GETCORNERS for reading plots.
constexpr int kUnit = 51;

// The two ends of a map in the order of its corner record. For a section the first end is the left
// one, and z is the height.
struct C6 {
    double x1, y1, z1, x2, y2, z2;
};

// A plot of one part with its corner record after a pen and a move.
void write_plot(const std::string& name, const C6& c) {
    // The pen and the move stand before the corners so that the reader has to step over them to
    // find the record.
    PlotFileBuilder b;
    b.pen(1).move(3, 0, 0).corners(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2).move(1, 10, 10).code(40).code(9);
    b.write(name);
}

// The answers of a merge of up to three plots, main plot 1 at offset (5, 5),
// the others marked for automatic offsets.
struct Answers {
    std::array<std::string, pljoin::kMaxPlots> names;
    std::array<float, pljoin::kMaxPlots> xoff{}, yoff{};
    std::array<std::int32_t, pljoin::kMaxPlots> autooffset{};
    int numplots = 2, mainplot = 1;

    Answers() {
        // File names go in as 512-character fields padded with blanks, in the unused slots too.
        names.fill(fortio::pad("", 512));
        names[0] = fortio::pad("MAIN.PLT", 512);
        names[1] = fortio::pad("OVER.PLT", 512);
        names[2] = fortio::pad("THIRD.PLT", 512);
        // The main plot stands away from zero so that an overlay offset which forgot to include it
        // would show.
        xoff[0] = yoff[0] = 5;
        // The main plot is marked as well, which must not change its own offset. The third plot
        // counts only when a test raises numplots.
        autooffset.fill(1);
    }
    // AUTOCHECK writes its offsets through this view into the arrays here, so the tests read the
    // results from the Answers object, which has to outlive the call.
    pljoin::OverlayPlots plots() {
        return {numplots, names, xoff, yoff, autooffset, mainplot};
    }
};

// AUTOCHECK on a main plot and one overlay; the run's error flag.
int check(Answers& a, const C6& main, const C6& over) {
    write_plot("MAIN.PLT", main);
    write_plot("OVER.PLT", over);
    pljoin::MergeRun r;
    pljoin::AUTOCHECK(r, kUnit, a.plots());
    // Refusal cases come through here too, so the channel has to be closed on those paths as well.
    EXPECT_FALSE(fortio::channels().is_open(kUnit));
    return r.IERR;
}

// The offset is the overlay's distance from the main plot's left end, plus the main plot's own 5.
// For plans that is x and y: 1100-1000+5 = 105. For sections x runs along the line and y is the
// difference in height: from 5000 in the north to 4800 gives 205, and heights 150 over 100 give
// 55. In the last case the overlay starts sqrt(50*50+10*10) = 50.99 before the main line, so its
// distance is negative.
TEST(PljoinAutoOffset, OffsetsFollowTheMainPlotsAxes) {
    support::ScratchDir dir;
    struct Case {
        const char* what;
        C6 main, over;
        float xoff, yoff;
    } cases[] = {
        {"plans", {1000, 2000, 350, 1500, 2400, 350}, {1100, 2100, 350, 1400, 2300, 350}, 105, 105},
        {"north-south, left end north", {500, 5000, 100, 500, 4000, 300}, {500, 4800, 100, 500, 4100, 300}, 205, 5},
        {"north-south, left end south", {500, 4000, 100, 500, 5000, 300}, {500, 4200, 150, 500, 4900, 300}, 205, 55},
        {"east-west, left end west", {1000, 700, 0, 2000, 700, 100}, {1300, 700, 10, 1900, 700, 100}, 305, 15},
        {"east-west, left end east", {2000, 700, 0, 1000, 700, 100}, {1800, 700, 0, 1100, 700, 100}, 205, 5},
        // 0.3 of the main line's 141.42 along it.
        {"angled", {0, 0, 0, 100, 100, 50}, {30, 30, 10, 80, 80, 50}, 42.426407f + 5, 15},
        {"angled, before the main line's left end", {0, 0, 0, 100, 20, 50}, {-50, -10, 0, 80, 16, 50},
         -50.990196f + 5, 5},
    };
    for (const auto& k : cases) {
        support::BoxRecorder boxes;
        Answers a;
        EXPECT_EQ(check(a, k.main, k.over), 0) << k.what;
        // A small tolerance is allowed because the angled distances come from square roots in
        // single precision.
        EXPECT_NEAR(a.xoff[1], k.xoff, 1e-3) << k.what;
        EXPECT_NEAR(a.yoff[1], k.yoff, 1e-3) << k.what;
        EXPECT_EQ(a.xoff[0], 5.0f) << k.what;  // the main plot's own offsets stay
        EXPECT_FALSE(boxes.script().contains("box")) << k.what;
    }
}

// Plot 2 is the main one, with its corner at 0,0 and offsets 2,4. Plot 1 starts at 100,100 and
// gets 102,104; plot 3 starts at 10,30 and gets 12,34.
TEST(PljoinAutoOffset, AnyPlotMayBeTheMainOne) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    write_plot("MAIN.PLT", {100, 100, 20, 200, 200, 20});
    write_plot("OVER.PLT", {0, 0, 20, 50, 50, 20});
    write_plot("THIRD.PLT", {10, 30, 20, 50, 50, 20});
    Answers a;
    a.numplots = 3;
    a.mainplot = 2;
    // Only the first two offsets are given and the rest become zero. The 1 and the 3 for plot 1
    // are there to be overwritten.
    a.xoff = {1, 2};
    a.yoff = {3, 4};
    pljoin::MergeRun r;
    platform::PROGOPEN(' ', "Plot Merging");
    pljoin::AUTOCHECK(r, kUnit, a.plots());
    EXPECT_EQ(r.IERR, 0);
    EXPECT_EQ(a.xoff[0], 102.0f);
    EXPECT_EQ(a.yoff[0], 104.0f);
    EXPECT_EQ(a.xoff[1], 2.0f);
    EXPECT_EQ(a.xoff[2], 12.0f);
    EXPECT_EQ(a.yoff[2], 34.0f);
    EXPECT_EQ(platform::kit().get_string(platform::kStatusText), "Calculating Automatic Offsets");
}

// With no plot file on disk, any attempt to read one would show a box and set IERR to 1, so a
// quiet return proves that nothing was opened.
TEST(PljoinAutoOffset, NothingIsReadWithoutAnOverlayToSet) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    Answers a;  // no plot file exists
    a.autooffset.fill(0);
    // A mark on the main plot alone is no reason to read anything.
    a.autooffset[0] = 1;  // only the main plot marked
    pljoin::MergeRun r;
    pljoin::AUTOCHECK(r, kUnit, a.plots());
    // All the marks are set here, but a merge of one plot has no overlay.
    Answers one;
    one.numplots = 1;
    pljoin::AUTOCHECK(r, kUnit, one.plots());
    EXPECT_EQ(r.IERR, 0);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(a.xoff[1], 0.0f);
}

// A level that differs by 2 warns and one that differs by 1 does not. Sections compare the
// coordinate they share, easting for north-south and northing for east-west. Values are written
// ten columns wide with one decimal, so a northing of 1.0e9, which needs twelve, comes out as
// asterisks.
TEST(PljoinAutoOffset, ALevelOrLineOffTheMainPlotWarns) {
    support::ScratchDir dir;
    // A warning is an OK/Cancel box with the first button as default, unlike the refusals, which
    // are read from errors().
    const std::string prefix = "box \"PLOT File Warning\" OKCancel exclamation default 1: ";
    struct Case {
        const char* what;
        C6 main, over;
        std::string message;  // empty: no warning
    } cases[] = {
        {"plan two above", {1000, 2000, 350, 1500, 2400, 350}, {1100, 2100, 352, 1400, 2300, 352},
         "Warning: Elevation of Overlay Plot OVER.PLT\rdoes not match that of Main Plot MAIN.PLT\r\r"
         " Overlay Plot Elevation     352.0\r    Main Plot Elevation     350.0"},
        {"plan one above", {1000, 2000, 350, 1500, 2400, 350}, {1100, 2100, 351, 1400, 2300, 351}, ""},
        {"north-south section elsewhere", {500, 5000, 100, 500, 4000, 300}, {520, 4800, 100, 520, 4100, 300},
         "Warning: Easting of Overlay Plot OVER.PLT\rdoes not match that of Main Plot MAIN.PLT\r\r"
         " Overlay Plot Easting     520.0\r    Main Plot Easting     500.0"},
        {"east-west section elsewhere", {1000, 700, 0, 2000, 700, 100}, {1300, 1.0e9, 0, 1900, 1.0e9, 100},
         "Warning: Northing of Overlay Plot OVER.PLT\rdoes not match that of Main Plot MAIN.PLT\r\r"
         " Overlay Plot Northing**********\r    Main Plot Northing     700.0"},
    };
    for (const auto& k : cases) {
        support::BoxRecorder boxes;
        Answers a;
        EXPECT_EQ(check(a, k.main, k.over), 0) << k.what;  // the run goes on
        const Lines& t = boxes.script().transcript();
        if (k.message.empty()) {
            EXPECT_FALSE(boxes.script().contains("box")) << k.what;
            continue;
        }
        // The transcript must hold a beep and one box. The check is an ASSERT because both entries
        // are indexed next.
        ASSERT_EQ(t.size(), 2u) << k.what;
        EXPECT_EQ(t[0], "beep");
        // Only the start of the entry is compared, so whatever the recorder adds after the message
        // does not matter.
        EXPECT_EQ(t[1].substr(0, prefix.size() + k.message.size()), prefix + k.message) << k.what;
        EXPECT_TRUE(boxes.errors().empty());
    }
}

// A refusal sets IERR to 1 and leaves the overlay's offset at zero. An overlay with zero corners
// gives two messages in a fixed order, since the check goes on to compare the kinds of map after
// reporting the corners.
TEST(PljoinAutoOffset, RefusalsStopTheMerge) {
    support::ScratchDir dir;
    const std::string type_text =
        "ERROR: Plot type for OVER.PLT\ris not the same as that of main plot.\rCannot automatically set offset.\r"
        "\rIn order to use automatic offset, all maps\rmust be of similar type (plan, N-S section,\rE-W section).";
    const std::string zero_over = "ERROR: Map corners for OVER.PLT\rare all zero.  Contact Strativa support.";
    const C6 plan{1000, 2000, 350, 1500, 2400, 350}, section{500, 5000, 100, 500, 4000, 300};
    struct Case {
        const char* what;
        C6 main, over;
        Lines errors;
    } cases[] = {
        {"a plan over a section", section, plan, {type_text}},
        // Missing corners are refused, and the kind of map differs too.
        {"an overlay without corners", plan, {0, 0, 0, 0, 0, 0}, {zero_over, type_text}},
    };
    for (const auto& k : cases) {
        support::BoxRecorder boxes;
        Answers a;
        EXPECT_EQ(check(a, k.main, k.over), 1) << k.what;
        EXPECT_EQ(boxes.errors(), k.errors) << k.what;
        EXPECT_EQ(a.xoff[1], 0.0f) << k.what;
    }

    // A main plot whose only corner record follows the end of its first part.
    {
        support::BoxRecorder boxes;
        PlotFileBuilder b;
        // Code 7 ends the first part, and the search for corners stops there, so the valid record
        // behind it is not used.
        b.move(3, 0, 0).code(7).corners(0, 0, 5, 10, 10, 5).code(9);
        b.write("MAIN.PLT");
        write_plot("OVER.PLT", plan);
        Answers a;
        pljoin::MergeRun r;
        pljoin::AUTOCHECK(r, kUnit, a.plots());
        EXPECT_EQ(r.IERR, 1);
        // Only one message is expected: a main plot without corners is refused before the
        // overlay's kind is compared with it.
        EXPECT_EQ(boxes.errors(), (Lines{"ERROR: Map corners for MAIN.PLT\rare all zero.  Contact Strativa support."}));
    }
    // Missing files, the main plot's and an overlay's, in the same words.
    for (const char* missing : {"MAIN.PLT", "OVER.PLT"}) {
        support::BoxRecorder boxes;
        // Both files are written again on each pass, because the pass before removed one of them.
        write_plot("MAIN.PLT", plan);
        write_plot("OVER.PLT", plan);
        std::filesystem::remove(missing);
        Answers a;
        pljoin::MergeRun r;
        pljoin::AUTOCHECK(r, kUnit, a.plots());
        EXPECT_EQ(r.IERR, 1);
        EXPECT_EQ(boxes.errors(),
                  (Lines{"ERROR: Main Plot file " + std::string(missing) + "\rdoes not exist.  Check your input"}));
    }
}

// The point 30,0 lies 30/sqrt(2) = 21.2 from the line y = x, and so does 80,50, which gives the T1
// and T2 in the message. A main line whose ends share x and y but not height counts as angled, yet
// it has no direction to measure along. Both stop the merge, though their boxes have the same
// buttons and icon as a warning.
TEST(PljoinAutoOffset, AngledOverlaysMustLieOnTheMainLine) {
    support::ScratchDir dir;
    struct Case {
        const char* what;
        C6 main, over;
        std::string box;
    } cases[] = {
        {"off the line", {0, 0, 0, 100, 100, 50}, {30, 0, 0, 80, 50, 50},
         "box \"Automatic Offset Error\" OKCancel exclamation default 1: "
         "Angled plot does not pass proximity check to main plot\r T1 =       21.2 T2 =       21.2\r"
         "This is a fatal error.  Use manual offset, or\rcheck your plots."},
        {"a main line of no length", {5, 5, 0, 5, 5, 100}, {5, 5, 0, 5, 5, 50},
         "box \"PLOT File Warning\" OKCancel exclamation default 1: "
         " Overlay coordinate error.  Left and Right Ends at same\r location."},
    };
    for (const auto& k : cases) {
        support::BoxRecorder boxes;
        Answers a;
        EXPECT_EQ(check(a, k.main, k.over), 1) << k.what;
        const Lines& t = boxes.script().transcript();
        ASSERT_EQ(t.size(), 2u) << k.what;
        EXPECT_EQ(t[0], "beep");
        EXPECT_EQ(t[1].substr(0, k.box.size()), k.box) << k.what;
        EXPECT_EQ(a.xoff[1], 0.0f) << k.what;
    }
}

// GETCORNERS on a plot of these lines; the boxes it showed.
Lines corners_of(const PlotFileBuilder& b, pljoin::Corner3& ll, pljoin::Corner3& ur, int& ierr) {
    support::BoxRecorder boxes;
    b.write("P.PLT");
    fortio::channels().open_text(kUnit, "P.PLT", fortio::Status::Old);
    // GETCORNERS leaves the corners alone when it finds none, so they are zeroed here to make a
    // missing record recognisable.
    ll = ur = {};
    // A start value other than 0 or 1 shows that GETCORNERS sets the flag itself, on success too.
    ierr = 5;
    pljoin::GETCORNERS(ll, ur, kUnit, ierr);
    fortio::channels().close(kUnit);
    return boxes.errors();
}

// A wrong count of operand lines for any of these commands would make the reader take an operand
// for a code and miss the corner record at the end.
TEST(PljoinAutoOffset, CornersAreFoundPastEveryOtherCommand) {
    support::ScratchDir dir;
    PlotFileBuilder b;
    b.move(3, 1, 1).move(21, 1, 1).move(31, 1, 1).text(4, 1, 1, 0, "A").text(34, 1, 1, 0, "B").move(5, 1, 1);
    // The first two lines here are the size and number of the symbol begun by code 5 at the end of
    // the line above.
    b.line("0.5").line("2").pen(3).code(8).line("2").code(28).line("0.1").code(10).code(35).code(40);
    b.code(15).point(0, 0).point(1, 1).code(16).line("2").point(0, 0).point(1, 1).code(41).line("350");
    b.code(42).point(2, 1).move(43, 1, 1).line("0.5").line("1").text(44, 1, 1, 0, "LAG");
    // Six different values, so that swapped axes or swapped ends would show in the checks.
    b.corners(1, 2, 3, 4, 5, 6).code(9);
    pljoin::Corner3 ll, ur;
    int ierr = 0;
    EXPECT_TRUE(corners_of(b, ll, ur, ierr).empty());
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(ll.x, 1.0f);
    EXPECT_EQ(ll.z, 3.0f);
    EXPECT_EQ(ur.x, 4.0f);
    EXPECT_EQ(ur.z, 6.0f);
    EXPECT_EQ(pljoin::MAPTYPE(ll, ur), pljoin::kAngled);
}

TEST(PljoinAutoOffset, APlotWithoutReadableCornersKeepsThemZero) {
    support::ScratchDir dir;
    // A record that does not read gives two boxes in this order. A plot that reads well but stops
    // before its corners gives only the second, and the end of a first part gives none.
    const Lines read_error = {" PLOT FILE READ ERROR", " PLOT FILE EXISTENCE ERROR"};
    const Lines no_corners = {" PLOT FILE EXISTENCE ERROR"};
    // Several inputs have a complete corner record after the point where the search must stop, so
    // reading on by mistake would turn up corners that are not zero.
    struct Case {
        const char* what;
        Lines in;
        Lines errors;
        int ierr;
    } cases[] = {
        {"end of the file", {"6", "1"}, read_error, 0},
        {"a code that does not read", {"six"}, read_error, 0},
        {"a short corner record", {"39", "1,2,3,4,5"}, read_error, 0},
        {"a point that does not read", {"3", "1,x", "39", "1,2,3,4,5,6"}, read_error, 0},
        {"a polygon point missing", {"16", "3", "1,1", "39"}, read_error, 0},
        {"a text without its angle", {"4", "1,1"}, read_error, 0},
        {"the end of the plot first", {"9", "39", "1,2,3,4,5,6"}, no_corners, 0},
        {"a code no program writes", {"24", "39", "1,2,3,4,5,6"}, no_corners, 0},
        {"the end of the first part", {"7", "39", "1,2,3,4,5,6"}, {}, 0},
        {"an illegal code", {"45", "39", "1,2,3,4,5,6"},
         {"Error in plot file.  Illegal Plot Code.  Please\rsave this file and contact Strativa support"}, 1},
    };
    for (const auto& k : cases) {
        PlotFileBuilder b;
        for (const auto& l : k.in) b.line(l);
        pljoin::Corner3 ll, ur;
        int ierr = 0;
        EXPECT_EQ(corners_of(b, ll, ur, ierr), k.errors) << k.what;
        // Missing corners are not an error at this level: the flag stays 0 and the zero corners
        // carry the news to AUTOCHECK. Only the illegal code sets it to 1.
        EXPECT_EQ(ierr, k.ierr) << k.what;
        EXPECT_EQ(pljoin::MAPTYPE(ll, ur), pljoin::kNoCorners) << k.what;
    }
}

TEST(PljoinAutoOffset, MapTypesInTheirOrderWithExactEquality) {
    using pljoin::Corner3;
    struct Case {
        Corner3 ll, ur;
        int type;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, pljoin::kNoCorners},
        {{0, 0, 0}, {0, 0, 1}, pljoin::kAngled},  // one point, two heights
        {{1, 2, 5}, {1, 2, 5}, pljoin::kPlan},                           // a point at one level is a plan
        {{1, 9, 0}, {1, 2, 5}, pljoin::kNorthSouthFromNorth},
        {{1, 2, 0}, {1, 9, 5}, pljoin::kNorthSouthFromSouth},
        {{1, 2, 0}, {9, 2, 5}, pljoin::kEastWestFromWest},
        {{9, 2, 0}, {1, 2, 5}, pljoin::kEastWestFromEast},
        {{1, 2, 0}, {1.0001f, 9, 5}, pljoin::kAngled},
    };
    for (const auto& k : cases) EXPECT_EQ(pljoin::MAPTYPE(k.ll, k.ur), k.type);
}

}  // namespace
