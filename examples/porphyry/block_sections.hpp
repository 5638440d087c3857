// The grade project's block section plot SLCVU: one section from its
// answers, west to east across the middle of the model, through every
// level, the cells filled by the classes of the kriged copper (G101), with
// the topography profile, elevation lines, ticks and numbers, and its title
// block (TITBLOCK.ANS). SLCVU's answer set alone, no batch template.
#pragma once

#include "deposit.hpp"

namespace example {

// The copper classes of the fill (%): a class pen per class, from below
// the first to above the last.
inline constexpr float kSectionCuts[] = {0.2f, 0.4f, 0.6f, 0.8f};
inline constexpr int kSectionPens[] = {2, 3, 4, 5, 6};

// Writes SLCVU.ANS and TITBLOCK.ANS into the working folder, and
// PRISMGEN.ANS with its commands PRISMGEN.CMD, which turn the section plot
// SLCVU.PLT into 3-D rectangles (3DRECT.DAT), and ORBVUE.ANS, which shows
// them.
void write_block_sections(const Deposit& deposit);

}  // namespace example
