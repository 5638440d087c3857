/*
 * Plots the contours of a grade-thickness grid into a plot file and a scale file. ISOPL hands
 * run_isopl to the program frame; it loads project and answers, has RGRIDG cut the window out of
 * the grid file, and settles the range of levels. Until then nothing on disk is replaced, so a
 * refused answer leaves the old plot in place. After the frame and title, one loop takes the
 * levels in order, picks a pen, and traces the level into a LabelSink that draws as it goes. The
 * pen and the index count carry over from level to level, so the order of levels affects both.
 */
#include "programs/isopl/isopl_run.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "contour/trace.hpp"
#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/path.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/plot.hpp"
#include "programs/isopl/label_sink.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace isopl {

namespace {

constexpr int kAnswerChannel = 2;
constexpr int kGridChannel = 3;
constexpr int kPlotChannel = 4;
constexpr int kScaleChannel = 5;
constexpr int kGradeThickness = 8;
constexpr const char* kAnswerFile = "ISOPL.ANS";
constexpr const char* kPlotFile = "ISOPL.PLT";
constexpr const char* kScaleFile = "ISOPL.SCL";
constexpr const char* kGridFile = "GT20";

[[noreturn]] void refuse(const std::string& what) { platform::stop_with_error("ERROR: " + what + " in ISOPL.ANS"); }

// The project has to be loaded before its size and type are read, and the window checked against
// NCOL and NROW before RGRIDG uses it for pointer arithmetic.
void run_isopl(frame::Run& run) {
    store::PROJLOAD();
    const store::Project& P = store::project();
    platform::PROGOPEN(' ', "Contour Grade Thickness");
    if (P.ITYPE != kGradeThickness) platform::stop_with_error("ERROR: Itype must be Grade Thickness");
    // Every plot ends with its frame: a missing title block is told before
    // the old plot goes.
    plot::require_titblock();

    plot::Plot plot;
    plot.frame_counter = 0;

    const Answers A = decode_answers(
        frame::load_answers(isopl_answers(), kAnswerChannel, kAnswerFile, " The file ISOPL.ANS does not exist..."));
    run.title = A.ANSNAME;
    if (A.NCONT > kMaxUserLevels)
        refuse("Number of user levels NCONT " + std::to_string(A.NCONT) + " is above 100");
    // Written as a negated test so that a NaN interval is refused as well; infinity falls to
    // isfinite. With listed levels the interval is not used and not checked.
    if (A.NCONT == 0 && !(A.CONTINT > 0.0f && std::isfinite(A.CONTINT)))
        refuse("Contour interval CONTINT must be above 0");
    if (const std::string f = frame::window_fault(A.IC1, A.IC2, A.IR1, A.IR2, P.NCOL, P.NROW); !f.empty()) refuse(f);

    double XW = 0, YW = 0;
    int NCOLW = 0, NROWW = 0;
    plot::PLANWIN(A.IC1, A.IC2, A.IR1, A.IR2, P.origin_east, P.origin_north, P.rotation, P.col_size, P.row_size, XW,
                  YW, NCOLW, NROWW);
    const float XSIZE = P.col_size, YSIZE = P.row_size;

    // Half the project's width plus height over LABDENS to the power 1.5.
    const float K = static_cast<float>(A.LABDENS);
    // With LABDENS 4 the divisor is 4 x 2 = 8: a project of 100 columns and 50 rows of size 10
    // gives 1500 x 0.5 / 8 = 93.75. A density of 0 or less gives an infinite spacing, which the
    // sink takes as no labels. The whole project counts here, not the window, so labels keep their
    // spacing when the window changes.
    const float SPACING = A.LABDENS > 0
                              ? (YSIZE * static_cast<float>(P.NROW) + XSIZE * static_cast<float>(P.NCOL)) * 0.5f /
                                    (K * std::sqrt(K))
                              : std::numeric_limits<float>::infinity();

    std::vector<float> GRID;
    contour::Grid grid;
    if (RGRIDG(kGridChannel, A, GRID, grid) != 0)
        platform::stop_with_error("ERROR: Error reading contour grid - RGRID");
    // Swapping with an empty vector gives the full-width array's memory back, which clear() need
    // not do. The window has its own copy in `grid` by now.
    std::vector<float>().swap(GRID);
    grid.prepare();  // values that are not finite are missing from here on

    LevelRange range;
    if (A.NCONT != 0) {
        range = {1, A.NCONT};
    } else {
        const contour::Grid& values = grid;
        // The start values lie at plus and minus 2 to the power 60, so the first value present
        // replaces both. If `least` is still at its start value after the loop, the window held no
        // value.
        float least = 0x1p60f, greatest = -0x1p60f;
        for (int j = 1; j <= NROWW; ++j)
            for (int i = 1; i <= NCOLW; ++i)
                if (const float v = values.at(i, j); v != contour::kMissing) {
                    least = std::fmin(least, v);
                    greatest = std::fmax(greatest, v);
                }
        if (least == 0x1p60f) platform::stop_with_error("ERROR: All Grid Values are Missing.  Cannot Contour");
        if (!interval_range(least, greatest, A.CONTINT, A.ZOFF, range))
            refuse("Contour interval CONTINT is too small for the values of the grid");
    }
    const float HEIGHT = A.TEXTHT * YSIZE;

    // The answers, the grid and its levels have passed: only now does the
    // old plot go.
    if (!frame::DELOLD(kPlotFile) || !frame::DELOLD(kScaleFile)) platform::stop_run("overwrite");
    plot.PLTOPEN(kPlotChannel, kPlotFile);
    fortio::channels().open_text(kScaleChannel, kScaleFile, fortio::Status::Replace);

    // Frame and title.
    plot.PLANFRAME(kPlotChannel, NCOLW, NROWW, XSIZE, YSIZE, A.IC1, A.IC2, A.IR1, A.IR2, HEIGHT, P.origin_east,
                   P.origin_north, P.rotation, A.IFRAME, A.IANNOT, A.ANNINT, A.FRPEN);
    plot.PLTPEN(kPlotChannel, A.FRPEN[2]);
    {
        const float width = static_cast<float>(NCOLW) * XSIZE, height = static_cast<float>(NROWW) * YSIZE;
        const float h = width / 80.0f;
        plot.PLTSIZE(kPlotChannel, h);
        plot.pltsym(kPlotChannel, 0.0f, height + h, 90.0f, 23, "Plot Of Grade Thickness ");
    }

    // The corners: world positions in an unrotated project, else local ones.
    double x1 = XW, y1 = YW, x2 = 0, y2 = 0;
    // The far corner is the origin of the cell one past the window in both directions, hence IC2 +
    // 1 and IR2 + 1; the cell counts returned with it are not used.
    if (P.rotation == 0.0f) {
        int nc = 0, nr = 0;
        plot::PLANWIN(A.IC2 + 1, A.IC2 + 1, A.IR2 + 1, A.IR2 + 1, P.origin_east, P.origin_north, P.rotation, XSIZE,
                      YSIZE, x2, y2, nc, nr);
    } else {
        // Local positions are measured from the grid's own corner: columns 11 to 20 of width 5 run
        // from 50 to 100.
        x1 = static_cast<double>(static_cast<float>(A.IC1 - 1) * XSIZE);
        y1 = static_cast<double>(static_cast<float>(A.IR1 - 1) * YSIZE);
        x2 = static_cast<double>(static_cast<float>(A.IC2) * XSIZE);
        y2 = static_cast<double>(static_cast<float>(A.IR2) * YSIZE);
    }
    const double z = static_cast<double>(0.5f * P.lev_size);
    plot.PLTCORN(kPlotChannel, x1, y1, z, x2, y2, z);
    // The title was drawn at its own size and pen, so both are set again before the contours.
    plot.PLTSIZE(kPlotChannel, HEIGHT);
    plot.PLTPEN(kPlotChannel, 1);

    platform::Kit& kit = platform::kit();
    kit.put_string(platform::kStatusText, "Plotting Contours");
    // The casts to int keep the value: interval_range refuses indices beyond 32 bits, and listed
    // levels stop at 100.
    kit.put_range(platform::kStatusBar, static_cast<int>(range.first), static_cast<int>(range.last));

    LabelSink sink(plot, kPlotChannel, SPACING, HEIGHT, A.NDEC);
    // Both counters start at 0 outside the loop. The first index contour is therefore the
    // LABEVERY-th level traced, whatever its value, and PENMODE 3 begins with pen 1.
    std::int32_t LABCNT = 0;
    int pen = 0;
    for (std::int64_t m = range.first; m <= range.last; ++m) {
        kit.put_progress(platform::kStatusBar, static_cast<int>(m));
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        const bool index = count_level(LABCNT, A.LABEVERY);
        pen = level_pen(A, index, pen);
        plot.PLTPEN(kPlotChannel, pen);
        float level = A.NCONT != 0 ? A.USERC[static_cast<std::size_t>(m - 1)] : interval_level(m, A.CONTINT, A.ZOFF);
        int NCHAR = 0, before = 0;
        plot::GETCHR(level, NCHAR, before, A.NDEC);
        // The gap has room for two characters more than the number. The sink needs this length and
        // the index flag before contour_level sends it the first point of the level.
        sink.set_level(static_cast<float>(NCHAR + 2) * HEIGHT * plot::CHRRAT, index);
        const contour::LevelEnd end = contour::contour_level(contour::kPlotFollower, grid, level, XSIZE, YSIZE, sink);
        if (end.kind == contour::LevelEnd::NoCrossedSide)
            platform::stop_with_error("ERROR: Error in loop 100 - ISOPL program");
    }

    plot.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
    plot.frame_counter = 1;
    plot.PPFRAME(kPlotChannel);
    plot.SCLOUT(kScaleChannel);
    plot.PLTEND(kPlotChannel);
}

}  // namespace

