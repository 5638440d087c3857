/*
 * Draws a series of vertical sections, one plot frame for each, with optional topography, rock
 * polygons and triangle-file cuts, and writes a scale file beside the plot. TincutRun first
 * gathers the project, the section definitions and the answers, then tests the inputs, and only
 * after that replaces the old output files. draw() handles one section and shares the open plot,
 * the colour classes and the overlay state with the others. The functions after the class
 * translate answers into section choices and colour settings.
 */
#include "programs/tincut/tincut_run.hpp"

#include <algorithm>
#include <cmath>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/cells.hpp"
#include "plot/plot.hpp"
#include "sections/overlays.hpp"
#include "sections/section_choice.hpp"
#include "sections/section_frame.hpp"
#include "sections/topo_profile.hpp"
#include "sections/triangle_cut.hpp"
#include "store/modelfile.hpp"

namespace tincut {

namespace {

constexpr int kAnswerChannel = 2;  // SCOORD.ANS first, then TINCUT.ANS
constexpr int kPlotChannel = 3;
constexpr int kScaleChannel = 4;
constexpr int kRockChannel = 7;
constexpr int kGridChannel = 9;
// Opened and closed again for each triangle file within a section.
constexpr int kCutChannel = 10;

// Returns a string of its own, so the result does not depend on the life of the text passed in.
std::string trimmed(std::string_view s) { return std::string(fortio::trim(s)); }

std::string i4(int v) { return fortio::fmt_i(v, 4); }

class TincutRun {
public:
    explicit TincutRun(frame::Run& run) : run_(run) {}
    void start();
    void check_inputs() const;
    void open_outputs();
    void draw_sections();
    void finish();

private:
    void draw(int i, const SectionLine& s);

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    std::vector<SectionLine> list_;
    plot::Plot plot_;
    sections::Overlays overlays_;
    sections::Profile profile_;
    // One flag for each profile point, all set to 1 before TPOUT; kept as a member so that its
    // storage is reused from section to section.
    std::vector<char> use_;
};

void TincutRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    plot_.frame_counter = 0;
    // The definitions are read in full before TINCUT.ANS is opened, as both files use the same
    // channel.
    const std::vector<store::defs::SectionRec> defs = store::SCOORDRD(kAnswerChannel);
    platform::PROGOPEN(' ', "Plot Contour Profiles");
    const frame::AnswerTable& table = tincut_answers();
    frame::open_answer_set(table, kAnswerChannel, "TINCUT.ANS", "ERROR: The file TINCUT.ANS does not exist");
    A_ = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    fortio::channels().close(kAnswerChannel);
    run_.title = A_.ANSNAME;
    // Needs the project, the answers and the definitions together. A bad section mode or step ends
    // the run here, before an output file is touched.
    list_ = section_list(A_, P_, defs);

