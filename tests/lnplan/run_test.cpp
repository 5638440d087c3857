// LNPLAN end to end in generated projects: level mode on contours against a
// golden file, single mode with its pens and level limits, rock polygons
// with class pens and triangle outlines, the edge cases of the answers,
// every refused run (the old plot kept), a rotated project checked against
// our own transform, and an unattended run as a process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/lnplan/lnplan_answers.hpp"
#include "programs/lnplan/lnplan_run.hpp"
#include "render.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/golden.hpp"
#include "support/map_builder.hpp"
#include "support/plot_commands.hpp"
#include "support/polygon_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/text_file_builder.hpp"
#include "support/titblock_builder.hpp"
#include "support/triangle_builder.hpp"

namespace {

namespace fs = std::filesystem;

// Line ends are kept, so expected texts have to spell out their \r\n.
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

constexpr double kEast = 5000, kNorth = 2000, kBase = 1000;

// The model is 200 wide, 160 deep and 50 high. The type picks the default file: POLY.CNT for 2,
// POLY.RKP for 3 and POLY.PIT for 6.
store::Project project(int type, float rotation = 0) {
    store::Project p = support::grid_project(10, 8, 5, 20, 20, 10);
    p.ITYPE = type;
    p.origin_east = kEast, p.origin_north = kNorth, p.origin_elev = kBase;
    p.rotation = rotation;
    return p;
}

// Level mode over levels 2 to 4: offsets 0 (pen 3) and +5 (pen 4) in use,
// +5.25 (pen 7) in use as well, +2 (pen 9) not.
lnplan::Answers level_answers() {
    // The common starting point of the tests, which change single answers from here. It gives
    // three plots of the whole model, one for each level.
    lnplan::Answers a;
    a.ANSNAME = fortio::pad("Contours by level &COPY&", 64);
    a.LSIZE = 0.2f, a.ANNSIZE = 0.15f;
    a.IFRAME = 2, a.ICGRID = 2, a.GRIDSP = 50;
    a.IC1 = 1, a.IC2 = 10, a.IR1 = 1, a.IR2 = 8;
    a.LABDEC = 1;
    a.FRPENS = {1, 2, 3, 4, 5};
    a.MINLEV = 2, a.MAXLEV = 4;
    a.LDIST = 60;
    a.BYLEVEL = 1;
    a.ENABLE[0] = 1, a.OFFSET[0] = 0, a.LINEPEN[0] = 3;
    a.ENABLE[1] = 1, a.OFFSET[1] = 5, a.LINEPEN[1] = 4;
    a.ENABLE[2] = 1, a.OFFSET[2] = 5.25f, a.LINEPEN[2] = 7;
    a.ENABLE[3] = 0, a.OFFSET[3] = 2, a.LINEPEN[3] = 9;
    a.ZTOL = 0.5f;
    a.PLOTDIG = 1;
    return a;
}

// A contour across the model from west to east at row height y.
std::vector<std::array<double, 2>> across(double y) {
    // Starts 10 west of the model and ends 10 east of it, so the window cuts both ends.
    return {{kEast - 10, kNorth + y}, {kEast + 90, kNorth + y + 7}, {kEast + 210, kNorth + y}};
}

void write_contours(const std::vector<double>& elevations, const std::string& file = "POLY.CNT") {
    support::PolygonText t;
    // Each line lies 17 north of the one before. Seven lines reach 15 + 6 x 17 = 117, or 124 at
    // their bend, which is still inside the 160 of the model.
    double y = 15;
    for (const double e : elevations) {
        t.contour(e, across(y));
        y += 17;
    }
    t.write(file);
}

// One polyline of a plot as drawn: the level written before it, its pen,
// the points of its moves and draws and the characters of its label.
struct Drawn {
    // pen is the last one chosen before the next polyline. The label joins all texts along the
    // line without blanks, so a repeated label runs together and tests look only at its beginning.
    double level = 0;
    int pen = 0;
    std::vector<std::pair<double, double>> points;
    std::string label;
};

std::pair<double, double> xy_of(const std::string& s) {
    const std::size_t comma = s.find(',');
    return {std::stod(s.substr(0, comma)), std::stod(s.substr(comma + 1))};
}

// The plots of a plot file, each its commands.
std::vector<std::vector<support::PlotCommand>> plots_of(const std::string& file) {
    // Begins with one empty plot to receive the commands before the first code 7. Commands A, 7,
    // B, 7, 9 give A, B and an empty plot that is dropped at the end; a file holding only 9 gives
    // no plots at all.
    std::vector<std::vector<support::PlotCommand>> out(1);
    for (const auto& c : support::plot_commands(support::read_lines(file))) {
        if (c.code == 9) break;
        if (c.code == 7) {
            out.emplace_back();
            continue;
        }
        out.back().push_back(c);
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

// The polylines of one plot that drew something: every code 41 after the
// corners opens one, up to the end of the drawing (40).
std::vector<Drawn> drawn_lines(const std::vector<support::PlotCommand>& plot) {
    std::vector<Drawn> all;
    // Each plot writes code 41 for itself before its corners (39), and those must not be taken for
    // polylines.
    bool after_corner = false;
    for (const auto& c : plot) {
        if (c.code == 39) after_corner = true;
        if (!after_corner) continue;
        if (c.code == 40) break;
        if (c.code == 41) all.push_back({std::stod(c.ops.at(0)), 0, {}, {}});
        // Commands between the corners and the first polyline have no entry to go to and are
        // passed over.
        if (all.empty()) continue;
        if (c.code == 6) all.back().pen = std::stoi(c.ops.at(0));
        if (c.code == 1 || c.code == 2 || c.code == 3) all.back().points.push_back(xy_of(c.ops.at(0)));
        if (c.code == 4) all.back().label += std::string(fortio::trim(c.ops.at(2)));
    }
    // A polyline that was read but not drawn still writes its level, so entries without points are
    // left out here.
    std::vector<Drawn> out;
    for (auto& d : all)
        if (!d.points.empty()) out.push_back(d);
    return out;
}

// The levels and pens of the polylines drawn on a plot.
std::vector<std::pair<double, int>> levels_and_pens(const std::vector<support::PlotCommand>& plot) {
    std::vector<std::pair<double, int>> out;
    for (const Drawn& d : drawn_lines(plot)) out.emplace_back(d.level, d.pen);
    return out;
}

std::vector<std::string> texts(const std::vector<support::PlotCommand>& plot, int from_code, int to_code) {
    std::vector<std::string> out;
    // to_code counts only once from_code has been met. A plot starts with a 41, so texts between 8
    // and 41 would otherwise end before they began. If to_code does not follow, the texts run to
    // the end of the plot.
    bool on = false;
    for (const auto& c : plot) {
        if (c.code == from_code) on = true;
        if (c.code == to_code && on) break;
        if (on && c.code == 4) out.emplace_back(fortio::trim(c.ops.at(2)));
    }
    return out;
}

// A test adjusts a, writes its polyline file and calls completed() or run(); both write the answer
// file first. Tests of broken set-ups call write_answers() themselves and then run_as_is(), so
// that they can spoil the files in between.
class Lnplan : public ::testing::Test {
public:
    void make(const store::Project& p) {
        // The old folder is released before the new one is built. A plain assignment would build
        // the new one first and take the old one down after it.
        folder_.reset();
        P_ = p;
        folder_ = std::make_unique<support::ProjectFolder>(p);
        // The title block belongs to the folder, so it is written again for every project made.
        support::write_titblock({support::sample_titblock()});
    }
    void SetUp() override { make(project(2)); }

    void write_answers() const {
        frame::AnswerRecord r(lnplan::lnplan_answers());
        lnplan::encode_answers(a, r);
        support::write_answer_set("LNPLAN.ANS", {r});
    }
    // Runs on the files as they stand, without touching the answer file, and returns the exit
    // status. FL= names the flag file that a finished run leaves.
    static int run_as_is(std::vector<std::string> args = {"FL=LNPLAN.FLG"}) {
        return support::run_main("lnplan", args, [](int argc, char** argv) { return lnplan::LNPLAN(argc, argv); });
    }
    int run() const {
        write_answers();
        return run_as_is();
    }
    // Runs and expects a completed run without error boxes.
    std::vector<std::vector<support::PlotCommand>> completed(const std::string& what) const {
        // A finished run returns 0, shows no error box and writes the plot's name into the flag
        // file. These are expectations and not assertions, so the plots are returned even when one
        // fails.
        support::BoxRecorder boxes;
        EXPECT_EQ(run(), 0) << what;
        EXPECT_TRUE(boxes.errors().empty()) << what << ": " << (boxes.errors().empty() ? "" : boxes.errors()[0]);
        EXPECT_EQ(slurp("LNPLAN.FLG"), " LNPLAN.PLT\r\n") << what;
        return plots_of("LNPLAN.PLT");
    }

    // A copy of the project, kept so that a test can change a field and write the project file
    // again in the same folder.
    store::Project P_;
    lnplan::Answers a = level_answers();
    std::unique_ptr<support::ProjectFolder> folder_;
};

// Passes the last plot and its scale file through the renderer to show that both can be read and
// give at least one picture.
void render(const std::string& png) {
    plt2png::ScaleFile scl;
    std::string error;
    ASSERT_TRUE(plt2png::parse_scale(slurp("LNPLAN.SCL"), scl, error)) << error;
    plt2png::Options opt;
    opt.dpi = 60;
    std::vector<plt2png::Image> pics;
    ASSERT_TRUE(plt2png::render(slurp("LNPLAN.PLT"), plt2png::geometry(scl, opt), opt, pics, error)) << error;
    ASSERT_FALSE(pics.empty());
    for (std::size_t i = 0; i < pics.size(); ++i) {
        const std::string name = png + "_" + std::to_string(i + 1) + ".png";
        ASSERT_TRUE(plt2png::write_png(name, pics[i], error)) << error;
        // When the variable is set it names a folder that receives copies of the pictures, which
        // would otherwise stay in the project folder.
        if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
            fs::copy_file(name, std::string(keep) + "/" + name, fs::copy_options::overwrite_existing);
    }
}

// ---- level mode and single mode ---------------------------------------

TEST_F(Lnplan, LevelModeContoursAgainstTheGoldenFile) {
    // Level 3 (middle 1025): 1025 at offset 0, 1030 at +5 (and +5.25, the
    // lower-numbered wins), 1025.5 exactly ZTOL away, 1027 at the offset
    // not in use; level 2 (1015) and 4 (1035) get 1015, 1040.6 (+5.25
    // alone) and 1035.6 (beyond ZTOL) is nowhere.
    write_contours({1025, 1030, 1025.5, 1027, 1015, 1040.6, 1035.6});
    const auto plots = completed("level mode");
    support::expect_golden("LNPLAN.PLT", "lnplan", "LNPLAN_levels.PLT");
    support::expect_golden("LNPLAN.SCL", "lnplan", "LNPLAN_levels.SCL");
    // COPY.PLT has to equal the plot byte for byte.
    EXPECT_EQ(slurp("COPY.PLT"), slurp("LNPLAN.PLT"));
    ASSERT_EQ(plots.size(), 3u);
    using LP = std::vector<std::pair<double, int>>;
    EXPECT_EQ(levels_and_pens(plots[0]), (LP{{1015, 3}}));
    // The lines come in file order, not in order of elevation. 1030 is exactly +5 from 1025 and
    // also within 0.5 of +5.25, and pen 4 shows that the first offset was taken.
    EXPECT_EQ(levels_and_pens(plots[1]), (LP{{1025, 3}, {1030, 4}, {1025.5, 3}}));
    // 1040.6 is 5.6 above the middle of level 4: 0.6 from the offset +5, which is too far, but
    // 0.35 from +5.25. 1035.6 is 0.6 from offset 0 and fits none.
    EXPECT_EQ(levels_and_pens(plots[2]), (LP{{1040.6, 7}}));
    // Labels with one decimal along each line.
    EXPECT_EQ(drawn_lines(plots[1])[1].label.substr(0, 6), "1030.0");

    // Each plot: the level's middle, the title's pen and the title, then
    // ZORIG and the frame; corners at the level's middle above the base.
    const std::vector<std::string> title = texts(plots[1], 8, 41);
    ASSERT_FALSE(title.empty());
    // The toe is the bottom of the level: 1000 + 2 x 10 = 1020, five below the middle written just
    // before it.
    EXPECT_EQ(title[0], "PLAN MAP OF LEVEL 3  (TOE 1020.0)");
    EXPECT_EQ(plots[1].at(0).code, 41);
    EXPECT_EQ(plots[1].at(0).ops.at(0), "1025.");
    EXPECT_EQ(plots[1].at(1).code, 6);
    EXPECT_EQ(plots[1].at(1).ops.at(0), "3");
    const auto corners = support::only_code(plots[1], 39);
    ASSERT_EQ(corners.size(), 1u);
    // The third and sixth numbers are heights above the base: 1025 - 1000 = 25.
    EXPECT_EQ(corners[0].ops.at(0), "5000.,2000.,25.,5200.,2160.,25.");
    // Every polyline read writes its level, drawn or not.
    EXPECT_EQ(support::only_code(plots[1], 41).size(), 2u + 7u);
    // The title block shows the level.
    const std::string plt = slurp("LNPLAN.PLT");
    EXPECT_NE(plt.find("BENCH 3 TOE"), std::string::npos);
    EXPECT_EQ(plt.find("%BENCH%"), std::string::npos);
    render("LNPLAN_levels");
}

TEST_F(Lnplan, SingleModePensByLevelLimitsAndContpen) {
    // Levels 1 to 5, then a line 1.5 benches below the origin: level 2.
    write_contours({1005, 1015, 1025, 1035, 1045, 985});
    a.BYLEVEL = 0;
    // A limit of 0 is no limit, so 4 with 0 means level 4 and up. A CONTPEN other than 0 replaces
    // the pens by level.
    struct Case {
        const char* what;
        std::int32_t MINLEV, MAXLEV, CONTPEN;
        std::vector<std::pair<double, int>> drawn;
    } const cases[] = {
        {"no limits", 0, 0, 0, {{1005, 1}, {1015, 2}, {1025, 3}, {1035, 4}, {1045, 1}, {985, 2}}},
        {"levels 2 to 4", 2, 4, 0, {{1015, 2}, {1025, 3}, {1035, 4}, {985, 2}}},
        {"from level 4", 4, 0, 0, {{1035, 4}, {1045, 1}}},
        {"CONTPEN", 2, 3, 6, {{1015, 6}, {1025, 6}, {985, 6}}},
    };
    for (const Case& c : cases) {
        a.MINLEV = c.MINLEV, a.MAXLEV = c.MAXLEV, a.CONTPEN = c.CONTPEN;
        const auto plots = completed(c.what);
        // One plot holds every line, however many levels the limits let through.
        ASSERT_EQ(plots.size(), 1u) << c.what;
        EXPECT_EQ(levels_and_pens(plots[0]), c.drawn) << c.what;
        EXPECT_TRUE(texts(plots[0], 8, 39).empty() || texts(plots[0], 8, 39)[0].find("PLAN MAP") == std::string::npos)
            << c.what << ": no level title";
        // The corners stay at 5, half a level above the base, whichever limits are set.
        EXPECT_EQ(support::only_code(plots[0], 39).at(0).ops.at(0), "5000.,2000.,5.,5200.,2160.,5.") << c.what;
    }
    // The title block keeps its keywords in single mode.
    EXPECT_NE(slurp("LNPLAN.PLT").find("%BENCH%"), std::string::npos);
    // The plot file is that of the last case, so the golden file holds levels 2 to 3 in pen 6.
    support::expect_golden("LNPLAN.PLT", "lnplan", "LNPLAN_single.PLT");
}

// ---- rock projects ------------------------------------------------------

TEST_F(Lnplan, RockPolygonsAndTriangleOutlinesByLevel) {
    make(project(3));
    support::PolygonText t;
    // Four corners without a repeat of the first, so a closed outline in the plot can only come
    // from the program.
    auto square = [&](double b, double top, int code, double x0) {
        t.polygon(b, top, code, 4)
            .point(kEast + x0, kNorth + 20)
            .point(kEast + x0 + 30, kNorth + 20)
            .point(kEast + x0 + 30, kNorth + 60)
            .point(kEast + x0, kNorth + 60);
    };
    square(1028, 1022, 7, 10);   // top first: level 3 only
    square(1012, 1041, 3, 50);   // spans the middles of levels 2, 3 and 4
    square(1001, 1015, 12, 90);  // top on level 2's middle: levels 1 and 2
    t.write("POLY.RKP");
    // The box from 1018 to 1032 holds only the middle of level 3, so the outline shows on the
    // third plot alone.
    support::write_triangles("ORE.TRI", support::box_solid(9, {kEast + 130, kNorth + 30, 1018}, {kEast + 170, kNorth + 90, 1032}));
    a.MINLEV = 1, a.MAXLEV = 4;
    a.LABDEC = -1;
    a.ROCKCOLOR = 1;
    a.SHOWOUTLINES[2] = 1, a.TRIFILE[2] = fortio::pad("ORE.TRI", 200);
    // Cut-offs 3, 7, 9, then far above: 3 is class 2, 7 class 3, 9 class 4, 12 class 4.
    for (std::size_t k = 0; k < 100; ++k) a.classes.thresholds[0][k] = 100.0f + static_cast<float>(k);
    // The pen index is the number of cut-offs not above the code: 3 gives 1, 7 gives 2, 9 gives 3,
    // and 12, still below 50, also gives 3.
    a.classes.thresholds[0][0] = 3, a.classes.thresholds[0][1] = 7, a.classes.thresholds[0][2] = 9;
    a.classes.thresholds[0][3] = 50;
    // A hundred cut-offs bound 101 classes, so there is one pen more than there are cut-offs.
    for (std::size_t k = 0; k < 101; ++k) a.classes.pens[0][k] = 20 + static_cast<int>(k);
    a.NUMCUTS[0] = 1;  // not a limit: all 100 cut-offs are used
    const auto plots = completed("rock");
    ASSERT_EQ(plots.size(), 4u);
    using LP = std::vector<std::pair<double, int>>;
    // Class k + 1 of a code equal to cut-off k: pen CLSPEN(k + 1) = 20 + k.
    EXPECT_EQ(levels_and_pens(plots[0]), (LP{{1008, 23}}));
    // The level written for a polygon is halfway between its two elevations: (1012 + 1041) / 2 =
    // 1026.5 and (1001 + 1015) / 2 = 1008. The second polygon is drawn because its range reaches
    // 1015 exactly.
    EXPECT_EQ(levels_and_pens(plots[1]), (LP{{1026.5, 21}, {1008, 23}}));
    // The polygons of the file come first and the triangle outline last. Code 9 equals the third
    // cut-off and so takes pen 23, as code 12 does.
    EXPECT_EQ(levels_and_pens(plots[2]), (LP{{1025, 22}, {1026.5, 21}, {1025, 23}}));
    EXPECT_EQ(levels_and_pens(plots[3]), (LP{{1026.5, 21}}));
    // The triangle outline, cut at 1025 on level 3, labelled with its code;
    // every polygon of POLY.RKP is closed on its first point.
    const std::vector<Drawn> l3 = drawn_lines(plots[2]);
    EXPECT_EQ(l3[2].label.substr(0, 1), "9");
    EXPECT_EQ(l3[0].label.substr(0, 1), "7");
    for (const auto& d : l3) EXPECT_EQ(d.points.front(), d.points.back());
    render("LNPLAN_rock");

    // ROCKCOLOR not 1: CONTPEN for every polygon.
    a.ROCKCOLOR = 0, a.CONTPEN = 5;
    const auto plain = completed("rock in CONTPEN");
    EXPECT_EQ(levels_and_pens(plain[2]), (LP{{1025, 5}, {1026.5, 5}, {1025, 5}}));
}

// ---- edge cases of the answers ----------------------------------------

TEST_F(Lnplan, EdgeCasesOfTheAnswers) {
    // Each change works on the standard answers and a file of two contours, and names the plots
    // expected and how many polylines show on each. No level to plot is still a finished run.
    struct Case {
        const char* what;
        std::function<void(lnplan::Answers&)> change;
        std::size_t plots;
        std::vector<std::size_t> drawn;  // per plot
    } const cases[] = {
        {"an empty file", [](lnplan::Answers&) { support::write_lines("POLY.CNT", {}); }, 3, {0, 0, 0}},
        {"PLOTDIG 0 reads nothing", [](lnplan::Answers& x) { x.PLOTDIG = 0, x.DIGFILE = fortio::pad("NONE.CNT", 512); },
         3, {0, 0, 0}},
        {"MAXLEV below MINLEV", [](lnplan::Answers& x) { x.MINLEV = 4, x.MAXLEV = 3; }, 0, {}},
        {"a point list of its header line only", [](lnplan::Answers& x) {
             support::write_lines("PTS.XY", {"X Y"});
             x.XYLIST = 1, x.DIGFILE = fortio::pad("PTS.XY", 512), x.OFFSET[0] = -995;
         }, 1, {0}},
        {"a point list on level 0 without a match", [](lnplan::Answers& x) {
             support::write_lines("PTS.XY", {"X Y", "5010 2010", "5100 2100"});
             x.XYLIST = 1, x.DIGFILE = fortio::pad("PTS.XY", 512);
         }, 1, {0}},
        {"a point list on level 0 at offset -995", [](lnplan::Answers& x) {
             // A point list lies at elevation 0 and gets a single plot of level 0, whatever MINLEV
             // and MAXLEV say. The middle of level 0 is 1000 - 5 = 995, so only an offset of -995
             // brings the line onto it: 995 - 995 = 0.
             support::write_lines("PTS.XY", {"X Y", "5010 2010", "5100 2100"});
             x.XYLIST = 1, x.DIGFILE = fortio::pad("PTS.XY", 512), x.OFFSET[0] = -995;
         }, 1, {1}},
    };
    for (const Case& c : cases) {
        // Answers and contours are set afresh before the change, so no case inherits anything from
        // the one before.
        a = level_answers();
        write_contours({1015, 1025});
        c.change(a);
        const auto plots = completed(c.what);
        ASSERT_EQ(plots.size(), c.plots) << c.what;
        for (std::size_t i = 0; i < plots.size(); ++i) {
            EXPECT_EQ(drawn_lines(plots[i]).size(), c.drawn[i]) << c.what << " plot " << i;
            // Frame, title and title block on every plot.
            EXPECT_EQ(support::only_code(plots[i], 39).size(), 1u) << c.what;
            EXPECT_EQ(support::only_code(plots[i], 10).size(), 1u) << c.what;
            EXPECT_EQ(texts(plots[i], 8, 41).at(0).substr(0, 17), "PLAN MAP OF LEVEL") << c.what;
        }
        // The closing 9 and the two lines of the scale file are there even when no plot was made.
        EXPECT_EQ(support::read_lines("LNPLAN.PLT").back(), "9") << c.what;
        EXPECT_EQ(support::read_lines("LNPLAN.SCL").size(), 2u) << c.what;
        if (a.XYLIST == 1) {
            // The toe of level 0 is one level below the base: 1000 - 10 = 990.
            EXPECT_EQ(texts(plots[0], 8, 41).at(0), "PLAN MAP OF LEVEL 0  (TOE 990.0)") << c.what;
        }
    }
}

TEST_F(Lnplan, WhichFilesAreClosed) {
    // In a type 2 project the file name decides whether polylines are closed, while in a rock
    // project it is the default name that closes them and ROCKS.RKP stays open.
    struct Case {
        int type;
        const char* file;
        bool closed;
    } const cases[] = {
        {2, "POLY.RKP", true},
        {2, "FAULTZON.RKP", true},
        {2, "POLY.CNT", false},
        {3, "ROCKS.RKP", false},
        {3, "", true},  // the default of a rock project
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that a file written for an earlier name cannot be picked
        // up.
        make(project(c.type));
        a = level_answers();
        a.MINLEV = a.MAXLEV = 3;
        a.DIGFILE = fortio::pad(c.file, 512);
        support::PolygonText t;
        // Elevations 1025 and 1030 make the triangle show on level 3 in both project types: by its
        // first elevation at offset 0, and as a range that includes 1025.
        t.polygon(1025, 1030, 4, 3).point(kEast + 10, kNorth + 10).point(kEast + 50, kNorth + 10).point(kEast + 30, kNorth + 50);
        t.polygon(1025, 1030, 4, 0);  // no points: nothing drawn, nothing closed
        t.write(*c.file ? c.file : "POLY.RKP");
        const auto plots = completed(c.file);
        const std::vector<Drawn> d = drawn_lines(plots.at(0));
        ASSERT_EQ(d.size(), 1u) << c.file;
        // Closing adds the first point once more, so three points become four.
        EXPECT_EQ(d[0].points.size(), c.closed ? 4u : 3u) << c.file;
        EXPECT_EQ(d[0].points.front() == d[0].points.back(), c.closed) << c.file;
    }
}

TEST_F(Lnplan, LdistZeroLabelsEveryQuarterOfTheModelWidth) {
    write_contours({1025, 1030});
    // The quarter is 10 x 20 / 4 = 50, so LDIST 0 has to give the same file byte for byte.
    a.LDIST = 50;  // 10 columns of 20, a quarter
    ASSERT_EQ(run(), 0);
    const std::string at_quarter = slurp("LNPLAN.PLT");
    a.LDIST = 0;
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(slurp("LNPLAN.PLT"), at_quarter);
    // A different spacing must change the plot, or the equality above would prove nothing.
    a.LDIST = 80;
    ASSERT_EQ(run(), 0);
    EXPECT_NE(slurp("LNPLAN.PLT"), at_quarter);
}

TEST_F(Lnplan, AMapIsDrawnAndLeavesNoFileBehind) {
    const fs::path maps = folder_->path() / "maps";
    fs::create_directories(maps);
    support::write_map_names(maps, {"Contours"});
    support::write_map(maps, 1, {support::trace("1025.0", {{kEast + 10, kNorth + 10}, {kEast + 90, kNorth + 50}}),
                                 support::trace("1030.0", {{kEast + 20, kNorth + 70}, {kEast + 150, kNorth + 90}})});
    // Only level 3 is plotted, with its middle at 1025, so the two traces fall on the offsets 0
    // and +5 and take pens 3 and 4.
    a.MINLEV = a.MAXLEV = 3;
    a.DIGFILE = fortio::pad("@" + maps.string() + "@CONTOURS", 512);  // the names are matched in capitals
    const auto plots = completed("map");
    EXPECT_EQ(levels_and_pens(plots.at(0)), (std::vector<std::pair<double, int>>{{1025, 3}, {1030, 4}}));
    // The scratch copies of this process carry its id.
    const std::string ours = "-" + std::to_string(::getpid()) + "-";
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().find(ours), std::string::npos) << e.path();
}

// Polylines of any length: far beyond 20,000 points.
TEST_F(Lnplan, ALongPolylineIsDrawnWhole) {
    support::PolygonText t;
    constexpr int n = 30001;
    t.polygon(1025, 0, 0, n);
    // East runs from 1 to 181 and north from 40 to 120 within the model. Nothing is cut off, so
    // one move and 30,000 draws must give back exactly 30,001 points.
    for (int i = 0; i < n; ++i) t.point(kEast + 1 + 0.006 * i, kNorth + 80 + 40 * std::sin(i * 0.001));
    t.write("POLY.CNT");
    a.MINLEV = a.MAXLEV = 3;
    // Labels would not add points, but they are not needed here.
    a.LSIZE = 0;  // no labels
    const auto plots = completed("long");
    const std::vector<Drawn> d = drawn_lines(plots.at(0));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].points.size(), static_cast<std::size_t>(n));
}

