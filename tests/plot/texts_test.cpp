// Plot texts, boxed texts, number labels and colour classes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fortio/channels.hpp"
#include "platform/stop.hpp"
#include "plot/plot.hpp"
#include "plot_test_util.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

using plottest::drawn;
using plottest::lines_of;
using plottest::QuestionRecorder;
using Lines = std::vector<std::string>;

namespace {

// Checks the texts a plot writes and what they do to its extent, by drawing into a scratch file
// and comparing its lines, or by calling the measuring and formatting functions directly. A number
// label is rounded and counted first, then written as a text record whose box widens the extent.
// Numbers too large for a label ask whether to go on, and the recorders answer in place of a user.
// The last tests cover the choice of a pen from a table of thresholds.
TEST(PlotText, SymbolRecordsAndTheirBox) {
    support::ScratchDir dir;
    plot::Plot p;
    p.PLTOPEN(2, "T.PLT");
    p.PLTSIZE(2, 2);
    p.pltsym(2, 10, 20, 90, 7, "LEVEL 5   ");
    p.pltrsym(2, 1.5f, -2, 0, 3, "ABCDEF");
    // A count of 0 still writes a full record with an empty text line, unlike a boxed text, which
    // then writes nothing.
    p.pltsym(2, 0, 0, 90, 0, "XYZ");
    fortio::channels().close(2);
    EXPECT_EQ(lines_of("T.PLT"), (Lines{"8", "2.", "4", "10.,20.", "90.", "LEVEL 5", "14", "1.5,-2.", "0.", "ABC",
                                        "4", "0.,0.", "90.", ""}));
    // The first text's box is [10, 22] x [20, 22]; the offset text widens by
    // its offset taken as a point: [1.5 - 2, 1.5] x [-2, -2 + 3 x 6/7 x 2].
    EXPECT_FLOAT_EQ(p.extent.xmin, -0.5f);
    EXPECT_NEAR(p.extent.xmax, 22, 1e-5);
    EXPECT_FLOAT_EQ(p.extent.ymin, -2);
    EXPECT_NEAR(p.extent.ymax, 22, 1e-5);
}

TEST(PlotText, TextBoxAtTheFourAxes) {
    struct Case {
        float ang, xmin, xmax, ymin, ymax;
    };
    // Height 2, 7 characters of 6/7 x 2: length 12, from (10, 20).
    const Case cases[] = {
        {90, 10, 22, 20, 22},   // left to right
        {0, 8, 10, 20, 32},     // upward
        {180, 10, 12, 8, 20},   // downward
        {270, -2, 10, 18, 20},  // right to left, upside down
        {-90, -2, 10, 18, 20},
        {450, 10, 22, 20, 22},
    };
    for (const auto& c : cases) {
        plot::Plot p;
        // The start point goes into the extent first, and the text's box is then added to it.
        // Angles run clockwise from upward, so at 0 the length of 12 goes up from 20 to 32 and the
        // height of 2 goes left from 10 to 8.
        p.EXTUPD(10, 20);
        p.TXTEXT(2, c.ang, 7, 10, 20, plot::CHRRAT);
        EXPECT_NEAR(p.extent.xmin, c.xmin, 1e-5) << c.ang;
        EXPECT_NEAR(p.extent.xmax, c.xmax, 1e-5) << c.ang;
        EXPECT_NEAR(p.extent.ymin, c.ymin, 1e-5) << c.ang;
        EXPECT_NEAR(p.extent.ymax, c.ymax, 1e-5) << c.ang;
    }
    // Between the axes the four corners of the turned box.
    plot::Plot p;
    p.EXTUPD(0, 0);
    // The far end of the base line is at (6r, 6r) and the height adds (-r, r), so the top corner
    // lies at (5r, 7r). Hence the limits -r, 6r and 7r below.
    p.TXTEXT(1, 45, 7, 0, 0, plot::CHRRAT);  // length 6
    const float r = std::sqrt(0.5f);
    EXPECT_NEAR(p.extent.xmin, -r, 1e-5);
    EXPECT_NEAR(p.extent.xmax, 6 * r, 1e-5);
    EXPECT_NEAR(p.extent.ymin, 0, 1e-5);
    EXPECT_NEAR(p.extent.ymax, 7 * r, 1e-5);
}

TEST(PlotText, BoxedTextPlacement) {
    support::ScratchDir dir;
    struct Case {
        float ang;
        int just;
        const char* offset;
    };
    // Box 2 x 1 inches, height 0.5 x 1; "AB  " counts as two characters:
    // length 2 x 6/7 x 0.5, horizontal room 0.571429 each side.
    const Case cases[] = {
        {90, 0, "0.571429,0.25"},  {90, 1, "0.571429,0."},    {90, 2, "0.571429,0.5"},
        {90, 3, "0.571429,0.5"},   {90, 4, "0.571429,0."},    {90, 5, "0.,0.25"},
        {90, 6, "1.142857,0.25"},  {45, 0, "0.571429,0.25"},  {0, 9, "0.571429,0.25"},
        {180, 0, "0.571429,-0.25"}, {200, 0, "-0.571429,-0.25"}, {270, 0, "-0.571429,-0.25"},
        {300, 0, "-0.571429,0.25"}, {-10, 0, "-0.571429,0.25"},
    };
    // Justification 0 centres the text, 1 and 4 put it at the bottom, 2 and 3 at the top, 5 at the
    // left, 6 at the right with twice the side room, and 9 centres like 0. The offset is not
    // turned with the text; its signs alone follow the angle: both plus up to 90, y minus at 180,
    // both minus at 200 and 270, x minus at 300 and -10.
    for (const auto& c : cases) {
        const Lines l = drawn([&](plot::Plot& p) { p.pltcsym(2, 0, 0, c.ang, 4, "AB  ", 2, 1, 0.5f, c.just); });
        ASSERT_EQ(l.size(), 4u);
        EXPECT_EQ(l[0], "34");
        EXPECT_EQ(l[1], c.offset) << c.ang << " " << c.just;
        EXPECT_EQ(l[3], "AB");
    }
    // The offset adds to the given one; the extent is not touched.
    plot::Plot p;
    p.PLTOPEN(2, "T.PLT");
    p.pltcsym(2, 1, 1, 90, 2, "AB", 2, 1, 0.5f, 5);
    // This is the starting value of xmin, before anything has widened the extent.
    EXPECT_EQ(p.extent.xmin, 1.0e30f);
    fortio::channels().close(2);
    EXPECT_EQ(lines_of("T.PLT")[1], "1.,1.25");
}

TEST(PlotText, BoxedBlankTextWritesNothing) {
    support::ScratchDir dir;
    // Eight blanks count as no characters, just as a count of 0 does with a text that has some.
    EXPECT_TRUE(drawn([](plot::Plot& p) { p.pltcsym(2, 0, 0, 90, 8, "        ", 2, 1, 0.5f, 0); }).empty());
    EXPECT_TRUE(drawn([](plot::Plot& p) { p.pltcsym(2, 0, 0, 90, 0, "TEXT", 2, 1, 0.5f, 0); }).empty());
    // Longer than 100: the first 100 characters.
    const Lines l = drawn([](plot::Plot& p) { p.pltcsym(2, 0, 0, 90, 120, std::string(120, 'Q'), 200, 1, 0.5f, 0); });
    EXPECT_EQ(l[3], std::string(100, 'Q'));
}

// The count runs to the last character that is not blank within the first N, so inner blanks
// count. An N beyond the end of the string stops at its end: 10 with "A B" gives 3.
TEST(PlotText, Nlead) {
    EXPECT_EQ(plot::NLEAD(4, "AB  "), 2);
    EXPECT_EQ(plot::NLEAD(4, "    "), 0);
    EXPECT_EQ(plot::NLEAD(2, "ABC"), 2);
    EXPECT_EQ(plot::NLEAD(10, "A B"), 3);
    EXPECT_EQ(plot::NLEAD(0, "ABC"), 0);
}

TEST(NumberLabel, Getchr) {
    struct Case {
        float v;
        int ndec;
        float rounded;
        int nch, iback;
    };
    // NCH is the length of the label and IBACK the part before the point, sign included. Both are
    // counted after rounding: 99.96 with one decimal becomes 100.0, so 5 and 3. Halves round away
    // from zero. With 0 decimals the point stays and counts, so -1235. has 6 characters; with -1
    // it is left out.
    const Case cases[] = {
        {12.345f, 2, 12.35f, 5, 2}, {7.6f, 0, 8, 2, 1},      {7.6f, -1, 8, 1, 1},  {0, 2, 0, 4, 1},
        {-0.5f, 1, -0.5f, 4, 2},    {-7.6f, -1, -8, 2, 2},   {1000, -1, 1000, 4, 4}, {-1234.5f, 0, -1235, 6, 5},
        {0.4f, -1, 0, 1, 1},        {0.25f, 1, 0.3f, 3, 1},  {99.96f, 1, 100, 5, 3},
    };
    for (const auto& c : cases) {
        float v = c.v;
        // No count can be -9, so a result that was not set shows up.
        int nch = -9, iback = -9;
        plot::GETCHR(v, nch, iback, c.ndec);
        EXPECT_FLOAT_EQ(v, c.rounded) << c.v << " " << c.ndec;
        EXPECT_EQ(nch, c.nch) << c.v << " " << c.ndec;
        EXPECT_EQ(iback, c.iback) << c.v << " " << c.ndec;
        double d = c.v;
        plot::getchrdp(d, nch, iback, c.ndec);
        EXPECT_EQ(nch, c.nch) << c.v << " " << c.ndec;
    }
}

TEST(NumberLabel, Labels) {
    support::ScratchDir dir;
    struct Case {
        double v;
        int ndec;
        const char* text;
    };
    const Case cases[] = {
        {12.345, 2, "12.35"}, {7.6, 0, "8."},      {7.6, -1, "8"},      {0, 2, "0.00"},
        {-0.5, 1, "-0.5"},    {-1234.5, 0, "-1235."}, {250000, -1, "250000"}, {0.004, 2, "0.00"},
        {1500000000, -1, "1500000000"},
    };
    for (const auto& c : cases) {
        // The float and the double routine must write the same text. 1500000000 passes through
        // float unchanged, being 5859375 x 256 with the first factor below 2^24.
        const Lines l = drawn([&](plot::Plot& p) { p.pltnum(2, 1, 2, 90, c.ndec, static_cast<float>(c.v)); });
        EXPECT_EQ(l, (Lines{"4", "1.,2.", "90.", c.text})) << c.v << " " << c.ndec;
        const Lines d = drawn([&](plot::Plot& p) { p.pltnumdp(2, 1, 2, 90, c.ndec, c.v); });
        EXPECT_EQ(d, (Lines{"4", "1.,2.", "90.", c.text})) << c.v << " " << c.ndec;
    }
    // The label's box widens the extent by its character count: "12.35".
    plot::Plot p;
    p.PLTOPEN(2, "T.PLT");
    p.PLTSIZE(2, 1.75f);
    p.pltnum(2, 0, 0, 90, 2, 12.345f);
    // Five characters of 6/7 x 1.75 make 7.5.
    EXPECT_NEAR(p.extent.xmax, 5 * plot::CHRRAT * 1.75f, 1e-5);
    EXPECT_FLOAT_EQ(p.extent.ymax, 1.75f);
}

TEST(NumberLabel, TooLargeAsksCancelRun) {
    support::ScratchDir dir;
    {
        // True answers Retry, after which the label is drawn all the same.
        QuestionRecorder q(true);
        const Lines l = drawn([](plot::Plot& p) { p.pltnum(2, 0, 0, 90, -1, 3.0e9f); });
        ASSERT_EQ(q.asked().size(), 1u);
        EXPECT_EQ(q.asked()[0].title, "Cancel Run?");
        // The number after Iback is the decimals argument of the call, here -1.
        EXPECT_EQ(q.asked()[0].message,
                  "ERROR: Attempt to plot number too large for number\r"
                  "of digits after decimal.  (Fatal error.)\r"
                  "Reduce the number of digits on your numbers.\r\r"
                  " Value = 3000000000.0000 Iback =   -1");
        // After Retry the label is the whole value, not a 32-bit overflow.
        EXPECT_EQ(l.back(), "3000000000");
    }
    {
        QuestionRecorder q(true);
        // The limit of 2e9 applies to the value times ten to the power of its decimals, so 3e7
        // with two decimals is 3e9 and asks. The sign does not matter, as -2.5e9 below shows. The
        // recorder adds up its questions over all the calls in this block.
        drawn([](plot::Plot& p) { p.pltnum(2, 0, 0, 90, 2, 30000000.0f); });
        EXPECT_EQ(q.asked().size(), 1u);
        drawn([](plot::Plot& p) { p.pltnum(2, 0, 0, 90, 2, 20000000.0f); });  // exactly 2e9 scaled
        EXPECT_EQ(q.asked().size(), 1u);
        drawn([](plot::Plot& p) { p.pltnum(2, 0, 0, 90, 0, -2.5e9f); });
        EXPECT_EQ(q.asked().size(), 2u);
        const Lines d = drawn([](plot::Plot& p) { p.pltnumdp(2, 0, 0, 90, 1, 123456789012.25); });
        EXPECT_EQ(q.asked().size(), 3u);
        EXPECT_EQ(d.back(), "123456789012.3");
    }
    {
        QuestionRecorder q(false);  // Cancel
        plot::Plot p;
        p.PLTOPEN(2, "C.PLT");
        // The question comes before any output, so after Cancel the file is still empty.
        EXPECT_THROW(p.pltnum(2, 0, 0, 90, -1, 3.0e9f), platform::ProgramStop);
        fortio::channels().close(2);
        EXPECT_EQ(plottest::slurp("C.PLT"), "");
    }
}

// The question goes through the window layer's message box: Retry and
// Cancel, the question icon, Retry preselected.
TEST(NumberLabel, CancelRunIsAKitMessageBox) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    // No answer is scripted here, so the box takes its default, 4, which is Retry.
    const Lines l = drawn([](plot::Plot& p) { p.pltnum(2, 0, 0, 90, 2, 3.0e7f); });
    ASSERT_EQ(boxes.script().transcript().size(), 1u);
    EXPECT_EQ(boxes.script().transcript()[0],
              "box \"Cancel Run?\" RetryCancel question default 4: "
              "ERROR: Attempt to plot number too large for number\r"
              "of digits after decimal.  (Fatal error.)\r"
              "Reduce the number of digits on your numbers.\r\r"
              " Value = 3000000000.0000 Iback =    2 -> 4 (default)");
    EXPECT_EQ(l.back(), "30000000.00");
    // Cancel ends the run through its end sequence.
    boxes.script().answer(platform::kCancel);
    plot::Plot p;
    p.PLTOPEN(2, "C.PLT");
    // Written out as try and catch because the kind of stop is checked as well as its type.
    try {
        p.pltnum(2, 0, 0, 90, 2, 3.0e7f);
        ADD_FAILURE() << "Cancel did not stop the run";
    } catch (const platform::ProgramStop& s) {
        EXPECT_EQ(s.kind, platform::ProgramStop::Kind::EndSequence);
    }
    fortio::channels().close(2);
}

