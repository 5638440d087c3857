// Plot frame: border, title block, scale bar, the title block answers and
// the date; and the test renderer on a framed plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "platform/clock.hpp"
#include "platform/stop.hpp"
#include "plot/plot.hpp"
#include "plot/titblock.hpp"
#include "plot_test_util.hpp"
#include "render.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"
#include "support/titblock_builder.hpp"

using plottest::lines_of;
using plottest::run_plt2png;
using plottest::slurp;
using plottest::square;
using Lines = plottest::Lines;

namespace {

// The project's length unit for the scale bar label, restored afterwards.
class ProjectUnit {
public:
    explicit ProjectUnit(const std::string& u) : old_(store::project().unit) { store::project().unit = u; }
    ~ProjectUnit() { store::project().unit = old_; }

private:
    std::string old_;
};

// The framed demo: two plots, each with its frame; the bench annotation on.
void framed_demo(plot::Plot& p) {
    p.PLTOPEN(2, "FRAME.PLT");
    fortio::channels().open_text(3, "FRAME.SCL", fortio::Status::New);
    p.frame_counter = 0;
    p.bench = {true, 12, 1250, 15};
    square(p);
    ++p.frame_counter;
    p.PPFRAME(2);
    p.PLTNEXT(2);
    p.PLTCORN(2, 200, 0, 0, 300, 80, 0);
    p.PLTPEN(2, 3);
    p.PLTMOVE(2, 3, 200, 0);
    p.PLTMOVE(2, 1, 300, 0);
    p.PLTMOVE(2, 2, 250, 80);
    p.PLTMOVE(2, 2, 200, 0);
    p.STRTMAIN(2, 0, 0, 0, 3);
    ++p.frame_counter;
    p.PPFRAME(2);
    p.PLTEND(2);
    p.SCLOUT(3);
    fortio::channels().close(2);
    fortio::channels().close(3);
}

// Lines of the group opened and closed by `code` (without the brackets),
// the `nth` such group of the file.
Lines group(const Lines& l, const std::string& code, int nth = 0) {
    Lines out;
    int seen = -1;
    bool in = false;
    for (std::size_t i = 0; i < l.size(); ++i) {
        // Command codes stand where a command starts; the brackets have no
        // operands, so a bare code line between commands is one.
        if (l[i] == code) {
            if (!in) {
                ++seen;
                in = true;
                if (seen == nth) continue;
            } else {
                in = false;
                if (seen == nth) return out;
            }
        }
        if (in && seen == nth) out.push_back(l[i]);
    }
    return out;
}

TEST(PlotFrame, FramedDemoMatchesGolden) {
    support::ScratchDir dir;
    platform::ScopedClock clock(std::make_unique<platform::FakeClock>(1341760020));  // 2012-07-08
    ProjectUnit unit("METRES");
    support::write_titblock({support::sample_titblock()});
    plot::Plot p;
    framed_demo(p);
    EXPECT_TRUE(plottest::same_as_golden("FRAME.PLT", "FRAME.PLT"));
    EXPECT_TRUE(plottest::same_as_golden("FRAME.SCL", "FRAME.SCL"));

    const Lines l = lines_of("FRAME.PLT");
    // First border: the square and its texts widened by the margin 10.
    EXPECT_EQ(group(l, "36", 0), (Lines{"6", "1", "3", "-10.,-10.", "1", "-10.,110.", "2", "110.,110.", "2",
                                        "110.,-10.", "2", "-10.,-10."}));
    // Second plot: the accumulated extent without a new margin.
    EXPECT_EQ(group(l, "36", 1), (Lines{"6", "1", "3", "-10.,-10.", "1", "-10.,110.", "2", "300.,110.", "2",
                                        "300.,-10.", "2", "-10.,-10."}));
    // The title block and scale bar leave the extent as the border left it;
    // the allowance is the strip's width.
    EXPECT_FLOAT_EQ(p.extent.xmin, -10);
    EXPECT_FLOAT_EQ(p.extent.xmax, 300);
    EXPECT_FLOAT_EQ(p.extent.ymin, -10);
    EXPECT_FLOAT_EQ(p.extent.ymax, 110);
    EXPECT_FLOAT_EQ(p.allowance, 4.25f);
    EXPECT_EQ(lines_of("FRAME.SCL")[1], " 4.25");

    // The title block's texts: the run's date, the bench values.
    const Lines tb = group(l, "37", 0);
    auto has = [&](const std::string& s) { return std::find(tb.begin(), tb.end(), s) != tb.end(); };
    EXPECT_TRUE(has(" 8-Jul-12"));
    EXPECT_TRUE(has("BENCH 12 TOE 1250."));
    EXPECT_TRUE(has("MID 1257.5"));
    EXPECT_TRUE(has("CREST 1265."));
    EXPECT_TRUE(has("PIT PLAN"));
    // The scale bar label is exactly as long as the bar: 4 x 12.5.
    const Lines sb = group(l, "38", 0);
    ASSERT_GE(sb.size(), 4u);
    EXPECT_EQ(sb.back(), "EACH INTERVAL REPRESENTS 13 METRES");
    const float h = std::strtof(sb[sb.size() - 5].c_str(), nullptr);
    EXPECT_NEAR(h * 34 * plot::CHRRAT, 50, 1e-3);
}

TEST(PlotFrame, NoTitleBlockGivesTheBorderOnly) {
    support::ScratchDir dir;
    plot::TitleBlock t = support::sample_titblock();
    t.title_on = 0;
    t.margin = 0;
    support::write_titblock({t});
    plot::Plot p;
    p.PLTOPEN(2, "F.PLT");
    p.PLTMOVE(2, 3, 0, 0);
    p.PLTMOVE(2, 1, 50, 20);
    p.allowance = 9;
    p.frame_counter = 1;
    p.PPFRAME(2);
    fortio::channels().close(2);
    EXPECT_FLOAT_EQ(p.allowance, 0);
    const Lines l = lines_of("F.PLT");
    const Lines frame(l.begin() + 4, l.end());
    EXPECT_EQ(frame, (Lines{"10", "36", "6", "1", "3", "0.,0.", "1", "0.,20.", "2", "50.,20.", "2", "50.,0.", "2",
                            "0.,0.", "36"}));
}

TEST(PlotFrame, CurrentRecordIsTheOneRecordOneNames) {
    support::ScratchDir dir;
    plot::TitleBlock head = support::sample_titblock(), cur = support::sample_titblock();
    head.margin = 100;
    cur.margin = 1;
    cur.title_on = 0;
    support::write_titblock({head, cur}, 2);
    plot::Plot p;
    p.PLTOPEN(2, "F.PLT");
    p.PLTMOVE(2, 3, 0, 0);
    p.frame_counter = 1;
    p.PPFRAME(2);
    fortio::channels().close(2);
    const Lines l = lines_of("F.PLT");
    EXPECT_EQ(l[7], "-1.,-1.");
    EXPECT_EQ(l.back(), "36");
}

// A plot that drew nothing has no drawing to frame: code 10 and no border
// of unreadable numbers.
TEST(PlotFrame, EmptyPlotGetsNoBorder) {
    support::ScratchDir dir;
    support::write_titblock({support::sample_titblock()});
    plot::Plot p;
    p.PLTOPEN(2, "F.PLT");
    p.frame_counter = 1;
    p.PPFRAME(2);
    fortio::channels().close(2);
    EXPECT_EQ(lines_of("F.PLT"), Lines{"10"});
    EXPECT_FLOAT_EQ(p.allowance, 0);
}

TEST(PlotFrame, ScaleBarOfOneInterval) {
    support::ScratchDir dir;
    ProjectUnit unit("FEET  ");
    plot::TitleBlock t = support::sample_titblock();
    t.scale_count = 1;
    t.scale_length = 30;
    support::write_titblock({t});
    plot::Plot p;
    p.PLTOPEN(2, "F.PLT");
    p.ptscale(2, 100, -5);
    fortio::channels().close(2);
    EXPECT_EQ(lines_of("F.PLT"),
              (Lines{"6",  "4",      "3",  "100.,-5.", "33", "0.,2.25", "13",  "10.,10.",
                     "11", "0.,10.", "11", "30.,0.",   "12", "0.,-10.", "13",  "-30.,20.",
                     "6",  "2",      "8",  "1.09375",  "14", "0.,0.",   "90.", "EACH INTERVAL REPRESENTS 30 FEET"}));
    // No scale bar at all with 0 intervals.
    t.scale_count = 0;
    support::write_titblock({t});
    p.PLTOPEN(2, "G.PLT");
    p.ptscale(2, 100, -5);
    fortio::channels().close(2);
    EXPECT_EQ(slurp("G.PLT"), "");
}

TEST(PlotFrame, ScaleBarIntervalTexts) {
    support::ScratchDir dir;
    ProjectUnit unit("M");
    struct Case {
        float length;
        const char* label;
    };
    const Case cases[] = {{12.5f, "EACH INTERVAL REPRESENTS 13 M"},
                          {12.49f, "EACH INTERVAL REPRESENTS 12 M"},
                          {9999, "EACH INTERVAL REPRESENTS 9999 M"},
                          {10000, "EACH INTERVAL REPRESENTS 10000 M"},  // all its digits, not asterisks
                          {1234567, "EACH INTERVAL REPRESENTS 1234567 M"}};
    for (const auto& c : cases) {
        plot::TitleBlock t = support::sample_titblock();
        t.scale_length = c.length;
        support::write_titblock({t});
        plot::Plot p;
        p.PLTOPEN(2, "F.PLT");
        p.ptscale(2, 0, 0);
        fortio::channels().close(2);
        EXPECT_EQ(lines_of("F.PLT").back(), c.label) << c.length;
    }
}

TEST(PlotFrame, HalfTicksBetweenIntervals) {
    support::ScratchDir dir;
    plot::TitleBlock t = support::sample_titblock();
    t.scale_count = 3;
    t.scale_length = 6;
    support::write_titblock({t});
    plot::Plot p;
    p.PLTOPEN(2, "F.PLT");
    p.ptscale(2, 0, 0);
    fortio::channels().close(2);
    const Lines l = lines_of("F.PLT");
    const Lines bar(l.begin() + 6, l.begin() + 28);
    EXPECT_EQ(bar, (Lines{"13", "2.,2.", "11", "0.,2.", "11", "6.,0.", "12", "0.,-1.", "13", "0.,1.", "11", "6.,0.",
                          "12", "0.,-1.", "13", "0.,1.", "11", "6.,0.", "12", "0.,-2.", "13", "-18.,4."}));
}

TEST(PlotFrame, TitleBlockLinesAndBoxes) {
    support::ScratchDir dir;
    support::write_titblock({support::sample_titblock()});
    plot::Plot p;
    p.PLTOPEN(2, "F.PLT");
    p.saved = {0, 100, -20, 80};
    p.TITLEBLK(2);
    fortio::channels().close(2);
    const Lines l = lines_of("F.PLT");
    // Strip outline, the five row lines and the title box: W = 1.25,
    // G = 3, r = 0.25, T = 0.75.
    const Lines want{"6",  "1",       "3",  "100.,80.", "31", "4.25,0.",   "12", "0.,-100.", "2",
                            "100.,-20.",      "6",  "1",        "33", "0.,0.25",   "31", "1.25,0.",  "33",
                            "0.,0.25",        "31", "-1.25,0.", "33", "0.,0.25",   "31", "1.25,0.",  "33",
                            "0.,0.25",        "31", "-1.25,0.", "33", "0.,0.25",   "31", "1.25,0.",  "33",
                            "0.,0.25",        "33", "-1.25,0.", "31", "4.25,0.",   "33", "0.,0.75",  "31",
                            "-4.25,0.",       "33", "1.25,-0.75", "31", "0.,-1.5", "6",  "2",        "28",
                            "0.375",          "33", "-1.25,1.5", "34", "0.839286,0.1875", "90.", "PIT PLAN"};
    ASSERT_GE(l.size(), want.size());
    EXPECT_EQ(Lines(l.begin(), l.begin() + static_cast<long>(want.size())), want);
    // "DATE" in the upper half of the top row of the left column.
    const auto it = std::find(l.begin(), l.end(), "DATE");
    ASSERT_NE(it, l.end());
    EXPECT_EQ(*(it - 4), "0.,1.25");
    EXPECT_EQ(*(it - 2), "0.453571,0.1375");
}

TEST(PlotFrame, Tbtext) {
    plot::Plot p;
    p.bench = {true, 7, 1250.25f, 10};
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"BENCH %BENCH%", "BENCH 7"},
        {"TOE %TOE% MID %MID% CREST %CREST%", "TOE 1250.25 MID 1255.25 CREST 1260.25"},
        {"%TOE% %TOE%", "1250.25 %TOE%"},  // the first occurrence only
        {"NO KEYWORDS HERE", "NO KEYWORDS HERE"},
        {"ENDS WITH                       %CREST%", "ENDS WITH                       1260.25"},
        {"%BENCH%%BENCH%%BENCH%%BENCH%%BENCH%", "7%BENCH%%BENCH%%BENCH%%BENCH%"},
        {"LONG LINE THAT GROWS PAST FORTY %MID%", "LONG LINE THAT GROWS PAST FORTY 1255.25"},
        {"123456789012345678901234567890123 %TOE%", "123456789012345678901234567890123 1250.2"},
    };
    for (const auto& c : cases) {
        std::string line = c.in;
        p.TBTEXT(line);
        EXPECT_EQ(line, fortio::pad(c.out, 40)) << c.in;
    }
    p.bench.on = false;
    std::string line = "BENCH %BENCH%";
    p.TBTEXT(line);
    EXPECT_EQ(line, "BENCH %BENCH%");
}

