// SHLCUT in generated project folders: two sections through a pit of four
// bench contours against a golden plot and outlines derived by hand, the
// surface and merge choices, the geometry of the foot band, the contour
// sources, the runs that do not complete, the frame's mode for a program
// without a batch override, and a run beside SRFPRO on one project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "plot/titblock.hpp"
#include "programs/shlcut/shlcut_answers.hpp"
#include "programs/shlcut/shlcut_run.hpp"
#include "render.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/golden.hpp"
#include "support/map_builder.hpp"
#include "support/model_builder.hpp"
#include "support/plot_commands.hpp"
#include "support/polygon_builder.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/text_file_builder.hpp"
#include "support/titblock_builder.hpp"

namespace {

namespace fs = std::filesystem;
using support::PlotCommand;

// The text comes back with its line ends intact, which the comparisons with literals ending in
// "\r\n" below depend on.
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

constexpr int NC = 10, NR = 8;

// A pit-design project of 10 x 8 cells of 10, origin (1000, 2000, 1000).
store::Project pit_project(float row_size = 10) {
    store::Project p = support::grid_project(NC, NR, 6, 10, row_size, 10);
    p.origin_east = 1000, p.origin_north = 2000, p.origin_elev = 1000;
    p.ITYPE = 6;
    return p;
}

// Four bench toes around (1050, 2040): closed squares of half-width 40,
// 30, 20 and 10 at 1040, 1030, 1020 and 1010.
support::PolygonText pit_contours() {
    // Points are east, north. The first corner is repeated as a fifth point, so the western side
    // is part of the contour and a section crosses each square twice.
    support::PolygonText t;
    for (int k = 0; k < 4; ++k) {
        const double w = 40 - 10 * k, z = 1040 - 10 * k;
        t.contour(z, {{1050 - w, 2040 - w}, {1050 + w, 2040 - w}, {1050 + w, 2040 + w}, {1050 - w, 2040 + w},
                      {1050 - w, 2040 - w}});
    }
    return t;
}

// The coordinates are taken north before east, the reverse of the contour points, so "EW 2040" is
// written 2040, 1000, 2040, 1100. The elevation window of 1000 to 1060 matches ZBOT and ZTOP in
// the answers.
store::defs::SectionRec section(const std::string& name, double sn, double se, double en, double ee) {
    store::defs::SectionRec r;
    r.name = fortio::pad(name, 64);
    r.start_north = sn, r.start_east = se, r.end_north = en, r.end_east = ee;
    r.z_low = 1000, r.z_high = 1060, r.strip_half = 5;
    r.group[0] = 1;
    return r;
}

// One pen movement of the plot file. In the expected lists code 3 begins a line and code 1 draws
// on from the last point, so an outline in one piece has a single 3 at its front.
struct Move {
    int code;
    float x, y;
};

// The moves drawn in a pen: every 3 and 1 from the pen's code 6 to the
// next code 6 or 40, outside the title-block frame.
std::vector<Move> drawn_in(const std::vector<PlotCommand>& cmds, int pen) {
    // Two states are carried along: whether the wanted pen is selected, and whether the
    // title-block frame is being drawn. A pen chosen inside the frame is ignored, so an outline
    // pen that shares its number with a frame pen adds no moves from there.
    std::vector<Move> out;
    bool on = false, framing = false;
    for (const PlotCommand& c : cmds) {
        if (c.code == 10) framing = true;
        // Code 7 parts two plots, so a frame begun in one plot must not hide the pens of the next.
        if (c.code == 7) framing = false;
        // Each code 6 decides afresh: choosing another pen ends the collection as surely as code
        // 40 does. The number is compared as text, so pen 1 does not match pen 11.
        if (c.code == 6) on = !framing && c.ops[0] == std::to_string(pen);
        if (c.code == 40) on = false;
        if (on && (c.code == 1 || c.code == 3)) {
            // The operand holds both coordinates in one string, as in "5.,116.", and is split at
            // the comma.
            const std::size_t comma = c.ops[0].find(',');
            out.push_back({c.code, std::stof(c.ops[0].substr(0, comma)), std::stof(c.ops[0].substr(comma + 1))});
        }
    }
    return out;
}

// The commands of plot `k` (from 0).
std::vector<PlotCommand> plot_of(const std::vector<PlotCommand>& cmds, int k) {
    // Code 7 stands only between plots: three sections give two of them. It is counted and
    // dropped, so it belongs to neither neighbour. A number past the last plot gives an empty
    // list, which then fails the size check in expect_moves.
    std::vector<PlotCommand> out;
    int at = 0;
    for (const PlotCommand& c : cmds) {
        if (c.code == 7) {
            ++at;
            continue;
        }
        if (at == k) out.push_back(c);
    }
    return out;
}

float max_y(const std::vector<Move>& m) {
    // The start value lies far below the plot, so a pen that drew nothing gives -1e30 and fails a
    // comparison with a real height.
    float y = -1e30f;
    for (const Move& v : m) y = std::max(y, v.y);
    return y;
}

void expect_moves(const std::vector<Move>& got, const std::vector<Move>& want, const std::string& what) {
    // The sizes must agree before the loop indexes both lists. A fatal failure here leaves only
    // this helper and the calling test goes on, so the label says which outline was meant. The
    // tolerance of 0.002 leaves room for coordinates that were rounded when written as text.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, want[i].code) << what << " move " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 2e-3) << what << " move " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 2e-3) << what << " move " << i;
    }
}

