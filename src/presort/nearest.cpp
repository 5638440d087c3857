// Nearest search: the ISECTPT nearest candidates inside the search shape,
// at most MAXPTHOLE of them from one hole.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "presort/grid.hpp"
#include "presort/search.hpp"
#include "presort/search_detail.hpp"

namespace presort {

namespace {

void insert_overflow() { platform::ERRBOX("INSERT > ISECTPT in S/R CLOSE_NB"); }

// The kept list of one call, written out: NSARRAY(1..kept) ascending with
// NIARRAY beside it, at most `want` entries and at most `maxpthole` of one
// hole; holes looked up, the list scanned and shifted entry by entry.
class PlainList {
public:
    PlainList(const Context& ctx, SearchWork& w, int want)
        : ctx_(ctx), w_(w), dist_(w.NSARRAY), idx_(w.NIARRAY), want_(want), maxpthole_(w.settings.MAXPTHOLE) {
        std::fill(dist_.begin(), dist_.begin() + want, kHuge);
        std::fill(idx_.begin(), idx_.begin() + want, 0);
    }
    int kept() const { return kept_; }
    bool overflow() const { return overflow_; }
    float farthest() const { return dist_[static_cast<std::size_t>(want_ - 1)]; }
    std::int32_t at(int k) const { return idx_[static_cast<std::size_t>(k)]; }

    // Enters the candidate jj at the squared distance d2, which passed the
    // shape tests and is below the farthest kept distance.
    void enter(std::int32_t jj, float d2) {
        auto& dist = dist_;
        auto& idx = idx_;
        int& kept = kept_;
        const int want = want_;
        const auto h = static_cast<std::size_t>(ctx_.bhole[static_cast<std::size_t>(jj)]);
        if (w_.HOLEPTS[h] >= maxpthole_) {
            if (d2 >= w_.HOLEDIST[h]) return;
            // The hole's farthest kept entry makes room.
            const float far = w_.HOLEDIST[h];
            w_.HOLEDIST[h] = 0.0f;
            bool removed = false;
            int k = 0;
            while (k < kept) {
                if (hole_of(k) == h) {
                    if (!removed && dist[k] == far) {
                        for (int m = k; m < kept - 1; ++m) {
                            dist[m] = dist[m + 1];
                            idx[m] = idx[m + 1];
                        }
                        --kept;
                        dist[kept] = kHuge;
                        idx[kept] = 0;
                        w_.HOLEPTS[h] -= 1;
                        removed = true;
                        continue;  // the entry that moved up is examined too
                    }
                    w_.HOLEDIST[h] = std::max(w_.HOLEDIST[h], dist[k]);
                }
                ++k;
            }
        }

        int pos = 0;
        while (pos < kept && dist[pos] < d2) ++pos;
        if (pos >= want) {
            insert_overflow();
            overflow_ = true;
            return;
        }
        if (kept < want) {
            ++kept;
        } else {
            const std::size_t hl = hole_of(want - 1);
            w_.HOLEPTS[hl] -= 1;
            w_.HOLEDIST[hl] = 0.0f;
            if (w_.HOLEPTS[hl] > 0)
                for (int m = 0; m < want - 1; ++m)
                    if (hole_of(m) == hl) w_.HOLEDIST[hl] = std::max(w_.HOLEDIST[hl], dist[m]);
        }
        for (int m = kept - 1; m > pos; --m) {
            dist[m] = dist[m - 1];
            idx[m] = idx[m - 1];
        }
        dist[pos] = d2;
        idx[pos] = jj;
        w_.HOLEPTS[h] += 1;
        w_.HOLEDIST[h] = std::max(w_.HOLEDIST[h], d2);
    }

private:
    std::size_t hole_of(int k) const {
        return static_cast<std::size_t>(ctx_.bhole[static_cast<std::size_t>(idx_[static_cast<std::size_t>(k)])]);
    }

