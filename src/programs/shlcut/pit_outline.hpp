// The outline that a pit (or waste dump) design cuts along a section line.
//
// The design is a set of contour polylines, each at one elevation. Every
// point is turned into section coordinates: with L the length of the line
// from P1 to P2 (8-byte, kept as 4-byte), c and s its direction cosines,
//   a = dE c + dN s   the distance along the line from P1,
//   b = dN c - dE s   the offset across it, positive to the left,
// dE and dN the 4-byte differences from P1, a and b in 4-byte arithmetic.
// A segment whose ends lie on both sides of the line (or on it) crosses
// it: one crossing at the interpolated distance, or two 0.01 above the
// contour when the segment runs along the line (offsets within 0.001).
// No segment closes a polyline.
//
// The crossings, ordered along the line, are trimmed to [0, L] (ends
// interpolated linearly in distance), points at one distance are reduced
// to the last of them, and with a face angle every point becomes the two
// ends of a bench face rising or falling with the profile: from its toe
// (ITOES 1) or through its middle. The outline is drawn as one line, or
// merged with the surface profile by PLOTMESH: the lower envelope for a
// pit, only the outline runs above the surface for a dump, those that
// leave it by more than 0.7 bench heights (BENCHHT x VEXAG in plot units).
//
//   store::PolylineSet contours;
//   shlcut::load_contours(7, contfile, contours);      // once per run
//   shlcut::PitOutline outline;
//   for (each section) { ...; int err = outline.TPOSEC(pl, 3, contours, answers, where, topo); }
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "plot/plot.hpp"
#include "sections/profile_merge.hpp"
#include "store/polygon_file.hpp"

namespace shlcut {

inline constexpr std::string_view kNoCrossings = "WARNING: No topo intersection points found";
inline constexpr std::string_view kNoneWithin = "WARNING: No intersections found within section limits";
inline constexpr std::string_view kNoDirections = "ERROR: Cannot resolve face angle directions ";

// The answers of the outline.
struct OutlineAnswers {
    float FACEANG = 0;             // face angle in degrees; 0 no faces
    float BENCHHT = 0;             // bench height
    std::int32_t IDUMP = 0;        // not 0: a waste dump
    std::int32_t ITOES = 0;        // 1: the contours are bench toes, else mid-bench
    std::int32_t IMRGSURF = -1;    // negative: drawn alone, else merged with the surface profile
};

// The section and the run, as the caller has them.
struct OutlineSection {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // P1 and P2, world east and north
    float base = 0;                          // foot band height: the plot height of ZBOT
    int sections = 1;                        // sections chosen in the run
    bool interactive = false;                // status texts and the abort check
};

// The section line as the crossings see it: its length L (8-byte, kept
// as 4-byte) and its direction cosines c and s; L is 0 for a line of no
// length, whose c and s then mean nothing.
struct SectionAxes {
    float L = 0, c = 0, s = 0;
};
SectionAxes section_axes(const OutlineSection& s);

// Appends the crossings of the polyline (e, n), a contour at elevation z,
// with the section line: distances along it to `d`, elevations to `zc`.
void polyline_crossings(std::span<const double> e, std::span<const double> n, float z, const OutlineSection& s,
                        const SectionAxes& ax, std::vector<float>& d, std::vector<float>& zc);

// Reads the contours from the file open on `iunit` (a polyline file or a
// map's scratch copy) and closes the channel. A header that does not read
// ends the list there; a point that does not read, or the file ending
// within a polyline, shows "ERROR: Cannot read contour file " with `name`
// and the line, and ends the run before anything more is drawn.
void load_contours(int iunit, std::string_view name, store::PolylineSet& contours);

// The directions of the faces of the profile elevations z: 1 where the
// profile rises into a point, 0 where it falls, the opposite of the one
// before at an equal elevation; the first point's from the last point of
// another elevation and the parity of the points at its own before that.
// False when every point has the first one's elevation.
bool face_directions(std::span<const float> z, std::span<std::int16_t> updown);

// TPOSEC's tables, kept for the whole run.
class PitOutline {
public:
    // Draws the outline of the section into the plot on channel `iunit`,
    // at the elevations pl.section holds (ZBOT, ZTOP, VEXAG). Returns the
    // profile error flag: 1 after a warning (shown in the error box only
    // when the run has at most one section), nothing drawn; else 0. A
    // confirmed abort ends the run.
    int TPOSEC(plot::Plot& pl, int iunit, const store::PolylineSet& contours, const OutlineAnswers& a,
               const OutlineSection& s, sections::ProfileView surface);

private:
    int report(std::string_view message, const OutlineSection& s) const;
    std::vector<float> XE, YE;          // crossings, then the cleaned profile, then the points to merge
    std::vector<std::int32_t> IA;       // the crossings' order along the line
    std::vector<double> X, Y;           // the profile
    std::vector<std::int16_t> UPDOWN;
};

}  // namespace shlcut
