// The class fill of the cell plots on small model files: classes, limits,
// merged runs, levels outside the model, seam bands and the exposed blocks
// of a plan; and the merged runs against one rectangle per block, drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cellplot/class_fill.hpp"
#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "plot/cells.hpp"
#include "plot/plot.hpp"
#include "render.hpp"
#include "store/modelfile.hpp"
#include "support/model_builder.hpp"
#include "support/plot_commands.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr float kMiss = store::kMissing;
constexpr int kPlot = 3;

// Thresholds 10, 20, 30 of item 1: below 10 pen 5, to 20 pen 7, to 30 pen
// 0 (not drawn), from 30 pen 9.
void set_classes(plot::Plot& p, std::vector<float> cuts = {10, 20, 30}, std::vector<int> pens = {5, 7, 0, 9}) {
    p.classes = plot::ColourClasses();
    for (std::size_t i = 0; i < cuts.size(); ++i) p.classes.thresholds[0][i] = cuts[i];
    for (std::size_t i = 0; i < pens.size(); ++i) p.classes.pens[0][i] = pens[i];
    const std::int32_t used[] = {static_cast<std::int32_t>(cuts.size())};
    plot::close_colour_classes(p.classes, used);
    p.classes.current = 1;
}

// A labelled file written and opened on a channel.
void open_model(int channel, const std::string& name, int ncol, int nrow, int nlev, const support::ModelFn& v) {
    fortio::channels().close(channel);
    support::write_model(name, ncol, nrow, nlev, v);
    fortio::channels().open_direct(channel, name, fortio::Status::Old, static_cast<std::size_t>(ncol) * 4);
}

// The rectangles written: pen and corners as written.
struct Rect {
    int pen;
    std::string from, to;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rect& r) { return o << r.pen << ":" << r.from << "-" << r.to; }

template <class Draw>
std::vector<Rect> rects(Draw draw) {
    plot::Plot p;
    set_classes(p);
    // A name of this process's own: tests that draw outside a project
    // folder share the test folder with the others running beside them.
    const std::string file = "T" + std::to_string(::getpid()) + ".PLT";
    std::filesystem::remove(file);
    p.PLTOPEN(kPlot, file);
    draw(p);
    fortio::channels().close(kPlot);
    const auto cmds = support::plot_commands(support::read_lines(file));
    std::filesystem::remove(file);
    std::vector<Rect> out;
    for (std::size_t i = 0; i < cmds.size(); ++i) {
        EXPECT_TRUE(cmds[i].code == 6 || cmds[i].code == 15) << cmds[i].code;
        if (cmds[i].code == 15) out.push_back({std::stoi(cmds[i - 1].ops[0]), cmds[i].ops[0], cmds[i].ops[1]});
    }
    return out;
}

cellplot::Items items(int count, float lo = -1000, float up = 1000) {
    cellplot::Items it;
    it.count = count, it.fill = 1;
    it.COGLOW.fill(lo);
    it.COGUP.fill(up);
    return it;
}

// A section along the only row of a model of `n` columns, cells 2 wide.
struct RowSection {
    std::vector<std::int32_t> rows, cols;
    cellplot::SectionFill f;
    explicit RowSection(int n, int nlev = 1) {
        for (int c = 1; c <= n; ++c) rows.push_back(1), cols.push_back(c);
        f.iunit = kPlot, f.INDEXROW = rows, f.INDEXCOL = cols, f.NCUT = n;
        f.CELLW = 2, f.level_height = 5, f.NROW = 1, f.NCOL = n, f.NLEV = nlev;
        f.items = items(2);
    }
};

class ClassFill : public ::testing::Test {
protected:
    support::ProjectFolder folder_{support::grid_project(8, 3, 4)};
    cellplot::ClassFill fill_;
};