// Pens: topography 3, elevation lines 4, coordinates 7, titles 8, plan
// title 11, "SECTION LINE" 9, strip grid 10, frames 12, pit 5. Text height
// 0.2 x the row height: h = 2, the band 8h + 2 TOL = 26 below the window;
// the vertical scale 2.
class Shlcut : public ::testing::Test {
public:
    void SetUp() override { make(pit_project()); }
    // Builds the whole starting state: project folder, grids, section list, title block, contours
    // and answers. Tests with several cases call it again through SetUp, so a grid deleted or an
    // answer changed in one case does not reach the next.
    void make(const store::Project& p) {
        // The old folder is destroyed before the new one is built. Assignment alone would
        // construct the new folder first and run the old one's destructor afterwards.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
        // Grid values are heights above the origin elevation of 1000: 42 puts the topography at
        // 1042 and 35 puts surface 3 at 1035.
        support::write_surface("T200", NC, NR, [](int, int) { return 42.0f; });
        support::write_surface("T203", NC, NR, [](int, int) { return 35.0f; });
        support::write_defs(store::defs::kSectionFile,
                            std::vector<store::defs::SectionRec>{section("EW 2040", 2040, 1000, 2040, 1100),
                                                                 section("NS 1050", 2000, 1050, 2080, 1050)});
        support::write_titblock({support::sample_titblock()});
        pit_contours().write("POLY.PIT");
        // A fresh record discards what an earlier case set. Nothing is written to disk here; run()
        // writes it, so a test can still change answers after SetUp.
        a_ = frame::AnswerRecord(shlcut::shlcut_answers());
        a_.set_pointer(1);
        a_.set_text("ANSNAME", "Pit outlines &SECT&");
        // These end points repeat the "EW 2040" record, so a run on the points and the first plot
        // of a run through the section list can be held against the same expected outline.
        a_.set_real8("PT1E", 1000), a_.set_real8("PT1N", 2040);
        a_.set_real8("PT2E", 1100), a_.set_real8("PT2N", 2040);
        a_.set_real("TOL", 5), a_.set_real("CHRSIZ", 0.2f);
        a_.set_int("IPLNGRD", 1), a_.set_real("PLNGRD", 20);
        a_.set_int("IELEV", 1), a_.set_real("ELEVINT", 10);
        a_.set_int("IPLAN", 1), a_.set_int("ITOPOLN", 0);
        a_.set_real("ZBOT", 1000), a_.set_real("ZTOP", 1060), a_.set_real("VEXAG", 2);
        a_.set_int("PENTOPO", 3), a_.set_int("PENELEV", 4), a_.set_int("PENCOORD", 7);
        a_.set_int("PENTITLE", 8), a_.set_int("PENPLAN", 11), a_.set_int("PENSECL", 9);
        a_.set_int("PENGRID", 10), a_.set_int("PENFRAME", 12), a_.set_int("PENPIT", 5);
        // A bench of 5 at 45 degrees gives a face 5 / tan 45 = 5 wide. ITOES 1 takes the contours
        // as toes, so the face climbs outward from the contour; 0 takes them as the middle of the
        // face.
        a_.set_real("FACEANG", 45), a_.set_real("BENCHHT", 5), a_.set_int("ITOES", 1);
        // A merge surface of -1 leaves the outline alone, 0 merges it with the topography T200,
        // and 3 with T203.
        a_.set_int("IMRGSURF", -1), a_.set_text("CONTFILE", "POLY.PIT");
        a_.set_int("ISECMODE", 1), a_.set_int("INCSET", 1), a_.set_int("ISTEP", 1);
    }
    // Writes the record as it stands and then calls the program in this process, so a test can
    // change a_ and run again in the same folder. The result is the exit status: 0 for a completed
    // run, 1 for one that stopped.
    int run(std::vector<std::string> args = {"FL=SHLCUT.FLG"}) {
        support::write_answer_set("SHLCUT.ANS", {a_});
        return support::run_main("shlcut", args, shlcut::SHLCUT);
    }
    std::vector<PlotCommand> commands() const { return support::plot_commands(support::read_lines("SHLCUT.PLT")); }
    // Puts recognisable files in place before a run that should be refused. Call it after SetUp,
    // which starts a new folder, and before run().
    void old_outputs() const {
        std::ofstream("SHLCUT.PLT") << "old plot\r\n";
        std::ofstream("SHLCUT.SCL") << "old scale\r\n";
    }
    // The comparison covers the whole text, so a file that was truncated, extended or rewritten
    // counts as not kept.
    bool old_outputs_kept() const {
        return slurp("SHLCUT.PLT") == "old plot\r\n" && slurp("SHLCUT.SCL") == "old scale\r\n";
    }
    bool flagged() const { return fs::exists("SHLCUT.FLG"); }

