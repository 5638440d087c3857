// The key of the cell plots: item names of both members, the box and its
// slots by label angle, the limit rows with open sides, the pens, and the
// key of each member as a golden plot fragment.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cellplot/legend.hpp"
#include "fortio/channels.hpp"
#include "plot/plot.hpp"
#include "platform/stop.hpp"
#include "support/golden.hpp"
#include "support/plot_commands.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"
#include "../plot/plot_test_util.hpp"

namespace {

constexpr int kPlot = 3;
constexpr float B = cellplot::kOpenLimit;

store::LabelTable labels() {
    store::LabelTable t;
    t.fill("      ");
    t[0] = "AU    ";
    t[1] = "CU    ";
    return t;
}

cellplot::KeyItems key_items(std::initializer_list<std::array<int, 3>> kind_label_pen) {
    cellplot::KeyItems it;
    for (const auto& [kind, label, pen] : kind_label_pen) {
        const auto k = static_cast<std::size_t>(it.NITEMS++);
        it.IPLOTVAR[k] = kind, it.ICLAB[k] = label, it.LABPEN[k] = pen;
        it.COGLOW[k] = -B, it.COGUP[k] = B;
    }
    return it;
}

// Draws into `name` and returns its commands.
template <class Draw>
std::vector<support::PlotCommand> drawn(const std::string& name, Draw draw) {
    plot::Plot p;
    std::filesystem::remove(name);
    p.PLTOPEN(kPlot, name);
    draw(p);
    fortio::channels().close(kPlot);
    return support::plot_commands(support::read_lines(name));
}

struct Text {
    int pen;
    float x, y, angle;
    std::string text;
};
// Every text with the pen in force when it was written.
std::vector<Text> texts(const std::vector<support::PlotCommand>& cmds) {
    std::vector<Text> out;
    int pen = -1;
    for (const auto& c : cmds) {
        if (c.code == 6) pen = std::stoi(c.ops[0]);
        if (c.code != 4) continue;
        const auto comma = c.ops[0].find(',');
        std::string t = c.ops[2];
        if (!t.empty() && t.back() == '"') t.pop_back();
        out.push_back({pen, std::stof(c.ops[0].substr(0, comma)), std::stof(c.ops[0].substr(comma + 1)),
                       std::stof(c.ops[1]), t});
    }
    return out;
}

TEST(CellKey, ItemNamesOfBothMembers) {
    struct Case {
        int kind, label;
        std::string section, plan;
    } const cases[] = {
        {6, 1, "TRIANGL AU    ", "TRIANGLEAU    "},
        {1, 2, "KRIGED  CU    ", "KRIGED  CU    "},
        {2, 1, "K-ERR   AU    ", "K-ERR   AU    "},
        {4, 1, "IDP-ERR AU    ", "IDP-ERR AU    "},
        {5, 2, "POLYGON CU    ", "POLYGON CU    "},
        // Kind 7 is kriged in a section, the topography in a plan.
        {7, 1, "KRIGED  AU    ", "TOPOGRAPHY    "},
        // Outside the plan's table: a blank kind word, not a read past it.
        {9, 1, "KRIGED  AU    ", "        AU    "},
        {-1, 1, "KRIGED  AU    ", "        AU    "},
        // A label outside 1 to 100 has no name.
        {3, 101, "IDP           ", "IDP           "},
        {3, -4, "IDP           ", "IDP           "},
        {5, 0, "ROCK CODE     ", "ROCK CODE     "},
    };
    for (const auto& c : cases) {
        const cellplot::KeyItems it = key_items({{c.kind, c.label, 1}});
        EXPECT_EQ(cellplot::section_item_names(it, labels(), false)[0], c.section) << c.kind << "/" << c.label;
        EXPECT_EQ(cellplot::plan_item_names(it, labels())[0], c.plan) << c.kind << "/" << c.label;
    }
    EXPECT_EQ(cellplot::section_item_names(key_items({{1, 0, 1}}), labels(), true)[0], "SEAM CODE     ");
}

TEST(CellKey, SectionKeySlotsRowsAndPens) {
    support::ScratchDir dir;
    // Three items; item 1 open on both sides, item 2 open below with an
    // upper limit of 5 and 2 decimals, item 3 the rock code from 0 to 100
    // in LABPEN 0. Cells 10 wide and 10 high, VSCALE 1, section 200 long:
    // the box 30 x 30 from x 220, slots d = 10, text height h = 30 / (16 x
    // 6/7), character c = 6/7 h.
    cellplot::KeyItems it = key_items({{6, 1, 3}, {1, 2, 4}, {3, 0, 0}});
    it.COGUP[1] = 5, it.IBTOP[1] = 2;
    it.COGLOW[2] = 0, it.COGUP[2] = 100, it.IBTOP[2] = 0;
    const auto cmds = drawn("KEY_section.PLT", [&](plot::Plot& p) {
        cellplot::CELLOPT_SV(p, kPlot, it, 10, 10, labels(), 90, 2, 1, false, 200);
    });
    support::expect_golden("KEY_section.PLT", "cellplot", "KEY_section.PLT");

    const float h = 30 / (16 * plot::CHRRAT), c = h * plot::CHRRAT, x0 = 220;
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].code, 8);
    EXPECT_EQ(cmds[1].code, 6);
    EXPECT_EQ(cmds[1].ops[0], "2");
    const std::vector<Text> t = texts(cmds);
    ASSERT_GE(t.size(), 3u);
    // Names across the box, centred in their slots, item 1 lowest.
    const std::string names[] = {"TRIANGL AU", "KRIGED  CU", "ROCK CODE"};
    const int pens[] = {3, 4, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t[i].text, names[i]);
        EXPECT_EQ(t[i].pen, pens[i]);
        EXPECT_FLOAT_EQ(t[i].angle, 90);
        EXPECT_NEAR(t[i].x, x0 + c, 1e-4f);
        EXPECT_NEAR(t[i].y, (2 * i + 1) * 10 / 2.0f - h / 2, 1e-4f) << names[i];
    }
    // Item 1 has no row: item 2 takes the first baseline, 1.25 x 30.
    const std::vector<Text> row(t.begin() + 3, t.end());
    const std::vector<std::string> want = {"-", "o", "o", "<", "KRIGED  CU", "<", "5.00",
                                           "0.", "<", "ROCK CODE", "<", "100."};
    ASSERT_EQ(row.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(row[k].text, want[k]) << k;
    EXPECT_NEAR(row[0].y, 37.5f, 1e-4f);
    EXPECT_NEAR(row[0].x, x0, 1e-4f);
    EXPECT_NEAR(row[3].x, x0 + 4 * h, 1e-3f);  // "<" four heights on
    EXPECT_NEAR(row[4].x, x0 + 4 * h + 2 * c, 1e-3f);
    EXPECT_NEAR(row[5].x, x0 + 4 * h + 18 * c, 1e-3f);
    EXPECT_NEAR(row[6].x, x0 + 4 * h + 20 * c, 1e-3f);
    EXPECT_NEAR(row[7].y, 37.5f + 2 * h, 1e-4f);
    EXPECT_NEAR(row[8].x, x0 + 2 * c, 1e-3f);  // after the two characters of "0."
    EXPECT_EQ(row[7].pen, 1);
    for (const Text& r : row) EXPECT_FLOAT_EQ(r.angle, 90);
    EXPECT_TRUE(support::only_code(cmds, 35).empty());
}

