// ISOPL: the label sink on hand-made point streams, the level set and the
// pens, and whole runs on a small GT20 with every failure of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "frame/answers.hpp"
#include "plot/plot.hpp"
#include "programs/isopl/isopl_answers.hpp"
#include "programs/isopl/isopl_run.hpp"
#include "programs/isopl/label_sink.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/plot_commands.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/scratch_dir.hpp"
#include "support/titblock_builder.hpp"

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

// The plot file as one line per command: code and operands.
std::vector<std::string> commands_of(const std::string& file) {
    std::vector<std::string> out;
    for (const support::PlotCommand& c : support::plot_commands(support::read_lines(file))) {
        std::string s = std::to_string(c.code);
        for (const std::string& o : c.ops) s += " " + o;
        out.push_back(s);
    }
    return out;
}

// ---- the label sink ---------------------------------------------------------

// Points handed to the sink at plot positions (cell (1, 1) of a grid of
// unit cells, so the position is the cell position plus one half).
struct Stream {
    float spacing = 4, height = 1, lablen = 3;
    bool index = true;
    std::vector<std::string> run(const std::vector<std::vector<std::pair<float, float>>>& pieces,
                                 bool end = true) const {
        support::ScratchDir dir;
        plot::Plot p;
        p.PLTOPEN(4, "S.PLT");
        isopl::LabelSink sink(p, 4, spacing, height, 1);
        sink.set_level(lablen, index);
        int pen = 3, error = 0;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (k > 0) sink.point_missed(), pen = 3;
            for (const auto& [x, y] : pieces[k]) sink.point(1, 1, 1, 1, x - 0.5f, y - 0.5f, pen, 2.5f, error);
        }
        if (end)
            sink.line_end();
        else
            sink.line_stopped();
        fortio::channels().close(4);
        return commands_of("S.PLT");
    }
};

std::vector<std::pair<float, float>> along_x(float from, float to) {
    std::vector<std::pair<float, float>> v;
    const float step = from < to ? 1.0f : -1.0f;
    for (float x = from; step > 0 ? x <= to : x >= to; x += step) v.emplace_back(x, 1.0f);
    return v;
}

TEST(IsoplLabels, LabelGeometryOnAStraightLine) {
    // DIST starts at 3: the gap opens at x = 3 and closes at 7 (more than 3
    // from its start); the label one height along the line and half a
    // height to its right; the line resumes at 3 + LABLEN; the next gap
    // after a spacing of 4 from the first point after the label.
    EXPECT_EQ(Stream{}.run({along_x(1, 14)}), (std::vector<std::string>{
        "3 1.,1.", "1 2.,1.", "2 3.,1.",
        "4 4.,0.5 90. 2.5", "3 6.,1.", "1 7.,1.",
        "2 8.,1.", "2 9.,1.", "2 10.,1.", "2 11.,1.", "2 12.,1.",
        // the second gap, open at the end, drawn as line from its start
        "2 13.,1.", "2 13.,1.", "2 14.,1."}));
}

TEST(IsoplLabels, LineTowardsMinusXIsTurned) {
    // Text reads with increasing x: angle 90, written from the gap's far
    // end at x = 8; the pen ends at the current point.
    const std::vector<std::string> c = Stream{}.run({along_x(14, 8)});
    EXPECT_EQ(c, (std::vector<std::string>{"3 14.,1.", "1 13.,1.", "2 12.,1.",
                                           "4 9.000001,0.500003 90. 2.5", "3 11.,1.000008", "1 12.,1.",
                                           "3 8.,1.", "1 8.,1."}));
}

bool has_label(const std::vector<std::string>& c) {
    for (const std::string& s : c)
        if (s.rfind("4 ", 0) == 0) return true;
    return false;
}

TEST(IsoplLabels, WhereLabelsGoAndWhereNot) {
    // Shorter than 0.25 x SPACING + LABLEN (4): no label, every point drawn.
    const std::vector<std::string> short_line = Stream{}.run({along_x(1, 5)});
    EXPECT_FALSE(has_label(short_line));
    EXPECT_EQ(short_line.back(), "2 5.,1.");
    // A level that is not an index contour: the gaps are drawn after all.
    Stream plain;
    plain.index = false;
    const std::vector<std::string> c = plain.run({along_x(1, 14)});
    EXPECT_FALSE(has_label(c));
    for (int x = 1; x <= 14; ++x) {
        const std::string at = " " + std::to_string(x) + ".,1.";
        EXPECT_TRUE(std::any_of(c.begin(), c.end(), [&](const std::string& l) { return l.ends_with(at); })) << x;
    }
    // A stop on the error flag draws nothing of a pending gap.
    const std::vector<std::string> stopped = Stream{}.run({along_x(1, 4)}, false);
    EXPECT_EQ(stopped.back(), "2 3.,1.");
}

