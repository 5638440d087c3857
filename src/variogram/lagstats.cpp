/*
 * Turns the sums collected per direction and lag into the printed lag values, and computes the
 * mean and variance of a data array. Sums are kept and divided in double precision, and results
 * are narrowed to float at the end.
 */
#include <cmath>

#include "variogram/engine.hpp"

namespace variogram {

void LagSums::clear() {
    for (auto& dir : lags_)
        for (auto& lag : dir) lag = Lag{};
}

LagTable lag_results(const LagSums& sums, int d) {
    LagTable out{};
    // The single-precision 1e-20 as the correlogram guard compares it.
    const double tiny = static_cast<double>(1.0e-20f);
    for (int k = 1; k <= kMaxLags; ++k) {
        LagResult& r = out[static_cast<std::size_t>(k - 1)];
        const LagSums::Lag& s = sums.lag(d, k);
        r.ICUM = s.ICUM;
        // A lag without pairs keeps its initial values, which also avoids a division by zero.
        if (s.ICUM <= 0) continue;
        const double n = static_cast<double>(s.ICUM);
        if (sums.IVTYPE() == kCorrelogram) {
            const double TM = s.TM / n, HM = s.HM / n, GAM = s.GAM / n;
            double TV = s.TV / n, HV = s.HV / n;
            HV = HV - HM * HM;
            // Rounding can leave a tiny negative variance when all values are equal, and sqrt
            // would then give NaN.
            if (HV < 0.0) HV = 0.0;
            HV = std::sqrt(HV);
            TV = TV - TM * TM;
            if (TV < 0.0) TV = 0.0;
            TV = std::sqrt(TV);
            // With n = 2 and sums TM 4, HM 6, TV 10, HV 20, GAM 14, both deviations are 1 and rho
            // is 7 - 3 * 2 = 1. A product near zero gives 0 instead of a division.
            const double rho = HV * TV < tiny ? 0.0 : (GAM - HM * TM) / (HV * TV);
            r.VAR[0] = static_cast<float>(s.D / n);
            r.VAR[3] = static_cast<float>(rho);
            continue;  // no average pair value for the correlogram
        }
        r.VAR[0] = static_cast<float>(s.D / n);
        r.VAR[1] = static_cast<float>(s.Q / n);
        r.VAR[2] = static_cast<float>(s.Q2 / (2.0 * n));
        r.VAR[3] = static_cast<float>(s.DXQ2 / (2.0 * s.D));
        r.average = s.AVGGRADE * 0.5 / n;
    }
    return out;
}

// The offset shifts the mean only, as a constant does not change a variance. Values 1, 2, 3 give
// (14 - 36 / 3) / 2 = 1.
DataStats data_statistics(const float* V, std::int32_t N, double mean_offset) {
    DataStats st;
    if (N < 1) return st;
    double S1 = 0, S2 = 0;
    for (std::int32_t i = 0; i < N; ++i) {
        S1 += V[i];
        S2 += V[i] * V[i];
    }
    const double n = N;
    st.mean = static_cast<float>(S1 / n + mean_offset);
    if (N >= 2) st.variance = static_cast<float>((S2 - S1 * S1 / n) / (n - 1.0));
    return st;
}

}  // namespace variogram
