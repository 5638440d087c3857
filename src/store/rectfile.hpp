// The three-dimensional rectangle file (3DRECT.DAT): a sequential
// unformatted file whose first record holds the file kind 5, then one
// 52-byte record per rectangle (four corners of x, y, z as 4-byte reals,
// then the pen). No count and no end record: the end of the file ends the
// list. The prism conversion writes it; the 3-D viewer reads it as its
// display file of kind 5.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"

namespace store {

inline constexpr std::int32_t kRectFileKind = 5;

struct Rect3D {
    static constexpr std::size_t kSize = 52;
    // Corners once around the rectangle: 1 and 3, 2 and 4 are opposite.
    std::array<std::array<float, 3>, 4> corner{};
    std::int32_t pen = 0;
};

template <class R, class F>
    requires fortio::layout::same_record<R, Rect3D>
void visit_fields(R& r, F&& f) {
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t k = 0; k < 3; ++k) f(12 * c + 4 * k, r.corner[c][k]);
    f(48, r.pen);
}

// Creates the file (an existing one is replaced) and writes its header.
class RectFileWriter {
public:
    explicit RectFileWriter(const std::string& path);
    void write(const Rect3D& r);
    void close() { file_.close(); }

private:
    fortio::SeqFile file_;
    std::array<std::byte, Rect3D::kSize> rec_{};
};

// Reads a rectangle file record by record. The kind is the first record's
// integer (nullopt for an empty file or a first record too short).
class RectFileReader {
public:
    explicit RectFileReader(const std::string& path);
    std::optional<std::int32_t> kind() const { return kind_; }
    // The next rectangle; false at the end of the file. A record of another
    // length is a fortio::FileError.
    bool next(Rect3D& r);

private:
    fortio::SeqFile file_;
    std::optional<std::int32_t> kind_;
    std::vector<std::byte> rec_;
};

}  // namespace store
