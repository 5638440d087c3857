/*
 * Carries out a triangulation gridding run from the project and answer files to the finished
 * report. DELGRD hands frame::run_program a callback that builds one DelgrdRun and calls start,
 * summary, passes and complete, in that order: start fills the project, the mode and the checked
 * answers that the rest relies on, and summary opens the report channel that out writes to. Each
 * pass chooses its points, opens the grid and the point file, lets TRIANGLE_DELGRD fill the grid,
 * then closes the channels. A triangulation error is kept in errors_ and the next pass still runs;
 * complete hands the flag on as the result of the run.
 */
#include "trigrid/run.hpp"

#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "gradethk/point_files.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "presort/point_files.hpp"
#include "store/definitions.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "trigrid/answers.hpp"
#include "trigrid/composites.hpp"

namespace trigrid {

namespace {

using fortio::fmt_i;
using fortio::pad;
using fortio::rtrim;

constexpr int kAnswerChannel = 2;
constexpr int kSeamChannel = 15;

// Set once in start from the project type. It decides the answer set, the labels that are checked,
// the point file and the kind of grid a pass writes.
enum class Mode { Surface, Grade, GradeThickness };

// The grade-thickness grid of a pass: a work grid beside GT20, renamed over
// it only after a pass without errors, so that a pass that cannot
// triangulate leaves the earlier grid as it was. Removed unless committed.
class GradeThicknessWork {
public:
    static constexpr const char* kGrid = "GT20";
    static constexpr const char* kWork = "DELGRD_Temporary_GT20.TMP";

    GradeThicknessWork() = default;
    // Does nothing after a commit, or in surface and grade passes, where create is never called.
    // The channel is closed before the file under it is deleted, and quietly, because a destructor
    // must not let an exception out.
    ~GradeThicknessWork() {
        if (!open_) return;
        fortio::channels().close_quietly(kGridChannel, true);
        platform::delete_file(kWork);
    }
    // Two copies with open_ set would both try to close the channel and delete the same work file.
    GradeThicknessWork(const GradeThicknessWork&) = delete;
    GradeThicknessWork& operator=(const GradeThicknessWork&) = delete;

    // Creates the work grid on the grid channel, every cell missing.
    void create(std::int32_t ncol, std::int32_t nrow) {
        if (!frame::DELOLD(kWork)) platform::stop_run("cannot overwrite the work grid");
        // Set before GRIDNEW, so that a work file left by a creation that failed half way still
        // counts as ours to delete when the stack unwinds.
        open_ = true;
        if (store::GRIDNEW(kGridChannel, kWork, ncol, nrow, 1, store::kMissing) != 0)
            platform::stop_run("GT20 not created");
    }
    // Puts the work grid, its channel closed, in the place of GT20.
    void commit() {
        // Lets pass call commit whatever the mode is: without a work grid there is nothing to
        // rename.
        if (!open_) return;
        if (platform::rename_file(kWork, kGrid) != platform::kOk)
            platform::stop_with_error("ERROR: Cannot overwrite File " + std::string(kGrid));
        // Cleared only once the rename has succeeded; until then the destructor still owns the
        // work file.
        open_ = false;
    }

private:
    bool open_ = false;
};

class DelgrdRun {
public:
    // The run is held by reference and must outlive this object; the options are copied.
    DelgrdRun(frame::Run& run, const RunOptions& opt) : run_(run), opt_(opt) {}