TEST(PlotFrame, Tbdate) {
    EXPECT_EQ(plot::tb_date_text(2007, 3, 5), " 5-Mar-07");
    EXPECT_EQ(plot::tb_date_text(2005, 1, 3), " 3-Jan-05");
    EXPECT_EQ(plot::tb_date_text(2012, 12, 31), "31-Dec-12");
    EXPECT_EQ(plot::tb_date_text(1999, 7, 14), "14-Jul-99");
    platform::ScopedClock clock(std::make_unique<platform::FakeClock>(1173052800));  // 2007-03-05 00:00 UTC
    std::string d;
    plot::TBDATE(d);
    EXPECT_EQ(d, " 5-Mar-07");
}

TEST(PlotFrame, TitleBlockCodecRoundTrip) {
    plot::TitleBlock t = support::sample_titblock();
    t.item36 = std::string(199, 'z') + "!";
    t.item33 = -2.5f;
    t.item29 = -1;
    std::array<std::byte, plot::kTitBlockRecl> rec{};
    plot::encode_titblock(t, rec);
    // Fields by their offsets.
    EXPECT_EQ(fortio::get_f32(rec, 72), 10.0f);
    EXPECT_EQ(fortio::get_i32(rec, 92), 1);
    EXPECT_EQ(fortio::get_text(rec, 96, 8), "PIT PLAN");
    EXPECT_EQ(fortio::get_text(rec, 344, 3), "ABC");
    EXPECT_EQ(fortio::get_f32(rec, 381), 1.25f);
    EXPECT_EQ(fortio::get_i32(rec, 426), 4);
    EXPECT_EQ(fortio::get_f32(rec, 430), 12.5f);
    EXPECT_EQ(fortio::get_text(rec, 649, 1), "!");
    EXPECT_EQ(rec[650], std::byte{0});
    std::array<std::byte, plot::kTitBlockRecl> again{};
    plot::encode_titblock(plot::decode_titblock(rec), again);
    EXPECT_EQ(rec, again);
    // Any non-zero logical is true.
    fortio::put_i32(rec, 92, -1);
    EXPECT_TRUE(plot::decode_titblock(rec).title_block());
}

