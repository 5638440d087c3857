/*
 * Copies one grid or model file from an old project folder into the current project, shifting it
 * by whole blocks. The run reads its answers and both projects' figures, turns the distance
 * between the origins into offsets, cuts the moved ranges to the overlap of the two grids, checks
 * the files and then fills the target level by level. The steps pass their results on through the
 * run object's fields, so their order is fixed: the ranges need the offsets, the file checks need
 * the types split from the names, and the move needs all of them.
 */
#include "programs/reloct/reloct_run.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace reloct {

namespace ans = frame::ans;

const frame::AnswerTable& reloct_answers() {
    // Offsets count bytes from 0 and the fields join without gaps: DIROLD takes bytes 72 to 583,
    // FILEIN starts at 584, and FILL at 596 ends the record at 600.
    static const frame::AnswerTable t{"RELOCT", kAnswerRecordLength, {
        ans::text("ANSNAME", 4, 64).no_batch(),
        ans::integer("RECLEN", 68).no_batch(),
        ans::text("DIROLD", 72, 512).no_batch(),
        ans::text("FILEIN", 584, 4).no_batch(),
        ans::text("FILEOUT", 588, 4).no_batch(),
        ans::integer("IOPTION", 592).no_batch(),
        ans::real("FILL", 596).no_batch(),
    }};
    return t;
}

namespace {

constexpr int kAnswerChannel = 3;
constexpr int kReportChannel = 6;
constexpr int kProjectChannel = 15;
constexpr int kOldChannel = 11;
constexpr int kNewChannel = 12;
constexpr const char* kReport = "RELOCT.PRN";
constexpr int kSurface = 2;
constexpr const char* kNoProject = "ERROR: Projinfo.DAT does not exist in old directory";

}  // namespace

// The padding is cut first, so OLD\PIT followed by blanks becomes OLD/PIT/. RPROJ2 puts the file
// name straight behind the result, which is why a blank name must give an empty string and not
// "/".
std::string folder_of(std::string_view stored) {
    std::size_t n = stored.size();
    while (n > 0 && (stored[n - 1] == ' ' || stored[n - 1] == '\0')) --n;
    if (n == 0) return {};
    std::string dir = fortio::native_path(stored.substr(0, n));
    if (dir.back() != '/') dir += '/';
    return dir;
}

// All four lines are read before the first is parsed, and reading and parsing errors meet in one
// handler. On a return of 1 the figures in g may be partly filled, so a caller must not use them.
int RPROJ2(GridFigures& g, std::string_view directory) {
    const std::string file = folder_of(directory) + store::kProjectFile;
    if (!fortio::exists_any_case(file)) {
        platform::ERRBOX(kNoProject);
        return 1;
    }
    const std::string shown = file;
    try {
        fortio::TextFile& f = fortio::channels().open_text(kProjectChannel, file, fortio::Status::Old);
        std::string line[4];
        for (std::string& l : line)
            if (!f.read_line(l)) throw fortio::ReadError("missing line");
        fortio::channels().close(kProjectChannel);
        fortio::Format("(1X,A64)").read(line[0], {&g.title});
        fortio::Format("(1X,4F15.0)").read(line[1], {&g.east, &g.north, &g.elev, &g.rotation});
        fortio::Format("(1X,3I8)").read(line[2], {&g.NCOL, &g.NROW, &g.NLEV});
        fortio::Format("(1X,3F15.0)").read(line[3], {&g.col_size, &g.row_size, &g.lev_size});
    } catch (const std::exception&) {
        // The error may come before or after the normal close above, so the channel is released
        // here for both cases.
        fortio::channels().close_quietly(kProjectChannel);
        platform::ERRBOX("ERROR: Cannot read the project figures of " + shown);
        return 1;
    }
    auto inside = [](std::int32_t n) { return n >= 1 && n <= store::kMaxCols; };
    if (!inside(g.NCOL) || !inside(g.NROW) || !inside(g.NLEV)) {
        platform::ERRBOX("ERROR: The grid of " + shown + " (" + std::to_string(g.NCOL) + " x " +
                         std::to_string(g.NROW) + " x " + std::to_string(g.NLEV) +
                         ") is outside 1 to 2048 columns, rows and levels");
        return 1;
    }
    // The negated test refuses a NaN size too. grid_offsets divides by these sizes, so a zero must
    // not get past here.
    if (!(g.col_size > 0.0f && g.row_size > 0.0f && g.lev_size > 0.0f)) {
        platform::ERRBOX("ERROR: The block sizes of " + shown + " must be above 0");
        return 1;
    }
    return 0;
}

