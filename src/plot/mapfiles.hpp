// Record layouts of the sibling mapping product's map folder, shared by the
// map readers here and the contour export that writes maps:
//   TSRX0000.NMS   names file, 180-byte records, record n names map n;
//   TSRXnnnn.TR1   trace directory of map n, 64-byte records, record k for
//                  trace k;
//   TSRXnnnn.TR2   trace data of map n, 16-byte records: per trace its
//                  header, its point count, four attribute records, then
//                  one record per point.
// All files are direct access without header; a list ends at the first
// record that cannot be read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fortio/codec.hpp"

namespace plot {

inline constexpr const char* kMapNamesFile = "TSRX0000.NMS";

// One 16-byte field: labels, trace headers, attribute records.
using Field16 = std::array<std::byte, 16>;

// The empty pattern: the bytes 00 00 00 4F four times.
Field16 empty_pattern();
Field16 to_field16(std::string_view text);  // blank-padded or cut
std::string field16_text(const Field16& f);  // the 16 bytes as characters

// ---- TSRX0000.NMS -------------------------------------------------------
struct MapNameEntry {
    std::string name = std::string(64, ' ');  // map name, blank-padded
    std::int32_t tessaro_int = 0;             // kept unchanged
    std::array<double, 9> tessaro_reals{};    // kept unchanged
    double date = 0;                          // date stamp of the last write
    double zeroed = 0;                        // set to 0 by the contour export
    double tessaro_real2 = 0;                 // kept unchanged
    float tessaro_real4 = 0;                  // kept unchanged
    std::int32_t tessaro_int2 = 0;            // kept unchanged
    std::string tessaro_text = std::string(8, ' ');  // kept unchanged
};

struct MapNameRecord {
    static constexpr std::size_t kLength = 180;
    static constexpr std::size_t kName = 0, kNameLen = 64;
    static constexpr std::size_t kTessaroInt = 64;
    static constexpr std::size_t kTessaroReals = 68;  // nine 8-byte reals
    static constexpr std::size_t kDate = 140;
    static constexpr std::size_t kZeroed = 148;
    static constexpr std::size_t kTessaroReal2 = 156;
    static constexpr std::size_t kTessaroReal4 = 164;
    static constexpr std::size_t kTessaroInt2 = 168;
    static constexpr std::size_t kTessaroText = 172, kTessaroTextLen = 8;

    static void encode(const MapNameEntry& e, fortio::Bytes rec);
    static MapNameEntry decode(fortio::CBytes rec);
};

// ---- TSRXnnnn.TR1 -------------------------------------------------------
struct TraceEntry {
    Field16 label{};  // a contour's elevation as text, left-justified
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;  // world coordinates
    std::int32_t first = 0;       // TR2 record of the trace header
    std::int32_t last = 0;        // last TR2 record of the trace
    std::int32_t orig_first = 0;  // records the trace held before its last rewrite
    std::int32_t orig_last = 0;
};

struct TraceRecord {
    static constexpr std::size_t kLength = 64;
    static constexpr std::size_t kLabel = 0;
    static constexpr std::size_t kXmin = 16, kXmax = 24, kYmin = 32, kYmax = 40;
    static constexpr std::size_t kFirst = 48, kLast = 52, kOrigFirst = 56, kOrigLast = 60;

    static void encode(const TraceEntry& e, fortio::Bytes rec);
    static TraceEntry decode(fortio::CBytes rec);
};

// ---- TSRXnnnn.TR2 -------------------------------------------------------
// Record FIRST: the trace header (16 bytes); FIRST + 1: the point count and
// 12 blanks; FIRST + 2 .. FIRST + 5: four attribute records; FIRST + 5 + i:
// point i, x and y as 8-byte reals.
struct TracePointRecord {
    static constexpr std::size_t kLength = 16;
    static constexpr std::int32_t kHeaderRecords = 6;  // header, count, 4 attributes
    static constexpr std::int32_t kAttributes = 4;
    static constexpr std::size_t kCount = 0;   // in the count record
    static constexpr std::size_t kCountPad = 4, kCountPadLen = 12;
    static constexpr std::size_t kX = 0, kY = 8;  // in a point record

    static void encode_count(std::int32_t npts, fortio::Bytes rec);
    static std::int32_t decode_count(fortio::CBytes rec) { return fortio::get_i32(rec, kCount); }
    static void encode_point(double x, double y, fortio::Bytes rec) {
        fortio::put_f64(rec, kX, x);
        fortio::put_f64(rec, kY, y);
    }
};

// "TSRX" and the map number in four digits with leading zeros.
std::string map_file_stem(std::int32_t map);

}  // namespace plot
