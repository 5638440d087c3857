#include "platform/image_files.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform {

bool write_png(const std::string& path, int width, int height, const std::uint8_t* rgb, std::string& error) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(width);
    pi.height = static_cast<png_uint_32>(height);
    pi.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&pi, path.c_str(), 0, rgb, 0, nullptr)) {
        error = path + ": " + pi.message;
        return false;
    }
    return true;
}

bool read_png(const std::string& path, RgbImage& img, std::string& error) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) {
        error = path + ": " + pi.message;
        return false;
    }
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

bool write_bmp(const std::string& path, int width, int height, const std::uint8_t* rgb, std::string& error) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t data = row * static_cast<std::uint32_t>(height);
    std::uint8_t head[54] = {'B', 'M'};
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(2, 54 + data);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));  // positive: bottom row first
    head[26] = 1;
    head[28] = 24;
    put32(34, data);
    put32(38, 2835);  // 72 dots per inch
    put32(42, 2835);
    bool ok = std::fwrite(head, 1, sizeof head, f.get()) == sizeof head;
    std::vector<std::uint8_t> line(row, 0);
    for (int y = height - 1; ok && y >= 0; --y) {
        const std::uint8_t* src = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            line[static_cast<std::size_t>(x) * 3] = src[x * 3 + 2];
            line[static_cast<std::size_t>(x) * 3 + 1] = src[x * 3 + 1];
            line[static_cast<std::size_t>(x) * 3 + 2] = src[x * 3];
        }
        ok = std::fwrite(line.data(), 1, row, f.get()) == row;
    }
    if (ok) ok = std::fflush(f.get()) == 0;
    if (!ok) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (std::fclose(f.release()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace platform