    std::unique_ptr<support::ProjectFolder> folder_;
    frame::AnswerRecord a_{shlcut::shlcut_answers()};
};

// The east-west section crosses the toes at 10, 20, 30, 40 and 60, 70, 80,
// 90 from its start; each 45-degree face is one bench (5) wide.
float y(float z) { return (z - 1000) * 2 + 26; }
// Eight crossings with two points each, left to right. Left of the pit floor the top of a face
// comes before its toe, on the right after it. The outer square has its toe at 1050 - 40 - 1000 =
// 10 and its top 5 further out at 1045, which plots at 45 x 2 + 26 = 116.
const std::vector<Move> kToesEastWest = {
    {3, 5, y(1045)},  {1, 10, y(1040)}, {1, 15, y(1035)}, {1, 20, y(1030)}, {1, 25, y(1025)}, {1, 30, y(1020)},
    {1, 35, y(1015)}, {1, 40, y(1010)}, {1, 60, y(1010)}, {1, 65, y(1015)}, {1, 70, y(1020)}, {1, 75, y(1025)},
    {1, 80, y(1030)}, {1, 85, y(1035)}, {1, 90, y(1040)}, {1, 95, y(1045)}};

TEST_F(Shlcut, TwoSectionsAgainstGoldenFilesAndHandDerivedOutlines) {
    a_.set_int("ISECMODE", 4);
    // The recorder has to exist before the run to catch the boxes it raises.
    support::BoxRecorder boxes;
    ASSERT_EQ(run(), 0);
    support::expect_golden("SHLCUT.PLT", "shlcut", "two_sections.PLT");
    support::expect_golden("SHLCUT.SCL", "shlcut", "two_sections.SCL");
    EXPECT_EQ(slurp("SHLCUT.FLG"), " SHLCUT.PLT\r\n");
    EXPECT_EQ(slurp("SECT.PLT"), slurp("SHLCUT.PLT"));
    EXPECT_TRUE(boxes.errors().empty());
    const std::vector<PlotCommand> cmds = commands();
    EXPECT_TRUE(support::only_code(cmds, 42).empty());  // the corner claims an unscaled band
    // The third number is the foot of the plot: ZBOT less the band, 1000 - 26 = 974, in plain
    // elevation units although the moves themselves are stretched by 2.
    EXPECT_EQ(support::only_code(cmds, 39)[0].ops[0], "1000.,2040.,974.,1100.,2040.,1060.");
    expect_moves(drawn_in(plot_of(cmds, 0), 5), kToesEastWest, "toes, east-west");
    // North-south the outer toe lies at both ends of the line: the outline
    // starts and ends there.
    const std::vector<Move> ns = drawn_in(plot_of(cmds, 1), 5);
    ASSERT_EQ(ns.size(), 16u);
    // The line runs from 2000 to 2080 and the outer square from 2040 - 40 to 2040 + 40, so its
    // toes fall at 0 and 80. The faces are not clipped to the line: their tops lie 5 beyond it, at
    // -5 and 85.
    expect_moves({ns.front(), ns.back()}, {{3, -5, y(1045)}, {1, 85, y(1045)}}, "toes, north-south ends");

    // Mid-bench contours: the faces run through them; a face at an end of
    // the line gives way to a level stretch at the next face's top.
    a_.set_int("ITOES", 0);
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> mid = commands();
    expect_moves(drawn_in(plot_of(mid, 0), 5),
                 {{3, 7.5f, y(1042.5f)}, {1, 12.5f, y(1037.5f)}, {1, 17.5f, y(1032.5f)}, {1, 22.5f, y(1027.5f)},
                  {1, 27.5f, y(1022.5f)}, {1, 32.5f, y(1017.5f)}, {1, 37.5f, y(1012.5f)}, {1, 42.5f, y(1007.5f)},
                  {1, 57.5f, y(1007.5f)}, {1, 62.5f, y(1012.5f)}, {1, 67.5f, y(1017.5f)}, {1, 72.5f, y(1022.5f)},
                  {1, 77.5f, y(1027.5f)}, {1, 82.5f, y(1032.5f)}, {1, 87.5f, y(1037.5f)}, {1, 92.5f, y(1042.5f)}},
                 "mid-bench, east-west");
    const std::vector<Move> mns = drawn_in(plot_of(mid, 1), 5);
    ASSERT_EQ(mns.size(), 16u);
    // The first two and last two of the 16 points. The next contour in is 1030, whose face tops
    // out at 1030 + 2.5 = 1032.5, and the level stretch at that height is 0.1 long.
    expect_moves({mns[0], mns[1], mns[14], mns[15]},
                 {{3, 0, y(1032.5f)}, {1, 0.1f, y(1032.5f)}, {1, 79.9f, y(1032.5f)}, {1, 80, y(1032.5f)}},
                 "mid-bench, north-south ends");
}