TEST(PlotFrame, MissingOrBrokenAnswerFile) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    plot::Plot p;
    p.PLTOPEN(2, "F.PLT");
    p.PLTMOVE(2, 3, 0, 0);
    const auto stops = [&](auto f) {
        try {
            f();
        } catch (const platform::ProgramStop& s) {
            return s.kind == platform::ProgramStop::Kind::EndSequence;
        }
        return false;
    };
    // No file: the run ends through its end sequence.
    EXPECT_TRUE(stops([&] { p.PPFRAME(2); }));
    EXPECT_TRUE(stops([&] { p.TITLEBLK(2); }));
    EXPECT_TRUE(stops([&] { p.ptscale(2, 0, 0); }));
    // A file shorter than one record, and one whose current record is not
    // there: the box, nothing drawn, the run goes on.
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0) {
            std::ofstream("titblock.ans") << "short";
        } else {
            std::filesystem::remove("titblock.ans");
            support::write_titblock({support::sample_titblock()}, 5);
        }
        p.PPFRAME(2);
        p.TITLEBLK(2);
        p.ptscale(2, 0, 0);
    }
    EXPECT_EQ(boxes.errors(),
              (Lines{"Plot Frame Answerfile does not exist", "PLOT FRAME ANSWER FILE DOES NOT EXIST!",
                     " Plot frame answer file does not exist", " Delete TITBLOCK.ANS and rerun program",
                     " Cannot open TITBLOCK.ANS.  Delete and retry", " Cannot Open TITBLOCK.ANS.  Delete and Retry",
                     " Delete TITBLOCK.ANS and rerun program", " Cannot open TITBLOCK.ANS.  Delete and retry",
                     " Cannot Open TITBLOCK.ANS.  Delete and Retry"}));
    EXPECT_FALSE(fortio::channels().is_open(plot::kTitleBlockChannel));
    fortio::channels().close(2);
    EXPECT_EQ(lines_of("F.PLT"), (Lines{"3", "0.,0."}));
}

