// What a frame of the kit's three-dimensional layer is drawn through: the
// layer's viewpoint and its drawing of the shown parts, and the few OpenGL
// calls the viewer makes itself around them. No GL here: the renderer
// (platform/gl3d/) implements it over OpenGL, once against the offscreen
// Mesa and once against the window toolkit's GL, and tests may record it.
//
//   gl.viewpoint(eye, {0, 0, 0}, up);
//   gl.clear_color(r, g, b, 1.0f);
//   gl.light0(platform::LightParam::Position, {1, 1, 1, 0});  ...
//   gl.enable(platform::GlCap::Lighting);
//   gl.depth_func_lequal();  gl.enable(platform::GlCap::DepthTest);
//   gl.draw(scene, 2);  gl.swap();
#pragma once

#include <array>
#include <string>

#include "platform/image_files.hpp"
#include "platform/scene3d.hpp"

namespace platform {

enum class GlCap { Lighting, Light0, DepthTest };
enum class LightParam { Position, Diffuse, Ambient };

// Drawing modes of the layer: filled facets in their material colours,
// depth-tested, back faces (clockwise seen) culled, flat; lit in mode 3.
inline constexpr int kDrawUnlit = 2;
inline constexpr int kDrawShaded = 3;

class View3D {
public:
    virtual ~View3D() = default;
    // The eye, the point looked at and the up direction (normalised here).
    virtual void viewpoint(Vec3 eye, Vec3 target, Vec3 up) = 0;
    // glClearColor, glLightfv on light 0, glEnable, glDepthFunc(GL_LEQUAL).
    virtual void clear_color(float r, float g, float b, float a) = 0;
    virtual void light0(LightParam param, const std::array<float, 4>& value) = 0;
    virtual void enable(GlCap cap) = 0;
    virtual void depth_func_lequal() = 0;
    // Clears the frame and draws every shown part of `scene` in `mode`
    // with the layer's own view, projection and, in mode 3, light.
    virtual void draw(const Scene& scene, int mode) = 0;
    // Shows the finished frame.
    virtual void swap() = 0;
};

// A surface the layer draws on: the window's graphics pane (the window
// backend's GL view, platform/window/gl/) or a buffer in memory
// (platform/gl3d/offscreen.hpp).
class GlView : public View3D {
public:
    // The surface's size in pixels; a window's GL view follows its pane.
    virtual void resize(int width, int height) = 0;
    // The last frame shown, top row first.
    virtual RgbImage picture() = 0;
    // picture() saved by the name's ending (platform::save_picture).
    bool save(const std::string& name, std::string& error) { return save_picture(name, picture(), error); }
};

}  // namespace platform
