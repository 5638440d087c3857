// ISOWR's map target: contour lines written into a map of the sibling
// mapping product, addressed as "@Directory@Mapname" (plot/mapfiles.hpp
// holds the record layouts).
//
//   TSMPOPEN   checks the address before the run: the names file of the
//              folder and the map's record in it (the map number), and
//              takes the date stamp; nothing in the folder changes.
//   TSMPOUT    after a completed run: the lines of the scratch polyline
//              file become the map's traces, written under work names
//              beside TSRXnnnn.TR1/.TR2 and renamed over them, and then the
//              names record is stamped. Any failure before leaves the map
//              folder as it was.
//   SERDATE    the date stamp: days since 1 January 1988 and the time of
//              day as their fraction.
//
// The folder keeps the case it is given in ("\" read as "/"); the names
// file and the data files are found in it in any case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/workfile.hpp"
#include "plot/mapfiles.hpp"

namespace platform {
struct DateTime;
}

namespace isowr {

constexpr int kNamesSearch = 2000;  // names records searched for the map

struct MapTarget {
    std::string folder;   // as given
    std::string names;    // the names file found in it
    std::int32_t map = 0;  // the map's names record and number
    std::array<std::byte, plot::MapNameRecord::kLength> record{};  // as read
    double stamp = 0;     // SERDATE when the map was checked
};

// 0 when `name` (blanks after it ignored) is no map address; 1 when the
// map was found (`target` filled); -1 when an error box was shown.
int TSMPOPEN(std::string_view name, MapTarget& target);

// The map's data files "TSRXnnnn.TR1" and ".TR2" in the folder, written
// beside the files they replace (which keep the case of their names): the
// directory on channel 50, the traces on channel 51.
struct MapFiles {
    explicit MapFiles(const MapTarget& target);
    frame::WorkFile tr1, tr2;
};
// Opens both work files empty, with records of 64 and 16 bytes.
void OPENTRX(MapFiles& files);

// Copies every line of the polyline file open on `channel` (from its start)
// into the map as traces and then deletes that file. A write, rename or
// read that fails is an error box naming the file and the end of the run.
void TSMPOUT(int channel, const MapTarget& target);

// The trace label of a line's value: F8.1, left-justified in 16
// characters ("1250.0"; eight asterisks when the value does not fit).
plot::Field16 trace_label(float value);

// The stamp of a date and time: the sum, in 4-byte reals and in this order,
// of hours / 24, minutes / 1440, seconds / 86400, hundredths / 8640000 and
// the day count, widened. Leap years: 1988 to 2096, every fourth.
double serial_date(const platform::DateTime& t);
// serial_date of the process clock's time.
double SERDATE();

}  // namespace isowr
