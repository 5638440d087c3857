/*
 * Draws the window of one grid level as a mesh with a skirt and writes the plot and its scale
 * file. The steps run in a fixed order: start loads the project and answers, read_grid fills GRID_
 * and the pens in IARRAY_, open_outputs replaces the old files, draw makes two passes over the
 * mesh lines, and finish closes the plot. IARRAY_ links the two passes: a node that loses its pen
 * in the first stays undrawn in the second.
 */
#include "programs/hzvu/hzvu_run.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "projection/view.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/plot.hpp"
#include "programs/hzvu/hzvu_answers.hpp"
#include "programs/hzvu/mesh_input.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace hzvu {

Sector view_sector(float a) {
    // The sector around zero wraps, so it needs both ends of the circle. Each limit belongs to the
    // sector below it: 45 is still sector 1 and 315 is sector 4. An azimuth of 50 gives sector 2:
    // columns first, rows descending, columns ascending.
    if (a > 315.0f || a <= 45.0f) return {1, true, true, true};
    if (a <= 135.0f) return {2, false, false, true};
    if (a <= 225.0f) return {3, true, false, false};
    return {4, false, true, false};
}

namespace {

constexpr int kAnswerChannel = 2;
constexpr int kGridChannel = 3;
constexpr int kPlotChannel = 4;
constexpr int kScaleChannel = 5;
constexpr const char* kAnswerFile = "HZVU.ANS";
constexpr const char* kPlotFile = "HZVU.PLT";
constexpr const char* kScaleFile = "HZVU.SCL";

constexpr std::size_t kCells = static_cast<std::size_t>(store::kRowWidth) * store::kRowWidth;

// The stride is the full kRowWidth, not the window's width. Row and column count from 1, so row 2,
// column 3 is element kRowWidth + 2.
std::size_t row_at(int r) { return static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(store::kRowWidth); }

class HzvuRun {
public:
    HzvuRun(frame::Run& run, const Options& opt) : run_(run), horizon_(opt.horizon_limit) {}

