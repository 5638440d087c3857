// Every program of the example on the small project family, as
// `scripts/example all` runs it on the full one: strativa-example --small,
// then examples/porphyry/run_all, which runs each program unattended in its
// project folder and prints a table. Each program must complete, and for
// each one property shows that its result means something for this
// deposit; the figures are printed (and recorded as test properties).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "example_data.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "frame/answers.hpp"
#include "frame/standalone.hpp"
#include "platform/backends.hpp"
#include "platform/gl3d/offscreen.hpp"
#include "platform/image_files.hpp"
#include "platform/kit.hpp"
#include "plot/titblock.hpp"
#include "programs/angset/angset_answers.hpp"
#include "programs/angset/angset_run.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/chrmap/chrmap_answers.hpp"
#include "programs/lnplan/lnplan_answers.hpp"
#include "programs/orbvue/orbvue.hpp"
#include "programs/shadef/shadef_answers.hpp"
#include "reserves/pit_design.hpp"
#include "reserves/tonfile.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/polygon_file.hpp"
#include "store/rectfile.hpp"
#include "support/answers_builder.hpp"
#include "support/grid_lists.hpp"
#include "support/model_builder.hpp"
#include "support/palette_builder.hpp"
#include "support/plot_commands.hpp"
#include "support/process.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace exampletest;

// One row of run_all's table.
struct Step {
    std::string project, program, status, output;
    double seconds = 0;
};

class ExampleFamily : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new support::ScratchDir;
        family_ = dir_->path() / "family";
        auto r = support::run_process(support::bin("strativa-example"), {"--small", family_.string()}, dir_->path());
        if (r.status != 0) {
            why_ = "strativa-example: " + r.err;
            return;
        }
        const std::string bin = fs::path(support::bin("strativa-example")).parent_path().string();
        r = support::run_process(std::string(STRATIVA_SOURCE_DIR) + "/examples/porphyry/run_all",
                                 {bin, family_.string()}, dir_->path());
        std::printf("%s", r.out.c_str());
        run_status_ = r.status;
        std::istringstream in(r.out);
        std::string line;
        std::getline(in, line);  // heading
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            Step s;
            ls >> s.project >> s.program >> s.status;
            std::string word;
            ls >> word;
            if (word == "FAILED" || word == "(png)") {
                s.status += " " + word;
                ls >> word;
            }
            s.seconds = std::atof(word.c_str());
            std::getline(ls >> std::ws, s.output);
            steps_[s.project + "/" + s.program] = s;
        }
        if (steps_.empty()) why_ = "run_all printed no table: " + r.out + r.err;
    }
    static void TearDownTestSuite() {
        fs::current_path(dir_->path().parent_path());
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!why_.empty()) FAIL() << why_;
        fs::current_path(family_);
    }

    // The step completed: exit status 0, and its main output (the one its
    // flag file names, or run_all's own for the step).
    static void expect_completed(const std::string& step, const std::string& output) {
        const auto s = steps_.find(step);
        ASSERT_NE(s, steps_.end()) << step << " is not in run_all's table";
        EXPECT_EQ(s->second.status, "0") << step;
        EXPECT_EQ(s->second.output, output) << step;
    }
    static void figure(const std::string& name, double value) {
        std::printf("  %-40s %.6g\n", name.c_str(), value);
        RecordProperty(name, std::to_string(value));
    }

    static support::ScratchDir* dir_;
    static fs::path family_;
    static std::map<std::string, Step> steps_;
    static int run_status_;
    static std::string why_;
};

support::ScratchDir* ExampleFamily::dir_ = nullptr;
fs::path ExampleFamily::family_;
std::map<std::string, Step> ExampleFamily::steps_;
int ExampleFamily::run_status_ = -1;
std::string ExampleFamily::why_;

std::size_t block_index(const store::Project& p, int col, int row, int lev) {
    return static_cast<std::size_t>(store::model_record(lev, row, p.NROW) - 1) * static_cast<std::size_t>(p.NCOL) +
           static_cast<std::size_t>(col - 1);
}

TEST_F(ExampleFamily, EveryStepCompletesAndTheRunEndsWithoutFailure) {
    EXPECT_EQ(run_status_, 0);
    for (const auto& [step, s] : steps_) {
        EXPECT_EQ(s.status, "0") << step;
        EXPECT_NE(s.output, "-") << step;
    }
    for (const char* p : {"nbrgd", "delgrd", "gamvr", "isowr", "hzvu", "srfpro", "lnplan", "drapevu", "splvl", "edgpt"})
        EXPECT_TRUE(steps_.count(std::string("surface/") + p)) << p;
    for (const char* p : {"reloct", "holith", "ltlist", "nrlith", "clplith", "pllith", "panlth", "tinloop", "tincut",
                          "holmrk", "aramrk"})
        EXPECT_TRUE(steps_.count(std::string("rock/") + p)) << p;
    for (const char* p : {"reloct", "nbrbl", "gamvr", "estb", "nbrpts", "xvald", "prvcod", "talycd", "txdump",
                          "txlod", "gamdrw", "gamprt", "huldxf", "calcst", "slcvu", "prismgen", "chrmap"})
        EXPECT_TRUE(steps_.count(std::string("grade/") + p)) << p;
    for (const char* p : {"reloct", "accumh", "rowbn", "delgrd", "vrtsum", "thkkr", "isopl"})
        EXPECT_TRUE(steps_.count(std::string("thickness/") + p)) << p;
    for (const char* p : {"reloct", "shlton", "stgtab", "stepplan", "stgmap", "envlop", "shlcut", "uncovr", "angset",
                          "shadef", "pendraft"})
        EXPECT_TRUE(steps_.count(std::string("pit/") + p)) << p;
    for (const char* p : {"nbrgd", "delgrd", "floatlim", "shlton"})
        EXPECT_TRUE(steps_.count(std::string("seam/") + p)) << p;
}

// ------------------------------------------------------------ surface project

// The true surface at the cell centres (TRUETOPO.CSV), as heights above the
// base of level 1 in row-major order.
std::vector<double> true_topography(const store::Project& p) {
    std::vector<double> z(static_cast<std::size_t>(p.NCOL) * static_cast<std::size_t>(p.NROW), 0);
    const auto lines = support::read_lines("TRUETOPO.CSV");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        int c = 0, r = 0;
        double elev = 0;
        if (std::sscanf(lines[i].c_str(), "%d,%d,%lf", &c, &r, &elev) == 3)
            z.at(static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(p.NCOL) + static_cast<std::size_t>(c - 1)) =
                elev - p.origin_elev;
    }
    return z;
}

// Every node of the grid is searched and finds survey points: two at most
// in each of the eight octants.
TEST_F(ExampleFamily, SurfacePresortFindsSurveyPointsAroundEveryNode) {
    expect_completed("surface/nbrgd", "NBRGD.PRN");
    fs::current_path("surface");
    const store::Project p = read_project();
    bool ended = false;
    const auto nodes = support::read_node_lists("NBRGDS.DAT", &ended);
    EXPECT_TRUE(ended);
    ASSERT_EQ(nodes.size(), static_cast<std::size_t>(p.NCOL) * static_cast<std::size_t>(p.NROW));
    std::size_t fewest = 99, most = 0;
    for (const auto& n : nodes) {
        ASSERT_FALSE(n.size() == 1 && n[0] == support::kNotSearchedNode);
        fewest = std::min(fewest, n.size());
        most = std::max(most, n.size());
    }
    figure("nbrgd.fewest_points", static_cast<double>(fewest));
    figure("nbrgd.most_points", static_cast<double>(most));
    EXPECT_GE(fewest, 8u);
    EXPECT_LE(most, 16u);
}

// The triangulated topography T200 lies on the true surface: its RMSE over
// every cell is below a tenth of the level height.
TEST_F(ExampleFamily, TriangulatedTopographyFollowsTheTrueSurface) {
    expect_completed("surface/delgrd", "DELGRD.PRN");
    fs::current_path("surface");
    const store::Project p = read_project();
    const auto t200 = support::read_model("T200", p.NCOL);
    const auto truth = true_topography(p);
    ASSERT_EQ(t200.size(), truth.size());
    double sum2 = 0, worst = 0;
    for (std::size_t i = 0; i < truth.size(); ++i) {
        ASSERT_NE(t200[i], store::kMissing) << "cell " << i + 1 << " not covered";
        const double d = t200[i] - truth[i];
        sum2 += d * d;
        worst = std::max(worst, std::fabs(d));
    }
    const double rmse = std::sqrt(sum2 / static_cast<double>(truth.size()));
    figure("delgrd.rmse_m", rmse);
    figure("delgrd.worst_m", worst);
    EXPECT_LT(rmse, 0.1 * p.lev_size);
}

// The topography variograms take every survey point, report their mean
// elevation, and rise with the distance as a sloping surface's do.
TEST_F(ExampleFamily, TopographyVariogramsRiseWithTheDistance) {
    expect_completed("surface/gamvr", "VAROUT.PRN");
    fs::current_path("surface");
    const store::Project p = read_project();
    const auto bytes = fortio::read_all_bytes("NBRGD.TMP");
    const std::size_t n = bytes.size() / 12;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float v = 0;
        std::memcpy(&v, bytes.data() + 12 * i + 8, 4);
        sum += v;
    }
    const auto results = read_results("VARVALT.001");
    ASSERT_EQ(results.size(), 2u);
    for (const ResultBlock& d : results) {
        EXPECT_EQ(d.n, static_cast<long>(n)) << d.title;
        EXPECT_NEAR(d.mean, p.origin_elev + sum / static_cast<double>(n), 1e-2) << d.title;
        ASSERT_GE(d.lags.size(), 6u);
        for (std::size_t k = 2; k < d.lags.size(); ++k) EXPECT_GT(d.lags[k].gamma, d.lags[k - 1].gamma) << d.title;
        figure("gamvr_topography.first_lag_gamma", d.lags[1].gamma);
        figure("gamvr_topography.last_lag_gamma", d.lags.back().gamma);
    }
}

// HZVU draws the topography in perspective: its plot holds the mesh in the
// pens of the elevation classes, ends complete, and is drawn into its
// picture.
TEST_F(ExampleFamily, TopographyIsDrawnInPerspective) {
    expect_completed("surface/hzvu", "HZVU.PLT");
    fs::current_path("surface");
    EXPECT_TRUE(fs::exists("HZVU.png"));
    const std::vector<std::string> lines = support::read_lines("HZVU.PLT");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "9");
    std::size_t draws = 0, class_pens = 0;
    for (std::size_t k = 0; k + 1 < lines.size() && lines[k] != "40"; ++k) {
        if (lines[k] == "1" || lines[k] == "2") {
            ++draws, ++k;
        } else if (lines[k] == "6" && std::atoi(lines[k + 1].c_str()) >= 21) {
            ++class_pens, ++k;
        }
    }
    figure("hzvu.segments", static_cast<double>(draws));
    EXPECT_GT(draws, 2u * static_cast<std::size_t>(read_project().NCOL));
    EXPECT_GT(class_pens, 0u);
}

// SRFPRO profiles T200 on the three east-west sections (a surface project
// names its outputs SEAMPRO): three plots, and every point of each profile
// lies on the grid's bilinear surface at its place on the section line, held
// to the section's window, within the plot file's number rounding.
TEST_F(ExampleFamily, TopographyIsProfiledOnTheThreeSections) {
    expect_completed("surface/srfpro", "SEAMPRO.PLT");
    fs::current_path("surface");
    EXPECT_TRUE(fs::exists("SEAMPRO.png"));
    const store::Project p = read_project();
    const std::vector<float> t200 = support::read_model("T200", p.NCOL);
    const auto cell = [&](int c, int r) {
        c = std::clamp(c, 1, p.NCOL), r = std::clamp(r, 1, p.NROW);
        return static_cast<double>(t200[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(p.NCOL) +
                                        static_cast<std::size_t>(c - 1)]);
    };
    const double cw = p.col_size, rh = p.row_size;
    const auto cmds = support::plot_commands(support::read_lines("SEAMPRO.PLT"));
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back().code, 9);
    EXPECT_EQ(support::only_code(cmds, 7).size(), 2u);
    int sections = 0;
    std::size_t points = 0;
    double worst = 0, north = 0, zbot = 0, ztop = 0, base = 0;
    bool topo = false;
    for (const support::PlotCommand& c : cmds) {
        if (c.code == 39) {
            ++sections;
            double e1, z1, e2, n2;
            ASSERT_EQ(std::sscanf(c.ops[0].c_str(), "%lf,%lf,%lf,%lf,%lf,%lf", &e1, &north, &z1, &e2, &n2, &ztop), 6);
            zbot = p.origin_elev;  // the sections' window starts at the model's base
            base = zbot - z1;
        }
        if (c.code == 6) topo = c.ops[0] == "3";
        if (c.code == 40) topo = false;
        if (!topo || (c.code != 1 && c.code != 3)) continue;
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(c.ops[0].c_str(), "%lf,%lf", &x, &y), 2);
        const double ly = north - p.origin_north;
        const int col = static_cast<int>(std::floor(x / cw + 0.5)), row = static_cast<int>(std::floor(ly / rh + 0.5));
        const double tx = std::clamp(x / cw + 0.5 - col, 0.0, 1.0), ty = std::clamp(ly / rh + 0.5 - row, 0.0, 1.0);
        const double lo = cell(col, row) + (cell(col + 1, row) - cell(col, row)) * tx;
        const double hi = cell(col, row + 1) + (cell(col + 1, row + 1) - cell(col, row + 1)) * tx;
        const double z = std::clamp(p.origin_elev + lo + (hi - lo) * ty, zbot, ztop);
        worst = std::max(worst, std::fabs(zbot + (y - base) - z));
        ++points;
    }
    figure("srfpro.worst_height_difference", worst);
    EXPECT_EQ(sections, 3);
    EXPECT_GT(points, 3u * 10000u);
    EXPECT_LT(worst, 0.01);
}