// Merging keeps the lower of outline and surface, so the expected top is the smaller of 1045 and
// the surface: 1042 with T200, 1035 with T203. Grids a case has no use for are deleted, so a run
// that opened one would be refused.
TEST_F(Shlcut, SurfacesAndMerging) {
    // T200 lies at 1042, T203 at 1035; the outline rises to 1045.
    struct Case {
        const char* what;
        int itopoln, imrgsurf;
        const char* absent;  // a grid the run must not open
        bool topo_line;
        float top;  // highest point of the pit's pen
    } const cases[] = {
        {"no grid: frame, labels and outline only", 0, -1, "both", false, y(1045)},
        {"merged with the topography, its line not drawn", 0, 0, "T203", false, y(1042)},
        {"the topography drawn, merged with surface 3", 1, 3, "", true, y(1035)},
        {"the topography drawn, the outline alone", 1, -1, "T203", true, y(1045)},
    };
    for (const Case& c : cases) {
        // Restores the grids the previous case deleted and resets its answers.
        SetUp();
        if (std::string(c.absent) == "both") {
            fs::remove("T200"), fs::remove("T203");
        } else if (*c.absent) {
            fs::remove(c.absent);
        }
        a_.set_int("ITOPOLN", c.itopoln), a_.set_int("IMRGSURF", c.imrgsurf);
        ASSERT_EQ(run(), 0) << c.what;
        const std::vector<PlotCommand> cmds = commands();
        const std::vector<Move> topo = drawn_in(cmds, 3), pit = drawn_in(cmds, 5);
        // Even over a flat surface the topography is drawn point by point, so its line has 10241
        // moves, not two. An undrawn line must leave no move in pen 3, also when the topography is
        // used for merging.
        EXPECT_EQ(topo.size(), c.topo_line ? 10241u : 0u) << c.what;
        if (c.topo_line) {
            EXPECT_FLOAT_EQ(max_y(topo), y(1042)) << c.what;
        }
        EXPECT_NEAR(max_y(pit), c.top, 0.01f) << c.what;
        // Without a merge surface the outline must be the plain one point for point, whether or
        // not the topography is drawn.
        if (c.imrgsurf < 0) expect_moves(pit, kToesEastWest, c.what);
        EXPECT_TRUE(flagged()) << c.what;
    }
}

