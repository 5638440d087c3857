// The plot copy of the merge: frame items kept or dropped, relative and
// inch commands made absolute with the plot's offset, parts and their
// corner records, and the ends of a part, of a file and of the run.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/numtext.hpp"
#include "pljoin_test_util.hpp"
#include "programs/pljoin/plotcopy.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/plot_file_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

using pljointest::Lines;
using pljointest::written;
using support::PlotFileBuilder;

// The channel the input plot is read from, separate from the merged plot on r.out.
constexpr int kInput = 51;

// The file stays open at its position between calls of COPYPLOTFILE, which is how a test copies
// one part after another.
fortio::TextFile& open_input(const PlotFileBuilder& b) {
    b.write("IN.PLT");
    return fortio::channels().open_text(kInput, "IN.PLT", fortio::Status::Old);
}

// One call of the copy on a plot of these lines; the merged plot's lines.
Lines copied(pljoin::MergeRun& r, const PlotFileBuilder& b, const pljoin::CopyOptions& o) {
    fortio::TextFile& in = open_input(b);
    return written(r, [&] { pljoin::COPYPLOTFILE(r, in, o); });
}

// A base plot: corner record, drawing, end of drawing, frame marker and
// the plot frame, title block and scale bar groups.
PlotFileBuilder framed_plot() {
    // The groups of codes 36, 37 and 38 each open and close with the same code, and they come
    // after code 40, which ends the drawing.
    PlotFileBuilder b;
    b.pen(5).move(3, -1, -1);  // before the corner record: a frame item
    b.corners(0, 0, 350, 100, 100, 350).pen(2).move(3, 10, 10).move(1, 90, 10);
    b.code(8).line("2.5").text(4, 50, 50, 0, "LABEL");
    b.code(40).code(10);
    b.code(36).pen(1).move(3, 0, 100).code(36);
    b.code(37).text(4, 5, 5, 0, "TITLE").code(37);
    b.code(38).move(2, 50, 0).code(38);
    b.code(9);
    return b;
}

// Dropping the frame overrides the item switches: the first case has them all on and still loses
// the groups. In the second case the switch at index 1 is off, which removes the group of code 36
// alone.
TEST(PljoinCopy, FrameItemsKeptOrDropped) {
    support::ScratchDir dir;
    struct Case {
        const char* golden;
        bool keep_frame;
        std::array<bool, 4> show;
    } cases[] = {
        {"frame_dropped.PLT", false, {true, true, true, true}},
        {"frame_kept.PLT", true, {true, false, true, true}},  // the plot frame group dropped
    };
    for (const auto& k : cases) {
        pljoin::MergeRun r;
        r.XOFFCUR = 1000;
        r.YOFFCUR = 2000;
        copied(r, framed_plot(), {.keep_frame = k.keep_frame, .SHOWITEM = k.show, .PNUM = 2});
        support::expect_golden("MERGED.PLT", "pljoin", k.golden);
        // The end of the file is noted under the plot number passed in, here 2, and plot 1 must
        // stay open.
        EXPECT_TRUE(r.ended(2)) << k.golden;
        EXPECT_FALSE(r.ended(1)) << k.golden;
        EXPECT_EQ(r.ZLAST, 350.0f) << k.golden;
        // The frame codes only steer the copy and must not reach the merged plot, whether or not
        // the frame is kept. Comparing whole lines is enough, since written coordinates carry a
        // point and cannot equal "36".
        for (const auto& line : support::read_lines("MERGED.PLT"))
            for (const char* frame_code : {"35", "36", "37", "38", "39", "40"})
                EXPECT_NE(line, frame_code) << k.golden;
    }
}

