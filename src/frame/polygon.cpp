/*
 * Reads a polygon from a text file, turns it into local coordinates and answers whether points lie
 * inside it. RDPOLY has to run before INPOLY can limit anything: it fills the vertex arrays, the
 * ring's closing copy and the bounding box, and INPOLY reads them. The vertex count is the switch
 * between the two, since zero makes INPOLY accept each point.
 */
#include "frame/polygon.hpp"

#include "fortio/channels.hpp"
#include "fortio/listread.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/boxes.hpp"
#include "frame/rotation.hpp"

namespace frame {

PolygonStore::PolygonStore()
    : x_(static_cast<std::size_t>(kMaxVertices) + 1), y_(static_cast<std::size_t>(kMaxVertices) + 1) {}

void PolygonStore::RDPOLY(std::int32_t channel, std::string_view name, double origin_x, double origin_y,
                          float rotation, std::string& title, std::int32_t& status, std::array<float, 4>& box) {
    // Clearing the count first drops the previous polygon, so a missing or unopenable file leaves
    // no limit in force rather than the old one.
    n_ = 0;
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
    auto fail = [&] {
        n_ = 0;
        status = Unreadable;
        ch.close_quietly(channel);
    };

    // A plain turn about the vertical by the project rotation.
    Mat3 a{}, b{};
    ROTMAT(rotation, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, a, b);

    // The limits start inverted, so the first vertex replaces all four.
    const double big = static_cast<double>(1e38f);
    double xmin = big, ymin = big, xmax = -big, ymax = -big;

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

    std::int32_t n = 0;
    for (;;) {
        double vx = 0, vy = 0;
        try {
            fortio::list_read(*file, {&vx, &vy});
        } catch (const fortio::ReadError& e) {
            // End of file is the normal end of the vertex list; another read error discards what
            // was read so far.
            if (!e.end_of_file) {
                fail();
                return;
            }
            break;
        } catch (const fortio::FileError&) {
            fail();
            return;
        }
        // A closing repeat counts here too, so 20,000 distinct vertices plus one are refused.
        if (++n > kMaxVertices) {
            ERRBOX("MAX number of Polygon point exceeded");
            fail();
            return;
        }
        double vz = 0;
        XFORM3(origin_x, origin_y, 0.0, a, vx, vy, vz);
        x_[static_cast<std::size_t>(n - 1)] = vx;
        y_[static_cast<std::size_t>(n - 1)] = vy;
        if (vx < xmin) xmin = vx;
        if (vx > xmax) xmax = vx;
        if (vy < ymin) ymin = vy;
        if (vy > ymax) ymax = vy;
    }
    ch.close_quietly(channel);

    // A closing repeat of the first vertex is dropped (the box keeps it; it
    // equals the first).
    if (n > 0 && x_[static_cast<std::size_t>(n - 1)] == x_[0] && y_[static_cast<std::size_t>(n - 1)] == y_[0]) --n;
    // Fewer than three vertices enclose nothing: not a usable limit.
    if (n < 3) {
        n_ = 0;
        status = Unreadable;
        return;
    }
    // The count is set only now, at most 20,000, so the closing copy at index n still fits the
    // arrays' extra element.
    n_ = n;
    // Close the ring for the crossing count.
    x_[static_cast<std::size_t>(n)] = x_[0];
    y_[static_cast<std::size_t>(n)] = y_[0];
    xmin_ = xmin;
    xmax_ = xmax;
    ymin_ = ymin;
    ymax_ = ymax;
    status = Read;
    box = {static_cast<float>(xmin), static_cast<float>(xmax), static_cast<float>(ymin), static_cast<float>(ymax)};
}

bool PolygonStore::INPOLY(float x, float y) const {
    if (n_ == 0) return true;
    const double px = x, py = y;
    if (px < xmin_ || px > xmax_ || py < ymin_ || py > ymax_) return false;
    bool inside = false;
    for (std::int32_t i = 0; i < n_; ++i) {
        const double xi = x_[static_cast<std::size_t>(i)], yi = y_[static_cast<std::size_t>(i)];
        const double xj = x_[static_cast<std::size_t>(i) + 1], yj = y_[static_cast<std::size_t>(i) + 1];
        // Skipping them also keeps the divisor below from being zero.
        if (yj == yi) continue;  // horizontal edges never count
        // Half-open span: the upper end belongs to the edge, the lower not.
        if ((yi < py && py <= yj) || (yj < py && py <= yi)) {
            // Edge (0,0) to (10,10) at y = 4 gives xc = 4: x = 6 flips the state, x = 4 or x = 2
            // does not. An odd number of crossings to the left means inside.
            const float xc = static_cast<float>(xi + (xj - xi) * (py - yi) / (yj - yi));
            if (xc - x < 0.0f) inside = !inside;
        }
    }
    return inside;
}

PolygonStore& polygon_store() {
    static PolygonStore store;
    return store;
}

}  // namespace frame