    const Context& ctx_;
    SearchWork& w_;
    std::array<float, kNearMax>& dist_;
    std::array<std::int32_t, kNearMax>& idx_;
    int want_, maxpthole_;
    int kept_ = 0;
    bool overflow_ = false;
};

// Moves the entries [from, to) of a short list one place up, or the entries
// (from, to] one place down, four at a time through a copy (the file is
// built without turning loops into calls of the library's block move, which
// costs more than the move for a few entries).
template <class T>
void move_up(T* list, int from, int to) {
    int k = to;
    for (; k - from >= 4; k -= 4) {
        T four[4];
        std::memcpy(four, list + k - 4, sizeof four);
        std::memcpy(list + k - 3, four, sizeof four);
    }
    for (; k > from; --k) list[k] = list[k - 1];
}
template <class T>
void move_down(T* list, int from, int to) {
    int k = from;
    for (; to - k >= 4; k += 4) {
        T four[4];
        std::memcpy(four, list + k + 1, sizeof four);
        std::memcpy(list + k, four, sizeof four);
    }
    for (; k < to; ++k) list[k] = list[k + 1];
}

// The same list as PlainList, with the hole of every entry kept beside its
// bucket position: the places in the list are found by halving while the
// list is ordered; entries move as blocks, and an entry that replaces the
// farthest of its own hole moves only the entries between the two places.
class FastList {
public:
    using Entry = SearchWork::NearEntry;

    FastList(const Context& ctx, SearchWork& w, int want)
        : ctx_(ctx), w_(w), d_(w.NSARRAY.data()), e_(w.near.data()), want_(want),
          maxpthole_(w.settings.MAXPTHOLE) {
        std::fill(d_, d_ + want, kHuge);
    }
    int kept() const { return kept_; }
    bool overflow() const { return overflow_; }
    float farthest() const { return d_[want_ - 1]; }
    std::int32_t at(int k) const { return e_[k].at; }

    void enter(std::int32_t jj, float d2) {
        const std::int32_t hn = ctx_.bhole[static_cast<std::size_t>(jj)];
        const auto h = static_cast<std::size_t>(hn);
        const bool full = w_.HOLEPTS[h] >= maxpthole_;
        if (full && d2 >= w_.HOLEDIST[h]) return;
        enter(jj, hn, d2, full);
    }

private:
    void enter(std::int32_t jj, std::int32_t hn, float d2, bool hole_full) {
        const auto h = static_cast<std::size_t>(hn);
        if (hole_full) {
            // The hole's first entry at its farthest distance makes room; the
            // farthest of the others is the hole's new distance.
            const float far = w_.HOLEDIST[h];
            float left = 0.0f;
            int removed = -1;
            if (!nan_kept_) {
                // In the ordered list the hole's entries at `far` are the
                // last of the hole: look back from the last entry not
                // farther than `far`.
                int k = count_not_above(far) - 1;
                int at_far = 0;
                for (; k >= 0 && d_[k] == far; --k)
                    if (e_[k].hole == hn) {
                        removed = k;
                        ++at_far;
                    }
                if (at_far > 1) {
                    left = far;
                } else {
                    while (k >= 0 && e_[k].hole != hn) --k;
                    if (k >= 0) left = d_[k];
                }
            }
            if (removed < 0) {
                left = 0.0f;
                for (int k = 0; k < kept_; ++k) {
                    if (e_[k].hole != hn) continue;
                    if (removed < 0 && d_[k] == far)
                        removed = k;
                    else
                        left = std::max(left, d_[k]);
                }
            }
            w_.HOLEDIST[h] = left;
            if (removed >= 0) {
                if (ordered(d2)) {
                    // Everything before the insert position is nearer than
                    // d2, and d2 is nearer than the removed entry.
                    const int pos = count_below(d2);
                    move_up(d_, pos, removed);
                    move_up(e_, pos, removed);
                    d_[pos] = d2;
                    e_[pos] = {jj, hn};
                    w_.HOLEDIST[h] = std::max(left, d2);
                    return;
                }
                move_down(d_, removed, kept_ - 1);
                move_down(e_, removed, kept_ - 1);
                --kept_;
                d_[kept_] = kHuge;
                e_[kept_] = {0, 0};
                w_.HOLEPTS[h] -= 1;
            }
        }

        int pos = 0;
        if (ordered(d2)) {
            pos = count_below(d2);
        } else if (nan_kept_) {
            while (pos < kept_ && d_[pos] < d2) ++pos;
        } else {
            nan_kept_ = true;  // nothing compares below it: first
        }
        if (pos >= want_) {
            insert_overflow();
            overflow_ = true;
            return;
        }
        if (kept_ < want_) {
            ++kept_;
        } else {
            // The last entry drops out; its hole's farthest is then that
            // hole's last entry before it in the ordered list.
            const std::int32_t ln = e_[want_ - 1].hole;
            const auto hl = static_cast<std::size_t>(ln);
            w_.HOLEPTS[hl] -= 1;
            w_.HOLEDIST[hl] = 0.0f;
            if (w_.HOLEPTS[hl] > 0) {
                if (nan_kept_) {
                    for (int m = 0; m < want_ - 1; ++m)
                        if (e_[m].hole == ln) w_.HOLEDIST[hl] = std::max(w_.HOLEDIST[hl], d_[m]);
                } else {
                    int m = want_ - 2;
                    while (m >= 0 && e_[m].hole != ln) --m;
                    if (m >= 0) w_.HOLEDIST[hl] = d_[m];
                }
            }
        }
        move_up(d_, pos, kept_ - 1);
        move_up(e_, pos, kept_ - 1);
        d_[pos] = d2;
        e_[pos] = {jj, hn};
        w_.HOLEPTS[h] += 1;
        w_.HOLEDIST[h] = std::max(w_.HOLEDIST[h], d2);
    }

