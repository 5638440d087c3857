/*
 * Turns packed RGB rows into PNG, BMP or PCX files, and reads PNG back into the same layout. The
 * PNG side goes through libpng's png_image interface; the BMP and PCX writers fill a header by
 * hand and then send one row at a time through stdio, stopping at the first short write.
 * save_picture sits above the writers: it picks one by the name's ending, points it at a temporary
 * file and renames that file once the writer reports success. Failures come back as false with a
 * message starting with the path.
 */
#include "platform/image_files.hpp"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool write_png(const std::string& path, int width, int height, const std::uint8_t* rgb, std::string& error) {
    png_image pi;
    // libpng expects the structure zeroed and its version set before the first call on it.
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(width);
    pi.height = static_cast<png_uint_32>(height);
    pi.format = PNG_FORMAT_RGB;
    // The row stride of 0 stands for packed rows without gaps.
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
    // The format must be set between the two read calls: it makes libpng convert to 3-byte RGB,
    // and PNG_IMAGE_SIZE below depends on it.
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
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t data = row * static_cast<std::uint32_t>(height);
    std::uint8_t head[54] = {'B', 'M'};
    // Stores the low byte first by shifting, so the result does not depend on the machine's byte
    // order.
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
    // Stored in pixels per metre: 72 / 0.0254 = 2834.6.
    put32(38, 2835);  // 72 dots per inch
    put32(42, 2835);
    bool ok = std::fwrite(head, 1, sizeof head, f.get()) == sizeof head;
    // Zeroed once; the loop writes only the first width * 3 bytes, so the padding stays zero.
    std::vector<std::uint8_t> line(row, 0);
    // Rows go out bottom first to match the positive height, and each pixel as blue, green, red.
    for (int y = height - 1; ok && y >= 0; --y) {
        const std::uint8_t* src = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            line[static_cast<std::size_t>(x) * 3] = src[x * 3 + 2];
            line[static_cast<std::size_t>(x) * 3 + 1] = src[x * 3 + 1];
            line[static_cast<std::size_t>(x) * 3 + 2] = src[x * 3];
        }
        ok = std::fwrite(line.data(), 1, row, f.get()) == row;
    }
    // fwrite may only have filled the stdio buffer, so a full disk can first show here or in the
    // close below.
    if (ok) ok = std::fflush(f.get()) == 0;
    if (!ok) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // release() hands the file over, so that Closer does not close it a second time.
    if (std::fclose(f.release()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool write_pcx(const std::string& path, int width, int height, const std::uint8_t* rgb, std::string& error) {
    // The header stores each side minus one, so a side of 0 would be written as 65535.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        error = path + ": a PCX picture holds 1 to 65535 pixels a side";
        return false;
    }
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const std::size_t line = static_cast<std::size_t>(width + (width & 1));  // bytes per plane row, even
    std::uint8_t head[128] = {0x0A, 5, 1, 8};
    auto put16 = [&](int at, unsigned v) {
        head[at] = static_cast<std::uint8_t>(v);
        head[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put16(8, static_cast<unsigned>(width - 1));
    put16(10, static_cast<unsigned>(height - 1));
    put16(12, 72);
    put16(14, 72);
    head[65] = 3;
    put16(66, static_cast<unsigned>(line));
    put16(68, 1);  // colour
    bool ok = std::fwrite(head, 1, sizeof head, f.get()) == sizeof head;
    std::vector<std::uint8_t> plane(line, 0), out;
    // In the worst case every byte needs a count byte before it, which doubles three plane rows.
    out.reserve(2 * line * 3);
    for (int y = 0; ok && y < height; ++y) {
        out.clear();
        const std::uint8_t* src = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (int c = 0; c < 3; ++c) {
            // For an odd width the last byte of the plane is not written here and stays zero.
            for (int x = 0; x < width; ++x) plane[static_cast<std::size_t>(x)] = src[x * 3 + c];
            // Runs of up to 63 equal bytes as a count byte (0xC0 + n) and the
            // value; a single byte below 0xC0 as itself.
            for (std::size_t x = 0; x < line;) {
                std::size_t n = 1;
                while (x + n < line && n < 63 && plane[x + n] == plane[x]) ++n;
                // A lone value from 0xC0 up would read as a count, so it is sent as a run of one:
                // 0xC5 becomes 0xC1 0xC5. Seventy bytes of 0x20 become 0xFF 0x20 0xC7 0x20.
                if (n > 1 || plane[x] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | n));
                out.push_back(plane[x]);
                x += n;
            }
        }
        ok = std::fwrite(out.data(), 1, out.size(), f.get()) == out.size();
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

bool save_picture(const std::string& name, const RgbImage& img, std::string& error) {
    std::string end = name.size() >= 4 ? name.substr(name.size() - 4) : name;
    for (char& ch : end) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The temporary file lies in the target's directory, so the rename stays on one file system.
    std::string temp = name + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = name + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file for its owner alone. The umask can only be read by setting it, so
    // it is set and put back; a mask of 022 then gives mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    std::string why;
    bool ok = end == ".BMP"   ? write_bmp(temp, img.width, img.height, img.rgb.data(), why)
              : end == ".PCX" ? write_pcx(temp, img.width, img.height, img.rgb.data(), why)
                              : write_png(temp, img.width, img.height, img.rgb.data(), why);
    if (ok && ::rename(temp.c_str(), name.c_str()) != 0) {
        ok = false;
        why = temp + ": " + std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        // The writers name the file they wrote: name the picture instead.
        if (why.compare(0, temp.size() + 2, temp + ": ") == 0) why.erase(0, temp.size() + 2);
        error = name + ": " + why;
        return false;
    }
    return true;
}

}  // namespace platform