    void start();
    void read_grid();
    void open_outputs();
    void draw();
    void finish();

private:
    void read_answers();
    void pass(bool rows);
    void progress(int step, std::string_view text) {
        platform::kit().put_progress(platform::kStatusBar, step);
        platform::kit().put_string(platform::kStatusText, text);
    }

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    // Columns and rows of the window, not of the project's grid.
    int NC_ = 0, NR_ = 0;
    projection::Centre centre_;
    projection::Relief relief_;
    projection::View view_;
    Sector sector_;
    // True only while a pass has to test against the horizon; draw sets it and pass clears it.
    bool hide_ = false;
    plot::Plot plot_;
    projection::Horizon horizon_;
    // The grid and the pen of every node, the window at the corner; the
    // nodes' model x and y; the projected points of one line.
    std::vector<float> GRID_ = std::vector<float>(kCells, 0.0f);
    std::vector<std::int16_t> IARRAY_ = std::vector<std::int16_t>(kCells, 0);
    std::vector<float> X_, Y_;
    // Buffers for one mesh line; kRowWidth is the longest line they can take.
    std::vector<float> XT_ = std::vector<float>(store::kRowWidth, 0.0f);
    std::vector<float> YT_ = std::vector<float>(store::kRowWidth, 0.0f);
    std::vector<std::int16_t> IT_ = std::vector<std::int16_t>(store::kRowWidth, 0);
    std::vector<std::size_t> node_index_;  // the node of each point of the line
};

// The leading part of the current record: record 1 and, when its first
// word names another, that one. A record the file does not hold that far
// ends the run.
void HzvuRun::read_answers() {
    const frame::AnswerTable& table = hzvu_answers();
    frame::open_answer_set(table, kAnswerChannel, kAnswerFile, "ERROR: The file HZVU.ANS does not exist");
    fortio::DirectFile& f = fortio::channels().direct(kAnswerChannel);
    frame::AnswerRecord rec(table);
    // A view into rec's own bytes: reading into head fills the record that pointer and
    // decode_answers then look at.
    const fortio::Bytes head = rec.bytes().first(kAnswersRead);
    auto missing = [](std::int32_t n) {
        platform::stop_with_error("ERROR: Answer record " + std::to_string(n) + " does not exist in HZVU.ANS");
    };
    if (!f.read(1, head)) missing(1);
    const std::int32_t n = rec.pointer();
    // A pointer of 1 keeps the record already read. With 3, record 3 is read over it. A value
    // below 1 is refused before any read is tried.
    if (n != 1 && (n < 1 || !f.read(n, head))) missing(n);
    fortio::channels().close(kAnswerChannel);
    A_ = decode_answers(rec);
}

void HzvuRun::start() {
    plot_.frame_counter = 0;
    store::PROJLOAD();
    // Copied only now, since PROJLOAD has to fill the project first.
    P_ = store::project();
    platform::PROGOPEN(' ', "Plot Values in Perspective");
    if (P_.ITYPE != 2 && P_.ITYPE != 3 && P_.ITYPE != 5 && P_.ITYPE != 6)
        platform::stop_with_error("ERROR: Itype must be Surface,Rock,Grace, or KVR");
    centre_ = projection::view_centre(P_.NCOL, P_.NROW, P_.col_size, P_.row_size);
    read_answers();
    run_.title = A_.ANSNAME;
}

// The old plot goes only once the answers, the grid and the title block
// are known to be good.
void HzvuRun::open_outputs() {
    plot::require_titblock();
    if (!frame::DELOLD(kPlotFile) || !frame::DELOLD(kScaleFile)) platform::stop_run("cannot overwrite");
    plot_.PLTOPEN(kPlotChannel, kPlotFile);
    fortio::channels().open_text(kScaleChannel, kScaleFile, fortio::Status::Replace);
}

void HzvuRun::read_grid() {
    // Both ends count: columns 11 to 20 give 10.
    NC_ = A_.IC2 - A_.IC1 + 1;
    NR_ = A_.IR2 - A_.IR1 + 1;
    // The window must lie in the grid array and the files.
    auto inside = [](std::int32_t lo, std::int32_t hi, std::int32_t n) { return lo >= 1 && lo <= hi && hi <= n; };
    if (!inside(A_.IC1, A_.IC2, P_.NCOL) || !inside(A_.IR1, A_.IR2, P_.NROW))
        platform::stop_with_error("ERROR: The window of HZVU.ANS (columns " + std::to_string(A_.IC1) + " to " +
                                  std::to_string(A_.IC2) + ", rows " + std::to_string(A_.IR1) + " to " +
                                  std::to_string(A_.IR2) + ") is not within the grid of " +
                                  std::to_string(P_.NCOL) + " columns and " + std::to_string(P_.NROW) + " rows");
    // Surface projects (ITYPE 2) take their label from SRFLABEL, the others from MDLLABEL.
    const GridChoice g{A_.IC1, A_.IC2, A_.IR1, A_.IR2, A_.MODTYPE, P_.ITYPE == 2 ? A_.SRFLABEL : A_.MDLLABEL,
                       A_.LEVEL};
    if (!RGRID_HZVU(kGridChannel, GRID_, g, P_)) platform::stop_run("grid not read");

    // Pens from the values as read, then the relief centred and exaggerated.
    SETPEN(GRID_, IARRAY_, NC_, NR_, A_.PENINT);
    // A working copy, so that the answer itself stays as it was read.
    float exaggeration = A_.VEXAG;
    relief_ = projection::AVEDIST(projection::GridWindow{GRID_, store::kRowWidth, NC_, NR_}, P_.col_size,
                                   P_.row_size, exaggeration);
    // A surface without relief ends the run here, before open_outputs has deleted the previous
    // plot.
    if (relief_.zmin == relief_.zmax) {
        platform::DLGFLUSH();
        platform::stop_with_error("ERROR: All Grid Values are the same!");
    }
}

// One pass over the lines of one family. A node behind the eye, and in a
// pass against the horizon a node it hides, loses its pen for the other
// pass too.
void HzvuRun::pass(bool rows) {
    // Each pass starts with an empty horizon, because the lines of the two families are taken in
    // different orders.
    horizon_.clear();
    const int lines = rows ? NR_ : NC_, points = rows ? NC_ : NR_;
    // k counts from 0 and the result from 1. Descending with 10 rows, k = 0 gives row 10 and k = 9
    // gives row 1.
    auto row_of = [&](int k) { return sector_.rows_ascending ? k + 1 : NR_ - k; };
    auto column_of = [&](int k) { return sector_.columns_ascending ? k + 1 : NC_ - k; };
    const std::span<float> XT(XT_), YT(YT_);
    const std::span<std::int16_t> IT(IT_);
    const std::span<std::size_t> nodes(node_index_);
    for (int l = 0; l < lines; ++l) {
        for (int k = 0; k < points; ++k) {
            // Along a row, l fixes the row and k walks the columns; along a column the roles
            // change.
            const int r = rows ? row_of(l) : row_of(k), c = rows ? column_of(k) : column_of(l);
            const std::size_t node = row_at(r) + static_cast<std::size_t>(c - 1);
            const std::size_t j = static_cast<std::size_t>(k);
            // Keeps the way back from a position on the line to its grid node, needed when pens
            // cleared by HIDDEN are carried over to IARRAY_.
            nodes[j] = node;
            IT[j] = IARRAY_[node];
            float depth = 0;
            view_.EYEVIEWDV(X_[static_cast<std::size_t>(c - 1)], Y_[static_cast<std::size_t>(r - 1)], GRID_[node],
                            XT[j], YT[j], depth);
            // Nodes that arrive without a pen, such as missing values, get the marker in place of
            // their projected height. The depth test comes after this, so a node it rejects keeps
            // its projected y for this line.
            if (IT[j] == 0) YT[j] = projection::kLowMarker;
            if (depth <= 0.0f) {
                IT[j] = 0;
                IARRAY_[node] = 0;
            }
        }
        if (hide_) {
            // Depends on the lines coming nearest first, as view_sector arranges for the first
            // pass. HIDDEN works on IT, which is why the pens it sets to 0 must be copied back
            // below.
            if (!horizon_.HIDDEN(XT, YT, IT, points)) platform::stop_run("horizon full");
            for (std::size_t j = 0; j < static_cast<std::size_t>(points); ++j)
                if (IT[j] == 0) IARRAY_[nodes[j]] = 0;
        }
        projection::PLTLIN(plot_, kPlotChannel, XT, YT, IT, points);
    }
    // The second family is drawn without a horizon test and relies on the pens cleared in the
    // first pass. Swapping the passes would therefore change the picture.
    hide_ = false;
}

void HzvuRun::draw() {
    view_ = projection::make_view(P_.rotation, A_.AZIM, A_.DIP, A_.EYEDIST, A_.IPROJ, NC_, NR_, P_.col_size,
                                   P_.row_size);
    // Uses the azimuth held by the view, not AZIM from the answers, because the sector has to be
    // relative to the model.
    sector_ = view_sector(view_.azimuth_deg);
    hide_ = A_.IHIDE != 0;
    X_.resize(static_cast<std::size_t>(NC_));
    Y_.resize(static_cast<std::size_t>(NR_));
    // Node (c, r) of the window lies at ((c - 1) x DX - CX, (r - 1) x DY - CY).
    for (std::size_t c = 0; c < X_.size(); ++c) X_[c] = static_cast<float>(c) * P_.col_size - centre_.cx;
    for (std::size_t r = 0; r < Y_.size(); ++r) Y_[r] = static_cast<float>(r) * P_.row_size - centre_.cy;
    // pass writes through a span over this vector, so it must have its full size before the first
    // call.
    node_index_.assign(store::kRowWidth, 0);

    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 1);
    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 2);
    // Takes both families once, the one across the line of sight first.
    for (const bool rows : {sector_.rows_first, !sector_.rows_first}) {
        if (rows) {
            platform::kit().put_range(platform::kStatusBar, 0, 3);
            progress(1, " Scan Rows");
        } else {
            progress(2, " Scan Columns");
        }
        pass(rows);
    }
    progress(3, " Hidden Line Removal");

    const projection::GridWindow w{GRID_, store::kRowWidth, NC_, NR_};
    const projection::WindowCorners corners =
        projection::window_corners(w, X_.front(), X_.back(), Y_.front(), Y_.back());
    // The skirt's lines go through PLTLIN into the same plot as the mesh, after both passes and
    // without a horizon test.
    projection::SKIRT(view_, corners, relief_.zmin, relief_.zmax,
                       [&](std::span<const float> x, std::span<const float> y, std::span<const std::int16_t> pens,
                           int n) { projection::PLTLIN(plot_, kPlotChannel, x, y, pens, n); });
}

void HzvuRun::finish() {
    // start set the counter to 0, and it is raised before PPFRAME draws with it.
    ++plot_.frame_counter;
    plot_.PPFRAME(kPlotChannel);
    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
    // The scale file is written while the plot is still open; PLTEND comes last.
    plot_.SCLOUT(kScaleChannel);
    plot_.PLTEND(kPlotChannel);
}

}  // namespace

int HZVU(int argc, char** argv, const Options& options) {
    frame::ProgramInfo info{"HZVU"};
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, [&](frame::Run& run) {
        run.output = kPlotFile;
        HzvuRun h(run, options);
        // Each step uses what the one before it left in h. The outputs are opened after the grid
        // is read, so a refused window or grid leaves the old plot in place.
        h.start();
        h.read_grid();
        h.open_outputs();
        h.draw();
        h.finish();
    });
}

}  // namespace hzvu