// LNPLAN draws TOPO.CNT level by level: one plot per level of LNPLAN.ANS
// (the levels the topography crosses), and on each exactly the contours of
// TOPO.CNT at the level's middle (pen 3), 5 m above it (pen 4) and 5 m
// below it (pen 2), each with a level, a pen and a line.
TEST_F(ExampleFamily, ContoursAreDrawnLevelByLevel) {
    expect_completed("surface/lnplan", "LNPLAN.PLT");
    fs::current_path("surface");
    EXPECT_TRUE(fs::exists("LNPLAN.png"));
    const store::Project p = read_project();
    store::PolylineSet set;
    fortio::TextFile cnt("TOPO.CNT", fortio::Status::Old);
    ASSERT_EQ(store::read_polylines(cnt, "TOPO.CNT", set).end, store::PolylineEnd::End);
    const auto cmds = support::plot_commands(support::read_lines("LNPLAN.PLT"));
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back().code, 9);
    // Per plot: the level's middle, then per contour drawn its elevation and pen.
    struct Plot {
        double middle = 0;
        std::multiset<std::pair<double, int>> drawn;
    };
    std::vector<Plot> plots(1);
    bool started = false, after_corner = false, moved = false;
    double level = 0;
    int pen = 0;
    const auto close_line = [&] {
        if (moved) plots.back().drawn.insert({level, pen});
        moved = false;
    };
    for (const support::PlotCommand& c : cmds) {
        if (c.code == 7) plots.emplace_back(), started = after_corner = false;
        if (c.code == 41 && !started) plots.back().middle = std::stod(c.ops.at(0)), started = true;
        if (c.code == 39) after_corner = true;
        if (!after_corner) continue;
        if (c.code == 41 || c.code == 40) close_line();
        if (c.code == 40) after_corner = false;
        if (c.code == 41) level = std::stod(c.ops.at(0));
        if (c.code == 6) pen = std::stoi(c.ops.at(0));
        if (c.code == 1 || c.code == 3) moved = true;
    }
    const frame::AnswerRecord ans = support::read_answer_record("LNPLAN.ANS", lnplan::lnplan_answers(), 1);
    ASSERT_EQ(plots.size(), static_cast<std::size_t>(ans.get_int("MAXLEV") - ans.get_int("MINLEV") + 1));
    std::size_t lines = 0;
    for (const Plot& plot : plots) {
        std::multiset<std::pair<double, int>> want;
        for (const store::PolygonHeader& h : set.headers) {
            const double e = h.first;
            if (std::fabs(e - plot.middle) <= 0.5) want.insert({e, 3});
            else if (std::fabs(e - (plot.middle + 5)) <= 0.5) want.insert({e, 4});
            else if (std::fabs(e - (plot.middle - 5)) <= 0.5) want.insert({e, 2});
        }
        EXPECT_EQ(plot.drawn, want) << "level middle " << plot.middle;
        lines += plot.drawn.size();
    }
    // Level after level, each on a level's middle.
    for (std::size_t k = 0; k < plots.size(); ++k) {
        const double above = plots[k].middle - p.origin_elev - 0.5 * p.lev_size;
        EXPECT_NEAR(std::remainder(above, p.lev_size), 0.0, 1e-3) << k;
        if (k > 0) {
            EXPECT_NEAR(plots[k].middle - plots[k - 1].middle, p.lev_size, 1e-3) << k;
        }
    }
    EXPECT_GT(lines, 0u);
    figure("lnplan.plots", static_cast<double>(plots.size()));
    figure("lnplan.lines", static_cast<double>(lines));
}

// DRAPEVU drapes TOPO.CNT over T200: the plot reads back with one move per
// contour point, each contour starting with the pen up, then the grid box
// (its skirt and the edges of the first and last column and row) and the
// framing rectangle.
TEST_F(ExampleFamily, ContoursAreDrapedOverTheTopography) {
    expect_completed("surface/drapevu", "DRAPEVU.PLT");
    fs::current_path("surface");
    EXPECT_TRUE(fs::exists("DRAPEVU.png"));
    const store::Project p = read_project();
    store::PolylineSet set;
    fortio::TextFile cnt("TOPO.CNT", fortio::Status::Old);
    ASSERT_EQ(store::read_polylines(cnt, "TOPO.CNT", set).end, store::PolylineEnd::End);
    const auto cmds = support::plot_commands(support::read_lines("DRAPEVU.PLT"));
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back().code, 9);
    std::vector<int> codes;
    for (const support::PlotCommand& c : cmds) {
        if (c.code == 10) break;
        if (c.code >= 1 && c.code <= 3) codes.push_back(c.code);
    }
    std::size_t points = 0;
    std::vector<std::size_t> starts;
    for (const store::PolygonHeader& h : set.headers) starts.push_back(points), points += static_cast<std::size_t>(h.points);
    const std::size_t box = 7 + 2 * static_cast<std::size_t>(p.NCOL + p.NROW);
    ASSERT_EQ(codes.size(), points + box + 5);
    for (std::size_t k = 0; k < starts.size(); ++k) EXPECT_EQ(codes[starts[k]], 3) << "contour " << k;
    const std::vector<int> skirt(codes.begin() + static_cast<std::ptrdiff_t>(points),
                                 codes.begin() + static_cast<std::ptrdiff_t>(points + 7));
    EXPECT_EQ(skirt, (std::vector<int>{3, 1, 2, 2, 3, 1, 2}));
    const std::vector<int> rectangle(codes.end() - 5, codes.end());
    EXPECT_EQ(rectangle, (std::vector<int>{3, 1, 2, 2, 2}));
    const auto drawn = std::count_if(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(points),
                                     [](int c) { return c != 3; });
    EXPECT_GT(drawn, static_cast<std::ptrdiff_t>(points / 2));
    figure("drapevu.points", static_cast<double>(points));
}

// SPLVL's dump of three nested benches over T200 (DUMP.CNT), stored as pit
// 1: outside the lowest bench T201 is T200; inside, every cell is raised
// to the top of the highest bench over it where the ground lies lower; the
// report's total is the sum over the cells of the fill above the lowest
// toe, and the pit list holds the dump under its title.
TEST_F(ExampleFamily, WasteDumpIsMeasuredAndStoredAsAPit) {
    expect_completed("surface/splvl", "SPLVL.PRN");
    fs::current_path("surface");
    const store::Project p = read_project();
    const auto t200 = support::read_model("T200", p.NCOL), t201 = support::read_model("T201", p.NCOL);
    ASSERT_EQ(t201.size(), t200.size());
    store::PolylineSet set;
    {
        fortio::TextFile cnt("DUMP.CNT", fortio::Status::Old);
        ASSERT_EQ(store::read_polylines(cnt, "DUMP.CNT", set).end, store::PolylineEnd::End);
    }
    ASSERT_EQ(set.size(), 3u);
    const auto inside = [&](std::size_t k, int c, int r) {
        const double x = p.origin_east + (c - 0.5) * p.col_size, y = p.origin_north + (r - 0.5) * p.row_size;
        const auto [xlo, xhi] = std::minmax_element(set.xs(k).begin(), set.xs(k).end());
        const auto [ylo, yhi] = std::minmax_element(set.ys(k).begin(), set.ys(k).end());
        return x > *xlo && x < *xhi && y > *ylo && y < *yhi;
    };
    const double toe = p.origin_elev + p.lev_size * std::floor((set.headers[0].first - p.origin_elev) / p.lev_size);
    double fill = 0;
    std::size_t raised = 0;
    for (int r = 1; r <= p.NROW; ++r)
        for (int c = 1; c <= p.NCOL; ++c) {
            const std::size_t i = static_cast<std::size_t>((r - 1) * p.NCOL + (c - 1));
            const double ground = t200[i] + p.origin_elev;
            int top = -1;
            for (std::size_t k = 0; k < set.size(); ++k)
                if (inside(k, c, r)) top = static_cast<int>(k);
            const double want = top < 0 ? ground : std::max(ground, toe + p.lev_size * (top + 1));
            EXPECT_NEAR(t201[i] + p.origin_elev, want, 1e-3) << c << "," << r;
            if (top >= 0 && ground < toe + p.lev_size * (top + 1))
                fill += toe + p.lev_size * (top + 1) - std::max(ground, toe), ++raised;
        }
    EXPECT_GT(raised, 10u);
    const double volume = fill * p.col_size * p.row_size / 1000;
    const std::vector<std::string> lines = support::read_lines("SPLVL.PRN");
    const auto total = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(" TOTAL VOLUME IS "); });
    ASSERT_NE(total, lines.end());
    EXPECT_NEAR(std::stod(total->substr(17, 12)), volume, 1e-3 * volume) << *total;
    EXPECT_EQ(total->substr(30, 11), "K-Cu-Meters");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(" POLYGON # "); }), 3);
    EXPECT_EQ(fortio::read_all_text("DUMP.PRN"), fortio::read_all_text("SPLVL.PRN"));
    store::PitEntry e;
    store::CONEGET(1, e, 9);
    EXPECT_EQ(e.start, 1);
    EXPECT_EQ(fortio::rtrim(e.title), "Porphyry copper example: waste dump of three benches");
    figure("splvl.volume_kcum", volume);
}

// EDGPT puts every point of ISOWR's contours (TOPO.CNT, all of code 0, all
// inside the grid) on T200: one line per point in file order with the
// point's coordinates, and an elevation near the contour's level (the
// contours follow the triangulated cells, EDGPT's elevations the bilinear
// surface between the cell centres).
TEST_F(ExampleFamily, ContourPointsArePutOnTheTopography) {
    expect_completed("surface/edgpt", "TOPO.XYZ");
    fs::current_path("surface");
    store::PolylineSet set;
    {
        fortio::TextFile cnt("TOPO.CNT", fortio::Status::Old);
        ASSERT_EQ(store::read_polylines(cnt, "TOPO.CNT", set).end, store::PolylineEnd::End);
    }
    const std::vector<std::string> lines = support::read_lines("TOPO.XYZ");
    ASSERT_EQ(lines.size(), set.x.size());
    double worst = 0;
    std::size_t n = 0;
    for (std::size_t k = 0; k < set.size(); ++k)
        for (std::size_t i = 0; i < set.count(k); ++i, ++n) {
            const std::string& l = lines[n];
            ASSERT_EQ(l.size(), 30u) << l;
            EXPECT_EQ(l.substr(0, 20), fortio::fmt_f(set.xs(k)[i], 10, 2) + fortio::fmt_f(set.ys(k)[i], 10, 2)) << n;
            const double dz = std::fabs(std::stod(l.substr(20)) - set.headers[k].first);
            EXPECT_LT(dz, 2.5) << l;  // half the contour interval
            worst = std::max(worst, dz);
        }
    figure("edgpt.points", static_cast<double>(n));
    figure("edgpt.worst_dz", worst);
}

