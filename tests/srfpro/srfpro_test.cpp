// SRFPRO in generated project folders: three sections against golden
// files, the layout options, the profiles read back against the grids, the
// hiding of coincident segments, the seam project's names and titles, and
// the ends of runs that do not complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
#include "platform/boxes.hpp"
#include "plot/titblock.hpp"
#include "programs/srfpro/srfpro_answers.hpp"
#include "programs/srfpro/srfpro_profile.hpp"
#include "programs/srfpro/srfpro_run.hpp"
#include "render.hpp"
#include "store/defs_layout.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
#include "support/defs_builder.hpp"
#include "support/golden.hpp"
#include "support/model_builder.hpp"
#include "support/plot_commands.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/run_main.hpp"
#include "support/status_dialog.hpp"
#include "support/text_file_builder.hpp"
#include "support/titblock_builder.hpp"

namespace {

namespace fs = std::filesystem;
using support::PlotCommand;
using support::SurfaceFn;

// Line ends are kept as they stand in the file, which is why the expected strings below spell out
// \r\n.
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

constexpr int NC = 6, NR = 5;
constexpr float kMissing = store::kMissing;

// A pit-design project of 6 x 5 cells of 10, origin (1000, 2000, 1000).
store::Project pit_project(int type = 6) {
    // The grid therefore spans 1000 to 1060 east, 2000 to 2050 north and 1000 to 1050 in
    // elevation, with cell centres 5 in from the edges: column 1 is centred at 1005 and row 3 at
    // 2025.
    store::Project p = support::grid_project(NC, NR, 5, 10, 10, 10);
    p.origin_east = 1000, p.origin_north = 2000, p.origin_elev = 1000;
    p.ITYPE = type;
    return p;
}

// Cell values are heights above the project's origin elevation, with columns and rows counted from
// 1. The three surfaces never meet: topography lies at 31.5 to 38.5, pit 1 at 22 to 32 but below
// the topography in each column, and pit 2 at 11 to 15. By default, then, none can hide another.
float topo(int c, int r) { return 30.0f + static_cast<float>(c) + 0.5f * static_cast<float>(r); }
float pit1(int c, int) { return 20.0f + 2.0f * static_cast<float>(c); }
float pit2(int, int r) { return 10.0f + static_cast<float>(r); }

store::defs::SectionRec section(const std::string& name, double sn, double se, double en, double ee,
                                std::initializer_list<int> sets = {1}) {
    // The coordinates come north first, then east, unlike the x, y order of the section ends used
    // for sampling. Set numbers count from 1 and are stored from index 0.
    store::defs::SectionRec r;
    r.name = fortio::pad(name, 64);
    r.start_north = sn, r.start_east = se, r.end_north = en, r.end_east = ee;
    r.z_low = 1000, r.z_high = 1050, r.strip_half = 5;
    for (int s : sets) r.group[static_cast<std::size_t>(s - 1)] = 1;
    return r;
}

std::pair<float, float> xy(const std::string& op) {
    // Takes an operand of the form "60.,4."; std::stof accepts the bare trailing point. The
    // operand must hold a comma.
    const std::size_t comma = op.find(',');
    return {std::stof(op.substr(0, comma)), std::stof(op.substr(comma + 1))};
}

// The line commands drawn in a pen: every 3 and 1 from the pen's code 6
// to the next code 6 or 40.
std::vector<PlotCommand> drawn_in(const std::vector<PlotCommand>& cmds, int pen) {
    // The pen state is worked out afresh at each code 6, so another pen switches collection off. A
    // code 6 between a 10 and the next 7 also switches it off, even for the wanted pen. With pen
    // 5, the run "6 5, 3, 1, 1, 6 6, 1" yields the first three line commands.
    std::vector<PlotCommand> out;
    bool on = false, framing = false;  // the frame's lines are not counted
    for (const PlotCommand& c : cmds) {
        if (c.code == 10) framing = true;
        if (c.code == 7) framing = false;
        if (c.code == 6) on = !framing && c.ops[0] == std::to_string(pen);
        if (c.code == 40) on = false;
        if (on && (c.code == 1 || c.code == 3)) out.push_back(c);
    }
    return out;
}

std::vector<std::string> texts(const std::vector<PlotCommand>& cmds) {
    std::vector<std::string> t;
    // The string of a code 4 command is its last operand, whatever number of operands comes before
    // it.
    for (const PlotCommand& c : support::only_code(cmds, 4)) t.push_back(c.ops.back());
    return t;
}

bool has_text(const std::vector<PlotCommand>& cmds, const std::string& t) {
    const std::vector<std::string> all = texts(cmds);
    return std::find(all.begin(), all.end(), t) != all.end();
}

// Pens: topography 3, elevation lines 4, pits 5 and 6, coordinates 7,
// titles 8, "SECTION LINE" 9, strip grid 10, frames 12. Text height 0.2 x
// the row height: h = 2, the band 8h + 2 TOL = 26 below the window.
class Srfpro : public ::testing::Test {
public:
    // Tests that loop over cases call this again, so that each case starts from a new folder and
    // the default answers.
    void SetUp() override { make(pit_project()); }
    void make(const store::Project& p) {
        // The old folder is destroyed before the new one is built. Assigning the result of
        // make_unique alone would do it the other way round.
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(p);
        // T200, T201 and T202 belong to ITOPO values 1, 5 and 6, set further down for surfaces 0,
        // 1 and 2.
        support::write_surface("T200", NC, NR, topo);
        support::write_surface("T201", NC, NR, pit1);
        support::write_surface("T202", NC, NR, pit2);
        support::write_defs(store::defs::kSectionFile,
                            std::vector<store::defs::SectionRec>{section("EW 2025", 2025, 1000, 2025, 1060),
                                                                 section("NS 1035", 2000, 1035, 2050, 1035),
                                                                 section("DIAG", 2005, 1005, 2045, 1055)});
        support::write_titblock({support::sample_titblock()});
        // A fresh record drops whatever an earlier case changed in the answers.
        a_ = frame::AnswerRecord(srfpro::srfpro_answers());
        a_.set_pointer(1);
        a_.set_text("ANSNAME", "Pit profiles &SECT&");
        // The default line runs due east for 60 units along the centres of row 3, so heights along
        // it depend on the columns alone, with no blending between rows.
        a_.set_real8("PT1E", 1000), a_.set_real8("PT1N", 2025);
        a_.set_real8("PT2E", 1060), a_.set_real8("PT2N", 2025);
        // The plan strip reaches TOL to each side of the line and is 10 high. With h = 0.2 x 10 =
        // 2, the band below the window is 16 + 10 = 26.
        a_.set_real("TOL", 5);
        a_.set_real("CHRSIZ", 0.2f);
        a_.set_int("IPLNGRD", 1), a_.set_real("PLNGRD", 20);
        a_.set_int("IELEV", 1), a_.set_real("ELEVINT", 10);
        a_.set_int("IPLAN", 1);
        // A value of 0 would leave the surface out. For the pits the value is also the pen they
        // are drawn in, while the topography takes its pen from PENTOPO.
        a_.set_int("ITOPO", 1, 0), a_.set_int("ITOPO", 5, 1), a_.set_int("ITOPO", 6, 2);
        // The window of 50 in elevation is drawn 100 high because of the exaggeration of 2, so it
        // runs from y = 26 to y = 126.
        a_.set_real("ZBOT", 1000), a_.set_real("ZTOP", 1050), a_.set_real("VEXAG", 2);
        a_.set_int("PENTOPO", 3), a_.set_int("PENELEV", 4), a_.set_int("PENCOORD", 7);
        a_.set_int("PENTITLE", 8), a_.set_int("PENSECL", 9), a_.set_int("PENGRID", 10);
        a_.set_int("PENFRAME", 12);
        a_.set_real("OVERTOL", 0.01f);
        a_.set_int("ISECMODE", 1), a_.set_int("INCSET", 1), a_.set_int("ISTEP", 1);
    }
    // The answer set is written from a_ on each call, so changes to a_ count only when made before
    // it. The result is the program's exit status. The seam test passes another set name, since
    // the program then reads SEAMPRO.ANS.
    int run(std::vector<std::string> args = {"FL=SRFPRO.FLG"}, const std::string& set = "SRFPRO.ANS") {
        support::write_answer_set(set, {a_});
        return support::run_main("srfpro", args, srfpro::SRFPRO);
    }
    std::vector<PlotCommand> commands(const std::string& file = "SRFPRO.PLT") const {
        return support::plot_commands(support::read_lines(file));
    }
    // Leaves recognisable contents in both output files, so a later check can tell an untouched
    // file from one that was deleted or rewritten.
    void old_outputs() const {
        std::ofstream("SRFPRO.PLT") << "old plot\r\n";
        std::ofstream("SRFPRO.SCL") << "old scale\r\n";
    }
    bool old_outputs_kept() const {
        return slurp("SRFPRO.PLT") == "old plot\r\n" && slurp("SRFPRO.SCL") == "old scale\r\n";
    }
    // The flag file marks a completed run; refused and aborted runs must not leave one.
    bool flagged() const { return fs::exists("SRFPRO.FLG"); }

