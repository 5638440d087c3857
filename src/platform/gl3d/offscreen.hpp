// An offscreen GL context of the software Mesa: RGBA with a 24-bit depth
// buffer, in memory, no display needed. Only in strativa_gl3d_offscreen.
//
//   platform::gl3d::Offscreen out(800, 600);   // current from here on
//   ... draw ...;  platform::RgbImage img = out.picture();
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image_files.hpp"
#include "platform/view3d.hpp"

namespace platform::gl3d {

class Offscreen {
public:
    // Throws std::runtime_error when Mesa gives no context.
    Offscreen(int width, int height);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Makes this the current context of the calling thread.
    void make_current();
    // The drawn frame, top row first.
    RgbImage picture() const;

private:
    void* context_ = nullptr;
    int width_, height_;
    std::vector<std::uint8_t> buffer_;  // RGBA
};

// The layer drawn into an Offscreen buffer of the given size (a new buffer
// when resized): what the headless runs of the viewer draw on.
std::unique_ptr<GlView> make_offscreen_view(int width, int height);

}  // namespace platform::gl3d
