/*
 * Turns contour polylines into the line that a pit or dump design cuts along a section, and draws
 * it. TPOSEC takes the section's axes, collects the crossings of the loaded contours, sorts and
 * trims them, removes repeated distances, finds the face directions, builds the faces, then draws
 * or merges the result. The member tables are reused between these steps and hold something
 * different after each, so the steps depend on their order. An early return draws nothing and
 * gives 1 where a warning was reported, 0 where a crossing merely touches an end of the line.
 */
#include "programs/shlcut/pit_outline.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "sections/section_frame.hpp"

namespace shlcut {

namespace {

constexpr int kMessageLength = 128;  // HSTR

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A value as a 4-byte real; beyond that range the infinity of its sign.
float narrow(double v) {
    // The range is tested first because converting a double outside the float range is undefined
    // in C++. A NaN fails both tests and stays NaN.
    constexpr double top = std::numeric_limits<float>::max();
    if (v > top) return std::numeric_limits<float>::infinity();
    if (v < -top) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// The elevation at distance t between the profile points (d0, z0) and
// (d1, z1), in 4-byte reals.
float between(float d0, float z0, float d1, float z1, float t) { return z0 + (t - d0) / (d1 - d0) * (z1 - z0); }

}  // namespace

void load_contours(int iunit, std::string_view name, store::PolylineSet& contours) {
    fortio::TextFile& file = fortio::channels().text(iunit);
    const store::PolylineLoad got = store::read_polylines(file, name, contours);
    // Closing comes before the check so that the channel is released on the failing path too.
    fortio::channels().close_quietly(iunit);
    if (got.end == store::PolylineEnd::Points)
        platform::stop_with_error("ERROR: Cannot read contour file " + got.where());
}

bool face_directions(std::span<const float> z, std::span<std::int16_t> updown) {
    const std::size_t m = z.size();
    if (m == 0) return false;
    bool resolved = false;
    std::int16_t first = 0;
    int equal = 0;
    for (std::size_t i = 1; i < m; ++i) {
        if (z[i] == z[0]) {
            ++equal;
            continue;
        }
        // Each differing point overwrites this, so the last one decides. An odd count of equals
        // flips the direction because the loop below alternates along level points: for 5, 5, 7
        // the count is 1, the first direction 0, and the next two 1 and 1.
        first = (z[i] > z[0]) == (equal % 2 == 0) ? 1 : 0;
        resolved = true;
    }
    if (!resolved) return false;
    // Nothing is written before this point, so a false result leaves updown as it was.
    updown[0] = first;
    for (std::size_t i = 1; i < m; ++i) {
        if (z[i] < z[i - 1])
            updown[i] = 0;
        else if (z[i] > z[i - 1])
            updown[i] = 1;
        else
            updown[i] = updown[i - 1] == 0 ? 1 : 0;
    }
    return true;
}

int PitOutline::report(std::string_view message, const OutlineSection& s) const {
    if (s.sections <= 1) platform::ERRBOX(fortio::pad(message, kMessageLength));
    return 1;
}

SectionAxes section_axes(const OutlineSection& s) {
    const double de = s.x2 - s.x1, dn = s.y2 - s.y1;
    SectionAxes ax;
    ax.L = narrow(std::sqrt(de * de + dn * dn));
    // Returning here keeps a zero length out of the divisions below; a caller has to test L before
    // using c and s.
    if (ax.L == 0.0f) return ax;
    ax.c = narrow(de / ax.L);
    ax.s = narrow(dn / ax.L);
    return ax;
}

void polyline_crossings(std::span<const double> e, std::span<const double> n, float z, const OutlineSection& s,
                        const SectionAxes& ax, std::vector<float>& d, std::vector<float>& zc) {
    const double along = static_cast<double>(0.001f);
    // A point too far off for 4-byte reals gives no distance to place a
    // crossing at.
    const auto add = [&](float at_d, float at_z) {
        // Both pushes are skipped together, which keeps d and zc paired index for index.
        if (!std::isfinite(at_d)) return;
        d.push_back(at_d);
        zc.push_back(at_z);
    };
    float a0 = 0, b0 = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        const float de = narrow(e[i] - s.x1), dn = narrow(n[i] - s.y1);
        const float a1 = de * ax.c + dn * ax.s, b1 = dn * ax.c - de * ax.s;
        // An offset of exactly 0 is on the line, so it crosses.
        if (i > 0 && !((b0 > 0.0f && b1 > 0.0f) || (b0 < 0.0f && b1 < 0.0f))) {
            const double a0d = a0, b0d = b0, a1d = a1, b1d = b1;
            // Ends that are not strictly on one side, yet have offsets this close, both lie within
            // 0.001 of the line. Interpolating would divide by almost nothing or by 0, so both
            // ends are taken instead.
            if (std::fabs(b0d - b1d) < along) {
                add(a0, z + 0.01f);
                add(a1, z + 0.01f);
            } else {
                // On a line due east, a segment from a = 10, b = 5 to a = 20, b = -5 crosses at 20
                // - (-5)(-10)/10 = 15. A vertex exactly on the line is found by both segments that
                // meet there; TPOSEC reduces such repeats.
                add(narrow(a1d - b1d * (a0d - a1d) / (b0d - b1d)), z);
            }
        }
        a0 = a1;
        b0 = b1;
    }
}

int PitOutline::TPOSEC(plot::Plot& pl, int iunit, const store::PolylineSet& contours, const OutlineAnswers& a,
                       const OutlineSection& s, sections::ProfileView surface) {
    auto& kit = platform::kit();
    if (s.interactive) kit.put_string(platform::kStatusCounter, "Plotting Profile");
    const SectionAxes ax = section_axes(s);
    const float L = ax.L;
    // A line of no length has no direction: nothing of it lies within.
    if (L == 0.0f) return report(kNoneWithin, s);

    XE.clear();
    YE.clear();
    float shown = 0;
    for (std::size_t p = 0; p < contours.size(); ++p) {
        const float z = contours.headers[p].first;
        if (s.interactive) {
            if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
            // The same text again changes nothing on the screen.
            if (p == 0 || !(z == shown))
                kit.put_string(platform::kStatusCounter, "Process " + fortio::fmt_f(z, 10, 2));
            shown = z;
        }
        polyline_crossings(contours.xs(p), contours.ys(p), z, s, ax, XE, YE);
    }
    const int m = static_cast<int>(XE.size());
    if (m < 2) return report(kNoCrossings, s);

    // Order: d(k), z(k) the k-th crossing along the line, k = 1..m.
    IA.resize(at(m));
    // IA holds 1-based positions, and d and zk both read through it, so each elevation stays with
    // its distance after the sort.
    for (int i = 0; i < m; ++i) IA[at(i)] = i + 1;
    sections::QSORT2_LC(XE, IA, m);
    const auto d = [&](int k) { return XE[at(IA[at(k - 1)] - 1)]; };
    const auto zk = [&](int k) { return YE[at(IA[at(k - 1)] - 1)]; };
    if (d(1) > L || d(m) < 0.0f) return report(kNoneWithin, s);

    // Trim to [0, L].
    X.clear();
    Y.clear();
    int k0 = 1;
    if (d(1) > 0.0f) {
        // The copying loop starts at k0 = 1 and adds this crossing again; the cleaning step drops
        // the repeat. The same happens to the last crossing when it lies before L.
        X.push_back(d(1));
        Y.push_back(zk(1));
    } else {
        int k = 1;
        while (k < m && !(d(k) <= 0.0f && 0.0f < d(k + 1))) ++k;
        // The last crossing exactly at 0, all others before it: nothing
        // lies within, as for a first crossing exactly at L.
        if (k == m) return 0;
        X.push_back(0.0);
        // Crossings at -10 and 30 with elevations 100 and 120 give 105 at distance 0.
        Y.push_back(between(d(k), zk(k), d(k + 1), zk(k + 1), 0.0f));
        k0 = k + 1;
    }
    int k1 = m;
    float end_d = 0, end_z = 0;
    if (d(m) < L) {
        end_d = d(m);
        end_z = zk(m);
    } else if (d(k0) < L) {
        // Here d(k0) < L <= d(m), so some neighbouring pair brackets L and the search finds it by
        // m - 1 at the latest.
        int k = k0;
        while (k < m - 1 && !(d(k) < L && L <= d(k + 1))) ++k;
        end_d = L;
        end_z = between(d(k), zk(k), d(k + 1), zk(k + 1), L);
        k1 = k;
    } else if (k0 == 1) {
        return 0;  // the first crossing exactly at L
    } else {
        // No crossing lies strictly between 0 and L, so one stretch spans the whole line. Setting
        // k1 below k0 leaves the copying loop empty, and the profile is just its two ends.
        end_d = L;
        end_z = between(d(k0 - 1), zk(k0 - 1), d(k0), zk(k0), L);
        k1 = k0 - 1;
    }
    for (int k = k0; k <= k1; ++k) {
        X.push_back(d(k));
        Y.push_back(zk(k));
    }
    X.push_back(end_d);
    Y.push_back(end_z);

    // Clean: of points at one distance only the last stays.
    XE.clear();
    YE.clear();
    for (std::size_t i = 0; i < X.size(); ++i)
        if (i + 1 == X.size() || X[i] != X[i + 1]) {
            XE.push_back(static_cast<float>(X[i]));
            YE.push_back(static_cast<float>(Y[i]));
        }
    const int M = static_cast<int>(XE.size());
    UPDOWN.resize(at(M));
    // This comes before the face angle is looked at, so a level profile ends here with or without
    // faces. Passing it also means M is at least 2.
    if (!face_directions(YE, UPDOWN)) return report(kNoDirections, s);

    // Faces.
    X.clear();
    Y.clear();
    if (a.FACEANG == 0.0f) {
        X.assign(XE.begin(), XE.end());
        Y.assign(YE.begin(), YE.end());
    } else {
        const float t = std::tan(a.FACEANG * 3.1415925f / 180.0f);
        const float H = a.BENCHHT;
        const bool toes = a.ITOES == 1;
        // D is the horizontal reach of a face from its contour point: for a height of 10 at 45
        // degrees about 10 from the toe, about 5 from the middle.
        const float D = toes ? H / t : 0.5f * H / t;
        for (int i = 0; i < M; ++i) {
            const float ai = XE[at(i)], zi = YE[at(i)];
            const bool rising = UPDOWN[at(i)] == 1;
            if (toes) {
                // The contour point is the toe either way; the crest lies D further on when rising
                // and D back when falling.
                X.push_back(rising ? ai : ai - D);
                Y.push_back(rising ? zi : zi + H);
                X.push_back(rising ? ai + D : ai);
                Y.push_back(rising ? zi + H : zi);
            } else {
                X.push_back(ai - D);
                Y.push_back(rising ? zi - H / 2.0f : zi + H / 2.0f);
                X.push_back(ai + D);
                Y.push_back(rising ? zi + H / 2.0f : zi - H / 2.0f);
            }
        }
        // Every profile point gave two entries, an even index where its face starts and an odd one
        // where it ends, so last is odd. The end handling and the overlap loop rely on this
        // pairing.
        const std::size_t last = X.size() - 1;
        if (!toes) {
            // Faces at the ends of the line end there.
            if (XE[0] == 0.0f) {
                // Y[2] is the start of the second face. The first face is flattened to that
                // elevation, so the outline begins level at 0 instead of at -D.
                const double z3 = Y[2];
                X[0] = 0.0;
                Y[0] = z3;
                X[1] = static_cast<double>(0.1f);
                Y[1] = z3;
            }
            if (XE[at(M - 1)] == L) {
                // Likewise, the last face takes the elevation at which the face before it ends.
                const double zl = Y[last - 2];
                X[last - 1] = L - 0.1f;
                Y[last - 1] = zl;
                X[last] = L;
                Y[last] = zl;
            }
        }
        // Neighbouring faces that overlap meet halfway.
        for (std::size_t i = 1; i + 2 <= last; i += 2)
            if (X[i + 1] < X[i]) X[i] = X[i + 1] = (X[i] + X[i + 1]) / 2.0;
    }

    // Draw.
    const plot::SectionSettings& w = pl.section;
    for (double& z : Y) {
        // Elevations are held to ZBOT..ZTOP while still in world units; scaling first would make
        // these limits meaningless. A point at or below ZBOT plots at the height s.base.
        if (z > w.ZTOP) z = w.ZTOP;
        if (z < w.ZBOT) z = w.ZBOT;
        z = (z - w.ZBOT) * w.S + s.base;
    }
    if (a.IMRGSURF < 0) {
        for (std::size_t i = 0; i < X.size(); ++i)
            pl.PLTMOVE(iunit, i == 0 ? 3 : 1, static_cast<float>(X[i]), narrow(Y[i]));
        return 0;
    }
    XE.assign(X.begin(), X.end());
    YE.resize(Y.size());
    for (std::size_t i = 0; i < Y.size(); ++i) YE[i] = narrow(Y[i]);
    // The outline is already in plot heights, so the bench height is scaled by the same factor to
    // stay comparable.
    sections::PLOTMESH(pl, {XE, YE, static_cast<int>(XE.size())}, surface, iunit, a.IDUMP, a.BENCHHT * w.S);
    return 0;
}

}  // namespace shlcut
