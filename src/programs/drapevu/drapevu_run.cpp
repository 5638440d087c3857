/*
 * Draws a file of polylines in perspective over the project's grid window and writes the plot with
 * its scale file. DRAPEVU calls the steps of DrapevuRun in a fixed order: start supplies the
 * project and answers, open_lines the polyline channel, and read_grid the view and point frame
 * that draw needs. open_outputs comes after these because it deletes the previous results. The
 * steps share their data through the members of the one run object.
 */
#include "programs/drapevu/drapevu_run.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "projection/grid_input.hpp"
#include "projection/view.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/maps.hpp"
#include "plot/plot.hpp"
#include "programs/drapevu/drape.hpp"
#include "programs/drapevu/drapevu_answers.hpp"
#include "store/modelfile.hpp"
#include "store/polygon_file.hpp"

namespace drapevu {

namespace {

// The channels must differ: the polyline file stays open while the grid is read, and both outputs
// are open together.
constexpr int kAnswerChannel = 2;
constexpr int kLineChannel = 3;
constexpr int kGridChannel = 4;
constexpr int kPlotChannel = 5;
constexpr int kScaleChannel = 6;
constexpr const char* kAnswerFile = "DRAPEVU.ANS";
constexpr const char* kPlotFile = "DRAPEVU.PLT";
constexpr const char* kScaleFile = "DRAPEVU.SCL";

// Rows are kRowWidth values apart whatever the project's column count, so the array is sized for
// the full square.
constexpr std::size_t kCells = static_cast<std::size_t>(store::kRowWidth) * store::kRowWidth;

// One level of a labelled file: checked, opened and read.
bool read_level(int channel, std::span<float> grid, const store::Project& P, int itype, int level) {
    // A refused file returns here, before anything is opened on the channel.
    if (store::DBCHECK(channel, itype, 2, 0, 0) != 0) return false;
    store::DBOPEN(channel, itype, 2, 0, 0, static_cast<int>(store::model_recl(P.NCOL)));
    store::MODREAD(channel, grid, P.NCOL, P.NROW, level);
    return true;
}

}  // namespace

// Reads the whole grid first and cuts the window afterwards. A project type other than 2, 3 or 6
// leaves read false and so fails.
bool RGRID_DRAPEVU(int channel, std::span<float> grid, int ic1, int ic2, int ir1, int ir2, const store::Project& P,
                   int& level) {
    platform::kit().put_string(platform::kStatusText, "Reading Grid File");
    bool read = false;
    switch (P.ITYPE) {
        case 2:
            // Written back to the caller, so a LEVEL answer is overridden for a surface project.
            level = 1;
            read = read_level(channel, grid, P, 2, 1);
            break;
        case 3:
            // A level the model does not hold has no records to read.
            read = level >= 1 && level <= P.NLEV && read_level(channel, grid, P, 3, level);
            break;
        case 6:
            read = projection::PIT_SURFACE(grid, channel, P.NCOL, P.NROW, P.NLEV, P.lev_size,
                                            projection::EndOfFile::Fails) == projection::PitSurface::Done;
            break;
        default:
            break;
    }
    if (!read) return false;
    // From here on cell (ic1, ir1) of the file is cell (1, 1) of the array; with ic1 = 11, column
    // 11 becomes column 1.
    projection::move_window(grid, ic1, ic2, ir1, ir2, P.NCOL, P.NROW);
    return true;
}

namespace {

// Holds the state of one run. After read_grid, frame_ points at this object's own view_, so the
// object must not be copied or moved from then on.
class DrapevuRun {
public:
    explicit DrapevuRun(frame::Run& run) : run_(run) {}
    ~DrapevuRun() {
        // A map's scratch copy goes with the run, however it ends.
        fortio::channels().close_quietly(kLineChannel, scratch_);
    }

