/*
 * Carries a pass from points to grid cells through two work files and a child process. The points
 * are held in memory in file order, and that order is the numbering by which the element file
 * names corners, so it must not change between writing the nodes and filling. The element file is
 * read and checked in full before a Filler touches the grid. The Filler then gathers changes row
 * by row in memory and writes them back in one flush at the end.
 */
#include "trigrid/exchange.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <span>
#include <string_view>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/record_layout.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/cmdline.hpp"
#include "platform/kit.hpp"
#include "platform/process.hpp"
#include "presort/point_files.hpp"
#include "store/modelfile.hpp"
#include "trigrid/geometry.hpp"

namespace trigrid {

using fortio::fmt_f;
using fortio::fmt_i;

// A command given in the options replaces the whole vector, program and arguments alike; nothing
// is appended to it.
std::vector<std::string> triangulator_command(const Options& opt) {
    if (!opt.command.empty()) return opt.command;
    return {platform::program_folder() + "/deltri", "QXPOINTS"};
}

namespace {

struct Point {
    float x = 0, y = 0, v = 0;
};

// Corner numbers count from 1, as in the node file; subtract 1 to index the points.
struct Corners {
    std::int64_t k1 = 0, k2 = 0, k3 = 0;
};

void report(const std::string& line) { fortio::channels().text(kReportChannel).write_line(line); }

// The point file's records from 1 up to the first that cannot be read.
std::vector<Point> read_points() {
    auto& f = fortio::channels().direct(kPointChannel);
    std::vector<Point> pts;
    pts.reserve(static_cast<std::size_t>(std::max<std::int64_t>(f.records(), 0)));
    std::array<std::byte, presort::SurfacePointRec::kSize> rec{};
    presort::SurfacePointRec p;
    // The failed read is the only end test; the record count above merely sizes the vector.
    for (std::int64_t r = 1; f.read(r, rec); ++r) {
        fortio::layout::decode(rec, p);
        pts.push_back({p.x, p.y, p.v});
    }
    return pts;
}

// Coordinates go out with four decimals, so the triangulator works on rounded values while the
// filling uses the points as read.
void write_node_file(const std::vector<Point>& pts) {
    auto& ch = fortio::channels();
    auto& f = ch.open_text(kNodeChannel, kNodeFile, fortio::Status::Replace);
    f.write_line(fmt_i(static_cast<std::int64_t>(pts.size()), 10) + fmt_i(2, 10) + fmt_i(1, 10) + fmt_i(0, 10));
    std::string line;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Point i is numbered i + 1, the number that the element file's corners refer to.
        line = fmt_i(static_cast<std::int64_t>(i + 1), 10);
        line += fmt_f(pts[i].x, 15, 4);
        line += fmt_f(pts[i].y, 15, 4);
        line += fmt_f(pts[i].v, 15, 4);
        f.write_line(line);
    }
    // Closed here so that the file is complete on disk before the child process reads it.
    ch.close(kNodeChannel);
}

// The first `want` integers of an element-file line (items separated by
// blanks or commas); false when it holds fewer or an item is no integer.
bool line_integers(std::string_view line, std::int64_t* out, int want) {
    int got = 0;
    std::size_t i = 0;
    auto sep = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; };
    // With want 4, the line "7, 1 2 3 9" gives 7, 1, 2, 3 and the 9 is never looked at.
    while (got < want) {
        while (i < line.size() && sep(line[i])) ++i;
        if (i == line.size()) return false;
        std::size_t j = i;
        while (j < line.size() && !sep(line[j])) ++j;
        std::string item(line.substr(i, j - i));
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old value would
        // reject a good number.
        errno = 0;
        const long long v = std::strtoll(item.c_str(), &end, 10);
        // The end must be reached, so items such as "12a" or "3.0" fail instead of being cut
        // short.
        if (errno != 0 || end != item.c_str() + item.size()) return false;
        out[got++] = v;
        i = j;
    }
    return true;
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t\r,") == std::string_view::npos;
}