    std::unique_ptr<support::ProjectFolder> folder_;
    frame::AnswerRecord a_{srfpro::srfpro_answers()};
};

TEST_F(Srfpro, ThreeSectionsAgainstGoldenFiles) {
    // Kept small: the topography is sampled but not drawn, and pit 1 has
    // values only in the cells of columns 3 and 4, rows 3 and 4.
    support::write_surface("T201", NC, NR, [](int c, int r) { return c >= 3 && c <= 4 && r >= 3 && r <= 4 ? pit1(c, r) : kMissing; });
    // PENTOPO 0 keeps surface 0 selected, so its grid is still read, whereas ITOPO 0 takes surface
    // 2 out of the run.
    a_.set_int("PENTOPO", 0), a_.set_int("ITOPO", 0, 2);
    a_.set_int("ISECMODE", 4);
    ASSERT_EQ(run(), 0);
    support::expect_golden("SRFPRO.PLT", "srfpro", "three_sections.PLT");
    support::expect_golden("SRFPRO.SCL", "srfpro", "three_sections.SCL");
    EXPECT_EQ(slurp("SRFPRO.FLG"), " SRFPRO.PLT\r\n");
    // The name between the ampersands in ANSNAME, here SECT, produces a second copy of both the
    // plot and its scale file.
    EXPECT_EQ(slurp("SECT.PLT"), slurp("SRFPRO.PLT"));
    EXPECT_EQ(slurp("SECT.SCL"), slurp("SRFPRO.SCL"));
    const std::vector<PlotCommand> cmds = commands();
    // Three sections give three code 40 commands but just two 7s, and one 9 that ends the whole
    // file rather than each section.
    EXPECT_EQ(support::only_code(cmds, 7).size(), 2u);
    EXPECT_EQ(support::only_code(cmds, 40).size(), 3u);
    EXPECT_EQ(support::only_code(cmds, 9).size(), 1u);
    EXPECT_EQ(cmds.back().code, 9);
    int corners = 0;
    // The loop stops one short of the end because each 39 is checked together with the command
    // after it.
    for (std::size_t k = 0; k + 1 < cmds.size(); ++k) {
        if (cmds[k].code != 39) continue;
        ++corners;
        EXPECT_EQ(cmds[k + 1].code, 42);
        // The operands are the vertical exaggeration and the y of the window's bottom edge.
        EXPECT_EQ(cmds[k + 1].ops[0], "2.,26.");
    }
    EXPECT_EQ(corners, 3);
    // The lower corner's elevation is 1000 - 26 = 974: the band under the window is counted in
    // plain units, without exaggeration. The upper corner is the window's top at the far end of
    // the line.
    EXPECT_EQ(support::only_code(cmds, 39)[0].ops[0], "1000.,2025.,974.,1060.,2025.,1050.");
    EXPECT_TRUE(has_text(cmds, "CROSS-SECTION"));
}

TEST_F(Srfpro, LayoutOptions) {
    // The change is made to the fixture before the run, and the check sees the commands read back
    // from the plot afterwards.
    struct Case {
        const char* what;
        std::function<void(Srfpro&)> change;
        std::function<void(const std::vector<PlotCommand>&)> check;
    } const cases[] = {
        {"VEXAG 1 writes no 42", [](Srfpro& t) { t.a_.set_real("VEXAG", 1); },
         [](const std::vector<PlotCommand>& c) {
             // Without exaggeration the 42 is left out, but the corners in the 39 are the same as
             // with VEXAG 2.
             EXPECT_TRUE(support::only_code(c, 42).empty());
             EXPECT_EQ(support::only_code(c, 39)[0].ops[0], "1000.,2025.,974.,1060.,2025.,1050.");
         }},
        {"PENTOPO 0: pen 0 and no topography drawn", [](Srfpro& t) { t.a_.set_int("PENTOPO", 0); },
         [](const std::vector<PlotCommand>& c) {
             // The pen command is still written with pen 0; it is the line commands after it that
             // must be missing. Pit 1 in pen 5 shows that the other profiles are not affected.
             const auto pens = support::only_code(c, 6);
             EXPECT_NE(std::find_if(pens.begin(), pens.end(), [](const PlotCommand& p) { return p.ops[0] == "0"; }),
                       pens.end());
             EXPECT_TRUE(drawn_in(c, 0).empty());
             EXPECT_FALSE(drawn_in(c, 5).empty());
         }},
        {"IPLAN 0 keeps the band", [](Srfpro& t) { t.a_.set_int("IPLAN", 0); },
         [](const std::vector<PlotCommand>& c) {
             // The lower corner stays at 974 with the plan view off, so the profiles keep their
             // place on the sheet whether or not the strip is drawn.
             EXPECT_EQ(support::only_code(c, 39)[0].ops[0], "1000.,2025.,974.,1060.,2025.,1050.");
             EXPECT_FALSE(has_text(c, "PLAN VIEW"));
             EXPECT_FALSE(has_text(c, "SECTION LINE"));
             // The window's frame from y = 26.
             const auto frame = drawn_in(c, 12);
             ASSERT_FALSE(frame.empty());
             EXPECT_EQ(frame[0].ops[0], "0.,26.");
         }},
        {"ELEVINT 0 draws no elevation lines", [](Srfpro& t) { t.a_.set_real("ELEVINT", 0); },
         [](const std::vector<PlotCommand>& c) {
             EXPECT_FALSE(has_text(c, " EL"));
             EXPECT_TRUE(drawn_in(c, 4).empty());
         }},
        {"ELEVINT 10 draws them", [](Srfpro&) {},
         [](const std::vector<PlotCommand>& c) {
             EXPECT_TRUE(has_text(c, " EL"));
             // Four lines at two commands each, a 3 to the start and a 1 to the end.
             EXPECT_EQ(drawn_in(c, 4).size(), 8u);  // 1010 .. 1040: 1050 is the window's top edge
         }},
        {"PLNGRD below 0.1 draws no strip grid", [](Srfpro& t) { t.a_.set_real("PLNGRD", 0.05f); },
         [](const std::vector<PlotCommand>& c) { EXPECT_TRUE(drawn_in(c, 10).empty()); }},
    };
    for (const Case& c : cases) {
        // Starting over is needed because a change such as PENTOPO 0 would otherwise carry into
        // the cases that follow.
        SetUp();
        c.change(*this);
        ASSERT_EQ(run(), 0) << c.what;
        SCOPED_TRACE(c.what);
        c.check(commands());
    }
}

// ---- profiles -----------------------------------------------------------

// A surface whose cell values are not linear in column and row.
float curved(int c, int r) {
    // The product term and the step on odd columns make a mix-up of row and column visible: cell
    // (3, 2) gives 40, cell (2, 3) gives 35.
    return 20.0f + 3.0f * static_cast<float>(c) + 2.0f * static_cast<float>(r) + 0.5f * static_cast<float>(c * r) +
           static_cast<float>(c % 2) * 4.0f;
}

struct Sampled {
    // The profile holds just the samples that have a height, packed together, whereas by_sample is
    // indexed by sample number and holds NaN where there is none. The status starts at -1, which
    // is neither of the results the tests expect.
    srfpro::SurfaceProfile prof;
    std::vector<float> by_sample;
    int status = -1;
};

Sampled sample(const srfpro::SectionEnds& line, int s, float zbot = 1000, float ztop = 1050, float vexag = 2) {
    // The project must be loaded first, because the sampler is handed store::project() below.
    store::PROJLOAD();
    Sampled out;
    srfpro::HeightTable heights;
    srfpro::ProfileSampler sampler;
    const std::span<float> row = heights.clear(s);
    // The profile is placed with the window's bottom at y = 26, and the grid is read through
    // channel 11.
    out.status = sampler.PTOPO_SRFPRO(line, store::project(), 26.0f, {zbot, ztop, vexag}, 11, s, 0, false, out.prof,
                                      row);
    // The span points into the height table, which ends with this function, so the heights are
    // copied out.
    out.by_sample.assign(row.begin(), row.end());
    return out;
}

TEST_F(Srfpro, ProfileStartsAtTheClippedStartAndKeepsToTheWindow) {
    // Half a cell west of the grid: clipped at the first cell centre.
    Sampled a = sample({995, 2025, 1060, 2025}, 1);
    ASSERT_EQ(a.status, 0);
    // The clipped line is cut into 10240 equal steps, and both ends count as samples.
    ASSERT_EQ(a.prof.NTP, 10241);
    // Distances are measured from the unclipped start: the first cell centre is 1005 - 995 = 10
    // away, and the last one, 1055 - 995 = 60, also cuts off the end of the line.
    EXPECT_FLOAT_EQ(a.prof.TPX[0], 10.0f);
    EXPECT_FLOAT_EQ(a.prof.TPX[10240], 60.0f);
    // Above the window the profile runs along its top (26 + 2 x 50), below
    // it along its bottom.
    support::write_surface("T201", NC, NR, [](int c, int) { return c <= 3 ? 70.0f : -5.0f; });
    Sampled b = sample({1000, 2025, 1060, 2025}, 1);
    ASSERT_EQ(b.status, 0);
    // Column 3 is centred at x = 25 and column 4 at x = 35. Outside that range the surface is at
    // 1070 or at 995, beyond the window on either side; between them it slopes from one to the
    // other, so only the flat parts are compared exactly.
    int top = 0, bottom = 0;
    for (int k = 0; k < b.prof.NTP; ++k) {
        const float y = b.prof.TPTMP[static_cast<std::size_t>(k)];
        const float x = b.prof.TPX[static_cast<std::size_t>(k)];
        if (x <= 25) {
            EXPECT_EQ(y, 126.0f) << x;
        }
        if (x >= 35) {
            EXPECT_EQ(y, 26.0f) << x;
        }
        top += y == 126.0f, bottom += y == 26.0f;
    }
    // Each flat part covers 20 of the 50 units sampled, about 4096 samples, so 3000 leaves ample
    // room.
    EXPECT_GT(top, 3000);
    EXPECT_GT(bottom, 3000);
    // No sample at all: an empty profile, and no error.
    support::write_surface("T202", NC, NR, [](int, int) { return kMissing; });
    Sampled c = sample({1000, 2025, 1060, 2025}, 2);
    // Having no data is a normal result with status 0, unlike a read error; each entry of the
    // height row stays NaN.
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.prof.NTP, 0);
    EXPECT_TRUE(std::all_of(c.by_sample.begin(), c.by_sample.end(), [](float h) { return std::isnan(h); }));
}

