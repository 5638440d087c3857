// The viewer's display files and the scene built from them.
//
// A display file is a sequential unformatted file whose first record holds
// its kind: 1 line segments, 2 drill holes (3DHole.DAT), 3 three-cornered
// facets, 4 one-sided and 5 two-sided four-cornered facets (5 is the
// rectangle file of the prism conversion). The counting pass sizes the
// scene before the window opens; the building pass turns file k into part
// k of the scene: tubes for segments and holes, facets for the rest, in
// one material per palette index used.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fortio/record_layout.hpp"
#include "platform/scene3d.hpp"

namespace orbvue {

inline constexpr int kMaxDisplayFiles = 105;
inline constexpr int kPaletteSize = 101;  // palette indices 0..100
inline constexpr float kHoleVersion = 1.001f;

// Data records, one layout each.
struct SegmentRec {  // kind 1
    static constexpr std::size_t kSize = 28;
    float x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    std::int32_t colour = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, SegmentRec>
void visit_fields(R& r, F&& f) {
    f(0, r.x1), f(4, r.y1), f(8, r.z1), f(12, r.x2), f(16, r.y2), f(20, r.z2), f(24, r.colour);
}

struct HoleSegmentRec {  // kind 2, item code 1
    static constexpr std::size_t kSize = 32;
    float x = 0, y = 0, z = 0, azimuth = 0, dip = 0, length = 0;
    std::int32_t colour = 0;
    float radius = 0;
};
template <class R, class F>
    requires fortio::layout::same_record<R, HoleSegmentRec>
void visit_fields(R& r, F&& f) {
    f(0, r.x), f(4, r.y), f(8, r.z), f(12, r.azimuth), f(16, r.dip), f(20, r.length), f(24, r.colour),
        f(28, r.radius);
}
inline constexpr std::size_t kHoleLabelBytes = 28;  // item code 2: four reals, 12 characters

struct TriangleRec {  // kind 3: the x values, then the y values, then the z values
    static constexpr std::size_t kSize = 36;
    std::array<float, 3> x{}, y{}, z{};
};
template <class R, class F>
    requires fortio::layout::same_record<R, TriangleRec>
void visit_fields(R& r, F&& f) {
    for (std::size_t i = 0; i < 3; ++i) f(4 * i, r.x[i]), f(12 + 4 * i, r.y[i]), f(24 + 4 * i, r.z[i]);
}

struct QuadRec {  // kind 4; kind 5 is store::Rect3D (corners, then the colour)
    static constexpr std::size_t kSize = 48;
    std::array<std::array<float, 3>, 4> corner{};
};
template <class R, class F>
    requires fortio::layout::same_record<R, QuadRec>
void visit_fields(R& r, F&& f) {
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t k = 0; k < 3; ++k) f(12 * c + 4 * k, r.corner[c][k]);
}

// What the viewer's answers give the two passes.
struct DisplaySet {
    std::vector<std::string> files;          // FILES(1..NFILES)
    std::array<std::int32_t, kMaxDisplayFiles + 1> fcolor{};  // FCOLOR(1..105); [0] unused
    float xoff = 0, yoff = 0, zoff = 0;      // added to every coordinate built
};

// Palette index -> 1 when used (counting), then its material number.
using UsedColours = std::array<std::int32_t, kPaletteSize>;

struct SceneCounts {
    std::int64_t vertices = 0;  // NVERT
    std::int64_t facets = 0;    // NFACET
    bool open_failed = false;   // a display file could not be opened
};

// The counting pass: counts, colours used, the open failure. Shows the box
// of a 3DHole.DAT of another version and stops the pass there. A colour
// index outside 0..100, more than 105 files and a file that ends before
// its kind are refused: a box, then the run stops.
SceneCounts COUNT3D(const DisplaySet& set, UsedColours& used);

// The scene's capacity for a count: int(1.1 x count).
std::size_t capacity_for(std::int64_t count);

// The building pass: sizes `scene`, defines the materials (each used
// index gets its number in `used`) and builds part k from file k. False
// when a file could not be opened (the pass stops there, without a box).
bool BUILD3D(const DisplaySet& set, UsedColours& used, const SceneCounts& counts, platform::Scene& scene);

// A closed tube of `sides` sides along local +y, from 0 to `length`.
void TUBE3D(platform::Scene& scene, float radius, float length, int sides);
// Azimuth (degrees clockwise from +y) and dip (degrees, down positive) of
// a segment from its first to its second point.
float AZMANG(float x1, float y1, float x2, float y2);
float DIPANG(float x1, float y1, float z1, float x2, float y2, float z2);

}  // namespace orbvue
