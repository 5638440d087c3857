// Data points of an estimation run: the in-memory point tables loaded from
// a presort's point file, and RDPOINT, the reader of single records for
// points beyond the tables.
//
// The record layouts of the point file and of its parallel hole file belong
// to the program that wrote them; the run hands them in as PointLayout and
// HoleLayout (one decoder each), so the engine never spells an offset.
//
//   kriging::PointTables pts;                       // up to 1,666,666 in memory
//   pts.load(fortio::channels().direct(4), layout); // N records counted
//   pts.log_transform(c);                           // ln(v + c), -999.99 where <= 0
//   kriging::PointReader rd{4, layout};
//   rd.RDPOINT(p);                                  // rd.buf: x, y, z, v, u
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"

namespace kriging {

// Points held in memory by an estimation run (point numbers 1..limit).
constexpr std::int64_t kPointsInMemory = 1'666'666;

// One decoded point record.
struct PointValues {
    float x = 0, y = 0, z = 0;
    float v = 0;  // the value
    float u = 0;  // the U.K. value (0 when the record carries none)
};

// Record layout of a point file: its length, the U.K. values it carries
// (0 or 1) and the decoder of one record of `recl` bytes.
struct PointLayout {
    std::size_t recl = 16;
    int nuk = 0;
    void (*decode)(fortio::CBytes rec, int nuk, PointValues& out) = nullptr;
};

// One decoded hole record: the drill-hole data of a point.
struct HoleValues {
    std::string name;  // 12 characters
    float from = 0, to = 0, rock = 0;
};

// Record layout of a hole file.
struct HoleLayout {
    std::size_t recl = 24;
    void (*decode)(fortio::CBytes rec, HoleValues& out) = nullptr;
};

// The layout of a point file whose records a program declares as `Rec`
// (fields x, y, z, v through its record codec) with the U.K. value at byte
// `UkOffset` when the records carry one.
template <class Rec, std::size_t UkOffset>
PointLayout point_layout_of(int nuk) {
    PointLayout l;
    l.nuk = nuk > 0 ? 1 : 0;
    l.recl = UkOffset + 4 * static_cast<std::size_t>(l.nuk);
    l.decode = [](fortio::CBytes rec, int n, PointValues& out) {
        Rec r;
        fortio::layout::decode(rec, r);
        out.x = r.x;
        out.y = r.y;
        out.z = r.z;
        out.v = r.v;
        out.u = n > 0 ? fortio::get_f32(rec, UkOffset) : 0.0f;
    };
    return l;
}

// The layout of a hole file of `recl`-byte records that begin as `Rec`
// (fields name, from, to, rock).
template <class Rec>
HoleLayout hole_layout_of(std::size_t recl) {
    HoleLayout l;
    l.recl = recl;
    l.decode = [](fortio::CBytes rec, HoleValues& out) {
        Rec r;
        fortio::layout::decode(rec, r);
        out.name = r.name;
        out.from = r.from;
        out.to = r.to;
        out.rock = r.rock;
    };
    return l;
}

// The in-memory point tables: entry i - 1 is point i. U is filled only when
// the layout carries a U.K. value.
class PointTables {
public:
    explicit PointTables(std::int64_t limit = kPointsInMemory) : limit_(limit) {}

    // Reads records 1, 2, ... until a read fails; N counts them all, the
    // first `limit` are kept. Values are stored exactly as read.
    void load(fortio::DirectFile& file, const PointLayout& layout);
    // Every value in memory becomes ln(v + c), or -999.99 where v + c <= 0.
    void log_transform(float c);

    std::int64_t N() const { return n_; }                       // records in the file
    std::int64_t limit() const { return limit_; }
    std::int64_t in_memory() const { return static_cast<std::int64_t>(V.size()); }  // min(N, limit)
    bool has_uk() const { return !U.empty(); }

    std::vector<float> X, Y, Z, V, U;

private:
    std::int64_t limit_;
    std::int64_t n_ = 0;
};

// The point buffer of RDPOINT.
struct PointBuffer {
    PointValues p;
    bool value_missing = false;  // the value is -999.99
    bool uk_missing = false;     // a U.K. value read is -999.99
};

// RDPOINT: one record of the point file open on `channel`.
class PointReader {
public:
    PointReader() = default;
    PointReader(int channel, const PointLayout& layout) : channel_(channel), layout_(layout) {}

    // Reads record p into buf. A record that cannot be read (p outside the
    // file, a short record) shows "ERROR: EOF reading UK values" and ends
    // the run (platform::stop_run).
    void RDPOINT(std::int64_t p);

    int channel() const { return channel_; }
    const PointLayout& layout() const { return layout_; }
    PointBuffer buf;

private:
    int channel_ = 4;
    PointLayout layout_{};
};

}  // namespace kriging