TEST_F(Srfpro, AnUnreadableRowEndsTheSampling) {
    // Told of seven rows where the grid holds five: going north, the
    // samples past the centre of row 5 need a row that cannot be read.
    store::PROJLOAD();
    // A copy is changed, so the loaded project keeps its true row count.
    store::Project p = store::project();
    p.NROW = 7;
    support::BoxRecorder boxes;
    srfpro::HeightTable heights;
    srfpro::ProfileSampler sampler;
    srfpro::SurfaceProfile prof;
    EXPECT_EQ(sampler.PTOPO_SRFPRO({1025, 1995, 1025, 2075}, p, 26, {1000, 1050, 2}, 11, 1, 0, false, prof,
                                   heights.clear(1)),
              1);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Error reading topo grid"});
    // The points found before the failure stay in the profile. The line starts at y = -5, so the
    // centre of row 5 at y = 45 is 50 along it, and nothing may lie beyond that.
    ASSERT_GT(prof.NTP, 0);
    EXPECT_LE(prof.TPX[static_cast<std::size_t>(prof.NTP - 1)], 50.0f + 1e-3f);  // y = 45 from y = -5
    // The grid's channel must be closed on the error path as well, or a later open on it would be
    // affected.
    EXPECT_FALSE(fortio::channels().is_open(11));
}