TEST_F(Shlcut, FootBandAndScale) {
    // CHRSIZ 0.5 of a row height of 20: text height 10, the band 8 x 10 +
    // 2 x 25 = 130; a crossing at ZBOT + 10 plots at 10 x 2 + 130.
    make(pit_project(20));
    // A face angle of 0 gives the faces no points of their own, so a crossing yields one point and
    // the two contours below give just two moves.
    a_.set_real("CHRSIZ", 0.5f), a_.set_real("TOL", 25), a_.set_real("FACEANG", 0);
    support::PolygonText t;
    // Two open lines, running north-south across the section at 2040. They are met at 1020 and
    // 1060, that is 20 and 60 from the start; the second plots at 30 x 2 + 130 = 190.
    t.contour(1010, {{1020, 2030}, {1020, 2050}}).contour(1030, {{1060, 2030}, {1060, 2050}});
    t.write("POLY.PIT");
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> cmds = commands();
    EXPECT_EQ(support::only_code(cmds, 39)[0].ops[0], "1000.,2040.,870.,1100.,2040.,1060.");
    EXPECT_TRUE(support::only_code(cmds, 42).empty());
    const std::vector<PlotCommand> sizes = support::only_code(cmds, 8);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes[0].ops[0], "10.");
    expect_moves(drawn_in(cmds, 5), {{3, 20, 150}, {1, 60, 190}}, "outline");
}

TEST_F(Shlcut, ThreeSectionsAreThreePlots) {
    support::write_defs(store::defs::kSectionFile,
                        std::vector<store::defs::SectionRec>{section("A", 2030, 1000, 2030, 1100),
                                                             section("B", 2040, 1000, 2040, 1100),
                                                             section("C", 2050, 1000, 2050, 1100)});
    a_.set_int("ISECMODE", 4);
    support::BoxRecorder boxes;
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> cmds = commands();
    // Code 7 comes between plots, hence one fewer than the sections. Code 40 comes once for a
    // section, and code 9 once for the file, as its last command.
    EXPECT_EQ(support::only_code(cmds, 7).size(), 2u);
    EXPECT_EQ(support::only_code(cmds, 40).size(), 3u);
    EXPECT_EQ(support::only_code(cmds, 9).size(), 1u);
    EXPECT_EQ(cmds.back().code, 9);
    std::vector<std::string> sections;
    // Other phase texts may be recorded too, so only those that begin with these words are kept,
    // in the order they were shown.
    for (const std::string& p : boxes.phase_texts())
        if (p.rfind("Process Section", 0) == 0) sections.push_back(p);
    EXPECT_EQ(sections, (std::vector<std::string>{"Process Section   1 of    3", "Process Section   2 of    3",
                                                  "Process Section   3 of    3"}));
    const auto& texts = boxes.counter_texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Plotting Profile"), texts.end());
}

