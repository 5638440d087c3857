// Clipping, drawing and the texts of the plan polylines.
#include "programs/lnplan/polyline_plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plot/numtext.hpp"

namespace lnplan {

namespace {

// Clipping rounds before a segment is given up: a settled segment needs
// at most two per end.
constexpr int kClipRounds = 8;

constexpr float kNoPen = 9.0e20f;  // the last pen position before a polyline's first piece

// The text without its leading and trailing blanks.
std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    // An all-blank text ends here, so the search from the back below is certain to find a
    // character.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

int SETFLG(float x, float y, const Window& w) {
    int c = 0;
    if (x < w.left)
        c += 2;
    else if (x > w.right)
        c += 4;
    // Tested apart from x, so a point beyond a corner carries two bits: left and above is 2 + 16 =
    // 18.
    if (y < w.bottom)
        c += 8;
    else if (y > w.top)
        c += 16;
    return c;
}

bool CLIPIT_LNPLAN(float& x1, float& y1, float& x2, float& y2, const Window& w) {
    int c1 = SETFLG(x1, y1, w), c2 = SETFLG(x2, y2, w);
    for (int round = 0;; ++round) {
        if (c1 == 0 && c2 == 0) return true;
        // A shared bit puts both ends beyond the same edge, so nothing between them can be
        // visible: 2 and 18 share 2.
        if ((c1 & c2) != 0 || round == kClipRounds) return false;
        const bool first = c1 != 0;
        const int c = first ? c1 : c2;
        float x, y;
        // The division cannot be by zero: the other end lacks this bit, so the two ends differ in
        // x, or in y for the lower branches. In a window from 0 to 100, a segment from (-50, 10)
        // to (50, 30) moves its first end to x = 0, y = 10 + 20 * 50 / 100 = 20.
        if (c & 2) {
            x = w.left;
            y = y1 + (y2 - y1) * (w.left - x1) / (x2 - x1);
        } else if (c & 4) {
            x = w.right;
            y = y1 + (y2 - y1) * (w.right - x1) / (x2 - x1);
        } else if (c & 8) {
            y = w.bottom;
            x = x1 + (x2 - x1) * (w.bottom - y1) / (y2 - y1);
        } else {
            y = w.top;
            x = x1 + (x2 - x1) * (w.top - y1) / (y2 - y1);
        }
        if (first) {
            x1 = x, y1 = y;
            // The moved end may still lie beyond another edge, so its code is taken afresh for the
            // next round.
            c1 = SETFLG(x1, y1, w);
        } else {
            x2 = x, y2 = y;
            c2 = SETFLG(x2, y2, w);
        }
    }
}

float GSCHUP(float dx, float dy) {
    if (dx == 0 && dy == 0) return 0;
    // Negating both dx and the result makes the angle grow clockwise from +y: dx = 1, dy = 1 gives
    // atan2(-1, 1), -45 degrees, and so 45.
    return -57.295784f * std::atan2(-dx, dy);
}

std::string label_text(float value, int format) {
    const int d = std::clamp(format, -1, 6);
    std::string s;
    if (d == -1) {
        // Truncated toward zero; anything of 9 digits or more cannot show.
        const double t = std::trunc(static_cast<double>(value));
        // The size test comes before the conversion to an integer, and a NaN fails it as well and
        // shows as asterisks. A value of -12.7 is written as -12.
        s = std::fabs(t) < 1.0e9 ? plot::int_field(static_cast<std::int64_t>(t), 8) : std::string(8, '*');
    } else {
        s = plot::fixed_field(value, 8, d);
    }
    // Moves leading blanks to the end one by one, so the length stays the same.
    for (int i = 0; i < 7 && s.front() == ' '; ++i) s = s.substr(1) + ' ';
    return s;
}

std::string level_title(int level, float toe) {
    return "PLAN MAP OF LEVEL " + trimmed(plot::int_field(level, 3)) + "  (TOE " +
           trimmed(plot::fixed_field(toe, 12, 1)) + ")";
}

void PLTCLEV_LNPLAN(plot::Plot& pl, int iunit, float width, float height, int level, float toe) {
    const float h = width / 80.0f;
    pl.PLTSIZE(iunit, h);
    const std::string title = level_title(level, toe);
    pl.pltsym(iunit, 0.0f, height + h, 90.0f, static_cast<int>(title.size()), title);
}

void PolylinePlot::PLOTCONT_LNPLAN(plot::Plot& pl, int iunit, std::span<const float> X, std::span<const float> Y,
                                   const Window& w, const LineStyle& s, float value) {
    const std::size_t n = std::min(X.size(), Y.size());
    if (n == 0) return;
    if (n == 1) {
        const float a = s.mark_size / 10.0f;
        const float strokes[2][4] = {{X[0] - a, Y[0] - a, X[0] + a, Y[0] + a},
                                     {X[0] - a, Y[0] + a, X[0] + a, Y[0] - a}};
        for (const auto& k : strokes) {
            float x1 = k[0], y1 = k[1], x2 = k[2], y2 = k[3];
            if (!CLIPIT_LNPLAN(x1, y1, x2, y2, w)) continue;
            pl.PLTMOVE(iunit, 3, x1, y1);
            pl.PLTMOVE(iunit, 1, x2, y2);
        }
        return;
    }
    float xlast = kNoPen, ylast = kNoPen;
    bool shown = false;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        float x1 = X[i], y1 = Y[i], x2 = X[i + 1], y2 = Y[i + 1];
        // A hidden segment leaves the last pen position alone, so the next visible piece is
        // compared with where drawing really stopped.
        if (!CLIPIT_LNPLAN(x1, y1, x2, y2, w)) continue;
        shown = true;
        // Exact comparison is enough: an end inside the window is passed through unchanged, so
        // neighbouring segments share identical values there.
        if (x1 != xlast || y1 != ylast) pl.PLTMOVE(iunit, 3, x1, y1);
        pl.PLTMOVE(iunit, 1, x2, y2);
        xlast = x2, ylast = y2;
    }
    // A polyline that is wholly hidden leaves NAME_ as the previous label set it.
    if (!shown) return;
    NAME_ = label_text(value, s.label_format);
    // Gets the unclipped points, because the label walk does its own clipping to collect whole
    // runs.
    LABLIN_LNPLAN(pl, iunit, NAME_, s.label_height, s.LDIST, X.first(n), Y.first(n), w);
}

}  // namespace lnplan
