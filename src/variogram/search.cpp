#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "geom/rotation.hpp"
#include "variogram/engine.hpp"

namespace variogram {

Points::Points(std::int32_t capacity)
    : X(static_cast<std::size_t>(capacity)),
      Y(static_cast<std::size_t>(capacity)),
      Z(static_cast<std::size_t>(capacity)),
      V(static_cast<std::size_t>(capacity)),
      RCK(static_cast<std::size_t>(capacity)),
      DHD(static_cast<std::size_t>(capacity)),
      DHCOLX(static_cast<std::size_t>(capacity)),
      DHCOLY(static_cast<std::size_t>(capacity)) {}

std::int32_t BINSER(const float* R, std::int32_t N, std::int32_t I, float T) {
    if (R[I - 1] > T) return 0;
    if (R[N - 1] <= T) return N;
    // R(lo) <= T < R(hi)
    std::int32_t lo = I, hi = N;
    while (hi - lo > 1) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (R[mid - 1] <= T)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

namespace {

// Slope and band of one window.
void window(float angle, float band, float L, float& slope, float& out_band) {
    if (angle > 89.9f) {
        slope = 1.0e20f;
        out_band = L;
    } else {
        slope = std::tan(angle * 0.017453292f);
        out_band = band;
    }
}

}  // namespace

Limits setup_direction(Direction& dir) {
    Limits lim;
    lim.min_distance = 0.01f * dir.CLASS;
    if (dir.KLAG > kMaxLags) dir.KLAG = kMaxLags;
    lim.L = dir.CLASS * static_cast<float>(dir.KLAG);
    lim.L2 = lim.L * lim.L;
    if (dir.DOWNHOLE == 1) {
        dir.XWIN = 0.01f;
        dir.ZWIN = 0.01f;
        dir.XBAND = 0.0f;
        dir.ZBAND = 0.0f;
        dir.ANG = 0.0f;
        dir.DIP = 90.0f;
    }
    window(dir.XWIN, dir.XBAND, lim.L, lim.x_slope, lim.x_band);
    window(dir.ZWIN, dir.ZBAND, lim.L, lim.z_slope, lim.z_band);
    // A lag width of 0 or less gives no lag a meaning: such a direction is
    // reported with empty lags.
    lim.usable = dir.CLASS > 0.0f;
    return lim;
}

namespace {

// each(k) for k = 0 .. count - 1 on the pool's threads.
template <class Each>
void each_on(frame::WorkerPool& pool, std::int64_t count, Each&& each) {
    pool.run(
        count, [](std::int64_t, int) { return true; }, [&](std::int64_t k, int, int) { each(k); },
        [](std::int64_t, int) {});
}

// each() once on every thread of the pool, side by side where the pool
// starts them so, else one after the other: work shared out between them is
// taken piece by piece, and a wait is only ever for a piece that a running
// each() has taken, so the run ends either way.
template <class Each>
void on_every_thread(frame::WorkerPool& pool, Each&& each) {
    each_on(pool, pool.threads(), [&](std::int64_t) { each(); });
}

// Waits awake until done(), for a piece of work another thread is doing.
template <class Done>
void wait_for(Done&& done) {
    for (int k = 0; !done(); ++k) {
        if (k < 256)
            frame::spin_pause();
        else
            std::this_thread::yield();
    }
}

// Pieces of one step shared out between the threads of a run: each thread
// takes pieces until none is left, then waits until every piece is done.
class Pieces {
public:
    template <class Each>
    void each(std::int64_t count, Each&& piece) {
        for (std::int64_t b; (b = next_.fetch_add(1)) < count;) {
            piece(b);
            done_.fetch_add(1);
        }
        wait_for([&] { return done_.load() == count; });
    }

private:
    std::atomic<std::int64_t> next_{0}, done_{0};
};

// A step of a run made by the first thread that comes to it, the others
// waiting until it is made. run() is false where the step failed on
// another thread (its exception goes on from there), so that nobody waits
// for what will not come.
class Once {
public:
    template <class Step>
    bool run(Step&& step) {
        int none = 0;
        if (state_.compare_exchange_strong(none, 1)) {
            try {
                step();
            } catch (...) {
                state_.store(3);
                throw;
            }
            state_.store(2);
            return true;
        }
        wait_for([&] { return state_.load() >= 2; });
        return state_.load() == 2;
    }

private:
    std::atomic<int> state_{0};  // 1: being made, 2: made, 3: failed
};

// Points worked on apart in blocks: at most 16 blocks, of at least 4096
// points.
std::int32_t block_size(std::int32_t N) { return std::max<std::int32_t>(4096, (N + 15) / 16); }

// The scans over every point run kLanes values side by side, lane t taking
// the values t, t + kLanes, ..., so that they take microseconds, not the
// waiting threads' time.
constexpr std::int32_t kLanes = 16;

// Where `bad(bits)` holds for the bits of a value of v[0..n-1].
template <class Bad>
bool any_bits(const float* v, std::int32_t n, Bad&& bad) {
    std::uint32_t lane[kLanes] = {};
    std::int32_t k = 0;
    for (; k + kLanes <= n; k += kLanes)
        for (std::int32_t t = 0; t < kLanes; ++t) lane[t] |= bad(std::bit_cast<std::uint32_t>(v[k + t])) ? 1u : 0u;
    std::uint32_t any = 0;
    for (; k < n; ++k) any |= bad(std::bit_cast<std::uint32_t>(v[k])) ? 1u : 0u;
    for (std::int32_t t = 0; t < kLanes; ++t) any |= lane[t];
    return any != 0;
}

bool any_nan(const float* v, std::int32_t n) {
    return any_bits(v, n, [](std::uint32_t b) { return (b & 0x7fffffffu) > 0x7f800000u; });
}

bool all_finite(const float* v, std::int32_t n) {
    return !any_bits(v, n, [](std::uint32_t b) { return (b & 0x7f800000u) == 0x7f800000u; });
}

// The least and the greatest of v[0..n-1] (n >= 1, every value a number).
void min_max(const float* v, std::int32_t n, float& lo, float& hi) {
    float l[kLanes], h[kLanes];
    for (std::int32_t t = 0; t < kLanes; ++t) l[t] = h[t] = v[0];
    std::int32_t k = 0;
    for (; k + kLanes <= n; k += kLanes)
        for (std::int32_t t = 0; t < kLanes; ++t) {
            const float x = v[k + t];
            l[t] = x < l[t] ? x : l[t];
            h[t] = x > h[t] ? x : h[t];
        }
    for (; k < n; ++k) {
        l[0] = v[k] < l[0] ? v[k] : l[0];
        h[0] = v[k] > h[0] ? v[k] : h[0];
    }
    lo = l[0], hi = h[0];
    for (std::int32_t t = 1; t < kLanes; ++t) {
        lo = l[t] < lo ? l[t] : lo;
        hi = h[t] > hi ? h[t] : hi;
    }
}

// The turn of the points into the frame of a direction, in blocks.
class Turn {
public:
    Turn(Points& pts, const Direction& dir, const SearchSettings& s)
        : X_(pts.X.data()), Y_(pts.Y.data()), Z_(pts.Z.data()), N_(pts.N), block_(block_size(pts.N)) {
        float a = dir.ANG - s.rotation;
        if (a < 0.0f) a = a + 360.0f;
        geom::Mat3 TI{};
        if (s.TILTTYPE == 1)
            geom::ROTMAT(a, dir.DIP, dir.TILT, 1.0f, 1.0f, 1.0f, T_, TI);
        else
            geom::ROTMAT2(a, dir.DIP, dir.TILT, 1.0f, 1.0f, 1.0f, T_, TI);
    }
    std::int64_t blocks() const { return (N_ + block_ - 1) / block_; }
    void block(std::int64_t b) const {
        const auto first = static_cast<std::int32_t>(b * block_);
        for (std::int32_t i = first; i < std::min(first + block_, N_); ++i) geom::ROTATE3(T_, X_[i], Y_[i], Z_[i]);
    }

private:
    float* X_;
    float* Y_;
    float* Z_;
    std::int32_t N_, block_;
    geom::Mat3 T_{};
};

}  // namespace

void turn_to_direction(Points& pts, const Direction& dir, const SearchSettings& s, frame::WorkerPool* pool) {
    const Turn turn(pts, dir, s);
    if (pool == nullptr || pool->threads() == 1 || turn.blocks() == 1) {
        for (std::int64_t b = 0; b < turn.blocks(); ++b) turn.block(b);
        return;
    }
    Pieces pieces;
    on_every_thread(*pool, [&] { pieces.each(turn.blocks(), [&](std::int64_t b) { turn.block(b); }); });
}

namespace {

// One partition of a long range made by several threads with QSORTV's
// result. While its two ends have not met, the sweep pairs the k-th entry
// from the left whose key is not below the middle key x with the k-th
// entry from the right whose key is not above it, and exchanges the pair
// when the left key is the greater; no entry between the ends is moved
// before the ends reach it. So the entries are marked and counted in
// blocks side by side, the pairs whose entries lie on either side of a
// block boundary exchanged side by side, and the sweep goes on alone from
// the last of them.
//
// One partition runs at a time: the thread that took the range calls
// run(), threads with nothing else to do call help(); help() only ever
// waits for the thread in run().
class SharedPartition {
public:
    static constexpr std::int32_t kLongest = 32768;  // shorter ranges are partitioned alone
    static constexpr std::int32_t kBlock = 2048;

    SharedPartition(Points& pts)
        : Y_(pts.Y.data()), X_(pts.X.data()), Z_(pts.Z.data()), V_(pts.V.data()), RCK_(pts.RCK.data()) {}

    bool active() const { return stage_.load() != 0; }
    // True for the thread that may now call run(), false while another does.
    bool take() {
        bool free = false;
        return owned_.compare_exchange_strong(free, true);
    }

    // The partition of entries lo..hi (1-based, lo < hi) about the middle
    // key, as QSORTV_partition makes it.
    void run(std::int32_t lo, std::int32_t hi, std::int32_t& i, std::int32_t& j) {
        lo_ = lo;
        const std::int32_t m = static_cast<std::int32_t>((static_cast<std::int64_t>(lo) + hi) / 2);
        x_ = Y_[m - 1];
        n_ = hi - lo + 1;
        P_ = (n_ + kBlock - 1) / kBlock;
        const auto P = static_cast<std::size_t>(P_);
        if (mark_.size() < static_cast<std::size_t>(n_)) mark_.resize(static_cast<std::size_t>(n_));
        left_.resize(P), right_.resize(P), before_.resize(P + 1), after_.resize(P + 1);
        next_count_.store(0), counted_.store(0), next_pair_.store(0), paired_.store(0);
        stage_.store(1);
        count_blocks();
        wait_for([&] { return counted_.load() == P_; });
        // Pairs k = 1..K have their left entry before some block boundary
        // and their right entry after it.
        before_[0] = 0;
        for (std::size_t p = 0; p < P; ++p) before_[p + 1] = before_[p] + left_[p];
        after_[P] = 0;
        for (std::size_t p = P; p-- > 0;) after_[p] = after_[p + 1] + right_[p];
        K_ = 0;
        for (std::size_t p = 0; p <= P; ++p) K_ = std::max(K_, std::min(before_[p], after_[p]));
        stage_.store(2);
        exchange_blocks();
        wait_for([&] { return paired_.load() == P_; });
        stage_.store(0);
        wait_for([&] { return inside_.load() == 0; });
        i = lo;
        j = hi;
        if (K_ > 0) {
            i = lo + left_entry(K_) + 1;
            j = lo + right_entry(K_) - 1;
        }
        QSORTV_sweep(Y_, X_, Z_, V_, RCK_, x_, i, j);
        owned_.store(false);
    }

    // Takes blocks of the partition under way, if any.
    void help() {
        inside_.fetch_add(1);
        int stage = stage_.load();
        if (stage == 1) {
            count_blocks();
            wait_for([&] { return stage_.load() != 1; });
            stage = stage_.load();
        }
        if (stage == 2) {
            exchange_blocks();
            wait_for([&] { return stage_.load() != 2; });
        }
        inside_.fetch_sub(1);
    }

private:
    static constexpr std::uint8_t kLeft = 1, kRight = 2;

    void count_blocks() {
        for (std::int32_t p; (p = next_count_.fetch_add(1)) < P_;) {
            const std::int32_t e0 = p * kBlock, e1 = std::min(e0 + kBlock, n_);
            const float* key = Y_ + (lo_ - 1);
            const float x = x_;
            std::int32_t l = 0, r = 0;
            for (std::int32_t e = e0; e < e1; ++e) {
                const bool is_left = key[e] >= x, is_right = key[e] <= x;
                mark_[static_cast<std::size_t>(e)] =
                    static_cast<std::uint8_t>((is_left ? kLeft : 0) | (is_right ? kRight : 0));
                l += is_left;
                r += is_right;
            }
            left_[static_cast<std::size_t>(p)] = l;
            right_[static_cast<std::size_t>(p)] = r;
            counted_.fetch_add(1);
        }
    }

    // The place (0-based, in the range) of the k-th left entry and of the
    // k-th right entry (k >= 1, there being so many).
    std::int32_t left_entry(std::int32_t k) const {
        std::int32_t p = 0;
        while (before_[static_cast<std::size_t>(p) + 1] < k) ++p;
        std::int32_t e = p * kBlock, c = before_[static_cast<std::size_t>(p)];
        for (;; ++e)
            if ((mark_[static_cast<std::size_t>(e)] & kLeft) && ++c == k) return e;
    }
    std::int32_t right_entry(std::int32_t k) const {
        std::int32_t p = P_ - 1;
        while (after_[static_cast<std::size_t>(p)] < k) --p;
        std::int32_t e = std::min((p + 1) * kBlock, n_) - 1, c = after_[static_cast<std::size_t>(p) + 1];
        for (;; --e)
            if ((mark_[static_cast<std::size_t>(e)] & kRight) && ++c == k) return e;
    }

    // Block p exchanges the pairs whose left entries it holds, up to K.
    void exchange_blocks() {
        for (std::int32_t p; (p = next_pair_.fetch_add(1)) < P_;) {
            const std::int32_t k0 = before_[static_cast<std::size_t>(p)] + 1;
            const std::int32_t k1 = std::min(before_[static_cast<std::size_t>(p) + 1], K_);
            if (k0 <= k1) {
                std::int32_t l = left_entry(k0), r = right_entry(k0);
                for (std::int32_t k = k0;; ++k) {
                    const std::int32_t a = lo_ + l, b = lo_ + r;  // entries
                    if (Y_[a - 1] > Y_[b - 1]) QSORTV_exchange(Y_, X_, Z_, V_, RCK_, a, b);
                    if (k == k1) break;
                    do ++l;
                    while (!(mark_[static_cast<std::size_t>(l)] & kLeft));
                    do --r;
                    while (!(mark_[static_cast<std::size_t>(r)] & kRight));
                }
            }
            paired_.fetch_add(1);
        }
    }

    float* Y_;
    float* X_;
    float* Z_;
    float* V_;
    std::int32_t* RCK_;
    std::int32_t lo_ = 0, n_ = 0, P_ = 0, K_ = 0;
    float x_ = 0;
    std::vector<std::uint8_t> mark_;                        // per entry of the range: kLeft, kRight
    std::vector<std::int32_t> left_, right_;                // per block: its left and right entries
    std::vector<std::int32_t> before_, after_;              // left entries before block p, right from it on
    std::atomic<int> stage_{0};                             // 1 counting, 2 exchanging
    std::atomic<int> inside_{0};                            // threads in help()
    std::atomic<bool> owned_{false};
    std::atomic<std::int32_t> next_count_{0}, counted_{0}, next_pair_{0}, paired_{0};
};

// QSORTV along the direction shared out between the threads of a run: a
// thread takes the range last put back; one longer than `part` is
// partitioned (with others where it is very long) and its parts put back, a
// shorter one sorted whole. A partition keeps within its range only where
// every key is a number: with one that is not, one thread sorts alone.
class RangeSort {
public:
    explicit RangeSort(Points& pts)
        : Y_(pts.Y.data()), X_(pts.X.data()), Z_(pts.Z.data()), V_(pts.V.data()), RCK_(pts.RCK.data()), N_(pts.N),
          part_(std::max<std::int32_t>(pts.N / 256, 4096)), shared_(pts) {}

    // True where the sort is not worth sharing or cannot be shared.
    bool alone() const { return N_ <= part_ || any_nan(Y_, N_); }
    void sort_alone() { QSORTV(Y_, X_, Z_, V_, RCK_, N_); }

    // The share of one thread; returns when the whole sort is done (true),
    // or at once where it failed on another thread (putting a range back
    // can fail for want of memory).
    bool share() {
        try {
            take_ranges();
        } catch (...) {
            failed_.store(true);
            throw;
        }
        return !failed_.load();
    }

private:
    struct Range {
        std::int32_t lo, hi;
    };

    void take_ranges() {
        for (;;) {
            Range r{0, 0};
            if (queued_.load() > 0) {
                std::lock_guard lock(mutex_);
                if (!ranges_.empty()) {
                    r = ranges_.back();
                    ranges_.pop_back();
                    queued_.store(static_cast<std::int32_t>(ranges_.size()));
                }
            }
            if (r.lo == 0) {
                if (open_.load() == 0 || failed_.load()) return;
                if (shared_.active()) {
                    shared_.help();
                    continue;
                }
                wait_for([&] {
                    return queued_.load() > 0 || open_.load() == 0 || shared_.active() || failed_.load();
                });
                continue;
            }
            if (r.hi - r.lo >= part_) {
                std::int32_t i, j;
                if (r.hi - r.lo >= SharedPartition::kLongest && shared_.take())
                    shared_.run(r.lo, r.hi, i, j);
                else
                    QSORTV_partition(Y_, X_, Z_, V_, RCK_, r.lo, r.hi, i, j);
                std::lock_guard lock(mutex_);
                for (const Range& q : {Range{i, r.hi}, Range{r.lo, j}})
                    if (q.lo < q.hi) {
                        ranges_.push_back(q);
                        open_.fetch_add(1);
                    }
                queued_.store(static_cast<std::int32_t>(ranges_.size()));
            } else {
                QSORTV_range(Y_, X_, Z_, V_, RCK_, r.lo, r.hi);
            }
            open_.fetch_sub(1);
        }
    }

    float* Y_;
    float* X_;
    float* Z_;
    float* V_;
    std::int32_t* RCK_;
    std::int32_t N_, part_;
    SharedPartition shared_;
    std::mutex mutex_;
    std::vector<Range> ranges_{{1, N_}};  // guarded by mutex_
    std::atomic<std::int32_t> queued_{1};  // ranges_.size()
    std::atomic<std::int32_t> open_{1};    // ranges put back and not yet done
    std::atomic<bool> failed_{false};
};

}  // namespace

void sort_along_direction(Points& pts, frame::WorkerPool* pool) {
    RangeSort sort(pts);
    if (pool == nullptr || pool->threads() == 1 || sort.alone()) {
        sort.sort_alone();
        return;
    }
    on_every_thread(*pool, [&] { sort.share(); });
}

namespace {

static_assert(std::endian::native == std::endian::little, "the kept flags are read eight to a word");

// Second points whose window tests are computed side by side.
constexpr std::int32_t kRun = 256;

// The limits of the pair loop, held locally: the lag sums are stores the
// compiler could not tell from them.
struct Window {
    float xi, yi, zi;
    float x_slope, x_band, z_slope, z_band;
    float L2, min_distance, CLASS, top;  // top: KLAG + 1
    float d2_max;  // no squared distance above it passes the lag test or L2
};

// The lag test on a squared distance: the distance raised to the minimum,
// its lag number dist / CLASS + 1.5 (integer part) below KLAG + 1. `dist`
// is the distance the pair adds. A value that is not a number fails.
inline bool lag_passes(float d2, float min_distance, float CLASS, float top) {
    float dist = std::sqrt(d2);
    dist = dist < min_distance ? min_distance : dist;
    return dist / CLASS + 1.5f < top;
}

// The largest squared distance that can still pass both the lag test and
// d2 <= L2; -1 when none passes. The lag test only grows with d2 (each step
// rounds monotonically), so the bit patterns of 0 .. infinity are searched
// for its last pass.
float largest_passing_d2(const Window& w) {
    auto passes = [&](std::uint32_t bits) {
        return lag_passes(std::bit_cast<float>(bits), w.min_distance, w.CLASS, w.top);
    };
    const std::uint32_t inf = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity());
    if (!passes(0)) return -1.0f;
    float last;
    if (passes(inf)) {
        last = std::numeric_limits<float>::infinity();
    } else {
        std::uint32_t lo = 0, hi = inf;  // passes(lo), !passes(hi)
        while (hi - lo > 1) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            (passes(mid) ? lo : hi) = mid;
        }
        last = std::bit_cast<float>(lo);
    }
    return w.L2 < last ? w.L2 : last;
}

// The first test of second points X, Y[0..n-1], the one that rejects most
// of them, in the arithmetic of the full tests: the primary band (`band`)
// or, for a primary window wider than the lags reach, the squared distance
// across the normal against d2_max (the squared distance of a pair is never
// below it). keep[t] = 1 for a point the full tests must see; a point
// rejected here fails them too.
template <bool band>
void first_test(const Window& w, const float* __restrict X, const float* __restrict Y, std::int32_t n,
                std::uint8_t* __restrict keep) {
    const float xi = w.xi, yi = w.yi, x_slope = w.x_slope, x_band = w.x_band, d2_max = w.d2_max;
    for (std::int32_t t = 0; t < n; ++t) {
        const float dy = Y[t] - yi;
        const float dx = std::fabs(X[t] - xi);
        if constexpr (band)
            keep[t] = static_cast<std::uint8_t>(!(dx > dy * x_slope + x_band));
        else
            keep[t] = static_cast<std::uint8_t>(!(dx * dx + dy * dy > d2_max));
    }
}

// The full window tests of the kept points (coordinates x, y, z[0..m-1]),
// as the one-by-one search makes them, each written so that a value that is
// not a number passes it as it did there: lag[t] the lag number (0:
// rejected) and dist[t] the distance the pair adds.
void full_tests(const Window& w, const float* __restrict x, const float* __restrict y,
                const float* __restrict z, std::int32_t m, std::int32_t* __restrict lag,
                float* __restrict dist) {
    const float xi = w.xi, yi = w.yi, zi = w.zi;
    const float x_slope = w.x_slope, x_band = w.x_band, z_slope = w.z_slope, z_band = w.z_band;
    const float L2 = w.L2, min_distance = w.min_distance, CLASS = w.CLASS, top = w.top;
    for (std::int32_t t = 0; t < m; ++t) {
        const float dy = y[t] - yi;
        const float dx = std::fabs(x[t] - xi);
        const float dz = std::fabs(zi - z[t]);
        const float hh = dx * dx + dy * dy;
        const float h = std::sqrt(hh);
        const float d2 = dz * dz + hh;
        float d = std::sqrt(d2);
        d = d < min_distance ? min_distance : d;
        // Lag number: the integer part of dist / CLASS + 1.5, rejected
        // above KLAG. Tested on the real value, which rejects the same
        // pairs and also a distance that is not a number (a point whose
        // coordinates are not numbers passes every comparison before).
        const float l = d / CLASS + 1.5f;
        const bool ok = !(dx > dy * x_slope + x_band) & !(dz > h * z_slope + z_band) & !(d2 > L2) & (l < top);
        lag[t] = static_cast<std::int32_t>(ok ? l : 0.0f);
        dist[t] = d;
    }
}

// Strips across the direction: strip s holds the points whose primary
// across coordinate X gives of(X) = s, in the order of the sorted points, so
// that a first point tests only the strips its windows can reach. Made only
// where that pays and every X is finite.
struct Strips {
    float x0 = 0, width = 1;
    float reach = 0;                    // across_reach of the window
    std::int32_t count = 0;             // 0: no strips
    std::vector<std::int32_t> start;    // strip s: entries start[s] .. start[s + 1] - 1
    // Entry e: point number j[e] (1-based, ascending within a strip) and its
    // coordinates, in buffers kept for the next direction.
    const std::int32_t* j = nullptr;
    const float *X = nullptr, *Y = nullptr, *Z = nullptr;

