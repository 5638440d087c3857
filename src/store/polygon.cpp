/*
 * Loads one polygon limit into local grid coordinates, from a text file or from arrays, and keeps
 * it for later point tests. A file read takes the title line first, then one vertex per pass of
 * the loop: list_read_lines, XFORM3, a range test, add. Closing the polygon comes last and yields
 * the box. Both ways in clear the stored polygon before anything else, so a load that fails does
 * not leave the earlier limit in force. polygon_store hands the same instance to the free RDPOLY
 * and INPOLY.
 */
#include "store/polygon.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "fortio/channels.hpp"
#include "fortio/listread.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "geom/rotation.hpp"
#include "store/polygon_file.hpp"
#include "platform/boxes.hpp"

namespace store {

void PolygonStore::RDPOLY(std::int32_t channel, std::string_view name, double origin_x, double origin_y,
                          float rotation, std::string& title, std::int32_t& status, std::array<float, 4>& box) {
    polygon_.clear();
    // Set before the lookup, so that the early return already carries the right answer.
    status = Missing;
    if (!fortio::find_existing(name)) return;

    fortio::Channels& ch = fortio::channels();
    fortio::TextFile* file = nullptr;
    try {
        file = &ch.open_text(channel, name, fortio::Status::Old);
    } catch (const fortio::FileError&) {
        status = Unreadable;
        return;
    }
    // Drops the vertices added so far, since part of an outline would give wrong inside tests, and
    // frees the channel.
    auto fail = [&] {
        polygon_.clear();
        status = Unreadable;
        ch.close_quietly(channel);
    };

    // A plain turn about the vertical by the project rotation.
    geom::Mat3 a{}, b{};
    geom::ROTMAT(rotation, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, a, b);

    std::string line;
    try {
        if (!file->read_line(line)) {
            fail();
            return;
        }
    } catch (const fortio::FileError&) {
        fail();
        return;
    }
    title = fortio::pad(line, 64);

    for (;;) {
        double vx = 0, vy = 0;
        try {
            list_read_lines(*file, {&vx, &vy});
        } catch (const fortio::ReadError& e) {
            if (!e.end_of_file) {
                fail();
                return;
            }
            break;
        } catch (const fortio::FileError&) {
            fail();
            return;
        }
        double vz = 0;
        geom::XFORM3(origin_x, origin_y, 0.0, a, vx, vy, vz);
        // The box and the test points are 4-byte reals: a vertex beyond
        // their range is damage, not a coordinate.
        if (!(std::fabs(vx) <= FLT_MAX && std::fabs(vy) <= FLT_MAX)) {
            // A NaN lands here too, because its comparison with FLT_MAX is false.
            fail();
            return;
        }
        if (!polygon_.add(vx, vy)) {
            platform::ERRBOX("MAX number of Polygon point exceeded");
            fail();
            return;
        }
    }
    ch.close_quietly(channel);

    // Fewer than three vertices enclose nothing: not a usable limit.
    std::array<double, 4> local{};
    if (!polygon_.close(local)) {
        status = Unreadable;
        return;
    }
    status = Read;
    // Narrowed only after a successful close; on other returns the caller's box is untouched.
    for (std::size_t i = 0; i < 4; ++i) box[i] = static_cast<float>(local[i]);
}

bool PolygonStore::set_local(std::span<const double> x, std::span<const double> y, std::array<double, 4>& box) {
    polygon_.clear();
    // The shorter span sets the count; surplus values of the longer one are ignored.
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!polygon_.add(x[i], y[i])) {
            polygon_.clear();
            return false;
        }
    return polygon_.close(box);
}

PolygonStore& polygon_store() {
    static PolygonStore store;
    return store;
}

}  // namespace store
