#include "platform/gl3d/offscreen.hpp"

#include <GL/osmesa.h>

#include <stdexcept>
#include <string>

#include "platform/gl3d/renderer.hpp"

// Mesa 22 keeps the small buffer record of each offscreen context it made
// (some 200 bytes) past the context's end; the leak checker of sanitized
// builds is told so here, where every user of the offscreen target links.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }

namespace platform::gl3d {

Offscreen::Offscreen(int width, int height)
    : width_(width), height_(height),
      buffer_(static_cast<std::size_t>(width > 0 ? width : 0) * static_cast<std::size_t>(height > 0 ? height : 0) * 4) {
    if (width <= 0 || height <= 0)
        throw std::runtime_error("offscreen GL: bad size " + std::to_string(width) + " x " + std::to_string(height));
    context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context_) throw std::runtime_error("offscreen GL: Mesa gave no context");
    make_current();
}

Offscreen::~Offscreen() {
    if (!context_) return;
    // Unbound first, so Mesa lets go of the buffer it made for the context.
    if (OSMesaGetCurrentContext() == static_cast<OSMesaContext>(context_))
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
}

void Offscreen::make_current() {
    if (!OSMesaMakeCurrent(static_cast<OSMesaContext>(context_), buffer_.data(), GL_UNSIGNED_BYTE, width_, height_))
        throw std::runtime_error("offscreen GL: the context cannot be made current");
}

RgbImage Offscreen::picture() const { return read_frame(width_, height_); }

namespace {

class OffscreenView : public GlView {
public:
    OffscreenView(int width, int height) : out_(std::make_unique<Offscreen>(width, height)) {
        gl_.resize(width, height);
    }
    void resize(int width, int height) override {
        if (width == out_->width() && height == out_->height()) return;
        out_.reset();  // one context at a time
        out_ = std::make_unique<Offscreen>(width, height);
        gl_.resize(width, height);
    }
    RgbImage picture() override {
        out_->make_current();
        return out_->picture();
    }
    void viewpoint(Vec3 eye, Vec3 target, Vec3 up) override {
        out_->make_current();
        gl_.viewpoint(eye, target, up);
    }
    void clear_color(float r, float g, float b, float a) override { gl_.clear_color(r, g, b, a); }
    void light0(LightParam param, const std::array<float, 4>& value) override { gl_.light0(param, value); }
    void enable(GlCap cap) override { gl_.enable(cap); }
    void depth_func_lequal() override { gl_.depth_func_lequal(); }
    void draw(const Scene& scene, int mode) override { gl_.draw(scene, mode); }
    void swap() override { gl_.swap(); }

private:
    std::unique_ptr<Offscreen> out_;
    Renderer gl_;
};

}  // namespace

std::unique_ptr<GlView> make_offscreen_view(int width, int height) {
    return std::make_unique<OffscreenView>(width, height);
}

}  // namespace platform::gl3d
