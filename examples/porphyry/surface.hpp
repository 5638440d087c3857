// The surface project of the example deposit (project type 2, the grid of
// the grade project): the topography as survey points and the runs that
// make and study its grid.
//
// The survey: points on a jittered 15 m pattern (every 1.5 blocks, a third
// of a spacing of jitter) over the grid and one spacing beyond its edges,
// so that the triangulation covers every cell. They are written as the
// surface point file NBRGD.TMP (local x, y and height above the base of
// level 1, as the surface programs read it) and as SURVEY.CSV in world
// coordinates ("EAST,NORTH,ELEV"). The true surface at every cell centre
// goes to TRUETOPO.CSV ("COL,ROW,ELEV", world elevations).
//
// Runs: the presort NBRGD (NBRGD.ANS, NBRGD.TPL), the triangulation of the
// topography into T200 by DELGRD (DELGRD.ANS, DELGRD.TPL), the
// topography variograms of GAMVR (GAMVRT.ANS, set 1: VARVALT.001), its
// contours by ISOWR (ISOWR.ANS, ISOWR.TPL: TOPO.CNT) and its perspective
// view by HZVU (HZVU.ANS with the title block TITBLOCK.ANS), its profiles
// on the rock project's three sections by SRFPRO (SEAMPRO.ANS, SCOORD.ANS),
// its contours level by level by LNPLAN (LNPLAN.ANS: TOPO.CNT), the same
// contours draped over T200 by DRAPEVU (DRAPEVU.ANS), a waste dump of
// three benches measured and stored as pit 1 by SPLVL (SPLVL.ANS:
// DUMP.CNT), every contour point with its T200 elevation by EDGPT
// (EDGPT.ANS: TOPO.XYZ).
// RELOCT.ANS, which copies T200 into another project, is written there by
// write_reloct.
#pragma once

#include <string>

#include "deposit.hpp"

namespace example {

// The folders of the family's surface and rock projects, inside the grade
// project's folder.
inline constexpr const char* kSurfaceFolder = "surface";
inline constexpr const char* kRockFolder = "rock";

// ISOWR's contours of the topography: every kContourInterval m into the
// polyline file kContourFile.
inline constexpr float kContourInterval = 5;
inline constexpr const char* kContourFile = "TOPO.CNT";
// SPLVL's dump design: kDumpBenches contours in kDumpFile. EDGPT's points
// of kContourFile: kContourPointsFile.
inline constexpr int kDumpBenches = 3;
inline constexpr const char* kDumpFile = "DUMP.CNT";
inline constexpr const char* kContourPointsFile = "TOPO.XYZ";

// Writes the survey, the truth and the answer sets into the working folder
// (its project file is written by the caller).
void write_surface_project(const Deposit& deposit);

// Survey points written (for the generator's summary).
int survey_points(const Deposit& deposit);

// RELOCT.ANS in the working folder: T200 of the surface project in
// `surface_folder` (ending with "/") copied into T200 here.
void write_reloct(const std::string& surface_folder);
// The answer set `answer_set` of RELOCT: `file` (a name like "G101") of the
// project in `folder` (ending with "/") copied into the same name here.
void write_reloct(const std::string& folder, const std::string& file, const std::string& answer_set,
                  const std::string& title);

}  // namespace example