// ISOWR's contours of T200 every 5 m (TOPO.CNT) read back whole: every
// line lies on a multiple of the interval inside the surface's range, every
// such level has a line, and every point of a line lies at its level on the
// surface as the tracing sees it (each cell four triangles meeting at the
// mean of its corners), within the file's millimetre rounding.
TEST_F(ExampleFamily, TopographyContoursLieOnTheSurfaceAtTheirLevels) {
    expect_completed("surface/isowr", "TOPO.CNT");
    fs::current_path("surface");
    const store::Project p = read_project();
    const auto t200 = support::read_model("T200", p.NCOL);
    std::vector<float> z(t200.size());
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = static_cast<float>(t200[i] + p.origin_elev);
    const auto [low, high] = std::minmax_element(z.begin(), z.end());
    const double step = 5;
    std::set<long> want;
    for (long k = static_cast<long>(std::ceil((*low - p.origin_elev) / step)); (k * step + p.origin_elev) < *high; ++k)
        if (k * step + p.origin_elev > *low) want.insert(k);
    ASSERT_FALSE(want.empty()) << *low << " to " << *high;

    fortio::TextFile file("TOPO.CNT", fortio::Status::Old);
    store::PolylineSet set;
    const store::PolylineLoad got = store::read_polylines(file, "TOPO.CNT", set);
    ASSERT_EQ(got.end, store::PolylineEnd::End) << got.where();
    ASSERT_GT(set.size(), 0u);

    // The surface at local (x, y): the cell of the nodes around it, and the
    // triangle of that cell that holds the point.
    const double w = p.col_size, h = p.row_size;
    const auto node = [&](int c, int r) {
        return static_cast<double>(z[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(p.NCOL) +
                                     static_cast<std::size_t>(c - 1)]);
    };
    const auto surface = [&](double x, double y) {
        const int i = std::clamp(static_cast<int>(std::floor(x / w - 0.5)) + 1, 1, p.NCOL - 1);
        const int j = std::clamp(static_cast<int>(std::floor(y / h - 0.5)) + 1, 1, p.NROW - 1);
        const double u = x / w - 0.5 - (i - 1), v = y / h - 0.5 - (j - 1);
        const double c1 = node(i, j), c2 = node(i, j + 1), c3 = node(i + 1, j + 1), c4 = node(i + 1, j);
        const double mid = 0.25 * (c1 + c2 + c3 + c4);
        // Below, right of, above or left of both diagonals.
        if (v <= u && v <= 1 - u) return c1 + (c4 - c1) * u + (2 * mid - c1 - c4) * v;
        if (v >= u && v >= 1 - u) return c2 + (c3 - c2) * u + (2 * mid - c2 - c3) * (1 - v);
        if (u >= v) return c4 + (c3 - c4) * v + (2 * mid - c3 - c4) * (1 - u);
        return c1 + (c2 - c1) * v + (2 * mid - c1 - c2) * u;
    };

    std::set<long> levels;
    double worst = 0;
    std::size_t points = 0;
    for (std::size_t l = 0; l < set.size(); ++l) {
        const store::PolygonHeader& head = set.headers[l];
        const long k = std::lround((head.first - p.origin_elev) / step);
        ASSERT_EQ(head.first, static_cast<float>(k * step + p.origin_elev)) << "line " << l + 1;
        EXPECT_TRUE(want.count(k)) << head.first;
        EXPECT_EQ(head.second, 0);
        EXPECT_EQ(head.code, 0);
        EXPECT_GE(set.count(l), 2u) << "line " << l + 1;
        levels.insert(k);
        for (std::size_t n = 0; n < set.count(l); ++n) {
            const double x = set.xs(l)[n] - p.origin_east, y = set.ys(l)[n] - p.origin_north;
            ASSERT_GE(x, 0.5 * w - 1e-3);
            ASSERT_LE(x, (p.NCOL - 0.5) * w + 1e-3);
            ASSERT_GE(y, 0.5 * h - 1e-3);
            ASSERT_LE(y, (p.NROW - 0.5) * h + 1e-3);
            worst = std::max(worst, std::fabs(surface(x, y) - head.first));
            ++points;
        }
    }
    EXPECT_EQ(levels, want);
    figure("isowr.lines", static_cast<double>(set.size()));
    figure("isowr.points", static_cast<double>(points));
    figure("isowr.worst_elevation_error", worst);
    EXPECT_LT(worst, 0.01);
}

// RELOCT brings the surface project's T200 into the grade project
// unchanged: same grid, origin and elevation.
TEST_F(ExampleFamily, TopographyIsCopiedIntoTheGradeProject) {
    expect_completed("grade/reloct", "RELOCT.PRN");
    EXPECT_EQ(fortio::read_all_bytes("T200"), fortio::read_all_bytes("surface/T200"));
}

// --------------------------------------------------------------- rock project

// A logged interval of a hole (ROCKLOG.CSV or LTLIST's listing).
struct RockInterval {
    std::string hole;
    double from = 0, to = 0;
    int code = 0;
    bool operator==(const RockInterval&) const = default;
};

// Hole blocks of a rock interval file: a name line (quotes dropped), then
// "from,to,code" lines, then a line with "*"; "!" lines are comments.
std::vector<RockInterval> read_rock_intervals(const std::string& file) {
    std::vector<RockInterval> out;
    std::string hole;
    for (std::string l : support::read_lines(file)) {
        while (!l.empty() && l.back() == ' ') l.pop_back();
        if (l.empty() || l[0] == '!') continue;
        if (l.find('*') != std::string::npos) {
            hole.clear();
            continue;
        }
        if (hole.empty()) {
            hole = l.front() == '"' ? l.substr(1, l.size() - 2) : l;
            continue;
        }
        RockInterval r{hole};
        if (std::sscanf(l.c_str(), "%lf,%lf,%d", &r.from, &r.to, &r.code) == 3) out.push_back(r);
    }
    return out;
}

// The rock code of a block by the generator (TRUEGRADE.CSV of the grade
// project), in file order.
std::vector<float> true_rock(const store::Project& p, const std::string& csv) {
    std::vector<float> rock(static_cast<std::size_t>(p.NCOL) * p.NROW * p.NLEV, -1);
    for (const auto& b : read_true_grades(csv)) rock.at(block_index(p, b.col, b.row, b.lev)) = static_cast<float>(b.rock);
    return rock;
}

class ExampleRock : public ExampleFamily {
protected:
    void SetUp() override {
        ExampleFamily::SetUp();
        fs::current_path("rock");
    }
};

// HOLITH stores the logged codes: every sample takes the code of the
// logged interval that holds it; LTLIST lists them back as they were logged.
TEST_F(ExampleRock, LoggedRockIntervalsAreStoredAndListedBack) {
    expect_completed("rock/holith", "HOLITH.PRN");
    expect_completed("rock/ltlist", "ROCKLIST.CSV");
    const auto logged = read_rock_intervals("ROCKLOG.CSV");
    std::map<std::string, std::vector<RockInterval>> by_hole;
    for (const auto& r : logged) by_hole[r.hole].push_back(r);
    long samples = 0;
    for (const Hole& h : read_holes(false)) {
        const std::string name(fortio::rtrim(h.header.name));
        const auto& ivs = by_hole[name];
        ASSERT_FALSE(ivs.empty()) << name;
        for (const Interval& iv : h.intervals) {
            const double mid = (iv.from + iv.to) / 2;
            const auto at = std::find_if(ivs.begin(), ivs.end(), [&](const auto& r) { return r.from <= mid && mid < r.to; });
            ASSERT_NE(at, ivs.end()) << name << " " << mid;
            EXPECT_EQ(iv.rock, static_cast<float>(at->code)) << name << " " << mid;
            ++samples;
        }
    }
    figure("holith.samples_coded", static_cast<double>(samples));
    const auto listed = read_rock_intervals("ROCKLIST.CSV");
    figure("ltlist.intervals", static_cast<double>(listed.size()));
    EXPECT_EQ(listed, logged);
}

// The three rock models against the generator's rock codes: from the
// nearest samples (R200, all four codes), from the plan and from the
// section polygons of the stock (G101, G102: stock or not).
TEST_F(ExampleRock, RockModelsAgreeWithTheDepositsRock) {
    expect_completed("rock/nrlith", "R200");
    expect_completed("rock/pllith", "G101");
    expect_completed("rock/panlth", "G102");
    const store::Project p = read_project();
    const auto truth = true_rock(p, "../TRUEGRADE.CSV");
    const auto agreement = [&](const std::string& file, bool stock_only) {
        const auto m = support::read_model(file, p.NCOL);
        EXPECT_EQ(m.size(), truth.size()) << file;
        long same = 0, n = 0;
        for (std::size_t i = 0; i < std::min(m.size(), truth.size()); ++i) {
            if (stock_only && truth[i] == 0) continue;
            ++n;
            same += stock_only ? (m[i] == 3) == (truth[i] == 3) : m[i] == truth[i];
        }
        return static_cast<double>(same) / static_cast<double>(n);
    };
    const double nearest = agreement("R200", false), plan = agreement("G101", true), section = agreement("G102", true);
    figure("nrlith.agreement", nearest);
    figure("pllith.stock_agreement", plan);
    figure("panlth.stock_agreement", section);
    figure("pllith.agreement", agreement("G101", false));
    figure("panlth.agreement", agreement("G102", false));
    EXPECT_GT(nearest, 0.85);
    EXPECT_GT(plan, 0.95);
    EXPECT_GT(section, 0.9);
}

// After CLPLITH the rock model fits the topography: air exactly in the
// blocks whose bottom is not below T200.
TEST_F(ExampleRock, RockModelFitsTheTopography) {
    expect_completed("rock/clplith", "R200");
    const store::Project p = read_project();
    const auto r200 = support::read_model("R200", p.NCOL), t200 = support::read_model("T200", p.NCOL);
    long air = 0;
    for (int l = 1; l <= p.NLEV; ++l)
        for (int r = 1; r <= p.NROW; ++r)
            for (int c = 1; c <= p.NCOL; ++c) {
                const float topo = t200.at(static_cast<std::size_t>(r - 1) * p.NCOL + static_cast<std::size_t>(c - 1));
                const float code = r200.at(block_index(p, c, r, l));
                EXPECT_EQ(code == 0, (l - 1) * p.lev_size >= topo) << c << "," << r << "," << l;
                air += code == 0;
            }
    figure("clplith.air_blocks", static_cast<double>(air));
}

double polygon_area(const std::vector<std::array<double, 2>>& ring) {
    double a = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& p = ring[i];
        const auto& q = ring[(i + 1) % ring.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(a) / 2;
}

// Plan polygons by their level's lower elevation: "z1 z2 code n" headers,
// n point lines of east and north (comma or blank between).
std::map<long, std::vector<std::array<double, 2>>> read_plan_polygons(const std::string& file, std::set<int>& codes) {
    std::map<long, std::vector<std::array<double, 2>>> out;
    const auto lines = support::read_lines(file);
    for (std::size_t i = 0; i < lines.size();) {
        double z1 = 0, z2 = 0, code = 0;
        long n = 0;
        if (std::sscanf(lines[i].c_str(), "%lf %lf %lf %ld", &z1, &z2, &code, &n) != 4) break;
        codes.insert(static_cast<int>(code));
        auto& ring = out[std::lround(std::min(z1, z2))];
        for (long k = 1; k <= n && i + static_cast<std::size_t>(k) < lines.size(); ++k) {
            std::string l = lines[i + static_cast<std::size_t>(k)];
            std::replace(l.begin(), l.end(), ',', ' ');
            double e = 0, north = 0;
            std::sscanf(l.c_str(), "%lf %lf", &e, &north);
            ring.push_back({e, north});
        }
        i += static_cast<std::size_t>(n) + 1;
    }
    return out;
}

// TINLOOP cuts the stock's triangle file level by level into outlines
// that enclose the area of the digitized plan polygons of those levels.
TEST_F(ExampleRock, TriangleFileLoopsMatchThePlanPolygons) {
    expect_completed("rock/tinloop", "TINLOOP.RKP");
    std::set<int> codes, plan_codes;
    const auto loops = read_plan_polygons("TINLOOP.RKP", codes);
    const auto plan = read_plan_polygons("POLY.RKP", plan_codes);
    EXPECT_EQ(codes, std::set<int>{3});
    ASSERT_FALSE(plan.empty());
    double worst = 0;
    for (const auto& [z, ring] : plan) {
        const auto loop = loops.find(z);
        ASSERT_NE(loop, loops.end()) << "no outline at elevation " << z;
        const double ratio = polygon_area(loop->second) / polygon_area(ring);
        worst = std::max(worst, std::fabs(ratio - 1));
    }
    figure("tinloop.levels", static_cast<double>(loops.size()));
    figure("tinloop.worst_area_difference", worst);
    EXPECT_LT(worst, 0.05);
}

// TINCUT draws the three sections of SCOORD.ANS, a picture each.
TEST_F(ExampleRock, SectionPlotsShowTheThreeSections) {
    expect_completed("rock/tincut", "TINCUT.PLT");
    for (const char* png : {"TINCUT.png", "TINCUT-2.png", "TINCUT-3.png"}) EXPECT_TRUE(fs::exists(png)) << png;
    EXPECT_FALSE(fs::exists("TINCUT-4.png"));
}

// HOLMRK gives every sample the code of the R200 block that holds its
// centre; ARAMRK the stock's code inside the plan polygons, host outside,
// which agrees with the logged codes of the host and stock samples.
TEST_F(ExampleRock, BackMarkedCodesFollowTheModelAndThePolygons) {
    expect_completed("rock/holmrk", "HOLMRK.PRN");
    expect_completed("rock/aramrk", "ARAMRK.PRN");
    const store::Project p = read_project();
    const auto r200 = support::read_model("R200", p.NCOL);
    long marked = 0, inside = 0, same = 0, compared = 0;
    for (const Hole& h : read_holes(false))
        for (const Interval& iv : h.intervals) {
            ASSERT_EQ(iv.values.size(), 3u);
            const int c = static_cast<int>(std::floor(iv.x / p.col_size)) + 1;
            const int r = static_cast<int>(std::floor(iv.y / p.row_size)) + 1;
            const int l = static_cast<int>(std::floor(iv.z / p.lev_size)) + 1;
            if (c >= 1 && c <= p.NCOL && r >= 1 && r <= p.NROW && l >= 1 && l <= p.NLEV) {
                EXPECT_EQ(iv.values[1], r200.at(block_index(p, c, r, l))) << iv.from;
                ++marked;
            }
            const float poly = iv.values[2];
            EXPECT_TRUE(poly == 2 || poly == 3) << poly;
            inside += poly == 3;
            if (iv.rock == 2 || iv.rock == 3) {
                ++compared;
                same += poly == iv.rock;
            }
        }
    figure("holmrk.samples_marked", static_cast<double>(marked));
    figure("aramrk.samples_in_stock_polygons", static_cast<double>(inside));
    figure("aramrk.agreement_with_logged", static_cast<double>(same) / static_cast<double>(compared));
    EXPECT_GT(inside, 0);
    EXPECT_GT(static_cast<double>(same) / static_cast<double>(compared), 0.95);
}

// -------------------------------------------------------------- grade project

// Leaving each composite out, its kriged estimate misses it by nothing on
// average, and the errors vary less than the data: the neighbours predict.
TEST_F(ExampleFamily, CrossValidationErrorsAreCentredAndSmallerThanTheData) {
    expect_completed("grade/nbrpts", "NBRPTS.PRN");
    expect_completed("grade/xvald", "XVALD.PRN");
    std::vector<double> values, errors;
    for (const std::string& l : support::read_lines("XVALD.PTS")) {
        std::istringstream in(l);
        double value = 0, est = 0;
        in >> value >> est;
        values.push_back(value);
        errors.push_back(est - value);
    }
    const auto data = moments(read_drillholes());
    ASSERT_GT(values.size(), static_cast<std::size_t>(data.n) * 9 / 10);  // nearly every composite estimated
    const Moments e = moments(errors), v = moments(values);
    figure("xvald.points", static_cast<double>(e.n));
    figure("xvald.error_mean", e.mean);
    figure("xvald.error_variance", e.variance);
    figure("xvald.data_variance", v.variance);
    EXPECT_LT(std::fabs(e.mean), 0.05 * std::sqrt(v.variance));
    EXPECT_LT(e.variance, 0.5 * v.variance);
}

// Confidence codes follow the drilling: a proven block lies nearer its
// nearest composite than a probable one, which lies nearer than a possible
// one; every code is 0 to 3.
TEST_F(ExampleFamily, ConfidenceCodesGrowWithTheDistanceToTheDrilling) {
    expect_completed("grade/prvcod", "PRVCOD.PRN");
    const store::Project p = read_project();
    const auto codes = support::read_model("G102", p.NCOL);
    const auto pts = read_drillholes();
    std::vector<double> sum(4, 0), n(4, 0);
    for (int l = 1; l <= p.NLEV; ++l)
        for (int r = 1; r <= p.NROW; ++r)
            for (int c = 1; c <= p.NCOL; ++c) {
                const float code = codes.at(block_index(p, c, r, l));
                ASSERT_TRUE(code == 0 || code == 1 || code == 2 || code == 3) << code;
                const double x = (c - 0.5) * p.col_size, y = (r - 0.5) * p.row_size, z = (l - 0.5) * p.lev_size;
                double best = 1e30;
                for (const auto& d : pts) best = std::min(best, std::hypot(d.x - x, d.y - y, d.z - z));
                sum[static_cast<std::size_t>(code)] += best;
                ++n[static_cast<std::size_t>(code)];
            }
    for (int k = 1; k <= 3; ++k) {
        ASSERT_GT(n[static_cast<std::size_t>(k)], 0) << "no block of class " << k;
        sum[static_cast<std::size_t>(k)] /= n[static_cast<std::size_t>(k)];
        figure("prvcod.class" + std::to_string(k) + ".blocks", n[static_cast<std::size_t>(k)]);
        figure("prvcod.class" + std::to_string(k) + ".mean_distance", sum[static_cast<std::size_t>(k)]);
    }
    EXPECT_LT(sum[1], sum[2]);
    EXPECT_LT(sum[2], sum[3]);
}

// TXDUMP then TXLOD gives the model back: CU to the 4 decimals written (half
// a unit of the last one), the rock codes byte for byte.
TEST_F(ExampleFamily, TextExportAndImportGiveTheModelBack) {
    expect_completed("grade/txdump", "TXDUMP.PRN");
    expect_completed("grade/txlod", "TXLOD.PRN");
    const store::Project p = read_project();
    const auto g101 = support::read_model("G101", p.NCOL), g103 = support::read_model("G103", p.NCOL);
    const auto r200 = support::read_model("R200", p.NCOL);
    ASSERT_EQ(g101.size(), g103.size());
    const auto lines = support::read_lines("MODEL.CSV");
    ASSERT_EQ(lines.size(), g101.size() + 1);
    EXPECT_EQ(lines[0], "Column,Row,Level,CU_1,RockCode");
    double worst = 0;
    long estimated = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        int c = 0, r = 0, l = 0;
        float cu = 0, rock = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d.,%d.,%d.,%f,%f", &c, &r, &l, &cu, &rock), 5) << lines[i];
        const std::size_t k = block_index(p, c, r, l);
        EXPECT_EQ(rock, r200.at(k)) << lines[i];
        if (g101[k] == store::kMissing) {
            EXPECT_EQ(g103[k], store::kMissing) << lines[i];
            continue;
        }
        ++estimated;
        worst = std::max(worst, static_cast<double>(std::fabs(g103[k] - g101[k])));
    }
    figure("txlod.estimated_blocks", static_cast<double>(estimated));
    figure("txlod.worst_cu_difference", worst);
    EXPECT_GT(estimated, 5000);
    // Half a unit of the 4th decimal, and the rounding of a 4-byte CU below 4.
    EXPECT_LE(worst, 0.5e-4 + 4 * std::numeric_limits<float>::epsilon());
    // The rock model read back holds the generator's codes, byte for byte.
    const auto truth = read_true_grades();
    ASSERT_EQ(truth.size(), r200.size());
    for (const auto& b : truth) ASSERT_EQ(r200[block_index(p, b.col, b.row, b.lev)], static_cast<float>(b.rock));
}

