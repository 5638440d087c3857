// Pictures as files: PNG (libpng) and BMP (24-bit, uncompressed), from and
// to rows of 3-byte RGB pixels, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // row-major, 3 bytes per pixel
};

// False with a message naming the file when it cannot be written or read.
bool write_png(const std::string& path, int width, int height, const std::uint8_t* rgb, std::string& error);
bool read_png(const std::string& path, RgbImage& img, std::string& error);
bool write_bmp(const std::string& path, int width, int height, const std::uint8_t* rgb, std::string& error);

}  // namespace platform
