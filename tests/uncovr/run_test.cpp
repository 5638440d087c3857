// UNCOVR in generated pit-design projects: the plan of a small bowl against
// a golden file, every label checked against the exposed block's value read
// here, the order of the plot's groups, corners, the trim of a fill-only
// last item, snapping with a mask, and the runs that end early.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "programs/uncovr/uncovr_answers.hpp"
#include "programs/uncovr/uncovr_run.hpp"
#include "render.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/box_recorder.hpp"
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

// Reads the whole file as one text, so line ends count in comparisons such as the one with "
// UNCOVR.PLT\r\n".
std::string slurp(const fs::path& p) { return fortio::read_all_text(p.string()); }

constexpr float kMiss = store::kMissing;
// Larger in size than any value used here; as a limit, with either sign, it leaves that side open.
constexpr float kOpen = 3.5e9f;

// The fixture: a bowl of pit 1 in a flat topography at 45 above the origin,
// three items: AU (labelled in pen 3), CU (the fill, no labels) and the pit
// surface's elevation (labelled in its class pens).
float bowl(int c, int r) {
    // Single cells that replace the bowl's height, each placed on or next to a limit that
    // expected_labels has to decide.
    struct Special {
        int c, r;
        float v;
    } const specials[] = {
        {3, 3, 30.0f},    // on the boundary of levels 3 and 4: level 3
        {6, 4, 30.01f},   // a little above it: level 4
        {2, 2, 45.004f},  // on the mask once snapped
        {7, 2, 45.02f},   // off the mask by 0.02
        {4, 3, 0.0f},     // no surface
        {5, 3, -3.0f},
        {2, 5, 60.0f},    // above the model: the top level
    };
    for (const Special& s : specials)
        if (s.c == c && s.r == r) return s.v;
    // The ring is the number of cells to the nearest edge of the 8 x 6 grid. Edge cells get 45 and
    // coincide with the mask, the next ring gets 33 and the floor 21: cell (4, 4) has min(3, 4, 3,
    // 2) = 2, so 45 - 24 = 21.
    const int ring = std::min({c - 1, 8 - c, r - 1, 6 - r});
    return 45.0f - 12.0f * static_cast<float>(ring);
}
float au(int c, int r, int l) {
    if (c == 5 && r == 4) return 0.5f;  // equal to its lower limit
    // The level adds a whole unit, so a label read from the level above or below is off by 1, far
    // more than the rounding allowed in expect_labels.
    return 0.37f * static_cast<float>(c) + 0.11f * static_cast<float>(r) + static_cast<float>(l);
}
float cu(int c, int r, int l) {
    if (c == 6 && r == 3) return kMiss;  // tested like any value
    // The results are 0.5, 1.5, 2.5 and 3.5, one for each of the four classes that the cuts 1, 2
    // and 3 make in bowl_plan().
    return static_cast<float>((c + r + l) % 4) + 0.5f;
}

// Everything a run needs: project, answers, and functions that supply the surfaces and models.
// `items` runs parallel to the item arrays in the answers and needs at least NITEMS functions. The
// third one returns 0 because that item's labels come from the pit surface, not from its model.
struct Plan {
    store::Project p;
    uncovr::Answers a;
    std::function<float(int, int)> pit = bowl;
    std::function<float(int, int)> mask = [](int, int) { return 45.0f; };
    std::vector<std::function<float(int, int, int)>> items = {au, cu, [](int, int, int) { return 0.0f; }};
};

// The common starting point of most tests, which change a few fields of the result before calling
// make().
Plan bowl_plan() {
    Plan t;
    t.p = support::grid_project(8, 6, 5, 20, 20, 10);
    t.p.ITYPE = 6;
    t.p.origin_east = 5000, t.p.origin_north = 8000, t.p.origin_elev = 1000;
    support::set_labels(t.p.LABGNAM, t.p.n_grade_labels, {"AU", "CU"});
    uncovr::Answers& a = t.a;
    // The name between the ampersands produces the extra plot file COPY.PLT, which the tests
    // compare with UNCOVR.PLT.
    a.ANSNAME = fortio::pad("Bowl exposed &COPY&", 64);
    a.NITEMS = 3;
    a.IPLOTVAR = {1, 1, 7};
    a.ICLAB = {1, 2, 1};
    a.IBTOP = {2, 1, 1};
    a.LABHT = 0.15f;
    a.IFRAME = 2, a.ICGRID = 2, a.GRIDSP = 50;
    // Pit 1 masked by surface 0, the topography; the title of the plot shows the same two numbers.
    a.ISTART = 1, a.ISTOP = 0;
    // Both limits exclude the value itself. AU's lower limit of 0.5 is what drops the cell where
    // au() returns exactly 0.5.
    a.COGLOW = {0.5f, -10, -kOpen};
    a.COGUP = {100, 10, kOpen};
    a.LABANG = 90;
    a.IC1 = 1, a.IC2 = 8, a.IR1 = 1, a.IR2 = 6;
    a.FRPENS = {1, 2, 3, 4, 5};
    // Pen 0 means the item gets no labels. In COLORS, -1 marks the item drawn as the fill and 1
    // takes the label pen from the item's classes.
    a.LABPEN = {3, 0, 4};
    a.COLORS[0] = 0, a.COLORS[1] = -1, a.COLORS[2] = 1;
    a.classes.thresholds[1] = {1, 2, 3};
    a.classes.pens[1] = {11, 12, 13, 14};
    a.NUMCUTS[1] = 3;
    // Compared with the world elevation, that is the surface plus 1000: the floor at 1021 gets pen
    // 21 and the ring at 1033 gets pen 22.
    a.classes.thresholds[2] = {1030};
    a.classes.pens[2] = {21, 22};
    a.NUMCUTS[2] = 1;
    return t;
}

