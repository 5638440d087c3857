// Experimental variogram engine: the points of a run, the frame of one
// direction, the sort along it (QSORTV), the bound search (BINSER), the pair
// search with its window tests, the lag sums and the data statistics.
//
// One direction d (1..32) of a run:
//
//     variogram::Limits lim = variogram::setup_direction(dir);   // before the points are loaded
//     ... load pts (X, Y, Z, V, RCK; N points) ...
//     if (variogram::search_direction(pts, dir, lim, settings, sums, d, &progress) == SearchResult::Aborted) ...
//     ... after every direction:
//     variogram::DataStats st = variogram::data_statistics(pts.V.data(), pts.N, mean_offset);
//     variogram::LagTable t = variogram::lag_results(sums, d);
//
// Coordinates, values and the window tests are 4-byte reals; the lag sums
// are 8-byte reals and 64-bit pair counts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "frame/workers.hpp"
#include "platform/zeroed.hpp"

namespace variogram {

constexpr std::int32_t kMaxPoints = 500000;
constexpr int kMaxDirections = 32;
constexpr int kMaxLags = 25;
constexpr int kMaxCodes = 20;

// Variogram kinds (IVTYPE); any other value is the ordinary semivariogram.
constexpr std::int32_t kRelative = 1;
constexpr std::int32_t kCorrelogram = 2;

// The point arrays of a run, slots 0..capacity-1 (point i of the run is
// slot i-1). Z and RCK start at 0 in every slot.
struct Points {
    platform::ZeroedVector<float> X, Y, Z, V;
    platform::ZeroedVector<std::int32_t> RCK;      // rock index 1..20
    platform::ZeroedVector<float> DHD;             // depth down the hole of the interval's middle
    platform::ZeroedVector<float> DHCOLX, DHCOLY;  // world east and north of the hole's collar
    std::int32_t N = 0;

    explicit Points(std::int32_t capacity = kMaxPoints);
    std::int32_t capacity() const { return static_cast<std::int32_t>(X.size()); }
};

// QSORTV: sorts key[0..count-1] ascending in place with the iterative
// quicksort of the variogram program (middle pivot, exchanges only where the
// keys differ, the larger part pushed, no cut-over for short ranges); the
// four companion arrays are moved with the key as raw 4-byte words. The
// order of equal keys is the one this procedure leaves.
template <class A, class B, class C, class D>
void QSORTV(float* key, A* c1, B* c2, C* c3, D* c4, std::int32_t count);
// QSORTV's steps: one partition of entries lo..hi (1-based, lo < hi) about
// the middle key, leaving keys up to it in lo..j and from it in i..hi
// (j < i); and the whole sort of entries first..last alone. A range's
// order comes from its own contents only, so ranges apart may be sorted in
// any order, or at once.
template <class A, class B, class C, class D>
void QSORTV_partition(float* key, A* c1, B* c2, C* c3, D* c4, std::int32_t lo, std::int32_t hi, std::int32_t& i,
                      std::int32_t& j);
template <class A, class B, class C, class D>
void QSORTV_range(float* key, A* c1, B* c2, C* c3, D* c4, std::int32_t first, std::int32_t last);
// The partition's sweep about the key x from entries i and j on, as it goes
// on after its first exchanges; and one exchange of entries a and b
// (1-based), key and companions.
template <class A, class B, class C, class D>
void QSORTV_sweep(float* key, A* c1, B* c2, C* c3, D* c4, float x, std::int32_t& i, std::int32_t& j);
template <class A, class B, class C, class D>
void QSORTV_exchange(float* key, A* c1, B* c2, C* c3, D* c4, std::int32_t a, std::int32_t b);

// BINSER: R[0..N-1] ascending (R(k) = R[k-1]), I a start index 1..N, T a
// target: 0 when R(I) > T, N when R(N) <= T, else the largest k from I to
// N - 1 with R(k) <= T.
std::int32_t BINSER(const float* R, std::int32_t N, std::int32_t I, float T);

// The answers of one direction slot, as the run holds them in memory.
struct Direction {
    float ANG = 0, DIP = 0, TILT = 0;  // bearing, plunge, tilt or rake (degrees)
    float CLASS = 1;                   // lag width
    std::int32_t KLAG = 1;             // number of lags
    float XWIN = 90, XBAND = 0;        // primary window half-angle (degrees) and band
    float ZWIN = 90, ZBAND = 0;        // normal window
    std::int32_t DOWNHOLE = 0;         // 1: down-hole direction
};

// The direction's limits, set before its points are loaded.
struct Limits {
    float min_distance = 0;  // pairs closer than this count at this distance
    float L = 0, L2 = 0;     // maximum lag distance and its square
    float x_slope = 0, x_band = 0;
    float z_slope = 0, z_band = 0;
    bool usable = true;      // false for a lag width of 0 or less: the lags stay empty
};

// Direction set-up: KLAG above 25 becomes 25; a down-hole direction gets
// windows 0.01, bands 0, bearing 0 and plunge 90. Both are stored back into
// `dir`, so that the results file and the report show them.
Limits setup_direction(Direction& dir);

// Run-wide settings of the pair search.
struct SearchSettings {
    std::int32_t TILTTYPE = 1;  // 1 tilt, otherwise rake
    // MATCH[i-1][j-1]: a tail of rock index i may pair with a head of rock index j.
    std::array<std::array<bool, kMaxCodes>, kMaxCodes> MATCH{};
    std::int32_t IVTYPE = 0;
    float rotation = 0;         // the project's rotation angle (degrees)
};

// Progress of the pair search (the run's status dialog and abort check).
class Progress {
public:
    virtual ~Progress() = default;
    virtual void sorting() {}                        // before the sort
    virtual void search_started() {}                 // before the first point
    virtual bool step(int /*percent*/) { return false; }  // true: abort confirmed
};

// Lag sums of every direction of a run.
class LagSums {
public:
    struct Lag {
        std::int64_t ICUM = 0;  // pairs
        double D = 0;           // pair distances
        double Q = 0, Q2 = 0, DXQ2 = 0, AVGGRADE = 0;  // ordinary and relative kinds
        double TM = 0, HM = 0, TV = 0, HV = 0, GAM = 0;  // correlogram
    };

