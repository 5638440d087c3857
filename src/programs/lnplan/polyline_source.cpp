/*
 * Gathers into memory the polylines that a plan draws. load_polyline_source first prepares one
 * channel: a scratch file made from a plain point list, a file opened through MAPCHOOSE, or the
 * work file in which MAKEANRKP puts copied polylines ahead of the triangle outlines. The local
 * variable source records which channel that is, and a single read at the end parses it, so each
 * route has to deliver the digitized layout with the file standing at its start. Two channel
 * numbers are shared by all routes, so one must be closed before it is opened for another use.
 */
#include "programs/lnplan/polyline_source.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/maps.hpp"
#include "sections/triangle_cut.hpp"

namespace lnplan {

namespace {

// Two ends of a cut closer than this in every coordinate are joined.
constexpr float kJoinTolerance = 0.1f;
// Every header field of a copied polyline is this wide.
constexpr int kHeaderField = 10;

// A scratch file of channel `channel`, deleted when the channel closes.
fortio::TextFile& open_scratch(int channel) {
    // The process id keeps two runs apart in the shared temporary directory, and the channel
    // number keeps the point list and the work file of one run apart.
    const std::string file = "strativa-lnplan-" + std::to_string(::getpid()) + "-" + std::to_string(channel) + ".tmp";
    return fortio::channels().open_text(channel, (std::filesystem::temp_directory_path() / file).string(),
                                        fortio::Status::Scratch);
}

// An 8-byte real in its shortest text that reads back as the same value.
void append_real(std::string& s, double v) {
    // The longest shortest form of an 8-byte real has 24 characters, such as
    // -2.2250738585072014e-308, so 32 are enough and the result's error code needs no test.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// Appends one point line with a blank before each number, so 1.5 and 20 give " 1.5 20" and a line
// end. Callers collect many such lines and write them in one go.
void append_point(std::string& s, double x, double y) {
    s.push_back(' ');
    append_real(s, x);
    s.push_back(' ');
    append_real(s, y);
    s += "\r\n";
}

// A field that does not begin with a blank would run into the one before
// it: such a value is written whole after a blank.
void append_field(std::string& s, std::string field, const std::string& whole) {
    // With ten columns and one decimal, 1234567.5 still leaves a leading blank and goes in as it
    // is, while 12345678.0 fills all ten and is replaced by the whole text after a blank.
    s += field.empty() || field[0] != ' ' ? " " + whole : field;
}

std::string where(std::string_view name, std::int64_t line) {
    return std::string(name) + ", line " + std::to_string(line);
}

[[noreturn]] void unreadable_point(const std::string& at) {
    platform::stop_with_error("ERROR: Cannot read a point of " + at);
}

// A coordinate that the plot's 4-byte reals hold.
bool plottable(double v) { return std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()); }

// Holds the points of a polyline back until the last one has been read, and only then writes the
// header and the points. A file that ends halfway through therefore leaves no header in the output
// whose count promises more points than follow.
void copy_polylines(fortio::TextFile& in, std::string_view name, fortio::TextFile& out) {
    std::string text, points;
    for (;;) {
        store::PolygonHeader h;
        if (store::read_polygon_header(in, h) != store::PolygonRead::Read) return;
        points.clear();
        for (std::int32_t i = 0; i < h.points; ++i) {
            double x = 0, y = 0;
            const store::PolygonRead r = store::read_polygon_values(in, {&x, &y});
            // The file ends within this polyline: the ones before it stay.
            if (r == store::PolygonRead::End) return;
            // A NaN fails the comparison in plottable, so it is refused here together with
            // infinities and values too large for a 4-byte real.
            if (r != store::PolygonRead::Read || !plottable(x) || !plottable(y))
                unreadable_point(where(name, in.line_number()));
            append_point(points, x, y);
        }
        // Exactly h.points points have been collected when this is reached, so the count in the
        // header can be copied unchanged.
        text = copied_header(h);
        text += "\r\n";
        out.write_lines(text);
        out.write_lines(points);
    }
}

// Every point and header value of the set as plot coordinates can hold.
void check_plottable(const store::PolylineSet& set, std::string_view name) {
    // Covers polylines read directly from the input and outlines cut from triangle files; copied
    // polylines and point lists were tested as they were read. The message counts from 1, so k = 0
    // and j = 4 are reported as polyline 1, point 5.
    for (std::size_t k = 0; k < set.size(); ++k) {
        const auto xs = set.xs(k), ys = set.ys(k);
        for (std::size_t j = 0; j < xs.size(); ++j)
            if (!plottable(xs[j]) || !plottable(ys[j]))
                unreadable_point(std::string(name) + ", polyline " + std::to_string(k + 1) + ", point " +
                                 std::to_string(j + 1));
    }
}

}  // namespace

float level_middle(double origin_elev, float bench, std::int32_t level) {
    // With origin 1000 and bench 10, level 3 gives (3 - 0.5) x 10 = 25 and a middle of 1025.
    const float above = (static_cast<float>(level) - 0.5f) * bench;
    return static_cast<float>(origin_elev + static_cast<double>(above));
}

OutlineCut outline_cut(const Answers& a, const store::Project& P, std::int32_t first_level,
                       std::int32_t last_level) {
    OutlineCut c;
    c.SHOWOUTLINES = a.SHOWOUTLINES;
    c.TRIFILE = a.TRIFILE;
    c.first_level = first_level, c.last_level = last_level;
    c.origin_east = P.origin_east, c.origin_north = P.origin_north, c.origin_elev = P.origin_elev;
    c.rotation = P.rotation;
    c.width = static_cast<float>(P.NCOL) * P.col_size;
    c.height = static_cast<float>(P.NROW) * P.row_size;
    c.bench = P.lev_size;
    return c;
}

// Only the value 1 switches a file on. MAKEANRKP applies the same test, so the two agree on any
// other value.
bool any_outlines(const OutlineCut& cut) {
    for (const std::int32_t s : cut.SHOWOUTLINES)
        if (s == 1) return true;
    return false;
}

std::string copied_header(const store::PolygonHeader& h) {
    std::string s;
    for (const float v : {h.first, h.second, h.code})
        append_field(s, fortio::fmt_f(v, kHeaderField, 1), fortio::fmt_f(v, 0, 1));
    append_field(s, fortio::fmt_i(h.points, kHeaderField), std::to_string(h.points));
    return s;
}

void MAKEANRKP(int input, std::string_view name, const OutlineCut& cut, int output, std::int32_t copy_flag) {
    for (std::size_t i = 0; i < cut.TRIFILE.size(); ++i)
        if (cut.SHOWOUTLINES[i] == 1 && !sections::triangle_file_readable(cut.TRIFILE[i]))
            sections::unreadable_triangle_file(cut.TRIFILE[i]);

    fortio::TextFile& out = open_scratch(output);
    // The input channel must already be open when the copy flag is 1, because its text is fetched
    // here without opening it.
    if (copy_flag == 1) {
        copy_polylines(fortio::channels().text(input), name, out);
        fortio::channels().close(input);
    }
    auto& kit = platform::kit();
    const std::int32_t levels = cut.last_level - cut.first_level + 1;
    for (std::size_t i = 0; i < cut.TRIFILE.size(); ++i) {
        if (cut.SHOWOUTLINES[i] != 1) continue;
        // A last level below the first cuts nothing, and the work file then holds just the copied
        // polylines, if there are any.
        for (std::int32_t j = cut.first_level; j <= cut.last_level; ++j) {
            kit.put_string(platform::kStatusText, " Process triangle file " +
                                                      fortio::fmt_i(static_cast<std::int64_t>(i + 1), 2) +
                                                      " Level " + fortio::fmt_i(j, 4) + " of " +
                                                      fortio::fmt_i(levels, 4));
            const float z = level_middle(cut.origin_elev, cut.bench, j);
            // The outlines are written through the channel number, to the same file that out
            // refers to, so they follow the copied polylines.
            sections::DOTRIANGINT(kJoinTolerance, z, output, cut.width, cut.height, cut.origin_east,
                                  cut.origin_north, cut.rotation, cut.TRIFILE[i], z, z);
        }
    }
    // The caller reads the work file through this same channel; without the rewind it would start
    // behind the last outline.
    out.rewind();
}

std::string default_polyline_file(std::int32_t project_type) {
    switch (project_type) {
        case 2: return "POLY.CNT";
        case 3: return "POLY.RKP";
        case 6: return "POLY.PIT";
        default: return "";
    }
}

PolylineSource load_polyline_source(const Answers& a, const store::Project& P, std::int32_t first_level,
                                    std::int32_t last_level) {
    PolylineSource src;
    src.DIGFILE = a.DIGFILE;
    // The padding gives the default the same 512-character width that DIGFILE starts with. The
    // trimmed name taken next is used for opening the list and in messages.
    if (fortio::len_trim(src.DIGFILE) == 0) src.DIGFILE = fortio::pad(default_polyline_file(P.ITYPE), 512);
    const std::string name(fortio::rtrim(src.DIGFILE));
    auto& ch = fortio::channels();

    int source = 0;  // the channel the polylines are read from; 0 none
    if (a.PLOTDIG == 1) {
        if (a.XYLIST != 0) {
            std::string first;
            bool opened = false;
            try {
                // Reading the first line does two jobs: it skips the line, and it makes a file
                // without one fail with the same box as a file that cannot be opened.
                opened = ch.open_text(kWorkChannel, name, fortio::Status::Old).read_line(first);
            } catch (const fortio::FileError&) {
                opened = false;
            }
            if (!opened) {
                // The failure may have come before or after the channel was opened, hence the
                // quiet close.
                ch.close_quietly(kWorkChannel);
                platform::stop_with_error("ERROR opening digitized input file");
            }
            fortio::TextFile& list = ch.text(kWorkChannel);
            std::string points;
            std::int64_t n = 0;
            // The points are buffered because the header with their count has to be written ahead
            // of them. A pair that cannot be read or plotted ends the list without an error,
            // keeping the points before it.
            for (;;) {
                double x = 0, y = 0;
                if (store::read_polygon_values(list, {&x, &y}) != store::PolygonRead::Read) break;
                if (!plottable(x) || !plottable(y)) break;
                append_point(points, x, y);
                ++n;
            }
            // Frees the work channel, which MAKEANRKP may open again below for its own scratch
            // file.
            ch.close(kWorkChannel);
            fortio::TextFile& scratch = open_scratch(kInputChannel);
            // Three points give the header " 0.0  0.0  0.0 3", which turns the list into a single
            // polyline of the digitized layout.
            scratch.write_line(" 0.0  0.0  0.0 " + std::to_string(n));
            scratch.write_lines(points);
            scratch.rewind();
        } else {
            std::int32_t istat = 0;
            plot::MAPCHOOSE(src.DIGFILE, kInputChannel, istat);
            if (istat < 0) platform::stop_with_error("Error: Could not open " + name);
        }
        source = kInputChannel;
    }
    const OutlineCut cut = outline_cut(a, P, first_level, last_level);
    if (P.ITYPE == 3 && any_outlines(cut)) {
        // PLOTDIG serves directly as the copy flag: it is 1 in exactly the case where the input
        // channel was opened above.
        MAKEANRKP(kInputChannel, name, cut, kWorkChannel, a.PLOTDIG);
        // The input is closed after a copy; without one it was never read.
        ch.close_quietly(kInputChannel);
        source = kWorkChannel;
    }
    // Nothing to draw is not an error: the result has no polylines, but DIGFILE is already filled
    // in.
    if (source == 0) return src;

    const store::PolylineLoad got = store::read_polylines(ch.text(source), name, src.lines);
    // Closing comes before the tests below, so a scratch file is already deleted if one of them
    // ends the run.
    ch.close(source);
    if (got.end == store::PolylineEnd::Header) src.bad_header = true;
    // A file that ends within a polyline keeps the polylines before it.
    if (got.end == store::PolylineEnd::Points && !got.cut_short) unreadable_point(got.where());
    check_plottable(src.lines, name);
    return src;
}

}  // namespace lnplan
