// Map folders of the sibling mapping product for tests (header only; the
// test links strativa_plot for the record layouts).
//
//   support::write_map_names(dir, {"Pit outline", "Roads", "Topography"});
//   support::write_map(dir, 3, {support::trace("1250.0", {{1, 2}, {3, 4}})});
//
// Maps are written as the contour export writes them: labels left-aligned,
// the box of the points, FIRST and LAST twice, the empty pattern in the four
// attribute records, traces one after the other from TR2 record 1.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "plot/mapfiles.hpp"

namespace support {

struct MapTrace {
    plot::Field16 label{};
    std::vector<std::pair<double, double>> points;
    // Changes to the stored trace, to build damaged maps.
    int count_shift = 0;  // added to the point count record
    int last_shift = 0;   // added to LAST in the directory
};

inline MapTrace trace(const std::string& label, std::vector<std::pair<double, double>> points) {
    return MapTrace{plot::to_field16(label), std::move(points)};
}
inline MapTrace trace(const plot::Field16& label, std::vector<std::pair<double, double>> points) {
    return MapTrace{label, std::move(points)};
}

inline void write_file_bytes(const std::filesystem::path& p, const std::vector<std::byte>& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// TSRX0000.NMS with one record per name (`file` to choose the case).
inline void write_map_names(const std::filesystem::path& dir, const std::vector<std::string>& names,
                            const std::string& file = plot::kMapNamesFile) {
    std::vector<std::byte> out;
    for (const auto& n : names) {
        plot::MapNameEntry e;
        e.name = n;
        e.date = 8954.5;
        std::array<std::byte, plot::MapNameRecord::kLength> r{};
        plot::MapNameRecord::encode(e, r);
        out.insert(out.end(), r.begin(), r.end());
    }
    write_file_bytes(dir / file, out);
}

// TSRXnnnn.TR1 and .TR2 of map `map`; `lower` writes the names in small
// letters. `cut_tr2` drops that many records from the end of the TR2 file.
inline void write_map(const std::filesystem::path& dir, int map, const std::vector<MapTrace>& traces,
                      bool lower = false, int cut_tr2 = 0) {
    std::vector<std::byte> tr1, tr2;
    std::int32_t next = 1;
    for (const auto& t : traces) {
        const auto n = static_cast<std::int32_t>(t.points.size());
        plot::TraceEntry e;
        e.label = t.label;
        e.xmin = e.ymin = 1.0e30;
        e.xmax = e.ymax = -1.0e30;
        for (const auto& [x, y] : t.points) {
            e.xmin = std::min(e.xmin, x);
            e.xmax = std::max(e.xmax, x);
            e.ymin = std::min(e.ymin, y);
            e.ymax = std::max(e.ymax, y);
        }
        e.first = e.orig_first = next;
        e.last = e.orig_last = next + n + 5 + t.last_shift;
        std::array<std::byte, plot::TraceRecord::kLength> r1{};
        plot::TraceRecord::encode(e, r1);
        tr1.insert(tr1.end(), r1.begin(), r1.end());

        std::array<std::byte, plot::TracePointRecord::kLength> r{};
        tr2.insert(tr2.end(), t.label.begin(), t.label.end());
        plot::TracePointRecord::encode_count(n + t.count_shift, r);
        tr2.insert(tr2.end(), r.begin(), r.end());
        const plot::Field16 empty = plot::empty_pattern();
        for (int k = 0; k < 4; ++k) tr2.insert(tr2.end(), empty.begin(), empty.end());
        for (const auto& [x, y] : t.points) {
            plot::TracePointRecord::encode_point(x, y, r);
            tr2.insert(tr2.end(), r.begin(), r.end());
        }
        next += n + 6;
    }
    tr2.resize(tr2.size() - std::min(tr2.size(), static_cast<std::size_t>(cut_tr2) * 16));
    std::string stem = plot::map_file_stem(map);
    std::string e1 = ".TR1", e2 = ".TR2";
    if (lower) {
        for (auto* s : {&stem, &e1, &e2})
            for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    write_file_bytes(dir / (stem + e1), tr1);
    write_file_bytes(dir / (stem + e2), tr2);
}

}  // namespace support