TEST_F(Srfpro, HeightsAgreeWithABilinearEvaluation) {
    store::Project p = pit_project();
    p.rotation = 30;
    make(p);
    support::write_surface("T201", NC, NR, curved);
    // A slanted line given in world coordinates, beyond the grid at both ends.
    const double deg = 3.14159265358979323846 / 180.0;
    // Turns grid coordinates into world ones through distance and bearing. atan2(x, y) measures
    // clockwise from north, and the grid's rotation is added to it: the point (0, 10) gets bearing
    // 30 and lands near 1005 east, 2008.66 north.
    const auto world = [&](double x, double y, double& e, double& n) {
        const double r = std::hypot(x, y), b = std::atan2(x, y) / deg + 30.0;
        e = 1000 + r * std::sin(b * deg), n = 2000 + r * std::cos(b * deg);
    };
    const double lx1 = -8.5, ly1 = 1.25, lx2 = 71.0, ly2 = 47.5;
    srfpro::SectionEnds line;
    world(lx1, ly1, line.x1, line.y1);
    world(lx2, ly2, line.x2, line.y2);
    Sampled a = sample(line, 1, 1010, 1040, 3);
    ASSERT_EQ(a.status, 0);
    ASSERT_GT(a.prof.NTP, 10000);

    // The same line clipped in 8 bytes to the box of cell centres.
    double xa = lx1, ya = ly1, xb = lx2, yb = ly2;
    // Moves each end along the line to the limit it oversteps. The other coordinate is changed
    // first, because it needs the old value of the one being clipped, and va must be less than vb.
    // For the first call, x goes from -8.5 to 5 and y from 1.25 to about 9.10.
    const auto clip = [](double& va, double& wa, double& vb, double& wb, double lo, double hi) {
        if (va < lo) wa += (lo - va) / (vb - va) * (wb - wa), va = lo;
        if (vb > hi) wb = wa + (hi - va) / (vb - va) * (wb - wa), vb = hi;
    };
    // Clipping in x already brings y into about 9.10 to 38.19, so the second call changes nothing
    // for this line.
    clip(xa, ya, xb, yb, 5, 55);
    clip(ya, xa, yb, xb, 5, 45);
    // Profile distances count from the original start, so d0, the length cut off there (about
    // 15.6), is added to each expected distance.
    const double d0 = std::hypot(xa - lx1, ya - ly1), len = std::hypot(xb - xa, yb - ya);
    // At x = 55 the cell is column 6 and its right neighbour would be column 7; clamping repeats
    // the edge cell, whose weight there is 0.
    const auto cell = [](int c, int r) {
        return static_cast<double>(curved(std::clamp(c, 1, NC), std::clamp(r, 1, NR)));
    };
    for (int k = 0; k < a.prof.NTP; ++k) {
        // The sample number is taken from the profile, since points and samples go out of step
        // once a sample is missing.
        const int i = a.prof.sample[static_cast<std::size_t>(k)];
        const double x = xa + (xb - xa) * i / 10240.0, y = ya + (yb - ya) * i / 10240.0;
        // Picks the cell whose centre lies at or before the point: x = 27 gives column 3, centred
        // at 25, and a weight of 0.2 towards column 4.
        const int c = static_cast<int>(std::floor((x + 5) / 10)), r = static_cast<int>(std::floor((y + 5) / 10));
        const double tx = std::clamp((x - (c - 0.5) * 10) / 10, 0.0, 1.0);
        const double ty = std::clamp((y - (r - 0.5) * 10) / 10, 0.0, 1.0);
        const double lo = cell(c, r) + (cell(c + 1, r) - cell(c, r)) * tx;
        const double hi = cell(c, r + 1) + (cell(c + 1, r + 1) - cell(c, r + 1)) * tx;
        // The height is limited to the window before it is scaled, so a cell value above 40 ends
        // up at y = 30 x 3 + 26 = 116.
        const double z = std::clamp(1000 + lo + (hi - lo) * ty, 1010.0, 1040.0);
        EXPECT_NEAR(a.prof.TPTMP[static_cast<std::size_t>(k)], (z - 1010) * 3 + 26, 1e-3) << "sample " << i;
        EXPECT_NEAR(a.prof.TPX[static_cast<std::size_t>(k)], d0 + len * i / 10240.0, 1e-3) << "sample " << i;
        // Exact equality is right here: the row and the profile must hold the same 4-byte value,
        // not two separate results.
        EXPECT_EQ(a.by_sample[static_cast<std::size_t>(i)], a.prof.TPTMP[static_cast<std::size_t>(k)]);
    }
}

