/*
 * Formats groups of a header and its points as fixed-width text and gathers them in a string that
 * goes to the file in large pieces. A piece is written once 65536 bytes are held, tested after
 * each 32-byte point. The caller must end with flush(), since no destructor writes the rest.
 */
#include "store/polyline_writer.hpp"

#include <stdexcept>

#include "fortio/files.hpp"
#include "fortio/format.hpp"

namespace store {

void append_polyline_header(std::string& out, float value, std::int32_t points) {
    fortio::append_f(out, value, 10, 2);
    out += "  0  0  ";
    fortio::append_i(out, points, 5);
    out += "\r\n";
}

void append_polyline_point(std::string& out, double east, double north) {
    fortio::append_f(out, east, 15, 3);
    fortio::append_f(out, north, 15, 3);
    out += "\r\n";
}

PolylineWriter::PolylineWriter(fortio::TextFile& file) : file_(file) { pending_.reserve(kFlushAt + 4096); }

void PolylineWriter::line(float value, std::span<const double> east, std::span<const double> north) {
    // Tested before the header is appended, so a refused group leaves nothing behind.
    if (north.size() < east.size()) throw std::invalid_argument("PolylineWriter::line: fewer northings than eastings");
    append_polyline_header(pending_, value, static_cast<std::int32_t>(east.size()));
    for (std::size_t k = 0; k < east.size(); ++k) {
        append_polyline_point(pending_, east[k], north[k]);
        if (pending_.size() >= kFlushAt) flush();
    }
}

void PolylineWriter::flush() {
    if (pending_.empty()) return;
    file_.write_lines(pending_);
    pending_.clear();
}

}  // namespace store