// ---- what the plot should show, computed here -------------------------

struct Label {
    // Positions count from the lower corner of the window. In an expected label they leave out the
    // centring, which depends on the length of the written text and is applied in expect_labels.
    double x = 0, y = 0, angle = 0;
    double value = 0;  // the label's number, or the model value expected
    int decimals = 0, pen = 0;
    std::string text;  // as written
};

// A last item that is only the fill and has no label pen is dropped, both from the labels and from
// the limit tests. A single item always stays, and the n > 1 test also keeps k from being used as
// an index when there are no items.
int trimmed_items(const uncovr::Answers& a) {
    int n = a.NITEMS;
    const auto k = static_cast<std::size_t>(n - 1);
    if (n > 1 && a.COLORS[k] == -1 && a.LABPEN[k] == 0) --n;
    return n;
}

// Finds the smallest step, from 0.01 up in powers of ten, for which twice the model's height is at
// most 32767 steps. Five levels of 10 give 100 / 0.01 = 10000 and keep 0.01; fifty levels give
// 100000, so the step becomes 0.1. The 1e-9 absorbs rounding in the division.
double step_of(const store::Project& p) {
    double s = 0.01;
    while (2.0 * p.NLEV * p.lev_size / s > 32767.0 + 1e-9) s *= 10;
    return s;
}

// The labels of every shown cell, in drawing order, with positions from the
// label's own length.
std::vector<Label> expected_labels(const Plan& t) {
    const uncovr::Answers& a = t.a;
    const store::Project& p = t.p;
    // n0 divides the cell into slots and n is the number of items tested and labelled; they differ
    // when the last item is trimmed, which leaves its slot empty.
    const int n0 = a.NITEMS, n = trimmed_items(a);
    // Only an angle of exactly 90 counts; any other, such as 45, is laid out as 0.
    const bool along = a.LABANG == 90.0f;
    // For the bowl the letters are 0.15 x 20 = 3 high, and each of the three slots takes 20 / 3 =
    // 6.67 of the cell.
    const double X = p.col_size, Y = p.row_size, H = a.LABHT * Y, S = (along ? Y : X) / n0, w = H * 6 / 7;
    const double step = step_of(p);
    std::vector<Label> out;
    for (int r = a.IR1; r <= a.IR2; ++r) {
        std::vector<int> cols;
        for (int j = a.IC1; j <= a.IC2; ++j) cols.push_back(j);
        // Rows are drawn alternately: odd rows from right to left, even rows from left to right.
        // The row's number in the grid decides, so a window that starts at row 2 begins from the
        // left.
        if (r % 2 == 1) std::reverse(cols.begin(), cols.end());
        for (const int j : cols) {
            double z = t.pit(j, r);
            if (z <= 0) continue;
            // The small subtraction puts a surface on a level boundary into the lower level: 30.0
            // gives floor(2.99999) + 1 = 3, while 30.01 gives 4. A height of 60 would be level 7 -
            // 1 = 6 and is clamped to 5. The level comes from the height before it is snapped
            // below.
            const int level = std::clamp(static_cast<int>(std::floor((z - 0.0001) / p.lev_size)) + 1, 1, p.NLEV);
            if (a.ISTOP >= 0) {
                z = step * std::round(z / step);
                // Surface and mask are compared after snapping. 45.004 becomes 45.00, equals the
                // mask and is left out; 45.02 stays. Taking 1e-9 off the limit makes a difference
                // of one full 0.01 count as off the mask in spite of rounding.
                if (std::abs(z - step * std::round(t.mask(j, r) / step)) < 0.01 - 1e-9) continue;
            }
            std::vector<double> v;
            bool inside = true;
            for (int i = 1; i <= n && inside; ++i) {
                const auto k = static_cast<std::size_t>(i - 1);
                // A surface item shows the height in world elevation, snapped if there is a mask;
                // the other items read the block at the level found above.
                v.push_back(a.IPLOTVAR[k] == 7 ? z + p.origin_elev : t.items[k](j, r, level));
                inside = a.COGLOW[k] < v.back() && v.back() < a.COGUP[k];
            }
            // The loop above stops at the first item outside its limits, so v may be shorter than
            // n here and must not be used for such a cell.
            if (!inside) continue;
            for (int i = 1; i <= n; ++i) {
                const auto k = static_cast<std::size_t>(i - 1);
                if (a.LABPEN[k] == 0 || static_cast<float>(v[k]) == kMiss) continue;
                Label l;
                l.value = v[k];
                l.decimals = a.IBTOP[k];
                l.pen = a.LABPEN[k];
                if (a.COLORS[k] == 1) {
                    // The class is the first one whose cut lies above the value, so a value equal
                    // to a cut belongs to the next class: with cuts 3 and 5, a 3 takes the second
                    // pen. Above all cuts the last pen is used, so there is one more pen than
                    // cuts.
                    const auto& cuts = a.classes.thresholds[k];
                    std::size_t c = 0;
                    while (c < static_cast<std::size_t>(a.NUMCUTS[k]) && !(cuts[c] > v[k])) ++c;
                    l.pen = a.classes.pens[k][c];
                }
                // At 90 the slots stack upwards in y: the bowl's first item sits 3.33 - 1.5 = 1.83
                // above the cell's lower edge and its second 6.67 higher. Otherwise they count
                // back from the cell's right edge in x.
                l.x = (j - a.IC1) * X, l.y = (r - a.IR1) * Y;
                l.angle = along ? 90 : 0;
                // Where the item's slot starts; the centring needs the text.
                if (along)
                    l.y += S / 2 - H / 2 + (i - 1) * S, l.x += X / 2;
                else
                    l.x += X - S / 2 + H / 2 - (i - 1) * S, l.y += Y / 2;
                out.push_back(l);
            }
        }
    }
    (void)w;
    return out;
}