TEST(CellKey, VerticalNamesFollowTheBoxHeight) {
    support::ScratchDir dir;
    // LABANG 0, VSCALE 2: the box 3 x 12 / 2 = 18 wide and 3 x 20 / 2 = 30
    // high; slots of 18 / 2 across, text height 30 / (16 x 6/7).
    const cellplot::KeyItems it = key_items({{1, 1, 5}, {2, 2, 6}});
    const auto cmds = drawn("V.PLT", [&](plot::Plot& p) {
        cellplot::CELLOPT_SV(p, kPlot, it, 12, 20, labels(), 0, 2, 2, true, 100);
    });
    const float h = 30 / (16 * plot::CHRRAT), c = h * plot::CHRRAT, x0 = 124, w = 18, d = 9;
    EXPECT_NEAR(std::stof(support::only_code(cmds, 8).at(0).ops[0]), h, 1e-5f);
    const std::vector<Text> t = texts(cmds);
    ASSERT_EQ(t.size(), 2u);  // no limits, no rows
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(t[i].angle, 0);
        EXPECT_NEAR(t[i].x, x0 + w - d / 2 + h / 2 - i * d, 1e-4f);
        EXPECT_NEAR(t[i].y, c, 1e-4f);
    }
    const auto outline = support::only_code(cmds, 2);
    ASSERT_EQ(outline.size(), 3u);
    EXPECT_EQ(outline[0].ops[0], "142.,30.");
}

