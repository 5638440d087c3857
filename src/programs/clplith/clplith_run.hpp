// CLPLITH: the rock model R200 brought into line with the topography T200,
// column by column. Blocks whose bottom is not below the topography (by
// more than a hundred-thousandth of the level height) become air (0); air
// blocks below it take the code of the block beneath them, 9999 on level 1.
// A column whose topography is missing keeps its codes. No answer set and
// no report; an interactive run asks before it changes the model.
#pragma once

namespace clplith {

// The adjustment of every row of the project's R200 (channels 11 and 12).
// False when DBCHECK refused one of the files (its box shown).
bool SCREEN1();

int CLPLITH(int argc, char** argv);

}  // namespace clplith
