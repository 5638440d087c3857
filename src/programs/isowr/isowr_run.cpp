/*
 * Runs one contouring job from the answers to the finished output. run_isowr checks the answers,
 * picks the output, reads the windowed grid with RGRIDX, fixes a range of level indices and hands
 * each level to the contour engine. The engine sends its points to LineWriter, which turns them
 * into world coordinates, buffers one line at a time and passes it to the polyline writer owned by
 * OutputFile. Only after the last level and a closing pen code 3 is the work file renamed, or the
 * scratch file copied into the map. Grid values and interval levels both include the origin
 * elevation, so they compare directly.
 */
#include "programs/isowr/isowr_run.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <unistd.h>

#include "contour/thin.hpp"
#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/plot.hpp"
#include "programs/isowr/isowr_map.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "store/polyline_writer.hpp"
#include "store/project.hpp"

namespace isowr {

namespace {

constexpr int kAnswerChannel = 12;
constexpr int kGridChannel = 13;
constexpr int kOutputChannel = 14;
constexpr int kTopoChannel = 64;
constexpr const char* kAnswerFile = "ISOWR.ANS";
constexpr const char* kFlagOutput = "ISOWR.PRN";  // named in the flag file; ISOWR writes no report

// Gives false both when the channel has no direct file open and when the record cannot be read, so
// callers need a single test.
bool read_row(int channel, std::int64_t rec, std::span<float> row) {
    fortio::DirectFile* f = fortio::channels().direct_if(channel);
    return f && f->read(rec, std::as_writable_bytes(row));
}

// The mined-out surface: per row the topography, lowered in every column to
// the lowest mined level reached from the top while some column of the
// row stays open (air or mined).
int read_mined_out(int channel, std::vector<float>& GRID, const store::Project& P) {
    // Both files are opened with the record length of a model row of NCOL values, and each DBOPEN
    // follows a DBCHECK that returned 0. A failure returns 1 at once, which RGRIDX passes on and
    // run_isowr turns into the error box.
    const int recl = static_cast<int>(store::model_recl(P.NCOL));
    if (store::DBCHECK(kTopoChannel, 2, 2, 0, 0) != 0) return 1;
    store::DBOPEN(kTopoChannel, 2, 2, 0, 0, recl);
    if (store::DBCHECK(channel, 3, 2, 0, 0) != 0) return 1;
    store::DBOPEN(channel, 3, 2, 0, 0, recl);
    const auto ncol = static_cast<std::size_t>(P.NCOL);
    std::vector<float> GTEMP(ncol);
    const float ZSIZE = P.lev_size;
    for (int i = 1; i <= P.NROW; ++i) {
        // Rows in GRID lie store::kRowWidth apart, while only the first NCOL values are read. The
        // topography is read straight into its final place and then lowered there, so mined
        // columns overwrite it and the others keep it.
        std::span<float> row(GRID.data() + static_cast<std::size_t>(i - 1) * store::kRowWidth, ncol);
        if (!read_row(kTopoChannel, i, row)) return 1;
        for (int v = P.NLEV; v >= 1; --v) {
            if (!read_row(channel, store::model_record(v, i, P.NROW), GTEMP)) return 1;
            bool open = false;
            // The bottom is relative to the origin elevation, which RGRIDX adds later. With levels
            // 10 high, level 3 gives 2 x 10 - 5 = 15 and level 1 gives -5.
            const float bottom = static_cast<float>(v - 1) * ZSIZE - 0.5f * ZSIZE;
            for (std::size_t j = 0; j < ncol; ++j) {
                const float code = GTEMP[j];
                // A code of zero keeps the row open without lowering the column; only a negative
                // code lowers it. As v falls, a later mined level overwrites a higher one, so the
                // last assignment is the lowest.
                if (code <= 0.0f) open = true;
                if (code < 0.0f) row[j] = bottom;
            }
            // A level with no open column ends the search for the whole row, so deeper levels of
            // that row are not read.
            if (!open) break;
        }
    }
    return 0;
}

// The output name: DIGFILE without its trailing blanks, the file's name
// (not its folders) upper-cased.
std::string output_name(std::string_view DIGFILE) {
    // "out/run1.dig  " becomes "out/RUN1.DIG". Folders keep their case because they must match
    // existing ones on a file system that tells case apart.
    std::string s(fortio::rtrim(DIGFILE));
    const std::size_t slash = s.find_last_of("/\\");
    const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
    return s.substr(0, from) + fortio::upper_az(std::string_view(s).substr(from));
}

// The polyline file under a work name beside it until the run completes;
// any other end deletes the work file and leaves an older file as it was.
// For a map target the lines go to a scratch file instead, which the map
// writer reads back.
class OutputFile {
public:
    // The resolved name is used for file operations and the given one for messages. A name that is
    // a directory is refused here, before any contouring, rather than at the final rename.
    explicit OutputFile(std::string name) : shown_(std::move(name)), name_(fortio::resolve_path(shown_)) {
        if (!platform::is_directory(name_)) {
            try {
                fortio::TextFile& f =
                    fortio::channels().open_text(kOutputChannel, name_ + ".WRK", fortio::Status::Replace);
                work_ = name_ + ".WRK";
                writer_.emplace(f);
                return;
            } catch (const fortio::FileError&) {
            }
        }
        platform::stop_with_error("ERROR: Cannot open polyline file " + shown_);
    }
    struct Scratch {};
    explicit OutputFile(Scratch) {
        // The process id in the name keeps runs that are going on at the same time from sharing
        // one scratch file.
        shown_ = work_ = (std::filesystem::temp_directory_path() /
                          ("strativa-isowr-" + std::to_string(::getpid()) + ".tmp"))
                             .string();
        try {
            writer_.emplace(fortio::channels().open_text(kOutputChannel, work_, fortio::Status::Scratch));
        } catch (const fortio::FileError&) {
            work_.clear();
            platform::stop_with_error("ERROR: Cannot open polyline file " + shown_);
        }
    }
    // A non-empty work_ means the file is still to be removed. The channel is closed before the
    // deletion.
    ~OutputFile() {
        if (work_.empty()) return;
        fortio::channels().close_quietly(kOutputChannel, true);
        platform::delete_file(work_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    store::PolylineWriter& writer() { return *writer_; }
    [[noreturn]] void write_failed() const { platform::stop_with_error("ERROR: Cannot write polyline file " + shown_); }
    // Flush and close come before the rename, so a write error that shows up late still leaves the
    // older file untouched.
    void put_in_place() {
        try {
            writer_->flush();
            fortio::channels().close(kOutputChannel);
        } catch (const fortio::FileError&) {
            write_failed();
        }
        if (platform::rename_file(work_, name_) != platform::kOk)
            platform::stop_with_error("ERROR: Cannot overwrite File " + shown_);
        // Clearing work_ takes the deletion away from the destructor; it happens only after the
        // rename succeeded.
        work_.clear();
    }
    // Every line written to the scratch file.
    void flush() {
        // The writer is flushed first and the channel after it, since the writer's lines pass
        // through the channel. The channel stays open because TSMPOUT reads the lines back from
        // it.
        try {
            writer_->flush();
            fortio::channels().text(kOutputChannel).flush();
        } catch (const fortio::FileError&) {
            write_failed();
        }
    }

private:
    // shown_ must stay declared before name_: members are initialised in this order, and the first
    // constructor resolves name_ from shown_ after the argument has been moved into it.
    std::string shown_, name_, work_;
    std::optional<store::PolylineWriter> writer_;
};

[[noreturn]] void refuse(const std::string& what) { platform::stop_with_error("ERROR: " + what + " in ISOWR.ANS"); }

void run_isowr(frame::Run& run, const Options& opt) {
    run.flag_output = kFlagOutput;  // no output to copy to a second name
    store::PROJLOAD();
    const store::Project& P = store::project();
    if (run.interactive) platform::PROGOPEN(' ', "Write Contours to File");
    const bool pit_list = fortio::exists_any_case(store::kPitListFile);

    const Answers A = decode_answers(
        frame::load_answers(isowr_answers(), kAnswerChannel, kAnswerFile, "ERROR: The file ISOWR.ANS does not exist"));
    run.title = A.ANSNAME;
    // What the run cannot do is refused before anything is written.
    if (A.NCONT < 0 || A.NCONT > kMaxListed)
        refuse("Number of contour elevations NCONT " + std::to_string(A.NCONT) + " is not 0 to 100");
    // Written as a negated test so that a CONTINT that is not a number is refused too. With listed
    // elevations CONTINT is not used and not checked.
    if (A.NCONT == 0 && !(A.CONTINT > 0.0f && std::isfinite(A.CONTINT)))
        refuse("Contour interval CONTINT must be above 0");
    // RGRIDX indexes GRID by the window without bounds checks of its own, so the window has to be
    // checked against the project's columns and rows here.
    if (const std::string f = frame::window_fault(A.IC1, A.IC2, A.IR1, A.IR2, P.NCOL, P.NROW); !f.empty()) refuse(f);

    MapTarget map;
    const int to_map = TSMPOPEN(A.DIGFILE, map);
    // TSMPOPEN has already shown its box for a negative result, so the run ends without a second
    // one.
    if (to_map < 0) platform::stop_run("map target refused");
    // Declared before the LineWriter, which keeps a reference to its writer; the output is
    // therefore destroyed after the sink.
    std::optional<OutputFile> output;
    if (to_map == 1) {
        output.emplace(OutputFile::Scratch{});
    } else {
        const std::string target = output_name(A.DIGFILE);
        if (target.empty()) refuse("No polyline file is named in DIGFILE");
        if (!frame::output_name_allowed(target)) platform::stop_run("polyline file name refused");
        output.emplace(target);
    }

    Window w{A.IC1, A.IC2, A.IR1, A.IR2};
    double XW = 0, YW = 0;
    int NCW = 0, NRW = 0;
    plot::PLANWIN(w.IC1, w.IC2, w.IR1, w.IR2, P.origin_east, P.origin_north, P.rotation, P.col_size, P.row_size, XW,
                  YW, NCW, NRW);
    const Placement where = placement(w, P.origin_east, P.origin_north, P.origin_elev, P.rotation, P.col_size,
                                      P.row_size);

    std::vector<float> GRID;
    contour::Grid grid;
    if (RGRIDX(kGridChannel, GRID, w, choose_grid(pit_list, A.ILEV), P.origin_elev, grid) != 0)
        platform::stop_with_error("ERROR: Error reading contour grid - RGRID");
    // Swapping with an empty vector releases the full-project buffer, which clear() would not do;
    // only the window in `grid` is needed from here on.
    std::vector<float>().swap(GRID);
    grid.prepare();  // values that are not finite are missing from here on

    IndexRange range;
    if (A.NCONT == 0) {
        const contour::Grid& values = grid;
        // The limits start reversed, so vmin > vmax after the loop means that no value was found.
        float vmin = 0x1p60f, vmax = -0x1p60f;
        for (int j = 1; j <= NRW; ++j)
            for (int i = 1; i <= NCW; ++i)
                if (const float v = values.at(i, j); v != contour::kMissing) {
                    vmin = std::fmin(vmin, v);
                    vmax = std::fmax(vmax, v);
                }
        if (vmin > vmax) platform::stop_with_error("ERROR: All Grid Values are Missing.  Cannot Contour");
        if (!interval_indices(vmin, vmax, P.origin_elev, A.CONTINT, A.ZOFF, range))
            refuse("Contour interval CONTINT is too small for the values of the grid");
    } else {
        range = {1, A.NCONT};
    }
    // Listed elevations are taken as they stand, with no origin elevation added, and index k from
    // 1 picks element k - 1. Interval levels get the origin elevation in interval_level.
    const auto level_of = [&](std::int64_t k) {
        return A.NCONT == 0 ? interval_level(k, A.CONTINT, A.ZOFF, P.origin_elev)
                            : A.CONELEV[static_cast<std::size_t>(k - 1)];
    };

    auto& kit = platform::kit();
    if (run.interactive) {
        kit.put_range(platform::kStatusBar, static_cast<int>(range.first), static_cast<int>(range.last));
        kit.put_string(platform::kStatusText, "Writing Contours");
        kit.put_string(platform::kStatusPhase, "Process Elevation");
    }
    LineWriter sink(where, output->writer(), opt.max_points);
    float Z = 0;
    try {
        for (std::int64_t k = range.first; k <= range.last; ++k) {
            if (run.interactive) kit.put_progress(platform::kStatusBar, static_cast<int>(k));
            // The abort request is looked at once per level, so it takes effect between levels,
            // with the target still unchanged.
            if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
            Z = level_of(k);
            if (run.interactive) kit.put_string(platform::kStatusCounter, fortio::fmt_f(Z, 10, 3));
            int nch = 0, iback = 0;
            plot::GETCHR(Z, nch, iback, 2);
            end_of_level(contour::contour_level(contour::kWriteFollower, grid, Z, P.col_size, P.row_size, sink));
        }
        // A line is written only when the next pen code 3 arrives, so this extra call writes out
        // the last one. Its own point at cell (1, 1) begins a line that is never written. It stays
        // inside the try because it can write to the file.
        int pen = 3, error = 0;
        sink.WRITEPTX(1, 1, P.col_size, P.row_size, 0, 0, pen, Z, error);
    } catch (const fortio::FileError&) {
        output->write_failed();
    }
    if (to_map == 1) {
        output->flush();
        TSMPOUT(kOutputChannel, map);
    } else {
        output->put_in_place();
    }
}

}  // namespace

// With a pit list, ILEV -3 gives label 3 at level 1; without one, ILEV 4 gives label 0 at level 4.
GridChoice choose_grid(bool pit_list, std::int32_t ILEV) {
    if (!pit_list) return {kSurfaceGrid, 0, ILEV == 0 ? 1 : ILEV};
    if (ILEV < 0) return {kSurfaceGrid, -ILEV, 1};
    if (ILEV == 0) return {kSurfaceGrid, 0, 1};
    return {kMinedOut, 0, 0};
}

int RGRIDX(int channel, std::vector<float>& GRID, const Window& w, const GridChoice& choice, double Z0,
           contour::Grid& grid) {
    const store::Project& P = store::project();
    // The buffer is filled with the missing value and has at least one row, even for a project
    // without rows.
    GRID.assign(static_cast<std::size_t>(store::kRowWidth) * static_cast<std::size_t>(std::max(P.NROW, 1)),
                store::kMissing);
    if (choice.kind == kSurfaceGrid) {
        if (store::DBCHECK(channel, 2, 2, choice.label, 0) != 0) return 1;
        store::DBOPEN(channel, 2, 2, choice.label, 0, static_cast<int>(store::model_recl(P.NCOL)));
        store::MODREAD(channel, GRID, P.NCOL, P.NROW, choice.level == 0 ? 1 : choice.level);
    } else if (choice.kind == kMinedOut) {
        if (read_mined_out(channel, GRID, P) != 0) return 1;
    } else {
        return 1;
    }
    grid.resize(w.columns(), w.rows());
    for (int i = 1; i <= w.rows(); ++i) {
        // Both window limits count from 1. For IR1 = 5 and IC1 = 3, window row 1 starts at row
        // offset 4 and column offset 2 of GRID.
        const float* from = GRID.data() + static_cast<std::size_t>(i + w.IR1 - 2) * store::kRowWidth +
                            static_cast<std::size_t>(w.IC1 - 1);
        std::span<float> to = grid.row(i);
        // Missing values are copied unchanged: adding Z0 would turn the marker into an ordinary
        // elevation. The sum is formed in 8 bytes and then rounded to 4.
        for (std::size_t j = 0; j < to.size(); ++j)
            to[j] = from[j] == store::kMissing ? store::kMissing
                                               : static_cast<float>(static_cast<double>(from[j]) + Z0);
    }
    return 0;
}

// Any other kind of end returns normally, and the caller goes on to the next level.
void end_of_level(const contour::LevelEnd& end) {
    if (end.kind == contour::LevelEnd::Stopped) platform::stop_run("a line could not be written");
    if (end.kind == contour::LevelEnd::NoCrossedSide)
        platform::stop_with_error("ERROR: Loop 100 problem in program CONT");
}

// For k = 3, CONTINT = 10, ZOFF = 2.5 and Z0 = 1000 the level is 1032.5. interval_indices searches
// with this same function, so its bounds agree with the rounded levels that are traced.
float interval_level(std::int64_t k, float CONTINT, float ZOFF, double Z0) {
    return static_cast<float>(static_cast<double>(static_cast<float>(k) * CONTINT + ZOFF) + Z0);
}

namespace {

// The smallest k above `low` for which `holds` is true, `holds` being
// false up to some k and true from there, false at `low` and true at
// `high`.
template <class Holds>
std::int64_t first_holding(std::int64_t low, std::int64_t high, Holds holds) {
    // Bisection keeps `low` false and `high` true until they are neighbours. From 2 and 9 with the
    // change at 5, it tries 5, 3 and 4 and returns 5. The end points themselves are not tested.
    while (high - low > 1) {
        const std::int64_t mid = low + (high - low) / 2;
        (holds(mid) ? high : low) = mid;
    }
    return high;
}

}  // namespace

bool interval_indices(float vmin, float vmax, double Z0, float CONTINT, float ZOFF, IndexRange& range) {
    constexpr double kLimit = 0x1p52;
    const double qmin = (static_cast<double>(vmin) - Z0) / static_cast<double>(CONTINT);
    const double qmax = (static_cast<double>(vmax) - Z0) / static_cast<double>(CONTINT) + 1.0;
    // Limits the quotients before they are cast, as a cast of an out-of-range value to an integer
    // is undefined. The negated form also catches quotients that are not numbers.
    if (!(std::fabs(qmin) < kLimit && std::fabs(qmax) < kLimit)) return false;
    // The casts cut toward zero and ZOFF plays no part yet. Values 1012 to 1047 with Z0 = 1000 and
    // CONTINT = 10 give 1.2 and 5.7, so the range is 1 to 5.
    range = {static_cast<std::int64_t>(qmin), static_cast<std::int64_t>(qmax)};
    // Levels rise with k. The lowest level above vmin and the highest at or
    // below vmax bound the levels that cross the values; the range is
    // widened to them, and then holds no level that cannot cross.
    const auto level = [&](std::int64_t k) { return interval_level(k, CONTINT, ZOFF, Z0); };
    const auto above_min = [&](std::int64_t k) { return level(k) > vmin; };
    const auto above_max = [&](std::int64_t k) { return level(k) > vmax; };
    const auto search_down = [&](std::int64_t from, auto holds) {  // holds(from) is true
        // The step doubles until the test fails or the limit is reached, which brackets the change
        // for the bisection in few evaluations even when it lies far away.
        std::int64_t step = 1;
        while (from - step > -static_cast<std::int64_t>(kLimit) && holds(from - step)) step *= 2;
        return first_holding(std::max(from - step, -static_cast<std::int64_t>(kLimit)), from, holds);
    };
    const auto search_up = [&](std::int64_t from, auto holds) {  // holds(from) is false
        std::int64_t step = 1;
        while (from + step < static_cast<std::int64_t>(kLimit) && !holds(from + step)) step *= 2;
        return first_holding(from, std::min(from + step, static_cast<std::int64_t>(kLimit)), holds);
    };
    // The level below the range still lies above vmin, so levels were left out at the low end.
    // Continuing the example with ZOFF = 25, index 0 is 1025; the searches find -1 (1015) and 2
    // (1045), and the range becomes -1 to 2.
    if (above_min(range.first - 1)) {
        const std::int64_t lowest = search_down(range.first - 1, above_min);
        // search_up needs a start where the test is false. If the lowest level is already above
        // vmax, no level lies within the values and the range holds just that one.
        const std::int64_t highest = above_max(lowest) ? lowest : search_up(lowest, above_max) - 1;
        range = {lowest, std::min(range.last, std::max(highest, lowest))};
    }
    // The mirror case at the high end. With ZOFF = -25 in the same example, index 6 is 1035 and
    // not yet above vmax; the searches find 7 (1045) and 4 (1015), and the range becomes 4 to 7.
    if (!above_max(range.last + 1)) {
        const std::int64_t highest = search_up(range.last + 1, above_max) - 1;
        const std::int64_t lowest = above_min(highest) ? search_down(highest, above_min) : highest;
        range = {std::max(range.first, std::min(lowest, highest)), highest};
    }
    return true;
}

Placement placement(const Window& w, double E0, double N0, double Z0, float R, float XSIZE, float YSIZE) {
    Placement p;
    p.XSIZE = XSIZE, p.YSIZE = YSIZE;
    p.XOFF = static_cast<float>(w.IC1 - 1) * XSIZE;
    p.YOFF = static_cast<float>(w.IR1 - 1) * YSIZE;
    p.E0 = E0, p.N0 = N0, p.Z0 = Z0;
    geom::Mat3 forward;
    // The matrix kept is the last one ROTMAT fills, not `forward`; WRITEPTX passes it to XFORM3I
    // for each point.
    geom::ROTMAT(R, 0, 0, 1, 1, 1, forward, p.rotation);
    return p;
}

// At least two points are held, because the first line of the run stores its first two without
// checking the limit. The output arrays are as long as the input so that a line that loses no
// point in thinning still fits.
LineWriter::LineWriter(const Placement& where, store::PolylineWriter& out, int max_points)
    : where_(where), out_(out), max_points_(std::max(max_points, 2)) {
    const auto n = static_cast<std::size_t>(max_points_);
    XPLT_.resize(n), YPLT_.resize(n), XOUT_.resize(n), YOUT_.resize(n);
}

void LineWriter::WRITEPTX(int I, int J, float XSIZE, float YSIZE, float DX, float DY, int& pen, float level,
                          int& error) {
    error = 0;
    // Points are counted from cell centres, with DX and DY as fractions of a cell. For XSIZE = 20,
    // I = 3, DX = 0.25 and XOFF = 40, x is 10 + 45 + 40 = 95.
    const float x = 0.5f * XSIZE + (static_cast<float>(I - 1) + DX) * XSIZE + where_.XOFF;
    const float y = 0.5f * YSIZE + (static_cast<float>(J - 1) + DY) * YSIZE + where_.YOFF;
    double E = x, N = y, Z = 0;
    geom::XFORM3I(where_.E0, where_.N0, where_.Z0, where_.rotation, E, N, Z);
    const auto at = [](std::vector<double>& v, int k) -> double& { return v[static_cast<std::size_t>(k)]; };
    if (start_) {
        level_ = level;
        at(XPLT_, count_) = E, at(YPLT_, count_) = N;
        if (++count_ > 1) start_ = false;
    } else if (pen < 3) {
        // A line of exactly max_points_ points fits; the next point raises the error and leaves
        // the buffer and the pen code as they were.
        if (count_ + 1 > max_points_) {
            platform::ERRBOX(" Maximum number of points exceeded in WRITEPT");
            error = 1;
            return;
        }
        at(XPLT_, count_) = E, at(YPLT_, count_) = N;
        ++count_;
    } else {
        // The buffered line goes out with level_, the elevation it was traced at, since `level`
        // already belongs to the line that starts now. A lone point is dropped.
        if (count_ > 1) {
            int NOUT = 0;
            contour::SIMFLT(XPLT_, YPLT_, count_, XOUT_, YOUT_, NOUT);
            const auto n = static_cast<std::size_t>(NOUT);
            out_.line(level_, std::span<const double>(XOUT_).first(n), std::span<const double>(YOUT_).first(n));
        }
        level_ = level;
        at(XPLT_, 0) = E, at(YPLT_, 0) = N;
        count_ = 1;
    }
    // The pen code is changed for the caller: 3 becomes 1 after a line's first point and 1 becomes
    // 2 after the next, so later points continue the line until the caller sets 3 again.
    if (pen == 1)
        pen = 2;
    else if (pen == 3)
        pen = 1;
}

int ISOWR(int argc, char** argv, const Options& opt) {
    frame::ProgramInfo info{"ISOWR"};
    return frame::run_program(argc, argv, info, [&](frame::Run& run) { run_isowr(run, opt); });
}

}  // namespace isowr