TEST_F(ClassFill, SectionClassesLimitsAndRuns) {
    struct Case {
        const char* what;
        std::vector<float> item1, item2;
        std::vector<Rect> want;
    } const cases[] = {
        {"three in pen 5, one in pen 7", {1, 2, 3, 15}, {0, 0, 0, 0}, {{5, "0.,0.", "6.,5."}, {7, "6.,0.", "8.,5."}}},
        {"a block outside a limit splits a run", {1, 2, 3}, {0, 1000, 0}, {{5, "0.,0.", "2.,5."}, {5, "4.,0.", "6.,5."}}},
        {"a value on a limit excludes", {-1000, 1}, {0, 0}, {{5, "2.,0.", "4.,5."}}},
        {"a threshold opens the class above", {9.99f, 10, 20, 30}, {0, 0, 0, 0},
         {{5, "0.,0.", "2.,5."}, {7, "2.,0.", "4.,5."}, {9, "6.,0.", "8.,5."}}},
        {"pen 0 splits a run", {1, 25, 2}, {0, 0, 0}, {{5, "0.,0.", "2.,5."}, {5, "4.,0.", "6.,5."}}},
        {"up to the closing threshold", {999, 999998}, {0, 0}, {{9, "0.,0.", "4.,5."}}},
        {"an unestimated fill value excludes", {1, kMiss, 2}, {0, 0, 0}, {{5, "0.,0.", "2.,5."}, {5, "4.,0.", "6.,5."}}},
        // In a section an unestimated value of another item is not tested.
        {"another item unestimated", {1, 2}, {kMiss, 0}, {{5, "0.,0.", "4.,5."}}},
        {"nothing drawn, nothing written", {25, kMiss}, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.item1.size());
        open_model(6, "ITEM1", n, 1, 1, [&](int col, int, int) { return c.item1[static_cast<std::size_t>(col - 1)]; });
        open_model(7, "ITEM2", n, 1, 1, [&](int col, int, int) { return c.item2[static_cast<std::size_t>(col - 1)]; });
        RowSection s(n);
        s.f.items.COGUP[0] = 1.0e7f;
        EXPECT_EQ(rects([&](plot::Plot& p) { fill_.RECTFILL_SV(p, s.f); }), c.want) << c.what;
    }
}

TEST_F(ClassFill, SectionLevelsOutsideTheModelReadNothing) {
    // Four levels: level l holds pen 5 in column 1 and pen 7 in column 2
    // from level 3 up. Levels 0 and 5 would be records 0 and 5 of a file
    // of four: read strictly, either would stop the run.
    open_model(6, "ITEM1", 2, 1, 4, [](int col, int, int l) { return col == 2 && l >= 3 ? 15.0f : 1.0f; });
    RowSection s(2, 4);
    s.f.items = items(1);
    s.f.ISTART = 0, s.f.ISTOP = 5;
    const std::vector<Rect> want = {{5, "0.,5.", "4.,10."},
                                    {5, "0.,10.", "4.,15."},
                                    {5, "0.,15.", "2.,20."}, {7, "2.,15.", "4.,20."},
                                    {5, "0.,20.", "2.,25."}, {7, "2.,20.", "4.,25."}};
    EXPECT_EQ(rects([&](plot::Plot& p) { fill_.RECTFILL_SV(p, s.f); }), want);
    // The next call reads the file now on the channel, not the rows kept.
    open_model(6, "ITEM1B", 2, 1, 4, [](int, int, int) { return 15.0f; });
    s.f.ISTART = s.f.ISTOP = 1;
    EXPECT_EQ(rects([&](plot::Plot& p) { fill_.RECTFILL_SV(p, s.f); }), (std::vector<Rect>{{7, "0.,0.", "4.,5."}}));
}