    explicit LagSums(std::int32_t IVTYPE = 0) : IVTYPE_(IVTYPE) {}
    void clear();
    std::int32_t IVTYPE() const { return IVTYPE_; }

    // A pair of direction d (1..32), lag k (1..25): tail value t, head value h.
    void add(int d, int k, float t, float h, float dist) {
        add_pair(lags_[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(k - 1)], IVTYPE_, t, h, dist);
    }
    // The same into the sums `s` of one lag, for the kind IVTYPE.
    static void add_pair(Lag& s, std::int32_t IVTYPE, float t, float h, float dist) {
        s.D += dist;
        s.ICUM += 1;
        if (IVTYPE == kCorrelogram) {
            s.TM += t;
            s.HM += h;
            s.TV += t * t;
            s.HV += h * h;
            s.GAM += t * h;
            return;
        }
        const float diff = t - h;
        float sq = diff * diff;
        if (IVTYPE == kRelative) {
            const float m = (t + h) * 0.5f;
            sq = sq / (m * m);
        }
        s.Q += diff;
        s.Q2 += sq;
        s.DXQ2 += dist * sq;
        s.AVGGRADE = s.AVGGRADE + static_cast<double>(t) + static_cast<double>(h);
    }

    const Lag& lag(int d, int k) const {
        return lags_[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(k - 1)];
    }

    // The lags of one direction, for sums formed apart and added later.
    using Lags = std::array<Lag, kMaxLags>;
    Lags& direction(int d) { return lags_[static_cast<std::size_t>(d - 1)]; }
    // Adds the sums of `part` to direction d's, lag by lag.
    void add_lags(int d, const Lags& part);

private:
    std::int32_t IVTYPE_;
    std::array<std::array<Lag, kMaxLags>, kMaxDirections> lags_{};
};

// The results of one lag: VAR(k, 1..4) (average distance, drift,
// semivariogram value, moment centre or correlogram value), the pair count
// and the average pair value.
struct LagResult {
    std::array<float, 4> VAR{};
    std::int64_t ICUM = 0;
    double average = 0;  // AVGGRADE x 0.5 / ICUM, 0 without pairs
};
using LagTable = std::array<LagResult, kMaxLags>;

// Lag results of direction d, lags 1..25.
LagTable lag_results(const LagSums& sums, int d);

// Mean and sample variance of V[0..N-1] (8-byte sums, 4-byte results);
// `mean_offset` is added to the mean (the origin elevation of a topography
// run of surface kind 1). Fewer than 2 values give a variance of 0.
struct DataStats {
    float mean = 0, variance = 0;
};
DataStats data_statistics(const float* V, std::int32_t N, double mean_offset = 0);

enum class SearchResult { Done, Aborted };

// First points of one chunk of the pair search. The pairs of a chunk's
// first points are summed apart and the chunks' sums added in chunk order,
// so the sums are the same for any number of threads.
constexpr std::int32_t kPairChunk = 1024;

// Memory of the pair search kept from one direction to the next, so that a
// run of many directions sets it up once; it carries no result over.
class SearchBuffers {
public:
    SearchBuffers();
    ~SearchBuffers();
    SearchBuffers(const SearchBuffers&) = delete;
    SearchBuffers& operator=(const SearchBuffers&) = delete;