// Reads the whole element file open on its channel; false when it is
// short, malformed or names a corner that is no point of the node file.
bool read_elements(std::int64_t count, std::vector<Corners>& tri) {
    auto& f = fortio::channels().text(kElementChannel);
    std::string line;
    // The -1 stands for no header found yet; a header of 0 is valid and gives an empty list.
    std::int64_t T = -1;
    while (f.read_line(line)) {
        if (blank(line)) continue;
        if (!line_integers(line, &T, 1) || T < 0) return false;
        break;
    }
    if (T < 0) return false;
    tri.clear();
    // A plane triangulation of n points has fewer than 2n triangles, so this bound keeps a wild
    // header count from reserving huge memory: 10 points reserve at most 28.
    tri.reserve(static_cast<std::size_t>(std::min<std::int64_t>(T, 2 * count + 8)));
    // Reading stops after the Tth triangle, so lines that follow it have no effect.
    while (static_cast<std::int64_t>(tri.size()) < T) {
        if (!f.read_line(line)) return false;
        if (blank(line)) continue;
        // The first item, the triangle's own number, must be an integer but is otherwise unused.
        std::int64_t v[4];
        if (!line_integers(line, v, 4)) return false;
        for (int c = 1; c < 4; ++c)
            if (v[c] < 1 || v[c] > count) return false;
        tri.push_back({v[1], v[2], v[3]});
    }
    return true;
}

// A cell index of a triangle's range: truncated toward zero, held far
// outside every grid when out of range; false for a coordinate that is no
// number.
bool cell_index(double v, std::int64_t& out) {
    if (!std::isfinite(v)) return false;
    // Clamped before the cast, because converting a value outside the integer's range is
    // undefined.
    out = static_cast<std::int64_t>(std::trunc(std::clamp(v, -1.0e9, 1.0e9)));
    return true;
}

// Fills triangles one at a time into rows held in memory; nothing reaches the grid file until
// flush is called. It keeps references to the pass and the points, so both must outlive it.
class Filler {
public:
    Filler(const Pass& pass, const std::vector<Point>& pts, int WRITEFILE)
        : P_(pass), pts_(pts), write_(WRITEFILE == 1) {}

    // PTR for triangle t.
    void triangle(const Corners& k, std::int64_t t, int& error);
    // Writes the rows that changed.
    void flush();

private:
    void fill(int& error);
    float* row(std::int64_t r);

    const Pass& P_;
    const std::vector<Point>& pts_;
    bool write_;
    bool warned_ = false;
    // The fourth entry repeats the first, which closes the ring for the inside test and the
    // polyline.
    std::array<double, 4> PXA_{}, PYA_{}, PZA_{};
    // Row r starts at (r - 1) * NCOL, while the two flag vectors are indexed by r itself and leave
    // entry 0 unused.
    std::vector<float> rows_;
    std::vector<char> loaded_, changed_;
};

float* Filler::row(std::int64_t r) {
    const auto ncol = static_cast<std::size_t>(P_.NCOL);
    // Allocated on the first row needed, so a pass that hits no cell centre takes no memory. The
    // size never changes afterwards, which keeps returned pointers valid.
    if (rows_.empty()) {
        rows_.assign(ncol * static_cast<std::size_t>(P_.NROW), 0.0f);
        loaded_.assign(static_cast<std::size_t>(P_.NROW) + 1, 0);
        changed_.assign(static_cast<std::size_t>(P_.NROW) + 1, 0);
    }
    float* p = rows_.data() + static_cast<std::size_t>(r - 1) * ncol;
    if (!loaded_[static_cast<std::size_t>(r)]) {
        // The row's present values are read first, since flush writes whole rows and cells outside
        // the triangles must keep theirs.
        store::MODRREC(kGridChannel, std::span<float>(p, ncol), P_.NCOL, r, 1);
        loaded_[static_cast<std::size_t>(r)] = 1;
    }
    return p;
}

