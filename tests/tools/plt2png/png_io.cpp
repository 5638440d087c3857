/*
 * Stores and loads RGB pictures through libpng's simplified interface, passing the bytes of an
 * Image directly; both functions report failure as false, with the path and libpng's message in
 * error.
 */
#include <png.h>

#include <cstring>

#include "render.hpp"

namespace plt2png {

bool write_png(const std::string& path, const Image& img, std::string& error) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(img.width);
    pi.height = static_cast<png_uint_32>(img.height);
    pi.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&pi, path.c_str(), 0, img.rgb.data(), 0, nullptr)) {
        error = path + ": " + pi.message;
        return false;
    }
    return true;
}

bool read_png(const std::string& path, Image& img, std::string& error) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) {
        error = path + ": " + pi.message;
        return false;
    }
    // The format has to be set before PNG_IMAGE_SIZE is used, which takes three bytes per pixel
    // from it: 10 by 4 pixels need 120.
    pi.format = PNG_FORMAT_RGB;
    img.width = static_cast<int>(pi.width);
    img.height = static_cast<int>(pi.height);
    img.rgb.assign(PNG_IMAGE_SIZE(pi), 0);
    if (!png_image_finish_read(&pi, nullptr, img.rgb.data(), 0, nullptr)) {
        error = path + ": " + pi.message;
        png_image_free(&pi);
        return false;
    }
    return true;
}

}  // namespace plt2png
