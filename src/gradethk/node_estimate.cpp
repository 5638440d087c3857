/*
 * Reads a node's neighbour list from the sort stream and turns it into an estimate by inverse
 * distance or kriging. DROPMISS fills a NodeSamples through next, which advances the shared
 * stream, so entries must be read in stream order; IDP2D or KMATINV then works from those samples
 * and leaves the stream alone. prepare must run before kriging, since it builds the model in the
 * engine, and it also sets the copies that IDP2D uses. Both estimators write to member work
 * arrays, so one estimator serves one thread at a time.
 */
#include "gradethk/node_estimate.hpp"

#include <cmath>
#include <string>

#include "fortio/files.hpp"
#include "platform/boxes.hpp"

namespace gradethk {

namespace {
constexpr float kMissing = kriging::kMissing;
// Large but finite, so that the normalised weight of a coincident sample comes out near 1 instead
// of infinity over infinity.
constexpr float kCoincident = 1.0e10f;
}  // namespace

std::int32_t ListReader::next() {
    try {
        return stream_.Sortbuffer();
    } catch (const fortio::FileError&) {
        throw StreamMismatch("the stream ends before its end mark");
    }
}

std::int32_t ListReader::DROPMISS(NodeSamples& s) {
    const std::int32_t m = next();
    if (m <= 0) {
        if (m < store::SortStream::kNotSearched) throw StreamMismatch("a node entry of " + std::to_string(m));
        return s.n = m;
    }
    if (m > kMaxList) throw StreamMismatch("a list of " + std::to_string(m) + " points");
    std::int32_t n = 0;
    bool more = false;
    const std::int32_t N = points_.size();
    for (std::int32_t i = 0; i < m; ++i) {
        const std::int32_t p = next();
        if (p < 1 || p > N) throw StreamMismatch("point number " + std::to_string(p));
        const auto k = static_cast<std::size_t>(p - 1);
        // Dropped points are still read, which leaves the stream at the next node's entry; the
        // loop must not stop early.
        if (points_.V[k] == kMissing || more) continue;
        if (n == kriging::kMaxSamples) {
            more = true;
            continue;
        }
        const auto j = static_cast<std::size_t>(n);
        s.XS[j] = points_.X[k];
        s.YS[j] = points_.Y[k];
        s.ZS[j] = 0.0f;
        s.VS[j] = points_.V[k];
        ++n;
    }
    // Set only by a usable point beyond the capacity, so a list that fills it exactly is not
    // counted.
    if (more) ++truncated;
    return s.n = n;
}

void NodeEstimator::prepare(const kriging::VariogramModel& entered, std::int32_t iacc, float power, float rotation,
                            float xsize, float ysize, float zsize) {
    kriging::VariogramModel& m = engine_.model;
    m = entered;
    m.ZONEVAR = 0.0f;
    m.TILTTYPE = 1;
    kriging::axis_ratios(m);
    if (m.NUMANIS > 0) {
        // For example, 30 entered with a rotation of 45 gives -15, which is stored as 345.
        m.AROT[0] = m.AROT[0] - rotation;
        if (m.AROT[0] < 0.0f) m.AROT[0] += 360.0f;
    }
    // Needs the ratios and the turned azimuth from above, because both go into the matrices it
    // forms; T[0] is read only afterwards.
    kriging::prepare_model(m);
    engine_.IACC = iacc > kriging::kMaxIacc ? 0 : iacc;
    engine_.XSIZE = xsize;
    engine_.YSIZE = ysize;
    engine_.ZSIZE = zsize;
    POWER = power;
    IACC = iacc;
    NUMANIS = m.NUMANIS;
    F1 = m.T[0];
    XSIZE = xsize;
    YSIZE = ysize;
}

// Copies only what IDP2D reads; the engine and its model are not touched, so KMATINV needs them
// set up separately.
void NodeEstimator::settings_of(const NodeEstimator& o) {
    POWER = o.POWER;
    IACC = o.IACC;
    NUMANIS = o.NUMANIS;
    F1 = o.F1;
    XSIZE = o.XSIZE;
    YSIZE = o.YSIZE;
}

std::int32_t NodeEstimator::IDP2D(const NodeSamples& smp, float x, float y, float z, float& value,
                                  std::int32_t MINPT) {
    const std::int32_t n = smp.n;
    if (n == -1) return n;
    if (n < MINPT || n == 0) {
        value = kMissing;
        return n;
    }
    const auto nn = static_cast<std::size_t>(n);
    const std::int32_t k = IACC + 1;
    const float dx = XSIZE / static_cast<float>(k), dy = YSIZE / static_cast<float>(k);
    for (std::size_t s = 0; s < nn; ++s) W_[s] = 0.0f;
    for (std::int32_t j = 1; j <= k; ++j) {
        for (std::int32_t i = 1; i <= k; ++i) {
            // Centres of the k x k sub-cells: with XSIZE 10 and k = 2, dx is 5 and px is x - 2.5,
            // then x + 2.5.
            const float px = x + static_cast<float>(i) * dx - 0.5f * (dx + XSIZE);
            const float py = y + static_cast<float>(j) * dy - 0.5f * (dy + YSIZE);
            const float pz = z;
            float S = 0.0f;
            for (std::size_t s = 0; s < nn; ++s) {
                float ex = px - smp.XS[s], ey = py - smp.YS[s], ez = pz - smp.ZS[s];
                if (ex == 0.0f && ey == 0.0f && ez == 0.0f) {
                    w_[s] = kCoincident;
                } else {
                    if (NUMANIS != 0) geom::ROTATE3(F1, ex, ey, ez);
                    const float d = std::sqrt(ex * ex + ey * ey + ez * ez);
                    w_[s] = 1.0f / std::pow(d, POWER);
                }
                S += w_[s];
            }
            for (std::size_t s = 0; s < nn; ++s) W_[s] += w_[s] / S;
        }
    }
    const float kk = static_cast<float>(k * k);
    for (std::size_t s = 0; s < nn; ++s) W_[s] = W_[s] / kk;
    value = kriging::Engine::WTMEAN(W_, smp.VS, n);
    return n;
}

std::int32_t NodeEstimator::KMATINV(const NodeSamples& smp, float x, float y, float z, float& value,
                                    std::int32_t MINPT) {
    const std::int32_t n = smp.n;
    if (n == -1) return n;
    if (n < MINPT) {
        value = kMissing;
        return n;
    }
    // No drift: the z column stands in for the unused drift values.
    engine_.KSETUP(smp.XS, smp.YS, smp.ZS, smp.ZS, x, y, z, 0.0f, n, A_, B_, 0);
    if (engine_.KSOLVE(A_, B_, S_, n) != 0) {
        platform::ERRBOX(kInversionMessage);
        value = kMissing;
        return n;
    }
    value = kriging::Engine::WTMEAN(S_, smp.VS, n);
    return n;
}

}  // namespace gradethk