TEST_F(ClassFill, SeamBands) {
    // The seam code is the only item and fills; each cell is its own
    // rectangle. Window 10 to 40 above the origin, VSCALE 2.
    struct Case {
        const char* what;
        float top, bottom;  // the seam's surfaces
        bool last;          // the last seam: its bottom is elevation 0
        int fixthk;
        std::vector<Rect> want;
    } const cases[] = {
        {"a band inside", 20, 12, false, 0, {{5, "0.,4.", "2.,20."}, {5, "2.,4.", "4.,20."}}},
        {"fixed thickness 4 about the middle", 20, 12, false, 1, {{5, "0.,8.", "2.,16."}, {5, "2.,8.", "4.,16."}}},
        {"cut to the window", 50, 5, false, 0, {{5, "0.,0.", "2.,60."}, {5, "2.,0.", "4.,60."}}},
        {"above the window", 60, 45, false, 0, {}},
        {"no thickness", 20, 20, false, 0, {}},
        {"no thickness, fixed thickness", 20, 20, false, 1, {{5, "0.,16.", "2.,24."}, {5, "2.,16.", "4.,24."}}},
        {"fixed thickness at the window top", 60, 45, false, 1, {}},
        {"the last seam down to 0", 30, 25, true, 0, {{5, "0.,20.", "2.,80."}, {5, "2.,20.", "4.,80."}}},
    };
    for (const auto& c : cases) {
        open_model(16, "TOPZ", 2, 1, 1, [&](int, int, int) { return c.top; });
        fortio::channels().close(17);
        if (!c.last) open_model(17, "BOTZ", 2, 1, 1, [&](int, int, int) { return c.bottom; });
        RowSection s(2);
        s.f.seam = true, s.f.seam_no = c.last ? 3 : 2, s.f.NSEAM = 3, s.f.seam_code = 4, s.f.ISEAMITEM = 1;
        s.f.items = items(1);
        // The last seam's window reaches below elevation 0.
        s.f.window_bottom = c.last ? -10.0f : 10.0f, s.f.window_top = 40, s.f.VSCALE = 2;
        s.f.IFIXTHK = c.fixthk, s.f.FIXTHK = 4;
        EXPECT_EQ(rects([&](plot::Plot& p) { fill_.RECTFILL_SV(p, s.f); }), c.want) << c.what;
    }
}

// A plan window of columns 2 to 5 of row 2 (levels of 10, five of them);
// the pit surface on channel 30, item 1 = 100 x level + column.
TEST_F(ClassFill, ExposedBlocks) {
    struct Case {
        const char* what;
        std::vector<float> pit, mask;  // columns 2 to 5; no mask when empty
        std::vector<Rect> want;
    } const cases[] = {
        // 30 lies on the boundary of levels 3 and 4: level 3; 30.01 level 4.
        {"the level below the surface", {30, 30, 30.01f, 5}, {},
         {{13, "0.,0.", "2.,1."}, {14, "2.,0.", "3.,1."}, {11, "3.,0.", "4.,1."}}},
        {"above the top, at or below 0, missing", {120, 0, -3, kMiss}, {}, {{15, "0.,0.", "1.,1."}}},
        // Rounded to 0.1: 31.04 and 30.96 are both 31.
        {"where the mask agrees nothing is drawn", {31.04f, 31.04f, 20, 20}, {30.96f, 31.5f, 20.004f, 10},
         {{14, "1.,0.", "2.,1."}, {12, "3.,0.", "4.,1."}}},
    };
    for (const auto& c : cases) {
        open_model(30, "PIT", 6, 3, 1, [&](int col, int, int) {
            return col >= 2 && col <= 5 ? c.pit[static_cast<std::size_t>(col - 2)] : 1.0f;
        });
        open_model(20, "ITEM1", 6, 3, 5, [](int col, int, int l) { return 100.0f * l + col; });
        cellplot::UncoverFill f;
        f.iunit = kPlot, f.IR1 = f.IR2 = 2, f.IC1 = 2, f.IC2 = 5, f.XSIZE = 1, f.YSIZE = 1;
        f.items = items(1);
        f.NROW = 3, f.NCOL = 6, f.ZSIZE = 10, f.NLEV = 5, f.ZSTEP = 0.099999994f;
        if (!c.mask.empty()) {
            open_model(35, "MASK", 6, 3, 1, [&](int col, int, int) {
                return col >= 2 && col <= 5 ? c.mask[static_cast<std::size_t>(col - 2)] : 1.0f;
            });
            f.mask = 1;
        }
        const auto drawn = rects([&](plot::Plot& p) {
            set_classes(p, {200, 300, 400, 500}, {11, 12, 13, 14, 15});
            fill_.RECTFILL_UC(p, f);
        });
        EXPECT_EQ(drawn, c.want) << c.what;
    }
}

