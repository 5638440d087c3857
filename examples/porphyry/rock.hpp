// The rock project of the example deposit (project type 3, the grid of the
// grade project): what a geologist keeps to build the rock model, and the
// runs that build, check and draw it.
//
// Files (world coordinates):
// - SHED, SAMP, DBINFO: the 2 m samples of the grade project's holes, with
//   labels CU, RKMOD (rock code back-marked from R200 by HOLMRK) and
//   RKPOLY (rock code from the plan polygons, ARAMRK); their rock codes
//   are not logged yet (0).
// - ROCKLOG.CSV: the rock intervals logged in the holes ("hole name line,
//   from,to,code lines, ***"), which HOLITH stores into the samples.
// - POLY.RKP: the outline of the porphyry stock (code 3) digitized in plan
//   level by level, one polygon per level where the stock lies below the
//   leached cap ("top bottom code n" header, "east,north" points).
// - STOCK.SEC (for PANLTH: "influence 0 code n", "east north elevation")
//   and STOCK.PRF (for TINCUT: "code 0 0 n"): the stock's outline on three
//   east-west sections one drill spacing apart through its axis, which
//   SCOORD.ANS names ("Section <north> N", include set 1).
// - STOCK.TRI: a triangle file of the stock (code 3): a closed surface of
//   its outline from below the model to the top of the stock.
// - TITBLOCK.ANS: the title block of the section plots.
// Answer sets: RELOCT (T200 from ../surface/), HOLITH, LTLIST, NRLITH (the
// rock model R200 from the nearest samples), PLLITH (G101, grade label
// RKPLAN, from POLY.RKP), PANLTH (G102, RKSECT, from STOCK.SEC), TINLOOP
// (plan polygons of STOCK.TRI into TINLOOP.RKP), TINCUT (the three sections
// with topography, rock polygons and the stock's triangle cuts), HOLMRK,
// ARAMRK. CLPLITH needs none.
#pragma once

#include <vector>

#include "deposit.hpp"
#include "drilling.hpp"
#include "store/defs_layout.hpp"
#include "store/project.hpp"

namespace example {

inline constexpr int kPlanModelLabel = 1;
inline constexpr int kSectionModelLabel = 2;

// Writes the project file (from `p`, which holds the grid), the files and
// the answer sets into the working folder.
void write_rock_project(const Deposit& deposit, const Drilling& drilling, store::Project& p);

// The three east-west sections of SCOORD.ANS (include set 1), which the
// surface project profiles too.
std::vector<store::defs::SectionRec> section_records(const Deposit& deposit);

}  // namespace example
