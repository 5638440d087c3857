/*
 * Turns the answers and results of a validation run into fixed-width text lines; opening and
 * writing files is left to the caller. The summary comes from the answers and a few run details,
 * before any estimate exists. Each validated pair is then added to running sums, and the
 * statistics block is derived from those sums alone, so no pair has to be kept. Headings and
 * number widths are matched by hand and have to change together.
 */
#include "programs/xvald/xvald_report.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fortio/format.hpp"
#include "fortio/text.hpp"

namespace xvald {

using fortio::fmt_f;
using fortio::fmt_i;
using fortio::pad;

namespace {

// Each name is padded to 11 characters so that the Sill column behind it stays aligned.
constexpr const char* kLModel[4] = {"Spherical  ", "Linear     ", "Exponential", "Gaussian   "};

void rotation_lines(std::vector<std::string>& out, const Answers& a) {
    const int tilt = a.model.TILTTYPE;
    if (tilt != 1 && tilt != 2) return;
    out.push_back("");
    out.push_back(" Rotation parameters: ");
    out.push_back("");
    out.push_back("    Angle 1 (Azimuth) = " + fmt_f(a.model.AROT[0], 6, 2));
    out.push_back("    Angle 2     (Dip) = " + fmt_f(a.model.AROT[1], 6, 2));
    out.push_back(std::string(tilt == 1 ? "    Angle 3    (Tilt) = " : "    Angle 3    (Rake) = ") +
                  fmt_f(a.model.AROT[2], 6, 2));
}

// A figure 15 wide with 4 decimals; asterisks when it has no value.
std::string figure(double v) { return std::isfinite(v) ? fmt_f(v, 15, 4) : std::string(15, '*'); }

}  // namespace

std::vector<std::string> summary_lines(const SummaryInput& in, const Answers& a) {
    std::vector<std::string> out;
    auto add = [&](std::string s) { out.push_back(std::move(s)); };
    add("");
    add(" SUMMARY OF POINT VALIDATION MODELLING PARAMETERS");
    add("");
    add(" RUN: " + pad(a.RUNTITLE, 64));
    add("");
    add("");
    add(" Label of interpolated item: " + pad(in.label, 6));
    add("");
    add(" Date and time started   : " + pad(in.date, 11) + "  " + pad(in.time, 8));
    add("");
    add(" Minimum number of data points required");
    add(" for a block to be estimated: " + fmt_i(a.MINPT, 3));
    const kriging::VariogramModel& m = a.model;
    // Both method sections can appear in one summary: with INTERPL 0 and IDPEXTRA 1 the variogram
    // is listed here and the inverse distance section follows below.
    if (a.INTERPL == 1 || a.IDPEXTRA == 1) {
        add("");
        add(" Interpolation Method: KRIGING");
        if (a.KMEANFLAG == 1) {
            add("");
            add("      NOTE:  Kriging with a mean of " + fmt_f(a.KMEAN, 9, 4) + " was used.");
        }
        if (a.LOGFLAG == 1) {
            add("");
            add("      NOTE:  Logarithmic transform with 3rd");
            add("             parameter of " + fmt_f(a.LOGCONST, 10, 4) + " was used.");
        }
        rotation_lines(out, a);
        add("");
        add(" Variogram Nested Structures:");
        add("          Anisotropies             Model      Sill     Range");
        add("     AY        AX         AZ       Type");
        add("");
        for (int k = 0; k < std::clamp(m.NUMVGMS, 0, kriging::kMaxStructures); ++k) {
            // ANISO counts sets from 1 while AX is indexed from 0, so ANISO 2 reads AX[1]. The
            // clamp keeps an out-of-range number inside the table: ANISO 0 reads AX[0].
            const int set = std::clamp(m.ANISO[static_cast<std::size_t>(k)], 1, kriging::kMaxSets) - 1;
            const int type = m.VMODEL[static_cast<std::size_t>(k)];
            std::string l = " ";
            for (int axis = 0; axis < 3; ++axis) l += fmt_f(m.AX[static_cast<std::size_t>(set)][static_cast<std::size_t>(axis)], 10, 2);
            l += "  " + std::string(type >= 1 && type <= 4 ? kLModel[type - 1] : "           ");
            l += fmt_f(m.SILL[static_cast<std::size_t>(k)], 9, 3) + fmt_f(m.RANGE[static_cast<std::size_t>(k)], 9, 1);
            add(l);
        }
        add("");
        add(" Variogram nugget: " + fmt_f(m.NUGGET, 8, 3));
        if (a.NUMUKLAB > 0) {
            add("");
            add("      NOTE: Universal kriging was used.  Labels and");
            add("            interpolation methods were as follows:");
            add("");
            add(std::string(10, ' ') + pad(store::label_name(*in.LABNAM, a.UKLABNUM), 6) +
                (a.UKVINTRP == 1 ? "  Kriging " : "  Inverse distance"));
        }
    }
    if (a.INTERPL == 0) {
        add("");
        add(" Interpolation Method: INVERSE DISTANCE POWER");
        add("");
        add("      NOTE:  Inverse power of " + fmt_f(a.POWER, 10, 2) + " was used.");
        rotation_lines(out, a);
        if (a.IDPEXTRA == 1) {
            add("");
            add("      NOTE:  Errors of estimation were stored.");
        } else if (a.IDPEXTRA == 2) {
            add("");
            add("      NOTE:  Distance from nearest hole was stored.");
        }
    }
    return out;
}

std::string block_variance_line(float bv, std::int32_t IACC) {
    return "   Block Variance: " + fmt_f(bv, 8, 5) + "  (Detail Setting = " + fmt_i(IACC, 1) + ")";
}

std::vector<std::string> listing_heading() {
    return {"", "",
            "       PT    EASTING    NORTHING   ELEVATION ROCK        VALUE   ESTIMATION   DIFFERENCE ERROR VARIANCE"
            "  DH NAME      FROM       TO",
            ""};
}

// With each number inside its width a line has 132 characters: 9 for the point number, 36 for the
// coordinates, 5 for the rock code, 52 for the four figures and 30 for the hole.
std::string listing_line(const ListedPair& p) {
    std::string l = " " + fmt_i(p.I, 7) + " ";
    for (double c : {p.east, p.north, p.elev}) l += fmt_f(c, 11, 1) + " ";
    l += fmt_i(p.rock, 4) + " ";
    for (float v : {p.value, p.est, p.diff, p.err}) l += fmt_f(v, 12, 5) + " ";
    l += "  " + pad(p.hole, 12) + fmt_f(p.from, 8, 2) + fmt_f(p.to, 8, 2);
    return l;
}

std::string pts_line(float value, float est, float wsum, float err) {
    return " " + fmt_f(value, 15, 7) + fmt_f(est, 15, 7) + fmt_f(wsum, 15, 7) + fmt_f(err, 15, 7);
}

void PairSums::add(float value, float est) {
    const double v = value, e = est, d = static_cast<double>(value - est);
    ++n;
    SV += v;
    SE += e;
    SD += d;
    SVV += v * v;
    SEE += e * e;
    SDD += d * d;
    SVE += v * e;
}

// Uses the n - 1 formulas, so it needs at least 2 pairs. The pairs (1,2), (2,2), (3,5) give SV 6,
// SE 9, SVV 14, SEE 33 and SVE 21, hence means 2 and 3, variances 1 and 3, covariance 1.5 and
// correlation 1.5 / sqrt(3) = 0.866.
PairStats pair_stats(const PairSums& s) {
    PairStats r;
    const double fn = static_cast<double>(s.n), fm = fn - 1.0;
    r.mean_v = s.SV / fn;
    r.mean_e = s.SE / fn;
    r.mean_d = s.SD / fn;
    // When the values hardly vary, rounding can leave this difference slightly below zero; the
    // clamp keeps the square roots below defined.
    r.var_v = std::max(0.0, (s.SVV - s.SV * s.SV / fn) / fm);
    r.var_e = std::max(0.0, (s.SEE - s.SE * s.SE / fn) / fm);
    r.var_d = std::max(0.0, (s.SDD - s.SD * s.SD / fn) / fm);
    r.cov = (s.SVE - s.SV * s.SE / fn) / fm;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double sv = std::sqrt(r.var_v), se = std::sqrt(r.var_e), sd = std::sqrt(r.var_d);
    // A column without spread gives no divisor, so the result becomes NaN, which figure() prints
    // as asterisks.
    r.corr = sv > 0 && se > 0 ? r.cov / (sv * se) : nan;
    // The T statistic of the paired differences: in the example above, mean -1 and variance 1 give
    // -1.732.
    r.t = sd > 0 ? std::sqrt(fn) * r.mean_d / sd : nan;
    return r;
}

std::vector<std::string> statistics_lines(const PairSums& s) {
    const PairStats r = pair_stats(s);
    const std::string head(28, ' ');
    std::vector<std::string> out = {"", "", "",
                                    head + " ORIGINAL      ESTIMATED        ORIGINAL",
                                    head + "   DATA          DATA            MINUS  ",
                                    head + "                               ESTIMATED",
                                    "", ""};
    out.push_back(" MEAN VALUE          " + figure(r.mean_v) + figure(r.mean_e) + figure(r.mean_d));
    out.push_back(" STANDARD DEVIATION  " + figure(std::sqrt(r.var_v)) + figure(std::sqrt(r.var_e)) +
                  figure(std::sqrt(r.var_d)));
    out.push_back(" VARIANCE            " + figure(r.var_v) + figure(r.var_e) + figure(r.var_d));
    out.push_back("");
    out.push_back("");
    out.push_back(" NUMBER OF SAMPLES       = " + fmt_i(s.n, 15));
    out.push_back(" COVARIANCE              = " + figure(r.cov));
    out.push_back(" CORRELATION COEFFICIENT = " + figure(r.corr));
    out.push_back(" T STATISTIC             = " + figure(r.t));
    return out;
}

}  // namespace xvald
