// The block presort's files as ESTB reads them: their names and the record
// layouts of the point and hole files (the presort's own definitions).
#pragma once

#include <string>

#include "kriging/points.hpp"
#include "presort/point_files.hpp"

namespace estb {

// NBRBL<t><nn>S.DAT, NBRBL<t><nn>.TMP and NBRBL<t><nn>_DH.TMP.
using PresortNames = presort::FileNames;
inline PresortNames presort_names(int ITSORT, int INPUTLABEL) { return presort::file_names(ITSORT, INPUTLABEL); }

// Point file records with `nuk` U.K. values (0: 16 bytes, 1: 20 bytes).
kriging::PointLayout presort_point_layout(int nuk);
// Hole file records (24 bytes).
kriging::HoleLayout presort_hole_layout();

}  // namespace estb