// HULDXF's drawing of the stock above the cut-off (HULDXF.TPL: rock 3 in
// R200, G101 from 0.4 %): the face file holds each face between a selected
// block and an unselected one or the grid's edge once, turned away from the
// selected block, and no other; the DXF file reads back through the strict
// reader with one 3DFACE on the layer CU_STOCK for each, enclosing the
// selected blocks' volume.
TEST_F(ExampleFamily, BlockFacesOutlineTheStockAboveTheCutoff) {
    expect_completed("grade/huldxf", "CUSTOCK.DXF");
    const store::Project p = read_project();
    const auto g101 = support::read_model("G101", p.NCOL), r200 = support::read_model("R200", p.NCOL);
    auto selected = [&](int c, int r, int l) {
        if (c < 1 || c > p.NCOL || r < 1 || r > p.NROW || l < 1 || l > p.NLEV) return false;
        const std::size_t k = block_index(p, c, r, l);
        return std::fabs(r200[k]) == 3.0f && g101[k] >= 0.4f && g101[k] < 100.0f;
    };
    // A face: side (1 x, 2 y, 3 z), boundary index on its axis, the cells
    // on the other two, and whether the selected block is on the high side.
    using Face = std::array<int, 5>;
    std::set<Face> want;
    long blocks = 0;
    for (int l = 1; l <= p.NLEV; ++l)
        for (int r = 1; r <= p.NROW; ++r)
            for (int c = 1; c <= p.NCOL; ++c) {
                if (!selected(c, r, l)) continue;
                ++blocks;
                if (!selected(c - 1, r, l)) want.insert({1, c - 1, r, l, 1});
                if (!selected(c + 1, r, l)) want.insert({1, c, r, l, 0});
                if (!selected(c, r - 1, l)) want.insert({2, r - 1, c, l, 1});
                if (!selected(c, r + 1, l)) want.insert({2, r, c, l, 0});
                if (!selected(c, r, l - 1)) want.insert({3, l - 1, c, r, 1});
                if (!selected(c, r, l + 1)) want.insert({3, l, c, r, 0});
            }
    const std::vector<std::byte> dat = fortio::read_all_bytes("CUSTOCK.DAT");
    ASSERT_GE(dat.size(), 12u);
    ASSERT_EQ((dat.size() - 12) % 56, 0u);
    const double size[3] = {p.col_size, p.row_size, p.lev_size};
    std::set<Face> got;
    for (std::size_t at = 16; at + 52 <= dat.size(); at += 56) {
        double q[4][3];
        for (int k = 0; k < 12; ++k) q[k / 3][k % 3] = fortio::get_f32(dat, at + 4 * static_cast<std::size_t>(k));
        int axis = 0;
        for (int a = 0; a < 3; ++a)
            if (q[0][a] == q[1][a] && q[0][a] == q[2][a] && q[0][a] == q[3][a]) axis = a;
        const double u[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
        const double v[3] = {q[2][0] - q[1][0], q[2][1] - q[1][1], q[2][2] - q[1][2]};
        const double normal = u[(axis + 1) % 3] * v[(axis + 2) % 3] - u[(axis + 2) % 3] * v[(axis + 1) % 3];
        Face f{axis + 1, static_cast<int>(std::lround(q[0][axis] / size[axis])), 0, 0, normal < 0 ? 1 : 0};
        int slot = 2;
        for (int a = 0; a < 3; ++a)
            if (a != axis)
                f[static_cast<std::size_t>(slot++)] = static_cast<int>(
                    std::lround(std::min({q[0][a], q[1][a], q[2][a], q[3][a]}) / size[a])) + 1;
        EXPECT_TRUE(got.insert(f).second) << "a face written twice";
    }
    figure("huldxf.selected_blocks", static_cast<double>(blocks));
    figure("huldxf.faces", static_cast<double>(got.size()));
    EXPECT_GT(blocks, 20);
    EXPECT_EQ(got.size(), (dat.size() - 12) / 56);
    EXPECT_TRUE(got == want) << got.size() << " faces written, " << want.size() << " between selected and others";

    const std::string reader = std::string(STRATIVA_SOURCE_DIR) + "/tests/huldxf/readback.py";
    auto num = [](double x) {
        char b[64];
        std::snprintf(b, sizeof b, "%.17g", x);
        return std::string(b);
    };
    const auto rb = support::run_process("/usr/bin/python3",
                                         {"-I", reader, "CUSTOCK.DXF", num(p.origin_east), num(p.origin_north),
                                          num(p.origin_elev)},
                                         family_);
    if (rb.err.find("No module named 'ezdxf'") != std::string::npos) {
        std::printf("  no ezdxf under /usr/bin/python3: CUSTOCK.DXF not read back\n");
        return;
    }
    ASSERT_EQ(rb.status, 0) << rb.out << rb.err;
    std::istringstream in(rb.out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "entities " + std::to_string(want.size()));
    std::size_t faces = 0;
    double volume = 0;
    while (std::getline(in, line)) {
        if (line.rfind("face [CU_STOCK] ", 0) == 0)
            ++faces;
        else if (line.rfind("volume ", 0) == 0)
            volume = std::stod(line.substr(7));
        else
            ADD_FAILURE() << line;
    }
    EXPECT_EQ(faces, want.size());
    const double block = size[0] * size[1] * size[2];
    EXPECT_NEAR(volume, static_cast<double>(blocks) * block, 1e-6 * static_cast<double>(blocks) * block);
}

// TALYCD's counts are those of the rock model.
TEST_F(ExampleFamily, RockTalliesAreTheCountsOfTheModel) {
    expect_completed("grade/talycd", "TALYCD.PRN");
    const store::Project p = read_project();
    std::map<int, long> counted;
    for (float v : support::read_model("R200", p.NCOL)) ++counted[static_cast<int>(v)];
    std::map<int, long> tallied;
    long total = 0;
    bool table = false;
    for (const std::string& l : support::read_lines("TALYCD.PRN")) {
        std::istringstream in(l);
        std::string first;
        in >> first;
        if (first == "CODE") table = true;
        if (!table) continue;
        if (first == "TOTAL") {
            in >> total;
            break;
        }
        long count = 0;
        if (!first.empty() && (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '-') && in >> count)
            tallied[std::stoi(first)] = count;
    }
    EXPECT_EQ(tallied, counted);
    EXPECT_EQ(total, static_cast<long>(p.NCOL) * p.NROW * p.NLEV);
    for (const auto& [code, count] : tallied) figure("talycd.code" + std::to_string(code), static_cast<double>(count));
}

// GAMDRW draws one chart per direction of the variogram run (a picture
// each), GAMPRT prints one page per direction with the fitted model.
TEST_F(ExampleFamily, VariogramPlotAndChartShowEveryDirectionWithTheModel) {
    expect_completed("grade/gamdrw", "GAMDRW.PLT");
    expect_completed("grade/gamprt", "GAMPRT.PRN");
    for (const char* png : {"GAMDRW.png", "GAMDRW-2.png", "GAMDRW-3.png"}) EXPECT_TRUE(fs::exists(png)) << png;
    EXPECT_FALSE(fs::exists("GAMDRW-4.png"));
    const std::string prn = fortio::read_all_text("GAMPRT.PRN");
    int pages = 0;
    for (auto at = prn.find("Model(s)   (Nugget) Spherical"); at != std::string::npos;
         at = prn.find("Model(s)   (Nugget) Spherical", at + 1))
        ++pages;
    EXPECT_EQ(pages, 3);
}

// CALCST turns the kriged CU of every block into pounds of copper per
// tonne (G104): each block the formulas worked here in 8-byte arithmetic
// and narrowed to 4 bytes, a missing CU a missing result; the report ends
// with the statistics, and the set written back after the template still
// holds the test grades, which no template sets.
TEST_F(ExampleFamily, FormulaRunTurnsCopperIntoPoundsPerTonne) {
    expect_completed("grade/calcst", "CALCST.PRN");
    const std::string prn = fortio::read_all_text("CALCST.PRN");
    EXPECT_NE(prn.find("PROJECT TITLE : Porphyry copper example (small)"), std::string::npos) << prn;
    EXPECT_NE(prn.find("RUNTIME TITLE : Porphyry copper example: copper per tonne"), std::string::npos) << prn;
    EXPECT_NE(prn.find(" Program ran to successful completion"), std::string::npos) << prn;
    const store::Project p = read_project();
    const std::vector<float> cu = support::read_model("G101", p.NCOL);
    const std::vector<float> lb = support::read_model("G104", p.NCOL);
    ASSERT_EQ(lb.size(), cu.size());
    std::size_t valid = 0;
    for (std::size_t k = 0; k < cu.size(); ++k) {
        const bool missing = cu[k] == store::kMissing;
        const float want = missing ? store::kMissing : static_cast<float>(static_cast<double>(cu[k]) * 10 * 2.20462);
        ASSERT_EQ(lb[k], want) << k;
        if (!missing) ++valid;
    }
    EXPECT_GT(valid, 0u);
    const frame::AnswerRecord rec = support::read_answer_record("CALCSTG.ANS", calcst::calcst_answers(), 1);
    EXPECT_EQ(fortio::rtrim(rec.get_text("MAINFORMULA")), "CUKG*2.20462");
    EXPECT_EQ(rec.get_int("TESTMODE"), 0);
    const float grades[3] = {0.25f, 0.6f, 1.2f};
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(rec.get_real("TESTVAL", t, 1), grades[t - 1]) << t;
}

// SLCVU's west-east section through the kriged CU: the plot reads back
// (and became a picture), and its fill draws the cells in the pens of
// their copper classes, the classes of G101 in the section's row.
TEST_F(ExampleFamily, BlockSectionDrawsTheCopperClasses) {
    expect_completed("grade/slcvu", "SLCVU.PLT");
    EXPECT_TRUE(fs::exists("SLCVU.png"));
    const store::Project p = read_project();
    const std::vector<support::PlotCommand> cmds = support::plot_commands(support::read_lines("SLCVU.PLT"));
    std::set<int> drawn;
    for (std::size_t k = 0; k + 1 < cmds.size(); ++k)
        if (cmds[k].code == 6 && cmds[k + 1].code == 15) drawn.insert(std::stoi(cmds[k].ops[0]));
    // The answers' classes: pens 2 to 6 below 0.2, 0.4, 0.6, 0.8 % and above.
    const float cuts[] = {0.2f, 0.4f, 0.6f, 0.8f};
    std::set<int> classes;
    const int row = p.NROW / 2 + 1;
    for (int lev = 1; lev <= p.NLEV; ++lev)
        for (int col = 1; col <= p.NCOL; ++col) {
            const float v = support::model_value("G101", p.NCOL, p.NROW, col, row, lev);
            if (!(v > 0.0f) || !(v < 100.0f)) continue;
            classes.insert(2 + static_cast<int>(std::upper_bound(std::begin(cuts), std::end(cuts), v) - std::begin(cuts)));
        }
    EXPECT_GE(drawn.size(), 2u);
    for (int pen : drawn) EXPECT_TRUE(classes.count(pen)) << "pen " << pen;
    figure("slcvu.class_pens", static_cast<double>(drawn.size()));
    figure("slcvu.rectangles", static_cast<double>(support::only_code(cmds, 15).size()));
}

// PRISMGEN's 3-D rectangles of SLCVU's section: one for each filled cell of
// the plot, in its pen, upright on the section's row line in local
// coordinates, reaching from a level's bottom to its top.
TEST_F(ExampleFamily, PrismsOfTheBlockSectionStandOnItsLine) {
    expect_completed("grade/prismgen", "3DRECT.DAT");
    const store::Project p = read_project();
    const std::vector<support::PlotCommand> cmds = support::plot_commands(support::read_lines("SLCVU.PLT"));
    std::vector<int> pens;
    int pen = 1;
    for (const auto& c : cmds) {
        if (c.code == 6) pen = std::stoi(c.ops[0]);
        if (c.code == 15) pens.push_back(pen);
    }
    const double line_y = (static_cast<double>(p.NROW / 2) + 0.25) * p.row_size;
    const double width = static_cast<double>(p.NCOL) * p.col_size;
    store::RectFileReader in("3DRECT.DAT");
    ASSERT_EQ(in.kind(), 5);
    store::Rect3D r;
    std::size_t n = 0;
    while (in.next(r)) {
        ASSERT_LT(n, pens.size());
        const auto& k = r.corner;
        EXPECT_EQ(r.pen, pens[n]) << n;
        EXPECT_TRUE(k[0][0] == k[1][0] && k[0][1] == k[1][1] && k[2][0] == k[3][0] && k[2][1] == k[3][1] &&
                    k[0][2] == k[3][2] && k[1][2] == k[2][2])
            << n;
        for (const auto& c : k) {
            EXPECT_NEAR(c[1], line_y, 1e-3) << n;
            EXPECT_GE(c[0], -1e-3) << n;
            EXPECT_LE(c[0], width + 1e-3) << n;
        }
        const float lo = std::min(k[0][2], k[1][2]), hi = std::max(k[0][2], k[1][2]);
        const float levels = lo / p.lev_size;
        EXPECT_NEAR(levels, std::round(levels), 1e-4f) << n;
        EXPECT_NEAR(hi - lo, p.lev_size, 1e-3f) << n;
        ++n;
    }
    EXPECT_EQ(n, pens.size());
    figure("prismgen.rectangles", static_cast<double>(n));
}

// ORBVUE on PRISMGEN's rectangles, run scripted and drawn offscreen: the
// view turned a quarter round to face the section (18 Up arrows), the
// picture saved; every pen of 3DRECT.DAT shows in its palette colour on
// the background of colour 0. The run writes nothing but the picture.
TEST_F(ExampleFamily, ViewerShowsTheSectionsRectanglesInTheirPenColours) {
    expect_completed("grade/prismgen", "3DRECT.DAT");
    const fs::path appdata = dir_->path() / "orbvue-appdata";
    const std::vector<support::PaletteEntry> pens{{0, 0, 0, 0, "Black"},     {2, 230, 0, 0, "Red"},
                                                  {3, 0, 200, 0, "Green"},   {4, 0, 0, 230, "Blue"},
                                                  {5, 230, 230, 0, "Yellow"}, {6, 0, 230, 230, "Cyan"}};
    support::write_palette(appdata, pens);
    std::ofstream(appdata / "Quintvale" / "General" / "CHARSET.ASC");
    const fs::path picture = dir_->path() / "ORBVUE.PNG";
    std::string script;
    for (int i = 0; i < 18; ++i) script += "key Up\n";
    script += "saveas " + picture.string() + "\nmenu 40004\nmenu 40003\n";
    auto backend = std::make_unique<platform::ScriptedBackend>();
    std::string error;
    ASSERT_TRUE(backend->load_script(script, error)) << error;
    const platform::ScriptedBackend& seen = *backend;
    platform::kit().set_backend(std::move(backend));
    ::setenv("APPDATA", appdata.c_str(), 1);
    orbvue::Host host;
    host.gl_view = [](platform::Backend&, int w, int h) { return platform::gl3d::make_offscreen_view(w, h); };
    orbvue::Viewer viewer;
    std::vector<std::string> args{"orbvue"};
    char* argv[] = {args[0].data()};
    const std::size_t files = std::distance(fs::directory_iterator("."), fs::directory_iterator());
    const int status = frame::run_standalone(1, argv, {}, [&](frame::Standalone& s) { return orbvue::run(s, host, viewer); });
    ::unsetenv("APPDATA");
    const std::string transcript = seen.text();
    platform::kit().set_backend(platform::make_unattended_backend());
    EXPECT_EQ(status, 0) << transcript;
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), files);

    platform::RgbImage img;
    ASSERT_TRUE(platform::read_png(picture.string(), img, error)) << error << transcript;
    std::map<std::uint32_t, int> shown;  // colour -> pixels
    for (std::size_t i = 0; i + 2 < img.rgb.size(); i += 3)
        ++shown[(std::uint32_t(img.rgb[i]) << 16) | (std::uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2]];
    std::set<int> used;
    store::RectFileReader in("3DRECT.DAT");
    store::Rect3D r;
    while (in.next(r)) used.insert(r.pen);
    ASSERT_FALSE(used.empty());
    for (int pen : used) {
        const auto& e = *std::find_if(pens.begin(), pens.end(), [&](const auto& p) { return p.index == pen; });
        const std::uint32_t c = (std::uint32_t(e.red) << 16) | (std::uint32_t(e.green) << 8) | std::uint32_t(e.blue);
        EXPECT_GT(shown[c], 50) << "pen " << pen;
    }
    EXPECT_GT(shown[0], img.width * img.height / 10);  // the background around the section
    figure("orbvue.pens_shown", static_cast<double>(used.size()));
}