// Takes the name apart by position: type letter, model digit, two label digits. T205 gives type 2,
// digit 2 and label 5. The outputs may hold partial values when the result is false.
bool UNDBNAME(int& itype, int& digit, int& label, std::string_view name) {
    const std::string n = fortio::pad(name, 4);
    itype = 0, digit = 0, label = 0;
    switch (std::toupper(static_cast<unsigned char>(n[0]))) {
        case 'S': itype = 1; break;
        case 'T': itype = 2; break;
        case 'R': itype = 3; break;
        case 'C': itype = 4; break;
        case 'G': itype = 5; break;
        default: break;
    }
    // A blank is skipped and adds no digit, so "T2 5" also gives label 5. Label 12 builds up over
    // two calls: 1, then 1 * 10 + 2.
    auto number = [](char c, int& v) {
        if (c == ' ') return true;
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        return true;
    };
    bool ok = itype != 0 && number(n[1], digit) && digit != 0;
    ok = ok && number(n[2], label) && number(n[3], label);
    // Names that DBNAME does not give back (the drill-hole files of types
    // 1 and 4) are not labelled files.
    if (ok) {
        // The name, in capitals and with label blanks turned into zeros, must equal what DBNAME
        // builds from the split numbers; "t2 5" is compared as T205.
        std::string upper = n;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (std::size_t i = 2; i < 4; ++i)
            if (upper[i] == ' ') upper[i] = '0';
        ok = store::DBNAME(itype, digit, label, 0).substr(0, 4) == upper;
    }
    if (!ok) frame::console_line(" Illegal file name in UNDBNAME: " + n);
    return ok;
}

// Works out the target range first, then takes the offset off again to get the old one. Old rows 1
// to 100, new rows 1 to 80 and offset -30 give targets 1 to 70 and moved rows 31 to 100. A moved
// index plus the offset thus stays inside the new grid, which move() relies on for its buffer
// indexes. Without overlap range is left unchanged.
bool LIMCHK(std::int32_t first_old, std::int32_t last_old, std::int32_t first_new, std::int32_t last_new,
            std::int32_t offset, Range& range, std::string_view axis) {
    // grid_offsets caps its offsets at 1e9, so adding a block number of a grid stays within 32
    // bits.
    const std::int32_t first_target = std::max(offset + first_old, first_new);
    const std::int32_t last_target = std::min(offset + last_old, last_new);
    if (first_target > last_new || last_target < first_new) {
        frame::console_line(" !! No overlap possible between grids - " + fortio::pad(axis, 8));
        return false;
    }
    range.first_target = first_target;
    range.last_target = last_target;
    range.first_moved = std::max(first_target - offset, first_old);
    range.last_moved = std::min(last_old, last_target - offset);
    return true;
}