TEST_F(Shlcut, ContourSources) {
    // A blank name reads POLY.PIT.
    a_.set_text("CONTFILE", "");
    ASSERT_EQ(run(), 0);
    expect_moves(drawn_in(commands(), 5), kToesEastWest, "POLY.PIT");

    // A map of the mapping product: "@folder@PIT", the third map listed.
    SetUp();
    // With the default contour file gone, an outline can only come from the map.
    fs::remove("POLY.PIT");
    fs::create_directory("maps");
    support::write_map_names("maps", {"Roads", "Topography", "PIT"});
    std::vector<support::MapTrace> traces;
    for (int k = 0; k < 4; ++k) {
        const double w = 40 - 10 * k;
        // The trace label carries the elevation as text, "1040.0" for the outer square. Levels and
        // corners are those of pit_contours, so the same outline must result.
        traces.push_back(support::trace(std::to_string(1040 - 10 * k) + ".0",
                                        {{1050 - w, 2040 - w}, {1050 + w, 2040 - w}, {1050 + w, 2040 + w},
                                         {1050 - w, 2040 + w}, {1050 - w, 2040 - w}}));
    }
    support::write_map("maps", 3, traces);
    a_.set_text("CONTFILE", "@maps@PIT");
    ASSERT_EQ(run(), 0);
    expect_moves(drawn_in(commands(), 5), kToesEastWest, "map");

    // A map the names file does not list: the run ends at the first
    // section, after its frame and topography line.
    a_.set_text("CONTFILE", "@maps@NO SUCH MAP");
    // The folder still holds the results of the good run before, its flag file included. The
    // absence of the flag below therefore shows that a run which fails also removes an older flag.
    a_.set_int("ITOPOLN", 1);
    {
        support::BoxRecorder boxes;
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{"Error: Could not open @maps@NO SUCH MAP"});
    }
    // Unlike a missing plain contour file, which is refused with the old plot untouched, an
    // unlisted map is found out after the plot has been started. What remains has the corner and
    // the topography line but no outline and no closing code 9.
    const std::vector<PlotCommand> cut = commands();
    EXPECT_FALSE(support::only_code(cut, 39).empty());
    EXPECT_EQ(drawn_in(cut, 3).size(), 10241u);
    EXPECT_TRUE(drawn_in(cut, 5).empty());
    EXPECT_TRUE(support::only_code(cut, 9).empty());
    EXPECT_FALSE(flagged());
}

TEST_F(Shlcut, RefusedRunsLeaveTheOldPlot) {
    struct Case {
        const char* what;
        // Applied to the fixture after SetUp and before run() writes the answers, so it may change
        // either the record or the files in the folder.
        std::function<void(Shlcut&)> change;
        std::string message;  // the start of the box
    } const cases[] = {
        {"the contour file missing", [](Shlcut& t) { t.a_.set_text("CONTFILE", "NOPIT.PIT"); },
         "Error: Could not open NOPIT.PIT"},
        {"the topography missing", [](Shlcut& t) { t.a_.set_int("ITOPOLN", 1), fs::remove("T200"); },
         " ERROR: The file size for T200 is zero, or not"},
        {"the merge surface of the wrong size", [](Shlcut& t) { t.a_.set_int("IMRGSURF", 3), support::write_bytes("T203", 100); },
         " ERROR: The file size for T203 is zero, or not"},
        {"the title block missing", [](Shlcut&) { fs::remove(plot::kTitBlockFile); }, "Plot Frame Answerfile does not exist"},
        {"no such section", [](Shlcut& t) { t.a_.set_int("ISECMODE", 3), t.a_.set_text("SECNAME", "NONE SUCH"); },
         "Cannot Match Single Section Name!"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change(*this);
        old_outputs();
        support::BoxRecorder boxes;
        EXPECT_EQ(run(), 1) << c.what;
        // Exactly one box, checked fatally because the next check reads the first entry.
        ASSERT_EQ(boxes.errors().size(), 1u) << c.what;
        EXPECT_EQ(boxes.errors()[0].substr(0, c.message.size()), c.message) << c.what;
        EXPECT_TRUE(old_outputs_kept()) << c.what;
        EXPECT_FALSE(flagged()) << c.what;
    }
}

TEST_F(Shlcut, MissingAnswers) {
    const std::string missing = "ERROR: Answerfile SHLCUT.ANS does not exist";
    old_outputs();
    {
        support::BoxRecorder boxes;
        // The program is called directly, since run() would write the very answer file that has to
        // be absent. SetUp leaves none behind.
        EXPECT_EQ(support::run_main("shlcut", {"FL=SHLCUT.FLG"}, shlcut::SHLCUT), 1);
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{missing});
    }
    {
        // Record 1 names record 4 of a set of two.
        support::write_answer_set("SHLCUT.ANS", {a_, a_}, 4);
        support::BoxRecorder boxes;
        EXPECT_EQ(support::run_main("shlcut", {"FL=SHLCUT.FLG"}, shlcut::SHLCUT), 1);
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{missing});
    }
    EXPECT_TRUE(old_outputs_kept());
    EXPECT_FALSE(flagged());
}