// CHRMAP's map of a level of the kriged CU: every printed character is the
// class of G101's value there (classes of 0.1 % from 0 to 1.5 %), except
// values within a 4-byte step of a class boundary.
TEST_F(ExampleFamily, CharacterMapShowsTheCopperClassesOfTheModel) {
    expect_completed("grade/chrmap", "CHRMAP.PRN");
    const store::Project p = read_project();
    const chrmap::Answers a =
        chrmap::decode_answers(support::read_answer_record("CHRMAP.ANS", chrmap::chrmap_answers(), 1));
    const std::vector<std::string> lines = support::read_lines("CHRMAP.PRN");
    const auto ff = std::find(lines.begin(), lines.end(), "\f");
    ASSERT_NE(ff, lines.end());
    // The level and label blocks and the three heading lines, then the rows
    // from the top down.
    const std::size_t first = static_cast<std::size_t>(ff - lines.begin()) + 1 + 8 + 3;
    ASSERT_GE(lines.size(), first + static_cast<std::size_t>(p.NROW));
    EXPECT_EQ(lines[first - 9], "  LEVEL " + fortio::fmt_i(a.LEV1, 4) + " (" +
                                    fortio::fmt_f((a.LEV1 - 1) * p.lev_size + p.origin_elev, 6, 0) + ")");
    const double width = (a.RHIGH - a.RLOW) / a.NCLASS;
    std::set<char> shown;
    int cells = 0;
    for (int row = p.NROW; row >= 1; --row) {
        const std::string& l = lines[first + static_cast<std::size_t>(p.NROW - row)];
        ASSERT_EQ(l.size(), 6u + static_cast<std::size_t>(p.NCOL)) << l;
        EXPECT_EQ(l.substr(0, 6), " " + fortio::fmt_i(row, 4) + " ");
        for (int col = 1; col <= p.NCOL; ++col) {
            const double v = support::model_value("G101", p.NCOL, p.NROW, col, row, a.LEV1);
            const double t = (v - a.RLOW) / width;
            char want = ' ';
            if (v == double(store::kMissing)) want = ' ';
            else if (v < a.RLOW) want = '<';
            else if (v > a.RHIGH) want = '>';
            else if (std::abs(t - std::round(t)) * width < 1e-6) continue;
            else want = "A+B:C-D!E=F@G#H"[std::min(static_cast<int>(t), a.NCLASS - 1)];
            const char got = l[static_cast<std::size_t>(5 + col)];
            EXPECT_EQ(got, want) << "column " << col << " row " << row << " CU " << v;
            shown.insert(got);
            ++cells;
        }
    }
    EXPECT_GE(shown.size(), 4u);
    figure("chrmap.characters", static_cast<double>(shown.size()));
    figure("chrmap.cells", static_cast<double>(cells));
}

// ---------------------------------------------------------- thickness project

// TRUEGT.CSV: the true grade-thickness of every cell, row-major.
std::vector<double> true_grade_thickness(const store::Project& p) {
    std::vector<double> gt(static_cast<std::size_t>(p.NCOL) * static_cast<std::size_t>(p.NROW), -1);
    const auto lines = support::read_lines("TRUEGT.CSV");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        int c = 0, r = 0;
        double v = 0;
        if (std::sscanf(lines[i].c_str(), "%d,%d,%lf", &c, &r, &v) == 3)
            gt.at(static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(p.NCOL) + static_cast<std::size_t>(c - 1)) = v;
    }
    return gt;
}

// One point per hole in ROWBN.TMP; the three grade-thickness grids (from
// the points by inverse distance and by triangulation, and from the kriged
// block model) against the true grade-thickness: strongly correlated, and
// THKKR's mean near the true one (a little below it: the holes stop short
// of the base of the model).
TEST_F(ExampleFamily, GradeThicknessGridsFollowTheTrueGradeThickness) {
    for (const char* p : {"accumh", "rowbn", "delgrd", "vrtsum", "thkkr"}) {
        const std::string step = std::string("thickness/") + p;
        ASSERT_TRUE(steps_.count(step)) << step;
        EXPECT_EQ(steps_[step].status, "0") << step;
    }
    expect_completed("thickness/thkkr", "THKKR.PRN");
    fs::current_path("thickness");
    const store::Project p = read_project();
    EXPECT_EQ(fs::file_size("ROWBN.TMP"), 12 * static_cast<std::uintmax_t>(p.sample_holes));
    const auto truth = true_grade_thickness(p);
    const auto compare = [&](const std::string& file, const std::string& name, double least) {
        const auto grid = support::read_model(file, p.NCOL);
        ASSERT_EQ(grid.size(), truth.size()) << file;
        std::vector<double> est, tru;
        for (std::size_t i = 0; i < grid.size(); ++i)
            if (grid[i] != store::kMissing) est.push_back(grid[i]), tru.push_back(truth[i]);
        ASSERT_GT(est.size(), truth.size() / 2) << file;
        const double r = correlation(est, tru);
        figure(name + ".cells", static_cast<double>(est.size()));
        figure(name + ".correlation", r);
        figure(name + ".mean_ratio", moments(est).mean / moments(tru).mean);
        EXPECT_GT(r, least) << file;
        if (file == "GT20") {
            EXPECT_EQ(est.size(), truth.size());
            EXPECT_NEAR(moments(est).mean / moments(tru).mean, 1, 0.2);
        }
    };
    compare("GT20", "thkkr", 0.8);
    compare("GT20.DELGRD", "delgrd_gt", 0.8);
    compare("GT20.VRTSUM", "vrtsum", 0.85);
}