// The sign depends on which origin lies further along the axis. With the old north at 1000, the
// current one at 1050 and rows of 25, the row offset is -2, so old row 3 becomes row 1. The old
// sizes and rotation serve for both grids, as read_projects() refuses projects that differ in
// them.
Offsets grid_offsets(const GridFigures& old, const GridFigures& cur) {
    // Whole blocks in a distance, and whether the rest exceeds 0.1.
    auto blocks = [](float distance, float size, bool& warning) {
        // Adding 0.1 before the cut to a whole number lets a distance just short of a block count:
        // 74.95 with blocks of 25 gives 3 and a rest of 0.05. A distance of 60 gives 2 and a rest
        // of 10, which sets the warning.
        const float d = std::fabs(distance);
        // Origins further apart than any grid is long stay far apart.
        const std::int32_t n = static_cast<std::int32_t>(std::min((d + 0.1f) / size, 1.0e9f));
        warning = std::fabs(d - static_cast<float>(n) * size) > 0.1f;
        return n;
    };
    Offsets o;
    if (old.rotation != 0.0f) {
        // Rows and columns of a rotated grid do not run north and east, so the origin shift is
        // first turned into the grid's own axes. It is taken as current minus old, so a positive
        // component means a negative offset.
        double x = static_cast<double>(cur.east - old.east), y = static_cast<double>(cur.north - old.north), z = 0;
        geom::WLD2LOC(0, 0, 0, old.rotation, x, y, z);
        const float dx = static_cast<float>(x), dy = static_cast<float>(y);
        const std::int32_t rows = blocks(dy, old.row_size, o.row_warning);
        const std::int32_t cols = blocks(dx, old.col_size, o.col_warning);
        o.row = dy > 0.0f ? -rows : rows;
        o.col = dx > 0.0f ? -cols : cols;
    } else {
        const std::int32_t rows = blocks(old.north - cur.north, old.row_size, o.row_warning);
        const std::int32_t cols = blocks(old.east - cur.east, old.col_size, o.col_warning);
        o.row = old.north < cur.north ? -rows : rows;
        o.col = old.east < cur.east ? -cols : cols;
    }
    const std::int32_t levs = blocks(old.elev - cur.elev, old.lev_size, o.lev_warning);
    o.lev = old.elev < cur.elev ? -levs : levs;
    return o;
}

namespace {

using fortio::fmt_i;

class ReloctRun {
public:
    explicit ReloctRun(frame::Run& run) : run_(run) {}
    void run();

private:
    void read_answers();
    void read_projects();
    void offsets();
    void ranges();
    void check_files();
    void move();
    void out(std::string_view line) { fortio::channels().text(kReportChannel).write_line(line); }
    [[noreturn]] void execution_error() {
        frame::console_line(" Execution error.  Please check input(s) and try again. ");
        platform::stop_run("no overlap");
    }
    // A surface file has one level however many the project has; the size check and the creation
    // of the target both depend on this.
    std::int32_t levels(int itype, const GridFigures& g) const { return itype == kSurface ? 1 : g.NLEV; }

