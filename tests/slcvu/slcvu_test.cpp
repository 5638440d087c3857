// SLCVU in generated project folders: block and seam sections against
// golden files, the windows and levels a section record gives, the values
// of the cells read back from the model files, the trim of a fill-only
// last item, and the ends of runs that do not complete.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "plot/titblock.hpp"
#include "programs/slcvu/slcvu_answers.hpp"
#include "programs/slcvu/slcvu_run.hpp"
#include "render.hpp"
#include "store/defs_layout.hpp"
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
#include "support/seam_project.hpp"
#include "support/status_dialog.hpp"
#include "support/text_file_builder.hpp"
#include "support/titblock_builder.hpp"

namespace {

namespace fs = std::filesystem;
using support::PlotCommand;

std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

constexpr int NC = 6, NR = 5, NL = 4;

// A grade project of 6 x 5 x 4 blocks of 10, origin (1000, 2000, 1000).
store::Project block_project() {
    store::Project p = support::grid_project(NC, NR, NL, 10, 10, 10);
    p.origin_east = 1000, p.origin_north = 2000, p.origin_elev = 1000;
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"CU"});
    return p;
}

float copper(int c, int r, int l) { return static_cast<float>(c) + 0.25f * static_cast<float>(r) + 10.0f * static_cast<float>(l); }
float rock(int c, int, int l) { return static_cast<float>(1 + (c + l) % 3); }

store::defs::SectionRec section(const std::string& name, double sn, double se, double en, double ee, double zlo,
                                double zhi, std::initializer_list<int> sets = {}) {
    store::defs::SectionRec r;
    r.name = fortio::pad(name, 64);
    r.start_north = sn, r.start_east = se, r.end_north = en, r.end_east = ee;
    r.z_low = zlo, r.z_high = zhi, r.strip_half = 5;
    for (int s : sets) r.group[static_cast<std::size_t>(s - 1)] = 1;
    return r;
}

// The plot's commands, and the texts of its code-4 commands.
std::vector<PlotCommand> commands() { return support::plot_commands(support::read_lines(slcvu::kPlotFile)); }

std::vector<std::string> texts(const std::vector<PlotCommand>& cmds) {
    std::vector<std::string> t;
    for (const PlotCommand& c : support::only_code(cmds, 4)) t.push_back(c.ops.back());
    return t;
}

// The codes of the commands, runs of one code written once.
std::vector<int> code_runs(const std::vector<PlotCommand>& cmds, std::size_t from, std::size_t to) {
    std::vector<int> out;
    for (std::size_t k = from; k < to && k < cmds.size(); ++k)
        if (out.empty() || out.back() != cmds[k].code) out.push_back(cmds[k].code);
    return out;
}

std::pair<float, float> xy(const std::string& op) {
    const std::size_t comma = op.find(',');
    return {std::stof(op.substr(0, comma)), std::stof(op.substr(comma + 1))};
}

// The commands of the cells of a pass: from a corner followed by a text
// height but not by pen 1, to the end of the pass's drawing.
std::vector<char> cell_part(const std::vector<PlotCommand>& cmds) {
    std::vector<char> in(cmds.size(), 0);
    bool on = false;
    for (std::size_t k = 0; k < cmds.size(); ++k) {
        const int c = cmds[k].code;
        if (c == 39 || c == 40 || c == 10) on = false;
        if (c == 39 && k + 2 < cmds.size() && cmds[k + 1].code == 8 &&
            !(cmds[k + 2].code == 6 && cmds[k + 2].ops[0] == "1"))
            on = true;
        in[k] = on;
    }
    return in;
}

// Cell outlines: a pen-up move directly after the outline pen's code 6.
std::vector<std::pair<float, float>> outline_corners(const std::vector<PlotCommand>& cmds, int pen) {
    const std::vector<char> in = cell_part(cmds);
    std::vector<std::pair<float, float>> out;
    for (std::size_t k = 0; k + 1 < cmds.size(); ++k)
        if (in[k] && cmds[k].code == 6 && cmds[k].ops[0] == std::to_string(pen) && cmds[k + 1].code == 3)
            out.push_back(xy(cmds[k + 1].ops[0]));
    return out;
}

// The values written in the cells: pen and text command.
struct Value {
    int pen;
    float x, y;
    std::string text;
};
std::vector<Value> cell_values(const std::vector<PlotCommand>& cmds) {
    const std::vector<char> in = cell_part(cmds);
    std::vector<Value> out;
    for (std::size_t k = 0; k + 1 < cmds.size(); ++k)
        if (in[k] && cmds[k].code == 6 && cmds[k + 1].code == 4) {
            const auto [x, y] = xy(cmds[k + 1].ops[0]);
            out.push_back({std::stoi(cmds[k].ops[0]), x, y, cmds[k + 1].ops.back()});
        }
    return out;
}