TEST(NumberLabel, AscinFieldsAndLimits) {
    struct Case {
        double v;
        int n, ndec;
        const char* text;
    };
    const Case cases[] = {
        {123.4, 3, 1, "###"},    // the integer part alone needs 3 of N - NDEC - 1 = 1
        {123.4, 5, 1, "123.4"},  {-12.5, 6, 1, " -12.5"}, {-12.5, 4, -1, " -13"},
        {7, 1, -1, "7"},         {42, 1, -1, "#"},        {0, 3, 1, "0.0"},
    };
    for (const auto& c : cases) {
        // The dots show that the field fills its first N characters and leaves the rest of the
        // buffer alone. A number is set to the right in its field, and one that does not fit fills
        // it with # signs: 42 in one place gives "#".
        std::string buf(8, '.');
        plot::ascin(static_cast<float>(c.v), buf, c.n, c.ndec);
        EXPECT_EQ(buf.substr(0, static_cast<std::size_t>(c.n)), c.text) << c.v << " " << c.n;
        EXPECT_EQ(buf.substr(static_cast<std::size_t>(c.n)), std::string(8 - static_cast<std::size_t>(c.n), '.'));
        std::string bd(8, '.');
        plot::ascindp(c.v, bd, c.n, c.ndec);
        EXPECT_EQ(bd, buf);
    }
    support::BoxRecorder boxes;
    std::string buf;
    // A field of more than 64 characters shows an error box and stops the run, whatever the value.
    EXPECT_THROW(plot::ascin(5, buf, 65, -1), platform::ProgramStop);
    EXPECT_THROW(plot::ascindp(5, buf, 65, 2), platform::ProgramStop);
    EXPECT_EQ(boxes.errors(), Lines(2, "Too many digits requested!"));
    // The empty string is lengthened to the field's 64 characters, and 5.00 takes the last four.
    plot::ascin(5, buf, 64, 2);  // 64 still fits
    EXPECT_EQ(buf.size(), 64u);
    EXPECT_EQ(buf.substr(59), " 5.00");
}

