// THKKR, the last program of the grade-thickness chain: every node of the
// grid that ROWBN listed is estimated from its neighbours in ROWBN.TMP, by
// inverse distance or ordinary kriging, and stored in GT20; the report is
// THKKR.PRN.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/answers.hpp"

namespace thkkr {

constexpr std::size_t kAnswerRecordLength = 404;

// THKKR.ANS: 404-byte records without batch names.
const frame::AnswerTable& thkkr_answers();

struct Options {
    std::int32_t MAXP = 5'000'000;  // points a run holds
};

// The program: 0 when the run completed, else 1.
int THKKR(int argc, char** argv, const Options& opt = {});

}  // namespace thkkr