void Filler::triangle(const Corners& k, std::int64_t t, int& error) {
    const std::array<std::int64_t, 4> corner{k.k1, k.k2, k.k3, k.k1};
    for (std::size_t e = 0; e < 4; ++e) {
        const Point& p = pts_[static_cast<std::size_t>(corner[e] - 1)];
        PXA_[e] = p.x;
        PYA_[e] = p.y;
        PZA_[e] = p.v;
    }
    fill(error);
    // Reached whatever fill did, so triangles outside the window and degenerate ones are also
    // written as polylines.
    if (!write_) return;
    auto& out = fortio::channels().text(kPolylineChannel);
    out.write_line(fmt_i(t, 8) + " 0.0 0.0 4");
    for (std::size_t e = 0; e < 4; ++e) {
        double x = PXA_[e], y = PYA_[e], z = 0.0;
        geom::LOC2WLD(P_.origin_east, P_.origin_north, P_.origin_elev, P_.rotation, x, y, z);
        out.write_line(fmt_f(x, 15, 3) + fmt_f(y, 15, 3));
    }
}

void Filler::fill(int& error) {
    const double xmin = *std::min_element(PXA_.begin(), PXA_.end());
    const double xmax = *std::max_element(PXA_.begin(), PXA_.end());
    const double ymin = *std::min_element(PYA_.begin(), PYA_.end());
    const double ymax = *std::max_element(PYA_.begin(), PYA_.end());
    const double cs = P_.col_size, rs = P_.row_size;
    std::int64_t c1 = 0, c2 = 0, r1 = 0, r2 = 0;
    // With 10-unit columns, x from 12 to 27 gives columns 1 to 3. Column 1, centred at 5, is one
    // too many; the range only has to be wide enough, as INTRIANG decides each cell.
    if (!cell_index(xmin / cs, c1) || !cell_index(xmax / cs + 1.0, c2) || !cell_index(ymin / rs, r1) ||
        !cell_index(ymax / rs + 1.0, r2))
        return;
    // Leaving before the plane is computed means that a degenerate triangle outside the window
    // does not fail the pass.
    if (c1 > P_.IC2 || c2 < P_.IC1 || r1 > P_.IR2 || r2 < P_.IR1) return;
    c1 = std::max<std::int64_t>(c1, P_.IC1);
    c2 = std::min<std::int64_t>(c2, P_.IC2);
    r1 = std::max<std::int64_t>(r1, P_.IR1);
    r2 = std::min<std::int64_t>(r2, P_.IR2);

    Plane pl;
    const bool ok = PLNEQN({PXA_[0], PYA_[0], PZA_[0], PXA_[1], PYA_[1], PZA_[1], PXA_[2], PYA_[2], PZA_[2]}, pl);
    if (!ok || pl.C == 0.0) {
        // Coincident corners, or corners on one line in plan: no plane to
        // take a value from. The triangle is passed over and the pass fails.
        error = 1;
        // The box appears once per pass at most, and only when the second corner coincides with
        // another; corners in line in plan set error without a box.
        if (!ok && !warned_) {
            warned_ = true;
            platform::kit().message_box(platform::Buttons::OK, platform::Icon::Information, platform::kOK,
                                        " Warning:  Zero distance vector in DIRCOS! - Fatal Error.",
                                        "Strativa Error");
        }
        return;
    }
    for (std::int64_t r = r1; r <= r2; ++r) {
        // Cell centres lie half a cell in: row 3 of 10-unit rows is at 25.
        const float y = (static_cast<float>(r) - 0.5f) * P_.row_size;
        float* cells = nullptr;
        for (std::int64_t c = c1; c <= c2; ++c) {
            const float x = (static_cast<float>(c) - 0.5f) * P_.col_size;
            if (!INTRIANG(PXA_, PYA_, x, y)) continue;
            // The row is fetched at its first hit, so rows without one are neither read nor
            // written.
            if (!cells) cells = row(r);
            // The plane equation solved for z. If two triangles claim a cell, the later one in the
            // file wins.
            cells[c - 1] = static_cast<float>(-(pl.A * x + pl.B * y + pl.D) / pl.C);
            changed_[static_cast<std::size_t>(r)] = 1;
        }
    }
}