TEST_F(Srfpro, AGapIsBridgedAndAnEmptySurfaceDrawsNothing) {
    // A sample needs both neighbouring columns, so losing column 3 removes everything between the
    // centres at 15 and 35, not just the cell's own width.
    support::write_surface("T201", NC, NR, [](int c, int r) { return c == 3 ? kMissing : pit1(c, r); });
    support::write_surface("T202", NC, NR, [](int, int) { return kMissing; });
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> cmds = commands();
    const std::vector<PlotCommand> pit = drawn_in(cmds, 5);
    ASSERT_GT(pit.size(), 1000u);
    // A single code 3 means the pen is lifted just once, to reach the start, and the profile goes
    // on across the gap as one stroke.
    EXPECT_EQ(std::count_if(pit.begin(), pit.end(), [](const PlotCommand& c) { return c.code == 3; }), 1);
    // One segment spans the missing column: from before x = 15 to after 35.
    bool bridged = false;
    for (std::size_t k = 1; k < pit.size(); ++k)
        bridged |= xy(pit[k - 1].ops[0]).first < 15.01f && xy(pit[k].ops[0]).first > 34.99f;
    EXPECT_TRUE(bridged);
    EXPECT_TRUE(drawn_in(cmds, 6).empty());
    // A selected surface without any data does not stop the run from completing.
    EXPECT_TRUE(flagged());
}

