/*
 * Cuts a file of triangles with a plane rectangle and turns the loose cut segments into polylines
 * on a text channel. DOTRIANGINT builds the four corners, has cut_triangles collect the segments,
 * passes them to chain_segments and writes a header and the points of each chain. Both chainers
 * run through chain_all, which picks the starting segment while a grow callback extends the chain;
 * the two share the used flags, and ChainBuffer holds the points. Segment numbers decide which
 * join comes first, so the order of the list shapes the result.
 */
#include "sections/triangle_cut.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/freeunit.hpp"
#include "geom/rotation.hpp"
#include "platform/stop.hpp"

namespace sections {

namespace {

// The comparison is strict, so a tolerance of 0 or a NaN coordinate matches nothing, and swapping
// p and q gives the same answer.
bool match(const geom::Point3& p, const geom::Point3& q, double tol) {
    return std::fabs(p[0] - q[0]) < tol && std::fabs(p[1] - q[1]) < tol && std::fabs(p[2] - q[2]) < tol;
}

// A chain under construction: buffer indexes -kChainReach..kChainReach,
// points D..E.
class ChainBuffer {
public:
    ChainBuffer() : pts_(2 * kChainReach + 1) {}
    // Points 1 and 2 sit near the middle of the buffer so that the chain can grow both ways.
    // Points of an earlier chain may remain in memory but lie outside D..E, so resetting the two
    // bounds is enough.
    void start(const Segment& s) {
        D = 1, E = 2;
        at(1) = s.end1;
        at(2) = s.end2;
    }
    geom::Point3& at(int i) { return pts_[static_cast<std::size_t>(i + kChainReach)]; }
    // Joins segment s by the first of the four tests that holds; false when
    // none does.
    bool join(const Segment& s, double tol) {
        // Only the far end of s is stored; the near end is dropped in favour of the chain's own
        // point. A loop A-B, B-C, C-A becomes points 1 to 4 as A, B, C, A: the last segment
        // matches at both ends, and the tests at E come first.
        if (match(at(E), s.end1, tol)) {
            at(++E) = s.end2;
        } else if (match(at(E), s.end2, tol)) {
            at(++E) = s.end1;
        } else if (match(at(D), s.end1, tol)) {
            at(--D) = s.end2;
        } else if (match(at(D), s.end2, tol)) {
            at(--D) = s.end1;
        } else {
            return false;
        }
        return true;
    }
    // Must be tested after every join: the buffer has slots for -9999 to 9999 only, and a join
    // past either limit would write outside it.
    bool full() const { return E >= kChainReach || D <= -kChainReach; }
    Chain chain(std::int32_t code) {
        Chain c;
        c.code = code;
        c.points.assign(pts_.begin() + (D + kChainReach), pts_.begin() + (E + kChainReach + 1));
        return c;
    }
    int D = 1, E = 2;

private:
    std::vector<geom::Point3> pts_;
};

// The segment ends sorted by x. The ends that can match a point lie in a
// narrow x-window around it (twice the tolerance either way, wider than the
// rounding of any difference), which a binary search finds.
class EndIndex {
public:
    EndIndex(const std::vector<Segment>& segs, double tol) : window_(2.0 * tol) {
        std::vector<std::pair<double, std::int32_t>> ends;
        ends.reserve(segs.size() * 2);
        for (std::int32_t s = 0; s < static_cast<std::int32_t>(segs.size()); ++s) {
            const Segment& g = segs[static_cast<std::size_t>(s)];
            // An end that is not a number matches nothing.
            if (!std::isnan(g.end1[0])) ends.push_back({g.end1[0], s});
            if (!std::isnan(g.end2[0])) ends.push_back({g.end2[0], s});
        }
        // Pairs sort by x, then by segment number. NaN values had to stay out above, because they
        // have no place in the ordering that the sort and the binary search rely on.
        std::sort(ends.begin(), ends.end());
        x_.reserve(ends.size());
        seg_.reserve(ends.size());
        for (const auto& [x, s] : ends) x_.push_back(x), seg_.push_back(s);
    }

