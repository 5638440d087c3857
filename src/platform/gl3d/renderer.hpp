// The kit's three-dimensional layer drawn with OpenGL 1.x fixed function,
// into whatever GL context is current: an Offscreen buffer (offscreen.hpp,
// in strativa_gl3d_offscreen) or the window backend's GL view (strativa_gl3d).
//
//   platform::gl3d::Offscreen out(800, 600);          // context made current
//   platform::gl3d::Renderer gl;                      // swap = glFinish
//   gl.resize(800, 600);
//   orbvue::DRAW3D(view, scene, mode, gl);            // the View3D calls
//   platform::gl3d::save_frame("VIEW.PNG", 800, 600, error);
//
// The first frame of a scene builds one vertex array (position and facet
// normal per corner), in ranges per part and material; later frames only
// draw those ranges, the hidden parts skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/image_files.hpp"
#include "platform/scene3d.hpp"
#include "platform/view3d.hpp"

namespace platform::gl3d {

// The corner array in the scene store's large blocks (huge pages where
// the system gives them), as the scene's own arrays.
template <class T>
struct LargeBlocks {
    using value_type = T;
    LargeBlocks() = default;
    template <class U>
    LargeBlocks(const LargeBlocks<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(SceneAllocator<std::int32_t>::allocate_bytes(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { SceneAllocator<std::int32_t>::release_bytes(p, n * sizeof(T)); }
    // Default-initialised when sized: every element is written after.
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    friend bool operator==(const LargeBlocks&, const LargeBlocks&) { return true; }
};

class Renderer : public View3D {
public:
    // Offscreen: the frame is finished with glFinish.
    Renderer();
    // A window: `swap` shows the back buffer.
    explicit Renderer(std::function<void()> swap) : swap_(std::move(swap)) {}

    // The drawing area in pixels; the viewport follows it.
    void resize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    int width() const { return width_; }
    int height() const { return height_; }

    void viewpoint(Vec3 eye, Vec3 target, Vec3 up) override;
    void clear_color(float r, float g, float b, float a) override;
    void light0(LightParam param, const std::array<float, 4>& value) override;
    void enable(GlCap cap) override;
    void depth_func_lequal() override;
    void draw(const Scene& scene, int mode) override;
    void swap() override { swap_(); }

    // Times the arrays were built (once per scene).
    int builds() const { return builds_; }

private:
    struct Corner {
        float x, y, z;
        std::int16_t nx, ny, nz, pad;  // unit facet normal x 32767
    };
    struct Range {
        std::int32_t part, material;
        std::int32_t first_tri, tri_corners;    // GL_TRIANGLES
        std::int32_t first_quad, quad_corners;  // GL_QUADS
    };
    void build(const Scene& scene);

    std::function<void()> swap_;
    int width_ = 0, height_ = 0;
    Vec3 eye_{0, 0, 1}, target_{}, up_{0, 1, 0};
    // The arrays of the scene they were built for.
    const Scene* built_for_ = nullptr;
    int built_vertices_ = -1, built_facets_ = -1;
    std::vector<Corner, LargeBlocks<Corner>> corners_;
    std::vector<Range> ranges_;
    Vec3 centre_{};
    float radius_ = 0;  // bounding sphere of the scene
    int builds_ = 0;
};

// The frame drawn in the current context, width x height from its lower
// left corner, as rows top first (read with pack alignment 1, rows flipped).
RgbImage read_frame(int width, int height);
// read_frame saved under `name` by its ending (platform::save_picture).
bool save_frame(const std::string& name, int width, int height, std::string& error);

}  // namespace platform::gl3d