TEST_F(Shlcut, ATemplateChangesNothingAndLongFlagNamesAreKept) {
    // The unchanged plot first.
    ASSERT_EQ(run(), 0);
    // The reference for the run with a template. Both template settings would show in the plot,
    // one as another pen and the other as an added topography line, so equal text proves that
    // neither was applied.
    const std::string plain = slurp("SHLCUT.PLT");
    support::write_lines("T.TPL", {"PENPIT = 9", "ITOPOLN = 1"});
    support::write_answer_set("SHLCUT.ANS", {a_});
    const std::string answers = slurp("SHLCUT.ANS");
    // 96 letters and the extension make a name of 100 characters, which must come through uncut.
    const std::string flag = std::string(96, 'F') + ".FLG";
    {
        support::BoxRecorder boxes;
        ASSERT_EQ(support::run_main("shlcut", {"TF=T.TPL", "BO=run.log", "FL=" + flag}, shlcut::SHLCUT), 0);
        const auto& lines = boxes.script().transcript();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "title 10107 \"Plot Contour Profiles\""), lines.end());
    }
    EXPECT_EQ(slurp("SHLCUT.ANS"), answers);
    EXPECT_EQ(slurp("SHLCUT.PLT"), plain);
    EXPECT_EQ(slurp(flag), " SHLCUT.PLT\r\n");
    // The log may or may not be written; both are accepted, as an empty text contains neither
    // phrase.
    const std::string log = fs::exists("run.log") ? slurp("run.log") : "";
    EXPECT_EQ(log.find("Running program"), std::string::npos);
    EXPECT_EQ(log.find("Batch Override"), std::string::npos);

    // As a process without standard input or a terminal: it never waits.
    fs::remove(flag);
    const support::ProcessResult r =
        support::run_process(support::bin("shlcut"), {"TF=T.TPL", "BO=run.log", "FL=" + flag}, fs::current_path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(flag), " SHLCUT.PLT\r\n");
}

// ---- beside SRFPRO ------------------------------------------------------

void write_png(const std::string& stem) {
    // Draws the plot of one program from its scale and plot files. The fatal checks need a
    // function returning void, and they end this helper only, not the test that calls it.
    plt2png::ScaleFile scl;
    std::string error;
    ASSERT_TRUE(plt2png::parse_scale(slurp(stem + ".SCL"), scl, error)) << error;
    plt2png::Options opt;
    opt.dpi = 100;
    const plt2png::Geometry g = plt2png::geometry(scl, opt);
    std::vector<plt2png::Image> pics;
    ASSERT_TRUE(plt2png::render(slurp(stem + ".PLT"), g, opt, pics, error)) << error;
    ASSERT_EQ(pics.size(), 1u);
    ASSERT_TRUE(plt2png::write_png(stem + ".png", pics[0], error)) << error;
    // When the variable is set, the picture is also copied to that directory, which must exist
    // already; a picture of the same name there is replaced.
    if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
        fs::copy_file(stem + ".png", std::string(keep) + "/" + stem + ".png", fs::copy_options::overwrite_existing);
}

