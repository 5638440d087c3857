// LTLIST: lists the rock-code intervals of every drill hole of the sample
// or composite database to a text file, hole by hole (name line, one line
// per interval, end line); the comma and tab styles are the layout the
// rock interval import reads back.
#pragma once

#include <cstddef>
#include <string>

#include "frame/answers.hpp"

namespace ltlist {

constexpr std::size_t kAnswerRecordLength = 1912;
const frame::AnswerTable& ltlist_answers();

// NUMFMT24: `value` with `decimals` (-1: rounded half away from zero to a
// whole number; 0 to 9: fixed point), left-justified in 24 characters;
// other decimals leave `text` as it was, left-justified.
void NUMFMT24(std::string& text, double value, int decimals);

// The program: 0 when every hole was listed, 1 otherwise.
int LTLIST(int argc, char** argv);

}  // namespace ltlist
