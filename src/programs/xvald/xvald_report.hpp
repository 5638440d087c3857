// The lines of XVALD's outputs: the parameter summary, the point listing,
// XVALD.PTS and the statistics of the validated pairs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "programs/xvald/xvald_answers.hpp"
#include "store/project.hpp"

namespace xvald {

// What the summary shows besides the answers.
struct SummaryInput {
    std::string label;  // 6-character name of the validated label
    std::string date, time;
    const store::LabelTable* LABNAM = nullptr;
};
std::vector<std::string> summary_lines(const SummaryInput& in, const Answers& a);

// "   Block Variance: ..." with the detail setting.
std::string block_variance_line(float bv, std::int32_t IACC);

// The heading of the point listing and one of its lines.
std::vector<std::string> listing_heading();
struct ListedPair {
    std::int32_t I = 0;
    double east = 0, north = 0, elev = 0;
    std::int32_t rock = 0;
    float value = 0, est = 0, diff = 0, err = 0;
    std::string hole = std::string(12, ' ');
    float from = 0, to = 0;
};
std::string listing_line(const ListedPair& p);

// One line of XVALD.PTS.
std::string pts_line(float value, float est, float wsum, float err);

// The sums of the validated pairs (8-byte, in loop order).
struct PairSums {
    std::int64_t n = 0;
    double SV = 0, SE = 0, SD = 0, SVV = 0, SEE = 0, SDD = 0, SVE = 0;
    void add(float value, float est);
};
// The figures of the statistics block: variances clamped at 0; a
// correlation or T statistic without a defined value is not finite.
struct PairStats {
    double mean_v = 0, mean_e = 0, mean_d = 0;
    double var_v = 0, var_e = 0, var_d = 0;
    double cov = 0, corr = 0, t = 0;
};
PairStats pair_stats(const PairSums& s);
// The statistics block (at least 3 pairs).
std::vector<std::string> statistics_lines(const PairSums& s);

}  // namespace xvald