// Splits a position operand of the form "x,y". std::stod throws on a part that does not start with
// a number, so a malformed operand fails the test.
std::pair<double, double> xy_of(const std::string& s) {
    const std::size_t comma = s.find(',');
    return {std::stod(s.substr(0, comma)), std::stod(s.substr(comma + 1))};
}

std::vector<double> numbers_of(const std::string& s) {
    std::vector<double> v;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');) v.push_back(std::stod(part));
    return v;
}

// The labels written: every text after the last corner command up to the
// end of the drawing, with the pen it was written in.
std::vector<Label> written_labels(const std::vector<support::PlotCommand>& cmds) {
    // The last corner command opens the label group. Starting there keeps out the title and legend
    // texts, which the conversion to a number further down could not take.
    std::size_t from = 0;
    for (std::size_t i = 0; i < cmds.size(); ++i)
        if (cmds[i].code == 39) from = i;
    std::vector<Label> out;
    int pen = 0;
    // The end-of-drawing command closes the group. A run that was aborted has none, and then the
    // labels are read up to the end of the file.
    for (std::size_t i = from; i < cmds.size() && cmds[i].code != 40; ++i) {
        if (cmds[i].code == 6) pen = std::stoi(cmds[i].ops.at(0));
        if (cmds[i].code != 4) continue;
        // A text command carries the position, the angle and the text, in that order; its pen is
        // that of the latest pen command before it.
        Label l;
        std::tie(l.x, l.y) = xy_of(cmds[i].ops.at(0));
        l.angle = std::stod(cmds[i].ops.at(1));
        l.text = std::string(fortio::trim(cmds[i].ops.at(2)));
        l.value = std::stod(l.text);
        l.pen = pen;
        out.push_back(l);
    }
    return out;
}

// Every label is the value of its exposed block to its decimals, in its
// pen, at its place in its cell; no other cell is labelled.
void expect_labels(const Plan& t, const std::string& what) {
    const std::vector<Label> want = expected_labels(t);
    const std::vector<Label> got = written_labels(support::plot_commands(support::read_lines("UNCOVR.PLT")));
    // The lists are compared pairwise below, so a difference in number has to stop here. Pairing
    // by index also checks the drawing order.
    ASSERT_EQ(got.size(), want.size()) << what;
    const double w = t.a.LABHT * t.p.row_size * 6 / 7;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Label &g = got[i], &e = want[i];
        // A label may be off by half a unit of its last decimal, 0.005 for two decimals. The
        // relative parts allow for the single precision of the model values.
        const double unit = std::pow(10.0, -std::max(e.decimals, 0));
        EXPECT_LE(std::abs(g.value - e.value), unit / 2 * (1 + 1e-5) + std::abs(e.value) * 1e-6)
            << what << " label " << i << ": " << g.text << " for " << e.value;
        const std::size_t point = g.text.find('.');
        EXPECT_EQ(point == std::string::npos ? 0 : g.text.size() - point - 1,
                  static_cast<std::size_t>(std::max(e.decimals, 0)))
            << what << " label " << i << ": " << g.text;
        EXPECT_EQ(g.pen, e.pen) << what << " label " << i;
        EXPECT_EQ(g.angle, e.angle) << what << " label " << i;
        // The text is centred by its own length: six characters of 3 x 6 / 7 = 2.57 put the start
        // 7.71 before the middle. At angle 90 that distance comes off x, otherwise off y.
        const double half = static_cast<double>(g.text.size()) * w / 2;
        const double ex = e.angle == 90 ? e.x - half : e.x, ey = e.angle == 90 ? e.y : e.y - half;
        EXPECT_NEAR(g.x, ex, 1e-3) << what << " label " << i << ": " << g.text;
        EXPECT_NEAR(g.y, ey, 1e-3) << what << " label " << i << ": " << g.text;
    }
}