    // Calls fn(s) for the segments with an end in the window around p (a
    // segment may come twice), until fn returns false.
    template <class Fn>
    void near(const geom::Point3& p, Fn&& fn) const {
        if (std::isnan(p[0])) return;
        const double lo = p[0] - window_, hi = p[0] + window_;
        // Starts at the first end with x not below lo and stops past hi; a tolerance of 0.1 and x
        // = 100 cover about 99.8 to 100.2. Only x is narrowed here, so the callback still has to
        // compare all three coordinates.
        for (auto i = static_cast<std::size_t>(std::lower_bound(x_.begin(), x_.end(), lo) - x_.begin());
             i < x_.size() && x_[i] <= hi; ++i)
            if (!fn(seg_[i])) return;
    }

private:
    double window_;
    std::vector<double> x_;
    std::vector<std::int32_t> seg_;
};

}  // namespace

bool cut_triangles(std::string_view file, const geom::Point3& P1, const geom::Point3& P2, const geom::Point3& P3,
                   const geom::Point3& P4, std::vector<Segment>& segments) {
    segments.clear();
    const std::string name(fortio::trim(file));
    auto& ch = fortio::channels();
    const int unit = frame::FREEUNIT(1);
    fortio::DirectFile* f = nullptr;
    try {
        f = &ch.open_direct(unit, name, fortio::Status::Old, TriangleRec::kSize);
    } catch (const fortio::FileError&) {
        ch.close_quietly(unit);
        return false;
    }
    std::array<std::byte, TriangleRec::kSize> buf{};
    TriangleRec t;
    for (std::int64_t rec = 1;; ++rec) {
        bool ok = false;
        try {
            ok = f->read(rec, buf);
        } catch (const fortio::FileError&) {
            ok = false;
        }
        if (!ok) break;
        fortio::layout::decode(buf, t);
        // Both triangles share the diagonal P1-P3, so the corners must come in order around the
        // rectangle. A file triangle that crosses the diagonal can give two segments, which the
        // chaining may join again there.
        const geom::Point3* cutters[2][3] = {{&P1, &P2, &P3}, {&P1, &P3, &P4}};
        for (const auto& q : cutters) {
            std::int32_t coplanar = 0, hit = 0;
            geom::Point3 a{}, b{};
            geom::TRITRI(*q[0], *q[1], *q[2], t.a, t.b, t.c, coplanar, a, b, hit);
            // Coplanar triangles overlap in an area rather than a line, so they add no segment.
            if (hit == 1 && coplanar == 0) segments.push_back({t.code, a, b});
        }
    }
    ch.close_quietly(unit);
    return true;
}

namespace {

// Chains every segment: each chain starts at the lowest-numbered free
// segment V (marked used, its code B, its ends points 1 and 2) and
// grow(buf, V, B) joins the segments it takes, marking them used.
template <class Grow>
std::vector<Chain> chain_all(const std::vector<Segment>& segs, std::vector<char>& used, Grow&& grow) {
    const auto n = static_cast<std::int32_t>(segs.size());
    std::vector<Chain> out;
    ChainBuffer buf;
    // Flags are never cleared, so lowest only moves forward; everything below V is used already,
    // which is why the growers look only at numbers above V.
    std::int32_t lowest = 0;
    for (;;) {
        while (lowest < n && used[static_cast<std::size_t>(lowest)]) ++lowest;
        if (lowest == n) break;
        const std::int32_t V = lowest;
        used[static_cast<std::size_t>(V)] = 1;
        const std::int32_t B = segs[static_cast<std::size_t>(V)].code;
        buf.start(segs[static_cast<std::size_t>(V)]);
        grow(buf, V, B);
        out.push_back(buf.chain(B));
    }
    return out;
}

}  // namespace

std::vector<Chain> chain_segments_scan(const std::vector<Segment>& segs, float tol) {
    const double t = tol;
    const auto n = static_cast<std::int32_t>(segs.size());
    std::vector<char> used(segs.size(), 0);
    return chain_all(segs, used, [&](ChainBuffer& buf, std::int32_t V, std::int32_t B) {
        for (std::int32_t W = V + 1; W < n;) {
            const auto w = static_cast<std::size_t>(W);
            if (!used[w] && segs[w].code == B && buf.join(segs[w], t)) {
                used[w] = 1;
                if (buf.full()) return;
                // Goes back to the start because a segment passed over earlier may match the new
                // end of the chain.
                W = V + 1;
                continue;
            }
            ++W;
        }
    });
}

std::vector<Chain> chain_segments(const std::vector<Segment>& segs, float tol) {
    const double t = tol;
    const auto n = static_cast<std::int32_t>(segs.size());
    std::vector<char> used(segs.size(), 0);
    // Written as a negation so that a NaN tolerance takes this branch too.
    if (!(t > 0.0)) {
        // Nothing can match: every segment is a chain of its own.
        std::vector<Chain> out;
        for (const Segment& s : segs) out.push_back({s.code, {s.end1, s.end2}});
        return out;
    }
    const EndIndex index(segs, t);

    // The lowest-numbered free segment of the code above V, below `best`,
    // with an end that matches p.
    const auto candidate = [&](const geom::Point3& p, std::int32_t code, std::int32_t V, std::int32_t best) {
        // The window delivers ends in x order, not by number, so the callback always returns true
        // and the whole window is searched for the lowest number; best comes back unchanged when
        // none fits.
        index.near(p, [&](std::int32_t s) {
            if (s < best && s > V && !used[static_cast<std::size_t>(s)]) {
                const Segment& g = segs[static_cast<std::size_t>(s)];
                if (g.code == code && (match(p, g.end1, t) || match(p, g.end2, t))) best = s;
            }
            return true;
        });
        return best;
    };
    return chain_all(segs, used, [&](ChainBuffer& buf, std::int32_t V, std::int32_t B) {
        for (;;) {
            std::int32_t W = candidate(buf.at(buf.E), B, V, n);
            // The result for E is the bound for D, so W ends as the lower match of the two: 7 at E
            // and 4 at D give 4. The value n means no match at either end.
            W = candidate(buf.at(buf.D), B, V, W);
            if (W == n) return;
            buf.join(segs[static_cast<std::size_t>(W)], t);
            used[static_cast<std::size_t>(W)] = 1;
            if (buf.full()) return;
        }
    });
}

// Tries the same open as cut_triangles, then closes the unit at once; no record is read.
bool triangle_file_readable(std::string_view triangle_file) {
    const std::string name(fortio::trim(triangle_file));
    auto& ch = fortio::channels();
    const int unit = frame::FREEUNIT(1);
    try {
        ch.open_direct(unit, name, fortio::Status::Old, TriangleRec::kSize);
    } catch (const fortio::FileError&) {
        ch.close_quietly(unit);
        return false;
    }
    ch.close_quietly(unit);
    return true;
}

void unreadable_triangle_file(std::string_view triangle_file) {
    platform::stop_with_error("ERROR: Cannot open triangle file " + std::string(fortio::trim(triangle_file)));
}

void DOTRIANGINT(int channel, double X1, double Y1, double ZA, double X2, double Y2, double ZB,
                 std::string_view triangle_file) {
    std::vector<Segment> segs;
    if (!cut_triangles(triangle_file, {X1, Y1, ZA}, {X1, Y1, ZB}, {X2, Y2, ZB}, {X2, Y2, ZA}, segs))
        unreadable_triangle_file(triangle_file);
    fortio::TextFile& out = fortio::channels().text(channel);
    for (const Chain& c : chain_segments(segs, 0.1f)) {
        out.write_line(fortio::FreeLine()
                           .num(1)
                           .num(0)
                           .num(c.code)
                           .num(static_cast<std::int64_t>(c.points.size()))
                           .str());
        for (const geom::Point3& p : c.points)
            out.write_line(fortio::FreeLine().real8(p[0]).real8(p[1]).real8(p[2]).str());
    }
}

void DOTRIANGINT(float tol, float elev, int channel, float xext, float yext, double origin_east,
                 double origin_north, float rotation, std::string_view triangle_file, float zlo, float zhi) {
    std::array<geom::Point3, 4> P{};
    const double local[4][2] = {{0.0, 0.0}, {0.0, yext}, {xext, yext}, {xext, 0.0}};
    for (std::size_t k = 0; k < 4; ++k) {
        double x = local[k][0], y = local[k][1], z = 0.0;
        // LOC2WLD turns x and y into world coordinates in place; z is only a placeholder, as the
        // corner takes its height from elev.
        geom::LOC2WLD(origin_east, origin_north, 0.0, rotation, x, y, z);
        P[k] = {x, y, static_cast<double>(elev)};
    }
    std::vector<Segment> segs;
    if (!cut_triangles(triangle_file, P[0], P[1], P[2], P[3], segs)) unreadable_triangle_file(triangle_file);
    fortio::TextFile& out = fortio::channels().text(channel);
    for (const Chain& c : chain_segments(segs, tol)) {
        out.write_line(
            fortio::FreeLine().real(zlo).real(zhi).num(c.code).num(static_cast<std::int64_t>(c.points.size())).str());
        for (const geom::Point3& p : c.points) out.write_line(fortio::FreeLine().real8(p[0]).real8(p[1]).str());
    }
}

}  // namespace sections