// The current point is kept without the offset, which is added only on writing: 100,200 moved by
// 5,0 is 105,200 and is written as 1105,200. Inch values are multiplied by the scale first, so 2,3
// at 50 with offset 10 gives 110,160, and a move of 0.5,-1 inches from 50,50 ends at 75,0. The
// written code loses its 10, 20 or 30, so 11, 21 and 31 become 1. Texts lose trailing blanks but
// keep leading ones.
TEST(PljoinCopy, CommandsBecomeAbsoluteWithTheOffset) {
    support::ScratchDir dir;
    struct Case {
        const char* what;
        PlotFileBuilder in;
        float xoff, yoff, scale;
        Lines expected;
    } cases[] = {
        {"world offset move", PlotFileBuilder().move(3, 100, 200).move(11, 5, 0), 1000, 0, 1,
         {"3", "1100.,200.", "1", "1105.,200."}},
        {"inch move", PlotFileBuilder().move(21, 2, 3), 10, 10, 50, {"1", "110.,160."}},
        {"inch offset moves", PlotFileBuilder().move(22, 1, 1).move(33, 0.5, -1), 0, 0, 50,
         {"2", "50.,50.", "3", "75.,0."}},
        {"inch height", PlotFileBuilder().code(28).line("0.2"), 0, 0, 50, {"8", "10."}},
        {"world height, pen and frame marker", PlotFileBuilder().code(8).line("0.2").pen(4).code(10), 7, 7, 50,
         {"8", "0.2", "6", "4", "10"}},
        {"polygon", PlotFileBuilder().code(16).line("3").point(0, 0).point(1, 0).point(1, 1), 1, 2, 1,
         {"16", "3", "1.,2.", "2.,2.", "2.,3."}},
        {"empty polygon", PlotFileBuilder().code(16).line("0").move(3, 1, 1), 0, 0, 1, {"16", "0", "3", "1.,1."}},
        {"rectangle", PlotFileBuilder().code(15).point(0, 0).point(4, 2), 10, 20, 1, {"15", "10.,20.", "14.,22."}},
        {"texts, the line trimmed", PlotFileBuilder().move(3, 1, 1).text(14, 1, 0, 30, "  AB  ").text(34, 1, 1, 0, "C"),
         100, 0, 10, {"3", "101.,1.", "4", "102.,1.", "30.", "  AB", "4", "112.,11.", "0.", "C"}},
        {"symbols", PlotFileBuilder().move(5, 1, 2).line("0.5").line("3"), 100, 0, 50,
         {"5", "101.,2.", "0.5", "3"}},
        {"variogram marks as symbols and texts",
         PlotFileBuilder().move(43, 1, 2).line("0.5").line("1").text(44, 3, 4, 0, "LAG 1"), 100, 0, 50,
         {"43", "101.,2.", "0.5", "1", "44", "103.,4.", "0.", "LAG 1"}},
        {"level and section scale unchanged", PlotFileBuilder().code(41).line("350.5").code(42).point(2, 0.5), 100,
         100, 50, {"41", "350.5", "42", "2.,0.5"}},
    };
    // The loop variable is not const because the end code is added to the case's own plot below.
    for (auto& k : cases) {
        pljoin::MergeRun r;
        r.XOFFCUR = k.xoff;
        r.YOFFCUR = k.yoff;
        r.PSCALE = k.scale;
        k.in.code(9);
        // These plots have no corner record, and commands before one are copied only when the
        // frame is kept.
        EXPECT_EQ(copied(r, k.in, {.keep_frame = true}), k.expected) << k.what;
        EXPECT_TRUE(r.ended(1)) << k.what;
        EXPECT_EQ(r.IERR, 0) << k.what;
    }
}

TEST(PljoinCopy, EachCallCopiesOnePartFromItsOwnOrigin) {
    support::ScratchDir dir;
    PlotFileBuilder b;
    b.corners(0, 0, 10, 1, 1, 10).move(3, 50, 50).code(7);
    b.corners(0, 0, 20, 1, 1, 20).move(11, 5, 5).code(24).move(3, 8, 8).code(9);
    // Opened once for the three calls below, so each goes on where the one before stopped.
    fortio::TextFile& in = open_input(b);
    pljoin::MergeRun r;
    // The default options drop the frame and number the plot 1.
    pljoin::CopyOptions o;
    EXPECT_EQ(written(r, [&] { pljoin::COPYPLOTFILE(r, in, o); }), (Lines{"3", "50.,50."}));
    EXPECT_EQ(r.ZLAST, 10.0f);
    // The offset move of part 2 starts from (0, 0), not from part 1's
    // last point; code 24, which no program writes, ends the part and
    // leaves nothing of itself.
    EXPECT_EQ(written(r, [&] { pljoin::COPYPLOTFILE(r, in, o); }), (Lines{"1", "5.,5."}));
    EXPECT_EQ(r.ZLAST, 20.0f);
    // Code 24 ended the part but not the file, so a caller that loops until ended() would call
    // again.
    EXPECT_FALSE(r.ended(1));
    // The next call goes on after code 24; with no corner record before
    // them its commands are copied only when the frame is kept.
    o.keep_frame = true;
    EXPECT_EQ(written(r, [&] { pljoin::COPYPLOTFILE(r, in, o); }), (Lines{"3", "8.,8."}));
    EXPECT_TRUE(r.ended(1));
}