    // Rises with x (each step rounds monotonically), clamped to the strips.
    std::int32_t of(float x) const {
        float f = (x - x0) / width;
        f = f < 0.0f ? 0.0f : f;
        const float top = static_cast<float>(count - 1);
        f = f > top ? top : f;
        return static_cast<std::int32_t>(f);
    }
    // The reach about a first point at x, widened for the rounding of
    // X(j) - x and of x -+ the reach: no more than one strip's width.
    float reach_about(float x) const { return reach * 1.00001f + (std::fabs(x) + reach) * 1.0e-6f; }
};

// A first point tests no more strips than this; it would only with strips
// narrower than the reach, and then tests its whole run instead.
constexpr std::int32_t kMaxStripsReached = 8;

// The largest across distance dx = |X(j) - X(i)| (as the tests compute it)
// that can pass the windows of a run: dx * dx <= d2_max, and the primary
// band at the run's largest along distance (the band's bound only grows
// with the along distance, or only falls for a negative window). A band
// bound that is not a number bounds nothing.
float across_reach(const Window& w) {
    if (!(w.d2_max >= 0.0f)) return 0.0f;
    // Within a run dy * dy <= d2_max, so dy stays below dy_max.
    const float dy_max = std::sqrt(w.d2_max) * 1.000001f;
    float reach = dy_max;
    const float at_end = dy_max * w.x_slope + w.x_band;
    const float band = w.x_band > at_end ? w.x_band : at_end;
    if (band < reach) reach = band;
    return reach < 0.0f ? 0.0f : reach;
}

// Memory of which only the size is kept from one use to the next: grown
// without setting its values, each use writing what it reads.
template <class T>
class Scratch {
public:
    T* get(std::size_t n) {
        if (n > size_) {
            data_.reset(new T[n]);
            size_ = n;
        }
        return data_.get();
    }

private:
    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
};

// The strips and the memory they are made in.
struct StripBuffers {
    Strips st;
    Scratch<std::int32_t> j;
    Scratch<float> X, Y, Z;
    std::vector<std::int32_t> at;  // per block of points and strip: its count, then its next entry
};

// The strips of the sorted points for the window `w`, made in the steps of
// a run: set_up() on one thread, then share() on every thread.
class StripMaker {
public:
    StripMaker(const Points& pts, const Window& w, StripBuffers& buf) : pts_(pts), w_(w), buf_(buf) {}