TEST(CellKey, PlanKeyStandsBetweenCodes35) {
    support::ScratchDir dir;
    cellplot::KeyItems it = key_items({{6, 1, 0}, {7, 0, 3}, {7, 2, 4}});
    it.COGLOW[0] = 0.5f, it.IBTOP[0] = 1;
    const auto cmds = drawn("KEY_plan.PLT", [&](plot::Plot& p) {
        cellplot::CELLOPT_UNCOVR(p, kPlot, it, 20, 10, 5, labels(), 90, 7, 8, 2);
    });
    support::expect_golden("KEY_plan.PLT", "cellplot", "KEY_plan.PLT");
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(cmds.front().code, 35);
    EXPECT_EQ(cmds.back().code, 35);
    EXPECT_EQ(support::only_code(cmds, 35).size(), 2u);
    EXPECT_EQ(cmds[2].code, 6);
    EXPECT_EQ(cmds[2].ops[0], "7");
    const std::vector<Text> t = texts(cmds);
    EXPECT_EQ(t[0].text, "TRIANGLEAU");
    EXPECT_EQ(t[0].pen, 0);  // LABPEN 0 as it is
    EXPECT_EQ(t[1].text, "ROCK CODE");
    EXPECT_EQ(t[2].text, "TOPOGRAPHY");
    EXPECT_NEAR(t[0].x, 220 + 30 / (16 * plot::CHRRAT) * plot::CHRRAT, 1e-4f);

    // The key-box pen by frame kind: the outline pen up to 2, the grid pen
    // for 3, none above; then item 1's pen 0 before its name.
    for (const auto& [iframe, pens] : std::vector<std::pair<int, std::vector<std::string>>>{
             {0, {"7", "0"}}, {2, {"7", "0"}}, {3, {"8", "0"}}, {4, {"0"}}, {9, {"0"}}}) {
        const auto c = drawn("P.PLT", [&, iframe = iframe](plot::Plot& p) {
            cellplot::CELLOPT_UNCOVR(p, kPlot, it, 20, 10, 5, labels(), 90, 7, 8, iframe);
        });
        std::vector<std::string> got;
        for (std::size_t k = 0; k < c.size() && c[k].code != 4; ++k)
            if (c[k].code == 6) got.push_back(c[k].ops[0]);
        EXPECT_EQ(got, pens) << "IFRAME " << iframe;
    }
}

TEST(CellKey, LimitTooLargeForItsDecimalsAsksToCancel) {
    support::ScratchDir dir;
    cellplot::KeyItems it = key_items({{1, 1, 1}});
    it.COGUP[0] = 3.0e9f, it.IBTOP[0] = 0;  // closed (below B), beyond 2e9 once scaled
    plottest::QuestionRecorder q(false);
    EXPECT_THROW(drawn("C.PLT", [&](plot::Plot& p) {
                     cellplot::CELLOPT_SV(p, kPlot, it, 10, 10, labels(), 90, 2, 1, false, 50);
                 }),
                 platform::ProgramStop);
    ASSERT_FALSE(q.asked().empty());
    EXPECT_EQ(q.asked()[0].title, "Cancel Run?");
}

}  // namespace
