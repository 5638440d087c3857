// ISOPL: the label sink on hand-made point streams, the level set and the
// pens, and whole runs on a small GT20 with every failure of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "frame/answers.hpp"
#include "platform/clock.hpp"
#include "plot/plot.hpp"
#include "programs/isopl/isopl_answers.hpp"
#include "programs/isopl/isopl_run.hpp"
#include "programs/isopl/label_sink.hpp"
#include "render.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/plot_commands.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/scratch_dir.hpp"
#include "support/status_dialog.hpp"
#include "support/text_file_builder.hpp"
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


// ---- whole runs ---------------------------------------------------------------

// A 20 x 20 grade-thickness project of 10 m blocks; GT20 is the distance
// from the plan's centre in tens of metres, so every level is a circle.
constexpr int NC = 20, NR = 20;
float cone(int c, int r) {
    const float dx = (static_cast<float>(c) - 0.5f) * 10.0f - 100.0f, dy = (static_cast<float>(r) - 0.5f) * 10.0f - 100.0f;
    return std::sqrt(dx * dx + dy * dy) / 10.0f;
}

class IsoplRun : public ::testing::Test {
public:  // the failure table's steps change the project and the answers
    void SetUp() override { make(8); }
    void make(int type) {
        folder_.reset();
        store::Project p = support::grid_project(NC, NR, 1, 10, 10, 5);
        p.ITYPE = type;
        folder_ = std::make_unique<support::ProjectFolder>(p);
        support::write_surface("GT20", NC, NR, cone);
        support::write_titblock({support::sample_titblock()});
        a_ = frame::AnswerRecord(isopl::isopl_answers());
        a_.set_text("ANSNAME", "Grade thickness");
        a_.set_real("CONTINT", 2), a_.set_real("TEXTHT", 0.5f);
        a_.set_int("LABDENS", 4), a_.set_int("NDEC", 1);
        a_.set_int("IC1", 1), a_.set_int("IC2", NC), a_.set_int("IR1", 1), a_.set_int("IR2", NR);
        a_.set_int("PENMODE", 2), a_.set_int("CPEN", 3, 1), a_.set_int("CPEN", 4, 2), a_.set_int("LABEVERY", 1);
        for (int k = 1; k <= 5; ++k) a_.set_int("FRPEN", k, k);
    }
    int run(bool write = true) {
        if (write) support::write_answer_set("ISOPL.ANS", {a_});
        return support::run_main("isopl", {"FL=P.FLG"}, [](int argc, char** argv) { return isopl::ISOPL(argc, argv); });
    }
    // The label texts of the plot, in order.
    static std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const support::PlotCommand& c : support::only_code(support::plot_commands(support::read_lines("ISOPL.PLT")), 4))
            out.push_back(c.ops.back());
        return out;
    }
    std::unique_ptr<support::ProjectFolder> folder_;
    frame::AnswerRecord a_{isopl::isopl_answers()};
    support::BoxRecorder boxes_;
};

TEST_F(IsoplRun, UserLevelsInTheirOrderWithTitleAndFrame) {
    a_.set_int("NCONT", 3);
    a_.set_real("USERC", 8, 1), a_.set_real("USERC", 3, 2), a_.set_real("USERC", 5.5f, 3);
    ASSERT_EQ(run(), 0) << testing::PrintToString(boxes_.errors());
    std::vector<std::string> seen;  // each level's value once, in order of appearance
    for (const std::string& l : labels())
        if (std::find(seen.begin(), seen.end(), l) == seen.end()) seen.push_back(l);
    EXPECT_EQ(seen, (std::vector<std::string>{"Plot Of Grade Thickness", "8.0", "3.0", "5.5"}));
    const std::vector<std::string> lines = support::read_lines("ISOPL.PLT");
    EXPECT_EQ(lines.back(), "9");
    EXPECT_FALSE(slurp("ISOPL.SCL").empty());
    EXPECT_EQ(slurp("P.FLG"), " ISOPL.PLT\r\n");
    const auto& t = boxes_.script().transcript();
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& l) {
        return l.find("\"Contour Grade Thickness\"") != std::string::npos;
    })) << testing::PrintToString(t);
}

TEST_F(IsoplRun, RoundedLevelIsContouredAndLabelled) {
    a_.set_int("NDEC", 0), a_.set_int("NCONT", 1);
    a_.set_real("USERC", 2.4f, 1);
    ASSERT_EQ(run(), 0);
    const std::string rounded = slurp("ISOPL.PLT");
    EXPECT_EQ(labels().back(), "2.");
    a_.set_real("USERC", 2, 1);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(slurp("ISOPL.PLT"), rounded);
}