// ---- block sections ----------------------------------------------------

// Items: 1 the copper grade G101 in its class pens with 1 decimal, 2 the
// rock code R200, filling by its classes without values of its own. Cell
// outlines (IFRAME 3), VSCALE 2, levels 2 to 4 along row 3's centre line.
class SlcvuBlock : public ::testing::Test {
public:
    void SetUp() override {
        folder_.reset();
        folder_ = std::make_unique<support::ProjectFolder>(block_project());
        support::write_model("G101", NC, NR, NL, copper);
        support::write_model("R200", NC, NR, NL, rock);
        support::write_surface("T200", NC, NR, [](int c, int) { return 30.0f + static_cast<float>(c); });
        support::write_defs(store::defs::kSectionFile,
                            std::vector<store::defs::SectionRec>{
                                section("NS 1035", 2000, 1035, 2050, 1035, 1000, 1040, {1}),
                                section("LOW", 2005, 1000, 2005, 1060, 1023, 1047, {2}),
                                section("THIN", 2005, 1000, 2005, 1060, 1023, 1027, {2}),
                                section("OUT", 3000, 1000, 3000, 1060, 1000, 1040, {3})});
        support::write_titblock({support::sample_titblock()});
        a_ = frame::AnswerRecord(slcvu::slcvu_answers());
        a_.set_pointer(1);
        a_.set_text("ANSNAME", "Block sections &SECT&");
        a_.set_int("NITEMS", 2);
        a_.set_int("IPLOTVAR", 1, 1), a_.set_int("ICLAB", 1, 1), a_.set_int("IBTOP", 1, 1);
        a_.set_int("IPLOTVAR", 2, 2), a_.set_int("ICLAB", 0, 2), a_.set_int("IBTOP", 0, 2);
        a_.set_real("COGLOW", 0, 1), a_.set_real("COGUP", 1e6f, 1);
        a_.set_real("COGLOW", 0, 2), a_.set_real("COGUP", 100, 2);
        a_.set_int("COLORS", 1, 1), a_.set_int("COLORS", -1, 2);
        a_.set_int("LABPEN", 2, 1), a_.set_int("LABPEN", 0, 2);
        a_.set_int("NUMCUTS", 2, 1), a_.set_real("CUTS", 25, 1, 1), a_.set_real("CUTS", 35, 2, 1);
        a_.set_int("NUMCUTS", 2, 2), a_.set_real("CUTS", 2, 1, 2), a_.set_real("CUTS", 3, 2, 2);
        for (int c = 1; c <= 101; ++c) a_.set_int("CLSPEN", 10 + c, c, 1), a_.set_int("CLSPEN", 20 + c, c, 2);
        a_.set_real("LABHT", 0.2f), a_.set_real("ELEVHT", 0.3f);
        a_.set_real("ELEVINT", 10), a_.set_int("PENELEV", 4);
        a_.set_int("ITOPOPLT", 0), a_.set_int("PENTOPO", 3);
        for (int k = 1; k <= 5; ++k) a_.set_int("FRPENS", 4 + k, k);
        a_.set_int("IFRAME", 3);
        a_.set_real("VSCALE", 2);
        a_.set_real("LABANG", 90);
        a_.set_int("ISECMODE", 1);
        a_.set_real8("EASTMIN", 1000), a_.set_real8("NORTHMIN", 2025);
        a_.set_real8("EASTMAX", 1060), a_.set_real8("NORTHMAX", 2025);
        a_.set_int("ISTART", 2), a_.set_int("ISTOP", 4);
    }
    int run(std::vector<std::string> args = {"FL=SLCVU.FLG"}) {
        support::write_answer_set("SLCVU.ANS", {a_});
        return support::run_main("slcvu", args, slcvu::SLCVU);
    }
    void named(const std::string& name) {
        a_.set_int("ISECMODE", 2);
        a_.set_text("SECNAME", name);
    }
    void old_outputs() {
        std::ofstream(slcvu::kPlotFile) << "old plot\r\n";
        std::ofstream(slcvu::kScaleFile) << "old scale\r\n";
    }
    bool old_outputs_kept() const {
        return slurp(slcvu::kPlotFile) == "old plot\r\n" && slurp(slcvu::kScaleFile) == "old scale\r\n";
    }
    bool flagged() const { return fs::exists("SLCVU.FLG"); }

    std::unique_ptr<support::ProjectFolder> folder_;
    frame::AnswerRecord a_{slcvu::slcvu_answers()};
};