// ---- runs -------------------------------------------------------------

class UncovrRun : public ::testing::Test {
public:
    void SetUp() override { make(bowl_plan()); }

    // Builds the whole folder for a plan: surfaces, models, title block and answer set. It
    // replaces everything a test wrote earlier, so files that a test adds or removes must be dealt
    // with after this call.
    void make(const Plan& t) {
        folder_.reset();
        t_ = t;
        folder_ = std::make_unique<support::ProjectFolder>(t.p);
        const store::Project& p = t.p;
        // The topography file takes the mask function, which serves mask number 0. A mask with
        // another positive number gets its own file below, unless it equals the pit, whose surface
        // would then be overwritten.
        support::write_surface("T200", p.NCOL, p.NROW, t.mask);
        support::write_surface(store::DBNAME(2, 2, t.a.ISTART, 0), p.NCOL, p.NROW, t.pit);
        if (t.a.ISTOP > 0 && t.a.ISTOP != t.a.ISTART)
            support::write_surface(store::DBNAME(2, 2, t.a.ISTOP, 0), p.NCOL, p.NROW, t.mask);
        for (int i = 1; i <= t.a.NITEMS; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            // The file name follows from the item's variable and label, so the bowl's items become
            // G101, G102 and G701. Label 0 stands for the file R200.
            const std::string name = t.a.ICLAB[k] == 0 ? "R200" : store::DBNAME(5, t.a.IPLOTVAR[k], t.a.ICLAB[k], 0);
            support::write_model(name, p.NCOL, p.NROW, p.NLEV, t.items[k]);
        }
        support::write_titblock({support::sample_titblock()});
        write_answers();
    }
    // Encodes the answers of t_, so a test that edits t_.a must call this, or run(), before the
    // program sees the change.
    void write_answers() {
        frame::AnswerRecord r(uncovr::uncovr_answers());
        uncovr::encode_answers(t_.a, r);
        support::write_answer_set("UNCOVR.ANS", {r});
    }
    // Runs the program on the folder exactly as it stands. Tests that damage or remove the answer
    // set need this one, because run() would write it anew.
    static int run_as_is(std::vector<std::string> args = {"FL=UNCOVR.FLG"}) {
        return support::run_main("uncovr", args, [](int argc, char** argv) { return uncovr::UNCOVR(argc, argv); });
    }
    int run() {
        write_answers();
        return run_as_is();
    }
    std::vector<support::PlotCommand> commands() const {
        return support::plot_commands(support::read_lines("UNCOVR.PLT"));
    }

    Plan t_;
    std::unique_ptr<support::ProjectFolder> folder_;
};