    // The list is ascending and d2 is a number: places may be found by
    // halving.
    bool ordered(float d2) const { return !nan_kept_ && d2 == d2; }
    // The kept entries nearer than d2 (the first place not nearer), and
    // those not farther than d2.
    int count_below(float d2) const {
        const float* base = d_;
        for (int n = kept_; n > 1;) {
            const int half = n / 2;
            base = base[half - 1] < d2 ? base + half : base;
            n -= half;
        }
        return static_cast<int>(base - d_) + (kept_ > 0 && *base < d2 ? 1 : 0);
    }
    int count_not_above(float d2) const {
        const float* base = d_;
        for (int n = kept_; n > 1;) {
            const int half = n / 2;
            base = base[half - 1] <= d2 ? base + half : base;
            n -= half;
        }
        return static_cast<int>(base - d_) + (kept_ > 0 && *base <= d2 ? 1 : 0);
    }

    const Context& ctx_;
    SearchWork& w_;
    float* d_;
    Entry* e_;
    int want_, maxpthole_;
    int kept_ = 0;
    bool overflow_ = false;
    bool nan_kept_ = false;  // a non-numeric distance was entered: the list may be out of order
};

template <class List>
SearchResult search(const Context& ctx, SearchWork& w, const BlockQuery& q, EntrySink& out) {
    constexpr bool fast = std::is_same_v<List, FastList>;
    SearchResult res;
    const SearchSettings& set = w.settings;
    const int want = q.ISECTPT;
    const float range = q.RANGE;
    const float r2 = range * range;
    List list(ctx, w, want);
    CellRange cr;
    float cx, cy, cz;
    if (!detail::start_block(ctx, w, q, out, cr, cx, cy, cz)) return res;

    const float halfx = 0.5f * q.xsize, halfy = 0.5f * q.ysize, halfz = 0.5f * q.zsize;
    const int shape = q.SQUARECHECK;

    const auto candidate = [&](std::int32_t jj) {
        if (list.overflow()) return;
        const auto j = static_cast<std::size_t>(jj);
        if (q.UKRIGE == 1 && std::fabs(ctx.bu[j] - q.u) > q.UKSLIM) return;
        float dx, dy, dz;
        detail::offset(ctx, set, j, cx, cy, cz, dx, dy, dz);
        // The seam test compares grid-frame levels: the block's as passed.
        if (set.seam == 1 && std::fabs(ctx.bfz[j] - q.z) > 0.01f) return;

        float d2;
        switch (shape) {
            case 1:
                if (std::fabs(dx) > range || std::fabs(dy) > range || std::fabs(dz) > range) return;
                d2 = dx * dx + dy * dy + dz * dz;
                break;
            case 2:
                d2 = dx * dx + dy * dy;
                if (std::fabs(dz) > range || d2 > r2) return;
                break;
            case 3:
                if (std::fabs(dx) > halfx || std::fabs(dy) > halfy || std::fabs(dz) > halfz) return;
                d2 = dx * dx + dy * dy + dz * dz;
                break;
            default:
                d2 = dx * dx + dy * dy + dz * dz;
                if (d2 > r2) return;
                if (set.HICUTRANGE == 1 && detail::is_high_grade(set, ctx.bv[j]) &&
                    detail::outside_high_range(set, dx, dy, dz))
                    return;
                break;
        }
        if (d2 >= list.farthest()) return;
        list.enter(jj, d2);
    };

    // The squared distance of the bucket position j in the sphere without a
    // per-block matrix.
    const auto sphere_d2 = [&](std::int32_t j) {
        const auto k = static_cast<std::size_t>(j);
        const float dx = ctx.bx[k] - cx, dy = ctx.by[k] - cy, dz = ctx.bz[k] - cz;
        return dx * dx + dy * dy + dz * dz;
    };
    // The candidates of one cell (bucket positions first .. first + n - 1)
    // in that sphere: their squared distances side by side, formed as one by
    // one, with a bit for each within the range; only those go on, in their
    // order, to the tests one by one.
    constexpr std::int32_t kRun = 64;
    alignas(64) float run_d2[kRun];
    const auto sphere_cell = [&](std::int32_t first, std::int32_t n) {
        if (n <= 8) {
            // A few candidates: one by one.
            for (std::int32_t jj = first; jj < first + n; ++jj) {
                const float d2 = sphere_d2(jj);
                if (d2 > r2 || d2 >= list.farthest() || list.overflow()) continue;
                const auto j = static_cast<std::size_t>(jj);
                if (set.HICUTRANGE == 1 && detail::is_high_grade(set, ctx.bv[j]) &&
                    detail::outside_high_range(set, ctx.bx[j] - cx, ctx.by[j] - cy, ctx.bz[j] - cz))
                    continue;
                list.enter(jj, d2);
            }
            return;
        }
        for (std::int32_t r0 = 0; r0 < n; r0 += kRun) {
            const std::int32_t len = std::min(kRun, n - r0);
            const auto at = static_cast<std::size_t>(first + r0);
            const float* X = ctx.bx.data() + at;
            const float* Y = ctx.by.data() + at;
            const float* Z = ctx.bz.data() + at;
            std::uint64_t within = 0;
            for (std::int32_t t = 0; t < len; ++t) {
                const float dx = X[t] - cx, dy = Y[t] - cy, dz = Z[t] - cz;
                const float d2 = dx * dx + dy * dy + dz * dz;
                run_d2[t] = d2;
                within |= static_cast<std::uint64_t>(!(d2 > r2)) << t;
            }
            for (; within != 0; within &= within - 1) {
                const int t = std::countr_zero(within);
                const float d2 = run_d2[t];
                if (d2 >= list.farthest() || list.overflow()) continue;
                const std::int32_t jj = first + r0 + t;
                const auto j = static_cast<std::size_t>(jj);
                if (set.HICUTRANGE == 1 && detail::is_high_grade(set, ctx.bv[j]) &&
                    detail::outside_high_range(set, X[t] - cx, Y[t] - cy, Z[t] - cz))
                    continue;
                list.enter(jj, d2);
            }
        }
    };

    if constexpr (!fast) {
        for_each_candidate(ctx, cr, candidate);
    } else if (q.UKRIGE == 1 || set.DOONTHEFLY == 1 || set.seam == 1 || shape != 0) {
        for_each_candidate(ctx, cr, candidate);
    } else {
        // A cell none of whose candidates can come nearer than the range or
        // than the farthest of a full list is passed over: each of them would be
        // dropped by those two tests, so the list is the same. Its least
        // squared distance is shrunk against the rounding of the
        // candidates' own. A column of cells whose plan gap alone is too far
        // is passed over whole, as the farthest kept distance never grows.
        CellGaps gap2;
        cell_gaps(ctx.grid, ctx.window, cr, cx, cy, cz, gap2);
        const auto too_far = [&](double least) {
            return least > static_cast<double>(r2) || least > static_cast<double>(list.farthest());
        };
        // The levels lo..hi of a column as bits 0-based.
        const std::uint64_t band = (~std::uint64_t{0} >> (64 - (cr.hi[2] - cr.lo[2] + 1))) << (cr.lo[2] - 1);

        // A call with few candidates within the range: they are gathered in
        // their visiting order, and each is ranked by the count of those
        // nearer. While no two distances are equal, entering them one by one
        // keeps exactly the nearest ones taken in order of distance, those of
        // a hole already at its limit passed over, up to the number wanted
        // (an entry leaves the list only for a nearer one, of its own hole or
        // past the last): that list is written straight away. Equal or
        // non-numeric distances, or too many candidates, leave the call to
        // the list, and the next calls go to it directly for a while, as such
        // data tend to come together.
        const auto pooled = [&]() -> bool {
            constexpr int kPool = 128;
            alignas(64) float pool_d2[kPool];
            std::int32_t pool_at[kPool];
            std::int32_t order[kPool];
            int np = 0;
            for (int gy = cr.lo[1]; gy <= cr.hi[1]; ++gy)
                for (int gx = cr.lo[0]; gx <= cr.hi[0]; ++gx) {
                    const std::size_t col = BucketGrid::column(gx, gy);
                    std::uint64_t cells = ctx.grid.filled[col] & band;
                    if (cells == 0) continue;
                    if ((ctx.grid.non_numeric[col] & band) != 0) return false;
                    const double plan =
                        gap2[0][static_cast<std::size_t>(gx)] + gap2[1][static_cast<std::size_t>(gy)];
                    if (plan * kGapShrink > static_cast<double>(r2)) continue;
                    for (; cells != 0; cells &= cells - 1) {
                        const int gz = std::countr_zero(cells) + 1;
                        if ((plan + gap2[2][static_cast<std::size_t>(gz)]) * kGapShrink > static_cast<double>(r2))
                            continue;
                        const std::size_t s = BucketGrid::slot(1, gx, gy, gz);
                        const std::int32_t first = ctx.grid.SGRID[s + 1] - 1, n = ctx.grid.SGRID[s];
                        if (n > kPool - np) return false;
                        for (std::int32_t jj = first; jj < first + n; ++jj) {
                            const float d2 = sphere_d2(jj);
                            pool_d2[np] = d2;
                            pool_at[np] = jj;
                            np += d2 > r2 ? 0 : 1;
                        }
                    }
                }
            int odd = 0;
            for (int i = 0; i < np; ++i) odd |= pool_d2[i] == pool_d2[i] ? 0 : 1;
            if (odd != 0) return false;
            // Four distances are ranked in one pass over the pool, padded to
            // whole groups of four with distances never nearer.
            const int span = (np + 3) & ~3;
            std::fill(pool_d2 + np, pool_d2 + span, kHuge);
            std::fill(order, order + np, -1);
            for (int i = 0; i < np; i += 4) {
                const float a0 = pool_d2[i], a1 = pool_d2[i + 1], a2 = pool_d2[i + 2], a3 = pool_d2[i + 3];
                int n0 = 0, n1 = 0, n2 = 0, n3 = 0;
                for (int j = 0; j < span; ++j) {
                    const float v = pool_d2[j];
                    n0 += v < a0 ? 1 : 0;
                    n1 += v < a1 ? 1 : 0;
                    n2 += v < a2 ? 1 : 0;
                    n3 += v < a3 ? 1 : 0;
                }
                const int nearer[4] = {n0, n1, n2, n3};
                for (int k = 0; k < 4 && i + k < np; ++k) {
                    if (order[nearer[k]] >= 0) return false;
                    order[nearer[k]] = i + k;
                }
            }
            const int maxpthole = set.MAXPTHOLE;
            int kept = 0;
            for (int r = 0; r < np && kept < want; ++r) {
                const std::int32_t jj = pool_at[order[r]];
                const auto h = static_cast<std::size_t>(ctx.bhole[static_cast<std::size_t>(jj)]);
                if (w.HOLEPTS[h] >= maxpthole) continue;
                w.HOLEPTS[h] += 1;
                order[kept++] = jj;  // the ranks already taken are not read again
            }
            for (int k = 0; k < kept; ++k) {
                const auto j = static_cast<std::size_t>(order[k]);
                w.IWRIT[static_cast<std::size_t>(k)] = ctx.bnum[j];
                const auto h = static_cast<std::size_t>(ctx.bhole[j]);
                if (w.HOLEPTS[h] > 0) {
                    ++res.holes;
                    w.HOLEPTS[h] = 0;
                }
            }
            w.nwrit = kept;
            res.points = kept;
            return true;
        };
        if (w.pooled_rest > 0) {
            --w.pooled_rest;
        } else if (set.HICUTRANGE != 1 && r2 < kHuge) {
            if (pooled()) {
                out.entry(w.written());
                return res;
            }
            w.pooled_rest = 32;
        }
        const auto walk = [&] {
            for (int gy = cr.lo[1]; gy <= cr.hi[1]; ++gy)
                for (int gx = cr.lo[0]; gx <= cr.hi[0]; ++gx) {
                    const std::size_t col = BucketGrid::column(gx, gy);
                    std::uint64_t cells = ctx.grid.filled[col] & band;
                    if (cells == 0) continue;
                    const std::uint64_t odd = ctx.grid.non_numeric[col];
                    const double plan =
                        gap2[0][static_cast<std::size_t>(gx)] + gap2[1][static_cast<std::size_t>(gy)];
                    if ((odd & band) == 0 && too_far(plan * kGapShrink)) continue;
                    for (; cells != 0; cells &= cells - 1) {
                        const int gz = std::countr_zero(cells) + 1;
                        if ((odd & (cells & -cells)) == 0 &&
                            too_far((plan + gap2[2][static_cast<std::size_t>(gz)]) * kGapShrink))
                            continue;
                        const std::size_t s = BucketGrid::slot(1, gx, gy, gz);
                        sphere_cell(ctx.grid.SGRID[s + 1] - 1, ctx.grid.SGRID[s]);
                    }
                }
        };
        walk();
    }

    // Holes of the kept entries back at 0 (the tables are zero between
    // calls); an overflow writes nothing.
    for (int k = 0; k < list.kept(); ++k) {
        const auto j = static_cast<std::size_t>(list.at(k));
        if (!list.overflow()) w.IWRIT[static_cast<std::size_t>(w.nwrit++)] = ctx.bnum[j];
        const auto h = static_cast<std::size_t>(ctx.bhole[j]);
        if (w.HOLEPTS[h] > 0) {
            ++res.holes;
            w.HOLEPTS[h] = 0;
            w.HOLEDIST[h] = 0.0f;
        }
    }
    if (list.overflow()) {
        w.nwrit = 0;
        return {0, 0, true};
    }
    res.points = w.nwrit;
    out.entry(w.written());
    return res;
}

}  // namespace

SearchResult CLOSE_NB(const Context& ctx, SearchWork& w, const BlockQuery& q, EntrySink& out) {
    if (q.ISECTPT < 1 || q.ISECTPT > kNearMax) {
        platform::ERRBOX("ERROR: ISECTPT must be 1 to 64 in S/R CLOSE_NB");
        SearchResult res;
        res.abort = true;
        return res;
    }
    return w.fast_nearest ? search<FastList>(ctx, w, q, out) : search<PlainList>(ctx, w, q, out);
}

}  // namespace presort