    frame::Run& run_;
    std::string DIROLD_, FILEIN_, FILEOUT_;
    std::int32_t IOPTION_ = 1;
    float FILL_ = 0;
    GridFigures old_, cur_;
    Offsets off_;
    Range rows_, cols_, levs_;
    // Set by ranges() until the file type shows whether a miss in the levels matters.
    bool levels_missed_ = false;
    int in_type_ = 0, in_digit_ = 0, in_label_ = 0;
    int out_type_ = 0, out_digit_ = 0, out_label_ = 0;
    std::string old_file_;  // path of FILEIN in the old folder
};

void ReloctRun::read_answers() {
    const frame::AnswerTable& table = reloct_answers();
    frame::open_answer_set(table, kAnswerChannel, "RELOCT.ANS", "ERROR: The file RELOCT.ANS does not exist");
    const frame::AnswerRecord rec = frame::read_current_answers(table, kAnswerChannel);
    fortio::channels().close(kAnswerChannel);
    run_.title = rec.get_text("ANSNAME");
    DIROLD_ = rec.get_text("DIROLD");
    FILEIN_ = rec.get_text("FILEIN");
    FILEOUT_ = rec.get_text("FILEOUT");
    IOPTION_ = rec.get_int("IOPTION");
    FILL_ = rec.get_real("FILL");
    // Options 1 and 2 use the answered FILL; for other values SORTWRT gets the missing value.
    if (IOPTION_ != 1 && IOPTION_ != 2) FILL_ = store::kMissing;
}

void ReloctRun::read_projects() {
    platform::Kit& kit = platform::kit();
    if (RPROJ2(old_, DIROLD_) != 0) platform::stop_run("old project not read");
    kit.put_string(platform::kStatusPhase, "Original Project: " + fortio::pad(old_.title, 64));
    if (RPROJ2(cur_, "") != 0) platform::stop_run("current project not read");
    store::PROJLOAD();  // the current grid of the file checks
    kit.put_string(platform::kStatusText, "Current Project: " + fortio::pad(cur_.title, 64));

    out("           Number of       Number of       Number of");
    out("             Rows           Columns         Levels");
    out("");
    auto counts = [&](const char* lead, const GridFigures& g) {
        out(std::string(lead) + "   " + fmt_i(g.NROW, 4) + std::string(14, ' ') + fmt_i(g.NCOL, 4) +
            std::string(14, ' ') + fmt_i(g.NLEV, 4));
    };
    counts("  ORIGINAL", old_);
    counts("   CURRENT", cur_);

    // Compared without tolerance: the move only shifts whole blocks, so blocks of another size or
    // rotation would not cover each other. The counts are already in the report when a run is
    // refused here.
    if (old_.col_size != cur_.col_size || old_.row_size != cur_.row_size || old_.lev_size != cur_.lev_size ||
        old_.rotation != cur_.rotation) {
        frame::console_line("");
        frame::console_line("");
        frame::console_line(" Input and output block dimensions do not match ");
        out(fortio::FreeLine()
                .text("ERROR: Input and output block dimension mismatch or rotation angle mismatch")
                .str());
        platform::stop_with_error("ERROR: Input and output block dimension mismatch or rotation angle mismatch");
    }
}

void ReloctRun::offsets() {
    off_ = grid_offsets(old_, cur_);
    if (off_.row_warning) frame::console_line(" *** Warning: Row specs result in non-integer offset");
    if (off_.col_warning) frame::console_line(" *** Warning: Col specs result in non-integer offset");
    if (off_.lev_warning) frame::console_line(" *** Warning: Elev specs result in non-integer offset");
    out("");
    out(" USING THE FOLLOWING OFFSETS:");
    out("      ROW: " + fmt_i(off_.row, 6));
    out("   COLUMN: " + fmt_i(off_.col, 6));
    out("    LEVEL: " + fmt_i(off_.lev, 6));
    out("");
}

void ReloctRun::ranges() {
    if (!LIMCHK(1, old_.NROW, 1, cur_.NROW, off_.row, rows_, "Row")) execution_error();
    if (!LIMCHK(1, old_.NCOL, 1, cur_.NCOL, off_.col, cols_, "Column")) execution_error();
    // A miss in the levels cannot be judged yet, because the type that makes it harmless is known
    // only after UNDBNAME below.
    levels_missed_ = !LIMCHK(1, old_.NLEV, 1, cur_.NLEV, off_.lev, levs_, "Level");
    // Both names are checked before any file is touched.
    if (!UNDBNAME(in_type_, in_digit_, in_label_, FILEIN_)) execution_error();
    if (!UNDBNAME(out_type_, out_digit_, out_label_, FILEOUT_)) execution_error();
    // move() gives surface values an elevation shift and model values none, so the two kinds
    // cannot be mixed.
    if ((in_type_ == kSurface) != (out_type_ == kSurface))
        platform::stop_with_error("ERROR: " + FILEIN_ + " and " + FILEOUT_ +
                                  " must both be surface grids or both be models");
    if (levels_missed_) {
        if (in_type_ != kSurface) execution_error();
        // A surface has one level whatever the level ranges say.
        platform::INFOBOX("Ignoring error message...(topo file)");
        levels_missed_ = false;
        levs_ = Range{1, 1, 1, 1};
    }
    out("");
    out(" NOTE:  Program will move original grid values  ranging from ");
    out("        Level " + fmt_i(levs_.first_moved, 4) + " to level  " + fmt_i(levs_.last_moved, 4));
    out("          Row " + fmt_i(rows_.first_moved, 4) + " to row    " + fmt_i(rows_.last_moved, 4));
    out("       Column " + fmt_i(cols_.first_moved, 4) + " to column " + fmt_i(cols_.last_moved, 4));
    out("");
}

// The old file must be there with the old grid's size, an existing target
// with the current grid's size; only then is anything deleted or created.
void ReloctRun::check_files() {
    const std::string in_name = std::string(fortio::rtrim(store::DBNAME(in_type_, in_digit_, in_label_, 0)));
    old_file_ = folder_of(DIROLD_) + in_name;
    const std::int64_t size = platform::file_size(old_file_);
    if (size < 0) platform::stop_with_error("ERROR: File " + in_name + " does not exist in old directory");
    // The size must match exactly, since the records are later addressed by the old grid's column
    // and row counts.
    const std::int64_t expected = store::model_bytes(old_.NCOL, old_.NROW, levels(in_type_, old_));
    if (size != expected)
        platform::stop_with_error("ERROR: File " + in_name + " in old directory has " + std::to_string(size) +
                                  " bytes, the old project's grid needs " + std::to_string(expected));
    if (store::DBCHECK2(kNewChannel, out_type_, out_digit_, out_label_, 0) != 0)
        platform::stop_run("target of another size");
}

void ReloctRun::move() {
    // The source is opened before the target is deleted, so a failure to open it comes while the
    // target still exists.
    fortio::channels().open_direct(kOldChannel, old_file_, fortio::Status::Old,
                                   static_cast<std::size_t>(store::model_recl(old_.NCOL)));
    if (IOPTION_ != 1 && !frame::DELOLD(store::DBNAME(out_type_, out_digit_, out_label_, 0)))
        platform::stop_run("target not deleted");
    float shift = 0;
    if (in_type_ == kSurface) {
        out(fortio::FreeLine().text("RELOCATE assumes surface data is being moved").str());
        levs_ = Range{1, 1, 1, 1};
        off_.lev = 0;
        // Surface values are relative to the origin elevation. From origin 100 to origin 80 the
        // shift is 20: a stored 35 becomes 55, and both stand for 135.
        shift = old_.elev - cur_.elev;
    }
    store::SORTWRT(kNewChannel, out_type_, out_digit_, out_label_, 0, cur_.NCOL, cur_.NROW, levels(out_type_, cur_),
                   FILL_);

    platform::Kit& kit = platform::kit();
    kit.put_string(platform::kStatusText, "Moving Values");
    kit.put_string(platform::kStatusPhase, "Process Level");
    kit.put_range(platform::kStatusBar, levs_.first_moved, levs_.last_moved);
    const std::size_t w = static_cast<std::size_t>(store::kRowWidth);
    // Rows lie kRowWidth values apart in both buffers, not NCOL, so block (r, c) is at (r - 1) * w
    // + c - 1.
    std::vector<float> GRIDIN(w * static_cast<std::size_t>(old_.NROW));
    std::vector<float> GRIDOUT(w * static_cast<std::size_t>(cur_.NROW));
    for (std::int32_t L = levs_.first_moved; L <= levs_.last_moved; ++L) {
        kit.put_string(platform::kStatusCounter, fmt_i(L, 5));
        kit.put_progress(platform::kStatusBar, L);
        if (frame::user_aborted()) platform::stop_run("aborted");
        store::MODREAD(kOldChannel, GRIDIN, old_.NCOL, old_.NROW, L);
        const std::int32_t T = L + off_.lev;
        // The target level is read back before it is changed, so blocks that receive nothing keep
        // what the file held.
        store::MODREAD(kNewChannel, GRIDOUT, cur_.NCOL, cur_.NROW, T);
        for (std::int32_t r = rows_.first_moved; r <= rows_.last_moved; ++r) {
            const float* in = &GRIDIN[static_cast<std::size_t>(r - 1) * w];
            float* dst = &GRIDOUT[static_cast<std::size_t>(r + off_.row - 1) * w];
            for (std::int32_t c = cols_.first_moved; c <= cols_.last_moved; ++c) {
                const float v = in[c - 1];
                // A missing value is not copied: the target keeps its own value, and the shift
                // cannot turn the marker into a number.
                if (v != store::kMissing) dst[c + off_.col - 1] = v + shift;
            }
        }
        store::MODWRITE(kNewChannel, GRIDOUT, cur_.NCOL, cur_.NROW, T);
    }
}

void ReloctRun::run() {
    // The report must be open before read_projects(), which already writes the block counts to it.
    fortio::channels().open_text(kReportChannel, kReport, fortio::Status::Replace);
    read_answers();
    platform::PROGOPEN(' ', "Move Grid Files");
    read_projects();
    offsets();
    ranges();
    check_files();
    move();
}

}  // namespace

int RELOCT(int argc, char** argv) {
    frame::ProgramInfo info{"RELOCT"};
    info.batch_template = false;
    info.log_start = false;
    info.hooks = true;
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        run.output = kReport;
        ReloctRun(run).run();
    });
}

}  // namespace reloct
