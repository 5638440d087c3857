// Pictures as files: PNG (libpng), BMP (24-bit, uncompressed) and PCX, from
// and to rows of 3-byte RGB pixels, top row first.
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
// PCX version 5: 8 bits, three colour planes, each plane's row run-length
// coded on its own (rows padded to an even byte count).
bool write_pcx(const std::string& path, int width, int height, const std::uint8_t* rgb, std::string& error);

// A picture saved by the last four characters of its name, in any case:
// ".BMP" a bitmap, ".PCX" a PCX file, anything else PNG. Written under a
// temporary name beside it and renamed into place, so a failure (the
// message names `name`) leaves no partial file under the name.
bool save_picture(const std::string& name, const RgbImage& img, std::string& error);

}  // namespace platform
