// Sample gathering, kriging and inverse distance of one target.
#include "kriging/estimate.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "geom/rotation.hpp"
#include "platform/stop.hpp"

namespace kriging {

// Estimates one target at a time, by kriging or inverse distance, from the point numbers in the
// next entry of a list or stream. GETSAMP turns that entry into parallel sample lists, assemble
// builds the covariance system where one is needed, and the estimator weights the sample values
// and checks that the results are finite before handing them out. Kriging and inverse distance
// keep separate sample lists and system caches but share the right-hand side B_. Targets must be
// estimated in the order of their entries, since a call takes whatever entry comes next.
Estimator::Estimator(Engine& engine, const PointTables& points, PointReader& reader, store::SortStream& stream,
                     const HoleLayout& holes)
    : engine_(engine), points_(points), reader_(reader), stream_(stream), holes_(holes) {}

// ---------------------------------------------------------------- gathering

bool Estimator::fetch(std::int64_t p, int nu, PointValues& out) {
    // Point numbers count from 1, so p = 1 reads index 0. Values in the tables are taken as they
    // stand; the logarithm is applied here only to points read from the file.
    if (p >= 1 && p <= points_.in_memory()) {
        const auto i = static_cast<std::size_t>(p - 1);
        const float v = points_.V[i];
        if (v == kMissing) return false;
        const float u = points_.has_uk() ? points_.U[i] : 0.0f;
        if (nu > 0 && u == kMissing) return false;
        out.x = points_.X[i];
        out.y = points_.Y[i];
        out.z = points_.Z[i];
        out.v = v;
        out.u = u;
        return true;
    }
    // Beyond the tables (or a number the tables do not hold): the file.
    reader_.RDPOINT(p);
    const PointBuffer& b = reader_.buf;
    if (b.value_missing) return false;
    if (nu > 0 && b.uk_missing) return false;
    float v = b.p.v;
    if (engine_.run.log_transform) {
        const float w = v + engine_.run.log_constant;
        // The constant is added before the test: a value of -0.5 with a constant of 1 becomes ln
        // 0.5 = -0.693, while a sum of 0 or less has no logarithm and drops the point.
        if (w <= 0.0f) return false;
        v = std::log(w);
    }
    // The whole record is copied first for its coordinates and U.K. value, then v is replaced, so
    // the reader's buffer keeps the untransformed value.
    out = b.p;
    out.v = v;
    return true;
}

void Estimator::GETSAMP(Samples& s, std::int32_t& n, int nu) {
    const std::int32_t m = next_entry_value();
    // A count below 1 goes back unchanged, which lets the callers tell an unsearched target (-1)
    // from one without samples (0). No point numbers are read in that case.
    if (m < 1) {
        n = m;
        return;
    }
    int k = 0;
    bool more = false;  // a usable point beyond the 32 kept
    PointValues pv;
    for (std::int32_t i = 0; i < m; ++i) {
        const std::int32_t p = next_entry_value();
        // The remaining numbers must still be read, or the next target would start in the middle
        // of this entry. They are no longer fetched, which spares file reads.
        if (more) continue;
        if (!fetch(p, nu, pv)) continue;
        // Tested after the fetch, so that only a usable point counts as left out: 32 usable points
        // followed by missing ones are not a truncated target, a 33rd usable one makes it so.
        if (k == kMaxSamples) {
            more = true;
            continue;
        }
        s.X[k] = pv.x;
        s.Y[k] = pv.y;
        s.Z[k] = pv.z;
        s.V[k] = pv.v;
        if (nu > 0) s.U[k] = pv.u;
        s.P[k] = p;
        ++k;
    }
    if (more) ++truncated_targets;
    n = k;
}

// ---------------------------------------------------------------- detail lines

HoleValues Estimator::hole(int hole_channel, std::int64_t p) {
    std::array<std::byte, 64> rec{};
    const std::size_t recl = std::min<std::size_t>(holes_.recl, rec.size());
    const fortio::Bytes r(rec.data(), recl);
    bool ok = false;
    try {
        // Without a decoder nothing is read, and the run is stopped as for a failed read.
        ok = holes_.decode && fortio::channels().direct(hole_channel).read(p, r);
    } catch (const fortio::FileError&) {
        ok = false;
    }
    if (!ok) {
        const std::string name = fortio::channels().name(hole_channel);
        platform::stop_with_error("ERROR reading record " + std::to_string(p) + " of the hole file " + name);
    }
    HoleValues h;
    holes_.decode(r, h);
    return h;
}

void Estimator::write_detail(const std::string& line) {
    fortio::channels().text_or_default(detail_channel).write_line(line);
}

namespace {

// The rock code of a header line as a whole number in 5 characters (cut or
// rounded); a code beyond any integer (or not a number) fills them with
// asterisks like every number too wide for its field.
std::string rock_field(float rock, bool rounded) {
    // A code of 12.7 prints as 12 when cut and 13 when rounded; halves round away from zero.
    const float r = rounded ? std::round(rock) : std::trunc(rock);
    // The negated comparison also catches a NaN, for which every comparison is false, and the
    // limit keeps the cast to an integer defined.
    if (!(std::fabs(r) < 1.0e9f)) return std::string(5, '*');
    return fortio::fmt_i(static_cast<std::int64_t>(r), 5);
}

}  // namespace

// The coordinates go out as passed, in model coordinates even in detail mode 2, unlike the lines
// built with coords.
std::string Estimator::head(std::string_view text, float x0, float y0, float z0, float rock) const {
    std::string s = "#" + fortio::fmt_i(engine_.run.target, 10);
    s += text;
    s += fortio::fmt_f(x0, 15, 3) + fortio::fmt_f(y0, 15, 3) + fortio::fmt_f(z0, 15, 3);
    return s + rock_field(rock, false);
}

namespace {

std::string coords(float x, float y, float z, int detail, double E0, double N0, double Z0, float angle) {
    double dx = x, dy = y, dz = z;
    // The conversion works in place on the double copies, so the caller keeps its model
    // coordinates.
    if (detail == 2) geom::LOC2WLD(E0, N0, Z0, angle, dx, dy, dz);
    return fortio::fmt_f(dx, 15, 3) + fortio::fmt_f(dy, 15, 3) + fortio::fmt_f(dz, 15, 3);
}

}  // namespace

void Estimator::sample_lines(const Samples& s, std::span<const float> w, int n, int detail, double E0, double N0,
                             double Z0, float angle, int hole_channel, const char* prefix) {
    for (int j = 0; j < n; ++j) {
        // The hole file is addressed by point number, so P must still match the other lists index
        // for index. A record that cannot be read ends the run.
        const HoleValues h = hole(hole_channel, s.P[j]);
        std::string line = prefix;
        line += coords(s.X[j], s.Y[j], s.Z[j], detail, E0, N0, Z0, angle);
        line += fortio::fmt_f(w[j], 8, 4) + fortio::fmt_f(s.V[j], 12, 4) + "  " + fortio::fmt_a(h.name, 12);
        line += fortio::fmt_f(h.from, 10, 2) + fortio::fmt_f(h.to, 10, 2) + fortio::fmt_f(h.rock, 6, 0);
        write_detail(line);
    }
}

// ---------------------------------------------------------------- systems

int Estimator::Places::find(std::int32_t p) const {
    // The product wraps at 32 bits and its top 7 bits give a slot from 0 to 127: point 1 goes to
    // slot 79, point 2 to slot 30. Probing ends at an empty slot, which exists because at most 32
    // samples are entered in 128 slots.
    auto slot = static_cast<std::size_t>((static_cast<std::uint32_t>(p) * 2654435761u) >> 25);
    while (place[slot] >= 0) {
        if (point[slot] == p) return place[slot];
        slot = (slot + 1) % kSlots;
    }
    return -1;
}

bool Estimator::Places::insert(std::int32_t p, int at) {
    static_assert(kSlots == 128, "the hash keeps 7 bits");
    // Slot and probing order must stay the same as in find, or entered points would not be found
    // again.
    auto slot = static_cast<std::size_t>((static_cast<std::uint32_t>(p) * 2654435761u) >> 25);
    while (place[slot] >= 0) {
        // A point listed twice keeps its first place: at 3 and 7, find returns 3.
        if (point[slot] == p) return false;
        slot = (slot + 1) % kSlots;
    }
    point[slot] = p;
    place[slot] = static_cast<std::int8_t>(at);
    return true;
}

const KMatrix& Estimator::assemble(const Samples& s, int n, float x0, float y0, float z0, float u0,
                                   std::int32_t mode, SystemCache& cache) {
    // The model holds only 4-byte fields, so its bytes compare as a whole.
    static_assert(std::is_trivially_copyable_v<VariogramModel>);
    const bool same_model = std::memcmp(&cache.model, &engine_.model, sizeof(VariogramModel)) == 0;
    // The two systems alternate, because the previous one is still being read while the new one is
    // filled.
    const int next = 1 - cache.last;
    KMatrix& A = cache.A[static_cast<std::size_t>(next)];
    Places& places = cache.places[static_cast<std::size_t>(next)];
    places.clear();
    bool repeated = false;  // a point listed twice
    // The insert stands left of the || so that it runs for each sample; the other way round, the
    // samples after the first repeat would never be entered.
    for (int i = 0; i < n; ++i) repeated = !places.insert(s.P[static_cast<std::size_t>(i)], i) || repeated;

    // Reuse goes by point number alone and coordinates are not compared. If the data behind a
    // number change, forget_systems must be called first.
    if (!reuse_covariances || !cache.valid || !same_model || cache.mode != mode) {
        engine_.KSETUP(s.X, s.Y, s.Z, s.U, x0, y0, z0, u0, n, A, B_, mode);
    } else {
        // A covariance does not depend on the order of its points: the
        // separation only changes its sign.
        const KMatrix& before = cache.A[static_cast<std::size_t>(cache.last)];
        const Places& was_at = cache.places[static_cast<std::size_t>(cache.last)];
        // Place of each sample in the previous system, -1 when new.
        std::array<int, kMaxSamples> was{};
        for (int i = 0; i < n; ++i) was[static_cast<std::size_t>(i)] = was_at.find(s.P[static_cast<std::size_t>(i)]);
        const bool uses_uk = mode >= 1 && mode <= 4;
        if (mode >= 2 && mode <= 4) {
            for (int i = 0; i < n - 1; ++i) {
                const int a = was[static_cast<std::size_t>(i)];
                for (int j = i + 1; j < n; ++j) {
                    const int b = was[static_cast<std::size_t>(j)];
                    // Equal places mean one point listed twice: the previous system has only its
                    // diagonal cell there, not a covariance of two samples, so the pair is
                    // computed.
                    const float c = a >= 0 && b >= 0 && a != b
                                        ? before(a, b)
                                        : engine_.COVPPZ(s.X[j], s.Y[j], s.Z[j], uses_uk ? s.U[j] : 0.0f, s.X[i],
                                                         s.Y[i], s.Z[i], uses_uk ? s.U[i] : 0.0f, mode);
                    A(i, j) = c;
                    A(j, i) = c;
                }
            }
        } else {
            // The pairs of two previous samples from the previous system
            // (a point listed twice is a pair of its own: computed); the
            // new samples' covariances with all samples side by side.
            std::array<int, kMaxSamples> from{}, fresh{};
            int nfresh = 0;
            for (int i = 0; i < n; ++i) {
                const int a = was[static_cast<std::size_t>(i)];
                // A new sample gets place 0 merely as a valid index for the copy; the value it
                // picks up is overwritten in the loop over the fresh samples.
                from[static_cast<std::size_t>(i)] = a >= 0 ? a : 0;
                // With a repeated point all samples count as fresh, so nfresh equals n and the
                // copy is skipped.
                if (a < 0 || repeated) fresh[static_cast<std::size_t>(nfresh++)] = i;
            }
            if (nfresh < n) {
                for (int j = 0; j < n; ++j) {
                    const int b = was[static_cast<std::size_t>(j)];
                    if (b < 0) continue;
                    const float* src = &before.a[static_cast<std::size_t>(b) * kMaxSystem];
                    float* dst = &A.a[static_cast<std::size_t>(j) * kMaxSystem];
                    for (int i = 0; i < n; ++i) dst[i] = src[from[static_cast<std::size_t>(i)]];
                }
            }
            std::array<float, kMaxSystem> c;
            for (int f = 0; f < nfresh; ++f) {
                const int i = fresh[static_cast<std::size_t>(f)];
                engine_.COVPP_to(s.X[i], s.Y[i], s.Z[i], s.X.data(), s.Y.data(), s.Z.data(), n, c.data());
                for (int j = 0; j < n; ++j) {
                    // The sample's covariance with itself is not stored, so the diagonal is left
                    // to KSETUP_border.
                    if (j == i) continue;
                    A(j, i) = c[static_cast<std::size_t>(j)];
                    A(i, j) = c[static_cast<std::size_t>(j)];
                }
            }
        }
        // Runs after the sample pairs are in place and completes what depends on the target,
        // including B_, which is never reused.
        engine_.KSETUP_border(s.X, s.Y, s.Z, s.U, x0, y0, z0, u0, n, A, B_, mode);
    }
    cache.valid = true;
    cache.mode = mode;
    cache.last = next;
    if (!same_model) cache.model = engine_.model;
    return A;
}

// ---------------------------------------------------------------- kriging

void Estimator::KRIGBLK(float x0, float y0, float z0, float& est, float& var, std::span<const float> u0,
                        std::int32_t& n, std::int32_t minimum, std::int32_t mode, std::int32_t detail, double E0,
                        double N0, double Z0, float angle, int hole_channel, float& rock) {
    RunData& run = engine_.run;
    bool sample_variant = false;
    float measured = 0.0f;
    // A rock code of -3 marks a sample and becomes 3 for the caller too. The measured value has to
    // be saved now, because est is overwritten on every path below.
    if (rock < 0.0f || data_points) {
        rock = std::fabs(rock);
        measured = est;
        sample_variant = true;
    }
    const bool lines = detail == 1 || detail == 2;
    Samples& s = ks_;

    GETSAMP(s, n, run.NUK);
    if (n == -1) {
        est = var = kMissing;
        return;
    }
    // A system needs one sample at least, whatever the minimum says.
    if (n < minimum || n < 1) {
        est = var = kMissing;
        if (lines && n >= 1) write_detail(head(" Block X-Y-Z-RK-***NOT ENOUGH POINTS***", x0, y0, z0, rock));
        return;
    }
    // Checked after GETSAMP, so that an early return still leaves the input at the next target.
    // All NUK values are tested, though only the first is passed on to the system.
    for (int k = 0; k < run.NUK; ++k) {
        if (u0[static_cast<std::size_t>(k)] == kMissing) {
            est = var = kMissing;
            if (lines) write_detail(head(" Block X-Y-Z-RK-***UK VALUE MISSING***", x0, y0, z0, rock));
            return;
        }
    }
    const float uk0 = run.NUK > 0 ? u0[0] : 0.0f;

    const KMatrix& A = assemble(s, n, x0, y0, z0, uk0, mode, kcache_);
    // For 8 samples N is 8, or 7 with a known mean; mode 1 adds the number of U.K. variables.
    const int N = n - (run.known_mean ? 1 : 0) + (mode == 1 ? run.NUK : 0);
    // The solver must leave A intact: KWTVAR may read it below and the next target takes
    // covariances from it.
    if (engine_.KSOLVE(A, B_, W_, N) != 0) {
        est = var = kMissing;
        if (lines) write_detail(head(" Block X-Y-Z-RK-***MATRIX INVERSION SINGULARITY ERROR***", x0, y0, z0, rock));
        return;
    }

    int m = n;
    // The known mean joins as one more value at place n, with the weight the samples leave over:
    // weights of 0.3 and 0.5 give the mean 0.2, so that the sum is 1.
    if (run.known_mean) {
        s.V[static_cast<std::size_t>(n)] = run.mean;
        float sw = 0.0f;
        for (int i = 0; i < n; ++i) sw = sw + W_[static_cast<std::size_t>(i)];
        W_[static_cast<std::size_t>(n)] = 1.0f - sw;
        m = n + 1;
    }
    est = run.log_transform ? engine_.KWTVAR(W_, s.V, m, n, A) : Engine::WTMEAN(W_, s.V, m);

    float wb = 0.0f;
    for (int i = 0; i < m; ++i) wb = wb + W_[static_cast<std::size_t>(i)] * B_[static_cast<std::size_t>(i)];
    run.weighted_cov = wb;
    // Cleared only after the sum above has used it; done earlier, it would change weighted_cov.
    if (run.known_mean) B_[static_cast<std::size_t>(n)] = 0.0f;

    const int Np = mode == 1 ? n + 1 : n;
    var = Engine::KRGVAR(W_, B_, Np, run.block_variance);

    // An estimate or variance beyond the float range (or not a number)
    // leaves the target unestimated: such values never reach a model.
    if (!std::isfinite(est) || !std::isfinite(var)) {
        est = var = kMissing;
        return;
    }
    // An estimate equal to the missing marker is not reported as negative. A negative grade is
    // only reported: it is kept and counted.
    if (lines && est < 0.0f && est != kMissing)
        write_detail(head(" Block X-Y-Z-RK-GRADE***NEGATIVE KRIGED GRADE***", x0, y0, z0, rock) +
                     fortio::fmt_f(est, 15, 5));

    stats.add(est, s.V[0]);

    if (lines) {
        std::string line = "#" + fortio::fmt_i(run.target, 10);
        line += sample_variant ? " Sample X-Y-Z-RK-VALUE-ERROR-LAGRANGE-ORIG_VALUE: "
                               : " Block X-Y-Z-RK-VALUE-ERROR-LAGRANGE: ";
        line += coords(x0, y0, z0, detail, E0, N0, Z0, angle) + rock_field(rock, false);
        line += fortio::fmt_f(est, 15, 8) + fortio::fmt_f(var, 15, 8) + fortio::fmt_f(run.block_variance, 15, 8);
        if (sample_variant) line += fortio::fmt_f(measured, 15, 8);
        write_detail(line);
        // Passes n and not m, because the known mean at place n has no point number and no hole
        // record.
        sample_lines(s, W_, n, detail, E0, N0, Z0, angle, hole_channel, "");
    }
}

// ---------------------------------------------------------------- inverse distance

// Raw inverse-distance weights of the samples seen from (gx, gy, gz) into
// w_ (their distances in h_), 1.0E10 for a sample at that very place, the
// differences turned by set 1 when the model has sets; when the weights
// leave the float range, the relative form (h_min / h)^POWER with the
// distances formed so that their squares cannot overflow or vanish. Returns
// the sum of the weights.
float Estimator::raw_idp_weights(const Samples& s, int n, float gx, float gy, float gz) {
    const bool rotate = engine_.model.NUMANIS > 0;
    const geom::Mat3& T1 = engine_.model.T[0];
    float S = 0.0f;
    for (int j = 0; j < n; ++j) {
        const auto q = static_cast<std::size_t>(j);
        float ex = gx - s.X[q], ey = gy - s.Y[q], ez = gz - s.Z[q];
        float w;
        // An exact hit would divide by zero. The fixed 1.0E10 outweighs ordinary distances: at
        // power 2 a sample 10 away weighs 0.01, and only one within 0.00001 weighs as much.
        if (ex == 0.0f && ey == 0.0f && ez == 0.0f) {
            h_[q] = 0.0f;
            w = 1.0e10f;
        } else {
            if (rotate) geom::ROTATE3(T1, ex, ey, ez);
            const float h = std::sqrt(ex * ex + ey * ey + ez * ez);
            h_[q] = h;
            w = 1.0f / std::pow(h, POWER);
        }
        w_[q] = w;
        S = S + w;
    }
    // The sum can be 0 as well as infinite: at power 20 and distances around 100, h^POWER
    // overflows and the weights vanish. In relative form, distances of 100 and 200 weigh 1 and
    // about 0.00000095.
    if (std::isfinite(S) && S > 0.0f) return S;
    float hmin = std::numeric_limits<float>::infinity();
    for (int j = 0; j < n; ++j) {
        const auto q = static_cast<std::size_t>(j);
        float ex = gx - s.X[q], ey = gy - s.Y[q], ez = gz - s.Z[q];
        if (rotate) geom::ROTATE3(T1, ex, ey, ez);
        const float big = std::max({std::fabs(ex), std::fabs(ey), std::fabs(ez)});
        if (big > 0.0f) {
            // Dividing by the largest difference keeps the squares at 1 or below: for 3e20, 4e20
            // and 0 the ratios are 0.75, 1 and 0, and the distance is 4e20 * 1.25 = 5e20.
            ex = ex / big, ey = ey / big, ez = ez / big;
            h_[q] = big * std::sqrt(ex * ex + ey * ey + ez * ez);
        }
        hmin = std::min(hmin, h_[q]);
    }
    S = 0.0f;
    for (int j = 0; j < n; ++j) {
        const auto q = static_cast<std::size_t>(j);
        // The nearest sample gets 1 directly, because with a distance of 0 the ratio would be 0 /
        // 0. For a positive POWER, samples farther away then get 0.
        w_[q] = h_[q] == hmin ? 1.0f : std::pow(hmin / h_[q], POWER);
        S = S + w_[q];
    }
    return S;
}

// Plain distance (no anisotropy) from (x0, y0, z0) to the nearest sample.
float Estimator::nearest_distance(const Samples& s, int n, float x0, float y0, float z0) {
    // Compares squares and takes one root at the end. The starting value caps the result at
    // 1.0E19, and the callers ensure at least one sample.
    float best = 1.0e38f;
    for (int j = 0; j < n; ++j) {
        const auto q = static_cast<std::size_t>(j);
        const float ex = x0 - s.X[q], ey = y0 - s.Y[q], ez = z0 - s.Z[q];
        best = std::min(best, ex * ex + ey * ey + ez * ez);
    }
    return std::sqrt(best);
}

void Estimator::IDPBLK(float x0, float y0, float z0, float& est, float& err, std::span<const float> u0,
                       std::int32_t& n, std::int32_t minimum, std::int32_t mode, std::int32_t detail, double E0,
                       double N0, double Z0, float angle, int hole_channel, float rock) {
    Samples& s = is_;  // its U list stays 0: no U.K. values are gathered
    GETSAMP(s, n, 0);
    // Leaves est and err as they came in, whereas KRIGBLK sets both to missing for an unsearched
    // target.
    if (n == -1) return;
    if (n < minimum || n < 1) {
        est = err = kMissing;
        return;
    }
    // IACC = 3 gives a 4 by 4 grid. With XSIZE = 10 the cells are 2.5 wide and the first cell
    // centre lies at x0 - 5 + 1.25 = x0 - 3.75. The grid is flat: all its points lie at z0.
    const int k = engine_.IACC + 1;
    const float fk = static_cast<float>(k);
    const float dx = engine_.XSIZE / fk, dy = engine_.YSIZE / fk;
    const float xs = x0 - engine_.XSIZE / 2.0f, ys = y0 - engine_.YSIZE / 2.0f;

    for (int j = 0; j < n; ++j) a_[static_cast<std::size_t>(j)] = 0.0f;
    for (int gi = 1; gi <= k; ++gi) {
        const float gy = ys + (static_cast<float>(gi) - 0.5f) * dy;
        for (int gj = 1; gj <= k; ++gj) {
            const float gx = xs + (static_cast<float>(gj) - 0.5f) * dx;
            const float S = raw_idp_weights(s, n, gx, gy, z0);
            for (int j = 0; j < n; ++j) {
                const auto q = static_cast<std::size_t>(j);
                // Weights are divided by their sum at each grid point, so that the points count
                // equally. Raw weights could not be added up, since one point may return them in
                // relative form and another not.
                a_[q] = a_[q] + w_[q] / S;
            }
        }
    }
    const float kk = static_cast<float>(k * k);
    for (int j = 0; j < n; ++j) a_[static_cast<std::size_t>(j)] = a_[static_cast<std::size_t>(j)] / kk;

    const float e = Engine::WTMEAN(a_, s.V, n);

    // The second output is formed before the estimate is counted, so that a
    // result beyond the float range leaves the block unestimated instead.
    float second = err;
    if (SECONDOUT == 2) {
        // Measured from the block centre, without the anisotropy.
        second = nearest_distance(s, n, x0, y0, z0);
    } else if (SECONDOUT != 0) {
        const float uk0 = engine_.run.NUK > 0 && !u0.empty() ? u0[0] : 0.0f;
        // The separate cache keeps the last kriging system available for reuse, but B_ is shared
        // and overwritten here.
        const KMatrix& A = assemble(s, n, x0, y0, z0, uk0, mode, icache_);
        second = engine_.WTERR(a_, B_, n, engine_.run.block_variance, A);
    }
    // The second output is tested only when it was computed; otherwise it is the caller's own
    // value, which must not decide the result.
    if (!std::isfinite(e) || (SECONDOUT != 0 && !std::isfinite(second))) {
        est = err = kMissing;
        return;
    }
    est = e;
    err = second;
    stats.add(est, s.V[0]);

    if (detail == 1 || detail == 2) {
        std::string line = "#" + fortio::fmt_i(engine_.run.target, 10) + " Block X-Y-Z-RK-VALUE: ";
        line += coords(x0, y0, z0, detail, E0, N0, Z0, angle);
        // The rock code is rounded here but cut on the kriging lines.
        line += rock_field(rock, true) + fortio::fmt_f(est, 15, 8);
        write_detail(line);
        sample_lines(s, a_, n, detail, E0, N0, Z0, angle, hole_channel, "Sample Info: ");
    }
}

// Follows IDPBLK with the target itself as the only distance point, so there is no grid to average
// over. It adds nothing to stats and writes no detail lines.
void Estimator::INTP3D(float x0, float y0, float z0, float& est, float& err, std::span<const float> u0,
                       std::int32_t& n, std::int32_t minimum) {
    Samples& s = is_;
    GETSAMP(s, n, 0);
    if (n == -1) return;
    if (n < minimum || n < 1) {
        est = err = kMissing;
        return;
    }
    const float S = raw_idp_weights(s, n, x0, y0, z0);
    for (int j = 0; j < n; ++j) a_[static_cast<std::size_t>(j)] = 0.0f + w_[static_cast<std::size_t>(j)] / S;
    const float e = Engine::WTMEAN(a_, s.V, n);

    float second = err;
    if (SECONDOUT == 2) {
        second = nearest_distance(s, n, x0, y0, z0);
    } else if (SECONDOUT != 0) {
        const float uk0 = !u0.empty() ? u0[0] : 0.0f;
        // Uses mode 0 in the cache it shares with IDPBLK; a system left there under another mode
        // is not reused but built anew.
        const KMatrix& A = assemble(s, n, x0, y0, z0, uk0, 0, icache_);
        second = engine_.WTERR(a_, B_, n, engine_.model.C0, A);
    }
    if (!std::isfinite(e) || (SECONDOUT != 0 && !std::isfinite(second))) {
        est = err = kMissing;
        return;
    }
    // Outputs are set only once both are known to be usable, so a target gets either its results
    // or the missing marker in both.
    est = e;
    err = second;
}

}  // namespace kriging