TEST_F(SlcvuBlock, SectionsAgainstGoldenFiles) {
    struct Case {
        const char* golden;
        std::function<void(SlcvuBlock&)> change;
    } const cases[] = {
        {"block_answers", [](SlcvuBlock&) {}},
        {"block_named", [](SlcvuBlock& t) { t.named("NS 1035"); }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change(*this);
        ASSERT_EQ(run(), 0) << c.golden;
        support::expect_golden(slcvu::kPlotFile, "slcvu", std::string(c.golden) + ".PLT");
        support::expect_golden(slcvu::kScaleFile, "slcvu", std::string(c.golden) + ".SCL");
        EXPECT_EQ(slurp("SLCVU.FLG"), " SLCVU.PLT\r\n") << c.golden;
        EXPECT_EQ(slurp("SECT.PLT"), slurp(slcvu::kPlotFile)) << c.golden;
        EXPECT_EQ(slurp("SECT.SCL"), slurp(slcvu::kScaleFile)) << c.golden;
    }
}

TEST_F(SlcvuBlock, CommandsInTheirOrder) {
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> cmds = commands();
    // 42, the corner, the fill between a corner and 40, the box and the
    // key, 39 8 6, 40 after the (absent) profile, 8, the elevation lines,
    // the end-point coordinates, the ticks and numbers, 39 8, the cells,
    // 40, the frame, 9.
    std::size_t frame_at = 0;
    while (frame_at < cmds.size() && cmds[frame_at].code != 10) ++frame_at;
    ASSERT_LT(frame_at, cmds.size());
    const std::vector<int> runs = code_runs(cmds, 0, frame_at);
    ASSERT_GE(runs.size(), 12u);
    EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + 4), (std::vector<int>{42, 39, 6, 15}));
    EXPECT_EQ(cmds[2].code, 39);
    EXPECT_EQ(cmds[0].ops, (std::vector<std::string>{"2.,0."}));
    EXPECT_EQ(cmds.back().code, 9);
    // Of the fill: 6 15 pairs only, then 40, then the box in pen FRPENS(3).
    std::size_t k = 3;
    while (cmds[k].code == 6 || cmds[k].code == 15) ++k;
    EXPECT_EQ(cmds[k].code, 40);
    EXPECT_EQ(cmds[k + 1].code, 6);
    EXPECT_EQ(cmds[k + 1].ops[0], "7");
    EXPECT_EQ(cmds[k + 2].code, 3);  // PLANBOX from (0, 0)
    EXPECT_EQ(cmds[k + 2].ops[0], "0.,0.");
    EXPECT_EQ(cmds[k + 4].ops[0], "60.,60.");  // 60 long, 2 x 30 high
    // The corners: after the key, 39 8 6(1) 40 8(H2) ... 39 8(H1) cells 40.
    std::vector<std::size_t> corners;
    for (std::size_t i = 0; i < frame_at; ++i)
        if (cmds[i].code == 39) corners.push_back(i);
    ASSERT_EQ(corners.size(), 4u);
    const std::size_t c3 = corners[2], c4 = corners[3];
    EXPECT_EQ(code_runs(cmds, c3, c3 + 5), (std::vector<int>{39, 8, 6, 40, 8}));
    EXPECT_EQ(cmds[c3 + 1].ops[0], "2.");
    EXPECT_EQ(cmds[c3 + 2].ops[0], "1");
    EXPECT_EQ(cmds[c3 + 4].ops[0], "3.");
    EXPECT_EQ(code_runs(cmds, c4, c4 + 2), (std::vector<int>{39, 8}));
    EXPECT_EQ(cmds[frame_at - 1].code, 40);
    // Every corner: the world end points with the window of levels 2 to 4.
    for (std::size_t c : corners) EXPECT_EQ(cmds[c].ops[0], "1000.,2025.,1010.,1060.,2025.,1040.");
    // 6 cells of 3 levels, each outlined in FRPENS(2).
    EXPECT_EQ(outline_corners(cmds, 6).size(), 18u);
}