    // Decides the strips: none (count 0) where the points are not ordered,
    // an across coordinate is not finite or there would be fewer than
    // eight.
    void set_up(bool ordered) {
        Strips& st = buf_.st;
        st.count = 0;
        const std::int32_t N = pts_.N;
        const float* X = pts_.X.data();
        if (!ordered || N < 2 || !all_finite(X, N)) return;
        float lo, hi;
        min_max(X, N, lo, hi);
        const float extent = hi - lo;
        st.reach = across_reach(w_);
        // Strips at least as wide as the widened reach of any first point,
        // and no more than kMaxStrips of them; fewer than eight do not pay.
        constexpr std::int32_t kMaxStrips = 4096;
        float width = st.reach_about(std::max(std::fabs(lo), std::fabs(hi)));
        width = std::max(width, extent / static_cast<float>(kMaxStrips));
        if (!std::isfinite(width) || !std::isfinite(extent) || !(width > 0.0f) || !(extent > 8.0f * width)) return;
        st.x0 = lo;
        st.width = width;
        const std::int32_t count = static_cast<std::int32_t>(extent / width) + 1;
        strips_ = static_cast<std::size_t>(count);
        block_ = block_size(N);
        blocks_ = (N + block_ - 1) / block_;
        buf_.at.resize(static_cast<std::size_t>(blocks_) * strips_);
        st.start.resize(strips_ + 1);
        const auto n = static_cast<std::size_t>(N);
        J_ = buf_.j.get(n), SX_ = buf_.X.get(n), SY_ = buf_.Y.get(n), SZ_ = buf_.Z.get(n);
        st.j = J_, st.X = SX_, st.Y = SY_, st.Z = SZ_;
        st.count = count;  // the memory there
    }