TEST_F(IsoplRun, IntervalLevelsAndAOneRowWindow) {
    a_.set_real("CONTINT", 4), a_.set_real("ZOFF", 1);
    ASSERT_EQ(run(), 0);
    // Values 0.7..13.4: levels 5, 9, 13, and 1 (which the offset alone
    // would leave out): the radii of the drawn points, in tens of metres.
    std::vector<int> radii;
    for (const support::PlotCommand& c : support::plot_commands(support::read_lines("ISOPL.PLT"))) {
        if (c.code != 1 && c.code != 2) continue;
        float x = 0, y = 0;
        ASSERT_EQ(std::sscanf(c.ops[0].c_str(), "%f,%f", &x, &y), 2);
        const float r = std::hypot(x - 100.0f, y - 100.0f) / 10.0f;
        if (std::fabs(r - std::round(r)) < 0.1f && x > 0 && x < 200 && y > 0 && y < 200)
            if (std::find(radii.begin(), radii.end(), static_cast<int>(std::round(r))) == radii.end())
                radii.push_back(static_cast<int>(std::round(r)));
    }
    std::sort(radii.begin(), radii.end());
    EXPECT_EQ(radii, (std::vector<int>{1, 5, 9, 13}));

    a_.set_int("IR1", 4), a_.set_int("IR2", 4);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(labels(), std::vector<std::string>{"Plot Of Grade Thickness"});
    const std::vector<support::PlotCommand> cmds = support::plot_commands(support::read_lines("ISOPL.PLT"));
    auto corner = std::find_if(cmds.begin(), cmds.end(), [](const auto& c) { return c.code == 39; });
    auto end = std::find_if(cmds.begin(), cmds.end(), [](const auto& c) { return c.code == 40; });
    ASSERT_NE(corner, cmds.end());
    EXPECT_TRUE(std::none_of(corner, end, [](const auto& c) { return c.code >= 1 && c.code <= 3; }));
}

// The record the set pointer names is read; values that are not finite
// are missing; a label density of 0 writes no label.
TEST_F(IsoplRun, ChosenRecordNonFiniteValuesAndNoLabels) {
    a_.set_int("NCONT", 1), a_.set_real("USERC", 6, 1);
    ASSERT_EQ(run(), 0);
    const std::string plain = slurp("ISOPL.PLT");

    frame::AnswerRecord head = a_;
    head.set_real("USERC", 3, 1);
    support::write_answer_set("ISOPL.ANS", {head, a_}, 2);
    ASSERT_EQ(run(false), 0);
    EXPECT_EQ(slurp("ISOPL.PLT"), plain);

    support::write_surface("GT20", NC, NR, [](int c, int r) { return c == 10 && r == 4 ? -999.99f : cone(c, r); });
    ASSERT_EQ(run(), 0);
    const std::string with_missing = slurp("ISOPL.PLT");
    EXPECT_NE(with_missing, plain);
    support::write_surface("GT20", NC, NR, [](int c, int r) {
        return c == 10 && r == 4 ? std::numeric_limits<float>::quiet_NaN() : cone(c, r);
    });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(slurp("ISOPL.PLT"), with_missing);

    a_.set_int("LABDENS", 0);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(labels(), std::vector<std::string>{"Plot Of Grade Thickness"});
    EXPECT_EQ(slurp("P.FLG"), " ISOPL.PLT\r\n");
}

TEST_F(IsoplRun, FailuresEndWithoutFlagFile) {
    struct Case {
        const char* what;
        std::function<void(IsoplRun&)> set;
        std::vector<std::string> errors;
    } cases[] = {
        {"not a grade-thickness project",
         [](IsoplRun& t) {
             t.make(5);
             support::write_answer_set("ISOPL.ANS", {t.a_});
         }, {"ERROR: Itype must be Grade Thickness"}},
        {"no answer set", [](IsoplRun&) { fs::remove("ISOPL.ANS"); }, {" The file ISOPL.ANS does not exist..."}},
        {"GT20 of the wrong size",
         [](IsoplRun&) { std::ofstream("GT20", std::ios::binary | std::ios::app) << "1234"; },
         {" ERROR: Bad file size for GT20", "ERROR: Error reading contour grid - RGRID"}},
        {"no GT20", [](IsoplRun&) { fs::remove("GT20"); }, {"Error reading file GT20"}},
        {"every value missing",
         [](IsoplRun&) { support::write_surface("GT20", NC, NR, [](int, int) { return -999.99f; }); },
         {"ERROR: All Grid Values are Missing.  Cannot Contour"}},
        {"no interval", [](IsoplRun& t) { t.a_.set_real("CONTINT", 0); },
         {"ERROR: Contour interval CONTINT must be above 0 in ISOPL.ANS"}},
        {"too many user levels", [](IsoplRun& t) { t.a_.set_int("NCONT", 101); },
         {"ERROR: Number of user levels NCONT 101 is above 100 in ISOPL.ANS"}},
        {"window outside the grid", [](IsoplRun& t) { t.a_.set_int("IC2", NC + 1); },
         {"ERROR: Columns 1 to 21 are not within 1 to 20 in ISOPL.ANS"}},
    };
    for (const Case& c : cases) {
        make(8);
        support::write_answer_set("ISOPL.ANS", {a_});
        c.set(*this);
        support::write_lines("ISOPL.PLT", {"old"});
        if (fs::exists("ISOPL.ANS")) support::write_answer_set("ISOPL.ANS", {a_});
        boxes_.clear();
        EXPECT_EQ(run(false), 1) << c.what;
        EXPECT_EQ(boxes_.errors(), c.errors) << c.what;
        EXPECT_FALSE(fs::exists("P.FLG")) << c.what;
        // Every input is checked before the older plot goes.
        EXPECT_EQ(slurp("ISOPL.PLT"), "old\n") << c.what;
        if (std::string(c.what) == "no GT20") {
            EXPECT_FALSE(fs::exists("GT20"));
        }
    }
}

