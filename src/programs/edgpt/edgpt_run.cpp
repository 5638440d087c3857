/*
 * Gives the points of polylines the elevation of the topography beneath them and writes them as x,
 * y, z lines. EdgptRun::run loads the grid, reads the answers and walks the input header by
 * header; polyline turns each point into local coordinates, asks GETTOPO_EP for the height and
 * writes the world position through PointFile. The output takes its final name only in the last
 * step, so a run that stops earlier leaves no half-written result under that name.
 */
#include "programs/edgpt/edgpt_run.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/workfile.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/edgpt/edgpt_answers.hpp"
#include "store/polygon_file.hpp"
#include "store/project.hpp"

namespace edgpt {

// Interpolates linearly between the four cell centres around a local point, first along y and then
// along x. elevation is set only when Value is returned; z0 is added because the grid holds
// heights relative to it.
TopoAt GETTOPO_EP(float& elevation, double x, double y, const store::SurfaceGrid& grid, float dx, float dy,
                  double z0) {
    const std::int64_t ncol = grid.ncol(), nrow = grid.nrow();
    const float xmax = static_cast<float>(ncol) * dx, ymax = static_cast<float>(nrow) * dy;
    // Written as a negated test so that a NaN coordinate, which fails each comparison, also counts
    // as outside. The outer edges themselves are inside.
    if (!(x >= 0 && x <= xmax && y >= 0 && y <= ymax)) return TopoAt::Outside;
    // Finds the last cell centre at or before the point: with dx = 10 and x = 12, (12 + 5) / 10
    // cuts to column 1, whose centre is 5, and column 2 at 15 is the other neighbour.
    std::int64_t i1 = static_cast<std::int64_t>((x + static_cast<double>(0.5f * dx)) / static_cast<double>(dx));
    std::int64_t j1 = static_cast<std::int64_t>((y + static_cast<double>(0.5f * dy)) / static_cast<double>(dy));
    std::int64_t i2 = i1 + 1, j2 = j1 + 1;
    // In the outer half cell there is a centre on one side only, so both indices fall on the
    // border cell: x = 3 gives columns 0 and 1, and 0 becomes 1.
    if (i1 < 1) i1 = 1;
    if (j1 < 1) j1 = 1;
    if (i2 > ncol) i2 = ncol;
    if (j2 > nrow) j2 = nrow;
    const float xc1 = static_cast<float>(i1) * dx - 0.5f * dx, xc2 = static_cast<float>(i2) * dx - 0.5f * dx;
    const float yc1 = static_cast<float>(j1) * dy - 0.5f * dy, yc2 = static_cast<float>(j2) * dy - 0.5f * dy;
    const std::span<const float> row1 = grid.row(static_cast<int>(j1)), row2 = grid.row(static_cast<int>(j2));
    // The box is shown here, so the caller only has to stop the run.
    if (row1.empty() || row2.empty()) {
        platform::ERRBOX(fortio::pad("ERROR: Error reading topo grid", 64));
        return TopoAt::Unreadable;
    }
    const auto c1 = static_cast<std::size_t>(i1 - 1), c2 = static_cast<std::size_t>(i2 - 1);
    const float z11 = row1[c1], z21 = row1[c2], z12 = row2[c1], z22 = row2[c2];
    // One missing corner is enough to refuse the point, even where its weight would be zero, so
    // the missing mark never enters the arithmetic.
    if (z11 == store::kMissing || z21 == store::kMissing || z12 == store::kMissing || z22 == store::kMissing)
        return TopoAt::Missing;
    float za = z11, zb = z21;
    // Equal centres mean the point lies in the border half cell; row 1 is then used alone, which
    // also avoids a division by zero.
    if (yc2 > yc1) {
        const double t = (y - static_cast<double>(yc1)) / static_cast<double>(yc2 - yc1);
        za = static_cast<float>(static_cast<double>(z11) + t * static_cast<double>(z12 - z11));
        zb = static_cast<float>(static_cast<double>(z21) + t * static_cast<double>(z22 - z21));
    }
    float z = za;
    // The same along x. For x = 12 between the centres 5 and 15 the weight is 0.7, so 100 and 110
    // give 107.
    if (xc2 > xc1)
        z = static_cast<float>(static_cast<double>(za) + (x - static_cast<double>(xc1)) /
                                                             static_cast<double>(xc2 - xc1) *
                                                             static_cast<double>(zb - za));
    elevation = static_cast<float>(static_cast<double>(z) + z0);
    return TopoAt::Value;
}

namespace {

constexpr int kInputChannel = 6;
constexpr int kGridChannel = 7;
constexpr int kOutputChannel = 8;
constexpr int kAnswerChannel = 9;
constexpr const char* kAnswerFile = "EDGPT.ANS";

// The point file while it is written: a work file beside it, put in its
// place by put_in_place() and removed on every other end.
class PointFile {
public:
    // Either leaves file_ pointing at the open work file or stops the run, so write needs no null
    // test. A target that is a directory is refused before any work file is opened.
    explicit PointFile(std::string_view name) : work_(kOutputChannel, name) {
        if (!platform::is_directory(work_.target())) {
            try {
                file_ = &work_.open_text();
                return;
            } catch (const fortio::FileError&) {
            }
        }
        platform::stop_with_error("Cannot Open Output File");
    }