// ISOPL contours THKKR's GT20 every 20 (ISOPL.ANS): the plot reads back,
// its lines are drawn in the level pens only (index contours in pen 4, the
// others in pen 2), and the labels on the lines are whole multiples of 20
// inside the grid's range.
TEST_F(ExampleFamily, GradeThicknessIsContouredWithLabels) {
    expect_completed("thickness/isopl", "ISOPL.PLT");
    fs::current_path("thickness");
    EXPECT_TRUE(fs::exists("ISOPL.png"));
    const store::Project p = read_project();
    float least = 1e30f, greatest = -1e30f;
    for (const float v : support::read_model("GT20", p.NCOL))
        if (v != store::kMissing) least = std::min(least, v), greatest = std::max(greatest, v);
    const auto cmds = support::plot_commands(support::read_lines("ISOPL.PLT"));
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back().code, 9);
    const auto corner = std::find_if(cmds.begin(), cmds.end(), [](const auto& c) { return c.code == 39; });
    ASSERT_NE(corner, cmds.end());
    std::map<int, std::size_t> draws;  // pen: drawing moves
    std::vector<std::string> labels;
    int pen = 0;
    for (auto c = corner; c != cmds.end() && c->code != 40 && c->code != 10; ++c) {
        if (c->code == 6) pen = std::stoi(c->ops.at(0));
        if (c->code == 2) ++draws[pen];
        if (c->code == 4) labels.push_back(c->ops.back());
    }
    EXPECT_GT(draws[4], 0u);
    EXPECT_GT(draws[2], 0u);
    for (const auto& [k, n] : draws) EXPECT_TRUE(k == 2 || k == 4) << "pen " << k << ": " << n;
    ASSERT_FALSE(labels.empty());
    for (const std::string& t : labels) {
        const int v = std::stoi(t);
        EXPECT_EQ(v % 20, 0) << t;
        EXPECT_GE(static_cast<float>(v), least) << t;
        EXPECT_LE(static_cast<float>(v), greatest) << t;
    }
    figure("isopl.labels", static_cast<double>(labels.size()));
}

// ---------------------------------------------------------------- pit project

constexpr float kCuts[3] = {0.2f, 0.3f, 0.5f};
constexpr float kDensity[3] = {2.2f, 2.6f, 2.7f};

// What the ton file of a phase holds, summed over levels: by rock (1..3)
// all material, and at or above each cut-off.
struct PhaseTons {
    std::array<std::array<double, 4>, 4> tons{};  // [rock][class 1..3 at or above cuts 1..3, 0 all]
    double all() const { return tons[1][0] + tons[2][0] + tons[3][0]; }
};

PhaseTons read_ton_file(const std::string& file, int nlev) {
    const reserves::ReserveCounts counts{1, 1, 3, 0, 3};
    reserves::TonFileReader ton(30, file, counts, nlev);
    PhaseTons out;
    std::vector<double> b(counts.block_values());
    for (const auto& entry : ton.entries()) {
        ton.read_block(entry, b);
        auto& t = out.tons.at(static_cast<std::size_t>(entry.head.rock));
        for (int c = 1; c <= 3; ++c) t[static_cast<std::size_t>(c)] += b[counts.index(1, 1, c, 1)];
        t[0] += b[counts.index(1, 1, 4, 1)];
    }
    fortio::channels().close(30);
    return out;
}

// The same, summed here from the blocks between two surfaces: the part of
// each block between them by height, its rock's density, its kriged grade.
PhaseTons between(const store::Project& p, const std::string& upper, const std::string& lower) {
    const auto rock = support::read_model("R200", p.NCOL);
    const auto cu = support::read_model("G101", p.NCOL);
    const auto top = support::read_model(upper, p.NCOL), bottom = support::read_model(lower, p.NCOL);
    const float zs = p.lev_size, block = p.col_size * p.row_size * p.lev_size;
    PhaseTons out;
    for (int l = 1; l <= p.NLEV; ++l)
        for (int r = 1; r <= p.NROW; ++r)
            for (int c = 1; c <= p.NCOL; ++c) {
                const std::size_t at = block_index(p, c, r, l), cell = block_index(p, c, r, 1);
                const int code = static_cast<int>(std::fabs(rock[at]) + 0.5f);
                if (code < 1 || code > 3) continue;
                const float t0 = top[cell], b0 = bottom[cell];
                const float lo = static_cast<float>(l - 1) * zs, hi = lo + zs;
                if (b0 >= t0 || t0 <= lo || b0 >= hi - 0.001f) continue;
                const float f = std::min((std::min(t0, hi) - std::max(b0, lo)) / zs, 1.0f);
                const float t = f * (kDensity[code - 1] * block);
                const float g = cu[at] == store::kMissing ? 0.0f : cu[at];
                auto& row = out.tons[static_cast<std::size_t>(code)];
                row[0] += t;
                for (int k = 1; k <= 3; ++k)
                    if (g >= kCuts[k - 1]) row[static_cast<std::size_t>(k)] += t;
            }
    return out;
}

class ExamplePit : public ExampleFamily {
protected:
    void SetUp() override {
        ExampleFamily::SetUp();
        fs::current_path("pit");
    }
};

// SHLTON's ton files against the blocks between the surfaces of each
// phase (topography to pit 1, pit 1 to pit 2): ore (at or above 0.3 %)
// and waste (below 0.2 %) of every rock; STGTAB's category totals are the
// ton files' summed over both phases.
TEST_F(ExamplePit, PhaseReservesAreTheBlocksBetweenTheSurfaces) {
    expect_completed("pit/shlton", "KVRABR.PRN");
    expect_completed("pit/stgtab", "STGTAB.PRN");
    const store::Project p = read_project();
    const char* surfaces[3] = {"T200", "T201", "T202"};
    PhaseTons sum;
    for (int phase = 1; phase <= 2; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        const std::string n = std::to_string(phase);
        const PhaseTons got = read_ton_file("PH" + n + ".TON", p.NLEV);
        const PhaseTons want = between(p, surfaces[phase - 1], surfaces[phase]);
        double ore = 0, waste = 0;
        for (std::size_t k = 1; k <= 3; ++k) {
            const double got_ore = got.tons[k][2], got_waste = got.tons[k][0] - got.tons[k][1];
            const double want_ore = want.tons[k][2], want_waste = want.tons[k][0] - want.tons[k][1];
            EXPECT_NEAR(got_ore, want_ore, 1e-6 * (1 + want_ore)) << "rock " << k;
            EXPECT_NEAR(got_waste, want_waste, 1e-6 * (1 + want_waste)) << "rock " << k;
            ore += got_ore, waste += got_waste;
            for (std::size_t c = 0; c <= 3; ++c) sum.tons[k][c] += got.tons[k][c];
        }
        EXPECT_GT(ore, 0);
        figure("shlton.phase" + n + ".ore_t", ore);
        figure("shlton.phase" + n + ".waste_t", waste);
    }
    // STGTAB: ORE is host and stock at or above 0.3 %, LOW GRADE from 0.2
    // to 0.3 %, the rest (and the whole cap) waste.
    double ore = 0, low = 0;
    for (std::size_t k = 2; k <= 3; ++k) ore += sum.tons[k][2], low += sum.tons[k][1] - sum.tons[k][2];
    const double all = sum.all(), waste = all - ore - low;
    std::array<double, 4> total{};
    bool found = false;
    const auto lines = support::read_lines("STGTAB.PRN");
    for (std::size_t i = 0; i < lines.size() && !found; ++i) {
        if (lines[i].find("LEVEL BY LEVEL SUMMARY") == std::string::npos) continue;
        for (std::size_t j = i + 1; j < lines.size() && !found; ++j) {
            double g1 = 0, g2 = 0;
            found = std::sscanf(lines[j].c_str(), " TOTAL %lf %lf %lf %lf %lf %lf", &total[0], &g1, &total[1], &g2,
                                &total[2], &total[3]) == 6;
        }
    }
    ASSERT_TRUE(found) << "no TOTAL line in STGTAB.PRN's level table";
    figure("stgtab.ore_t", total[0]);
    figure("stgtab.low_grade_t", total[1]);
    figure("stgtab.waste_t", total[2]);
    EXPECT_NEAR(total[0], ore, 1);
    EXPECT_NEAR(total[1], low, 1);
    EXPECT_NEAR(total[2], waste, 1);
    EXPECT_NEAR(total[3], all, 1);
}

// The schedule of three years mines the starter pit out in year 1 and
// part of the push-back after it: never more than the phases hold.
TEST_F(ExamplePit, ScheduleMinesNoMoreThanThePhasesHold) {
    expect_completed("pit/stepplan", "SCHEDBEN.PRN");
    const store::Project p = read_project();
    const double starter = read_ton_file("PH1.TON", p.NLEV).all(), pushback = read_ton_file("PH2.TON", p.NLEV).all();
    std::vector<double> mined;
    for (const std::string& l : support::read_lines("SCHEDBEN.PRN")) {
        double t = 0;
        if (std::sscanf(l.c_str(), " TOTAL MINED %lf", &t) == 1) mined.push_back(t);
    }
    ASSERT_EQ(mined.size(), 3u);
    const double total = mined[0] + mined[1] + mined[2];
    figure("stepplan.year1_t", mined[0]);
    figure("stepplan.mined_t", total);
    figure("stepplan.phases_t", starter + pushback);
    EXPECT_NEAR(mined[0], starter, 0.5 * static_cast<double>(p.NLEV));
    EXPECT_LE(total, starter + pushback + 0.5 * static_cast<double>(p.NLEV));
    EXPECT_GT(total, starter);
}

// The phase maps: every block the maps place in phase 1 or 2 ("a", "b";
// capitals for ore) lies between the phase's surfaces by its centre, and
// is ore exactly when its kriged grade reaches 0.3 %.
TEST_F(ExamplePit, PhaseMapsShowEachBlockInItsPhase) {
    expect_completed("pit/stgmap", "STGMAP.PRN");
    const store::Project p = read_project();
    const auto cu = support::read_model("G101", p.NCOL);
    std::vector<std::vector<float>> s;
    for (const char* f : {"T200", "T201", "T202"}) s.push_back(support::read_model(f, p.NCOL));
    long cells = 0, wrong = 0, levels = 0;
    int level = 0;
    for (const std::string& l : support::read_lines("STGMAP.PRN")) {
        int lev = 0, row = 0;
        if (std::sscanf(l.c_str(), " Character plot for level %d", &lev) == 1) {
            level = lev;
            ++levels;
            continue;
        }
        // A map row: the row number in four places, a blank, a character per column.
        if (level == 0 || l.size() < 5 + static_cast<std::size_t>(p.NCOL) || l[4] != ' ' ||
            std::sscanf(l.substr(0, 4).c_str(), "%d", &row) != 1 || row < 1 || row > p.NROW)
            continue;
        const float z = (static_cast<float>(level) - 0.5f) * p.lev_size;
        for (int c = 1; c <= p.NCOL; ++c) {
            const std::size_t cell = block_index(p, c, row, 1);
            int w = -1;
            for (int k = 2; k >= 0 && w < 0; --k)
                if (s[static_cast<std::size_t>(k)][cell] >= z) w = k;
            const char ch = l[static_cast<std::size_t>(4 + c)];
            const bool in_phase = w == 0 || w == 1;
            const bool ore = cu[block_index(p, c, row, level)] >= kCuts[1];
            const char want = in_phase ? static_cast<char>((ore ? 'A' : 'a') + w) : ch;
            if (in_phase || ch == 'a' || ch == 'b' || ch == 'A' || ch == 'B') {
                ++cells;
                if (ch != want) ++wrong;
            }
        }
    }
    figure("stgmap.levels", static_cast<double>(levels));
    figure("stgmap.phase_cells", static_cast<double>(cells));
    EXPECT_EQ(levels, (p.NLEV + 1) / 2);
    EXPECT_GT(cells, 0);
    EXPECT_EQ(wrong, 0);
}

// ENVLOP's pit from the design (R200's mined blocks) lies on the design's
// final pit within one level, never above the topography, and is pit 3 of
// the pit list.
TEST_F(ExamplePit, DesignBecomesAPitOfThePitList) {
    expect_completed("pit/envlop", "ENVLOP.PRN");
    const store::Project p = read_project();
    const auto topo = support::read_model("T200", p.NCOL), design = support::read_model("T202", p.NCOL);
    const auto pit = support::read_model(store::DBNAME(2, 2, 3, 0), p.NCOL);
    ASSERT_EQ(pit.size(), design.size());
    double worst = 0;
    for (std::size_t i = 0; i < pit.size(); ++i) {
        EXPECT_LE(pit[i], topo[i]) << "cell " << i;
        worst = std::max(worst, static_cast<double>(std::fabs(pit[i] - std::min(design[i], topo[i]))));
    }
    figure("envlop.worst_m", worst);
    EXPECT_LE(worst, p.lev_size);
    EXPECT_EQ(fortio::read_all_text("ENVLOP.PRN").find("Warning"), std::string::npos);
    store::PitEntry e;
    store::CONEGET(3, e, 9);
    fortio::channels().close(9);
    EXPECT_EQ(fortio::rtrim(e.title), "Porphyry copper example: final pit design");
}

