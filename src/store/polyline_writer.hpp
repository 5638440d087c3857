// The digitized polyline file: contour lines and other digitized lines in
// world coordinates, one text file for the whole suite (the contour export
// writes it; the dump volume, seam edge, plan and section programs read it
// back with the free-format reads of store/polygon_file.hpp).
//
// No file header and no end marker: a sequence of groups, each a header
// record and as many point records as the header counts, every record
// ended by CR LF.
//   header  (F10.2,'  0  0  ',I5)   the line's value (a contour level), two
//                                   zeros (the third is read as the line's
//                                   process code) and the point count
//   point   (2F15.3)                easting and northing
// All fields are blank-separated, so a free-format reader takes a header
// as four numbers and a point as two.
//
//   store::PolylineWriter out(fortio::channels().open_text(14, name, fortio::Status::Replace));
//   out.line(level, east, north);   // one group
//   out.flush();                    // before the file is closed
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fortio {
class TextFile;
}

namespace store {

inline constexpr const char* kPolylineHeaderFormat = "(F10.2,'  0  0  ',I5)";
inline constexpr const char* kPolylinePointFormat = "(2F15.3)";

// One group's records, appended to `out`.
void append_polyline_header(std::string& out, float value, std::int32_t points);
void append_polyline_point(std::string& out, double east, double north);

// Groups gathered in memory and written to the file in large pieces. A
// write that fails throws fortio::FileError (from line() or flush()).
class PolylineWriter {
public:
    explicit PolylineWriter(fortio::TextFile& file);
    // One group of east.size() points (north as long).
    void line(float value, std::span<const double> east, std::span<const double> north);
    // Writes what is held.
    void flush();

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    fortio::TextFile& file_;
    std::string pending_;
};

}  // namespace store