    void start();
    void summary();
    void passes();
    void complete();
    bool errors() const { return errors_; }

private:
    void out(const std::string& line) { fortio::channels().text(kReportChannel).write_line(line); }
    void status(const std::string& text) {
        if (run_.interactive) platform::kit().put_string(platform::kStatusText, text);
    }
    void check_answers();
    void pass(std::int32_t L);
    // The point file of a surface pass, after its report lines; empty when
    // the pass is to be skipped.
    std::string surface_points(std::int32_t L);
    // The labels of the first and the last pass.
    void pass_labels(std::int32_t& first, std::int32_t& last) const;
    // The point file that pass L reads.
    std::string point_file(std::int32_t L) const;
    // Labels count from 1 and the array from 0, so L must be at least 1. The callers are seam and
    // quality passes, whose labels check_answers or pass_labels start at 1 or higher.
    std::string seam_name(std::int32_t L) const { return seams_.names[static_cast<std::size_t>(L - 1)]; }
    // A label outside the seam list gives code 0 instead of an index outside the array. Surface
    // label 0, the original topography, is such a label.
    std::int32_t seam_code(std::int32_t L) const {
        return L >= 1 && L <= store::defs::kMaxSeams ? seams_.codes[static_cast<std::size_t>(L - 1)] : 0;
    }

    frame::Run& run_;
    RunOptions opt_;
    store::Project P_;
    Mode mode_ = Mode::Surface;
    Answers A_;
    std::string IRUN_ = std::string(64, ' ');
    std::string start_date_, start_time_;
    store::SeamList seams_;
    bool hierarchy_ = false;
    // Set by a failed pass and not cleared by a later good one, so one failure marks the whole
    // run.
    bool errors_ = false;
    int page_ = 1;
};

void DelgrdRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    if (run_.interactive) platform::PROGOPEN(' ', "Triangulation Modeling");
    std::string answers;
    switch (P_.ITYPE) {
        case 2: mode_ = Mode::Surface, answers = "DELGRD.ANS"; break;
        case 5: mode_ = Mode::Grade, answers = "DELGRDQ.ANS"; break;
        case 8: mode_ = Mode::GradeThickness, answers = "DELGRDGT.ANS"; break;
        default: platform::stop_with_error("ERROR: Itype must be Surface, Grade, or G-T");
    }
    // Only a quality run builds its points from the composites, so the other modes do not need the
    // data base.
    if (mode_ == Mode::Grade && store::DBEXIST(4) != 0) platform::stop_run("no composite data base");
    // A project that is not a seam project has no seams: codes 0, names empty.
    seams_.names.fill(std::string());
    seams_.codes.fill(0);
    seams_.count = 0;
    // Whether the seam file exists is remembered apart from the list, because the count SEAMREAD
    // gives does not show that the hierarchy is missing.
    if (P_.seam_mode == 1) {
        store::SEAMREAD(kSeamChannel, seams_);
        hierarchy_ = fortio::exists_any_case(store::defs::kSeamFile);
    }
    start_time_ = platform::TIMEGET();
    start_date_ = platform::DATEGET();