// Some failures end the run here, while a wrong file size returns 1 and leaves the stop to the
// caller. The window is taken as already checked against the project.
int RGRIDG(int channel, const Answers& a, std::vector<float>& GRID, contour::Grid& grid) {
    const store::Project& P = store::project();
    // A missing grid is not created: it is a read error of the file.
    const std::int64_t size = store::FILESIZE(kGridFile);
    if (size < 0) platform::stop_with_error(std::string("Error reading file ") + kGridFile);
    // The file has to be exactly one level long, so an ILEV of 0 or 1 is what it can serve.
    if (size != store::model_bytes(P.NCOL, P.NROW, 1)) {
        platform::ERRBOX(std::string(" ERROR: Bad file size for ") + kGridFile);
        return 1;
    }
    try {
        fortio::channels().open_direct(channel, kGridFile, fortio::Status::Old,
                                       static_cast<std::size_t>(store::model_recl(P.NCOL)));
    } catch (const fortio::FileError&) {
        platform::stop_with_error(std::string("Error reading file ") + kGridFile);
    }
    // Rows lie kRowWidth apart whatever NCOL is. Filling with the missing value first means that a
    // cell the read does not reach counts as missing.
    GRID.assign(static_cast<std::size_t>(store::kRowWidth) * static_cast<std::size_t>(std::max(P.NROW, 1)),
                store::kMissing);
    store::MODREAD(channel, GRID, P.NCOL, P.NROW, a.ILEV == 0 ? 1 : a.ILEV);
    fortio::channels().close(channel);
    grid.resize(a.IC2 - a.IC1 + 1, a.IR2 - a.IR1 + 1);
    for (int r = 1; r <= grid.nrow(); ++r) {
        // Window row r is grid row r + IR1 - 1, counted from 0 here. With IR1 = 5 and IC1 = 3, row
        // 1 starts 4 x kRowWidth + 2 values into the array.
        const float* from = GRID.data() + static_cast<std::size_t>(r + a.IR1 - 2) * store::kRowWidth +
                            static_cast<std::size_t>(a.IC1 - 1);
        std::span<float> to = grid.row(r);
        std::copy(from, from + to.size(), to.begin());
    }
    return 0;
}