// Walks through the plot command by command after the comparison with the stored file, so a change
// in the order of the groups is reported where it happens.
TEST_F(UncovrRun, BowlAgainstItsGoldenFileInTheOrderOfItsGroups) {
    support::BoxRecorder boxes;
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(boxes.errors().empty());
    support::expect_golden("UNCOVR.PLT", "uncovr", "UNCOVR_bowl.PLT");
    support::expect_golden("UNCOVR.SCL", "uncovr", "UNCOVR_bowl.SCL");
    EXPECT_EQ(slurp("UNCOVR.FLG"), " UNCOVR.PLT\r\n");
    EXPECT_EQ(slurp("COPY.PLT"), slurp("UNCOVR.PLT"));
    expect_labels(t_, "bowl");

    // [39 fill 40] 6 35 title 35, the frame ending with 8, 35 legend 35,
    // 39 8 6, the labels, 40, the frame and title block, 9.
    const std::vector<support::PlotCommand> c = commands();
    // codes runs parallel to c, so one index serves both. The at() calls throw if the plot ends
    // too soon instead of reading past it.
    std::vector<int> codes;
    for (const auto& x : c) codes.push_back(x.code);
    std::size_t i = 0;
    ASSERT_EQ(codes.at(i++), 39);
    int rects = 0;
    for (; codes.at(i) != 40; ++i) {
        ASSERT_TRUE(codes[i] == 6 || codes[i] == 15) << i;
        if (codes[i] == 15) ++rects;
        // The fill in CU's class pens.
        if (codes[i] == 6) {
            EXPECT_GE(std::stoi(c[i].ops.at(0)), 11) << i;
        }
    }
    EXPECT_GT(rects, 0);
    ++i;
    EXPECT_EQ(codes.at(i), 6);
    EXPECT_EQ(c.at(i++).ops.at(0), "4");
    ASSERT_EQ(codes.at(i++), 35);
    EXPECT_EQ(codes.at(i++), 8);
    // The second and fourth texts are ISTART and ISTOP from the answers, pit 1 and mask 0.
    std::vector<std::string> title;
    for (; codes.at(i) == 4; ++i) title.emplace_back(fortio::trim(c[i].ops.at(2)));
    EXPECT_EQ(title, (std::vector<std::string>{"EXPOSED BLOCKS FOR CONE", "1", "MASKED BY", "0"}));
    ASSERT_EQ(codes.at(i++), 35);
    // i stands just after the bracket that closes the title, so the next 35 opens the legend. If
    // there is none, the result equals the size and the check below stops the test before it is
    // used as an index.
    const std::size_t legend = static_cast<std::size_t>(std::find(codes.begin() + static_cast<long>(i), codes.end(), 35) - codes.begin());
    ASSERT_LT(legend, codes.size());
    EXPECT_EQ(codes.at(legend - 1), 8);
    const std::size_t legend_end = static_cast<std::size_t>(std::find(codes.begin() + static_cast<long>(legend) + 1, codes.end(), 35) - codes.begin());
    ASSERT_LT(legend_end, codes.size());
    i = legend_end + 1;
    EXPECT_EQ(codes.at(i++), 39);
    EXPECT_EQ(codes.at(i++), 8);
    EXPECT_EQ(codes.at(i), 6);
    EXPECT_EQ(c.at(i++).ops.at(0), "1");
    // Between the corners and the end of the drawing only pen changes and texts may occur; a
    // rectangle here would be drawn over the labels.
    for (; codes.at(i) != 40; ++i) ASSERT_TRUE(codes[i] == 6 || codes[i] == 4) << i;
    EXPECT_EQ(codes.at(i + 1), 10);
    EXPECT_EQ(codes.back(), 9);

    // The picture, to look at.
    plt2png::ScaleFile scl;
    std::string error;
    ASSERT_TRUE(plt2png::parse_scale(slurp("UNCOVR.SCL"), scl, error)) << error;
    plt2png::Options opt;
    opt.dpi = 100;
    std::vector<plt2png::Image> pics;
    ASSERT_TRUE(plt2png::render(slurp("UNCOVR.PLT"), plt2png::geometry(scl, opt), opt, pics, error)) << error;
    ASSERT_EQ(pics.size(), 1u);
    ASSERT_TRUE(plt2png::write_png("UNCOVR_bowl.png", pics[0], error)) << error;
    // The picture is copied out only when the environment variable names a folder; that folder
    // must exist, or the copy throws.
    if (const char* keep = std::getenv("STRATIVA_KEEP_PNG"))
        fs::copy_file("UNCOVR_bowl.png", std::string(keep) + "/UNCOVR_bowl.png", fs::copy_options::overwrite_existing);
}

TEST_F(UncovrRun, EveryLabelIsTheValueOfItsExposedBlock) {
    struct Case {
        const char* what;
        std::function<void(Plan&)> change;
    } const cases[] = {
        {"with the topography as mask", [](Plan&) {}},
        {"without mask", [](Plan& t) { t.a.ISTOP = -1; }},
        {"labels along the rows", [](Plan& t) { t.a.LABANG = 0; }},
        {"an angle of 45 laid out as 0", [](Plan& t) { t.a.LABANG = 45; }},
        {"a window inside the grid", [](Plan& t) { t.a.IC1 = 2, t.a.IC2 = 7, t.a.IR1 = 2, t.a.IR2 = 5; }},
        {"a turned project", [](Plan& t) { t.p.rotation = 30; }},
        {"AU in its class pens", [](Plan& t) {
             // Two cuts make three classes: an AU value of 4.2 lies between 3 and 5 and takes pen
             // 32 in place of the fixed pen 3.
             t.a.COLORS[0] = 1;
             t.a.classes.thresholds[0] = {3, 5};
             t.a.classes.pens[0] = {31, 32, 33};
             t.a.NUMCUTS[0] = 2;
         }},
        {"the surface item first, with an open upper limit on AU", [](Plan& t) {
             // Every array that describes an item is swapped together with its model function, so
             // files and contents still match. ICLAB needs no swap, as both items have label 1.
             // After the swap COGUP[2] is AU's limit.
             std::swap(t.a.IPLOTVAR[0], t.a.IPLOTVAR[2]);
             std::swap(t.a.IBTOP[0], t.a.IBTOP[2]);
             std::swap(t.a.COGLOW[0], t.a.COGLOW[2]);
             std::swap(t.a.COGUP[0], t.a.COGUP[2]);
             std::swap(t.a.LABPEN[0], t.a.LABPEN[2]);
             std::swap(t.a.COLORS[0], t.a.COLORS[2]);
             std::swap(t.a.classes.thresholds[0], t.a.classes.thresholds[2]);
             std::swap(t.a.classes.pens[0], t.a.classes.pens[2]);
             std::swap(t.a.NUMCUTS[0], t.a.NUMCUTS[2]);
             std::swap(t.items[0], t.items[2]);
             t.a.COGUP[2] = kOpen;
         }},
        {"the surface within its limits only in the bowl's floor", [](Plan& t) {
             // The limits exclude their own values: the floor at 1021 stays, while the cell at
             // exactly 1030 and the ring at 1033 drop out.
             t.a.COGLOW[2] = 1020, t.a.COGUP[2] = 1030;
         }},
    };
    for (const Case& c : cases) {
        Plan t = bowl_plan();
        c.change(t);
        make(t);
        support::BoxRecorder boxes;
        ASSERT_EQ(run(), 0) << c.what;
        EXPECT_TRUE(boxes.errors().empty()) << c.what;
        expect_labels(t_, c.what);
        // If no cell were expected and none drawn, expect_labels would pass without having checked
        // anything.
        EXPECT_FALSE(written_labels(commands()).empty()) << c.what;
    }
}

