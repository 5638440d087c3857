/*
 * Draws one plot for each chosen vertical section into a single plot file and writes a scale file
 * beside it. The run has a fixed order: the project, the sections and the answers are read first,
 * then the input grids and title block are checked, then the old outputs are deleted and new ones
 * opened, then the sections are drawn and both outputs finished. The steps share the members of
 * one run object, mainly the section list and the plot. Within a section the surfaces are taken in
 * rising order, because the heights of earlier ones decide which parts of later ones are hidden.
 */
#include "programs/srfpro/srfpro_run.hpp"

#include <algorithm>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/format.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/plot.hpp"
#include "programs/srfpro/srfpro_answers.hpp"
#include "programs/srfpro/srfpro_profile.hpp"
#include "sections/section_choice.hpp"
#include "sections/topo_profile.hpp"
#include "store/definitions.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace srfpro {

namespace {

constexpr int kAnswerChannel = 2;  // SCOORD.ANS first, then the answer set
constexpr int kPlotChannel = 3;
constexpr int kScaleChannel = 4;
constexpr int kGridChannel = 11;

std::size_t at(int k) { return static_cast<std::size_t>(k); }
std::string i4(int v) { return fortio::fmt_i(v, 4); }

class SrfproRun {
public:
    explicit SrfproRun(frame::Run& run) : run_(run) {}
    void start();
    void check_inputs() const;
    void open_outputs();
    void draw_sections();
    void finish();

private:
    void read_answers();
    void draw_section(int k, const sections::SectionLine& s);

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    std::string stem_;
    std::vector<sections::SectionLine> list_;
    plot::Plot plot_;
    ProfileSampler sampler_;
    // Holds the sampled heights by surface. Drawing a surface clears that surface's entry alone,
    // so the earlier surfaces of the same section stay available for hiding.
    HeightTable heights_;
    SurfaceProfile profile_;
    // Refilled by the hiding step for the surface in hand and read straight afterwards by TPOUT.
    // It carries nothing from one surface to the next.
    std::vector<char> use_;
};

void SrfproRun::start() {
    plot_.frame_counter = 0;
    store::PROJLOAD();
    P_ = store::project();
    stem_ = file_stem(P_.ITYPE);
    const std::vector<store::defs::SectionRec> defs = store::SCOORDRD(kAnswerChannel);
    if (run_.interactive) platform::PROGOPEN(' ', "Plot Surface Profile");
    // Must follow SCOORDRD, which uses the same channel, and needs stem_ for the name of the
    // answer file.
    read_answers();
    run_.title = A_.ANSNAME;
    // The title and the grids agree on the kind of seam grids from the
    // first section on.
    A_.IRAWSEAM = std::clamp(A_.IRAWSEAM, 0, 1);

    sections::SectionAnswers s = sections::section_answers_of(A_);
    list_ = sections::choose_sections(s, P_, defs);
}

// The answer set, overridden by the template of an unattended run. A set
// whose record 1 names a record it does not hold counts as missing.
void SrfproRun::read_answers() {
    const frame::AnswerTable& table = srfpro_answers();
    const std::string file = stem_ + ".ANS";
    const std::string missing = "ERROR: Answerfile " + file + " does not exist";
    frame::open_answer_set(table, kAnswerChannel, file, missing);
    {
        fortio::DirectFile& f = fortio::channels().direct(kAnswerChannel);
        // Record 1 starts with the number of the current record as a 4-byte integer. In a file of
        // 3 records, a value of 5 or 0 is refused just as an unreadable record 1 is.
        std::vector<std::byte> head(4);
        const bool first = f.read(1, head);
        const std::int32_t n = first ? fortio::get_i32(head, 0) : 0;
        if (!first || n < 1 || n > f.records()) platform::stop_with_error(missing);
    }
    // The override works on the channel that is still open and must come before the decoding, or
    // A_ would hold the values from before it.
    frame::apply_batch_override(table, kAnswerChannel);
    A_ = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    fortio::channels().close(kAnswerChannel);
}

// Every grid a section samples, and the title block every plot ends with,
// are looked at before the old plot goes, so that a missing or wrong-sized
// file leaves the last plot as it was.
void SrfproRun::check_inputs() const {
    // Without sections no grid is sampled, so none has to exist. The later steps still run and
    // draw no section.
    if (list_.empty()) return;
    for (int s = 0; s < kSurfaces; ++s) {
        // The same test as in draw_section, so the surfaces checked here are the ones sampled
        // there.
        if (A_.ITOPO[at(s)] <= 0) continue;
        const GridId g = surface_grid(s, P_.ITYPE, A_.IRAWSEAM);
        if (store::DBCHECK(kGridChannel, g.type, g.digit, g.label, g.number) != 0) platform::stop_run("grid");
    }
    plot::require_titblock();
}

void SrfproRun::open_outputs() {
    const std::string plot_file = stem_ + ".PLT", scale_file = stem_ + ".SCL";
    run_.output = plot_file;
    // Both files must be gone before either is opened. If the plot file cannot be deleted the
    // scale file is not touched, because the test stops at the first failure.
    if (!frame::DELOLD(plot_file) || !frame::DELOLD(scale_file)) platform::stop_run("overwrite");
    plot_.PLTOPEN(kPlotChannel, plot_file);
    fortio::channels().open_text(kScaleChannel, scale_file, fortio::Status::Replace);
}

void SrfproRun::draw_sections() {
    const int n = static_cast<int>(list_.size());
    for (int k = 1; k <= n; ++k) {
        // Asked before each section here and again before each surface in draw_section, so an
        // abort does not have to wait for a whole section.
        if (frame::user_aborted()) platform::stop_run("aborted");
        if (run_.interactive)
            platform::kit().put_string(platform::kStatusPhase, "Process Section" + i4(k) + " of " + i4(n));
        draw_section(k, list_[at(k - 1)]);
    }
}

void SrfproRun::draw_section(int k, const sections::SectionLine& s) {
    const int n = static_cast<int>(list_.size());
    // A local copy, since the end points are changed while the section is drawn and list_ must
    // keep its own.
    SectionEnds line{s.start_east, s.start_north, s.end_east, s.end_north};
    const float zbot = static_cast<float>(s.bottom), ztop = static_cast<float>(s.top);
    const float tol = static_cast<float>(s.half_width);
    const float h = A_.CHRSIZ * P_.row_size;
    const float b = 2.0f * tol;
    // Room kept below the bottom elevation. With CHRSIZ 0.5, row_size 20 and a half width of 5, h
    // is 10, b is 10 and base is 90, so a section with bottom 100 has its lower corner at
    // elevation 10.
    const float base = 8.0f * h + b;
    plot_.section = {zbot, ztop, A_.VEXAG};

    plot_.PLTCORN(kPlotChannel, line.x1, line.y1, static_cast<double>(zbot - base), line.x2, line.y2,
                  static_cast<double>(ztop));
    plot_.PLTSECOR(kPlotChannel, A_.VEXAG, base);
    // The frame leaves the end points rounded as it labels them; what
    // follows is drawn from those.
    PLTB_SRFPRO(plot_, line, h, b, A_, kPlotChannel, P_.ITYPE);
    plot_.PLTSIZE(kPlotChannel, h);
    plot_.PLTPEN(kPlotChannel, 1);
    if (A_.IELEV == 1) {
        plot_.PLTPEN(kPlotChannel, A_.PENELEV);
        plot_.SECLBL(line.x1, line.y1, line.x2, line.y2, A_.ELEVINT, h, b, kPlotChannel);
    }
    platform::Kit& kit = platform::kit();
    if (run_.interactive) {
        // The bar counts sections, not surfaces: its range is 0 to n, and it is set to k for all
        // surfaces of section k.
        kit.put_range(platform::kStatusBar, 0, n);
        kit.put_string(platform::kStatusText, "Plotting Profiles");
    }
    for (int sf = 0; sf < kSurfaces; ++sf) {
        if (A_.ITOPO[at(sf)] <= 0) continue;
        if (run_.interactive) {
            kit.put_progress(platform::kStatusBar, k);
            kit.put_string(platform::kStatusCounter, "Process Surface " + i4(sf));
        }
        if (frame::user_aborted()) platform::stop_run("aborted");
        // For surfaces above 0 the ITOPO value is both the selection and the pen: 0 leaves the
        // surface out, 5 draws it with pen 5. Surface 0 is selected by ITOPO but drawn with
        // PENTOPO.
        plot_.PLTPEN(kPlotChannel, sf == 0 ? A_.PENTOPO : A_.ITOPO[at(sf)]);
        if (sampler_.PTOPO_SRFPRO(line, P_, base, plot_.section, kGridChannel, sf, A_.IRAWSEAM, run_.interactive,
                                  profile_, heights_.clear(sf)) != 0)
            platform::stop_run("surface");
        // Has to run after the sampling of this surface and before TPOUT, which draws by the flags
        // left in use_.
        heights_.hide(sf, profile_, A_.ITOPO, A_.OVERTOL, use_);
        if (sf == 0 && A_.PENTOPO == 0) continue;  // sampled for hiding only
        sections::TPOUT(plot_, profile_.TPX, profile_.TPTMP, use_, profile_.NTP, kPlotChannel);
    }

    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
    // Raised before the frame is drawn, so the first section's frame is drawn with the counter at
    // 1.
    ++plot_.frame_counter;
    plot_.PPFRAME(kPlotChannel);
    // Called between plots only: with three sections it follows the first and the second, and
    // PLTEND in finish closes the third.
    if (k < n) plot_.PLTNEXT(kPlotChannel);
}

void SrfproRun::finish() {
    plot_.SCLOUT(kScaleChannel);
    plot_.PLTEND(kPlotChannel);
}

}  // namespace

// Any type other than 2 gets SRFPRO. The answer, plot and scale files all take this stem.
std::string file_stem(std::int32_t project_type) { return project_type == 2 ? "SEAMPRO" : "SRFPRO"; }

int SRFPRO(int argc, char** argv) {
    frame::ProgramInfo info{"SRFPRO"};
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        SrfproRun r(run);
        r.start();
        r.check_inputs();
        r.open_outputs();
        r.draw_sections();
        r.finish();
    });
}

}  // namespace srfpro
