#include "programs/calcst/calcst_limits.hpp"

#include <algorithm>

namespace calcst {

RunLimits::RunLimits(const store::Project& p, const frame::AnswerRecord& answers, DataKind kind, bool interactive,
                     RowCache& cache)
    : p_(p), a_(answers), kind_(kind), interactive_(interactive), cache_(cache) {}

bool RunLimits::read_polygon() { return true; }

void RunLimits::open_sources(const PassFiles&) {}

std::vector<int> RunLimits::seam_passes() const {
    const int n = std::clamp(a_.get_int("NUMROK"), 0, 100);
    std::vector<int> codes;
    for (int k = 1; k <= n; ++k) codes.push_back(a_.get_int("IROK", k));
    return codes;
}

void RunLimits::open_pass(const PassFiles&) {}

}  // namespace calcst