    // A counting sort by strip in blocks of points: each block's count per
    // strip, then each block's points put after those of the blocks before.
    void share() {
        if (buf_.st.count == 0) return;
        counts_.each(blocks_, [&](std::int64_t b) { count(b); });
        places_.run([&] { places(); });
        puts_.each(blocks_, [&](std::int64_t b) { put(b); });
    }

private:
    void count(std::int64_t b) {
        const Strips& st = buf_.st;
        const float* X = pts_.X.data();
        std::int32_t* c = buf_.at.data() + static_cast<std::size_t>(b) * strips_;
        std::fill(c, c + strips_, 0);
        const auto first = static_cast<std::int32_t>(b * block_);
        for (std::int32_t k = first; k < std::min(first + block_, pts_.N); ++k) ++c[st.of(X[k])];
    }
    void places() {
        Strips& st = buf_.st;
        std::int32_t* at = buf_.at.data();
        std::int32_t next = 0;
        for (std::size_t sn = 0; sn < strips_; ++sn) {
            st.start[sn] = next;
            for (std::size_t b = 0; b < static_cast<std::size_t>(blocks_); ++b) {
                const std::int32_t c = at[b * strips_ + sn];
                at[b * strips_ + sn] = next;
                next += c;
            }
        }
        st.start[strips_] = next;
    }
    void put(std::int64_t b) {
        const Strips& st = buf_.st;
        const float* X = pts_.X.data();
        const float* Y = pts_.Y.data();
        const float* Z = pts_.Z.data();
        std::int32_t* p = buf_.at.data() + static_cast<std::size_t>(b) * strips_;
        const auto first = static_cast<std::int32_t>(b * block_);
        for (std::int32_t k = first; k < std::min(first + block_, pts_.N); ++k) {
            const std::int32_t e = p[st.of(X[k])]++;
            J_[e] = k + 1;
            SX_[e] = X[k];
            SY_[e] = Y[k];
            SZ_[e] = Z[k];
        }
    }

