// Display files of the 3-D viewer for tests: a kind record, then records
// in one of the viewer's layouts, or single integers and reals (the
// version and item codes of 3DHole.DAT).
//
//   support::DisplayFileBuilder f("SEG.DAT", 1);
//   f.add(orbvue::SegmentRec{0, 0, 0, 10, 0, 0, 7});
//   support::DisplayFileBuilder h("3DHole.DAT", 2);
//   h.real(1.001f);  h.integer(1);  h.add(orbvue::HoleSegmentRec{...});
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"
#include "programs/orbvue/display.hpp"
#include "store/rectfile.hpp"

namespace support {

class DisplayFileBuilder {
public:
    DisplayFileBuilder(const std::string& path, std::int32_t kind) : file_(path, fortio::Status::Replace) {
        integer(kind);
    }
    // A file with no kind record at all.
    explicit DisplayFileBuilder(const std::string& path) : file_(path, fortio::Status::Replace) {}

    template <class Rec>
    void add(const Rec& r) {
        std::vector<std::byte> b(Rec::kSize);
        fortio::layout::encode(r, b);
        file_.write_record(b);
    }
    void integer(std::int32_t v) {
        std::array<std::byte, 4> b;
        fortio::put_i32(b, 0, v);
        file_.write_record(b);
    }
    void real(float v) {
        std::array<std::byte, 4> b;
        fortio::put_f32(b, 0, v);
        file_.write_record(b);
    }
    // A record of n zero bytes (a label record, or one too short to read).
    void bytes(std::size_t n) { file_.write_record(std::vector<std::byte>(n)); }
    void close() { file_.close(); }

private:
    fortio::SeqFile file_;
};

}  // namespace support
