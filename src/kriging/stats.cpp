// Estimate statistics: the sums the estimators add to and the report of
// how the estimates compare with the nearest samples.
#include <cmath>
#include <limits>

#include "fortio/format.hpp"
#include "kriging/estimate.hpp"

namespace kriging {

// Adds one pair, the estimate e and the nearest sample value v, to the running sums. Logarithms
// are summed only for positive values, each side with its own count, so nL and nM can differ from
// n and from each other: the pair e = 2, v = 0 raises n and nL but not nM.
void EstimateStats::add(float e, float v) {
    ++n;
    S1 += e;
    // The square is rounded to a 4-byte real before it is widened; widening e first would change
    // the last digits of the sums.
    S2 += static_cast<double>(e * e);
    if (e > 0.0f) {
        ++nL;
        const float l = std::log(e);
        L1 += l;
        L2 += static_cast<double>(l * l);
    }
    N1 += v;
    N2 += static_cast<double>(v * v);
    if (v > 0.0f) {
        ++nM;
        const float l = std::log(v);
        M1 += l;
        M2 += static_cast<double>(l * l);
    }
}

namespace {

// Marks a figure without data. It passes through the later divisions and num() finally prints it
// as asterisks.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Mean and variance of `count` values from their sums; variance 0 for one
// value, not a number for none.
void moments(std::int32_t count, double s1, double s2, double& mean, double& var) {
    if (count < 1) {
        mean = var = kNaN;
        return;
    }
    const double c = count;
    mean = s1 / c;
    // Sample variance with divisor count - 1. The values 1, 2, 3 give s1 = 6 and s2 = 14, so (14 -
    // 36 / 3) / 2 = 1. A single value would divide by zero, hence the fixed 0.
    var = count == 1 ? 0.0 : (s2 - s1 * s1 / c) / (c - 1.0);
}

}  // namespace

StatsFigures stats_figures(const EstimateStats& s) {
    StatsFigures f;
    moments(s.n, s.S1, s.S2, f.mean, f.var);
    // Variance over squared mean: variance 1 at mean 2 gives 0.25. The case of one value avoids 0
    // / 0 when that value is zero.
    f.rel = s.n == 1 ? 0.0 : f.var / (f.mean * f.mean);
    moments(s.n, s.N1, s.N2, f.nn_mean, f.nn_var);
    f.nn_rel = s.n == 1 ? 0.0 : f.nn_var / (f.nn_mean * f.nn_mean);
    // Not finite when the nearest-sample variance is zero, so the report tests nn_var before it
    // prints this.
    f.smoothing = f.var / f.nn_var;

    moments(s.nL, s.L1, s.L2, f.log_mean, f.log_var);
    // Relative variance of a lognormal variable from its log variance: 0 gives 0, and about 0.693
    // gives 1.
    f.log_rel = s.nL == 1 ? 0.0 : std::exp(f.log_var) - 1.0;
    moments(s.nM, s.M1, s.M2, f.log_nn_mean, f.log_nn_var);
    f.log_nn_rel = s.nM == 1 ? 0.0 : std::exp(f.log_nn_var) - 1.0;
    // A ratio of relative variances, whereas the normal smoothing factor divides the plain
    // variances.
    f.log_smoothing = f.log_rel / f.log_nn_rel;
    return f;
}

namespace {

// A real in 15 columns; a value that is not finite fills them with asterisks.
std::string num(double v, int decimals) {
    // Keeps the column width the same as for a number, so the report stays aligned.
    if (!std::isfinite(v)) return std::string(15, '*');
    return fortio::fmt_f(v, 15, decimals);
}

std::string dashes() { return " " + std::string(54, '-'); }

}  // namespace

// Each section depends on its own count: the normal one on n, the lognormal one on nL, the number
// of positive estimates. The figures are computed before either test, which is harmless with empty
// sums because they just become not-a-number.
std::vector<std::string> statistics_report(const EstimateStats& s, int itsort, std::string_view title,
                                           std::string_view date, std::string_view time) {
    const StatsFigures f = stats_figures(s);
    // Any itsort other than 1 takes the composite labels, while the heading line is written only
    // for 1 and 4.
    const bool samples = itsort == 1;
    std::vector<std::string> out;
    auto line = [&out](std::string t) { out.push_back(std::move(t)); };

    if (s.n >= 1) {
        line("");
        line(" RUN: " + fortio::fmt_a(title, 64));
        line("");
        if (itsort == 1) line(" Modeled blocks vs. Nearest Neighbor Sample");
        if (itsort == 4) line(" Modeled blocks vs. Nearest Neighbor Composite");
        line(dashes());
        line(" Summary of Normal Statistics");
        line("");
        line("      Number of blocks assigned grades: " + fortio::fmt_i(s.n, 15));
        line("                   Average block grade: " + num(f.mean, 5));
        line("                        Block Variance: " + num(f.var, 7));
        line("               Relative Block Variance: " + num(f.rel, 7));
        line("");
        line((samples ? "               Average NN Sample grade: " : "            Average NN Composite grade: ") +
             num(f.nn_mean, 5));
        line((samples ? "                    NN Sample Variance: " : "                 NN Composite Variance: ") +
             num(f.nn_var, 7));
        line((samples ? "           Relative NN Sample Variance: " : "        Relative NN Composite Variance: ") +
             num(f.nn_rel, 7));
        line("");
        // Left out for a single block or equal sample values, where the variance is zero and the
        // ratio has no meaning.
        if (f.nn_var > 0.0) line("                      Smoothing Factor: " + num(f.smoothing, 5));
    }
    // With positive estimates but no positive sample value, the sample figures below print as
    // asterisks.
    if (s.nL >= 1) {
        line(dashes());
        line(" Summary of Lognormal Statistics");
        line("");
        line("      Number of blocks assigned grades: " + fortio::fmt_i(s.nL, 15));
        line("               Average Log block grade: " + num(f.log_mean, 5));
        line("                    Log Block Variance: " + num(f.log_var, 7));
        line("           Log Relative Block Variance: " + num(f.log_rel, 7));
        line("");
        line((samples ? "              Avg. Log NN Sample grade: " : "           Avg. Log NN Composite grade: ") +
             num(f.log_nn_mean, 5));
        line((samples ? "           Avg. Log NN Sample Variance: " : "        Avg. Log NN Composite Variance: ") +
             num(f.log_nn_var, 7));
        line((samples ? "           Relative NN Sample Variance: " : "        Relative NN Composite Variance: ") +
             num(f.log_nn_rel, 7));
        line("");
        // Not-a-number fails this comparison too, so the line is missing both when nM is 0 and
        // when it is 1.
        if (f.log_nn_rel > 0.0) line("                  Log Smoothing Factor: " + num(f.log_smoothing, 5));
    }
    // Outside both conditions, so a run without any estimate still reports its completion time.
    line(dashes());
    line("");
    line(" Date and time completed : " + std::string(date) + "  " + std::string(time));
    return out;
}

}  // namespace kriging
