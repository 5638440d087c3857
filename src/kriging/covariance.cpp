// Covariance model: derived values of the variogram model, COVPP, COVPPZ.
#include <algorithm>
#include <cmath>
#include <string>

#include "kriging/kriging.hpp"

namespace kriging {

// Returns the message of the first rule broken, or an empty string when none is. The two counts
// are checked first because the loops below use them as array limits.
std::string model_error(const VariogramModel& m, std::int32_t IACC) {
    if (m.NUMVGMS < 1 || m.NUMVGMS > kMaxStructures)
        return "ERROR: Number of variogram structures must be 1 to 10";
    if (m.NUMANIS < 0 || m.NUMANIS > kMaxSets)
        return "ERROR: Number of anisotropy sets must be 0 to 5";
    // Without sets the structures must still name set 1, which then stands for the plain distance.
    const int max_set = m.NUMANIS > 0 ? m.NUMANIS : 1;
    for (int i = 0; i < m.NUMVGMS; ++i) {
        if (m.VMODEL[i] < Spherical || m.VMODEL[i] > Gaussian)
            return "ERROR: Variogram model type of structure " + std::to_string(i + 1) +
                   " must be 1 to 4";
        if (m.ANISO[i] < 1 || m.ANISO[i] > max_set)
            return "ERROR: Anisotropy set of structure " + std::to_string(i + 1) +
                   " must be 1 to " + std::to_string(max_set);
    }
    // The test is written as a negation so that a NaN length is refused too. The first axis
    // becomes a divisor in axis_ratios and must not be 0.
    for (int k = 0; k < m.NUMANIS; ++k)
        for (int a = 0; a < 3; ++a)
            if (!(m.AX[k][a] > 0.0f))
                return "ERROR: Axis lengths of anisotropy set " + std::to_string(k + 1) +
                       " must be greater than 0";
    if (IACC < 0 || IACC > kMaxIacc) return "ERROR: IACC must be 0 to 5";
    return {};
}

// Turns axis lengths into ratios to the first axis: 200, 100, 50 become 1, 0.5, 0.25. The first
// length is overwritten last because the other two are divided by it. A second call changes
// nothing, as the divisor is then 1.
void axis_ratios(VariogramModel& m) {
    if (m.NUMANIS > 0) {
        for (int k = 0; k < m.NUMANIS; ++k) {
            m.AX[k][1] = m.AX[k][1] / m.AX[k][0];
            m.AX[k][2] = m.AX[k][2] / m.AX[k][0];
            m.AX[k][0] = 1.0f;
        }
    } else {
        m.AX[0] = {1.0f, 1.0f, 1.0f};
        m.AROT = {0.0f, 0.0f, 0.0f};
    }
}

// Derives S, the level from which covariances are counted down, and C0, which is S plus the
// nugget. With NUGGET 0.2 and sills 0.5 and 0.3, S is 0.8 and C0 is 1.0; a ZONEVAR of 1.5 gives S
// = 1.3 and C0 = 1.5 instead. The axis ratios must be in place first, since they go into the
// matrices.
void prepare_model(VariogramModel& m) {
    if (m.ZONEVAR > 0.0f) {
        m.S = m.ZONEVAR - m.NUGGET;
    } else {
        float s = 0.0f;
        for (int i = 0; i < m.NUMVGMS; ++i) s = s + m.SILL[i];
        m.S = s;
    }
    m.C0 = m.NUGGET + m.S;
    geom::Mat3 back{};
    // The sets share one rotation and differ only in their axis ratios. The output in back is
    // overwritten by each pass and not used here.
    for (int k = 0; k < m.NUMANIS; ++k) {
        if (m.TILTTYPE == 1)
            geom::ROTMAT(m.AROT[0], m.AROT[1], m.AROT[2], m.AX[k][0], m.AX[k][1], m.AX[k][2],
                          m.T[k], back);
        else
            geom::ROTMAT2(m.AROT[0], m.AROT[1], m.AROT[2], m.AX[k][0], m.AX[k][1], m.AX[k][2],
                           m.T[k], back);
    }
}

namespace {

inline float length3(float u, float v, float w) { return std::sqrt(u * u + v * v + w * w); }

// sum[t] + term[t] where the range a lies beyond the distance d[t], else
// sum[t] + c; both read before the choice, so that it goes four at a time.
template <std::size_t kBatch>
inline void choose(float a, float c, const std::array<float, kBatch>& d, const std::array<float, kBatch>& term,
                   std::array<float, kBatch>& sum, int len) {
    for (int t = 0; t < len; ++t) {
        const float dt = d[t], v = term[t];
        // Strict, so the sill applies at a distance equal to the range. With a range of 0 the term
        // may be NaN or infinite, but the comparison then fails and c is added.
        sum[t] = sum[t] + (a > dt ? v : c);
    }
}

}  // namespace

// Fills h with one distance per set, measured after that set's matrix is applied, so that a
// structure can compare it with a single range. Slots beyond the sets in use are left as they
// were.
void Engine::set_distances(float dx, float dy, float dz, std::array<float, kMaxSets>& h) const {
    if (model.NUMANIS == 0) {
        h[0] = length3(dx, dy, dz);
        return;
    }
    for (int k = 0; k < model.NUMANIS; ++k) {
        float u = dx, v = dy, w = dz;
        geom::ROTATE3(model.T[k], u, v, w);
        h[k] = length3(u, v, w);
    }
}

// Adds up what the structures contribute at these distances, without the nugget: 0 at distance 0
// when the ranges are positive, rising towards the sum of the sills.
float Engine::sum_structures(const std::array<float, kMaxSets>& h) const {
    float sum = 0.0f;
    for (int i = 0; i < model.NUMVGMS; ++i) {
        // Structures name set 1 when there are no sets; model_error() keeps
        // the set number within the sets formed.
        const int set = model.NUMANIS > 0 ? model.ANISO[i] - 1 : 0;
        const float d = h[set];
        const float a = model.RANGE[i];
        const float c = model.SILL[i];
        float term = 0.0f;
        switch (model.VMODEL[i]) {
            case Spherical:
                if (a > d) {
                    // With c = 1, a = 100 and d = 50, r is 0.5 and the term 0.5 x (1.5 - 0.125) =
                    // 0.6875. At r = 1 the formula equals c, so there is no jump at the range.
                    const float r = d / a;
                    term = c * r * (1.5f - 0.5f * (r * r));
                } else {
                    term = c;
                }
                break;
            case Linear:
                term = a > d ? c * d / a : c;
                break;
            case Exponential:
                // A range of 0 reaches the sill at once, as for the other types.
                term = a > 0.0f ? c * (1.0f - std::exp(-d / a)) : c;
                break;
            case Gaussian:
                if (a > 0.0f) {
                    // At d equal to a the term is about 0.632 c, so the range is a scale here and
                    // not the distance where the sill is reached; the exponential type behaves
                    // likewise.
                    const float q = d / a;
                    term = c * (1.0f - std::exp(-(q * q)));
                } else {
                    term = c;
                }
                break;
            default:
                break;
        }
        sum = sum + term;
    }
    return sum;
}

// Writes the covariances of one point with n others to out[0] up to out[n - 1]. A change to a
// formula in sum_structures must be made here too, or batched and single results will differ.
void Engine::COVPP_to(float x2, float y2, float z2, const float* X1, const float* Y1, const float* Z1, int n,
                      float* out) const {
    // Each point's distances and structure terms are formed exactly as
    // COVPP forms them; only the structures' dispatch is taken out of the
    // loop over the points. The square roots and the choices between a
    // term and the sill have loops of their own, so that the arithmetic
    // around them goes four points at a time.
    constexpr int kBatch = 40;
    // Left uninitialised: only the rows of the sets in use and the first len entries are filled,
    // so ANISO must name a formed set.
    std::array<std::array<float, kBatch>, kMaxSets> h;
    std::array<float, kBatch> sum, term;
    const int sets = model.NUMANIS > 0 ? model.NUMANIS : 1;
    // For example, n = 100 runs as batches of 40, 40 and 20, and n = 0 writes nothing.
    for (int t0 = 0; t0 < n; t0 += kBatch) {
        const int len = std::min(kBatch, n - t0);
        const float* X = X1 + t0;
        const float* Y = Y1 + t0;
        const float* Z = Z1 + t0;
        if (model.NUMANIS == 0) {
            std::array<float, kBatch>& q = h[0];
            for (int t = 0; t < len; ++t) {
                const float dx = x2 - X[t], dy = y2 - Y[t], dz = z2 - Z[t];
                q[t] = dx * dx + dy * dy + dz * dz;
            }
        } else {
            for (int k = 0; k < sets; ++k) {
                const geom::Mat3& m = model.T[k];
                std::array<float, kBatch>& q = h[static_cast<std::size_t>(k)];
                for (int t = 0; t < len; ++t) {
                    const float dx = x2 - X[t], dy = y2 - Y[t], dz = z2 - Z[t];
                    const float u = m[0] * dx + m[1] * dy + m[2] * dz;
                    const float v = m[3] * dx + m[4] * dy + m[5] * dz;
                    const float w = m[6] * dx + m[7] * dy + m[8] * dz;
                    q[t] = u * u + v * v + w * w;
                }
            }
        }
        for (int k = 0; k < sets; ++k) {
            std::array<float, kBatch>& q = h[static_cast<std::size_t>(k)];
            for (int t = 0; t < len; ++t) q[t] = std::sqrt(q[t]);
        }
        for (int t = 0; t < len; ++t) sum[t] = 0.0f;
        for (int i = 0; i < model.NUMVGMS; ++i) {
            const std::array<float, kBatch>& d = h[model.NUMANIS > 0 ? model.ANISO[i] - 1 : 0];
            const float a = model.RANGE[i];
            const float c = model.SILL[i];
            switch (model.VMODEL[i]) {
                case Spherical:
                    for (int t = 0; t < len; ++t) {
                        const float r = d[t] / a;
                        term[t] = c * r * (1.5f - 0.5f * (r * r));
                    }
                    choose(a, c, d, term, sum, len);
                    break;
                case Linear:
                    for (int t = 0; t < len; ++t) term[t] = c * d[t] / a;
                    choose(a, c, d, term, sum, len);
                    break;
                case Exponential:
                    if (a > 0.0f) {
                        for (int t = 0; t < len; ++t) term[t] = -d[t] / a;
                        for (int t = 0; t < len; ++t) term[t] = std::exp(term[t]);
                        for (int t = 0; t < len; ++t) sum[t] = sum[t] + c * (1.0f - term[t]);
                    } else {
                        for (int t = 0; t < len; ++t) sum[t] = sum[t] + c;
                    }
                    break;
                case Gaussian:
                    if (a > 0.0f) {
                        for (int t = 0; t < len; ++t) {
                            const float q = d[t] / a;
                            term[t] = -(q * q);
                        }
                        for (int t = 0; t < len; ++t) term[t] = std::exp(term[t]);
                        for (int t = 0; t < len; ++t) sum[t] = sum[t] + c * (1.0f - term[t]);
                    } else {
                        for (int t = 0; t < len; ++t) sum[t] = sum[t] + c;
                    }
                    break;
                default:
                    // An unknown type contributes 0, as in the default branch of sum_structures.
                    for (int t = 0; t < len; ++t) sum[t] = sum[t] + 0.0f;
                    break;
            }
        }
        for (int t = 0; t < len; ++t) out[t0 + t] = model.S - sum[t];
    }
}

// Depends only on the difference between the points. The nugget is not included, so coinciding
// points give S rather than C0 when the ranges are positive.
float Engine::COVPP(float x1, float y1, float z1, float x2, float y2, float z2) const {
    std::array<float, kMaxSets> h{};
    set_distances(x2 - x1, y2 - y1, z2 - z1, h);
    return model.S - sum_structures(h);
}

// Modes 2, 3 and 4 put the difference of the two uk values in place of the first, second or third
// component of the separation; other modes give the plain covariance.
float Engine::COVPPZ(float x1, float y1, float z1, float uk1, float x2, float y2, float z2,
                     float uk2, std::int32_t mode) const {
    if (mode < 2 || mode > 4) return COVPP(x1, y1, z1, x2, y2, z2);
    const float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    const float dv = uk2 - uk1;
    std::array<float, kMaxSets> h{};
    if (model.NUMANIS == 0) {
        float d[3] = {dx, dy, dz};
        // Mode 3, for example, gives index 1 and replaces dy.
        d[mode - 2] = dv;
        h[0] = length3(d[0], d[1], d[2]);
    } else {
        // The divisors are always the start-up ratios of set 1.
        const float* ax = model.AX[0].data();
        for (int k = 0; k < model.NUMANIS; ++k) {
            // dv goes in after the rotation, so the matrix does not mix it with the two components
            // that remain.
            float u = dx, v = dy, w = dz;
            geom::ROTATE3(model.T[k], u, v, w);
            if (mode == 2)
                u = dv / ax[1];
            else if (mode == 3)
                v = dv / ax[0];
            else
                w = dv / ax[2];
            h[k] = length3(u, v, w);
        }
    }
    return model.S - sum_structures(h);
}

}  // namespace kriging
