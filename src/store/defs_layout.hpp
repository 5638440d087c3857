// Record layouts of the project-wide definition files written by the
// definition screens: SEAMDEF.ANS (seam hierarchy), SETCLASS.ANS (class
// selection), DHCLASS.ANS (drill-hole classes) and SCOORD.ANS (sections).
// Only the fields the programs read are named; the rest of each record
// belongs to the screens. The first word of record 1 of SEAMDEF, SETCLASS
// and DHCLASS is the record number of the current definition.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fortio/record_layout.hpp"

namespace store::defs {

constexpr int kMaxSeams = 100;
constexpr int kMaxClasses = 30;
constexpr int kSectionGroups = 10;

inline constexpr const char* kSeamFile = "SEAMDEF.ANS";
inline constexpr const char* kSetClassFile = "SETCLASS.ANS";
inline constexpr const char* kDhClassFile = "DHCLASS.ANS";
inline constexpr const char* kSectionFile = "SCOORD.ANS";

// SEAMDEF.ANS: records of 44072 bytes.
struct SeamDefRec {
    static constexpr std::size_t kRecl = 44072;
    static constexpr std::size_t kSize = 4072 + 16 * kMaxSeams;
    std::int32_t current = 1;
    std::array<std::int32_t, kMaxSeams> code{};  // the list ends at the first code <= 0
    std::array<std::int32_t, kMaxSeams> kind{};  // 0 waste seam, 1 ore seam
    std::array<std::string, kMaxSeams> name;     // 16 characters each
};
template <class R, class F>
    requires fortio::layout::same_record<R, SeamDefRec>
void visit_fields(R& r, F&& f) {
    f(0, r.current);
    for (std::size_t i = 0; i < kMaxSeams; ++i) {
        f(72 + 4 * i, r.code[i]);
        f(2072 + 4 * i, r.kind[i]);
        f(4072 + 16 * i, r.name[i], 16);
    }
}

// SETCLASS.ANS: records of 196 bytes.
struct SetClassRec {
    static constexpr std::size_t kRecl = 196;
    static constexpr std::size_t kSize = 196;
    std::int32_t current = 1;
    std::string title = std::string(64, ' ');
    std::int32_t unused = 0;
    std::int32_t mode = 0;  // 0 in force; 1 in force and announced; 2, 3 switched off
    std::array<std::int32_t, kMaxClasses> flag{};  // 1: holes of class k take part
};
template <class R, class F>
    requires fortio::layout::same_record<R, SetClassRec>
void visit_fields(R& r, F&& f) {
    f(0, r.current);
    f(4, r.title, 64);
    f(68, r.unused);
    f(72, r.mode);
    for (std::size_t k = 0; k < kMaxClasses; ++k) f(76 + 4 * k, r.flag[k]);
}

// DHCLASS.ANS: records of 1816 bytes.
struct DhClassRec {
    static constexpr std::size_t kRecl = 1816;
    static constexpr std::size_t kSize = 1816;
    std::int32_t current = 1;
    std::string title = std::string(64, ' ');
    std::int32_t unused = 0;
    std::int32_t n_classes = 0;                  // at most 30
    std::array<std::string, kMaxClasses> name;   // 50 characters each
    std::array<std::int32_t, kMaxClasses> value1{}, value2{};
};
template <class R, class F>
    requires fortio::layout::same_record<R, DhClassRec>
void visit_fields(R& r, F&& f) {
    f(0, r.current);
    f(4, r.title, 64);
    f(68, r.unused);
    f(72, r.n_classes);
    for (std::size_t k = 0; k < kMaxClasses; ++k) {
        f(76 + 50 * k, r.name[k], 50);
        f(1576 + 4 * k, r.value1[k]);
        f(1696 + 4 * k, r.value2[k]);
    }
}

// SCOORD.ANS: records of 1684 bytes, record n = section n. In each end
// point of the section line the north comes before the east.
struct SectionRec {
    static constexpr std::size_t kRecl = 1684;
    static constexpr std::size_t kSize = 168;
    std::string name = std::string(64, ' ');
    double start_north = 0, start_east = 0;
    double end_north = 0, end_east = 0;
    double z_low = 0, z_high = 0;    // elevation window
    double strip_half = 0;           // half-height of the plan strip under the section
    std::array<std::int32_t, kSectionGroups> group{};  // 1: member of group j
};
template <class R, class F>
    requires fortio::layout::same_record<R, SectionRec>
void visit_fields(R& r, F&& f) {
    f(4, r.name, 64);
    f(72, r.start_north);
    f(80, r.start_east);
    f(88, r.end_north);
    f(96, r.end_east);
    f(104, r.z_low);
    f(112, r.z_high);
    f(120, r.strip_half);
    for (std::size_t j = 0; j < kSectionGroups; ++j) f(128 + 4 * j, r.group[j]);
}

}  // namespace store::defs