// ---- hiding ---------------------------------------------------------------

TEST_F(Srfpro, SegmentsOnAnEarlierProfileAreHidden) {
    const auto gap = [](int c, int r) { return c == 3 ? kMissing : pit1(c, r); };
    // The first surface goes to T201 and pen 5, the second to T202 and pen 6, so the first is
    // always the earlier one. The check receives their line commands in that order.
    struct Case {
        const char* what;
        SurfaceFn first, second;
        float overtol;
        std::function<void(const std::vector<PlotCommand>&, const std::vector<PlotCommand>&)> check;
    } const cases[] = {
        {"identical surfaces: the second has no visible segment", pit1, pit1, 0.01f,
         [](const auto& a, const auto& b) {
             EXPECT_GT(a.size(), 10000u);
             EXPECT_TRUE(b.empty());
         }},
        {"OVERTOL 0 hides nothing", pit1, pit1, 0.0f,
         [](const auto& a, const auto& b) {
             // With a tolerance of 0 even exactly coincident segments are drawn, in one unbroken
             // stroke.
             EXPECT_EQ(b.size(), a.size());
             EXPECT_EQ(std::count_if(b.begin(), b.end(), [](const PlotCommand& c) { return c.code == 3; }), 1);
         }},
        // Compared sample by sample, not point by point: the points after
        // the gap are those of the same places.
        {"a gap after a complete surface: all hidden", pit1, gap, 0.01f,
         [](const auto&, const auto& b) { EXPECT_TRUE(b.empty()); }},
        {"a complete surface after one with a gap: only the gap drawn", gap, pit1, 0.01f,
         [](const auto&, const auto& b) {
             // The segments drawn are those in the gap of the first surface, between the centres
             // of columns 2 and 4. The limits are widened by 0.01 for the rounding of coordinates
             // in the plot file.
             ASSERT_FALSE(b.empty());
             for (const PlotCommand& c : b) {
                 const float x = xy(c.ops[0]).first;
                 EXPECT_TRUE(x > 14.99f && x < 35.01f) << x;
             }
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        support::write_surface("T201", NC, NR, c.first);
        support::write_surface("T202", NC, NR, c.second);
        a_.set_real("OVERTOL", c.overtol);
        ASSERT_EQ(run(), 0) << c.what;
        SCOPED_TRACE(c.what);
        const std::vector<PlotCommand> cmds = commands();
        // The topography is drawn too, but it lies above both pits along this line, so whatever is
        // hidden is hidden by the other pit.
        c.check(drawn_in(cmds, 5), drawn_in(cmds, 6));
    }
}

// ---- layout of the strip, seam projects, series ----------------------------

TEST_F(Srfpro, DueEastTheStripCornerLiesTolSouthOfTheFirstPoint) {
    // The strip from 2020 to 2030 north: its north lines at 2024 and 2028
    // run at 4 and 8 above its bottom edge to its end at 60.
    a_.set_real("PLNGRD", 4);
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> grid = drawn_in(commands(), 10);
    // The x of 60 is the line's full length, and the y values are 2024 - 2020 and 2028 - 2020.
    // Measuring from the line itself would give -1 and 3 instead.
    for (const char* end : {"60.,4.", "60.,8."})
        EXPECT_NE(std::find_if(grid.begin(), grid.end(),
                               [&](const PlotCommand& c) { return c.code == 1 && c.ops[0] == end; }),
                  grid.end())
            << end;
}

TEST_F(Srfpro, SurfaceProjectDrawsSeamGridsIntoSeampro) {
    struct Case {
        // Any of the nonzero values tried selects the raw grid S0001, 7 as much as 1, and 0
        // selects the adjusted A0001.
        int irawseam;
        const char* title;
        const char* absent;  // the grid of the other kind, removed
    } const cases[] = {{1, "RAW MODELED SEAMS", "A0001"}, {0, "ADJUSTED SEAMS", "S0001"}, {7, "RAW MODELED SEAMS", "A0001"}};
    for (const Case& c : cases) {
        make(pit_project(2));
        support::write_surface("S0001", NC, NR, pit1);
        support::write_surface("A0001", NC, NR, pit2);
        // A selected grid that is missing stops a run, so removing the other kind proves that it
        // was not asked for.
        fs::remove(c.absent);
        a_.set_int("ITOPO", 0, 2);
        a_.set_int("IRAWSEAM", c.irawseam);
        // A project of type 2 takes its answers from SEAMPRO.ANS and names its outputs to match,
        // although the same program is run.
        ASSERT_EQ(run({"FL=SEAMPRO.FLG"}, "SEAMPRO.ANS"), 0) << c.irawseam;
        EXPECT_EQ(slurp("SEAMPRO.FLG"), " SEAMPRO.PLT\r\n");
        EXPECT_TRUE(fs::exists("SEAMPRO.SCL"));
        EXPECT_FALSE(fs::exists("SRFPRO.PLT"));
        const std::vector<PlotCommand> cmds = commands("SEAMPRO.PLT");
        EXPECT_TRUE(has_text(cmds, c.title)) << c.irawseam;
        EXPECT_FALSE(has_text(cmds, "CROSS-SECTION"));
        EXPECT_GT(drawn_in(cmds, 5).size(), 10000u);
    }
}

TEST_F(Srfpro, ASeriesWithoutSectionsCompletesWithAnEmptyPlot) {
    a_.set_int("ISECMODE", 2), a_.set_int("IROWCOL", 0);
    // Counting up by 1 from row 4 never arrives at row 2, so the series holds no sections.
    a_.set_int("IROW1", 4), a_.set_int("IROW2", 2), a_.set_int("ISTEP", 1);
    a_.set_int("ILEV1", 1), a_.set_int("ILEV2", 5);
    fs::remove("T202");  // no section samples it
    ASSERT_EQ(run(), 0);
    // The closing 9 is written even with no section before it, and the run still leaves its scale
    // file and its flag.
    EXPECT_EQ(support::read_lines("SRFPRO.PLT"), std::vector<std::string>{"9"});
    EXPECT_TRUE(fs::exists("SRFPRO.SCL"));
    EXPECT_EQ(slurp("SRFPRO.FLG"), " SRFPRO.PLT\r\n");
}

// ---- runs that do not complete ----------------------------------------------

TEST_F(Srfpro, RefusedRunsLeaveTheOldPlot) {
    // Only the start of the message is compared, so the rest of the box text may differ.
    struct Case {
        const char* what;
        std::function<void(Srfpro&)> change;
        std::string message;  // the start of the box
    } const cases[] = {
        {"a selected grid missing", [](Srfpro&) { fs::remove("T202"); }, " ERROR: The file size for T202 is zero, or not"},
        {"a selected grid of the wrong size", [](Srfpro&) { support::write_bytes("T201", 100); },
         " ERROR: The file size for T201 is zero, or not"},
        {"the topography missing", [](Srfpro&) { fs::remove("T200"); }, " ERROR: The file size for T200 is zero, or not"},
        {"a grid already open", [](Srfpro&) { store::DBOPEN(60, 2, 2, 1, 0, NC * 4); }, " ERROR: File T201     is already opened"},
        {"the title block missing", [](Srfpro&) { fs::remove(plot::kTitBlockFile); }, "Plot Frame Answerfile does not exist"},
        {"no such section", [](Srfpro& t) { t.a_.set_int("ISECMODE", 3), t.a_.set_text("SECNAME", "NONE SUCH"); },
         "Cannot Match Single Section Name!"},
    };
    for (const Case& c : cases) {
        SetUp();
        // The project is loaded before the change is made, as one of the changes opens a grid
        // itself instead of leaving that to the run.
        store::PROJLOAD();
        c.change(*this);
        old_outputs();
        support::BoxRecorder boxes;
        EXPECT_EQ(run(), 1) << c.what;
        // One refusal means one box: the run must stop at the first problem instead of going on to
        // report others.
        ASSERT_EQ(boxes.errors().size(), 1u) << c.what;
        EXPECT_EQ(boxes.errors()[0].substr(0, c.message.size()), c.message) << c.what;
        // The checks have to come before the old plot is deleted, otherwise a refused run would
        // cost the user the previous result.
        EXPECT_TRUE(old_outputs_kept()) << c.what;
        EXPECT_FALSE(flagged()) << c.what;
        // One case leaves T201 open on channel 60; closing it here keeps it from disturbing the
        // cases that follow.
        fortio::channels().close(60);
    }
    // An unselected grid is not looked at.
    SetUp();
    fs::remove("T202");
    a_.set_int("ITOPO", 0, 2);
    EXPECT_EQ(run(), 0);
}

TEST_F(Srfpro, MissingAnswersAndTemplateErrors) {
    const std::string missing = "ERROR: Answerfile SRFPRO.ANS does not exist";
    old_outputs();
    {
        support::BoxRecorder boxes;
        // The program is called directly because run() would write the very answer set that has to
        // be missing.
        EXPECT_EQ(support::run_main("srfpro", {"FL=SRFPRO.FLG"}, srfpro::SRFPRO), 1);
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{missing});
    }
    {
        // Record 1 names record 4 of a set of two.
        support::write_answer_set("SRFPRO.ANS", {a_, a_}, 4);
        support::BoxRecorder boxes;
        EXPECT_EQ(support::run_main("srfpro", {"FL=SRFPRO.FLG", "TF=NONE"}, srfpro::SRFPRO), 1);
        // A pointer past the end of the set is reported with the same message as a missing file.
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{missing});
    }
    // ITOPO has a minimum of 1 in a template, so this line is a bounds error and the run must end
    // before it touches any output.
    support::write_lines("BAD.TPL", {"ITOPO(1) = 0"});
    EXPECT_NE(run({"FL=SRFPRO.FLG", "TF=BAD.TPL", "BO=run.log"}), 0);
    EXPECT_NE(slurp("run.log").find("Batch Override Found one or more Errors "), std::string::npos);
    EXPECT_TRUE(old_outputs_kept());
    EXPECT_FALSE(flagged());
}