    struct Parts;
    Parts& parts() { return *parts_; }

private:
    std::unique_ptr<Parts> parts_;
};

// Direction frame (the points turned into the direction's frame), QSORTV
// along the direction and the pair search of direction d, adding every
// accepted pair to `sums`. Needs N >= 2. A direction whose limits are not
// usable leaves its lags empty. The chunks are searched on `pool` (a pool of
// frame::thread_count() threads when null), in `buffers` (set up for this
// call alone when null); an abort confirmed at first point i leaves the
// pairs of the first points before i in `sums`.
SearchResult search_direction(Points& pts, const Direction& dir, const Limits& lim, const SearchSettings& s,
                              LagSums& sums, int d, Progress* progress = nullptr, frame::WorkerPool* pool = nullptr,
                              SearchBuffers* buffers = nullptr);

// The steps of search_direction one by one, on `pool` when there is one
// (search_direction makes the turn, the sort and the strips of the pair
// search in one run of the pool). The sort is QSORTV's order: the ranges
// it partitions are shared out between the threads, the longest
// partitioned by several at once, each range the same as QSORTV leaves it.
void turn_to_direction(Points& pts, const Direction& dir, const SearchSettings& s,
                       frame::WorkerPool* pool = nullptr);
void sort_along_direction(Points& pts, frame::WorkerPool* pool = nullptr);
SearchResult pair_search(const Points& pts, const Direction& dir, const Limits& lim, const SearchSettings& s,
                         LagSums& sums, int d, Progress* progress = nullptr, frame::WorkerPool* pool = nullptr,
                         SearchBuffers* buffers = nullptr);

// ---------------------------------------------------------------------------

template <class A, class B, class C, class D>
void QSORTV_exchange(float* key, A* c1, B* c2, C* c3, D* c4, std::int32_t a, std::int32_t b) {
    static_assert(sizeof(A) == 4 && sizeof(B) == 4 && sizeof(C) == 4 && sizeof(D) == 4,
                  "companions are arrays of 4-byte words");
    auto exchange = [](auto* v, std::int32_t i, std::int32_t j) {
        std::uint32_t wi, wj;
        std::memcpy(&wi, v + i, 4);
        std::memcpy(&wj, v + j, 4);
        std::memcpy(v + i, &wj, 4);
        std::memcpy(v + j, &wi, 4);
    };
    // Entry k of an array is element k - 1.
    exchange(key, a - 1, b - 1);
    exchange(c1, a - 1, b - 1);
    exchange(c2, a - 1, b - 1);
    exchange(c3, a - 1, b - 1);
    exchange(c4, a - 1, b - 1);
}

template <class A, class B, class C, class D>
void QSORTV_sweep(float* key, A* c1, B* c2, C* c3, D* c4, float x, std::int32_t& i, std::int32_t& j) {
    while (i <= j) {
        while (key[i - 1] < x) ++i;
        while (x < key[j - 1]) --j;
        if (i <= j) {
            if (key[i - 1] > key[j - 1]) QSORTV_exchange(key, c1, c2, c3, c4, i, j);
            ++i;
            --j;
        }
    }
}

template <class A, class B, class C, class D>
void QSORTV_partition(float* key, A* c1, B* c2, C* c3, D* c4, std::int32_t lo, std::int32_t hi, std::int32_t& i_out,
                      std::int32_t& j_out) {
    const std::int32_t m = static_cast<std::int32_t>((static_cast<std::int64_t>(lo) + hi) / 2);
    i_out = lo;
    j_out = hi;
    QSORTV_sweep(key, c1, c2, c3, c4, key[m - 1], i_out, j_out);
}

template <class A, class B, class C, class D>
void QSORTV_range(float* key, A* c1, B* c2, C* c3, D* c4, std::int32_t first, std::int32_t last) {
    std::int32_t STACKL[32], STACKR[32];
    int sp = 0;
    STACKL[0] = first;
    STACKR[0] = last;
    sp = 1;
    while (sp > 0) {
        --sp;
        std::int32_t lo = STACKL[sp], hi = STACKR[sp];
        while (lo < hi) {
            std::int32_t i, j;
            QSORTV_partition(key, c1, c2, c3, c4, lo, hi, i, j);
            if (j - lo < hi - i) {
                if (i < hi) {
                    STACKL[sp] = i;
                    STACKR[sp] = hi;
                    ++sp;
                }
                hi = j;
            } else {
                if (lo < j) {
                    STACKL[sp] = lo;
                    STACKR[sp] = j;
                    ++sp;
                }
                lo = i;
            }
        }
    }
}

template <class A, class B, class C, class D>
void QSORTV(float* key, A* c1, B* c2, C* c3, D* c4, std::int32_t count) {
    QSORTV_range(key, c1, c2, c3, c4, 1, count);
}

}  // namespace variogram
