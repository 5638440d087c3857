// UNCOVR: one plan of a pit-design project showing, for every column of a
// window of the block model, the block that a pit's surface exposes, with
// the values of up to 10 items written into its cell (each in its own pen
// or its class pen), one item optionally drawn as a fill by class, and with
// a mask surface only the columns where the pit departs from the mask;
// written to UNCOVR.PLT with its scale file UNCOVR.SCL.
#pragma once

#include <string>

#include "programs/uncovr/uncovr_answers.hpp"
#include "store/project.hpp"

namespace uncovr {

inline constexpr const char* kPlotFile = "UNCOVR.PLT";
inline constexpr const char* kScaleFile = "UNCOVR.SCL";

// What the answers ask for that the plot cannot hold: the message of the
// error box, or "" when nothing is wrong.
std::string answers_fault(const Answers& a, const store::Project& p);

// The program: 0 when the plot was completed, 1 otherwise.
int UNCOVR(int argc, char** argv);

}  // namespace uncovr