// SHLCUT draws the final pit's bench toes on the three east-west sections,
// merged with the topography: three plots, and on each the outline (pen 4)
// never rises above the topography line (pen 3) at its place; on a section
// through the pit it goes below it by more than a bench.
// UNCOVR plans the blocks pit 2 exposes beyond pit 1 (UNCOVR.ANS): every
// label sits in a cell where the two pits differ, and its value is the
// model value (CU of G101 to two decimals, the rock code of R200) of the
// block the surface of pit 2 lies in there.
TEST_F(ExamplePit, ExposedBlocksAreLabelledWithTheirModelValues) {
    expect_completed("pit/uncovr", "UNCOVR.PLT");
    EXPECT_TRUE(fs::exists("UNCOVR.png"));
    const store::Project p = read_project();
    const auto pit = support::read_model("T202", p.NCOL), mask = support::read_model("T201", p.NCOL);
    const auto cu = support::read_model("G101", p.NCOL), rock = support::read_model("R200", p.NCOL);
    const auto cmds = support::plot_commands(support::read_lines("UNCOVR.PLT"));
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back().code, 9);
    std::size_t from = 0;
    for (std::size_t i = 0; i < cmds.size(); ++i)
        if (cmds[i].code == 39) from = i;
    std::size_t cu_labels = 0, rock_labels = 0;
    for (std::size_t i = from; i < cmds.size() && cmds[i].code != 40; ++i) {
        if (cmds[i].code != 4) continue;
        const std::string& xy = cmds[i].ops.at(0);
        const std::size_t comma = xy.find(',');
        const int c = 1 + static_cast<int>(std::floor(std::stod(xy.substr(0, comma)) / p.col_size));
        const int r = 1 + static_cast<int>(std::floor(std::stod(xy.substr(comma + 1)) / p.row_size));
        ASSERT_TRUE(c >= 1 && c <= p.NCOL && r >= 1 && r <= p.NROW) << xy;
        const float z = pit[block_index(p, c, r, 1)];
        EXPECT_GT(std::fabs(z - mask[block_index(p, c, r, 1)]), 0.005f) << c << "," << r;
        const int lev = std::clamp(static_cast<int>(std::floor((z - 0.0001f) / p.lev_size)) + 1, 1, p.NLEV);
        const std::string text(fortio::trim(cmds[i].ops.at(2)));
        const double v = std::stod(text);
        if (text.find('.') + 1 < text.size()) {  // decimals: CU
            EXPECT_NEAR(v, cu[block_index(p, c, r, lev)], 0.005 + 1e-6) << c << "," << r << "," << lev;
            ++cu_labels;
        } else {
            EXPECT_EQ(v, rock[block_index(p, c, r, lev)]) << c << "," << r << "," << lev;
            ++rock_labels;
        }
    }
    EXPECT_GT(cu_labels, 0u);
    EXPECT_EQ(cu_labels, rock_labels);
    figure("uncovr.cells", static_cast<double>(cu_labels));
}

// PLJOIN lays SRFPRO's topography profiles of the surface project over
// SHLCUT's final pit on the same three sections (PLJOIN.ANS, PLJOIN.ANN):
// three parts, each holding every stroke of SHLCUT's part (its frames
// kept), the strokes of SRFPRO's drawing (its frames dropped) at their own
// places, the offset worked out from two plots of the same sections being
// none, and the annotation's box; the scale file is SHLCUT's window
// widened by the title above the sections.
TEST_F(ExamplePit, MergedSectionsHoldThePitAndTheTopographyProfiles) {
    expect_completed("pit/pljoin", "PLJOIN.PLT");
    EXPECT_TRUE(fs::exists("PLJOIN.png"));
    using Part = std::vector<support::PlotCommand>;
    const auto parts_of = [](const std::string& file) {
        std::vector<Part> parts(1);
        for (const auto& c : support::plot_commands(support::read_lines(file))) {
            if (c.code == 7 || c.code == 9) {
                parts.emplace_back();
                continue;
            }
            parts.back().push_back(c);
        }
        parts.pop_back();
        return parts;
    };
    const auto is_move = [](int code) { return code >= 1 && code <= 33 && (code % 10 >= 1 && code % 10 <= 3); };
    const std::vector<Part> merged = parts_of("PLJOIN.PLT"), base = parts_of("SHLCUT.PLT"),
                            over = parts_of("../surface/SEAMPRO.PLT");
    ASSERT_EQ(merged.size(), 3u);
    ASSERT_EQ(base.size(), 3u);
    ASSERT_EQ(over.size(), 3u);
    std::size_t profile_points = 0;
    for (std::size_t j = 0; j < 3; ++j) {
        std::size_t want = 6;  // the annotation's box: a pen-up move and five strokes
        for (const auto& c : base[j]) want += is_move(c.code) ? 1 : 0;
        std::multiset<std::string> points;
        bool drawing = false;
        for (const auto& c : over[j]) {
            if (c.code == 39) drawing = true;
            if (c.code == 40) drawing = false;
            if (!drawing || !is_move(c.code)) continue;
            ++want;
            if (c.code <= 3) points.insert(c.ops.at(0));
        }
        std::size_t got = 0;
        for (std::size_t i = 0; i < merged[j].size(); ++i) {
            const auto& c = merged[j][i];
            // The corner record comes first; no other frame code is copied.
            EXPECT_EQ(c.code == 39, i == 0) << "part " << j + 1;
            EXPECT_FALSE(c.code >= 35 && c.code <= 38) << "part " << j + 1 << ": a frame code copied";
            EXPECT_NE(c.code, 40) << "part " << j + 1 << ": a frame code copied";
            if (c.code < 1 || c.code > 3) continue;
            ++got;
            const auto k = points.find(c.ops.at(0));
            if (k != points.end()) points.erase(k);
        }
        EXPECT_EQ(got, want) << "part " << j + 1;
        EXPECT_TRUE(points.empty()) << "part " << j + 1 << ": " << points.size() << " profile points moved or lost";
        EXPECT_EQ(merged[j].front().ops, base[j].front().ops) << "part " << j + 1 << ": the corner record";
        profile_points += want;
    }
    EXPECT_EQ(fortio::read_all_text("ERRORS.GKS"), "");
    float base_window[4], window[4];
    std::istringstream(fortio::read_all_text("SHLCUT.SCL")) >> base_window[0] >> base_window[1] >> base_window[2] >>
        base_window[3];
    std::istringstream(fortio::read_all_text("PLJOIN.SCL")) >> window[0] >> window[1] >> window[2] >> window[3];
    EXPECT_EQ(window[0], base_window[0]);
    EXPECT_EQ(window[1], base_window[1]);
    EXPECT_EQ(window[2], base_window[2]);
    EXPECT_EQ(window[3], 180.0f);  // the title's baseline above the sections
    figure("pljoin.merged_strokes", static_cast<double>(profile_points));
}

// PENDRAFT sends the merged sections to the plotter at 1 : 1000 (the
// project is metric, so an inch of plot is 25.4 m): one page per part of
// PLJOIN.PLT, as long as the merged window and the title block and as
// high as the window, a label for every text and symbol, a filled
// rectangle for every one of the plot, every position on the page.
TEST_F(ExamplePit, PlotterOutputHasAPagePerPartOfTheMergedPlot) {
    expect_completed("pit/pendraft", "HP750C.OUT");
    std::size_t parts = 1, labels = 0, rects = 0;
    for (const auto& c : support::plot_commands(support::read_lines("PLJOIN.PLT"))) {
        parts += c.code == 7;
        labels += c.code == 4 || c.code == 5 || c.code == 14 || c.code == 34 || c.code == 43 || c.code == 44;
        rects += c.code == 15;
    }
    double window[4] = {0, 0, 0, 0};
    std::istringstream(fortio::read_all_text("PLJOIN.SCL")) >> window[0] >> window[1] >> window[2] >> window[3];
    plot::TitleBlock t;
    ASSERT_EQ(plot::read_titblock(t), plot::TitBlockRead::Ok);
    const double allowance = t.title_on ? static_cast<double>(t.left_w) + t.right_w : 0.0;
    const double length = ((window[1] - window[0]) / 25.4 + allowance) * 1016 + 1;
    const double height = (window[3] - window[2]) / 25.4 * 1016 + 10;
    std::size_t pages = 0, lb = 0, ra = 0, positions = 0, outside = 0;
    long long page_l = 0, page_k = 0;
    for (std::string l : support::read_lines("HP750C.OUT")) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        long long x = 0, y = 0;
        if (std::sscanf(l.c_str(), " PS %lld %lld", &page_l, &page_k) == 2) {
            ++pages;
            EXPECT_NEAR(static_cast<double>(page_l), length, 1.0);
            EXPECT_NEAR(static_cast<double>(page_k), height, 1.0);
        }
        lb += l.starts_with("LB");
        ra += l.starts_with("RA");
        if (std::sscanf(l.c_str(), "PA %lld %lld", &x, &y) == 2 ||
            std::sscanf(l.c_str(), "PU;PA %lld %lld", &x, &y) == 2) {
            ++positions;
            outside += x < 0 || y < 0 || x > page_l || y > page_k;
        }
    }
    EXPECT_EQ(pages, parts);
    EXPECT_EQ(lb, labels);
    EXPECT_EQ(ra, rects);
    EXPECT_EQ(outside, 0u) << "of " << positions;
    figure("pendraft.pages", static_cast<double>(pages));
    figure("pendraft.positions", static_cast<double>(positions));
}

// ANGSET writes the design's slope template by rock (ANGSET.ANS, KVR.ANS):
// every block of a listed rock, mined or not, takes the face code of
// FACEANGLE(0) plus the catch bench of its level, every other block (air)
// the code of the default slope; GXXX holds the same codes as reals, and
// the header gives the grid and no sector.
TEST_F(ExamplePit, SlopeTemplateFollowsTheRocksOfTheDesign) {
    expect_completed("pit/angset", "ANGSET.PRN");
    const store::Project p = read_project();
    const frame::AnswerRecord a = support::read_answer_record("ANGSET.ANS", angset::angset_answers(), 1);
    const frame::AnswerRecord kvr = support::read_answer_record("KVR.ANS", reserves::pit_design_answers(), 1);
    const auto rock = support::read_model("R200", p.NCOL);
    const std::vector<std::byte> dat = fortio::read_all_bytes("EXPSLP01.DAT");
    const std::vector<std::byte> gxxx = fortio::read_all_bytes("GXXX");
    ASSERT_EQ(dat.size(), rock.size() * 2);
    ASSERT_EQ(gxxx.size(), rock.size() * 4);
    const std::int32_t face = angset::slope_code(a.get_real("FACEANGLE", 0));
    const std::int32_t fallback = angset::slope_code(kvr.get_real("SLPRCK", 0));
    std::size_t listed = 0;
    for (int l = 1; l <= p.NLEV; ++l)
        for (int r = 1; r <= p.NROW; ++r)
            for (int c = 1; c <= p.NCOL; ++c) {
                const std::size_t k = block_index(p, c, r, l);
                const float code = std::fabs(rock[k]);
                const bool in_list = code >= 1 && code <= 3;
                const std::int32_t want =
                    in_list ? face + angset::catch_increment(a.get_real("CATCH", l, 1), p.lev_size) : fallback;
                ASSERT_EQ(fortio::get_i16(dat, 2 * k), want) << c << "," << r << "," << l;
                ASSERT_EQ(fortio::get_f32(gxxx, 4 * k), static_cast<float>(want)) << c << "," << r << "," << l;
                if (in_list) ++listed;
            }
    EXPECT_GT(listed, 0u);
    const std::vector<std::string> pcf = support::read_lines("EXPSLP01.PCF");
    ASSERT_EQ(pcf.size(), 4u);
    EXPECT_EQ(pcf[1], fortio::fmt_i(p.NCOL, 5) + fortio::fmt_i(p.NROW, 5) + fortio::fmt_i(p.NLEV, 5) + "   -1    1");
    figure("angset.listed_blocks", static_cast<double>(listed));
}

// SHADEF classes G101's copper by the reserve cut-offs (SHADEF.ANS) with
// symbols by rock and class: every block's class is the number of cut-offs
// at or below its copper (air and missing copper in class 0), its symbol
// the table's entry of its rock (mined blocks as their rock) and class.
TEST_F(ExamplePit, GradeDisplayFileClassesTheCopperOfEveryBlock) {
    expect_completed("pit/shadef", "SHADEF.PRN");
    const store::Project p = read_project();
    const frame::AnswerRecord a = support::read_answer_record("SHADEF.ANS", shadef::shadef_answers(), 1);
    const auto cu = support::read_model("G101", p.NCOL), rock = support::read_model("R200", p.NCOL);
    const std::vector<std::byte> dat = fortio::read_all_bytes("TQGRADE.DAT");
    ASSERT_EQ(dat.size(), cu.size() * 2);
    std::array<std::size_t, 4> per_class{};
    for (int l = 1; l <= p.NLEV; ++l)
        for (int r = 1; r <= p.NROW; ++r) {
            const std::size_t at = 2 * block_index(p, 1, r, l);
            for (int c = 1; c <= p.NCOL; ++c) {
                const std::size_t k = block_index(p, c, r, l);
                const int code = static_cast<int>(std::fabs(rock[k]));
                int cls = 0;
                for (int s = 1; s <= a.get_int("NCUTS"); ++s)
                    if (code != 0 && cu[k] >= a.get_real("DSP_CUTOFF", s)) cls = s;
                const int symbol = a.get_int("DSP_SYMBOL", code, cls + 1);
                ASSERT_EQ(static_cast<int>(dat[at + static_cast<std::size_t>(c - 1)]), cls) << c << "," << r << "," << l;
                ASSERT_EQ(static_cast<int>(dat[at + static_cast<std::size_t>(p.NCOL + c - 1)]), symbol)
                    << c << "," << r << "," << l;
                ++per_class[static_cast<std::size_t>(cls)];
            }
        }
    for (std::size_t c = 1; c < per_class.size(); ++c) EXPECT_GT(per_class[c], 0u) << c;
    EXPECT_EQ(support::read_lines("TQGRADE.PCF").size(), 5u);
    const std::string txt = fortio::read_all_text("TQGRADE.TXT");
    EXPECT_NE(fortio::read_all_text("SHADEF.PRN").find(txt.substr(0, 40)), std::string::npos);
    figure("shadef.ore_blocks", static_cast<double>(per_class[2] + per_class[3]));
}