// The window covers columns 2 to 7 and rows 2 to 5 of 20 x 20 blocks, so it runs from 20 to 140
// and from 20 to 100. Without rotation the origin (5000, 8000) is added, which gives 5020, 8020
// and 5140, 8100.
TEST_F(UncovrRun, CornersAreWorldPositionsUnlessTheProjectIsTurned) {
    struct Case {
        float rotation;
        std::vector<double> corners;
    } const cases[] = {
        {0, {5020, 8020, 5, 5140, 8100, 5}},
        {30, {20, 20, 5, 140, 100, 5}},
    };
    for (const Case& c : cases) {
        Plan t = bowl_plan();
        t.p.rotation = c.rotation;
        t.a.IC1 = 2, t.a.IC2 = 7, t.a.IR1 = 2, t.a.IR2 = 5;
        make(t);
        ASSERT_EQ(run(), 0);
        const auto corners = support::only_code(commands(), 39);
        ASSERT_EQ(corners.size(), 2u) << "the fill's and the labels'";
        for (const auto& k : corners) {
            const std::vector<double> v = numbers_of(k.ops.at(0));
            ASSERT_EQ(v.size(), 6u);
            for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(v[i], c.corners[i], 1e-6) << c.rotation << " " << i;
        }
    }
}

TEST_F(UncovrRun, AFillOnlyLastItemIsTrimmedButKeepsItsSlot) {
    Plan t = bowl_plan();
    t.a.NITEMS = 2;  // AU labelled, CU the fill without labels
    make(t);
    ASSERT_EQ(run(), 0);
    expect_labels(t_, "two items");
    const std::vector<support::PlotCommand> c = commands();
    // The fill is CU's; the legend names AU alone.
    EXPECT_FALSE(support::only_code(c, 15).empty());
    // The legend is found by counting the 35 commands: the first two enclose the title, the third
    // opens the legend and the fourth closes it. Texts of eight characters or fewer are passed
    // over, so only the item names are collected.
    std::vector<std::string> names;
    bool in_legend = false;
    int brackets = 0;
    for (const auto& x : c) {
        if (x.code == 35 && ++brackets == 3) in_legend = true;
        if (x.code == 35 && brackets == 4) in_legend = false;
        if (in_legend && x.code == 4 && x.ops.at(2).size() > 8) names.emplace_back(fortio::trim(x.ops.at(2)));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"KRIGED  AU", "KRIGED  AU"}));
    // Half the cell per slot: AU's labels start a quarter up, less half a height.
    const std::vector<Label> got = written_labels(c);
    ASSERT_FALSE(got.empty());
    // Two slots make 10 each, so the middle of the first is at 5, and half the letter height of 3
    // comes off. fmod removes the offset of the row.
    for (const Label& l : got) EXPECT_NEAR(std::fmod(l.y, 20.0), 5.0 - 1.5, 1e-3) << l.text;
}

TEST_F(UncovrRun, WithoutItemsOnlyTitleAndFrame) {
    Plan t = bowl_plan();
    t.a.NITEMS = 0;
    make(t);
    ASSERT_EQ(run(), 0);
    const std::vector<support::PlotCommand> c = commands();
    EXPECT_TRUE(support::only_code(c, 15).empty());
    // The two brackets of the title are the only ones left, so there is no legend; the single
    // corner command below shows that the fill group is missing too.
    EXPECT_EQ(support::only_code(c, 35).size(), 2u);
    EXPECT_TRUE(written_labels(c).empty());
    EXPECT_EQ(support::only_code(c, 39).size(), 1u);
}

// The setter takes a window the wrong way round; the run then draws the
// title and frame of no cells.
TEST_F(UncovrRun, AWindowTheWrongWayRoundDrawsNoCells) {
    Plan t = bowl_plan();
    // make() still writes complete surfaces and models, so the empty plot is due to the window
    // alone.
    t.a.IC1 = 6, t.a.IC2 = 3;
    make(t);
    ASSERT_EQ(run(), 0);
    const std::vector<support::PlotCommand> c = commands();
    EXPECT_TRUE(support::only_code(c, 15).empty());
    EXPECT_TRUE(written_labels(c).empty());
    EXPECT_EQ(support::read_lines("UNCOVR.PLT").back(), "9");
}