    const frame::AnswerTable& table = delgrd_answers();
    frame::open_answer_set(table, kAnswerChannel, answers, "ERROR: Answer file " + answers + " does not exist.");
    // The override comes between opening the answer set and reading it, so that A_ is decoded from
    // the answers as they stand after it.
    frame::apply_batch_override(table, kAnswerChannel);
    A_ = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    run_.title = A_.ANSNAME;
    frame::STRIPAMP(A_.ANSNAME, IRUN_);
    check_answers();
}

// What the passes cannot do is refused before anything is written.
void DelgrdRun::check_answers() {
    auto refuse = [](const std::string& what) { platform::stop_with_error("ERROR: " + what); };
    auto in = [](std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; };
    // window_fault returns the text of the fault, and an empty text means that the window fits the
    // project's grid.
    if (const std::string f = frame::window_fault(A_.IC1, A_.IC2, A_.IR1, A_.IR2, P_.NCOL, P_.NROW); !f.empty())
        refuse(f);
    // Model type 4 takes the seams in turn in any mode, so MODLABEL is neither used nor checked
    // then. seam_pass marks the runs whose label is a seam: quality runs, and surface runs of type
    // 3 or 4.
    const bool all_seams = A_.MODTYPE == 4;
    const bool seam_pass = mode_ == Mode::Grade || (mode_ == Mode::Surface && (A_.MODTYPE == 3 || all_seams));
    if (mode_ == Mode::Surface) {
        if (!in(A_.MODTYPE, 1, 4)) refuse("Model type MODTYPE " + std::to_string(A_.MODTYPE) + " is not 1 to 4");
        // The limit of 99 matches the two-digit field that point_file gives the label in a file
        // name.
        if (A_.MODTYPE <= 2 && !in(A_.MODLABEL, 0, 99))
            refuse(std::string(A_.MODTYPE == 1 ? "Surface" : "Thickness") + " number MODLABEL " +
                   std::to_string(A_.MODLABEL) + " is not 0 to 99");
    }
    // Without a hierarchy SEAMREAD lists 100 seams "N/A" of code 0: nothing to grid.
    if ((seam_pass || all_seams) && P_.seam_mode == 1 && !hierarchy_) platform::stop_run("no seam hierarchy");
    // A project without seams has no count to check against, so its label may go up to the size of
    // the seam arrays, where the codes are 0 and the names empty.
    if (seam_pass && !all_seams) {
        const std::int32_t last = P_.seam_mode == 1 ? seams_.count : store::defs::kMaxSeams;
        if (!in(A_.MODLABEL, 1, last))
            refuse("Seam " + std::to_string(A_.MODLABEL) + " of MODLABEL is not in the seam hierarchy (1 to " +
                   std::to_string(last) + ")");
    }
    // pass uses both labels less one as indexes, LABOUT into LABGNAM and the composite label into
    // LABCNAM, so a label of 0 has to be refused here.
    if (mode_ == Mode::Grade) {
        if (!in(A_.LABOUT, 1, 99)) refuse("Quality label LABOUT " + std::to_string(A_.LABOUT) + " is not 1 to 99");
        if (!in(P_.cur_composite_label, 1, P_.n_composite_labels))
            refuse("Composite label " + std::to_string(P_.cur_composite_label) + " is not 1 to " +
                   std::to_string(P_.n_composite_labels));
    }
    // The polyline file (and the report's copy) never replaces the
    // project's files or a pass's points.
    std::int32_t first = 0, last = 0;
    pass_labels(first, last);
    // pass_labels gives the same range that passes runs through, so the list names the file of
    // each pass that will be made. It is filled before the polyline name is judged, since the rule
    // covers these files too.
    for (std::int32_t L = first; L <= last; ++L) run_.inputs.push_back(point_file(L));
    if (A_.WRITEFILE == 1 && !frame::output_name_allowed(A_.OUTFILE)) platform::stop_run("polyline file name refused");
}

// The earlier report is deleted first because Status::New asks for a file that does not exist yet.
// The channel stays open for the passes and for complete.
void DelgrdRun::summary() {
    if (!frame::DELOLD(kReportFile)) platform::stop_run("cannot overwrite DELGRD.PRN");
    fortio::channels().open_text(kReportChannel, kReportFile, fortio::Status::New);
    frame::RPTHEAD(P_, IRUN_, kReportChannel);
    frame::PRTHEAD(kReportChannel, page_);
    out("");
    out(" SUMMARY OF TRIANGULATION MODELLING PARAMETERS");
    out("");
    out(" RUN: " + pad(A_.ANSNAME, 64));
    out("");
    out("");
    out(" Date and time started   : " + start_date_ + "  " + start_time_);
    out("");
    out(" Interpolate rows    " + fmt_i(A_.IR1, 4) + " to " + fmt_i(A_.IR2, 4));
    out("");
    out(" Interpolate columns " + fmt_i(A_.IC1, 4) + " to " + fmt_i(A_.IC2, 4));
}

// One label, MODLABEL, unless the model type is 4. With five seams a surface run of type 4 then
// makes passes 2 to 5 and the other modes 1 to 5. When last is below first, the loops over the
// range make no pass.
void DelgrdRun::pass_labels(std::int32_t& first, std::int32_t& last) const {
    first = last = A_.MODLABEL;
    if (A_.MODTYPE == 4) {
        first = mode_ == Mode::Surface ? 2 : 1;
        last = seams_.count;
    }
}

// Quality and grade-thickness runs have one fixed name whatever L is. Surface runs build the name
// from the label, or for a seam from its code and not its place in the list: surface 7 reads
// NBRGDT07.TMP, and a seam of code 120 reads NBRGDS0120.TMP.
std::string DelgrdRun::point_file(std::int32_t L) const {
    if (mode_ == Mode::Grade) return kGradePointFile;
    if (mode_ == Mode::GradeThickness) return gradethk::kPointFile;
    switch (A_.MODTYPE) {
        case 1: return L == 0 ? std::string("NBRGD.TMP") : "NBRGDT" + fmt_i(L, 2, 2) + ".TMP";
        case 2: return "NBRGDW" + fmt_i(L, 2, 2) + ".TMP";
        default: return "NBRGDS" + fmt_i(seam_code(L), 4, 4) + ".TMP";
    }
}

void DelgrdRun::passes() {
    std::int32_t first = 0, last = 0;
    pass_labels(first, last);
    for (std::int32_t L = first; L <= last; ++L) pass(L);
}

std::string DelgrdRun::surface_points(std::int32_t L) {
    const std::string file = point_file(L);
    out("");
    switch (A_.MODTYPE) {
        case 1:
            if (L == 0) {
                out(" Triangulate Original Topography");
                status("Triangulate Original Topo");
            } else {
                out(" Triangulate Surface Number " + fmt_i(L, 2));
                status("Triangulate Surface Number " + fmt_i(L, 3));
            }
            break;
        case 2:
            out(" Triangulate Thickness Number " + fmt_i(L, 2));
            status("Triangulate Thickness Number " + fmt_i(L, 3));
            break;
        default:
            out(" Triangulate Top of Seam ");
            out(" " + pad(seam_name(L), 70));
            status("Triangulate Top of Seam " + std::string(rtrim(seam_name(L))));
            break;
    }
    out("");
    if (fortio::find_existing(file)) return file;
    const std::string message = "ERROR: The file " + file + " does not exist";
    platform::ERRBOX(message);
    // Only a run over the seams goes on without a point file: the message goes into the report,
    // and the empty name returned tells pass to skip this seam. A run for a single surface has no
    // other pass to make, so it stops.
    if (A_.MODTYPE != 4) platform::stop_run("no point file " + file);
    out(" " + message);
    return {};
}

void DelgrdRun::pass(std::int32_t L) {
    auto& ch = fortio::channels();
    if (A_.WRITEFILE == 1) {
        const std::string outfile(rtrim(A_.OUTFILE));
        if (!frame::DELOLD(outfile)) platform::stop_run("cannot overwrite " + outfile);
        ch.open_text(kPolylineChannel, outfile, fortio::Status::New);
    }
    std::string points;
    switch (mode_) {
        case Mode::Grade: {
            std::int32_t count = 0;
            int error = 0;
            // Writes this seam's composites to the point file and returns their number. Three
            // points are the least that form a triangle; fewer bring only a warning and the pass
            // goes on, while error 1 stops the run.
            MAKESORTFILE(P_, seam_code(L), kGradePointFile, count, error);
            if (count < 3)
                platform::ERRBOX(" WARNING: Insufficient triangulation points for " + std::string(rtrim(seam_name(L))));
            if (error == 1) platform::stop_run("no grade point file");
            out("");
            out(" Triangulate Quality " + fortio::fmt_a(P_.LABCNAM[static_cast<std::size_t>(P_.cur_composite_label - 1)], 6) +
                " for seam " + pad(seam_name(L), 70));
            out(" Number of seam composites: " + fmt_i(count, 8) + " Values stored in Quality Label " +
                fortio::fmt_a(P_.LABGNAM[static_cast<std::size_t>(A_.LABOUT - 1)], 6));
            out("");
            points = kGradePointFile;
            break;
        }
        case Mode::GradeThickness:
            // Unlike the quality points, this file is not made here and must exist before the run.
            if (!fortio::find_existing(gradethk::kPointFile))
                platform::stop_with_error("ERROR: The file " + std::string(gradethk::kPointFile) + " does not exist");
            out("");
            out(" Triangulate Grade Thickness");
            points = gradethk::kPointFile;
            break;
        case Mode::Surface:
            points = surface_points(L);
            if (points.empty()) {
                // The polyline file may have been opened at the top of this pass, and the next
                // pass opens the same channel again.
                ch.close(kPolylineChannel);
                return;
            }
            break;
    }

    const std::int32_t ncol = P_.NCOL, nrow = P_.NROW;
    // Declared outside the switch so that it lives to the end of the pass. If commit is not
    // reached, its destructor removes the work grid.
    GradeThicknessWork gt;
    switch (mode_) {
        // A quality grid is given both its label and its seam code. Surface and thickness grids
        // below pass the label with seam code 0, and a seam top passes label 0 with the seam code.
        case Mode::Grade: store::SORTWRT(kGridChannel, 15, 6, A_.LABOUT, seam_code(L), ncol, nrow, 1, store::kMissing); break;
        case Mode::GradeThickness: gt.create(ncol, nrow); break;
        case Mode::Surface:
            if (A_.MODTYPE == 1) store::SORTWRT(kGridChannel, 2, 2, L, 0, ncol, nrow, 1, store::kMissing);
            else if (A_.MODTYPE == 2) store::SORTWRT(kGridChannel, 7, 2, L, 0, ncol, nrow, 1, store::kMissing);
            else store::SORTWRT(kGridChannel, 12, 2, 0, seam_code(L), ncol, nrow, 1, store::kMissing);
            break;
    }
    // One record length serves all three modes, so the quality and grade-thickness point files
    // must keep the layout of SurfacePointRec.
    ch.open_direct(kPointChannel, points, fortio::Status::Old, presort::SurfacePointRec::kSize);

    // The values are matched to the fields of Pass by position alone: columns come before rows in
    // the grid size, the cell size and the window. Two values of one type that change places would
    // still compile.
    const Pass pass{ncol,     nrow,     P_.col_size,    P_.row_size,     A_.IC1,         A_.IC2,
                    A_.IR1,   A_.IR2,   P_.origin_east, P_.origin_north, P_.origin_elev, P_.rotation};
    int error = 0;
    // No file name or channel is passed, so the point, grid and polyline channels have to be open
    // by now.
    TRIANGLE_DELGRD(pass, A_.WRITEFILE, error, opt_.exchange);
    if (error != 0) {
        out("");
        out(" One or more errors occurred");
        errors_ = true;
    }
    // The exchange files are removed after a failed triangulation as well, so that the next pass
    // does not find those of this one.
    for (const char* f : {kNodeFile, kNodeOutFile, kElementFile}) store::DELFILE(f);
    ch.close(kPointChannel);
    ch.close(kPolylineChannel);
    ch.close(kGridChannel);
    // Comes after the grid channel is closed, because the file is renamed. After an error the work
    // grid is left to the destructor of gt.
    if (error == 0) gt.commit();
}

void DelgrdRun::complete() {
    out("");
    out(" Date and time completed : " + platform::DATEGET() + "  " + platform::TIMEGET());
    run_.completed_with_errors = errors_;
    // The success line is logged for batch runs only, and not when a pass had an error.
    if (!run_.interactive && !errors_) frame::log_line("DELGRD completed successfully");
}

}  // namespace

int DELGRD(int argc, char** argv, const RunOptions& opt) {
    frame::ProgramInfo info{"DELGRD"};
    info.hooks = true;
    return frame::run_program(argc, argv, info, [&](frame::Run& run) {
        run.output = kReportFile;
        DelgrdRun r(run, opt);
        r.start();
        r.summary();
        r.passes();
        r.complete();
    });
}

}  // namespace trigrid