// Neither ending shows a box or sets IERR. What was read before it stays in the merged plot, and
// the only sign of the early end is that the plot is not marked as ended.
TEST(PljoinCopy, AFileWithoutItsEndEndsTheCallQuietly) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    for (const char* last : {"", "x"}) {  // the end of the file, a code that does not read
        // An empty string stands for no further line, so the file simply stops after the move.
        PlotFileBuilder b;
        b.corners(0, 0, 10, 1, 1, 10).move(3, 1, 1);
        if (*last) b.line(last);
        pljoin::MergeRun r;
        EXPECT_EQ(copied(r, b, {}), (Lines{"3", "1.,1."}));
        EXPECT_FALSE(r.ended(1));
        EXPECT_EQ(r.IERR, 0);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

// The move before the bad code is kept, and nothing from that code on is written. The call returns
// with IERR 1 and does not throw, unlike an operand that cannot be read.
TEST(PljoinCopy, ACodeOutsideTheFormatIsRefusedBeforeItIsWritten) {
    support::ScratchDir dir;
    for (int bad : {0, 45, -3}) {
        support::BoxRecorder boxes;
        pljoin::MergeRun r;
        PlotFileBuilder b;
        b.move(3, 1, 1).code(bad).move(3, 2, 2).code(9);
        EXPECT_EQ(copied(r, b, {.keep_frame = true}), (Lines{"3", "1.,1."})) << bad;
        EXPECT_EQ(r.IERR, 1);
        EXPECT_FALSE(r.ended(1));
        EXPECT_EQ(boxes.errors(), (Lines{"ERROR: Error reading plot file"}));
    }
}

// Once a code has been accepted, its operands must read. A failure there ends the program with an
// immediate stop, where a code that does not read merely ends the call.
TEST(PljoinCopy, AnOperandThatDoesNotReadStopsTheProgram) {
    support::ScratchDir dir;
    const std::vector<Lines> inputs = {
        {"1", "1.5"},             // a pair cut by the end of the file
        {"12", "1,x"},            // a word for a number
        {"4", "1,1"},             // no angle
        {"14", "1,1", "30"},      // no text line
        {"5", "1,1", "0.5", "q"}, // a word for the symbol number
        {"6", "pen"},
        {"28", ""},
        {"15", "1,1", "2"},
        {"16", "x"},               // a polygon count that does not read
        {"16", "-2"},              // nor one below zero
        {"16", "2", "1,1"},        // a point missing
        {"39", "1,2,3,4,5"},       // a short corner record
        {"41", "level"},
        {"42", "2,b"},
    };
    for (const auto& lines : inputs) {
        support::BoxRecorder boxes;
        PlotFileBuilder b;
        for (const auto& l : lines) b.line(l);
        pljoin::MergeRun r;
        fortio::TextFile& in = open_input(b);
        // The merged plot is opened here and not through written(), which would not reach its
        // close or return any lines when the copy throws.
        r.plot.PLTOPEN(r.out, "MERGED.PLT");
        try {
            pljoin::COPYPLOTFILE(r, in, {.keep_frame = true});
            // Reached only when the copy returned normally, which is a failure for these inputs.
            ADD_FAILURE() << lines[0] << ": no stop";
        } catch (const platform::ProgramStop& stop) {
            EXPECT_EQ(stop.kind, platform::ProgramStop::Kind::Immediate) << lines[0];
        }
        EXPECT_EQ(boxes.errors(), (Lines{"FATAL ERROR: Error reading plot file"})) << lines[0];
        // The stop leaves both channels open, and the next pass uses the same channels and file
        // names.
        fortio::channels().close_all();
    }
}

// The plot number is checked when code 9 marks the plot as ended. No merged plot is open here, as
// the end code writes nothing.
TEST(PljoinCopy, TheEndOfAPlotNumberedOutsideTheMergeStops) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    pljoin::MergeRun r;
    fortio::TextFile& in = open_input(PlotFileBuilder().code(9));
    EXPECT_THROW(pljoin::COPYPLOTFILE(r, in, {.PNUM = 13}), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), (Lines{" Bad PNUM value in COPYPLOTFILE        13"}));
}

