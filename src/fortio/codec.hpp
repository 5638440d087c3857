// Little-endian field codecs over record buffers.
//
// Stored records are packed byte arrays written by the original 32-bit
// programs: integers and reals sit at arbitrary (often unaligned) offsets.
// Fields are always moved through these functions, never by overlaying a
// struct on a buffer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace fortio {

static_assert(std::endian::native == std::endian::little, "stored files are little-endian");

using Bytes = std::span<std::byte>;
using CBytes = std::span<const std::byte>;

template <class T>
inline T get(CBytes rec, std::size_t off) {
    T v;
    std::memcpy(&v, rec.data() + off, sizeof(T));
    return v;
}
template <class T>
inline void put(Bytes rec, std::size_t off, T v) {
    std::memcpy(rec.data() + off, &v, sizeof(T));
}

inline std::int32_t get_i32(CBytes r, std::size_t off) { return get<std::int32_t>(r, off); }
inline std::int16_t get_i16(CBytes r, std::size_t off) { return get<std::int16_t>(r, off); }
inline float get_f32(CBytes r, std::size_t off) { return get<float>(r, off); }
inline double get_f64(CBytes r, std::size_t off) { return get<double>(r, off); }
inline void put_i32(Bytes r, std::size_t off, std::int32_t v) { put(r, off, v); }
inline void put_i16(Bytes r, std::size_t off, std::int16_t v) { put(r, off, v); }
inline void put_f32(Bytes r, std::size_t off, float v) { put(r, off, v); }
inline void put_f64(Bytes r, std::size_t off, double v) { put(r, off, v); }

// Text field of `len` bytes at `off`, returned whole (blanks kept).
inline std::string get_text(CBytes r, std::size_t off, std::size_t len) {
    return std::string(reinterpret_cast<const char*>(r.data() + off), len);
}
// Stores `s` blank-padded (or cut) to `len` bytes.
inline void put_text(Bytes r, std::size_t off, std::size_t len, std::string_view s) {
    for (std::size_t i = 0; i < len; ++i)
        r[off + i] = std::byte(static_cast<unsigned char>(i < s.size() ? s[i] : ' '));
}

}  // namespace fortio