TEST_F(Srfpro, AnOldPlotThatCannotGo) {
    // A directory under the plot's name cannot be replaced by a file, which makes the failure
    // certain without depending on file permissions.
    fs::create_directory("SRFPRO.PLT");
    support::BoxRecorder boxes;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Cannot overwrite File SRFPRO.PLT"});
    EXPECT_FALSE(flagged());
    fs::remove("SRFPRO.PLT");
}

TEST_F(Srfpro, AbortAtASurfaceOrASample) {
    // Peeks: 1 the section's check, 2 the topography's, then one a sample.
    struct Case {
        int after_peeks;
        const char* where;
    } const cases[] = {{1, "at the topography"}, {100, "at a sample of the topography"}};
    for (const Case& c : cases) {
        SetUp();
        support::BoxRecorder boxes;
        support::StatusDialog seen;
        boxes.script().press(platform::kCancel, c.after_peeks);
        // The answer is given at the moment the program asks for confirmation, so the status
        // dialog is captured as it stood at the abort. Yes then confirms it.
        boxes.script().answer([&](platform::Dialog&) {
            seen = support::status_dialog();
            return platform::kYes;
        });
        EXPECT_EQ(run(), 1) << c.where;
        EXPECT_FALSE(flagged()) << c.where;
        EXPECT_EQ(seen.phase, "Process Section   1 of    1") << c.where;
        EXPECT_EQ(seen.text, "Plotting Profiles") << c.where;
        EXPECT_EQ(seen.counter, "Process Surface    0") << c.where;
        EXPECT_EQ(seen.lo, 0);
        EXPECT_EQ(seen.hi, 1);
        EXPECT_EQ(seen.pos, 1);
        // Both aborts come after the plot was begun, so unlike a refusal they leave a partial
        // file, recognisable by the missing closing 9.
        EXPECT_NE(support::read_lines("SRFPRO.PLT").back(), "9") << c.where;
    }
}