// ---- runs that end early -------------------------------------------------

TEST_F(Lnplan, RefusedRunsLeaveTheOldPlot) {
    // change receives the fixture because some cases rewrite the project or the answers. It runs
    // after a complete, working set-up, so what it spoils is the only fault.
    struct Case {
        const char* what;
        std::function<void(Lnplan&)> change;
        std::string message;
        // False only for the last case, where LNPLAN.SCL has become a folder and has no old text
        // to compare.
        bool old_kept = true;
    } const cases[] = {
        {"grade project", [](Lnplan& f) { f.P_.ITYPE = 5, support::write_project(f.P_); },
         "Error in Itype: Must be Surface, Rock, or KVR"},
        {"answer set missing", [](Lnplan&) { fs::remove("LNPLAN.ANS"); }, "ERROR: Cannot open Answerfile LNPLAN.ANS"},
        {"point list missing",
         [](Lnplan& f) {
             f.a.XYLIST = 1, f.a.DIGFILE = fortio::pad("NONE.XY", 512);
             f.write_answers();
         },
         "ERROR opening digitized input file"},
        {"polyline file missing",
         [](Lnplan& f) {
             f.a.DIGFILE = fortio::pad("NONE.CNT", 512);
             f.write_answers();
         },
         "Error: Could not open NONE.CNT"},
        {"triangle file missing",
         [](Lnplan& f) {
             f.P_.ITYPE = 3, support::write_project(f.P_);
             // The polyline file is present and readable, so the run has to fail on the triangle
             // file and not before it.
             support::PolygonText().polygon(1010, 1030, 1, 2).point(5010, 2010).point(5030, 2030).write("POLY.RKP");
             f.a.DIGFILE = fortio::pad("POLY.RKP", 512);
             f.a.SHOWOUTLINES[4] = 1, f.a.TRIFILE[4] = fortio::pad("GONE.TRI", 200);
             f.write_answers();
         },
         "ERROR: Cannot open triangle file GONE.TRI"},
        {"no title block", [](Lnplan&) { fs::remove("TITBLOCK.ANS"); }, "Plot Frame Answerfile does not exist"},
        {"scale file held by a folder",
         [](Lnplan&) {
             fs::remove("LNPLAN.SCL");
             fs::create_directory("LNPLAN.SCL");
             // A folder that holds something cannot be deleted like a file, which keeps the
             // program from clearing the name out of its way.
             fs::create_directory("LNPLAN.SCL/keep");
         },
         "ERROR: Cannot overwrite File LNPLAN.SCL", false},
    };
    for (const Case& c : cases) {
        make(project(2));
        a = level_answers();
        write_contours({1025});
        // The answers are written before the change, so a case can delete the file; cases that
        // alter f.a write it once more.
        write_answers();
        // Short marker texts that no run would write, so any touch of the old files shows.
        std::ofstream("LNPLAN.PLT") << "old plot\r\n";
        std::ofstream("LNPLAN.SCL") << "old scale\r\n";
        c.change(*this);
        support::BoxRecorder boxes;
        EXPECT_EQ(run_as_is(), 1) << c.what;
        ASSERT_EQ(boxes.errors().size(), 1u) << c.what;
        // Only the beginning is compared, as the box may say more after it.
        EXPECT_EQ(boxes.errors()[0].substr(0, c.message.size()), c.message) << c.what;
        EXPECT_FALSE(fs::exists("LNPLAN.FLG")) << c.what;
        if (c.old_kept) {
            EXPECT_EQ(slurp("LNPLAN.PLT"), "old plot\r\n") << c.what;
            EXPECT_EQ(slurp("LNPLAN.SCL"), "old scale\r\n") << c.what;
        }
    }
}

