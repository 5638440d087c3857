// The cells a section line cuts (against the cases worked by hand and an
// independent walk of random lines) and the segment trimmed to a range.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "sections/cut_cells.hpp"

namespace {

using Cells = std::vector<std::pair<int, int>>;  // (row, column) along the line

Cells cells_of(const sections::CutCells& c) {
    Cells out;
    EXPECT_EQ(c.INDEXROW.size(), static_cast<std::size_t>(c.NCUT));
    EXPECT_EQ(c.INDEXCOL.size(), static_cast<std::size_t>(c.NCUT));
    for (std::size_t j = 0; j < static_cast<std::size_t>(c.NCUT); ++j) out.push_back({c.INDEXROW[j], c.INDEXCOL[j]});
    return out;
}

TEST(CutCells, WorkedLines) {
    const float l = static_cast<float>(std::sqrt(8500.0));
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        Cells cells;
        int idir;
        float xfirst, cellw;
    } const cases[] = {
        // Columns 1 and 10 lie only partly between the ends.
        {"eastward, columns stepped", 5, 15, 95, 35,
         {{2, 2}, {2, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {4, 8}, {4, 9}}, 1, 5 * l / 90, 10 * l / 90},
        {"the same reversed", 95, 35, 5, 15,
         {{4, 9}, {4, 8}, {3, 7}, {3, 6}, {3, 5}, {3, 4}, {2, 3}, {2, 2}}, 1, 5 * l / 90, 10 * l / 90},
        {"the diagonal steps columns", 0, 0, 100, 100,
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}}, 1, 0,
         static_cast<float>(std::sqrt(20000.0) / 100 * 10)},
        {"ends on row boundaries", 35, 10, 45, 50, {{2, 4}, {3, 4}, {4, 5}, {5, 5}}, 0, 0,
         static_cast<float>(std::sqrt(1700.0) / 40 * 10)},
        // Crossings on the east and north edges stay in the last column and row.
        {"along the east edge", 100, 0, 100, 30, {{1, 10}, {2, 10}, {3, 10}}, 0, 0, 10},
        {"along the north edge", 80, 100, 100, 100, {{10, 9}, {10, 10}}, 1, 0, 10},
        {"outside the model", 150, 5, 250, 45, {}, 1, 0, static_cast<float>(std::sqrt(11600.0) / 100 * 10)},
        {"shorter than a cell", 12, 12, 18, 14, {}, 1, 0, static_cast<float>(std::sqrt(40.0) / 6 * 10)},
        {"no length", 12, 12, 12, 12, {}, 1, 0, 0},
    };
    sections::CutCells cut;
    for (const auto& c : cases) {
        sections::SETINDX(10, 10, 10, 10, c.x1, c.y1, c.x2, c.y2, cut);
        EXPECT_EQ(cells_of(cut), c.cells) << c.what;
        EXPECT_EQ(cut.IDIR, c.idir) << c.what;
        EXPECT_FLOAT_EQ(cut.CELLW, c.cellw) << c.what;
        if (!c.cells.empty()) {
            EXPECT_FLOAT_EQ(cut.XFIRST, c.xfirst) << c.what;
        }
    }
}