TEST_F(SlcvuBlock, VerticalScaleAndLevelWindows) {
    struct Case {
        const char* what;
        std::function<void(SlcvuBlock&)> change;
        std::string corner;
        std::vector<float> level_bottoms;  // y of the outlined levels
        std::string box_top;
    } const cases[] = {
        {"scale 1 writes no 42", [](SlcvuBlock& t) { t.a_.set_real("VSCALE", 1); },
         "1000.,2025.,1010.,1060.,2025.,1040.", {0, 10, 20}, "60.,30."},
        {"a record from 1023 to 1047: levels 3 and 4", [](SlcvuBlock& t) { t.named("LOW"); },
         "1000.,2005.,1020.,1060.,2005.,1040.", {0, 20}, "60.,40."},
        {"a record from 1023 to 1027: an empty box", [](SlcvuBlock& t) { t.named("THIN"); },
         "1000.,2005.,1020.,1060.,2005.,1020.", {}, "60.,0."},
        {"levels below and above the model stay empty",
         [](SlcvuBlock& t) { t.a_.set_int("ISTART", 0), t.a_.set_int("ISTOP", 5); },
         "1000.,2025.,990.,1060.,2025.,1050.", {20, 40, 60, 80}, "60.,120."},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change(*this);
        ASSERT_EQ(run(), 0) << c.what;
        const std::vector<PlotCommand> cmds = commands();
        const bool scaled = a_.get_real("VSCALE") != 1.0f;
        EXPECT_EQ(cmds[0].code, scaled ? 42 : 39) << c.what;
        EXPECT_EQ(support::only_code(cmds, 42).size(), scaled ? 1u : 0u) << c.what;
        EXPECT_EQ(support::only_code(cmds, 39)[0].ops[0], c.corner) << c.what;
        std::vector<float> bottoms;
        for (const auto& p : outline_corners(cmds, 6))
            if (p.first == 0) bottoms.push_back(p.second);
        EXPECT_EQ(bottoms, c.level_bottoms) << c.what;
        // The box: the fourth point of PLANBOX after the box pen.
        for (std::size_t k = 0; k + 4 < cmds.size(); ++k)
            if (cmds[k].code == 6 && cmds[k].ops[0] == "7" && cmds[k + 1].code == 3) {
                EXPECT_EQ(cmds[k + 2].ops[0], "0.," + c.box_top.substr(c.box_top.find(',') + 1)) << c.what;
                EXPECT_EQ(cmds[k + 3].ops[0], c.box_top) << c.what;
                break;
            }
    }
}

TEST_F(SlcvuBlock, ScaleBeforeTheFirstCornerOfEverySection) {
    a_.set_int("ISECMODE", 3), a_.set_int("INCSET", 2);
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> cmds = commands();
    int sections = 0;
    for (std::size_t k = 0; k < cmds.size(); ++k) {
        const bool starts = k == 0 || cmds[k - 1].code == 7;
        if (!starts) continue;
        ++sections;
        EXPECT_EQ(cmds[k].code, 42);
        EXPECT_EQ(cmds[k].ops[0], "2.,0.");
        EXPECT_EQ(cmds[k + 1].code, 39);
    }
    EXPECT_EQ(sections, 2);
}

TEST_F(SlcvuBlock, NoItemsOutlinesEveryCutCellAndReadsNoModel) {
    a_.set_int("NITEMS", 0);
    fs::remove("G101"), fs::remove("R200");
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> cmds = commands();
    EXPECT_EQ(outline_corners(cmds, 6).size(), 18u);
    EXPECT_TRUE(support::only_code(cmds, 15).empty());
    // No value texts: only the key's and the frame's texts remain.
    for (const std::string& t : texts(cmds)) EXPECT_EQ(t.find("33."), std::string::npos);
}

TEST_F(SlcvuBlock, FillOnlyLastItemLeftOutOfKeyAndValuesInEverySection) {
    // Section LOW draws levels 3 and 4: 12 cells.
    named("LOW");
    ASSERT_EQ(run(), 0);
    std::vector<PlotCommand> cmds = commands();
    std::vector<std::string> t = texts(cmds);
    int rock_names = 0, cu_names = 0;
    for (const std::string& s : t) {
        rock_names += s.find("ROCK CODE") != std::string::npos;
        cu_names += s.find("CU") != std::string::npos;
    }
    EXPECT_EQ(rock_names, 0);
    EXPECT_GT(cu_names, 0);
    // The rock code still fills.
    EXPECT_FALSE(support::only_code(cmds, 15).empty());
    std::size_t pens_of_values = 0;
    for (const Value& v : cell_values(cmds)) pens_of_values += v.pen == 12 || v.pen == 13;
    EXPECT_EQ(pens_of_values, 12u);

    // With a value pen of its own the rock code is shown and keyed.
    SetUp();
    a_.set_int("LABPEN", 9, 2);
    ASSERT_EQ(run(), 0);
    cmds = commands();
    t = texts(cmds);
    rock_names = 0;
    for (const std::string& s : t) rock_names += s.find("ROCK CODE") != std::string::npos;
    EXPECT_GT(rock_names, 0);
    int nines = 0;
    for (const Value& v : cell_values(cmds)) nines += v.pen == 9;
    EXPECT_EQ(nines, 18);
}