TEST_F(UncovrRun, SurfacesSnapToTheStepOfTheModelsHeight) {
    // 50 levels of 10: a step of 0.1, so 123.44 and 123.46 show as 123.40
    // and 123.50; 123.43 lies on a mask of 123.38 once both are snapped.
    Plan t;
    t.p = support::grid_project(3, 2, 50, 20, 20, 10);
    t.p.ITYPE = 6;
    // Only row 1 has a surface; the zeros in row 2 mean none. Column 3 is the one that meets its
    // mask: 123.43 and 123.38 both snap to 123.40.
    t.pit = [](int c, int r) { return r == 1 ? (c == 1 ? 123.44f : c == 2 ? 123.46f : 123.43f) : 0.0f; };
    t.mask = [](int c, int) { return c == 3 ? 123.38f : 100.0f; };
    t.items = {[](int, int, int) { return 0.0f; }};
    t.a.ANSNAME = fortio::pad("Snapped", 64);
    t.a.NITEMS = 1;
    // Label 0 makes make() write the model as R200. The labels still show the surface, because the
    // variable is 7.
    t.a.IPLOTVAR[0] = 7, t.a.ICLAB[0] = 0, t.a.IBTOP[0] = 2, t.a.LABPEN[0] = 2;
    t.a.COGLOW[0] = -kOpen, t.a.COGUP[0] = kOpen;
    t.a.LABHT = 0.1f, t.a.LABANG = 90;
    t.a.ISTART = 3, t.a.ISTOP = 0;
    t.a.IC1 = 1, t.a.IC2 = 3, t.a.IR1 = 1, t.a.IR2 = 2;
    t.a.FRPENS = {1, 1, 1, 1, 1};
    make(t);
    ASSERT_EQ(run(), 0);
    std::vector<std::string> texts;
    for (const Label& l : written_labels(commands())) texts.push_back(l.text);
    // Column 3 is masked and row 1 is drawn from the right, so column 2 comes before column 1.
    EXPECT_EQ(texts, (std::vector<std::string>{"123.50", "123.40"}));  // row 1 from the right
    expect_labels(t_, "snapped");
}

TEST_F(UncovrRun, RefusedRunsLeaveTheOldPlot) {
    // Wraps a change to the answers so that it also reaches the file on disk. f is captured by
    // value because the returned function is called long after this one has ended.
    auto answers = [](std::function<void(uncovr::Answers&)> f) {
        return [f](UncovrRun& u) {
            f(u.t_.a);
            u.write_answers();
        };
    };
    struct Case {
        const char* what;
        std::function<void(UncovrRun&)> change;
        std::string message;  // "": DBCHECK's own box, checked by its start
        bool old_kept = true;
    } const cases[] = {
        {"grade project", [](UncovrRun& u) { u.t_.p.ITYPE = 5, support::write_project(u.t_.p); },
         "ERROR: Itype must be KVR"},
        {"answer set missing", [](UncovrRun&) { fs::remove("UNCOVR.ANS"); },
         "ERROR: Answerfile UNCOVR.ANS does not exist"},
        {"eleven items", answers([](uncovr::Answers& a) { a.NITEMS = 11; }),
         "ERROR: Number of items NITEMS 11 in UNCOVR.ANS is not 0 to 10"},
        {"column 9", answers([](uncovr::Answers& a) { a.IC2 = 9; }),
         "ERROR: Columns 1 to 9 are not within 1 to 8 in UNCOVR.ANS"},
        {"row 0", answers([](uncovr::Answers& a) { a.IR1 = 0; }),
         "ERROR: Rows 0 to 6 are not within 1 to 6 in UNCOVR.ANS"},
        {"pit 100", answers([](uncovr::Answers& a) { a.ISTART = 100; }),
         "ERROR: Pit number ISTART 100 in UNCOVR.ANS is not 0 to 99"},
        {"pit -1", answers([](uncovr::Answers& a) { a.ISTART = -1; }),
         "ERROR: Pit number ISTART -1 in UNCOVR.ANS is not 0 to 99"},
        {"mask 100", answers([](uncovr::Answers& a) { a.ISTOP = 100; }),
         "ERROR: Mask number ISTOP 100 in UNCOVR.ANS is above 99"},
        {"no model file of the surface item", [](UncovrRun&) { fs::remove("G701"); }, " ERROR: The file size for G701"},
        {"short AU model", [](UncovrRun&) { support::write_bytes("G101", 100); }, " ERROR: The file size for G101"},
        {"no pit surface", [](UncovrRun&) { fs::remove("T201"); }, " ERROR: The file size for T201"},
        {"no mask", answers([](uncovr::Answers& a) { a.ISTOP = 4; }), " ERROR: The file size for T204"},
        {"mask equal to the pit", answers([](uncovr::Answers& a) { a.ISTOP = 1; }), " ERROR: File T201"},
        {"no title block", [](UncovrRun&) { fs::remove("TITBLOCK.ANS"); }, "Plot Frame Answerfile does not exist"},
        {"scale file held by a folder",
         [](UncovrRun&) {
             // The old scale file has to go first, since a folder cannot be made under the name of
             // an existing file. This case cannot compare the old contents, hence old_kept is
             // false.
             fs::remove("UNCOVR.SCL");
             fs::create_directory("UNCOVR.SCL");
         },
         "ERROR: Cannot overwrite File UNCOVR.SCL", false},
    };
    for (const Case& c : cases) {
        make(bowl_plan());
        // Written after make(), which starts a new folder. The old texts let the checks below tell
        // a file that was left alone from one that was opened and emptied.
        std::ofstream("UNCOVR.PLT") << "old plot\r\n";
        std::ofstream("UNCOVR.SCL") << "old scale\r\n";
        c.change(*this);
        support::BoxRecorder boxes;
        EXPECT_EQ(run_as_is(), 1) << c.what;
        // Exactly one box is expected, and the check must stop the test before the first box is
        // read.
        ASSERT_EQ(boxes.errors().size(), 1u) << c.what;
        EXPECT_EQ(boxes.errors()[0].substr(0, c.message.size()), c.message) << c.what;
        EXPECT_FALSE(fs::exists("UNCOVR.FLG")) << c.what;
        if (c.old_kept) {
            EXPECT_EQ(slurp("UNCOVR.PLT"), "old plot\r\n") << c.what;
            EXPECT_EQ(slurp("UNCOVR.SCL"), "old scale\r\n") << c.what;
        }
    }
}