TEST_F(IsoplRun, CancelAtTheSecondLevel) {
    support::StatusDialog seen;
    boxes_.script().press(2, 1);
    boxes_.script().answer([&](platform::Dialog&) {
        seen = support::status_dialog();
        return platform::kYes;
    });
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(seen.text, "Plotting Contours");
    EXPECT_EQ(seen.pos, 2);
    EXPECT_NE(support::read_lines("ISOPL.PLT").back(), "9");
    EXPECT_FALSE(fs::exists("P.FLG"));
}

TEST_F(IsoplRun, TemplateIsIgnoredWithoutATerminal) {
    support::write_answer_set("ISOPL.ANS", {a_});
    support::write_lines("X.TPL", {"CONTINT = 0"});
    const auto r = support::run_process(support::bin("isopl"), {"TF=X.TPL", "FL=P.FLG"}, folder_->path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("P.FLG"), " ISOPL.PLT\r\n");
    EXPECT_EQ(support::read_lines("ISOPL.PLT").back(), "9");
}


// Reviewed plots: pen modes, index contours every level, every fifth level
// or none, listed levels, and a rotated project with a window; each also
// rendered (STRATIVA_KEEP_PNG=<folder> keeps the pictures).
TEST_F(IsoplRun, PlotsAgainstGoldenFiles) {
    platform::ScopedClock clock(std::make_unique<platform::FakeClock>());
    struct Case {
        const char* name;
        float rotation;
        std::function<void(frame::AnswerRecord&)> set;
    } cases[] = {
        {"ISOPL_one_pen", 0, [](frame::AnswerRecord& a) { a.set_int("PENMODE", 1), a.set_int("LABEVERY", 0); }},
        {"ISOPL_every5", 0, [](frame::AnswerRecord& a) { a.set_real("CONTINT", 1), a.set_int("LABEVERY", 5); }},
        {"ISOPL_user_rotated", 30,
         [](frame::AnswerRecord& a) {
             a.set_int("PENMODE", 3), a.set_int("NCONT", 3);
             a.set_real("USERC", 8, 1), a.set_real("USERC", 3, 2), a.set_real("USERC", 5.5f, 3);
             a.set_int("IC1", 3), a.set_int("IC2", 18), a.set_int("IR1", 2), a.set_int("IR2", 19);
         }},
    };
    for (const Case& c : cases) {
        make(8);
        store::Project p = store::project();
        p.rotation = c.rotation;
        p.origin_east = 5000, p.origin_north = 8000;
        support::write_project(p, ".");
        c.set(a_);
        ASSERT_EQ(run(), 0) << c.name << testing::PrintToString(boxes_.errors());
        support::expect_golden("ISOPL.PLT", "isopl", std::string(c.name) + ".PLT");
        support::expect_golden("ISOPL.SCL", "isopl", std::string(c.name) + ".SCL");

        plt2png::ScaleFile scl;
        std::string error;
        ASSERT_TRUE(plt2png::parse_scale(slurp("ISOPL.SCL"), scl, error)) << error;
        plt2png::Options opt;
        opt.dpi = 100;
        std::vector<plt2png::Image> pics;
        ASSERT_TRUE(plt2png::render(slurp("ISOPL.PLT"), plt2png::geometry(scl, opt), opt, pics, error)) << error;
        ASSERT_EQ(pics.size(), 1u) << c.name;
        const std::string png = std::string(c.name) + ".png";
        ASSERT_TRUE(plt2png::write_png(png, pics[0], error)) << error;
        if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
            fs::copy_file(png, std::string(keep) + "/" + png, fs::copy_options::overwrite_existing);
    }
}

}  // namespace