// For random lines on random grids: every row (column) of the stepped axis
// wholly between the ends, whose centre-line crossing lies in the model,
// gives the cell holding that crossing, in order along the line. Lines
// with a crossing or an end within 1e-4 of a cell boundary are left out:
// there the 4-byte boundaries of the walk decide.
TEST(CutCells, AgreesWithAnExactWalk) {
    std::mt19937 rng(92);
    std::uniform_int_distribution<int> count(1, 60);
    std::uniform_real_distribution<float> size(0.5f, 40.0f);
    std::uniform_real_distribution<double> unit(-0.2, 1.2);
    const auto near_boundary = [](double v, double step) {
        const double q = v / step;
        return std::fabs(q - std::round(q)) * step < 1e-4;
    };
    int checked = 0, cut_some = 0;
    sections::CutCells cut;
    for (int n = 0; n < 2000; ++n) {
        const int ncol = count(rng), nrow = count(rng);
        const float xs = size(rng), ys = size(rng);
        const double w = ncol * static_cast<double>(xs), h = nrow * static_cast<double>(ys);
        const double x1 = unit(rng) * w, y1 = unit(rng) * h, x2 = unit(rng) * w, y2 = unit(rng) * h;
        const bool rows = std::fabs(y2 - y1) > std::fabs(x2 - x1);
        // The walk in the stepped axis a, the other axis o.
        const double a1 = rows ? y1 : x1, a2 = rows ? y2 : x2, o1 = rows ? x1 : y1, o2 = rows ? x2 : y2;
        const double as = rows ? ys : xs, os = rows ? xs : ys;
        const int na = rows ? nrow : ncol, no = rows ? ncol : nrow;
        bool doubtful = near_boundary(a1, as) || near_boundary(a2, as);
        Cells want;
        const bool forward = a2 > a1;
        for (int k = 0; k < na; ++k) {
            const int i = forward ? k + 1 : na - k;
            const double lo = (i - 1) * as, hi = i * as;
            if (forward ? !(lo >= a1 && hi <= a2) : !(hi <= a1 && lo >= a2)) continue;
            const double c = o1 + ((lo + hi) / 2 - a1) * (o2 - o1) / (a2 - a1);
            if (near_boundary(c, os)) doubtful = true;
            if (c < 0 || c > no * os) continue;
            const int other = std::min(static_cast<int>(std::floor(c / os)) + 1, no);
            want.push_back(rows ? std::pair{i, other} : std::pair{other, i});
        }
        if (doubtful) continue;
        sections::SETINDX(ncol, xs, nrow, ys, x1, y1, x2, y2, cut);
        ASSERT_EQ(cells_of(cut), want) << "line " << n << ": (" << x1 << ", " << y1 << ") - (" << x2 << ", " << y2
                                       << ") on " << ncol << " x " << nrow << " cells of " << xs << " x " << ys;
        const double len = std::hypot(x2 - x1, y2 - y1);
        EXPECT_NEAR(cut.CELLW, len / std::fabs(a2 - a1) * as, 1e-4 * cut.CELLW);
        if (!want.empty()) {
            const double gap = forward ? (rows ? want[0].first : want[0].second) - 1 : 0;
            const double first = forward ? gap * as - a1 : a1 - (rows ? want[0].first : want[0].second) * as;
            EXPECT_NEAR(cut.XFIRST, first * len / std::fabs(a2 - a1), 1e-3 + 1e-5 * len);
            ++cut_some;
        }
        ++checked;
    }
    EXPECT_GT(checked, 1900);
    EXPECT_GT(cut_some, 500);
}

TEST(TrimSegment, CutToTheRange) {
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        int axis;
        double wx1, wy1, wx2, wy2;
        int result;
    } const cases[] = {
        {"both ends cut", 0, 0, 100, 50, 1, 5, 2.5, 95, 47.5, -1},
        {"reversed stays reversed", 100, 50, 0, 0, 1, 95, 47.5, 5, 2.5, -1},
        {"wholly outside", 96, 0, 120, 10, 1, 96, 0, 120, 10, 0},
        {"wholly inside", 10, 0, 90, 50, 1, 10, 0, 90, 50, -1},
        {"only the first end", 0, 0, 50, 50, 1, 5, 5, 50, 50, -1},
        {"only the second end", 10, 0, 100, 90, 1, 10, 0, 95, 85, -1},
        {"along y", 0, 0, 50, 100, 2, 2.5, 5, 47.5, 95, -1},
        {"below the range in y", 0, -20, 50, 4, 2, 0, -20, 50, 4, 0},
    };
    for (const auto& c : cases) {
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        int result = 7;
        sections::TRIM_SV(x1, y1, x2, y2, 5, 95, result, c.axis);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_DOUBLE_EQ(x1, c.wx1) << c.what;
        EXPECT_DOUBLE_EQ(y1, c.wy1) << c.what;
        EXPECT_DOUBLE_EQ(x2, c.wx2) << c.what;
        EXPECT_DOUBLE_EQ(y2, c.wy2) << c.what;
    }
}

}  // namespace