TEST_F(Shlcut, BesideSrfproOnOneProject) {
    // A sloping topography, the pit surface T201 following the benches
    // below it, and the pit's contours: the outline meets the topography
    // where the pit daylights.
    const auto topo = [](int c, int) { return 36.0f + 1.0f * static_cast<float>(c); };
    support::write_surface("T200", NC, NR, topo);
    support::write_surface("T201", NC, NR, [&](int c, int r) {
        // Distances from the pit centre, which lies between columns 5 and 6 and rows 4 and 5. Cell
        // 5, 4 is 5 away both ways and gets 5 + 5 = 10, elevation 1010; further out the topography
        // takes over once it is lower.
        const float dc = std::abs(static_cast<float>(c) - 5.5f) * 10, dr = std::abs(static_cast<float>(r) - 4.5f) * 10;
        return std::min(topo(c, r), 5.0f + std::max(dc, dr));
    });
    a_.set_int("ITOPOLN", 1), a_.set_int("IMRGSURF", 0);
    // Both programs are started as processes here, so the answer set is written directly and not
    // through run().
    support::write_answer_set("SHLCUT.ANS", {a_});
    // SRFPRO.ANS: the same section, the topography and pit 1.
    std::vector<std::byte> srf(1684, std::byte{0});
    const auto put_i = [&](std::size_t at, std::int32_t v) { std::memcpy(&srf[at], &v, 4); };
    const auto put_f = [&](std::size_t at, float v) { std::memcpy(&srf[at], &v, 4); };
    const auto put_d = [&](std::size_t at, double v) { std::memcpy(&srf[at], &v, 8); };
    put_i(0, 1);
    std::memset(&srf[4], ' ', 64);
    put_d(72, 1000), put_d(80, 2040), put_d(88, 1100), put_d(96, 2040);
    put_f(104, 5), put_f(108, 0.2f), put_i(120, 1), put_f(124, 10), put_i(128, 1);
    put_i(132, 1), put_i(136, 5);  // ITOPO(0), ITOPO(1)
    put_f(532, 1000), put_f(536, 1060), put_f(540, 2);
    put_i(544, 3), put_i(548, 4), put_i(552, 7), put_i(556, 8), put_i(564, 9), put_i(568, 10), put_i(572, 12);
    put_i(604, 1), put_i(612, 1), put_i(616, 1);
    std::memset(&srf[620], ' ', 64);
    std::memset(&srf[684], ' ', 1000);
    std::ofstream("SRFPRO.ANS", std::ios::binary).write(reinterpret_cast<const char*>(srf.data()), 1684);

    for (const char* program : {"srfpro", "shlcut"}) {
        // A flag file of its own for each program, so that one cannot pass for the other.
        const std::string flag = std::string(program) + ".FLG";
        const support::ProcessResult r = support::run_process(support::bin(program), {"FL=" + flag}, fs::current_path());
        ASSERT_EQ(r.status, 0) << program << r.err;
        EXPECT_TRUE(fs::exists(flag)) << program;
    }
    write_png("SRFPRO");
    write_png("SHLCUT");
    // Where the pit daylights the merged outline runs on the topography:
    // at the start (1036 .. 1040 over the first 40) it is the surface.
    const std::vector<Move> pit = drawn_in(commands(), 5);
    ASSERT_FALSE(pit.empty());
    EXPECT_EQ(pit.front().code, 3);
    EXPECT_NEAR(pit.front().x, 5, 1e-3);
    // At 5 from the start the plain outline stands at 1045, above the ground at 1037, so the
    // merged one begins on the ground: 37 x 2 + 26 = 100.
    EXPECT_NEAR(pit.front().y, y(36.0f + 1.0f + 1000), 0.01);
}

}  // namespace