void Filler::flush() {
    if (rows_.empty()) return;
    const auto ncol = static_cast<std::size_t>(P_.NCOL);
    for (std::int64_t r = 1; r <= P_.NROW; ++r) {
        if (!changed_[static_cast<std::size_t>(r)]) continue;
        store::MODWREC(kGridChannel, std::span<const float>(rows_.data() + static_cast<std::size_t>(r - 1) * ncol, ncol),
                       P_.NCOL, r);
    }
}

// Opens the element file: at once, since the triangulator has ended, and
// then, for one that leaves it late, after each pause as long as the polls
// last; the status of the last failed open otherwise.
bool open_elements(int& status) {
    auto& ch = fortio::channels();
    // Attempt 0 does not wait, so there are up to 52 opens with 51 pauses between them, about 25
    // seconds in all.
    for (int attempt = 0; attempt <= kElementPolls; ++attempt) {
        if (attempt > 0) platform::clock().sleep(kElementPause);
        try {
            errno = 0;
            ch.open_text(kElementChannel, kElementFile, fortio::Status::Old);
            return true;
        } catch (const fortio::FileError&) {
            // An open can fail without setting errno; ENOENT then stands in, so the caller's
            // message never shows 0.
            status = errno != 0 ? errno : ENOENT;
            ch.close_quietly(kElementChannel);
        }
    }
    return false;
}

}  // namespace

void TRIANGLE_DELGRD(const Pass& pass, int WRITEFILE, int& error, const Options& opt) {
    error = 0;
    // DATIN: the node file, then the triangulator.
    const std::vector<Point> pts = read_points();
    write_node_file(pts);
    const auto count = static_cast<std::int64_t>(pts.size());
    // Also covers an empty point file; the old element file is then left alone.
    if (count < 4) {
        report("  WARNING: Not enough points to triangulate.");
        error = 1;
        return;
    }
    // Files of an earlier, unfinished run are never read against these points.
    if (!frame::DELOLD(kElementFile) || !frame::DELOLD(kNodeOutFile)) {
        error = 1;
        return;
    }
    const platform::ChildResult child = platform::run_child(triangulator_command(opt), {}, opt.time_limit);
    if (!child.started || child.timed_out || child.status != 0) {
        platform::ERRBOX("ERROR: Could Not run TRIANGLE.EXE on Work File");
        error = 1;
        return;
    }

    // TRIOUT: the element file, checked whole before any cell changes.
    int status = 0;
    if (!open_elements(status)) {
        platform::ERRBOX("Cannot open triangle file QXPOINTS.1.ELE " + fmt_i(status, 5, 5));
        error = 1;
        return;
    }
    std::vector<Corners> tri;
    const bool complete = read_elements(count, tri);
    // Closed before the result is tested, so the channel is released on either outcome.
    fortio::channels().close(kElementChannel, true);
    if (!complete) {
        platform::ERRBOX("ERROR: The triangle file QXPOINTS.1.ELE is incomplete or names a point not in " +
                         std::string(kNodeFile));
        error = 1;
        return;
    }
    Filler filler(pass, pts, WRITEFILE);
    for (std::size_t j = 0; j < tri.size(); ++j) filler.triangle(tri[j], static_cast<std::int64_t>(j + 1), error);
    // Runs even when a degenerate triangle has set error, so the grid keeps the cells of the good
    // triangles.
    filler.flush();
}

}  // namespace trigrid