TEST_F(SlcvuBlock, TrimHoldsInTheNextSectionToo) {
    // Two sections of one include set: each starts again from the answered
    // count, fills by the rock code and leaves it out of key and values.
    support::write_defs(store::defs::kSectionFile,
                        std::vector<store::defs::SectionRec>{section("A", 2015, 1000, 2015, 1060, 1010, 1030, {4}),
                                                             section("B", 2035, 1000, 2035, 1060, 1010, 1030, {4})});
    a_.set_int("ISECMODE", 3), a_.set_int("INCSET", 4);
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> cmds = commands();
    std::size_t next = 0;
    while (cmds[next].code != 7) ++next;
    for (const auto& [from, to] : {std::pair{std::size_t{0}, next}, std::pair{next, cmds.size()}}) {
        int fills = 0, rock_names = 0, cu_names = 0;
        for (std::size_t k = from; k < to; ++k) {
            fills += cmds[k].code == 15;
            if (cmds[k].code == 4) {
                rock_names += cmds[k].ops.back().find("ROCK CODE") != std::string::npos;
                cu_names += cmds[k].ops.back().find("CU") != std::string::npos;
            }
        }
        EXPECT_GT(fills, 0);
        EXPECT_EQ(rock_names, 0);
        EXPECT_GT(cu_names, 0);
    }
}

TEST_F(SlcvuBlock, ValuesAcrossACellOfThirty) {
    // LABANG 90, three items, cells 3 x 10 high: the values at 5, 15 and
    // 25 above the level's bottom, less half a text height (H1 = 2).
    // Items: the copper (pen 7), the rock code (8), the copper of G301 (9).
    a_.set_int("NITEMS", 3);
    a_.set_int("IPLOTVAR", 3, 3), a_.set_int("ICLAB", 1, 3), a_.set_int("IBTOP", 2, 3);
    a_.set_real("COGLOW", 0, 3), a_.set_real("COGUP", 1e6f, 3);
    for (int i = 1; i <= 3; ++i) a_.set_int("COLORS", 0, i), a_.set_int("LABPEN", 6 + i, i);
    support::write_model("G301", NC, NR, NL, copper);
    a_.set_real("VSCALE", 3);
    a_.set_int("ISTART", 2), a_.set_int("ISTOP", 2);
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> cmds = commands();
    std::vector<std::vector<float>> heights(3);
    for (const Value& v : cell_values(cmds))
        if (v.pen >= 7 && v.pen <= 9) heights[static_cast<std::size_t>(v.pen - 7)].push_back(v.y);
    const float expect[] = {4, 14, 24};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(heights[i].size(), 6u) << "item " << i + 1;
        for (float y : heights[i]) EXPECT_FLOAT_EQ(y, expect[i]) << "item " << i + 1;
    }
}

TEST_F(SlcvuBlock, MissingValuesHideTheCellUnlessTheLowerLimitIsBelowThem) {
    support::write_model("G101", NC, NR, NL, [](int c, int r, int l) {
        return c == 2 && r == 3 && l == 3 ? -999.99f : copper(c, r, l);
    });
    a_.set_int("ISTART", 3), a_.set_int("ISTOP", 3);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(outline_corners(commands(), 6).size(), 5u);
    // Below -999.99 the cell is shown, without its own missing value.
    a_.set_real("COGLOW", -1000, 1);
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> cmds = commands();
    EXPECT_EQ(outline_corners(cmds, 6).size(), 6u);
    for (const std::string& t : texts(cmds)) EXPECT_EQ(t.find("-999"), std::string::npos) << t;
}

// Every value label, read back: its cell found from the label's place on
// the section line by the cells' own geometry, its value from the model.
TEST_F(SlcvuBlock, EveryLabelShowsItsCellsValue) {
    store::Project p = block_project();
    p.rotation = 30;
    folder_.reset();
    folder_ = std::make_unique<support::ProjectFolder>(p);
    support::write_model("G101", NC, NR, NL, copper);
    support::write_model("R200", NC, NR, NL, rock);
    support::write_titblock({support::sample_titblock()});
    // A slanted line through the rotated grid, given in world coordinates.
    const double deg = 3.14159265358979323846 / 180.0;
    const auto world = [&](double x, double y, double& e, double& n) {
        const double r = std::hypot(x, y), b = std::atan2(x, y) / deg + 30.0;
        e = 1000 + r * std::sin(b * deg), n = 2000 + r * std::cos(b * deg);
    };
    double e1, n1, e2, n2;
    world(1.3, 3.7, e1, n1);
    world(58.1, 44.9, e2, n2);
    a_.set_real8("EASTMIN", e1), a_.set_real8("NORTHMIN", n1);
    a_.set_real8("EASTMAX", e2), a_.set_real8("NORTHMAX", n2);
    a_.set_int("ISTART", 1), a_.set_int("ISTOP", 4);
    ASSERT_EQ(run(), 0);

    const std::vector<PlotCommand> cmds = commands();
    const double len = std::hypot(e2 - e1, n2 - n1);
    const float h1 = 2, w = h1 * 3.0f / 7.0f;
    int checked = 0;
    for (const Value& value : cell_values(cmds)) {
        ASSERT_TRUE(value.pen >= 11 && value.pen <= 13) << value.pen;  // the class pens of the copper
        const std::string& text = value.text;
        const float x = value.x, y = value.y;
        // The label stands centred on its cell: its middle is the cell's.
        const double d = static_cast<double>(x) + static_cast<double>(text.size()) * static_cast<double>(w);
        const double e = e1 + (e2 - e1) * d / len, n = n1 + (n2 - n1) * d / len;
        // Back to the grid: turned by -30 degrees about the origin.
        const double r = std::hypot(e - 1000, n - 2000), b = std::atan2(e - 1000, n - 2000) / deg - 30.0;
        const double lx = r * std::sin(b * deg), ly = r * std::cos(b * deg);
        const int col = static_cast<int>(std::floor(lx / 10)) + 1, row = static_cast<int>(std::floor(ly / 10)) + 1;
        const int lev = 1 + static_cast<int>(std::floor((y + h1) / 20.0f));
        const float v = support::model_value("G101", NC, NR, col, row, lev);
        char want[32];
        std::snprintf(want, sizeof want, "%.1f", static_cast<double>(v));
        EXPECT_EQ(text, want) << "cell " << col << ", " << row << ", " << lev;
        ++checked;
    }
    EXPECT_EQ(checked, 16);  // 4 columns lie wholly between the end points, 4 levels
}