    const Points& pts_;
    const Window& w_;
    StripBuffers& buf_;
    std::int32_t* J_ = nullptr;  // the strips' entries, written by put()
    float *SX_ = nullptr, *SY_ = nullptr, *SZ_ = nullptr;
    std::size_t strips_ = 0;
    std::int32_t block_ = 1;
    std::int64_t blocks_ = 0;
    Pieces counts_, puts_;
    Once places_;
};

// A pair accepted in a strip: second point, lag number, distance.
struct Accepted {
    std::int32_t j, k;
    float dist;
};

// The buffers of one run of second points.
struct RunBuffers {
    alignas(64) std::uint8_t keep[kRun];
    alignas(64) std::int32_t at[kRun], lag[kRun];
    alignas(64) float x[kRun], y[kRun], z[kRun], dist[kRun];
};

// The tests of one run of n second points (coordinates Xr, Yr, Zr): the
// first test side by side, the points it keeps gathered, their full tests
// side by side; then accept(t, k, dist) for each pair that passes, t its
// place in the run, in the order of the run.
template <bool band, class Accept>
void test_run(const Window& w, const float* Xr, const float* Yr, const float* Zr, std::int32_t n, RunBuffers& b,
              Accept&& accept) {
    first_test<band>(w, Xr, Yr, n, b.keep);
    // Gather the kept points, eight flags at a time (byte t8 + q is bits
    // q * 8 .. q * 8 + 7 of the word).
    const std::int32_t n8 = (n + 7) & ~7;
    for (std::int32_t t = n; t < n8; ++t) b.keep[t] = 0;
    std::int32_t m = 0;
    for (std::int32_t t8 = 0; t8 < n8; t8 += 8) {
        std::uint64_t bits;
        std::memcpy(&bits, b.keep + t8, 8);
        while (bits != 0) {
            const std::int32_t t = t8 + std::countr_zero(bits) / 8;
            b.at[m] = t;
            b.x[m] = Xr[t];
            b.y[m] = Yr[t];
            b.z[m] = Zr[t];
            ++m;
            bits &= bits - 1;
        }
    }
    full_tests(w, b.x, b.y, b.z, m, b.lag, b.dist);
    for (std::int32_t t = 0; t < m; ++t)
        if (b.lag[t] != 0) accept(b.at[t], b.lag[t], b.dist[t]);
}

// The pair search of the first points i0..i1 (1-based), summed into `out`.
// `all_match`: every rock index pairs with every other, so no pair needs
// the test; `band`: the primary band is the first test. The second points
// of a first point are tested in runs (test_run), in the strips its
// windows reach where there are strips, and the accepted pairs added one by
// one in the order of the second points, as the one-by-one search adds them.
template <bool all_match, bool band>
void search_points(const Points& pts, const Limits& lim, Window w, bool ordered, const Strips& st,
                   const SearchSettings& s, std::int32_t i0, std::int32_t i1, LagSums::Lags& out,
                   std::int32_t IVTYPE, std::vector<Accepted>& acc) {
    const std::int32_t N = pts.N;
    const float* X = pts.X.data();
    const float* Y = pts.Y.data();
    const float* Z = pts.Z.data();
    const float* V = pts.V.data();
    const std::int32_t* RCK = pts.RCK.data();
    const bool relative = IVTYPE == kRelative;
    const float L = lim.L;
    RunBuffers b;

    std::int32_t last = i0;  // last second point within d2_max along the direction
    for (std::int32_t i = i0; i <= i1; ++i) {
        w.xi = X[i - 1], w.yi = Y[i - 1], w.zi = Z[i - 1];
        const float vi = V[i - 1];
        const auto& match_row = s.MATCH[static_cast<std::size_t>(all_match ? 0 : RCK[i - 1] - 1)];
        auto add = [&](std::int32_t j, std::int32_t k, float dist) {
            if (!all_match && !match_row[static_cast<std::size_t>(RCK[j - 1] - 1)]) return;
            const float vj = V[j - 1];
            if (relative && vi + vj == 0.0f) return;
            LagSums::add_pair(out[static_cast<std::size_t>(k - 1)], IVTYPE, vi, vj, dist);
        };
        std::int32_t K = BINSER(Y, N, i + 1, w.yi + L);
        if (ordered) {
            if (last < i) last = i;
            while (last < N) {
                const float dy = Y[last] - w.yi;
                if (dy * dy > w.d2_max) break;
                ++last;
            }
            if (last < K) K = last;
        }
        if (K <= i) continue;
        // The strips that hold every X within reach of xi.
        const float r = st.count > 0 ? st.reach_about(w.xi) : 0.0f;
        const std::int32_t s0 = st.count > 0 ? st.of(w.xi - r) : 0, s1 = st.count > 0 ? st.of(w.xi + r) : 0;
        if (st.count == 0 || s1 - s0 >= kMaxStripsReached) {
            for (std::int32_t j0 = i + 1; j0 <= K; j0 += kRun)
                test_run<band>(w, X + (j0 - 1), Y + (j0 - 1), Z + (j0 - 1), std::min(kRun, K - j0 + 1), b,
                               [&](std::int32_t t, std::int32_t k, float dist) { add(j0 + t, k, dist); });
            continue;
        }
        // Each strip's accepted pairs in order, then merged by second point.
        acc.clear();
        std::int32_t seg[kMaxStripsReached + 1];
        std::int32_t nseg = 0;
        for (std::int32_t sn = s0; sn <= s1; ++sn) {
            const std::int32_t* js = st.j + st.start[static_cast<std::size_t>(sn)];
            const std::int32_t* je = st.j + st.start[static_cast<std::size_t>(sn) + 1];
            const std::int32_t* jb = std::upper_bound(js, je, i);
            const std::int32_t* jk = std::upper_bound(jb, je, K);
            seg[nseg++] = static_cast<std::int32_t>(acc.size());
            const std::size_t e0 = static_cast<std::size_t>(jb - st.j);
            for (std::int32_t e = 0; e < jk - jb; e += kRun) {
                const std::size_t at = e0 + static_cast<std::size_t>(e);
                const std::int32_t* jr = st.j + at;
                test_run<band>(w, st.X + at, st.Y + at, st.Z + at,
                               std::min<std::int32_t>(kRun, static_cast<std::int32_t>(jk - jb) - e), b,
                               [&](std::int32_t t, std::int32_t k, float dist) { acc.push_back({jr[t], k, dist}); });
            }
        }
        seg[nseg] = static_cast<std::int32_t>(acc.size());
        std::int32_t head[kMaxStripsReached];
        for (std::int32_t g = 0; g < nseg; ++g) head[g] = seg[g];
        for (std::size_t left = acc.size(); left > 0; --left) {
            std::int32_t best = -1;
            for (std::int32_t g = 0; g < nseg; ++g)
                if (head[g] < seg[g + 1] &&
                    (best < 0 || acc[static_cast<std::size_t>(head[g])].j < acc[static_cast<std::size_t>(head[best])].j))
                    best = g;
            const Accepted& p = acc[static_cast<std::size_t>(head[best]++)];
            add(p.j, p.k, p.dist);
        }
    }
}

// The lag sums of one chunk of first points.
struct ChunkSums {
    LagSums::Lags lags;
    std::int32_t first = 0, last = 0;  // the first points searched
    bool aborted = false;
};

// Each worker's accepted pairs, a cache line of its own for each list:
// every pair a worker keeps moves its list's end.
struct alignas(64) WorkerAccepted {
    std::vector<Accepted> acc;
};

bool every_pair_matches(const SearchSettings& s) {
    for (const auto& row : s.MATCH)
        for (bool m : row)
            if (!m) return false;
    return true;
}

}  // namespace

