// The seam deposit of the example family: a small coal field beside the
// porphyry, a layered deposit of three coal seams with partings, in its own
// seam project (project type 2, seam mode 1) in the folder seam/.
//
// The field (grid frame, metres; 40 x 40 cells of 25 m and 12 levels of 5 m,
// the small field its south-west quarter, 20 x 20 cells): a gently rolling
// topography near 57 m above the model base, and below it seven layers, the
// seam hierarchy from the top: overburden (code 10), seam A (20), parting 1
// (30), seam B (40), parting 2 (50), seam C (60) and the floor (70) down to
// the base. The layers dip to the east (the overburden thickens from 6 to 26
// m across the full field) and swell and thin smoothly; the coal's quality
// is its calorific value CV (MJ/kg), a smooth field per seam.
//
// Files (the truth is what the seam modeller hands over):
// - T200, SEAMDEF.ANS and the adjusted seam tops A0002 .. A0007 (the top of
//   the overburden is the topography); TRUESEAM.CSV ("COL,ROW,T2,...,T7":
//   world elevations of the seam tops 2 to 7 at the cell centres).
// - The quality grids of label 2 (CV) of every layer (-999.99 in the rock
//   layers) and the money grids of label 1 (MONEY: dollars per block, one
//   cell by one level, of the layer's material: coal at 3 $ per MJ/kg and
//   tonne less 45 $/t, 1.4 t/m3; rock at -2.5 $/t, 2.3 t/m3; a stretch of
//   the layer is worth its part of a level), with APXSC01.PRM, the money
//   model's own range.
// - The drill holes: vertical holes on a jittered 100 m pattern through all
//   seams; SEAMHOLES.CSV lists each hole's collar and the elevations of the
//   seam tops it met, and NBRGDS0020.TMP .. NBRGDS0070.TMP hold the tops as
//   surface points (local x, y, height above the base), for NBRGD and DELGRD.
// Runs: NBRGD (the presort of seam B's top), DELGRD (every seam top from the
// holes: the grids S0020 .. S0070), FLOATLIM (CONE.ANS: the floating cone
// on the money model, slopes by azimuth, into pit 1), SHLTON (KVR.ANS,
// SHLTON.ANS: the coal and rock of every layer between the topography and
// pit 1, by CV cut-off).
#pragma once

namespace example {

inline constexpr const char* kSeamFolder = "seam";

// Cells of the field, its layers and their codes.
struct SeamField {
    int ncol = 40, nrow = 40, nlev = 12;
    double cell = 25, level = 5;
    double origin_east = 12000, origin_north = 20000, origin_elev = 900;
};
inline constexpr int kLayers = 7;
inline constexpr int kLayerCode[kLayers] = {10, 20, 30, 40, 50, 60, 70};
inline constexpr bool kCoal[kLayers] = {false, true, false, true, false, true, false};
inline constexpr float kCoalDensity = 1.4f, kWasteDensity = 2.3f;
inline constexpr float kCvCutoffs[2] = {22.0f, 25.0f};  // MJ/kg

SeamField seam_field(bool small);

// Writes the project file, the files and the answer sets into the working
// folder; returns the number of drill holes.
int write_seam_project(bool small);

}  // namespace example
