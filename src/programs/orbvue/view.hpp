// The viewer's view: an eye orbiting the origin, turned by an accumulated
// matrix, at a distance between two limits; and the drawing of one frame.
//
//   orbvue::View v = orbvue::make_view(viewx, viewy, viewdist, bkcolor);
//   orbvue::reset_turn(v, scene);              // after the scene is built
//   orbvue::turn(v, scene, 5.0f, 1);           // Up arrow
//   orbvue::farther(v);                        // Page Down
//   orbvue::DRAW3D(v, scene, mode, gl);
//
// The model never moves: a turn moves the eye and its up direction.
#pragma once

#include <cstdint>

#include "platform/scene3d.hpp"
#include "platform/view3d.hpp"

namespace orbvue {

struct View {
    platform::Mat4 TURN = platform::Mat4::identity();     // column vectors; its 3 x 3 block used
    platform::Mat4 BASEMAT = platform::Mat4::identity();  // the scene's transformation, kept
    float VIEWX = 0, VIEWY = 0;                           // fixed eye offsets
    float EYEDIST = 0, DMIN = 0, DMAX = 0, DSTEP = 0;
    std::int32_t BKCOLOR = 0;                             // background palette index
};

// The view at start from the answers. A background index outside 0..100
// is refused: a box, then the run stops.
View make_view(float viewx, float viewy, float viewdist, std::int32_t bkcolor);

// TURN back to the identity; BASEMAT taken from the built scene.
void reset_turn(View& v, const platform::Scene& scene);

// TURN = TURN x R(axis, degrees), worked in the scene's current
// transformation, which is then set back to BASEMAT. Axis 1 (x) or 2 (y).
void turn(View& v, platform::Scene& scene, float degrees, int axis);

// The eye distance one step nearer or farther, stopping at the limits.
void nearer(View& v);
void farther(View& v);

// The eye TURN (VIEWX, VIEWY, EYEDIST) and the up direction, TURN's second
// column.
platform::Vec3 eye_of(const View& v);
platform::Vec3 up_of(const View& v);

// One frame: viewpoint, the background of the screen palette's BKCOLOR
// divided by 256, light 0, the depth test, the shown parts in `mode`
// (2 unlit, 3 shaded), the buffer swap.
void DRAW3D(const View& v, const platform::Scene& scene, int mode, platform::View3D& gl);

}  // namespace orbvue
