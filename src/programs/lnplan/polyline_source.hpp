// The polylines a plan draws: a digitized polyline file, a map of the
// sibling mapping product ("@folder@map"), a plain list of points, and, in
// a rock project, the outlines that triangle files leave on each level.
//
// The whole source is read into memory once, before anything of the old
// plot is touched, so that every failure leaves the old plot as it was:
//
//   const lnplan::PolylineSource src = lnplan::load_polyline_source(answers, store::project(), first, last);
//   for (std::size_t i = 0; i < src.lines.size(); ++i) ... src.lines.xs(i) ...
//   if (src.bad_header) ... the box that ends each plot's loop ...
//
// MAKEANRKP builds the rock-outline work file in the digitized format: the
// polylines of the input first (copy flag 1), their headers rewritten with
// one decimal, then for every triangle file switched on (SHOWOUTLINES 1)
// and every level the outlines cut at the level's middle, each headed by
// that middle twice (its elevation range), its rock code and its count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "programs/lnplan/lnplan_answers.hpp"
#include "store/polygon_file.hpp"
#include "store/project.hpp"

namespace fortio {
class TextFile;
}

namespace lnplan {

// Channels of the polyline input and of the point list or work file.
constexpr int kInputChannel = 3;
constexpr int kWorkChannel = 6;

// The middle of level `level`: origin + (level - 0.5) x bench, the product
// in 4-byte reals, the sum in 8-byte reals, the result a 4-byte real. The
// level loop and the outline cut take it from here alike, so an outline
// cut for a level matches that level exactly.
float level_middle(double origin_elev, float bench, std::int32_t level);

// The triangle files and the model an outline cut works on.
struct OutlineCut {
    std::array<std::int32_t, kTriangleFiles> SHOWOUTLINES{};
    std::array<std::string, kTriangleFiles> TRIFILE;
    std::int32_t first_level = 1, last_level = 1;
    double origin_east = 0, origin_north = 0, origin_elev = 0;
    float rotation = 0;
    float width = 0, height = 0;  // the model's plan extent: NCOL x XSIZE, NROW x YSIZE
    float bench = 0;              // ZSIZE
};

// The cut of a project for levels first..last, with the answers' triangle
// files.
OutlineCut outline_cut(const Answers& a, const store::Project& P, std::int32_t first_level,
                       std::int32_t last_level);

// Whether any triangle file is switched on.
bool any_outlines(const OutlineCut& cut);

// A copied header as the work file holds it: three values F10.1, the count
// I10. A value or count that would fill its field (or overflow it into
// asterisks) is written in full after one blank, so that free-form readers
// still see every value.
std::string copied_header(const store::PolygonHeader& h);

// Writes the work file on channel `output` (a new scratch file) and rewinds
// it. With copy flag 1 the polylines of the text channel `input` (`name` in
// messages) are copied first, up to the first header that cannot be read or
// the end of the file within a polyline (the polylines before it stay), and
// `input` is closed; any other flag leaves `input` untouched. Every
// triangle file switched on is tried before anything is written: one that
// cannot be opened ends the run with its box. A point that cannot be read
// ends the run with an error box naming the file and the line.
void MAKEANRKP(int input, std::string_view name, const OutlineCut& cut, int output, std::int32_t copy_flag);

// "POLY.CNT" (topography), "POLY.RKP" (rock), "POLY.PIT" (pit design) by
// project type; blank for any other type.
std::string default_polyline_file(std::int32_t project_type);

struct PolylineSource {
    std::string DIGFILE = std::string(512, ' ');  // the file drawn, the default put in for a blank answer
    store::PolylineSet lines;  // in the order of the input
    // After the last polyline the input holds a header that cannot be
    // read: each plot's polyline loop ends there with its box.
    bool bad_header = false;
};

// The polylines of the answers: DIGFILE (its default when blank) when
// PLOTDIG is 1, as a plain point list when XYLIST is 1 (first line skipped,
// points to the end or the first pair that cannot be read, one polyline
// with elevation 0 and code 0) or else through MAPCHOOSE; then, in a rock
// project with a triangle file switched on, the work file of MAKEANRKP for
// levels first..last in its place. Failures end the run with their error
// box: "ERROR opening digitized input file" (point list), "Error: Could
// not open " and the name (file or map), a point that cannot be read or
// lies beyond the range of plot coordinates, a triangle file that cannot
// be opened. No scratch file is left behind.
PolylineSource load_polyline_source(const Answers& a, const store::Project& P, std::int32_t first_level,
                                    std::int32_t last_level);

}  // namespace lnplan
