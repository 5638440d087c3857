// Map choice: a polyline source is either an ordinary digitized polyline
// file or a map of the sibling mapping product named by a reference
// "@Directory@Mapname". MAPCHOOSE copies such a map's traces into a scratch
// file in the digitized polyline format, so that the polyline readers read
// either source the same way:
//   header   the trace value (8 characters, one decimal), " 0.0  0.0  ",
//            the point count (5 characters), e.g. "  1250.0 0.0  0.0     12"
//   points   x and y of each point in free form at full precision.
// Folders may be written with "\" or "/"; file names are found in any case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/resources.hpp"

namespace plot {

// Dialog of the map list and its controls.
constexpr int kDlgMapList = platform::kDlgMapList;
constexpr int kMapListBox = 6101;
constexpr int kMapListText = 6105;
// Names MAPNMS lists and MAPCHOOSE searches.
constexpr int kMapListMax = 2000;
constexpr int kMapSearchMax = 5000;

// Opens NAME on `iunit`: istat 0 an ordinary file (sequential text, old);
// 1 the referenced map's traces on a rewound scratch file; -1 failure,
// nothing to read on `iunit`.
void MAPCHOOSE(std::string_view name, std::int32_t iunit, std::int32_t& istat);

// Names-file path and map name (64 characters) of a reference; the names
// file of the current folder and a blank name when NAME is none.
void NMSPATH(std::string_view name, std::string& nmsfile, std::string& mapname);

// Lets the user choose a map of the names file; `mapname` (64 characters)
// is the preselection and, after OK, the choice. Dialog `retdlg` is made
// current and shown again afterwards.
void MAPNMS(std::string_view nmsfile, std::string& mapname, std::int32_t retdlg);

// The reference of map `mapname` of the names file `nmsfile`, blank-padded to
// the length `name` has (never cut).
void MAPSPEC(std::string_view nmsfile, std::string_view mapname, std::string& name);

// Copies map `mapnum` of folder `dir` to a scratch file on `iunit`; istat 1
// done, -1 failure.
void MAPCOPY(std::string_view dir, std::int32_t mapnum, std::int32_t iunit, std::int32_t& istat);

// The 16-character label as a real: ierr 0, or -1 with value 0 when the
// label is no number.
void LBLVAL(std::string_view label, float& value, std::int32_t& ierr);

// Shows the polyline source NAME in the text fields id1 and id2 of the
// current dialog.
void MAPSHOW(std::string_view name, std::int32_t id1, std::int32_t id2);

}  // namespace plot