TEST_F(UncovrRun, BatchOverrideWithErrorsStopsAtOnce) {
    std::ofstream("UNCOVR.PLT") << "old plot\r\n";
    const std::string set_before = slurp("UNCOVR.ANS");
    // The first line is acceptable and the second is below ISTART's minimum of 1, so the unchanged
    // answer set shows that a template with an error is not applied in part.
    support::write_lines("T.TPL", {"IC1 = 2", "ISTART = 0"});
    support::BoxRecorder boxes;
    EXPECT_NE(run_as_is({"TF=T.TPL", "BO=run.log", "FL=UNCOVR.FLG"}), 0);
    const std::vector<std::string> log = support::read_lines("run.log");
    EXPECT_NE(std::find(log.begin(), log.end(), " Batch Override Found one or more Errors "), log.end());
    EXPECT_TRUE(slurp("UNCOVR.ANS") == set_before);
    EXPECT_EQ(slurp("UNCOVR.PLT"), "old plot\r\n");
    EXPECT_FALSE(fs::exists("UNCOVR.FLG"));
}

TEST_F(UncovrRun, AbortAtARowKeepsThePlotAsWrittenAndItsCopy) {
    support::BoxRecorder boxes;
    support::StatusDialog seen;
    boxes.script().press(2, 2);  // found at the third row's look
    // The status window is recorded while the question is open, since that is when it still shows
    // the row at which the run was interrupted.
    boxes.script().answer([&](platform::Dialog&) {
        seen = support::status_dialog();
        return 6;
    });
    // Confirming the question ends the run with status 1 and without a flag file, yet the copy
    // named in the title is still made from what was plotted so far.
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(boxes.script().contains("Abort Run?"));
    EXPECT_EQ(seen.phase, "Processing Row");
    EXPECT_EQ(seen.text, "Plotting Values");
    EXPECT_EQ(seen.counter, "   3");
    EXPECT_EQ(seen.lo, 1);
    EXPECT_EQ(seen.hi, 6);
    EXPECT_EQ(seen.pos, 3);
    EXPECT_FALSE(fs::exists("UNCOVR.FLG"));
    EXPECT_EQ(slurp("COPY.PLT"), slurp("UNCOVR.PLT"));
    // Rows 1 and 2 labelled, no end of drawing or file.
    const std::vector<Label> got = written_labels(commands());
    ASSERT_FALSE(got.empty());
    // Two rows of 20 end at 40, so a label at or above that would belong to row 3, where the run
    // stopped.
    for (const Label& l : got) EXPECT_LT(l.y, 40.0) << l.text;
    EXPECT_NE(support::read_lines("UNCOVR.PLT").back(), "9");
}

TEST_F(UncovrRun, RunsUnattendedAsAProcess) {
    // The template repeats values the answer set already has, so the override is exercised while
    // t_ still describes the plot that expect_labels checks.
    support::write_lines("T.TPL", {"ISTART = 1", "IC1 = 1", "IC2 = 8"});
    const auto r = support::run_process(support::bin("uncovr"), {"TF=T.TPL", "BO=run.log", "FL=F.FLG"},
                                        folder_->path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp("F.FLG"), " UNCOVR.PLT\r\n");
    const std::string log = slurp("run.log");
    EXPECT_NE(log.find("Running program UNCOVR"), std::string::npos) << log;
    EXPECT_NE(log.find("Batch Override Successful"), std::string::npos) << log;
    expect_labels(t_, "unattended");
}

}  // namespace
