/*
 * Computes the fill volume of each contour and builds the raised surface in memory. The run loads
 * the project, answers and starting grid, then takes the source one contour at a time: header,
 * points, a work file that RDPOLY turns into the current polygon, and a fill of the cells inside
 * it. The contours share dump_, total_ and contours_, which grow until the source ends. Only then
 * are the grid and the pit entry stored and the volumes printed, so a stop while reading leaves
 * the stored surface alone.
 */
#include "programs/splvl/splvl_run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "plot/maps.hpp"
#include "programs/splvl/splvl_answers.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/polygon.hpp"
#include "store/polygon_file.hpp"
#include "store/project.hpp"

namespace splvl {

// With zorig 1000 and a level height of 15, elevation 1234 is 15.6 levels up, cut to 15, so the
// toe is 1225. The cut goes toward zero, so elevation 990, which is -0.67 levels, gives 1000.
float bench_toe(float elevation, double zorig, float lev_size) {
    const double lev = lev_size;
    const double t = std::trunc((static_cast<double>(elevation) - zorig) / lev);
    return static_cast<float>(t * lev + zorig);
}

namespace {

constexpr int kAnswerChannel = 5;  // and the work file as RDPOLY reads it
constexpr int kStartChannel = 19;
constexpr int kSourceChannel = 20;
constexpr int kWorkChannel = 21;
constexpr int kDumpChannel = 22;
constexpr int kPitListChannel = 23;
constexpr int kReportChannel = 33;
constexpr const char* kAnswerFile = "SPLVL.ANS";
constexpr const char* kReport = "SPLVL.PRN";
constexpr const char* kWorkFile = "SPLVL.TMP";
constexpr int kSurface = 2, kSubType = 2;
// Also the capacity reserved for contours_ in run(), so adding a contour does not move the earlier
// ones.
constexpr int kMaxContours = 500;
constexpr int kMaxPoints = 1000;

struct Contour {
    float toe = 0;
    float volume = 0;
};

class SplvlRun {
public:
    explicit SplvlRun(frame::Run& run) : run_(run) {}
    ~SplvlRun() {
        // A map's scratch copy goes with the run, however it ends.
        fortio::channels().close_quietly(kSourceChannel, scratch_);
    }
    void run();

private:
    void start_report();
    void read_surfaces();
    void open_source();
    bool contour();
    void read_points(std::int32_t n);
    void write_work_file();
    void fill(const Contour& c, const std::array<float, 4>& box);
    void store_surface();
    void finish_report();
    void out(std::string_view line) { fortio::channels().text(kReportChannel).write_line(line); }
    [[noreturn]] void source_error(const std::string& what) const;

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    std::string title_;  // the run title without its second output name
    std::string unit_;   // 12 characters
    float factor_ = 0;   // thousands of cubic units per unit of thickness in a cell
    // The trimmed source name, used in messages and to recognise a map by its leading '@'.
    std::string source_;
    bool scratch_ = false;
    // Heights in both grids are relative to P_.origin_elev, while contour toes are true
    // elevations; fill() converts between the two.
    std::vector<float> topo_, dump_;  // the surfaces, row r at (r - 1) * NCOL
    std::vector<Contour> contours_;
    // Summed cell by cell beside the contour volumes, not from their printed values.
    float total_ = 0;
    std::vector<double> x_, y_;       // the points of the contour being read
    std::vector<float> crossings_;    // of one row of cell centres
};

void SplvlRun::start_report() {
    const std::string& u = P_.unit;
    // Cells of 50 by 50 give 2.5 thousand square units. In feet, division by 27 makes that about
    // 0.0926 thousand cubic yards per foot of thickness.
    const float area = P_.col_size * P_.row_size / 1000.0f;
    // An empty unit name takes the metre branch.
    if (!u.empty() && (u[0] == 'F' || u[0] == 'f')) {
        unit_ = fortio::pad("K-Cu-Yards", 12);
        factor_ = area / 27.0f;
    } else {
        unit_ = fortio::pad("K-Cu-Meters", 12);
        factor_ = area;
    }
    A_ = decode_answers(
        frame::load_answers(splvl_answers(), kAnswerChannel, kAnswerFile, "ERROR: The file SPLVL.ANS does not exist"));
    // The run keeps the full answer title; the report and the pit entry use the stripped one,
    // padded to 64 characters.
    run_.title = A_.ANSNAME;
    frame::STRIPAMP(A_.ANSNAME, title_);
    title_ = fortio::pad(title_, 64);
    frame::RPTHEAD(P_, title_, kReportChannel);
    int page = 2;
    frame::PRTHEAD(kReportChannel, page);
    out("");
    out(" WASTE DUMP VOLUME CALCULATION");
    out("");
    out(" RUN: " + title_);
    out("");
    out("");
    out(" Date and time started   : " + platform::DATEGET() + "  " + platform::TIMEGET());
    out("");
    out("");
    platform::kit().put_string(platform::kStatusText, "Calculating Volume");
}

// The starting surface is read whole; the dump surface starts as its copy.
void SplvlRun::read_surfaces() {
    if (store::DBCHECK(kStartChannel, kSurface, kSubType, A_.STARTLAB, 0) != 0)
        platform::stop_run("starting surface refused");
    // Checked before the source is read, so a long run cannot end by replacing the surface it
    // started from.
    if (A_.STARTLAB == A_.DUMPLAB) platform::stop_with_error("ERROR: Output grid cannot equal input grid");
    // Label 0 is the topography T200, which has no pit-list entry.
    if (A_.DUMPLAB < 1 || A_.DUMPLAB > store::PitRecord::kRecords)
        platform::stop_with_error("ERROR: Output grid DUMPLAB must be a pit surface 1 to 99, not " +
                                  std::to_string(A_.DUMPLAB));
    store::DBOPEN(kStartChannel, kSurface, kSubType, A_.STARTLAB, 0, static_cast<int>(store::model_recl(P_.NCOL)));
    const auto ncol = static_cast<std::size_t>(P_.NCOL);
    // Sized for the whole model, because contours may come in any order and touch any row.
    topo_.assign(ncol * static_cast<std::size_t>(P_.NROW), 0.0f);
    for (std::int32_t r = 1; r <= P_.NROW; ++r)
        store::MODRREC(kStartChannel, std::span<float>(topo_).subspan(static_cast<std::size_t>(r - 1) * ncol, ncol),
                       P_.NCOL, r, 1);
    fortio::channels().close(kStartChannel);
    // Copied once all rows are in, so cells that no contour raises are stored with their starting
    // height.
    dump_ = topo_;
}

void SplvlRun::open_source() {
    // Taken before the answer goes to MAPCHOOSE, so messages show the name as the answers gave it.
    source_ = std::string(fortio::rtrim(A_.POLYFILE));
    std::int32_t istat = 0;
    plot::MAPCHOOSE(A_.POLYFILE, kSourceChannel, istat);
    // Set before the status is tested, so the destructor already knows about a map's scratch copy
    // if the open failed.
    scratch_ = !source_.empty() && source_.front() == '@';
    if (istat < 0) platform::stop_with_error("ERROR: Could not open Polyline file " + source_);
}

void SplvlRun::source_error(const std::string& what) const {
    // The line is where the reader stands when the error is found, so the message must be built
    // before anything more is read.
    const std::int64_t line = fortio::channels().text(kSourceChannel).line_number();
    platform::stop_with_error("ERROR: " + what + " in " + source_ + ", line " + std::to_string(line));
}

// n must not be negative, since it becomes a vector size; contour() turns a negative count into 0.
// The resize also drops surplus points of the previous contour. An end of file is an error here,
// though between contours it is the normal finish.
void SplvlRun::read_points(std::int32_t n) {
    fortio::TextFile& in = fortio::channels().text(kSourceChannel);
    x_.resize(static_cast<std::size_t>(n));
    y_.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < x_.size(); ++i) {
        const store::PolygonRead got = store::read_polygon_values(in, {&x_[i], &y_[i]});
        if (got == store::PolygonRead::End) source_error("The contour source ends inside a contour");
        if (got != store::PolygonRead::Read) source_error("Unreadable contour point");
    }
}

// The contour's points as RDPOLY reads them, at full precision.
void SplvlRun::write_work_file() {
    // Each contour replaces the file of the one before. It is closed again at the end because
    // RDPOLY opens it by name on another channel.
    fortio::TextFile& f = fortio::channels().open_text(kWorkChannel, kWorkFile, fortio::Status::Replace);
    f.write_line(fortio::FreeLine().text(" SPLVL WORK FILE ").str());
    for (std::size_t i = 0; i < x_.size(); ++i) f.write_line(fortio::FreeLine().real8(x_[i]).real8(y_[i]).str());
    fortio::channels().close(kWorkChannel);
}

// One column or row window limit: the integer part of a local coordinate
// over the cell size, held to 1..n.
std::int32_t cell_limit(float coord, float size, std::int32_t n, std::int32_t add) {
    // For coordinate 130 and size 50, q is 2.6: add 0 gives 2 for a lower limit and add 1 gives 3
    // for an upper one. The window may be a cell too wide, which costs only a few tests, as fill()
    // checks each centre itself.
    const float q = coord / size;
    // Written as a negated test so that a NaN also leaves here; neither it nor a huge quotient
    // reaches the integer conversion.
    if (!(q < static_cast<float>(n))) return n;
    if (!(q >= 0.0f)) return std::max(1, std::min(n, add));
    return std::clamp(static_cast<std::int32_t>(q) + add, 1, n);
}

// Needs the polygon RDPOLY has just loaded, with box as its limits in local coordinates: x from
// and to, then y from and to. Each row's crossings with the outline decide which cell centres are
// inside.
void SplvlRun::fill(const Contour& c, const std::array<float, 4>& box) {
    const std::int32_t c1 = cell_limit(box[0], P_.col_size, P_.NCOL, 0);
    // Keeps at least one column in the window; the row limits do the same.
    const std::int32_t c2 = std::max(c1, cell_limit(box[1], P_.col_size, P_.NCOL, 1));
    const std::int32_t r1 = cell_limit(box[2], P_.row_size, P_.NROW, 0);
    const std::int32_t r2 = std::max(r1, cell_limit(box[3], P_.row_size, P_.NROW, 1));
    const geom::Polygon& poly = store::polygon_store().polygon();
    const float top = c.toe + P_.lev_size;
    // The bench top is held twice: top as a true elevation to compare with the ground, top_rel
    // from the model origin as the grids store it.
    const double top_rel = static_cast<double>(top) - P_.origin_elev;
    const auto ncol = static_cast<std::size_t>(P_.NCOL);
    // c refers to the last entry of contours_, so the sums are kept in locals and written back
    // once after the loops.
    float volume = c.volume, total = total_;
    for (std::int32_t i = r1; i <= r2; ++i) {
        // The height of the row's cell centres: row 3 with size 50 lies at 125.
        const float yc = (static_cast<float>(i) - 0.5f) * P_.row_size;
        crossings_.clear();
        poly.crossings(yc, crossings_);
        // The sweep below moves left only forward, which needs ascending crossings.
        std::sort(crossings_.begin(), crossings_.end());
        const float* topo = topo_.data() + static_cast<std::size_t>(i - 1) * ncol;
        float* dump = dump_.data() + static_cast<std::size_t>(i - 1) * ncol;
        std::size_t left = 0;  // crossings strictly left of the centre
        for (std::int32_t j = c1; j <= c2; ++j) {
            const float xc = (static_cast<float>(j) - 0.5f) * P_.col_size;
            while (left < crossings_.size() && crossings_[left] < xc) ++left;
            // An odd number of crossings to the left means inside. With crossings at 40 and 160,
            // centre 25 has none and is outside, 75 has one and is inside, 175 has two and is
            // outside.
            if (!poly.in_box(xc, yc) || left % 2 == 0) continue;
            const auto k = static_cast<std::size_t>(j - 1);
            // Ground comes from the starting surface, not from dump_, so earlier contours do not
            // change the thickness measured here.
            const auto ground = static_cast<float>(static_cast<double>(topo[k]) + P_.origin_elev);
            float thickness = 0;
            if (ground < top) {
                // With toe 1225 and top 1240, ground at 1230 gives 10. Ground at 1200 gives 15, as
                // a bench counts only its own height, and ground at 1240 or above gives nothing.
                thickness = top - std::max(c.toe, ground);
                // The surface is only ever raised, so the highest bench over a cell wins whatever
                // the order of the contours.
                if (static_cast<double>(dump[k]) < top_rel) dump[k] = static_cast<float>(top_rel);
            }
            volume += thickness * factor_;
            total += thickness * factor_;
        }
    }
    contours_.back().volume = volume;
    total_ = total;
}

// One contour read and applied; false at the end of the source.
bool SplvlRun::contour() {
    fortio::TextFile& in = fortio::channels().text(kSourceChannel);
    store::PolygonHeader h;
    const store::PolygonRead got = store::read_polygon_header(in, h);
    if (got == store::PolygonRead::End) return false;
    if (got != store::PolygonRead::Read) source_error("Unreadable contour header");
    platform::kit().put_string(platform::kStatusCounter, "Process " + fortio::fmt_f(h.first, 12, 1));
    // Asked once a contour, before this one is recorded.
    if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
    // Tested before the contour is added, so 500 are accepted and the header of the next one stops
    // the run.
    if (contours_.size() == kMaxContours)
        source_error("More than " + std::to_string(kMaxContours) + " contours");
    if (h.points > kMaxPoints)
        source_error("More than " + std::to_string(kMaxPoints) + " points in contour " +
                     std::to_string(contours_.size() + 1));
    // Recorded before the corner test, so a skipped contour keeps its number in the report, with
    // volume 0.
    contours_.push_back({bench_toe(h.first, P_.origin_elev, P_.lev_size), 0.0f});
    // The points are read even if the contour is then skipped; otherwise the next header would be
    // looked for among them.
    read_points(std::max(h.points, 0));
    write_work_file();
    // A contour of fewer than three corners (a closing repeat of the first
    // not counted) encloses no cell centre; one without points is skipped
    // as well.
    std::size_t corners = x_.size();
    // Four points with the last equal to the first count as three corners, which is enough.
    if (corners > 1 && x_.front() == x_.back() && y_.front() == y_.back()) --corners;
    if (corners < 3) return true;
    std::string ptitle;
    std::int32_t status = 0;
    std::array<float, 4> box{};
    // Origin and rotation go along because fill() compares the outline with cell centres in the
    // model's local coordinates.
    store::RDPOLY(kAnswerChannel, kWorkFile, P_.origin_east, P_.origin_north, P_.rotation, ptitle, status, box);
    if (status != store::PolygonStore::Read) platform::stop_with_error("ERROR: Polyline Work File Error");
    fill(contours_.back(), box);
    return true;
}

// The dump surface replaces the grid of DUMPLAB, then its pit entry is
// stored.
void SplvlRun::store_surface() {
    // All rows go through the work surface before commit(), and the pit entry follows it, so the
    // list is not updated for a grid still being written.
    store::PitSurfaceWork surface(A_.DUMPLAB, kDumpChannel, "SPLVL");
    surface.open(P_.NCOL);
    const auto ncol = static_cast<std::size_t>(P_.NCOL);
    for (std::int32_t r = 1; r <= P_.NROW; ++r)
        store::MODWREC(kDumpChannel, std::span<const float>(dump_).subspan(static_cast<std::size_t>(r - 1) * ncol, ncol),
                       P_.NCOL, r);
    surface.commit();
    store::PitEntry e;
    // The entry's start is the dump label itself, not STARTLAB.
    e.start = A_.DUMPLAB;
    e.stamp = std::string(16, ' ');
    e.text = std::string(6, ' ');
    e.title = title_;
    if (store::CONEPUT(A_.DUMPLAB, e, kPitListChannel) != 0) platform::stop_run("pit list not written");
    fortio::channels().close_quietly(kPitListChannel);
}

void SplvlRun::finish_report() {
    // One line per contour in source order, skipped ones included.
    for (std::size_t k = 0; k < contours_.size(); ++k)
        out(" POLYGON # " + fortio::fmt_i(static_cast<std::int64_t>(k + 1), 3) + "  TOE ELEV " +
            fortio::fmt_f(contours_[k].toe, 10, 2) + "  VOLUME = " + fortio::fmt_f(contours_[k].volume, 12, 3) + " " +
            unit_);
    out("");
    out("");
    out(" TOTAL VOLUME IS " + fortio::fmt_f(total_, 12, 3) + " " + unit_);
    out("");
    out("");
    out(" NEW SURFACE STORED IN CONE NUMBER " + fortio::fmt_i(A_.DUMPLAB, 2));
    out(" TITLE: " + title_);
}

void SplvlRun::run() {
    store::PROJLOAD();
    // The project comes first, since the report's units, the grid sizes and the origin are all
    // taken from it.
    P_ = store::project();
    platform::PROGOPEN(' ', "Calculate Dump Volume");
    // The old report must be gone before the open below, which asks for a new file.
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite SPLVL.PRN");
    fortio::channels().open_text(kReportChannel, kReport, fortio::Status::New);
    start_report();
    read_surfaces();
    open_source();
    x_.reserve(kMaxPoints);
    y_.reserve(kMaxPoints);
    contours_.reserve(kMaxContours);
    while (contour()) {
    }
    store_surface();
    finish_report();
}

}  // namespace

int SPLVL(int argc, char** argv) {
    frame::ProgramInfo info{"SPLVL"};
    info.batch_template = false;  // TF= is taken and ignored
    info.log_start = false;
    info.hooks = true;
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        run.output = kReport;
        // The temporary is destroyed at the end of this statement, so the contour source is closed
        // before the run function returns.
        SplvlRun(run).run();
        run.first_channel = 94;  // the value the end hook is given
    });
}

}  // namespace splvl