    // One line of x, y and z.
    void write(double x, double y, float z) {
        line_.clear();
        field(x);
        field(y);
        field(z);
        file_->write_line(line_);
    }
    // Closes first, so a failure to write the last data is reported while the target is still
    // untouched. Nothing may be written after this call.
    void put_in_place() {
        try {
            work_.close();
        } catch (const fortio::FileError&) {
            platform::stop_with_error("ERROR: Cannot write File " + work_.target());
        }
        if (!work_.put_in_place()) platform::stop_with_error("ERROR: Cannot overwrite File " + work_.target());
    }

private:
    // F10.2, or the width the value needs when it is wider.
    void field(double v) {
        const std::size_t at = line_.size();
        fortio::append_f(line_, v, 10, 2);
        // A leading asterisk means the number did not fit: 9999999.99 fills the ten places,
        // 12345678.90 needs eleven. It is then removed and written again at its own width. Values
        // that are not finite stay as append_f wrote them.
        if (line_[at] != '*' || !std::isfinite(v)) return;
        line_.resize(at);
        line_ += fortio::trim(fortio::fmt_f(v, 40, 2));
    }

    frame::WorkFile work_;
    fortio::TextFile* file_ = nullptr;
    std::string line_;
};

class EdgptRun {
public:
    explicit EdgptRun(frame::Run& run) : run_(run) {}
    void run();

private:
    // Takes the line number from the input channel, so it may only be called while that channel is
    // open.
    [[noreturn]] void unreadable() const {
        const std::int64_t line = fortio::channels().text(kInputChannel).line_number();
        platform::stop_with_error("ERROR: Unexpected read error on input " + input_ + ", line " + std::to_string(line));
    }
    void polyline(fortio::TextFile& in, const store::PolygonHeader& h, std::int32_t code, PointFile& out);

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    std::string input_;
    store::SurfaceGrid grid_;
};

// Reads each of the polyline's points, including those left out of the output, so the input stands
// at the next header afterwards. A count of zero or less reads nothing.
void EdgptRun::polyline(fortio::TextFile& in, const store::PolygonHeader& h, std::int32_t code, PointFile& out) {
    platform::kit().put_string(platform::kStatusText, "Process Code " + fortio::fmt_i(code, 5));
    for (std::int32_t i = 0; i < h.points; ++i) {
        double x = 0, y = 0;
        if (store::read_polygon_values(in, {&x, &y}) != store::PolygonRead::Read) unreadable();
        // WLD2LOC changes its arguments in place. Working on copies keeps x and y in world
        // coordinates for the output and the warnings.
        double lx = x, ly = y, lz = 0;
        geom::WLD2LOC(P_.origin_east, P_.origin_north, P_.origin_elev, P_.rotation, lx, ly, lz);
        float z = 0;
        switch (GETTOPO_EP(z, lx, ly, grid_, P_.col_size, P_.row_size, P_.origin_elev)) {
            case TopoAt::Value:
                out.write(x, y, z);
                break;
            // A point outside the model or beside missing topography costs a warning and is
            // dropped; the rest of the polyline goes on.
            case TopoAt::Outside:
                platform::ERRBOX("WARNING: Input file contains point beyond model limits");
                break;
            case TopoAt::Missing:
                platform::ERRBOX("WARNING: Point " + std::string(fortio::trim(fortio::fmt_f(x, 40, 2))) + " " +
                                 std::string(fortio::trim(fortio::fmt_f(y, 40, 2))) +
                                 " left out: the topography is missing around it");
                break;
            case TopoAt::Unreadable:
                platform::stop_run("topography row unreadable");
        }
    }
}

void EdgptRun::run() {
    // EDGPT never writes a flag file; one of an earlier run was deleted
    // when the run began.
    run_.FL = std::string(run_.FL.size(), ' ');
    store::PROJLOAD();
    P_ = store::project();
    platform::PROGOPEN(' ', " Create Seam Outcrop Location File");
    // The file has to pass the check before it is opened; a refusal ends the run before the
    // answers are read.
    if (store::DBCHECK(kGridChannel, 2, 2, 0, 0) != 0) platform::stop_run("topography refused");
    store::DBOPEN(kGridChannel, 2, 2, 0, 0, static_cast<int>(store::model_recl(P_.NCOL)));
    grid_.load(kGridChannel, P_.NCOL, P_.NROW);
    // The channel is no longer needed, as later lookups go through grid_.
    fortio::channels().close(kGridChannel);

    A_ = decode_answers(
        frame::load_answers(edgpt_answers(), kAnswerChannel, kAnswerFile, "ERROR: The file EDGPT.ANS does not exist"));
    // The field is padded with blanks to 512 characters, which must not become part of the file
    // name.
    input_ = std::string(fortio::rtrim(A_.LINEFILE));
    fortio::TextFile* in = nullptr;
    try {
        in = &fortio::channels().open_text(kInputChannel, input_, fortio::Status::Old);
    } catch (const fortio::FileError&) {
        platform::stop_with_error("Cannot Open Input File");
    }
    run_.inputs.push_back(input_);
    // Checked before PointFile is built, so a refused name creates no work file.
    if (!frame::output_name_allowed(A_.XYZFILE)) platform::stop_run("output file name refused");
    PointFile out(fortio::rtrim(A_.XYZFILE));
    platform::kit().put_string(platform::kStatusPhase, "Processing file " + input_);

    for (;;) {
        store::PolygonHeader h;
        const store::PolygonRead got = store::read_polygon_header(*in, h);
        // Only a proper end of file leaves the loop; a damaged header stops the run and the output
        // is never put in place.
        if (got == store::PolygonRead::End) break;
        // The code is read as a real: contour files write it as "0.0".
        if (got != store::PolygonRead::Read || !(std::trunc(h.code) == h.code && std::fabs(h.code) < 2.0e9f))
            unreadable();
        // The test above makes this exact: the code is whole and below 2.0e9 in size, which fits
        // 32 bits. A header code of 0.0 becomes 0, while 3.5 has already stopped the run.
        const auto code = static_cast<std::int32_t>(h.code);
        // Both limits are included: 10 to 20 takes codes 10 and 20. The points of a rejected
        // polyline still have to be read past, two values each, or the next header would be looked
        // for among them.
        if (code < A_.CODEMIN || code > A_.CODEMAX) {
            if (store::skip_polygon_points(*in, h.points, 2) != store::PolygonRead::Read) unreadable();
            continue;
        }
        polyline(*in, h, code, out);
    }
    // Reached only after the whole input was read, so the finished file covers all of it.
    out.put_in_place();
}

}  // namespace

// Runs one EdgptRun inside the program frame and returns what run_program returns.
int EDGPT(int argc, char** argv) {
    frame::ProgramInfo info{"EDGPT"};
    info.batch_template = false;  // TF= is taken and ignored
    info.log_start = false;
    return frame::run_program(argc, argv, info, [](frame::Run& run) { EdgptRun(run).run(); });
}

}  // namespace edgpt