TEST_F(ExamplePit, PitOutlineMeetsTheTopographyOnTheSections) {
    expect_completed("pit/shlcut", "SHLCUT.PLT");
    EXPECT_TRUE(fs::exists("SHLCUT.png"));
    const store::Project p = read_project();
    const auto cmds = support::plot_commands(support::read_lines("SHLCUT.PLT"));
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back().code, 9);
    EXPECT_EQ(support::only_code(cmds, 7).size(), 2u);
    std::vector<std::vector<std::array<double, 2>>> topo(1), pit(1);
    int pen = 0;
    for (const support::PlotCommand& c : cmds) {
        if (c.code == 7) topo.emplace_back(), pit.emplace_back();
        if (c.code == 6) pen = std::stoi(c.ops[0]);
        if (c.code == 40) pen = 0;
        if ((pen != 3 && pen != 4) || (c.code != 1 && c.code != 3)) continue;
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(c.ops[0].c_str(), "%lf,%lf", &x, &y), 2);
        (pen == 3 ? topo : pit).back().push_back({x, y});
    }
    ASSERT_EQ(topo.size(), 3u);
    double worst = 0, deepest = 0;
    for (std::size_t s = 0; s < topo.size(); ++s) {
        const auto& t = topo[s];
        ASSERT_GT(t.size(), 1000u) << s;
        for (const auto& q : pit[s]) {
            const auto it = std::lower_bound(t.begin(), t.end(), q[0],
                                             [](const std::array<double, 2>& a, double x) { return a[0] < x; });
            if (it == t.begin() || it == t.end()) continue;
            const auto& a = *(it - 1);
            const auto& b = *it;
            const double ty = b[0] == a[0] ? b[1] : a[1] + (q[0] - a[0]) / (b[0] - a[0]) * (b[1] - a[1]);
            worst = std::max(worst, q[1] - ty);
            deepest = std::max(deepest, ty - q[1]);
        }
    }
    figure("shlcut.highest_above_topography", worst);
    figure("shlcut.deepest_below_topography", deepest);
    EXPECT_LT(worst, 0.05);
    EXPECT_GT(deepest, p.lev_size);
}

// --------------------------------------------------------------- seam project

class ExampleSeam : public ExampleFamily {
protected:
    void SetUp() override {
        ExampleFamily::SetUp();
        fs::current_path("seam");
    }
    static constexpr int kLayers = 7;
    // The grid of the top of layer s (1: the topography), or the base.
    static std::vector<float> layer_top(const store::Project& p, int s) {
        if (s > kLayers) return std::vector<float>(static_cast<std::size_t>(p.NCOL) * p.NROW, 0.0f);
        return support::read_model(s == 1 ? std::string("T200") : std::string(fortio::rtrim(store::DBNAME(13, 0, 0, s))),
                                   p.NCOL);
    }
};

// NBRGD finds holes around every node for the top of seam B; DELGRD's
// seam tops from the holes lie on the true tops (TRUESEAM.CSV) inside the
// drilled area.
TEST_F(ExampleSeam, SeamTopsFromTheHolesFollowTheTrueTops) {
    expect_completed("seam/nbrgd", "NBRGD.PRN");
    expect_completed("seam/delgrd", "DELGRD.PRN");
    const store::Project p = read_project();
    bool ended = false;
    const auto nodes = support::read_node_lists("NBGDSS0040.DAT", &ended);
    EXPECT_TRUE(ended);
    ASSERT_EQ(nodes.size(), static_cast<std::size_t>(p.NCOL) * static_cast<std::size_t>(p.NROW));
    std::size_t fewest = 99;
    for (const auto& n : nodes) fewest = std::min(fewest, n.size());
    figure("nbrgd_seam.fewest_points", static_cast<double>(fewest));
    EXPECT_GE(fewest, 3u);
    std::vector<std::array<double, 8>> truth;
    const auto lines = support::read_lines("TRUESEAM.CSV");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::array<double, 8> t{};
        if (std::sscanf(lines[i].c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &t[0], &t[1], &t[2], &t[3], &t[4], &t[5],
                        &t[6], &t[7]) == 8)
            truth.push_back(t);
    }
    ASSERT_EQ(truth.size(), nodes.size());
    const int codes[kLayers - 1] = {20, 30, 40, 50, 60, 70};
    for (int s = 2; s <= kLayers; ++s) {
        const std::string file = "S" + fortio::fmt_i(codes[s - 2], 4, 4);
        const auto grid = support::read_model(file, p.NCOL);
        ASSERT_EQ(grid.size(), truth.size()) << file;
        double sum2 = 0;
        long n = 0;
        for (const auto& t : truth) {
            const std::size_t at = block_index(p, static_cast<int>(t[0]), static_cast<int>(t[1]), 1);
            if (grid[at] == store::kMissing) continue;
            const double d = grid[at] + p.origin_elev - t[static_cast<std::size_t>(s)];
            sum2 += d * d;
            ++n;
        }
        ASSERT_GT(n, static_cast<long>(truth.size()) / 2) << file;
        const double rmse = std::sqrt(sum2 / static_cast<double>(n));
        figure("delgrd_seam." + file + ".rmse_m", rmse);
        EXPECT_LT(rmse, 1.0) << file;
    }
}

// FLOATLIM's pit: below the topography (rounded up to the half metre the
// cone works in), no wall steeper than the cone's slope in its direction
// (45 degrees, 50 to the east, 35 to the west, interpolated between), and
// worth what FLOATLIM reports: the money of the layers above the pit, a
// layer's money grid giving the value of one level of it. SHLTON's
// reserves of the pit are checked here too (one family run per test).
TEST_F(ExampleSeam, FloatingConePitRespectsItsSlopesAndHoldsItsLayers) {
    expect_completed("seam/floatlim", "CONE.PRN");
    const store::Project p = read_project();
    const auto topo = support::read_model("T200", p.NCOL), pit = support::read_model("T201", p.NCOL);
    ASSERT_EQ(pit.size(), topo.size());
    // Run per rise by azimuth, as the cone's table interpolates it.
    const double az[5] = {0, 90, 180, 270, 360}, deg[5] = {45, 50, 45, 35, 45};
    const auto run_per_rise = [&](double a) {
        int k = 0;
        while (k < 3 && a > az[k + 1]) ++k;
        const auto run = [](double d) { return std::tan((90 - d) * M_PI / 180); };
        return run(deg[k]) + (a - az[k]) / (az[k + 1] - az[k]) * (run(deg[k + 1]) - run(deg[k]));
    };
    double worst = -1e9;
    long mined = 0;
    for (int r = 1; r <= p.NROW; ++r)
        for (int c = 1; c <= p.NCOL; ++c) {
            const std::size_t a = block_index(p, c, r, 1);
            EXPECT_LE(pit[a], topo[a] + 0.5f);
            if (pit[a] >= topo[a] - 0.5f) continue;
            ++mined;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    if ((dr == 0 && dc == 0) || c + dc < 1 || c + dc > p.NCOL || r + dr < 1 || r + dr > p.NROW) continue;
                    const double dx = dc * p.col_size, dy = dr * p.row_size, d = std::hypot(dx, dy);
                    const double bearing = std::fmod(std::atan2(dx, dy) * 180 / M_PI + 360, 360);
                    const double rise = pit[block_index(p, c + dc, r + dr, 1)] - pit[a];
                    worst = std::max(worst, rise - d / run_per_rise(bearing));
                }
        }
    figure("floatlim.cells_mined", static_cast<double>(mined));
    figure("floatlim.steepest_excess_m", worst);
    EXPECT_GT(mined, 0);
    EXPECT_LE(worst, 0.5 + 1e-3);  // one rounding unit
    // The pit's value from the money grids.
    // The layers above the pit: their money, their tonnage and the tonnage
    // of coal at or above 22 MJ/kg.
    double value = 0;
    std::array<double, kLayers + 1> want{}, want_coal{};
    const double area = static_cast<double>(p.col_size) * p.row_size;
    std::vector<float> upper = layer_top(p, 1);
    for (int s = 1; s <= kLayers; ++s) {
        const auto lower = layer_top(p, s + 1);
        const auto money = support::read_model(std::string(fortio::rtrim(store::DBNAME(15, 1, 1, s))), p.NCOL);
        const auto cv = support::read_model(std::string(fortio::rtrim(store::DBNAME(15, 1, 2, s))), p.NCOL);
        const double density = s % 2 == 0 ? 1.4 : 2.3;
        for (std::size_t i = 0; i < pit.size(); ++i) {
            const double part = std::min(upper[i], topo[i]) - std::max(lower[i], pit[i]);
            if (part <= 0) continue;
            value += money[i] * part / p.lev_size;
            want[static_cast<std::size_t>(s)] += part * area * density;
            if (cv[i] != store::kMissing && cv[i] >= 22.0f) want_coal[static_cast<std::size_t>(s)] += part * area * density;
        }
        upper = lower;
    }
    store::PitEntry e;
    store::CONEGET(1, e, 9);
    fortio::channels().close(9);
    const double reported = static_cast<double>(e.avg_profit) * e.ore_blocks;
    figure("floatlim.pit_value", value);
    figure("floatlim.reported_value", reported);
    EXPECT_GT(value, 0);
    EXPECT_NEAR(reported, value, 0.005 * value);
    // The exact optimum beside it (floatlim_gap, built with the benchmarks;
    // about 0.2 s here): the pit valued as FLOATLIM values it (its slices of
    // one rounding unit, layer boundaries rounded to it: within 1 % of the
    // value above), never above the optimum of the same slices, and its gap
    // under 3 % of the optimum (2.15 % measured).
#ifdef STRATIVA_FLOATLIM_GAP
    {
        const auto g = support::run_process(support::bin("floatlim_gap"), {"--project", "."}, fs::current_path());
        std::printf("%s", g.out.c_str());
        ASSERT_EQ(g.status, 0) << g.err;
        const auto number = [&](const std::string& label) {
            const std::string line = "\n  " + label;
            const auto at = g.out.find(line);
            return at == std::string::npos ? std::nan("") : std::atof(g.out.c_str() + at + line.size());
        };
        const double cone = number("floating cone pit value"), optimum = number("optimal pit value");
        const double gap = number("gap");
        figure("floatlim_gap.pit_value", cone);
        figure("floatlim_gap.optimum", optimum);
        figure("floatlim_gap.gap", gap);
        EXPECT_NEAR(cone, value, 0.01 * value);
        EXPECT_GE(optimum, cone);
        EXPECT_NEAR(gap, optimum - cone, 1.0);
        EXPECT_LT(gap, 0.03 * optimum);
    }
#else
    std::printf("  floatlim_gap is not built (benchmarks off): no optimum\n");
#endif

    // SHLTON's seam path on the pit: every layer's tonnage is its thickness
    // between the topography and the pit times the cell area and its
    // density, and its coal at or above 22 MJ/kg that of the cells whose CV
    // reaches it.
    expect_completed("seam/shlton", "KVRABR.PRN");
    const reserves::ReserveCounts counts{1, 1, 2, 0, kLayers};
    reserves::TonFileReader ton(30, "CONE.TON", counts, p.NLEV);
    std::array<double, kLayers + 1> got{}, got_coal{};
    std::vector<double> b(counts.block_values());
    for (const auto& entry : ton.entries()) {
        ton.read_block(entry, b);
        got.at(static_cast<std::size_t>(entry.head.rock)) += b[counts.index(1, 1, 3, 1)];
        got_coal.at(static_cast<std::size_t>(entry.head.rock)) += b[counts.index(1, 1, 1, 1)];
    }
    fortio::channels().close(30);
    for (std::size_t s = 1; s <= kLayers; ++s) {
        EXPECT_NEAR(got[s], want[s], 1e-4 * (1 + want[s])) << "layer " << s;
        EXPECT_NEAR(got_coal[s], want_coal[s], 1e-4 * (1 + want_coal[s])) << "layer " << s;
    }
    figure("shlton_seam.coal_t", got[2] + got[4] + got[6]);
    figure("shlton_seam.coal_22mj_t", got_coal[2] + got_coal[4] + got_coal[6]);
    figure("shlton_seam.rock_t", got[1] + got[3] + got[5] + got[7]);
    EXPECT_GT(got_coal[4], 0);
}

}  // namespace