// --- the renderer ---

bool white(const plt2png::Image& img, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (img.at(x, y) != plt2png::kWhite) return false;
    return true;
}

TEST(Plt2png, RendersTheFramedDemo) {
    support::ScratchDir dir;
    platform::ScopedClock clock(std::make_unique<platform::FakeClock>(1341760020));
    ProjectUnit unit("METRES");
    support::write_titblock({support::sample_titblock()});
    plot::Plot p;
    framed_demo(p);
    ASSERT_EQ(run_plt2png({"--scale=40", "--dpi=20", "--pad=10", "FRAME.PLT", "frame.png"}), 0);
    // Two plots, two pictures.
    plt2png::Image img, second;
    std::string error;
    ASSERT_TRUE(plt2png::read_png("frame.png", img, error)) << error;
    ASSERT_TRUE(plt2png::read_png("frame-2.png", second, error)) << error;
    // Extent -10..300 x -10..110 at 40 units per inch and 20 dots per inch,
    // the 4.25-inch strip beside it, 10 pixels around: 155 + 85 + 21 by 60 + 21.
    EXPECT_EQ(img.width, 261);
    EXPECT_EQ(img.height, 81);
    // World (x, y) is pixel (10 + (x + 10) / 2, 70 - (y + 10) / 2).
    // First plot: the border -10..110 is drawn on all four edges ...
    for (int x = 10; x <= 70; ++x) {
        EXPECT_NE(img.at(x, 10), plt2png::kWhite) << x;
        EXPECT_NE(img.at(x, 70), plt2png::kWhite) << x;
    }
    for (int y = 10; y <= 70; ++y) {
        EXPECT_NE(img.at(10, y), plt2png::kWhite) << y;
        EXPECT_NE(img.at(70, y), plt2png::kWhite) << y;
    }
    // ... the square inside it ...
    EXPECT_NE(img.at(15, 40), plt2png::kWhite);
    EXPECT_NE(img.at(65, 40), plt2png::kWhite);
    // ... nothing outside it but the title strip from x = 70 (the border's
    // right edge, where the title block starts) to 70 + 85 = 155.
    EXPECT_TRUE(white(img, 0, 0, 9, 80));
    EXPECT_TRUE(white(img, 0, 0, 260, 9));
    EXPECT_TRUE(white(img, 0, 71, 260, 80));
    EXPECT_TRUE(white(img, 156, 0, 260, 80));
    // Inside the border between the square and the border: empty.
    EXPECT_TRUE(white(img, 11, 11, 14, 69));
    // The title strip's outline and its title block are drawn.
    EXPECT_NE(img.at(155, 40), plt2png::kWhite);
    EXPECT_NE(img.at(100, 70), plt2png::kWhite);
    // Second plot: the wider border up to x = 300 (pixel 165).
    EXPECT_NE(second.at(165, 40), plt2png::kWhite);
    EXPECT_NE(second.at(120, 10), plt2png::kWhite);
    EXPECT_TRUE(white(second, 0, 0, 9, 80));
    EXPECT_TRUE(white(second, 251, 0, 260, 80));
    // A large picture for looking at (kept in the folder STRATIVA_KEEP_PNG
    // names).
    EXPECT_EQ(run_plt2png({"--dpi=100", "FRAME.PLT", "look.png"}), 0);
    if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
        std::filesystem::copy_file("look.png", std::string(keep) + "/FRAME.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST(Plt2png, RefusesBrokenPlotFiles) {
    support::ScratchDir dir;
    std::ofstream("X.SCL") << " 0 1 0 1\n 0\n";
    const char* bad[] = {"17\n9\n", "1\n1.,\n9\n", "3\n0.,0.\n", "4\n0.,0.\n90.\n"};
    for (const char* b : bad) {
        std::ofstream("X.PLT", std::ios::trunc) << b;
        EXPECT_EQ(run_plt2png({"X.PLT", "x.png"}), 1) << b;
    }
    std::ofstream("X.PLT", std::ios::trunc) << "3\n0.,0.\n1\n1.,1.\n9\n";
    EXPECT_EQ(run_plt2png({"X.PLT", "x.png"}), 0);
}

}  // namespace
