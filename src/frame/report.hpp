// Report page heading and page line, label texts and the number format
// chosen by magnitude. The heading's time comes from the one clock
// (platform/timetext.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/project.hpp"

namespace frame {

// The suite's version as printed (the 4-byte real 7.0 with two decimals).
constexpr float kVersion = 7.0f;
// When this file is in the working folder no page lines are written.
inline constexpr const char* kNoPrintHeadFile = "QX_NoPrintHeadFlagFile.FLG";

// First-page heading of a report on `channel`: banner, time, project and run
// titles, the label lists with the grade label descriptions (read anew from
// the project file), seam line, origin, rotation, grid and counts. The
// grid, labels and counts come from `p` (as a rule project()).
void RPTHEAD(const store::Project& p, std::string_view run_title, int channel);

// Lines that every form of the first-page heading shares: the grid line of
// one axis ("ROW", "COLUMN", "LEVEL": its count, its block size and the
// length unit) and the two lines of drill-hole and assay counts.
std::string grid_axis_line(std::string_view axis, std::int32_t count, float size, std::string_view unit);
void write_count_lines(int channel, const store::Project& p);

// Label number j of a heading's label lists in two characters: tens digit
// (blank below 10) and units digit; a hundredth label has no two-digit
// form and shows "**".
std::string label_number(int j);

// The start of every page line: a form feed, the suite's banner and its
// version, "\f Strativa Mine Planning Software  -  Version 7.00".
std::string page_banner();

// Page line (form feed, version, page number) and an empty line; advances
// `page`. Nothing at all when QX_NoPrintHeadFlagFile.FLG exists.
void PRTHEAD(int channel, int& page);

// Reloads the project file and fills `desc` with the grade label
// descriptions (blanks beyond the grade label count); returns the seam flag.
int LABCOPY(store::LabelTable& desc);

// 30-character text naming a label of a type (1 samples, 2 surfaces, 3 rock
// models, 4 composites, 5 grade models, 6 pit surfaces, 15 grade labels) and
// sub-type. `label` is limited to 0..100 (pit surfaces to 99; label 0 of a
// thickness or seam surface becomes 1) and returned so. Where the type and
// label define no text, `text` keeps what it held.
void MODLABEL(int type, int& label, int sub, std::string_view name, std::string& text);

// 64 blanks.
std::string BLANK64();
// The format for a value by its magnitude: "(F10.3)", "(E11.2)", ...,
// blank-padded to 12 characters.
std::string rfmt(float value);

}  // namespace frame
