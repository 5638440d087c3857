/*
 * Converts between the entry structures in memory and the fixed byte layouts of the map files,
 * placing each field at the offset its record type declares. Each decode mirrors its encode, so a
 * field changed in one must be changed in the other. The caller supplies the buffer and does the
 * reading and writing of records.
 */
#include "plot/mapfiles.hpp"

#include <algorithm>
#include <cstring>

#include "fortio/format.hpp"

namespace plot {

Field16 empty_pattern() {
    Field16 f{};
    for (std::size_t i = 3; i < f.size(); i += 4) f[i] = std::byte{0x4F};
    return f;
}

Field16 to_field16(std::string_view text) {
    // Needs no initial value, since put_text covers all 16 bytes.
    Field16 f;
    fortio::put_text(f, 0, f.size(), text);
    return f;
}

std::string field16_text(const Field16& f) { return fortio::get_text(f, 0, f.size()); }

void MapNameRecord::encode(const MapNameEntry& e, fortio::Bytes r) {
    // The buffer must hold at least 180 bytes.
    std::fill(r.begin(), r.begin() + kLength, std::byte{0});
    fortio::put_text(r, kName, kNameLen, e.name);
    fortio::put_i32(r, kTessaroInt, e.tessaro_int);
    // The nine reals start at 68, 76, ... 132 and end at byte 140, where the date begins.
    for (std::size_t i = 0; i < e.tessaro_reals.size(); ++i) fortio::put_f64(r, kTessaroReals + 8 * i, e.tessaro_reals[i]);
    fortio::put_f64(r, kDate, e.date);
    fortio::put_f64(r, kZeroed, e.zeroed);
    fortio::put_f64(r, kTessaroReal2, e.tessaro_real2);
    fortio::put_f32(r, kTessaroReal4, e.tessaro_real4);
    fortio::put_i32(r, kTessaroInt2, e.tessaro_int2);
    fortio::put_text(r, kTessaroText, kTessaroTextLen, e.tessaro_text);
}

// Fields marked as kept unchanged survive a rewrite only if the entry passed to encode came from
// here.
MapNameEntry MapNameRecord::decode(fortio::CBytes r) {
    MapNameEntry e;
    e.name = fortio::get_text(r, kName, kNameLen);
    e.tessaro_int = fortio::get_i32(r, kTessaroInt);
    for (std::size_t i = 0; i < e.tessaro_reals.size(); ++i) e.tessaro_reals[i] = fortio::get_f64(r, kTessaroReals + 8 * i);
    e.date = fortio::get_f64(r, kDate);
    e.zeroed = fortio::get_f64(r, kZeroed);
    e.tessaro_real2 = fortio::get_f64(r, kTessaroReal2);
    e.tessaro_real4 = fortio::get_f32(r, kTessaroReal4);
    e.tessaro_int2 = fortio::get_i32(r, kTessaroInt2);
    e.tessaro_text = fortio::get_text(r, kTessaroText, kTessaroTextLen);
    return e;
}

void TraceRecord::encode(const TraceEntry& e, fortio::Bytes r) {
    // The label is copied byte for byte, because reserved labels need not be text and are compared
    // exactly. The fields fill all 64 bytes, so the buffer needs no clearing first.
    std::memcpy(r.data() + kLabel, e.label.data(), e.label.size());
    fortio::put_f64(r, kXmin, e.xmin);
    fortio::put_f64(r, kXmax, e.xmax);
    fortio::put_f64(r, kYmin, e.ymin);
    fortio::put_f64(r, kYmax, e.ymax);
    fortio::put_i32(r, kFirst, e.first);
    fortio::put_i32(r, kLast, e.last);
    fortio::put_i32(r, kOrigFirst, e.orig_first);
    fortio::put_i32(r, kOrigLast, e.orig_last);
}

TraceEntry TraceRecord::decode(fortio::CBytes r) {
    TraceEntry e;
    std::memcpy(e.label.data(), r.data() + kLabel, e.label.size());
    e.xmin = fortio::get_f64(r, kXmin);
    e.xmax = fortio::get_f64(r, kXmax);
    e.ymin = fortio::get_f64(r, kYmin);
    e.ymax = fortio::get_f64(r, kYmax);
    e.first = fortio::get_i32(r, kFirst);
    e.last = fortio::get_i32(r, kLast);
    e.orig_first = fortio::get_i32(r, kOrigFirst);
    e.orig_last = fortio::get_i32(r, kOrigLast);
    return e;
}

void TracePointRecord::encode_count(std::int32_t npts, fortio::Bytes r) {
    fortio::put_i32(r, kCount, npts);
    // Blanks the other 12 bytes, so that a reused buffer leaves nothing of its last record behind.
    fortio::put_text(r, kCountPad, kCountPadLen, "");
}

// Map 7 gives "TSRX0007"; four digits cover numbers up to 9999.
std::string map_file_stem(std::int32_t map) { return "TSRX" + fortio::fmt_i(map, 4, 4); }

}  // namespace plot