struct SearchBuffers::Parts {
    StripBuffers strips;
    std::vector<WorkerAccepted> accepted;  // per worker
    std::vector<ChunkSums> slot;           // per slot of the pool
};

SearchBuffers::SearchBuffers() : parts_(std::make_unique<Parts>()) {}
SearchBuffers::~SearchBuffers() = default;

void LagSums::add_lags(int d, const Lags& part) {
    Lags& to = direction(d);
    for (std::size_t k = 0; k < to.size(); ++k) {
        Lag& a = to[k];
        const Lag& b = part[k];
        a.ICUM += b.ICUM;
        a.D += b.D;
        a.Q += b.Q;
        a.Q2 += b.Q2;
        a.DXQ2 += b.DXQ2;
        a.AVGGRADE += b.AVGGRADE;
        a.TM += b.TM;
        a.HM += b.HM;
        a.TV += b.TV;
        a.HV += b.HV;
        a.GAM += b.GAM;
    }
}

namespace {

// `given`, or a T of the call's own, kept in `own`, where none is given.
template <class T>
T& given_or_own(T* given, std::unique_ptr<T>& own) {
    if (given != nullptr) return *given;
    own = std::make_unique<T>();
    return *own;
}

// The window of the pair loop for a direction.
Window direction_window(const Direction& dir, const Limits& lim) {
    Window w{};
    w.x_slope = lim.x_slope, w.x_band = lim.x_band, w.z_slope = lim.z_slope, w.z_band = lim.z_band;
    w.L2 = lim.L2, w.min_distance = lim.min_distance, w.CLASS = dir.CLASS;
    w.top = static_cast<float>(dir.KLAG + 1);
    w.d2_max = largest_passing_d2(w);
    return w;
}

// The second points of a first point end where the squared distance along
// the direction alone passes d2_max: the along-direction distance only
// grows along the sorted points, and the squared distance of a pair is
// never below its square. Without ordered coordinates (one that is not a
// number or infinite) the run goes to BINSER's bound only.
bool ordered_along(const Points& pts) { return all_finite(pts.Y.data(), pts.N); }

// The pair search of sorted points with their strips made, chunk by chunk.
SearchResult search_chunks(const Points& pts, const Limits& lim, const SearchSettings& s, LagSums& sums, int d,
                           Progress* progress, frame::WorkerPool* pool, SearchBuffers::Parts& buf, const Window& w,
                           bool ordered);

}  // namespace

