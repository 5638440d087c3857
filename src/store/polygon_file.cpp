#include "store/polygon_file.hpp"

#include <charconv>
#include <span>
#include <string_view>
#include <system_error>

#include "fortio/files.hpp"
#include "fortio/listread.hpp"

namespace store {

namespace {

// The common form of a point line: plain decimal numbers (an optional sign,
// digits with an optional point, no exponent) separated by blanks or by
// single commas, read without the general list-directed scanner. The values
// are those the scanner gives (both round the decimal number correctly).
// False, with nothing stored, when the line holds any other form or fewer
// numbers than `out`; the caller then reads the line the general way.
bool plain_doubles(std::string_view line, std::span<double* const> out) {
    constexpr std::size_t kLongest = 40;
    double v[3] = {0, 0, 0};
    std::size_t i = 0;
    const std::size_t n = line.size();
    for (std::size_t k = 0; k < out.size(); ++k) {
        while (i < n && line[i] == ' ') ++i;
        if (k > 0 && i < n && line[i] == ',') {
            ++i;
            while (i < n && line[i] == ' ') ++i;
        }
        const std::size_t start = i;
        if (i < n && (line[i] == '+' || line[i] == '-')) ++i;
        const std::size_t digits = i;
        bool point = false, digit = false;
        for (; i < n; ++i) {
            const char c = line[i];
            if (c >= '0' && c <= '9') {
                digit = true;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (!digit || i - start > kLongest) return false;
        if (i < n && line[i] != ' ' && line[i] != ',') return false;
        const char* from = line.data() + (line[start] == '+' ? digits : start);
        const auto [end, ec] = std::from_chars(from, line.data() + i, v[k]);
        if (ec != std::errc() || end != line.data() + i) return false;
    }
    for (std::size_t k = 0; k < out.size(); ++k) *out[k] = v[k];
    return true;
}

}  // namespace

void list_read_lines(fortio::TextFile& file, std::initializer_list<fortio::Target> targets, bool* any) {
    thread_local std::string first;
    if (!file.read_line(first)) {
        fortio::list_read([](std::string&) { return false; }, targets);  // the end-of-file error
        return;
    }
    double* doubles[3] = {nullptr, nullptr, nullptr};
    std::size_t count = 0;
    for (const fortio::Target& t : targets) {
        double* const* d = std::get_if<double*>(&t);
        if (d == nullptr || count == 3) {
            count = 0;
            break;
        }
        doubles[count++] = *d;
    }
    if (count > 0 && plain_doubles(first, std::span<double* const>(doubles, count))) {
        if (any) *any = true;
        return;
    }
    bool pending = true;
    const fortio::LineSource next = [&](std::string& out) {
        if (pending) {
            pending = false;
            out = first;
        } else if (!file.read_line(out)) {
            return false;
        }
        if (any && out.find_first_not_of(" \t\r") != std::string::npos) *any = true;
        return true;
    };
    fortio::list_read(next, targets);
}

PolygonRead read_polygon_values(fortio::TextFile& file, std::initializer_list<fortio::Target> targets) {
    // Whether a line with something on it was met: the end of the file
    // after blank lines only is the end of the polygons, the end after a
    // value a list cut short.
    bool any = false;
    try {
        list_read_lines(file, targets, &any);
    } catch (const fortio::ReadError& e) {
        return e.end_of_file && !any ? PolygonRead::End : PolygonRead::Unreadable;
    } catch (const fortio::FileError&) {
        return PolygonRead::Unreadable;
    }
    return PolygonRead::Read;
}

PolygonRead read_polygon_header(fortio::TextFile& file, PolygonHeader& header) {
    return read_polygon_values(file, {&header.first, &header.second, &header.code, &header.points});
}

PolygonRead skip_polygon_points(fortio::TextFile& file, std::int32_t n, int values) {
    double v[3] = {0, 0, 0};
    for (std::int32_t i = 0; i < n; ++i) {
        const PolygonRead r = values == 3 ? read_polygon_values(file, {&v[0], &v[1], &v[2]}) : read_polygon_values(file, {&v[0], &v[1]});
        if (r != PolygonRead::Read) return PolygonRead::Unreadable;
    }
    return PolygonRead::Read;
}

void PolylineSet::clear() {
    headers.clear();
    starts.assign(1, 0);
    x.clear();
    y.clear();
}

std::string PolylineLoad::where() const { return file + ", line " + std::to_string(line); }

PolylineLoad read_polylines(fortio::TextFile& file, std::string_view name, PolylineSet& set) {
    set.clear();
    PolylineLoad got;
    got.file = std::string(name);
    const auto failed = [&](PolylineEnd end) {
        got.end = end;
        got.line = file.line_number();
        return got;
    };
    for (;;) {
        PolygonHeader h;
        const PolygonRead r = read_polygon_header(file, h);
        if (r == PolygonRead::End) return got;
        if (r == PolygonRead::Unreadable) return failed(PolylineEnd::Header);
        // The points go on the set's tables at once and are taken back
        // when the polyline is cut short.
        const std::size_t kept = set.x.size();
        for (std::int32_t i = 0; i < h.points; ++i) {
            double px = 0, py = 0;
            const PolygonRead pr = read_polygon_values(file, {&px, &py});
            if (pr != PolygonRead::Read) {
                set.x.resize(kept);
                set.y.resize(kept);
                got.cut_short = pr == PolygonRead::End;
                return failed(PolylineEnd::Points);
            }
            set.x.push_back(px);
            set.y.push_back(py);
        }
        set.headers.push_back(h);
        set.starts.push_back(set.x.size());
    }
}

}  // namespace store
