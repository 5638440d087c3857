/*
 * Keeps the viewer's eye and draws a frame from it. make_view() sets the distance and its limits,
 * and reset_turn() must follow the building of the scene. After that turn(), nearer() and
 * farther() leave only the View changed, and DRAW3D() works out the eye and up direction afresh
 * for each frame.
 */
#include "programs/orbvue/view.hpp"

#include <algorithm>
#include <string>

#include "frame/userfiles.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/orbvue/display.hpp"

namespace orbvue {

View make_view(float viewx, float viewy, float viewdist, std::int32_t bkcolor) {
    // DRAW3D uses the index on the palette without a further test.
    if (bkcolor < 0 || bkcolor >= kPaletteSize) {
        const std::string text =
            "ERROR: Background colour index " + std::to_string(bkcolor) + " outside 0 to 100";
        platform::kit().message_box(platform::Buttons::OK, platform::Icon::Exclamation, platform::kOK, text,
                                    "ERROR");
        platform::stop_run(text);
    }
    View v;
    v.VIEWX = viewx;
    v.VIEWY = viewy;
    v.EYEDIST = viewdist;
    // A distance of 100 gives limits 200 and 20 and a step of 9.
    v.DMAX = viewdist + viewdist;
    v.DMIN = viewdist * 0.2f;
    v.DSTEP = (v.DMAX - v.DMIN) * 0.05f;
    v.BKCOLOR = bkcolor;
    return v;
}

void reset_turn(View& v, const platform::Scene& scene) {
    v.TURN = platform::Mat4::identity();
    v.BASEMAT = scene.transform();
}

void turn(View& v, platform::Scene& scene, float degrees, int axis) {
    // The scene serves as a workbench for the matrix product. BASEMAT must go back at the end, or
    // the model itself would turn as well.
    scene.set_transform(v.TURN);
    scene.rotate(degrees, axis);
    v.TURN = scene.transform();
    scene.set_transform(v.BASEMAT);
}

// With the limit at 20 and a step of 9, a distance of 28 becomes 20, not 19.
void nearer(View& v) { v.EYEDIST = std::max(v.EYEDIST - v.DSTEP, v.DMIN); }
void farther(View& v) { v.EYEDIST = std::min(v.EYEDIST + v.DSTEP, v.DMAX); }

platform::Vec3 eye_of(const View& v) {
    const auto& t = v.TURN.m;
    float e[3];
    for (int i = 0; i < 3; ++i) e[i] = t[i][0] * v.VIEWX + t[i][1] * v.VIEWY + t[i][2] * v.EYEDIST;
    return {e[0], e[1], e[2]};
}

platform::Vec3 up_of(const View& v) { return {v.TURN.m[0][1], v.TURN.m[1][1], v.TURN.m[2][1]}; }

void DRAW3D(const View& v, const platform::Scene& scene, int mode, platform::View3D& gl) {
    gl.viewpoint(eye_of(v), {0.0f, 0.0f, 0.0f}, up_of(v));
    const frame::PaletteColour& bk = frame::screen_palette().colours[static_cast<std::size_t>(v.BKCOLOR)];
    gl.clear_color(static_cast<float>(bk.red) / 256.0f, static_cast<float>(bk.green) / 256.0f,
                   static_cast<float>(bk.blue) / 256.0f, 1.0f);
    gl.light0(platform::LightParam::Position, {1.0f, 1.0f, 1.0f, 0.0f});
    gl.light0(platform::LightParam::Diffuse, {1.0f, 1.0f, 1.0f, 1.0f});
    gl.light0(platform::LightParam::Ambient, {1.0f, 1.0f, 1.0f, 1.0f});
    gl.enable(platform::GlCap::Lighting);
    gl.enable(platform::GlCap::Light0);
    // Less-or-equal lets a later surface at the same depth replace an earlier one.
    gl.depth_func_lequal();
    gl.enable(platform::GlCap::DepthTest);
    gl.draw(scene, mode);
    gl.swap();
}

}  // namespace orbvue
