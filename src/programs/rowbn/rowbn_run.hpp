// ROWBN, the presort of the grade-thickness chain: for every node of the
// project's grid inside the window, the nearby points of ROWBN.TMP, written
// node by node to the sort stream ROWBN.DAT, with the report ROWBN.PRN.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/answers.hpp"

namespace rowbn {

constexpr std::size_t kAnswerRecordLength = 688;

// ROWBN.ANS: the search answers of the two-dimensional presorts, without
// batch names.
const frame::AnswerTable& rowbn_answers();

struct Options {
    std::int32_t max_points = 5'000'000;  // points a run holds
};

// The program: 0 when the run completed, else 1.
int ROWBN(int argc, char** argv, const Options& opt = {});

}  // namespace rowbn