TEST_F(SlcvuBlock, RefusedRunsLeaveTheOldPlot) {
    struct Case {
        const char* what;
        std::function<void(SlcvuBlock&)> change;
        std::string message;  // the start of the box
    } const cases[] = {
        {"not a rock, grade or pit design project",
         [](SlcvuBlock&) {
             store::Project p = block_project();
             p.ITYPE = 2;
             support::write_project(p, ".");
         },
         "ERROR: Itype must be Rock, Grade, or KVR"},
        {"no such section", [](SlcvuBlock& t) { t.named("ns 1035"); }, "Cannot Match Single Section Name!"},
        {"an empty include set", [](SlcvuBlock& t) { t.a_.set_int("ISECMODE", 3), t.a_.set_int("INCSET", 9); },
         "Include Set Specified Contains no Sections!"},
        {"eleven items", [](SlcvuBlock& t) { t.a_.set_int("NITEMS", 11); },
         "ERROR: NITEMS in SLCVU.ANS is 11, it must be 0 to 10"},
        {"item model missing", [](SlcvuBlock&) { fs::remove("G101"); }, " ERROR: The file size for G101 is zero, or not"},
        {"rock model of the wrong size", [](SlcvuBlock&) { support::write_bytes("R200", 100); },
         " ERROR: The file size for R200 is zero, or not"},
        {"title block missing", [](SlcvuBlock&) { fs::remove(plot::kTitBlockFile); },
         "Plot Frame Answerfile does not exist"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change(*this);
        old_outputs();
        support::BoxRecorder boxes;
        EXPECT_EQ(run(), 1) << c.what;
        ASSERT_EQ(boxes.errors().size(), 1u) << c.what;
        EXPECT_EQ(boxes.errors()[0].substr(0, c.message.size()), c.message) << c.what;
        EXPECT_TRUE(old_outputs_kept()) << c.what;
        EXPECT_FALSE(flagged()) << c.what;
    }
}

TEST_F(SlcvuBlock, FailuresAfterThePlotIsOpened) {
    struct Case {
        const char* what;
        std::function<void(SlcvuBlock&)> change;
        std::string message;
    } const cases[] = {
        {"the line misses the model", [](SlcvuBlock& t) { t.named("OUT"); },
         "ERROR: Section misses model.  Check endpoints!"},
        // Found where the file is opened a second time, in the first pass.
        {"two items on one file", [](SlcvuBlock& t) { t.a_.set_int("IPLOTVAR", 1, 2), t.a_.set_int("ICLAB", 1, 2); },
         " ERROR: File G101     is already opened"},
        {"the old plot in the way", [](SlcvuBlock&) { fs::remove(slcvu::kPlotFile), fs::create_directory(slcvu::kPlotFile); },
         "ERROR: Cannot overwrite File SLCVU.PLT"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change(*this);
        support::BoxRecorder boxes;
        EXPECT_EQ(run(), 1) << c.what;
        ASSERT_EQ(boxes.errors().size(), 1u) << c.what;
        EXPECT_EQ(boxes.errors()[0].substr(0, c.message.size()), c.message) << c.what;
        EXPECT_FALSE(flagged()) << c.what;
        if (fs::is_regular_file(slcvu::kPlotFile)) {
            const std::vector<std::string> lines = support::read_lines(slcvu::kPlotFile);
            EXPECT_TRUE(lines.empty() || lines.back() != "9") << c.what;
        }
        if (fs::is_directory(slcvu::kPlotFile)) fs::remove(slcvu::kPlotFile);
    }
}

TEST_F(SlcvuBlock, MissingAnswerSetAndBatchErrors) {
    {
        support::BoxRecorder boxes;
        EXPECT_EQ(support::run_main("slcvu", {"FL=SLCVU.FLG"}, slcvu::SLCVU), 1);
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Answerfile SLCVU.ANS does not exit"});
        EXPECT_FALSE(flagged());
    }
    old_outputs();
    support::write_lines("BAD.TPL", {"ISTART = 9"});
    EXPECT_NE(run({"FL=SLCVU.FLG", "TF=BAD.TPL", "BO=run.log"}), 0);
    EXPECT_NE(slurp("run.log").find("Batch Override Found one or more Errors "), std::string::npos);
    EXPECT_TRUE(old_outputs_kept());
    EXPECT_FALSE(flagged());
}

TEST_F(SlcvuBlock, AbortAtALevel) {
    support::BoxRecorder boxes;
    support::StatusDialog seen;
    // The section's check and the first level's find nothing, the second
    // level's finds Cancel.
    boxes.script().press(2, 2);
    boxes.script().answer([&](platform::Dialog&) {
        seen = support::status_dialog();
        return platform::kYes;
    });
    EXPECT_EQ(run(), 1);
    EXPECT_FALSE(flagged());
    EXPECT_EQ(seen.phase, "Process Section   1 of    1");
    EXPECT_EQ(seen.text, "Plotting Values");
    EXPECT_EQ(seen.counter, "Process Level    2");
    EXPECT_EQ(seen.lo, 2);
    EXPECT_EQ(seen.hi, 4);
    EXPECT_EQ(seen.pos, 3);
    EXPECT_NE(support::read_lines(slcvu::kPlotFile).back(), "9");
}

TEST_F(SlcvuBlock, UnattendedProcessAndPicture) {
    support::write_lines("T.TPL", {"! the profile", "PENTOPO = 3", "ISTART = 1"});
    a_.set_int("ITOPOPLT", 1);
    support::write_answer_set("SLCVU.ANS", {a_});
    const support::ProcessResult r =
        support::run_process(support::bin("slcvu"), {"TF=T.TPL", "BO=run.log", "FL=F.FLG"}, fs::current_path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = slurp("run.log");
    EXPECT_NE(log.find("Running program SLCVU"), std::string::npos);
    EXPECT_NE(log.find("Batch Override Successful"), std::string::npos);
    EXPECT_EQ(slurp("F.FLG"), " SLCVU.PLT\r\n");
    EXPECT_EQ(slurp("SECT.PLT"), slurp(slcvu::kPlotFile));
    EXPECT_EQ(slurp("SECT.SCL"), slurp(slcvu::kScaleFile));

    plt2png::ScaleFile scl;
    std::string error;
    ASSERT_TRUE(plt2png::parse_scale(slurp(slcvu::kScaleFile), scl, error)) << error;
    plt2png::Options opt;
    opt.dpi = 100;
    const plt2png::Geometry g = plt2png::geometry(scl, opt);
    std::vector<plt2png::Image> pics;
    ASSERT_TRUE(plt2png::render(slurp(slcvu::kPlotFile), g, opt, pics, error)) << error;
    ASSERT_EQ(pics.size(), 1u);
    ASSERT_TRUE(plt2png::write_png("SLCVU.png", pics[0], error)) << error;
    if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
        fs::copy_file("SLCVU.png", std::string(keep) + "/SLCVU.png", fs::copy_options::overwrite_existing);
    // Inside a filled cell the picture is not white.
    const int px = static_cast<int>(g.px(15) + 0.5), py = static_cast<int>(g.py(5) + 0.5);
    EXPECT_NE(pics[0].at(px, py), plt2png::kWhite);
}

// ---- seam sections -----------------------------------------------------

// Three seams (codes 1 to 3) of a 6 x 5 project: the topography at 100,
// seam 2's top at 60 and seam 3's at 30; item 1 the seam code, item 2 the
// money of each seam, filling by class with values of its own.
class SlcvuSeam : public ::testing::Test {
protected:
    void SetUp() override {
        prj_.reset();
        prj_ = std::make_unique<support::SeamProject>(support::seam_project(NC, NR, 12, 10, 10, 10, {"MONEY"}),
                                                     std::vector<support::SeamSpec>{{1, 1, "TOP"}, {2, 0, "MID"}, {3, 1, "LOW"}});
        prj_->topography([](int, int) { return 100.0f; });
        prj_->seam_top(2, [](int c, int) { return 60.0f - static_cast<float>(c); });
        prj_->seam_top(3, [](int, int) { return 30.0f; });
        for (int s = 1; s <= 3; ++s)
            prj_->money(1, s, [s](int c, int r) { return static_cast<float>(10 * s + c) + 0.5f * static_cast<float>(r); });
        support::write_titblock({support::sample_titblock()});
        a_ = frame::AnswerRecord(slcvu::slcvu_answers());
        a_.set_pointer(1);
        a_.set_text("ANSNAME", "Seam sections");
        a_.set_int("NITEMS", 2);
        a_.set_int("IPLOTVAR", 1, 1), a_.set_int("ICLAB", 0, 1), a_.set_int("IBTOP", 0, 1);
        a_.set_int("IPLOTVAR", 1, 2), a_.set_int("ICLAB", 1, 2), a_.set_int("IBTOP", 1, 2);
        for (int i = 1; i <= 2; ++i) a_.set_real("COGLOW", -1, i), a_.set_real("COGUP", 1e6f, i);
        a_.set_int("LABPEN", 2, 1), a_.set_int("LABPEN", 3, 2);
        a_.set_int("COLORS", 0, 1), a_.set_int("COLORS", -1, 2);
        a_.set_int("NUMCUTS", 2, 2), a_.set_real("CUTS", 20, 1, 2), a_.set_real("CUTS", 30, 2, 2);
        for (int c = 1; c <= 101; ++c) a_.set_int("CLSPEN", 20 + c, c, 2);
        a_.set_real("LABHT", 0.2f), a_.set_real("ELEVHT", 0.3f);
        a_.set_real("ELEVINT", 20), a_.set_int("PENELEV", 4);
        for (int k = 1; k <= 5; ++k) a_.set_int("FRPENS", 4 + k, k);
        a_.set_int("IFRAME", 3);
        a_.set_real("VSCALE", 1);
        a_.set_real("LABANG", 0);
        a_.set_int("IFIXTHK", 1), a_.set_real("FIXTHK", 4);
        for (int k = 1; k <= 3; ++k) a_.set_int("PLOTSEAM", 1, k);
        a_.set_int("ISECMODE", 1);
        a_.set_real8("EASTMIN", 0), a_.set_real8("NORTHMIN", 25);
        a_.set_real8("EASTMAX", 60), a_.set_real8("NORTHMAX", 25);
        a_.set_int("ISTART", 1), a_.set_int("ISTOP", 12);
    }
    int run() {
        support::write_answer_set("SLCVU.ANS", {a_});
        return support::run_main("slcvu", {"FL=SLCVU.FLG"}, slcvu::SLCVU);
    }
    std::unique_ptr<support::SeamProject> prj_;
    frame::AnswerRecord a_{slcvu::slcvu_answers()};
};

TEST_F(SlcvuSeam, ThreeSeamsAgainstGoldenFiles) {
    ASSERT_EQ(run(), 0);
    support::expect_golden(slcvu::kPlotFile, "slcvu", "seam.PLT");
    support::expect_golden(slcvu::kScaleFile, "slcvu", "seam.SCL");
    const std::vector<PlotCommand> cmds = commands();
    // One pass a seam, each starting at its corner; the box and key once.
    EXPECT_EQ(support::only_code(cmds, 39).size(), 12u);
    // Bands of 4 about each seam's middle, in the first cell (column 1):
    // seam 1 from 100 down to 59, seam 2 from 59 to 30, seam 3 (the last,
    // its lower surface 0) from 30 to 0.
    std::vector<float> first_column;
    for (const auto& p : outline_corners(cmds, 6))
        if (p.first == 0) first_column.push_back(p.second);
    EXPECT_EQ(first_column, (std::vector<float>{77.5f, 42.5f, 13.0f}));
    // The seam codes as item 1's values, the money as item 2's.
    int codes = 0;
    for (const Value& v : cell_values(cmds)) codes += v.pen == 2;
    EXPECT_EQ(codes, 18);
}

TEST_F(SlcvuSeam, SurfacesOpenWithoutItemsAndEveryCodeItemTakesTheCode) {
    a_.set_int("NITEMS", 0);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(outline_corners(commands(), 6).size(), 18u);
    // Two items of label 0: both show the seam's code.
    a_.set_int("NITEMS", 3);
    a_.set_int("IPLOTVAR", 1, 3), a_.set_int("ICLAB", 0, 3), a_.set_int("IBTOP", 0, 3);
    a_.set_real("COGLOW", -1, 3), a_.set_real("COGUP", 1e6f, 3), a_.set_int("LABPEN", 8, 3);
    ASSERT_EQ(run(), 0);
    const std::vector<PlotCommand> cmds = commands();
    std::vector<std::string> first, third;
    for (const Value& v : cell_values(cmds)) {
        if (v.pen == 2) first.push_back(v.text);
        if (v.pen == 8) third.push_back(v.text);
    }
    EXPECT_EQ(first.size(), 18u);
    EXPECT_EQ(third, first);
}

}  // namespace
