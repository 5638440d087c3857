// Labels along the visible runs of a polyline.
#include <algorithm>
#include <cmath>

#include "programs/lnplan/polyline_plot.hpp"

namespace lnplan {

void LBLOUT_LNPLAN(plot::Plot& pl, int iunit, std::string_view NAME, float LDIST, std::span<const float> XE,
                   std::span<const float> YE, float height) {
    const int nc = plot::NLEAD(8, NAME);
    if (nc == 0 || !(height > 0)) return;
    const std::size_t ne = std::min(XE.size(), YE.size());
    const float advance = 0.8f * height;
    // Segment k runs from point k to point k + 1 (from 1); p is the distance
    // of the next character from the segment's start.
    std::size_t k = 0;
    float p = 0, L = -1, dx = 0, dy = 0, angle = 0;
    const auto next_segment = [&] {
        if (++k >= ne) return false;
        dx = XE[k] - XE[k - 1], dy = YE[k] - YE[k - 1];
        angle = GSCHUP(dx, dy);
        L = std::sqrt(dx * dx + dy * dy);
        return true;
    };
    std::size_t j = 1;
    std::size_t k_copy = 0;  // where the last copy started
    float p_copy = 0;
    for (;;) {
        if (p >= L) {
            const float over = k == 0 ? 0.0f : p - L;
            if (!next_segment()) return;
            p = over;
            continue;
        }
        if (j == 1) {
            if (k == k_copy && !(p > p_copy)) return;  // no progress: the walk would never end
            k_copy = k, p_copy = p;
        }
        const float t = p / L;
        pl.pltsym(iunit, XE[k - 1] + t * dx, YE[k - 1] + t * dy, angle, 1, NAME.substr(j - 1, 1));
        ++j;
        p = p + advance;
        if (j > static_cast<std::size_t>(nc)) {
            float r = L - p;
            j = 1;
            while (r <= LDIST) {
                if (!next_segment()) return;
                r = r + L;
            }
            p = L - r + LDIST;
        }
    }
}

void PolylinePlot::LABLIN_LNPLAN(plot::Plot& pl, int iunit, std::string_view NAME, float height, float LDIST,
                                 std::span<const float> X, std::span<const float> Y, const Window& w) {
    const std::size_t n = std::min(X.size(), Y.size());
    if (n < 2 || !(height > 0) || plot::NLEAD(8, NAME) == 0) return;
    if (XE.size() < n) XE.resize(n), YE.resize(n);
    std::size_t ne = 0;
    const auto put = [&](std::size_t i) {
        XE[ne] = X[i], YE[ne] = Y[i];
        ++ne;
    };
    const auto label = [&] {
        LBLOUT_LNPLAN(pl, iunit, NAME, LDIST, std::span<const float>(XE).first(ne),
                      std::span<const float>(YE).first(ne), height);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int c1 = SETFLG(X[i], Y[i], w), c2 = SETFLG(X[i + 1], Y[i + 1], w);
        if (c1 == 0 && c2 == 0) {  // inside
            if (i == 0) put(0);
            put(i + 1);
        } else if (c2 == 0) {  // entering: the run starts on the window edge
            ne = 0;
            put(i), put(i + 1);
            // A segment the clip gives up on starts the run at its inside end.
            if (!CLIPIT_LNPLAN(XE[0], YE[0], XE[1], YE[1], w)) XE[0] = XE[1], YE[0] = YE[1], ne = 1;
        } else if (c1 == 0) {  // leaving: the run ends on the window edge
            if (i == 0) put(0);
            put(i + 1);
            if (!CLIPIT_LNPLAN(XE[ne - 2], YE[ne - 2], XE[ne - 1], YE[ne - 1], w)) --ne;
            label();
            ne = 0;
        } else {  // both outside: a run of its own when it cuts across
            ne = 0;
            if ((c1 & c2) == 0) {
                put(i), put(i + 1);
                if (CLIPIT_LNPLAN(XE[0], YE[0], XE[1], YE[1], w)) label();
            }
            ne = 0;
        }
    }
    if (ne > 1) label();
}

}  // namespace lnplan