    // The plot gets a copy, so closing its classes leaves A_.colours as it was read.
    plot_.classes = A_.colours;
    close_colour_classes(plot_.classes, A_.NUMCUTS[0]);
}

// Everything the plots read is looked at before the old plot goes, so that
// a wrong name leaves the last plot as it was.
void TincutRun::check_inputs() const {
    // The test for exactly 1 is repeated in open_outputs() and draw(); the three must agree, or a
    // file would be opened or drawn without this check.
    if (A_.IPOLY == 1 && !fortio::exists_any_case(trimmed(A_.ROCKFILE)))
        platform::stop_with_error("ERROR: Rock Polygon File does not exist");
    for (int k = 0; k < kTriangleFiles; ++k) {
        const std::string& file = A_.TRIFILE[static_cast<std::size_t>(k)];
        if (A_.SHOWOUTLINES[static_cast<std::size_t>(k)] != 0 && !sections::triangle_file_readable(file))
            sections::unreadable_triangle_file(file);
    }
    if (A_.IPROF > 0 && store::DBCHECK(kGridChannel, 2, 2, 0, 0) == 1) platform::stop_run("topography");
    // Every plot ends with its frame; a list of no sections draws none.
    if (!list_.empty()) plot::require_titblock();
}

void TincutRun::open_outputs() {
    // The || stops at the first failure, so when the old plot cannot be removed the old scale file
    // is left in place.
    if (!frame::DELOLD(kPlotFile) || !frame::DELOLD(kScaleFile)) platform::stop_run("overwrite");
    plot_.PLTOPEN(kPlotChannel, kPlotFile);
    fortio::channels().open_text(kScaleChannel, kScaleFile, fortio::Status::Replace);
    if (A_.IPOLY == 1) fortio::channels().open_text(kRockChannel, trimmed(A_.ROCKFILE), fortio::Status::Old);
}

void TincutRun::draw_sections() {
    const int n = static_cast<int>(list_.size());
    for (int i = 1; i <= n; ++i) {
        // Tested between sections, so a section that has been started is drawn to its end.
        if (frame::user_aborted()) platform::stop_run("aborted");
        platform::kit().put_string(platform::kStatusPhase, status_text(i, n));
        draw(i, list_[static_cast<std::size_t>(i - 1)]);
    }
}

void TincutRun::draw(int i, const SectionLine& s) {
    // Copies, because SECFRAME changes the end points it is given while the section list stays
    // constant.
    double x1 = s.start_east, y1 = s.start_north, x2 = s.end_east, y2 = s.end_north;
    const float bottom = static_cast<float>(s.bottom), top = static_cast<float>(s.top);
    const float halfw = static_cast<float>(s.half_width);
    plot_.section = {bottom, top, A_.VEXAG};

    // Horizontal length from the ends as chosen, before the frame rounds them: 300 east and 400
    // north give 500.
    const float length = static_cast<float>(std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)));
    double ang = 0;
    sections::Matrix r{}, rinv{};
    sections::GETANG_TINCUT(ang, x1, y1, x2, y2);
    sections::ROTINITDP_TINCUT(ang, r, rinv);
    const float charht = A_.CHARFAC * P_.row_size;
    const float strip = 2.0f * halfw;
    // Room below the section for the labels and the plan strip. With CHARFAC 0.5, a row size of 10
    // and a half width of 20, charht is 5, strip is 40 and base is 8 x 5 + 40 = 80; a section
    // bottom of 1000 then puts the lower plot corner at 920.
    const float base = 8.0f * charht + strip;

    plot_.PLTCORN(kPlotChannel, x1, y1, static_cast<double>(bottom - base), x2, y2, static_cast<double>(top));
    // The frame leaves the end points rounded as it labels them; what
    // follows is drawn from those.
    plot_.SECFRAME(x1, y1, x2, y2, charht, strip, A_.IPGRID, A_.GRIDINT, A_.IPLAN, kPlotChannel, A_.PENTITLE,
                   A_.PENPLAN, A_.PENLINE, A_.PENCOORD, A_.PENGRID, A_.PENBOX);
    // Size and pen are set anew, as the frame was drawn with pens of its own.
    plot_.PLTSIZE(kPlotChannel, charht);
    plot_.PLTPEN(kPlotChannel, 1);
    if (A_.IELEV == 1) {
        plot_.PLTPEN(kPlotChannel, A_.PENELEV);
        plot_.SECLBL(x1, y1, x2, y2, A_.ELEVINT, charht, strip, kPlotChannel);
    }
    if (A_.IPROF > 0) {
        plot_.PLTPEN(kPlotChannel, A_.PENTOPO);
        int error = 0;
        sections::PTOPO_TC(x1, y1, x2, y2, P_.origin_elev, P_.NCOL, P_.NROW, P_.origin_east, P_.origin_north,
                           P_.rotation, P_.col_size, P_.row_size, base, plot_.section, kGridChannel, 0, profile_,
                           error);
        if (error != 0) platform::stop_run("topography");
        // At least one flag is kept, so the array is not empty when the profile has no points.
        use_.assign(static_cast<std::size_t>(std::max(profile_.NTP, 1)), 1);
        sections::TPOUT(plot_, profile_.TPX, profile_.TPY, use_, profile_.NTP, kPlotChannel);
    }

    // Gathers the geometry that both kinds of overlay share; x1 and y1 are the rounded start
    // point, to agree with the frame.
    sections::SectionWindow w;
    w.x1 = x1, w.y1 = y1, w.bottom = static_cast<double>(bottom), w.r = r;
    w.length = length, w.top = top, w.exaggeration = A_.VEXAG, w.base = base, w.ptol = A_.PTOL;
    if (A_.IPOLY == 1) overlays_.draw(plot_, kPlotChannel, kRockChannel, sections::OverlayKind::RockPolygons, w);
    for (int k = 0; k < kTriangleFiles; ++k) {
        if (A_.SHOWOUTLINES[static_cast<std::size_t>(k)] == 0) continue;
        // DOTRIANGINT puts the cuts of one file on this channel, and the rewind lets the overlay
        // read them from the start. Closing it before the next turn means that each triangle file
        // begins with an empty scratch file.
        fortio::TextFile& cut = fortio::channels().open_text(kCutChannel, "TINCUT.CUT", fortio::Status::Scratch);
        sections::DOTRIANGINT(kCutChannel, x1, y1, s.bottom, x2, y2, s.top, A_.TRIFILE[static_cast<std::size_t>(k)]);
        cut.rewind();
        overlays_.draw(plot_, kPlotChannel, kCutChannel, sections::OverlayKind::TriangleCuts, w);
        fortio::channels().close(kCutChannel, true);
    }

    plot_.PLTSIZE(kPlotChannel, charht);
    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
    // Raised before PPFRAME, so the counter, which start() sets to 0, stands at 1 while the first
    // section's frame is drawn.
    ++plot_.frame_counter;
    sections::CHECKME("before PPFRAME");
    plot_.PPFRAME(kPlotChannel);
    sections::CHECKME("after PPFRAME");
    // Called between sections only: three sections give two calls, and finish() ends the last one
    // with PLTEND.
    if (i < static_cast<int>(list_.size())) plot_.PLTNEXT(kPlotChannel);
    sections::CHECKME("before 950");
}