TEST_F(Lnplan, TheProjectTypeMessageReachesTheLogOfAnUnattendedRun) {
    // The first run must succeed, so that the refusal of type 5 below is due to the type alone.
    P_.ITYPE = 6;  // pit design is accepted
    support::write_project(P_);
    write_contours({1025}, "POLY.PIT");
    // A blank name makes the program take POLY.PIT, the default for type 6.
    a.DIGFILE = std::string(512, ' ');
    write_answers();
    EXPECT_EQ(run_as_is({"TF=NONE", "BO=run.log", "FL=LNPLAN.FLG"}), 0);
    P_.ITYPE = 5;
    support::write_project(P_);
    // No box recorder is set up in this test; the message is looked for in the log named by BO=.
    EXPECT_EQ(run_as_is({"TF=NONE", "BO=run.log", "FL=LNPLAN.FLG"}), 1);
    EXPECT_NE(slurp("run.log").find("Error in Itype: Must be Surface, Rock, or KVR"), std::string::npos)
        << slurp("run.log");
    // The accepted run used the same flag name, so the refused one must not leave that earlier
    // flag behind.
    EXPECT_FALSE(fs::exists("LNPLAN.FLG"));
}

TEST_F(Lnplan, AnUnreadableHeaderEndsEveryPlotsLoopWithItsBox) {
    support::PolygonText t;
    t.contour(1015, across(20)).contour(1025, across(40)).line("not a header");
    t.write("POLY.CNT");
    support::BoxRecorder boxes;
    ASSERT_EQ(run(), 0);
    // One box for each of the three plots. The run still finishes with status 0, because the bad
    // header ends only the loop over polylines.
    EXPECT_EQ(boxes.errors(), std::vector<std::string>(3, "ERROR reading digitized input file. Check file type?"));
    const auto plots = plots_of("LNPLAN.PLT");
    ASSERT_EQ(plots.size(), 3u);
    // The contours before the bad line are drawn on their own levels: 1015 on the first plot and
    // 1025 on the second.
    EXPECT_EQ(drawn_lines(plots[0]).size(), 1u);
    EXPECT_EQ(drawn_lines(plots[1]).size(), 1u);
    for (const auto& p : plots) EXPECT_EQ(support::only_code(p, 10).size(), 1u);
    EXPECT_EQ(slurp("LNPLAN.FLG"), " LNPLAN.PLT\r\n");
}

