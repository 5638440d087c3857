// TINCUT: profile plots of vertical sections. For every section of the list
// the answers choose (one line, a series along the grid's columns or rows,
// one named section of SCOORD.ANS, or an include set of it) one plot of
// TINCUT.PLT: the section frame, elevation lines, the topography profile,
// the rock polygons in the section plane and the cuts of up to five
// triangle files, coloured through the answers' colour table.
#pragma once

#include <string>
#include <vector>

#include "programs/tincut/tincut_answers.hpp"
#include "sections/section_choice.hpp"
#include "store/definitions.hpp"
#include "store/project.hpp"

namespace tincut {

inline constexpr const char* kPlotFile = "TINCUT.PLT";
inline constexpr const char* kScaleFile = "TINCUT.SCL";

// One section of the list: its line (north before east, as stored), its
// elevation window and the half-width of its plan strip.
using sections::SectionLine;

// The sections the answers choose, in drawing order. A named section that
// is not there, or an include set without sections, ends the run with its
// error box; so do a mode other than 1 to 4 and a series step below 1.
std::vector<SectionLine> section_list(const Answers& a, const store::Project& p,
                                      const std::vector<store::defs::SectionRec>& defs);

// Closes colour set 1 after its thresholds in use (NUMCUTS(1), taken as
// 0 to 100): the next threshold becomes 999999.
void close_colour_classes(plot::ColourClasses& c, int used);

// "Process Section   7 of   12".
std::string status_text(int i, int n);

int TINCUT(int argc, char** argv);

}  // namespace tincut
