// Point tables and the single-record point reader.
#include "kriging/points.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "fortio/channels.hpp"
#include "kriging/kriging.hpp"
#include "platform/stop.hpp"

namespace kriging {

namespace {

// Size of the stack buffers that load and RDPOINT read into, so a longer record layout needs this
// raised first.
constexpr std::size_t kMaxPointRecl = 64;

// Runs before a view of recl bytes is laid over the fixed buffer, so the view cannot reach past
// it. A default PointLayout has no decoder and throws here.
void check_layout(const PointLayout& layout) {
    if (!layout.decode || layout.recl == 0 || layout.recl > kMaxPointRecl)
        throw std::invalid_argument("point record layout without decoder or of a bad length");
}

}  // namespace

void PointTables::load(fortio::DirectFile& file, const PointLayout& layout) {
    check_layout(layout);
    X.clear(), Y.clear(), Z.clear(), V.clear(), U.clear();
    n_ = 0;
    // Only sizes the reservations; the read loop alone decides how many records there are.
    const std::int64_t expect = std::min(file.records(), limit_);
    for (auto* t : {&X, &Y, &Z, &V}) t->reserve(static_cast<std::size_t>(std::max<std::int64_t>(expect, 0)));
    if (layout.nuk > 0) U.reserve(static_cast<std::size_t>(std::max<std::int64_t>(expect, 0)));

    std::array<std::byte, kMaxPointRecl> rec{};
    const fortio::Bytes r(rec.data(), layout.recl);
    PointValues p;
    while (file.read(n_ + 1, r)) {
        ++n_;
        // Reading goes on past the limit so that N() is the full count: 5 records with a limit of
        // 2 give N() 5 and in_memory() 2.
        if (n_ > limit_) continue;  // only counted
        layout.decode(r, layout.nuk, p);
        X.push_back(p.x);
        Y.push_back(p.y);
        Z.push_back(p.z);
        V.push_back(p.v);
        if (layout.nuk > 0) U.push_back(p.u);
    }
}

void PointTables::log_transform(float c) {
    for (float& v : V) {
        v = v + c;
        // A value already at -999.99 stays missing while c is below 999.99. A second call would
        // take logarithms of logarithms.
        v = v <= 0.0f ? kMissing : std::log(v);
    }
}

void PointReader::RDPOINT(std::int64_t p) {
    check_layout(layout_);
    buf.value_missing = false;
    buf.uk_missing = false;
    std::array<std::byte, kMaxPointRecl> rec{};
    const fortio::Bytes r(rec.data(), layout_.recl);
    bool ok = false;
    if (p >= 1) {
        // A FileError ends the same way as a failed read; p below 1 never reaches the file.
        try {
            ok = fortio::channels().direct(channel_).read(p, r);
        } catch (const fortio::FileError&) {
            ok = false;
        }
    }
    if (!ok) platform::stop_with_error("ERROR: EOF reading UK values");
    buf.p = PointValues{};
    layout_.decode(r, layout_.nuk, buf.p);
    // An exact comparison: only the very float kMissing counts, not a value near it.
    buf.value_missing = buf.p.v == kMissing;
    buf.uk_missing = layout_.nuk > 0 && buf.p.u == kMissing;
}

}  // namespace kriging
