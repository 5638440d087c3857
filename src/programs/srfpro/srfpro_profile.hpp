// The profiles of SRFPRO's surfaces along a section line, the hiding of
// segments that lie on an earlier surface, and the section's frame.
//
// Plot coordinates: x is the distance from the section's first end point;
// an elevation z lies at y = (z - ZBOT) x VEXAG + 8h + b, h the text height
// and b = 2 x TOL the plan strip below the window.
//
//   ProfileSampler sampler;
//   HeightTable heights;
//   SurfaceProfile prof;
//   if (sampler.PTOPO_SRFPRO(line, P, base, window, 11, s, IRAWSEAM, interactive, prof,
//                            heights.clear(s)) != 0) ... end the run
//   heights.hide(s, prof, ITOPO, OVERTOL, use);
//   sections::TPOUT(plot, prof.TPX, prof.TPTMP, use, prof.NTP, 3);
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "plot/plot.hpp"
#include "programs/srfpro/srfpro_answers.hpp"
#include "sections/topo_profile.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace srfpro {

// A labelled grid as DBNAME names it.
struct GridId {
    int type = 0, digit = 0, label = 0, number = 0;
};

// The grid of surface s: T200 for 0; in a pit-design project (type 6) the
// pit surface T2nn; else the raw (Snnnn, IRAWSEAM 1) or adjusted (Annnn)
// grid of seam s.
GridId surface_grid(int s, std::int32_t project_type, std::int32_t irawseam);

// The title of a section plot: "CROSS-SECTION", in a surface project the
// kind of seam grids drawn.
std::string_view section_title(std::int32_t project_type, std::int32_t irawseam);

// A section line in world coordinates.
struct SectionEnds {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One surface's profile: the points in sampling order, each with its
// distance, plot height and the number (0 .. 10240) of its sample.
struct SurfaceProfile {
    std::vector<float> TPX, TPTMP;
    std::vector<int> sample;
    int NTP = 0;
};

// Samples one surface at 10,241 points of the section line clipped to the
// box of cell centres. The grid is read once a surface, only the rows the
// clipped line spans. `by_sample` (10,241 entries, all "no sample" on
// entry) gets the plot height of every sample that has one. Returns 1 when
// the grid failed its check, a row could not be read or the user aborted
// (interactive runs ask at every sample), else 0.
class ProfileSampler {
public:
    int PTOPO_SRFPRO(SectionEnds line, const store::Project& p, float base, const plot::SectionSettings& window,
                     int unit, int s, std::int32_t irawseam, bool interactive, SurfaceProfile& out,
                     std::span<float> by_sample);
    // Grid rows read by the last call.
    int rows_read() const { return rows_read_; }

private:
    store::SurfaceGrid grid_;
    int rows_read_ = 0;
};

// The plot heights of the surfaces of one section by sample number, each
// with a mark for "no sample there".
class HeightTable {
public:
    HeightTable();
    // Surface s before it is sampled: no sample anywhere.
    std::span<float> clear(int s);
    std::span<const float> surface(int s) const;
    // The segment flags of surface s's profile: segment l (points l and
    // l + 1) is hidden when an earlier selected surface has samples at both
    // of its sample numbers and lies strictly within `tol` of it there.
    void hide(int s, const SurfaceProfile& prof, const std::array<std::int32_t, kSurfaces>& ITOPO, float tol,
              std::vector<char>& use) const;

private:
    std::vector<float> heights_;  // kSurfaces x kTopoPoints
};

// The frame of a section plot: window, plan strip with the dashed section
// line, title, "PLAN VIEW", "SECTION LINE", end-point coordinates (rounded
// in place to one decimal) and the world grid of the strip.
void PLTB_SRFPRO(plot::Plot& p, SectionEnds& line, float h, float b, const Answers& a, int iunit,
                 std::int32_t project_type);

}  // namespace srfpro
