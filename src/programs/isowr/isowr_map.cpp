/*
 * Turns a scratch file of contour polylines into the two data files of an existing map and stamps
 * the map's entry in the names file. TSMPOPEN comes first: it resolves the map name and fills a
 * MapTarget, so that a bad name is refused early. TSMPOUT later takes that target and the scratch
 * channel, writes both data files under work names, renames them into place and updates the names
 * record last. One channel serves the names file in both steps and is closed in between.
 */
#include "programs/isowr/isowr_map.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/fileops.hpp"
#include "platform/stop.hpp"
#include "store/polygon_file.hpp"

namespace isowr {

namespace {

constexpr int kNamesChannel = 2;
constexpr int kTr1Channel = 50;
constexpr int kTr2Channel = 51;

// The day count of a date: days since 1 January 1988 (day 0).
int day_count(int year, int month, int day) {
    // Every fourth year is a leap year up to 2096; 2100 is not one.
    const auto leap = [](int y) { return y >= 1988 && y <= 2096 && y % 4 == 0; };
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = 0;
    for (int y = 1988; y < year; ++y) days += leap(y) ? 366 : 365;
    for (int m = 1; m < month && m <= 12; ++m) days += kMonthDays[m - 1];
    if (month > 2 && leap(year)) days += 1;
    // 1 March 1988 gives 31 + 28 + 1 for the leap day, plus 1 - 1, which is day 60.
    return day + days - 1;
}

[[noreturn]] void cannot_write(const std::string& file) {
    platform::stop_with_error("ERROR: Cannot write Tessaro map file " + file);
}

// Both work files written whole, then renamed over the map's data files.
void put_in_place(MapFiles& files) {
    // Both files are closed before either is renamed, so a write error that shows up at closing
    // stops the run with the old pair untouched.
    for (frame::WorkFile* f : {&files.tr1, &files.tr2}) {
        try {
            f->close();
        } catch (const fortio::FileError&) {
            cannot_write(f->work());
        }
    }
    for (frame::WorkFile* f : {&files.tr1, &files.tr2})
        if (!f->put_in_place()) platform::stop_with_error("ERROR: Cannot overwrite File " + f->target());
}

}  // namespace

// Returns 0 for a name that does not begin with '@', -1 after an error box, and 1 with `target`
// filled. On 0 and -1 the target is left unchanged.
int TSMPOPEN(std::string_view name, MapTarget& target) {
    const std::string_view s = fortio::rtrim(name);
    if (s.empty() || s.front() != '@') return 0;
    // The last '@' divides folder from map, so the folder may itself contain one. "@C:\MAPS@pit1"
    // gives the folder C:\MAPS and the map PIT1; position 0 means there is no second '@'.
    const std::size_t sep = s.rfind('@');
    if (sep == 0) {
        platform::ERRBOX("Illegal Tessaro Filestring.  You msut use\rfilestring in the form @Directory@Mapname");
        return -1;
    }
    const std::string folder(s.substr(1, sep - 1));
    const std::string wanted = fortio::upper_az(s.substr(sep + 1));
    const std::string shown = folder + "\\" + plot::kMapNamesFile;
    const auto cannot_open = [&] {
        platform::ERRBOX("Cannot open Tessaro Names file " + shown);
        return -1;
    };
    const std::optional<std::string> names = fortio::find_existing(shown);
    if (!names || platform::is_directory(*names)) return cannot_open();
    fortio::Channels& ch = fortio::channels();
    fortio::DirectFile* f = nullptr;
    try {
        f = &ch.open_direct(kNamesChannel, *names, fortio::Status::Old, plot::MapNameRecord::kLength);
    } catch (const fortio::FileError&) {
        return cannot_open();
    }
    // The map's record is written at the end of the run: a names file that
    // can only be read is refused now, before anything is written.
    if (!f->read_only().empty()) {
        ch.close_quietly(kNamesChannel);
        return cannot_open();
    }
    std::array<std::byte, plot::MapNameRecord::kLength> rec{};
    std::int32_t found = 0;
    // The first match wins, and the search ends early at a record that cannot be read. The record
    // number found is also the map number from which the data files are named.
    for (std::int32_t n = 1; n <= kNamesSearch && found == 0; ++n) {
        if (!f->read(n, rec)) break;
        const std::string stored = fortio::upper_az(
            fortio::rtrim(fortio::get_text(rec, plot::MapNameRecord::kName, plot::MapNameRecord::kNameLen)));
        // Without the test for an empty name, input ending in '@' would match the first blank
        // record.
        if (!stored.empty() && stored == wanted) found = n;
    }
    ch.close_quietly(kNamesChannel);
    if (found == 0) {
        platform::ERRBOX("ERROR: No match found for map name " + wanted);
        return -1;
    }
    target.folder = folder;
    target.names = *names;
    target.map = found;
    // The whole record is kept so that TSMPOUT can write it back with two fields changed. The
    // stamp is taken now, not when the files are written.
    target.record = rec;
    target.stamp = SERDATE();
    return 1;
}

MapFiles::MapFiles(const MapTarget& target)
    : tr1(kTr1Channel, target.folder + "\\" + plot::map_file_stem(target.map) + ".TR1"),
      tr2(kTr2Channel, target.folder + "\\" + plot::map_file_stem(target.map) + ".TR2") {}

void OPENTRX(MapFiles& files) {
    // Neither file may be renamed over unless both can be.
    for (const frame::WorkFile* f : {&files.tr1, &files.tr2})
        if (platform::is_directory(f->target())) platform::stop_with_error("ERROR: Cannot overwrite File " + f->target());
    // Remembers which file is being opened, so that the message names the right one.
    frame::WorkFile* opening = &files.tr1;
    try {
        files.tr1.open_direct(plot::TraceRecord::kLength);
        opening = &files.tr2;
        files.tr2.open_direct(plot::TracePointRecord::kLength);
    } catch (const fortio::FileError&) {
        cannot_write(opening->work());
    }
}

void TSMPOUT(int channel, const MapTarget& target) {
    fortio::Channels& ch = fortio::channels();
    fortio::TextFile& in = ch.text(channel);
    const std::string scratch = in.path();
    try {
        // Lines still in the buffer have to reach the file before it is rewound and read from the
        // start.
        in.flush();
    } catch (const fortio::FileError&) {
        platform::stop_with_error("ERROR: Cannot write polyline file " + scratch);
    }
    in.rewind();
    MapFiles files(target);
    OPENTRX(files);
    fortio::DirectFile& tr1 = ch.direct(kTr1Channel);
    fortio::DirectFile& tr2 = ch.direct(kTr2Channel);

    std::array<std::byte, plot::TraceRecord::kLength> r1{};
    std::array<std::byte, plot::TracePointRecord::kLength> r2{};
    const plot::Field16 empty = plot::empty_pattern();
    constexpr double kFar = static_cast<double>(1.0e30f);
    const auto unreadable = [&] { platform::stop_with_error("ERROR: Cannot read contour scratch file " + scratch); };
    // F is the record of the point file where the next trace begins; k counts traces and is the
    // record number in the trace file.
    std::int32_t F = 1, k = 0;
    // Set before the writes to either file, so that the handler below can name the one that
    // failed.
    const fortio::DirectFile* writing = &tr2;
    try {
        store::PolygonHeader h;
        for (store::PolygonRead got; (got = store::read_polygon_header(in, h)) != store::PolygonRead::End;) {
            if (got != store::PolygonRead::Read || h.points < 0) unreadable();
            const std::int32_t N = h.points;
            plot::TraceEntry t;
            t.label = trace_label(h.first);
            // The extents start reversed, so the first point sets all four. A trace with no points
            // keeps the start values.
            t.xmin = t.ymin = kFar;
            t.xmax = t.ymax = -kFar;
            writing = &tr2;
            tr2.write(F, t.label);
            plot::TracePointRecord::encode_count(N, r2);
            tr2.write(F + 1, r2);
            for (std::int32_t a = 0; a < plot::TracePointRecord::kAttributes; ++a) tr2.write(F + 2 + a, empty);
            for (std::int32_t i = 1; i <= N; ++i) {
                double x = 0, y = 0;
                if (store::read_polygon_values(in, {&x, &y}) != store::PolygonRead::Read) unreadable();
                t.xmin = std::min(t.xmin, x), t.xmax = std::max(t.xmax, x);
                t.ymin = std::min(t.ymin, y), t.ymax = std::max(t.ymax, y);
                plot::TracePointRecord::encode_point(x, y, r2);
                // Points follow the header records. With F = 1, three points and H header records
                // they take records 1 + H to 3 + H; t.last is then 3 + H and the next trace starts
                // at 4 + H.
                tr2.write(F + plot::TracePointRecord::kHeaderRecords - 1 + i, r2);
            }
            ++k;
            t.first = t.orig_first = F;
            t.last = t.orig_last = F + N + plot::TracePointRecord::kHeaderRecords - 1;
            plot::TraceRecord::encode(t, r1);
            writing = &tr1;
            tr1.write(k, r1);
            F = t.last + 1;
        }
    } catch (const fortio::FileError& e) {
        // Reading and writing share this handler; the path in the error tells a scratch file
        // failure from one in the output.
        if (e.path() == scratch) unreadable();
        cannot_write(writing == &tr1 ? files.tr1.work() : files.tr2.work());
    }
    ch.close_quietly(channel, true);
    // The data files go into place before the names record is touched, so the new stamp is not
    // written for files that were never replaced.
    put_in_place(files);

    // The names record last: the stamp and the zeroed field, every other
    // byte as it was read.
    std::array<std::byte, plot::MapNameRecord::kLength> rec = target.record;
    fortio::put_f64(rec, plot::MapNameRecord::kDate, target.stamp);
    fortio::put_f64(rec, plot::MapNameRecord::kZeroed, 0.0);
    try {
        ch.open_direct(kNamesChannel, target.names, fortio::Status::Old, plot::MapNameRecord::kLength)
            .write(target.map, rec);
        ch.close(kNamesChannel);
    } catch (const fortio::FileError&) {
        ch.close_quietly(kNamesChannel);
        platform::stop_with_error("ERROR: Cannot write Tessaro Names file " + target.names);
    }
}

// 1250 is formatted as "  1250.0" and stored as "1250.0". The npos test keeps substr from throwing
// on a text of blanks.
plot::Field16 trace_label(float value) {
    const std::string text = fortio::fmt_f(value, 8, 1);
    const std::size_t first = text.find_first_not_of(' ');
    return plot::to_field16(first == std::string::npos ? std::string_view() : std::string_view(text).substr(first));
}

// Noon on 1 March 1988 gives 60.5. The sum is kept in 4-byte arithmetic and widened at the end, so
// the time of day is coarse: from day 8192 to 16384 neighbouring values lie 1/1024 day apart,
// about 84 seconds. Changing the type or the order of the additions would change the stamps.
double serial_date(const platform::DateTime& t) {
    float s = static_cast<float>(t.hour) / 24.0f;
    s += static_cast<float>(t.minute) / 1440.0f;
    s += static_cast<float>(t.second) / 86400.0f;
    // Milliseconds are cut to whole hundredths of a second, of which a day has 8640000.
    s += static_cast<float>(t.millisecond / 10) / 8640000.0f;
    s += static_cast<float>(day_count(t.year, t.month, t.day));
    return static_cast<double>(s);
}

double SERDATE() { return serial_date(platform::clock().now()); }

}  // namespace isowr