SearchResult pair_search(const Points& pts, const Direction& dir, const Limits& lim, const SearchSettings& s,
                         LagSums& sums, int d, Progress* progress, frame::WorkerPool* pool, SearchBuffers* buffers) {
    std::unique_ptr<frame::WorkerPool> own;
    pool = &given_or_own(pool, own);
    std::unique_ptr<SearchBuffers> own_buffers;
    SearchBuffers::Parts& buf = given_or_own(buffers, own_buffers).parts();
    const Window w = direction_window(dir, lim);
    const bool ordered = ordered_along(pts);
    StripMaker strips(pts, w, buf.strips);
    strips.set_up(ordered && lim.usable);
    on_every_thread(*pool, [&] { strips.share(); });
    return search_chunks(pts, lim, s, sums, d, progress, pool, buf, w, ordered);
}

SearchResult search_direction(Points& pts, const Direction& dir, const Limits& lim, const SearchSettings& s,
                              LagSums& sums, int d, Progress* progress, frame::WorkerPool* pool,
                              SearchBuffers* buffers) {
    std::unique_ptr<frame::WorkerPool> own;
    pool = &given_or_own(pool, own);
    if (pool->threads() == 1) {
        turn_to_direction(pts, dir, s);
        if (progress) progress->sorting();
        sort_along_direction(pts);
        return pair_search(pts, dir, lim, s, sums, d, progress, pool, buffers);
    }
    std::unique_ptr<SearchBuffers> own_buffers;
    SearchBuffers::Parts& buf = given_or_own(buffers, own_buffers).parts();
    // The turn, the sort and the strips in one run of the pool, each
    // step's work shared out between its threads.
    if (progress) progress->sorting();
    const Window w = direction_window(dir, lim);
    const Turn turn(pts, dir, s);
    RangeSort sort(pts);
    StripMaker strips(pts, w, buf.strips);
    Pieces turned;
    Once sort_start, strips_start;
    bool alone = false, ordered = false;
    on_every_thread(*pool, [&] {
        turned.each(turn.blocks(), [&](std::int64_t b) { turn.block(b); });
        sort_start.run([&] {
            alone = sort.alone();
            if (alone) sort.sort_alone();
        });
        if (!alone && !sort.share()) return;
        const bool set_up = strips_start.run([&] {
            ordered = ordered_along(pts);
            strips.set_up(ordered && lim.usable);
        });
        if (set_up) strips.share();
    });
    return search_chunks(pts, lim, s, sums, d, progress, pool, buf, w, ordered);
}