TEST(ColourClasses, PenOfAValue) {
    plot::Plot p;
    p.classes.current = 2;
    // Sets are numbered from 1 and the tables from 0, so set 2 is at index 1. The thresholds run
    // 10, 20 up to 1000, with one pen more than thresholds, 501 to 601.
    for (int k = 0; k < plot::kThresholds; ++k) p.classes.thresholds[1][static_cast<std::size_t>(k)] = 10.0f * (k + 1);
    for (int k = 0; k <= plot::kThresholds; ++k) p.classes.pens[1][static_cast<std::size_t>(k)] = 501 + k;
    struct Case {
        float v;
        int cls;
    };
    // The class is 1 plus the number of thresholds at or below the value: 10 is already in class
    // 2, and 995 has 99 below it and gets 100. A NaN falls into the last class.
    const Case cases[] = {{-1e30f, 1}, {5, 1}, {10, 2}, {10.5f, 2}, {995, 100}, {1000, 101},
                          {1e6f, 101}, {std::numeric_limits<float>::quiet_NaN(), 101}};
    for (const auto& c : cases) {
        EXPECT_EQ(p.CLASSIDX(c.v), c.cls) << c.v;
        EXPECT_EQ(p.COLORIDX(c.v), 500 + c.cls) << c.v;
    }
}

TEST(ColourClasses, SetOutsideTheTablesIsRefused) {
    support::BoxRecorder boxes;
    plot::Plot p;
    // Sets 0 and 11 lie just outside the valid range of 1 to 10; each refusal shows one error box
    // before it stops the run.
    for (int s : {0, 11, -3}) {
        p.classes.current = s;
        EXPECT_THROW(p.COLORIDX(1), platform::ProgramStop) << s;
    }
    EXPECT_EQ(boxes.errors().size(), 3u);
    p.classes.current = 10;
    // The last set is accepted, and its pens, not filled in here, are 0.
    EXPECT_EQ(p.COLORIDX(1), 0);
}

}  // namespace