float interval_level(std::int64_t m, float CONTINT, float ZOFF) { return static_cast<float>(m) * CONTINT + ZOFF; }

// Values 2.5 to 9.7 at interval 2 and offset 1 show the widening: the quotients give 2 and 4, but
// level 1 is 3.0 and lies above 2.5, so the range becomes 1 to 4, with levels 3, 5, 7 and 9.
bool interval_range(float least, float greatest, float CONTINT, float ZOFF, LevelRange& range) {
    constexpr double kLimit = 2147483000.0;
    const float qmin = least / CONTINT + 1.0f, qmax = greatest / CONTINT;
    const double smin = std::floor((static_cast<double>(least) - ZOFF) / CONTINT);
    const double smax = std::floor((static_cast<double>(greatest) - ZOFF) / CONTINT);
    // The limit is tested before the casts, since converting a float too large for the integer
    // type is undefined. The negated comparison also catches NaN.
    for (const double q : {static_cast<double>(qmin), static_cast<double>(qmax), smin, smax})
        if (!(std::fabs(q) < kLimit)) return false;
    range = {static_cast<std::int64_t>(qmin), static_cast<std::int64_t>(qmax)};
    // The lowest level above the least value and the highest at or below
    // the greatest, found near their estimates in 4-byte arithmetic.
    const auto level = [&](std::int64_t m) { return interval_level(m, CONTINT, ZOFF); };
    // The estimate comes from 8-byte arithmetic, but the levels are traced in 4-byte arithmetic,
    // where rounding can push one across the least value. The loops step the index until
    // interval_level itself agrees.
    auto lowest = static_cast<std::int64_t>(smin) + 1;
    while (level(lowest - 1) > least) --lowest;
    while (level(lowest) <= least) ++lowest;
    auto highest = static_cast<std::int64_t>(smax);
    while (level(highest + 1) <= greatest) ++highest;
    while (level(highest) > greatest) --highest;
    // The range can only grow here. Truncation goes towards 0, so for a least value of -3.5 at
    // interval 1 the quotient gives -2, while level -3 also crosses the values.
    range.first = std::min(range.first, lowest);
    range.last = std::max(range.last, highest);
    return true;
}

// In mode 3 the caller must pass back the pen returned last; starting from 0 it runs 1 to 15 and
// then begins again at 1.
int level_pen(const Answers& a, bool index, int previous) {
    int pen = previous;
    if (a.PENMODE == 1)
        pen = a.CPEN[0];
    else if (a.PENMODE == 2)
        pen = index ? a.CPEN[0] : a.CPEN[1];
    else if (a.PENMODE == 3)
        pen = previous + 1;
    return pen > 15 ? 1 : pen;
}

// For LABEVERY 3 the count runs 1, 2, 3, 1, 2, 3 and the third and sixth levels are index
// contours; for 1 every level is. The caller keeps LABCNT between calls and starts it at 0.
bool count_level(std::int32_t& LABCNT, std::int32_t LABEVERY) {
    if (LABEVERY <= 0) return false;
    ++LABCNT;
    if (LABCNT == LABEVERY + 1) LABCNT = 1;
    return LABCNT == LABEVERY;
}

int ISOPL(int argc, char** argv) {
    frame::ProgramInfo info{"ISOPL"};
    info.batch_template = false;  // TF= is taken and ignored
    info.log_start = false;
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        run.output = kPlotFile;
        run_isopl(run);
    });
}

}  // namespace isopl
