// Definition files for tests (SEAMDEF.ANS, SETCLASS.ANS, DHCLASS.ANS,
// SCOORD.ANS), written through the frame's record layouts:
//
//   support::write_defs("SEAMDEF.ANS", {support::seam_hierarchy({{11, 1, "MAIN"}, {12, 0, "PARTING"}})});
//   store::defs::SetClassRec sel;  sel.title = "North holes"; sel.flag[2] = 1;
//   support::write_defs(store::defs::kSetClassFile, {sel});
//   support::write_defs(store::defs::kSectionFile, sections, 100);  // + a partial record
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fortio/record_layout.hpp"
#include "store/defs_layout.hpp"

namespace support {

struct SeamSpec {
    std::int32_t code = 0;
    std::int32_t kind = 1;  // 0 waste, 1 ore
    std::string name;
};

// A seam hierarchy record holding the seams in order (codes after them 0).
store::defs::SeamDefRec seam_hierarchy(std::initializer_list<SeamSpec> seams);
store::defs::SeamDefRec seam_hierarchy(const std::vector<SeamSpec>& seams);

// Writes (replaces) `path` with one record of Rec::kRecl bytes per entry
// (bytes outside the layout are blanks), then `extra_bytes` more blanks.
void write_def_bytes(const std::string& path, const std::vector<std::vector<std::byte>>& records,
                     std::size_t extra_bytes);

template <class Rec>
void write_defs(const std::string& path, const std::vector<Rec>& records, std::size_t extra_bytes = 0) {
    std::vector<std::vector<std::byte>> bytes;
    for (const Rec& r : records) {
        std::vector<std::byte> b(Rec::kRecl, std::byte{' '});
        fortio::layout::encode(r, b);
        bytes.push_back(std::move(b));
    }
    write_def_bytes(path, bytes, extra_bytes);
}

}  // namespace support