TEST(IsoplLabels, TightBendClosesTheGapLaterAlongTheLine) {
    // Out along x and straight back: the straight distance from the gap's
    // start stays within LABLEN while the line runs on; it closes only once
    // the line is back more than 3 from x = 3.
    std::vector<std::pair<float, float>> bend = along_x(1, 5);
    for (float y = 2; y <= 5; ++y) bend.emplace_back(5.0f, y);
    const std::vector<std::string> c = Stream{}.run({bend});
    // The gap opened at (3, 1); (5, 2) is sqrt(5) away, (5, 3) sqrt(8), (5, 4)
    // sqrt(13) > 3: the label's far end is (5, 4), after 4 steps of line.
    ASSERT_TRUE(has_label(c));
    EXPECT_NE(std::find(c.begin(), c.end(), "1 5.,4."), c.end());
    EXPECT_EQ(c.back(), "2 5.,5.");
}

TEST(IsoplLabels, MissingStretchRestartsTheSpacing) {
    // After the missed points the next piece starts with code 3 and waits
    // a whole spacing (4) before its gap: x = 20..24 drawn, gap from 25.
    const std::vector<std::string> c = Stream{}.run({along_x(1, 2), along_x(20, 29)});
    EXPECT_EQ(c, (std::vector<std::string>{"3 1.,1.", "1 2.,1.", "3 20.,1.", "1 21.,1.", "2 22.,1.", "2 23.,1.",
                                           "2 24.,1.", "2 25.,1.", "4 26.,0.5 90. 2.5", "3 28.,1.", "1 29.,1."}));
}

TEST(IsoplLabels, FullGapBufferIsDrawnAsLine) {
    // 600 points within the label's length: the first 500 of the gap are
    // drawn as line and the spacing starts again, so no label lies on them.
    Stream s;
    s.lablen = 1000;
    std::vector<std::pair<float, float>> dense = along_x(1, 3);
    for (int k = 1; k <= 600; ++k) dense.emplace_back(3.0f + static_cast<float>(k) / 1024.0f, 1.0f);
    const std::vector<std::string> c = s.run({dense});
    EXPECT_FALSE(has_label(c));
    EXPECT_EQ(c.size(), 3u + 500u + 101u);
}

// ---- levels and pens --------------------------------------------------------

TEST(IsoplLevels, IntervalRange) {
    struct Case {
        const char* what;
        float least, greatest, CONTINT, ZOFF;
        std::int64_t first, last;
    } cases[] = {
        {"2.5..7.9 by 1", 2.5f, 7.9f, 1, 0, 3, 7},
        {"with an offset of 0.5", 2.5f, 7.9f, 1, 0.5f, 3, 7},
        {"least 2.0 with offset 0.5 gains 2.5", 2.0f, 7.9f, 1, 0.5f, 2, 7},
        {"least -2.5 gains -2", -2.5f, 7.9f, 1, 0, -2, 7},
        {"an offset of minus two intervals gains 8 and 9", 2.5f, 7.9f, 1, -2, 3, 9},
        {"a greatest value on a level keeps it", 2.5f, 8.0f, 1, 0, 3, 8},
    };
    for (const Case& c : cases) {
        isopl::LevelRange r;
        ASSERT_TRUE(isopl::interval_range(c.least, c.greatest, c.CONTINT, c.ZOFF, r)) << c.what;
        EXPECT_EQ(r.first, c.first) << c.what;
        EXPECT_EQ(r.last, c.last) << c.what;
    }
    isopl::LevelRange r;
    EXPECT_FALSE(isopl::interval_range(0, 1.0e6f, 1.0e-6f, 0, r));
    EXPECT_EQ(isopl::interval_level(3, 1, 0.5f), 3.5f);
}

TEST(IsoplLevels, IndexContoursAndPens) {
    struct Case {
        std::int32_t PENMODE, LABEVERY;
        std::vector<int> pens;   // of levels 1..n
        std::vector<bool> index;
    } cases[] = {
        {1, 0, {7, 7, 7}, {false, false, false}},
        {2, 0, {9, 9, 9}, {false, false, false}},
        {2, 1, {7, 7, 7}, {true, true, true}},
        {2, 2, {9, 7, 9, 7}, {false, true, false, true}},
        {3, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2},
         {false, false, false, false, true, false, false, false, false, true, false, false, false, false, true,
          false, false}},
        {4, 0, {0, 0}, {false, false}},
    };
    for (const Case& c : cases) {
        isopl::Answers a;
        a.PENMODE = c.PENMODE;
        a.CPEN = {7, 9};
        std::int32_t LABCNT = 0;
        int pen = 0;
        for (std::size_t m = 0; m < c.pens.size(); ++m) {
            const bool index = isopl::count_level(LABCNT, c.LABEVERY);
            pen = isopl::level_pen(a, index, pen);
            EXPECT_EQ(index, c.index[m]) << c.PENMODE << " " << c.LABEVERY << " level " << m + 1;
            EXPECT_EQ(pen, c.pens[m]) << c.PENMODE << " " << c.LABEVERY << " level " << m + 1;
        }
    }
}

}  // namespace