// Also reached with an empty section list, when the plot and scale files have been opened but
// nothing was drawn.
void TincutRun::finish() {
    fortio::channels().close(kRockChannel);
    plot_.SCLOUT(kScaleChannel);
    plot_.PLTEND(kPlotChannel);
}

}  // namespace

// Passes a list with a single count, as set 1 alone is in use, and makes that set the current one.
void close_colour_classes(plot::ColourClasses& c, int used) {
    c.current = 1;
    const std::int32_t numcuts[] = {used};
    plot::close_colour_classes(c, numcuts);
}

// Both numbers take four places: section 3 of 12 reads "Process Section   3 of   12".
std::string status_text(int i, int n) { return "Process Section" + i4(i) + " of " + i4(n); }

// Renames the answers for the shared section chooser: HALFW becomes TOL and IDIR becomes IROWCOL.
// The step is tested in mode 2 alone, so a step of 0 does not stop a run in another mode.
std::vector<SectionLine> section_list(const Answers& a, const store::Project& p,
                                      const std::vector<store::defs::SectionRec>& defs) {
    if (a.SECMODE < 1 || a.SECMODE > 4)
        platform::stop_with_error("ERROR: Section mode " + std::to_string(a.SECMODE) +
                                  " in TINCUT.ANS must be 1 to 4");
    if (a.SECMODE == 2 && a.ISTEP < 1)
        platform::stop_with_error("ERROR: Section step " + std::to_string(a.ISTEP) +
                                  " in TINCUT.ANS must be 1 or more");
    sections::SectionAnswers s;
    s.ISECMODE = a.SECMODE;
    s.PT1E = a.PT1E, s.PT1N = a.PT1N, s.PT2E = a.PT2E, s.PT2N = a.PT2N;
    s.ZBOT = a.ZBOT, s.ZTOP = a.ZTOP, s.TOL = a.HALFW;
    s.ICOL1 = a.IC1, s.ICOL2 = a.IC2, s.IROW1 = a.IR1, s.IROW2 = a.IR2, s.ILEV1 = a.IL1, s.ILEV2 = a.IL2;
    s.IROWCOL = a.IDIR, s.ISTEP = a.ISTEP;
    s.SECNAME = a.SECNAME;
    s.INCSET = a.INCSET;
    return sections::choose_sections(s, p, defs);
}

// The order of the calls protects the last plot: check_inputs() has to pass before open_outputs()
// deletes it.
int TINCUT(int argc, char** argv) {
    frame::ProgramInfo info{"TINCUT"};
    info.batch_template = false;  // TF= is taken and ignored
    info.log_start = false;
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        run.output = kPlotFile;
        TincutRun t(run);
        t.start();
        t.check_inputs();
        t.open_outputs();
        t.draw_sections();
        t.finish();
    });
}

}  // namespace tincut