    void start();
    void open_lines();
    void read_grid();
    void open_outputs();
    void draw();
    void finish();

private:
    void read_answers();
    bool read_polyline();

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    std::string digfile_;
    // True when the polylines came from a map reference; it tells the destructor how to close the
    // channel, and stays false until open_lines sets it.
    bool scratch_ = false;
    int NC_ = 0, NR_ = 0;
    double WX0_ = 0, WY0_ = 0;
    projection::Centre centre_;
    projection::Relief relief_;
    projection::View view_;
    PointFrame frame_;
    Extent extent_;
    plot::Plot plot_;
    std::vector<float> GRID_ = std::vector<float>(kCells, 0.0f);
    // The projected points of the polyline being read; they grow with the
    // longest polyline met.
    std::vector<float> XT_, YT_;
    std::vector<std::int16_t> IT_;
    LineBuffer edges_;
};

// The missing file is tested for first, so that it gets its own message.
void DrapevuRun::read_answers() {
    if (!fortio::exists_any_case(kAnswerFile))
        platform::stop_with_error("ERROR: Answerfile DRAPEVU.ANS does not exist");
    A_ = decode_answers(frame::read_sized_answers(drapevu_answers(), kAnswerChannel, kAnswerFile));
}

void DrapevuRun::start() {
    plot_.frame_counter = 0;
    store::PROJLOAD();
    P_ = store::project();
    platform::PROGOPEN(' ', "Plot Digitized Data in Perspective");
    // The default file names and RGRID_DRAPEVU handle just these three types, so others stop here.
    if (P_.ITYPE != 2 && P_.ITYPE != 3 && P_.ITYPE != 6)
        platform::stop_with_error("ERROR: Itype must be Surface, Rock, or KVR");
    centre_ = projection::view_centre(P_.NCOL, P_.NROW, P_.col_size, P_.row_size);
    read_answers();
    run_.title = A_.ANSNAME;
    // The window must lie in the grid array and the files.
    std::string fault = frame::window_fault(A_.IC1, A_.IC2, A_.IR1, A_.IR2, P_.NCOL, P_.NROW);
    // Tests the order of the limits once they are known to lie in the grid. IC1 = 5 with IC2 = 4
    // is empty, while IC1 = IC2 is a window one column wide and passes.
    if (fault.empty() && (A_.IC1 > A_.IC2 || A_.IR1 > A_.IR2)) fault = "The window is empty";
    if (!fault.empty()) platform::stop_with_error("ERROR: DRAPEVU.ANS: " + fault);
}

void DrapevuRun::open_lines() {
    static constexpr const char* kDefaults[] = {"POLY.CNT", "POLY.RKP", "POLY.PIT"};
    // A blank answer takes the default of the project type, padded to the 512 characters of the
    // answer field.
    if (fortio::rtrim(A_.DIGFILE).empty())
        A_.DIGFILE = fortio::pad(kDefaults[P_.ITYPE == 2 ? 0 : P_.ITYPE == 3 ? 1 : 2], 512);
    // Copied before MAPCHOOSE is handed DIGFILE, so the message, the map test and the run's input
    // list all use the name as it was answered or defaulted.
    digfile_ = std::string(fortio::rtrim(A_.DIGFILE));
    std::int32_t istat = 0;
    plot::MAPCHOOSE(A_.DIGFILE, kLineChannel, istat);
    // A leading @ marks a map reference. It is recorded before istat is tested, so the destructor
    // knows about the scratch copy even when the run stops on the next line.
    scratch_ = !digfile_.empty() && digfile_.front() == '@';
    if (istat < 0) platform::stop_with_error(("Error Reading Data File" + digfile_).substr(0, 64));
    run_.inputs.push_back(digfile_);
}

void DrapevuRun::read_grid() {
    int nc = 0, nr = 0;
    plot::PLANWIN(A_.IC1, A_.IC2, A_.IR1, A_.IR2, P_.origin_east, P_.origin_north, P_.rotation, P_.col_size,
                  P_.row_size, WX0_, WY0_, nc, nr);
    NC_ = nc, NR_ = nr;
    if (!RGRID_DRAPEVU(kGridChannel, GRID_, A_.IC1, A_.IC2, A_.IR1, A_.IR2, P_, A_.LEVEL))
        platform::stop_with_error("ERROR: Could not read input grid file");
    platform::kit().put_string(platform::kStatusText, "Finding Average Elevation");
    // A copy goes to AVEDIST, which may replace it, since zero or less asks for an automatic
    // value. The result is stored back because the polylines must be raised by the same factor as
    // the grid.
    float exaggeration = A_.VEXAG;
    relief_ = projection::AVEDIST(projection::GridWindow{GRID_, store::kRowWidth, NC_, NR_}, P_.col_size,
                                   P_.row_size, exaggeration);
    A_.VEXAG = exaggeration;
    view_ = projection::make_view(P_.rotation, A_.AZIM, A_.DIP, A_.EYEDIST, A_.IPROJ, NC_, NR_, P_.col_size,
                                   P_.row_size);
    // Fills the frame from the same window, centre, mean and exaggeration as the grid, so
    // polylines and box line up in the picture.
    frame_.view = &view_;
    frame_.wx0 = WX0_, frame_.wy0 = WY0_;
    frame_.rotation = P_.rotation;
    frame_.set_limits(NC_, NR_, P_.col_size, P_.row_size);
    frame_.centre = centre_;
    frame_.z0 = P_.origin_elev;
    frame_.mean = relief_.mean;
    frame_.exaggeration = A_.VEXAG;
}

// The old plot goes only once the answers, the polylines, the grid and the
// title block are known to be good.
void DrapevuRun::open_outputs() {
    plot::require_titblock();
    // When the old plot cannot be deleted, the scale file is not touched and the run stops.
    if (!frame::DELOLD(kPlotFile) || !frame::DELOLD(kScaleFile)) platform::stop_run("cannot overwrite");
    plot_.PLTOPEN(kPlotChannel, kPlotFile);
    fortio::channels().open_text(kScaleChannel, kScaleFile, fortio::Status::Replace);
}

// One polyline read and written; false at the end of the file or at a value
// that does not read (a polyline cut short is not drawn).
bool DrapevuRun::read_polyline() {
    fortio::TextFile& in = fortio::channels().text(kLineChannel);
    store::PolygonHeader h;
    // The end of the file and an unreadable header are treated alike: both end the reading, and
    // draw goes on to the box.
    if (store::read_polygon_header(in, h) != store::PolygonRead::Read) return false;
    platform::kit().put_string(platform::kStatusCounter, " Process " + fortio::fmt_f(h.first, 10, 2));
    // A negative count is taken as zero: nothing is drawn and the next header is read at once.
    const int n = h.points > 0 ? h.points : 0;
    // The arrays only grow, so values of a longer, earlier polyline can stand behind the first n.
    if (XT_.size() < static_cast<std::size_t>(n)) {
        XT_.resize(static_cast<std::size_t>(n));
        YT_.resize(static_cast<std::size_t>(n));
        IT_.resize(static_cast<std::size_t>(n));
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        double x = 0, y = 0;
        if (store::read_polygon_values(in, {&x, &y}) != store::PolygonRead::Read) return false;
        // The header's first value serves as the elevation of every point on the polyline.
        frame_.transform(x, y, h.first, XT_[i], YT_[i], IT_[i]);
    }
    // Reached only when all n points were read, so nothing of a broken polyline gets into the plot
    // or the extent.
    PLTLIN_DRAPEVU(plot_, kPlotChannel, XT_, YT_, IT_, n, extent_);
    return true;
}

void DrapevuRun::draw() {
    plot_.PLTPEN(kPlotChannel, 1);
    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 1);
    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 2);
    platform::kit().put_string(platform::kStatusText, "Reading Digitized Data");
    for (;;) {
        // Asked once per polyline, so an abort takes effect between polylines.
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        if (!read_polyline()) break;
    }
    // The box follows the polylines and the rectangle comes last, because it needs the extent of
    // both.
    grid_box(plot_, kPlotChannel, view_, projection::GridWindow{GRID_, store::kRowWidth, NC_, NR_}, P_.col_size,
             P_.row_size, centre_, relief_, extent_, edges_);
    frame_rectangle(plot_, kPlotChannel, extent_);
}

void DrapevuRun::finish() {
    // Raised from the 0 set in start before PPFRAME is called, so the single frame is number 1.
    ++plot_.frame_counter;
    plot_.PPFRAME(kPlotChannel);
    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
    plot_.SCLOUT(kScaleChannel);
    plot_.PLTEND(kPlotChannel);
}

}  // namespace

int DRAPEVU(int argc, char** argv) {
    frame::ProgramInfo info{"DRAPEVU"};
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, [&](frame::Run& run) {
        run.output = kPlotFile;
        // Local to the callback, so the destructor closes the polyline channel before the callback
        // returns.
        DrapevuRun d(run);
        d.start();
        d.open_lines();
        d.read_grid();
        d.open_outputs();
        d.draw();
        d.finish();
    });
}

}  // namespace drapevu