// Counting stores each part's corners with the offset taken away. A plan loses it in x and y:
// 1000-100 = 900 and 2000-50 = 1950. The east-west section loses it along the line and in height:
// 300-100 = 200 and 200-50 = 150, while its northing stays 5000. Of two records in one part the
// later one holds, and a part without a record gets zeros, not minus the offset.
TEST(PljoinCopy, CountingFindsThePartsAndTheirCorners) {
    support::ScratchDir dir;
    PlotFileBuilder b;
    b.pen(1).corners(1000, 2000, 350, 1500, 2400, 350).move(3, 1, 1).code(7);  // a plan
    b.move(3, 1, 1).code(7);                                                     // no corner record
    b.corners(0, 0, 0, 1, 1, 1).corners(300, 5000, 200, 900, 5000, 400).code(40).code(9);  // a section, twice
    pljoin::MergeRun r;
    r.XOFFCUR = 100;
    r.YOFFCUR = 50;
    // Seven old entries are more than the three parts, so a count that only added to the table or
    // overwrote its start would fail the size check.
    r.corners.resize(7);  // what an earlier count left
    // A counting pass writes nothing, even with the frame kept.
    EXPECT_TRUE(copied(r, b, {.keep_frame = true, .counting = true}).empty());
    ASSERT_EQ(r.NUMPARTS, 3);
    ASSERT_EQ(r.corners.size(), 3u);
    // Exact comparison is fine because the values are whole numbers, which floating point holds
    // without error.
    const auto same = [](const pljoin::Corners& c, std::array<double, 6> v) {
        return c.XN1 == v[0] && c.YN1 == v[1] && c.ZN1 == v[2] && c.XN2 == v[3] && c.YN2 == v[4] && c.ZN2 == v[5];
    };
    EXPECT_TRUE(same(r.corner(1), {900, 1950, 350, 1400, 2350, 350}));
    EXPECT_TRUE(same(r.corner(2), {0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(same(r.corner(3), {200, 5000, 150, 800, 5000, 350}));  // z lowered, not y
    EXPECT_TRUE(r.ended(1));
    // ZLAST takes the first height of the last record as it stands in the file, 200 and not the
    // lowered 150.
    EXPECT_EQ(r.ZLAST, 200.0f);

    // The corner table grows with the parts.
    PlotFileBuilder many;
    // Part j starts at x = j, so the last entry can be told from the others. Code 7 ends each part
    // but the last, which ends with 9.
    for (int j = 1; j <= 600; ++j) many.corners(j, 0, 7, j + 1, 0, 7).code(j < 600 ? 7 : 9);
    r.XOFFCUR = r.YOFFCUR = 0;
    copied(r, many, {.counting = true});
    ASSERT_EQ(r.NUMPARTS, 600);
    EXPECT_EQ(r.corner(600).XN1, 600.0);
}

// A pressed cancel does not stop the copy by itself; the answer to the question does. The two
// moves already copied stay in the merged plot, and the plot is not marked as ended.
TEST(PljoinCopy, ConfirmedAbortEndsTheCopy) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    boxes.script().press(platform::kCancel, 2);  // found at the third command
    boxes.script().answer(platform::kYes);
    PlotFileBuilder b;
    b.move(3, 1, 1).move(1, 2, 2).move(1, 3, 3).move(1, 4, 4).code(9);
    pljoin::MergeRun r;
    EXPECT_EQ(copied(r, b, {.keep_frame = true}), (Lines{"3", "1.,1.", "1", "2.,2."}));
    EXPECT_EQ(r.IERR, 1);
    EXPECT_FALSE(r.ended(1));
    EXPECT_TRUE(boxes.script().contains("Abort Run?"));
}

// An independent reading of random plots: every drawing code with random
// operands, the expected merged lines worked out here from the plot format
// alone (absolute points, inch values times the factor, offsets added).
class ReferenceCopy {
public:
    ReferenceCopy(float xoff, float yoff, float f) : xoff_(xoff), yoff_(yoff), f_(f) {}

    // Adds one random command to the input and the lines expected for it to the output, so both
    // lists come from the same draws and stay in step.
    void add(std::mt19937& gen, PlotFileBuilder& in, Lines& out) {
        // Codes that end a part or a file, frame codes and illegal ones are left out, since one of
        // them would end the copy or drop commands and put the expected list out of step.
        static const int codes[] = {1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 21,
                                    22, 23, 28, 31, 32, 33, 34, 41, 42, 43, 44};
        std::uniform_int_distribution<int> pick(0, std::size(codes) - 1), quarter(-4000, 4000), small(0, 40);
        // Quarters from -1000 to 1000 are exact in single precision, so rounding enters only with
        // the factor and the sums.
        const auto value = [&] { return static_cast<float>(quarter(gen)) / 4.0f; };
        const int code = codes[pick(gen)];
        // Offset and inch forms are written under their absolute code: 14, 24 and 34 style numbers
        // fall back to the units digit, so 28 becomes 8. Codes from 41 up keep their number.
        const int written_code = code >= 11 && code <= 14 ? code - 10
                                 : code >= 21 && code <= 28 ? code - 20
                                 : code >= 31 && code <= 34 ? code - 30
                                                            : code;
        in.code(code);
        out.push_back(std::to_string(written_code));
        // Modes 1 and 2 are world values, absolute and relative; 3 and 4 are the same in inches.
        // The current point is carried from command to command without the offset. It is kept in
        // float on purpose, because the written text is compared exactly.
        const auto point = [&](int mode) {
            const float a = value(), b = value();
            in.point(a, b);
            if (mode == 1) x_ = a, y_ = b;
            if (mode == 2) x_ += a, y_ += b;
            if (mode == 3) x_ = a * f_, y_ = b * f_;
            if (mode == 4) x_ += a * f_, y_ += b * f_;
            out.push_back(real(x_ + xoff_) + "," + real(y_ + yoff_));
        };
        const auto single = [&](float factor) {
            const float v = value();
            in.line(PlotFileBuilder::num(v));
            out.push_back(real(factor == 1.0f ? v : v * factor));
        };
        const auto integer = [&] {
            const int n = small(gen);
            in.line(std::to_string(n));
            out.push_back(std::to_string(n));
        };
        // The first character is made a blank to show that leading blanks survive, and two
        // trailing ones are added to be trimmed. A text of length one is therefore only blanks and
        // comes out empty.
        const auto text_line = [&] {
            std::string t(static_cast<std::size_t>(small(gen)), 'T');
            if (!t.empty()) t[0] = ' ';
            in.line(t + "  ");
            while (!t.empty() && t.back() == ' ') t.pop_back();
            out.push_back(t);
        };
        // Codes 15 and 16 have to be caught before the range below 20, as they take absolute
        // points. Code 28 falls under mode 3 but has no point, so its mode is not used.
        const int mode = code < 10 || code == 15 || code == 16 || code > 40 ? 1
                         : code < 20                                       ? 2
                         : code < 30                                       ? 3
                                                                           : 4;
        switch (code) {
            case 4: case 14: case 34: case 44:
                point(mode);
                single(1);
                text_line();
                break;
            case 5: case 43:
                point(1);
                single(1);
                integer();
                break;
            case 6:
                integer();
                break;
            case 8:
                single(1);
                break;
            case 28:
                single(f_);
                break;
            case 10:
                break;
            case 15:
                point(1);
                point(1);
                break;
            case 16: {
                const int n = small(gen) % 6;
                in.line(std::to_string(n));
                out.push_back(std::to_string(n));
                // Polygon points move the current point as well, so a relative move after a
                // polygon starts from its last point. With n = 0 the point stays where it was.
                for (int i = 0; i < n; ++i) point(1);
                break;
            }
            case 41:
                single(1);
                break;
            // This pair is a scale and not a position: it gets no offset or factor and leaves the
            // current point alone, which is why it does not go through point().
            case 42: {
                const float a = value(), b = value();
                in.point(a, b);
                out.push_back(real(a) + "," + real(b));
                break;
            }
            default:
                point(mode);
        }
    }

private:
    // The text form of numbers comes from plot::number_text, so this reading is independent in its
    // values but not in their format.
    static std::string real(float v) { return plot::number_text(v); }
    float xoff_, yoff_, f_;
    // The current point starts at the origin, as it does for each part of a plot.
    float x_ = 0.0f, y_ = 0.0f;
};

TEST(PljoinCopy, RandomPlotsMatchAnIndependentReading) {
    support::ScratchDir dir;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 gen(seed);
        // The factor is about 25.4, which is not exact in binary, and the offset grows with the
        // seed, so the runs round differently.
        const float xoff = 1000.25f * static_cast<float>(seed), yoff = -250.5f, f = 1000.0f / 39.37f;
        ReferenceCopy ref(xoff, yoff, f);
        PlotFileBuilder in;
        Lines expected;
        // The corner record must come first, or the commands after it would be dropped as frame
        // items under the default options.
        in.corners(0, 0, 0, 100, 100, 100);
        for (int i = 0; i < 3000; ++i) ref.add(gen, in, expected);
        // The move after code 40 belongs to the frame and has no counterpart in the expected
        // lines, so copying it would break the size check.
        in.code(40).move(1, 5, 5).code(9);  // the frame dropped
        pljoin::MergeRun r;
        r.XOFFCUR = xoff;
        r.YOFFCUR = yoff;
        r.PSCALE = f;
        const Lines out = copied(r, in, {});
        // The sizes must agree before the lines are compared by index. The loop then stops at the
        // first difference, since one wrong current point would upset many lines after it.
        ASSERT_EQ(out.size(), expected.size()) << seed;
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], expected[i]) << "seed " << seed << " line " << i;
    }
}

}  // namespace