namespace {

SearchResult search_chunks(const Points& pts, const Limits& lim, const SearchSettings& s, LagSums& sums, int d,
                           Progress* progress, frame::WorkerPool* pool, SearchBuffers::Parts& buf, const Window& w,
                           bool ordered) {
    const std::int32_t N = pts.N;
    const bool all_match = every_pair_matches(s);
    const std::int32_t IVTYPE = sums.IVTYPE();
    // The primary band first where it is narrower than the lags reach.
    const bool band = lim.x_slope * lim.L + lim.x_band < lim.L;
    const Strips& strips = buf.strips.st;
    if (buf.accepted.size() < static_cast<std::size_t>(pool->threads()))
        buf.accepted.resize(static_cast<std::size_t>(pool->threads()));
    std::vector<WorkerAccepted>& accepted = buf.accepted;

    if (progress) progress->search_started();
    const std::int32_t step = N / 100 >= 1 ? N / 100 : 1;
    // Chunk c holds the first points c * kPairChunk + 1 .. (c + 1) * kPairChunk, up to N - 1.
    const std::int64_t chunks = (static_cast<std::int64_t>(N - 1) + kPairChunk - 1) / kPairChunk;
    if (buf.slot.size() < static_cast<std::size_t>(pool->slots()))
        buf.slot.resize(static_cast<std::size_t>(pool->slots()));
    std::vector<ChunkSums>& slot = buf.slot;
    bool aborted = false;
    pool->run(
        chunks,
        [&](std::int64_t c, int si) {
            ChunkSums& ch = slot[static_cast<std::size_t>(si)];
            ch.lags = LagSums::Lags{};
            ch.first = static_cast<std::int32_t>(c * kPairChunk + 1);
            ch.last = static_cast<std::int32_t>(std::min<std::int64_t>((c + 1) * kPairChunk, N - 1));
            ch.aborted = false;
            // The progress steps of the chunk's first points, before any of
            // them is searched.
            if (progress)
                for (std::int32_t i = ch.first; i <= ch.last; ++i) {
                    if (i % step != 0) continue;
                    const int percent = static_cast<int>(static_cast<std::int64_t>(i) * 100 / N);
                    if (progress->step(percent)) {
                        ch.aborted = true;
                        ch.last = i - 1;
                        return false;
                    }
                }
            return true;
        },
        [&](std::int64_t, int si, int worker) {
            ChunkSums& ch = slot[static_cast<std::size_t>(si)];
            if (!lim.usable || ch.last < ch.first) return;
            auto& acc = accepted[static_cast<std::size_t>(worker)].acc;
            if (all_match && band)
                search_points<true, true>(pts, lim, w, ordered, strips, s, ch.first, ch.last, ch.lags, IVTYPE, acc);
            else if (all_match)
                search_points<true, false>(pts, lim, w, ordered, strips, s, ch.first, ch.last, ch.lags, IVTYPE, acc);
            else if (band)
                search_points<false, true>(pts, lim, w, ordered, strips, s, ch.first, ch.last, ch.lags, IVTYPE, acc);
            else
                search_points<false, false>(pts, lim, w, ordered, strips, s, ch.first, ch.last, ch.lags, IVTYPE,
                                            acc);
        },
        [&](std::int64_t, int si) {
            ChunkSums& ch = slot[static_cast<std::size_t>(si)];
            sums.add_lags(d, ch.lags);
            aborted = aborted || ch.aborted;
        });
    return aborted ? SearchResult::Aborted : SearchResult::Done;
}

}  // namespace

}  // namespace variogram