TEST_F(Srfpro, UnattendedProcessAndPicture) {
    // The first line sets nothing, and "5 6" fills ITOPO(1) and ITOPO(2). The new PT1N tilts the
    // line slightly, from 2023.5 to 2025, so this run also blends heights between rows.
    support::write_lines("T.TPL", {"! the pits", "ITOPO(1) = 5 6", "PENTOPO = 3", "PT1N = 2023.5"});
    a_.set_int("ISECMODE", 1);
    support::write_answer_set("SRFPRO.ANS", {a_});
    // The built program runs as a separate process in the project folder, so it finds its files by
    // their bare names and shares no state with the test.
    const support::ProcessResult r =
        support::run_process(support::bin("srfpro"), {"TF=T.TPL", "BO=run.log", "FL=F.FLG"}, fs::current_path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = slurp("run.log");
    EXPECT_NE(log.find("Running program SRFPRO"), std::string::npos);
    EXPECT_NE(log.find("Batch Override Successful"), std::string::npos);
    EXPECT_EQ(slurp("F.FLG"), " SRFPRO.PLT\r\n");

    plt2png::ScaleFile scl;
    std::string error;
    // The scale file gives the geometry that the plot is rendered with, so each step relies on the
    // one before and a failure ends the test there.
    ASSERT_TRUE(plt2png::parse_scale(slurp("SRFPRO.SCL"), scl, error)) << error;
    plt2png::Options opt;
    opt.dpi = 100;
    const plt2png::Geometry g = plt2png::geometry(scl, opt);
    std::vector<plt2png::Image> pics;
    ASSERT_TRUE(plt2png::render(slurp("SRFPRO.PLT"), g, opt, pics, error)) << error;
    // A run with one section makes one picture.
    ASSERT_EQ(pics.size(), 1u);
    ASSERT_TRUE(plt2png::write_png("SRFPRO.png", pics[0], error)) << error;
    // When the variable is set, it names an existing directory that receives a copy of the picture
    // to look at. A copy from an earlier run is replaced.
    if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
        fs::copy_file("SRFPRO.png", std::string(keep) + "/SRFPRO.png", fs::copy_options::overwrite_existing);
}

}  // namespace