TEST_F(Lnplan, ACancelAtAPolylineLeavesNoFlagFile) {
    write_contours({1015, 1025, 1035});
    write_answers();
    support::BoxRecorder boxes;
    boxes.script().press(2, 4);  // the fifth look: plot 1 looks at its three polylines and its end,
                                 // plot 2 at its first polyline
    boxes.script().answer([](platform::Dialog&) { return 6; });
    EXPECT_EQ(run_as_is(), 1);
    EXPECT_TRUE(boxes.script().contains("Abort Run?"));
    EXPECT_FALSE(fs::exists("LNPLAN.FLG"));
    // The plot breaks off without the closing 9, and COPY.PLT has to match it even so.
    EXPECT_NE(support::read_lines("LNPLAN.PLT").back(), "9");
    EXPECT_EQ(slurp("COPY.PLT"), slurp("LNPLAN.PLT"));
}

// ---- an independent check of the transform ----------------------------

TEST_F(Lnplan, RotatedProjectDrawsEveryPointWhereOurTransformPutsIt) {
    // Random points go through a transform written out here and are looked for in the plot, so the
    // program's own rotation is not used to check itself.
    make(project(2, 30));
    a.IC1 = 2, a.IC2 = 8, a.IR1 = 2, a.IR2 = 7;
    a.MINLEV = a.MAXLEV = 3;
    a.LSIZE = 0;
    std::mt19937 rng(11);
    // The spread from -100 to 300 reaches well beyond the model on all sides, so many segments
    // cross the edges of the window.
    std::uniform_real_distribution<double> u(-100, 300);
    support::PolygonText t;
    std::vector<std::array<double, 2>> pts;
    for (int k = 0; k < 20; ++k) {
        t.polygon(1025, 0, 0, 12);
        for (int i = 0; i < 12; ++i) {
            const double x = kEast + u(rng), y = kNorth + u(rng);
            t.point(x, y);
            pts.push_back({x, y});
        }
    }
    t.write("POLY.CNT");
    const auto plots = completed("rotated");
    // The window's lower-left corner and the model's own frame, here.
    const double R = 30 / 57.29578, c = std::cos(R), s = std::sin(R);
    const double lx = 20, ly = 20;  // (IC1 - 1) x 20, (IR1 - 1) x 20
    // The corner at 20, 20 in the model's frame, turned 30 degrees: 20 x 0.866 + 20 x 0.5 = 27.32
    // east and -10 + 17.32 = 7.32 north of the origin.
    const double ox = kEast + lx * c + ly * s, oy = kNorth - lx * s + ly * c;
    // Columns 2 to 8 are seven and rows 2 to 7 are six, so the window is 140 by 120.
    const double W = 7 * 20, H = 6 * 20;
    std::vector<std::pair<double, double>> drawn;
    for (const Drawn& d : drawn_lines(plots.at(0)))
        for (const auto& p : d.points) {
            // Every point drawn, including those made by the clip at the edges, has to lie within
            // the window to a thousandth.
            EXPECT_TRUE(p.first >= -1e-3 && p.first <= W + 1e-3 && p.second >= -1e-3 && p.second <= H + 1e-3)
                << p.first << "," << p.second;
            drawn.push_back(p);
        }
    int inside = 0;
    for (const auto& p : pts) {
        const double dx = p[0] - ox, dy = p[1] - oy;
        // The inverse of the turn used for the corner, giving plot coordinates measured from the
        // window's lower left.
        const double x = dx * c - dy * s, y = dx * s + dy * c;
        // Points outside are not drawn, and points within a thousandth of an edge may go either
        // way, so neither kind is looked for.
        if (x <= 1e-3 || x >= W - 1e-3 || y <= 1e-3 || y >= H - 1e-3) continue;
        ++inside;
        bool found = false;
        // The plot also holds points where segments meet the edges, so positions in the two lists
        // do not match and the whole list is searched.
        for (const auto& q : drawn) found = found || (std::abs(q.first - x) <= 1e-3 && std::abs(q.second - y) <= 1e-3);
        EXPECT_TRUE(found) << x << "," << y;
    }
    // Guards against a test that checks nothing. The window covers 16,800 of the 160,000 square
    // units of the spread, so about 25 of the 240 points should fall inside.
    EXPECT_GT(inside, 20);
}

TEST_F(Lnplan, RunsUnattendedAsAProcess) {
    write_contours({1025, 1030});
    write_answers();
    // The template overrides the answer file, which asks for levels 2 to 4; the single plot at the
    // end shows that both limits were taken over.
    support::write_lines("T.TPL", {"MINLEV = 3", "MAXLEV = 3", "CONTPEN = 2"});
    // The program starts in the project folder, so the template, the log and the flag file are
    // found there by their bare names.
    const auto r = support::run_process(support::bin("lnplan"), {"TF=T.TPL", "BO=run.log", "FL=F.FLG"},
                                        folder_->path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("F.FLG"), " LNPLAN.PLT\r\n");
    const std::string log = slurp("run.log");
    EXPECT_NE(log.find("Running program LNPLAN"), std::string::npos) << log;
    EXPECT_NE(log.find("Batch Override Successful"), std::string::npos) << log;
    EXPECT_EQ(plots_of("LNPLAN.PLT").size(), 1u);
}

}  // namespace