TEST_F(ClassFill, ExposedBlocksSurfaceItemAndLimits) {
    // Item 1 is the pit surface itself (tested and filled as elevations
    // above the origin 1000), item 2 a model with one unestimated block,
    // which a plan tests like any value.
    // Column 3 lies on item 1's upper limit; column 4 is left out by its
    // unestimated item 2 alone.
    open_model(20, "PIT", 4, 1, 1, [](int col, int, int) { return std::vector<float>{5, 15, 25, 22}[col - 1]; });
    open_model(21, "ITEM2", 4, 1, 3, [](int col, int, int) { return col == 4 ? kMiss : 1.0f; });
    cellplot::UncoverFill f;
    f.iunit = kPlot, f.IR1 = f.IR2 = 1, f.IC1 = 1, f.IC2 = 4, f.XSIZE = 10, f.YSIZE = 10;
    f.items = items(2, -100, 1000);
    f.items.COGUP[0] = 1025;  // 1025 itself is outside
    f.ISURF = 1, f.ZORIG = 1000, f.NROW = 1, f.NCOL = 4, f.ZSIZE = 10, f.NLEV = 3;
    const auto drawn = rects([&](plot::Plot& p) {
        set_classes(p, {1010}, {3, 4});
        fill_.RECTFILL_UC(p, f);
    });
    EXPECT_EQ(drawn, (std::vector<Rect>{{3, "0.,0.", "10.,10."}, {4, "10.,0.", "20.,10."}}));
}

// One rectangle per drawn block, decided here from the values, covers the
// same pixels as the merged runs.
TEST_F(ClassFill, MergedRunsLookLikeSingleBlocks) {
    constexpr int kCells = 40, kLevels = 6;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 5);
    const float values[] = {1, 5, 12, 25, 40, kMiss};  // pens 5, 5, 7, 0, 9, none
    std::vector<float> v(static_cast<std::size_t>(kCells * kLevels));
    for (float& x : v) x = values[pick(rng)];
    const auto at = [&](int c, int l) { return v[static_cast<std::size_t>((l - 1) * kCells + c - 1)]; };
    open_model(6, "ITEM1", kCells, 1, kLevels, [&](int c, int, int l) { return at(c, l); });
    RowSection s(kCells, kLevels);
    s.f.items = items(1);
    s.f.CELLW = 2.5f, s.f.level_height = 4, s.f.XFIRST = 1.25f, s.f.ISTART = 1, s.f.ISTOP = kLevels;

    const auto picture = [&](const std::string& name, auto draw) {
        plot::Plot p;
        set_classes(p);
        p.PLTOPEN(kPlot, name);
        draw(p);
        p.PLTEND(kPlot);
        fortio::channels().close(kPlot);
        plt2png::Options opt;
        opt.dpi = 100;
        const plt2png::Geometry g = plt2png::geometry({0, 102.5, 0, 24, 0}, opt);
        std::vector<plt2png::Image> img;
        std::string error;
        EXPECT_TRUE(plt2png::render(fortio::read_all_text(name), g, opt, img, error)) << error;
        return img.at(0);
    };
    int blocks = 0;
    const plt2png::Image merged = picture("MERGED.PLT", [&](plot::Plot& p) { fill_.RECTFILL_SV(p, s.f); });
    const plt2png::Image single = picture("SINGLE.PLT", [&](plot::Plot& p) {
        for (int l = 1; l <= kLevels; ++l)
            for (int c = 1; c <= kCells; ++c) {
                const float x = at(c, l);
                const int pen = x == kMiss ? 0 : x < 10 ? 5 : x < 20 ? 7 : x < 30 ? 0 : 9;
                if (pen == 0) continue;
                const float x0 = 1.25f + 2.5f * static_cast<float>(c - 1), y0 = 4.0f * static_cast<float>(l - 1);
                plot::PLOTRECT(p, x0, y0, x0 + 2.5f, y0 + 4, kPlot, pen);
                ++blocks;
            }
    });
    ASSERT_GT(blocks, 100);
    EXPECT_LT(support::plot_commands(support::read_lines("MERGED.PLT")).size(),
              support::plot_commands(support::read_lines("SINGLE.PLT")).size());
    ASSERT_EQ(merged.width, single.width);
    ASSERT_EQ(merged.height, single.height);
    int differ = 0;
    for (int y = 0; y < merged.height; ++y)
        for (int x = 0; x < merged.width; ++x) differ += merged.at(x, y) != single.at(x, y);
    EXPECT_EQ(differ, 0);
}

}  // namespace
