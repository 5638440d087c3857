#include "programs/shlcut/shlcut_run.hpp"

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/maps.hpp"
#include "plot/plot.hpp"
#include "programs/shlcut/pit_outline.hpp"
#include "programs/shlcut/shlcut_answers.hpp"
#include "sections/section_choice.hpp"
#include "sections/topo_profile.hpp"
#include "store/definitions.hpp"
#include "store/modelfile.hpp"
#include "store/polygon_file.hpp"
#include "store/project.hpp"

namespace shlcut {

namespace {

constexpr int kAnswerChannel = 2;  // SCOORD.ANS first, then the answer set
constexpr int kPlotChannel = 3;
constexpr int kScaleChannel = 4;
constexpr int kContourChannel = 7;
constexpr int kGridChannel = 9;
constexpr const char* kAnswerFile = "SHLCUT.ANS";
constexpr const char* kPlotFile = "SHLCUT.PLT";
constexpr const char* kScaleFile = "SHLCUT.SCL";
constexpr const char* kDefaultContours = "POLY.PIT";
constexpr int kTopography = 0;  // label of T200

std::string i4(int v) { return fortio::fmt_i(v, 4); }

class ShlcutRun {
public:
    explicit ShlcutRun(frame::Run& run) : run_(run) {}
    void start();
    void check_inputs();
    void open_outputs();
    void draw_sections();
    void finish();

private:
    void read_answers();
    void profile(double x1, double y1, double x2, double y2, float base, int label);
    void load_contour_source();
    void draw_section(int i, const sections::SectionLine& s);

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    std::vector<sections::SectionLine> list_;
    plot::Plot plot_;
    sections::Profile profile_;
    std::vector<char> use_;
    store::PolylineSet contours_;
    bool contours_loaded_ = false;
    PitOutline outline_;
};

void ShlcutRun::start() {
    plot_.frame_counter = 0;
    store::PROJLOAD();
    P_ = store::project();
    const std::vector<store::defs::SectionRec> defs = store::SCOORDRD(kAnswerChannel);
    platform::PROGOPEN(' ', "Plot Contour Profiles");
    read_answers();
    run_.title = A_.ANSNAME;
    // A blank contour file is the project's pit design, for the whole run.
    if (fortio::len_trim(A_.CONTFILE) == 0) A_.CONTFILE = fortio::pad(kDefaultContours, kContourFileLength);

    sections::SectionAnswers s = sections::section_answers_of(A_);
    list_ = sections::choose_sections(s, P_, defs);
}

// The answer set as it stands. A set whose record 1 names a record it does
// not hold counts as missing.
void ShlcutRun::read_answers() {
    const frame::AnswerTable& table = shlcut_answers();
    const std::string missing = std::string("ERROR: Answerfile ") + kAnswerFile + " does not exist";
    frame::open_answer_set(table, kAnswerChannel, kAnswerFile, missing);
    {
        fortio::DirectFile& f = fortio::channels().direct(kAnswerChannel);
        std::vector<std::byte> head(4);
        const bool first = f.read(1, head);
        const std::int32_t n = first ? fortio::get_i32(head, 0) : 0;
        if (!first || n < 1 || n > f.records()) platform::stop_with_error(missing);
    }
    A_ = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    fortio::channels().close(kAnswerChannel);
}

// Every grid a section samples, a plain contour file and the title block
// every plot ends with are looked at before the old plot goes, so that a
// missing one leaves the last plot as it was. A map reference is found
// only when the first section opens it.
void ShlcutRun::check_inputs() {
    if (list_.empty()) return;
    if (A_.ITOPOLN >= 1 && store::DBCHECK(kGridChannel, 2, 2, kTopography, 0) != 0) platform::stop_run("topography");
    if (A_.IMRGSURF >= 0 && store::DBCHECK(kGridChannel, 2, 2, A_.IMRGSURF, 0) != 0)
        platform::stop_run("merge surface");
    const std::string name(fortio::rtrim(A_.CONTFILE));
    if (name[0] != '@') {
        if (!fortio::exists_any_case(name)) platform::stop_with_error("Error: Could not open " + name);
        run_.inputs.push_back(name);
    }
    plot::require_titblock();
}

void ShlcutRun::open_outputs() {
    run_.output = kPlotFile;
    if (!frame::DELOLD(kPlotFile) || !frame::DELOLD(kScaleFile)) platform::stop_run("overwrite");
    plot_.PLTOPEN(kPlotChannel, kPlotFile);
    fortio::channels().open_text(kScaleChannel, kScaleFile, fortio::Status::Replace);
}

void ShlcutRun::draw_sections() {
    const int n = static_cast<int>(list_.size());
    for (int i = 1; i <= n; ++i) {
        if (frame::user_aborted()) platform::stop_run("aborted");
        platform::kit().put_string(platform::kStatusPhase, "Process Section" + i4(i) + " of " + i4(n));
        draw_section(i, list_[static_cast<std::size_t>(i - 1)]);
    }
}

// The profile of the grid of `label` into profile_; a grid that fails its
// check or cannot be read ends the run.
void ShlcutRun::profile(double x1, double y1, double x2, double y2, float base, int label) {
    int error = 0;
    sections::PTOPO_TC(x1, y1, x2, y2, P_.origin_elev, P_.NCOL, P_.NROW, P_.origin_east, P_.origin_north,
                       P_.rotation, P_.col_size, P_.row_size, base, plot_.section, kGridChannel, label, profile_,
                       error);
    if (error != 0) platform::stop_run("surface");
}

// The contours are read once, when the first section needs them.
void ShlcutRun::load_contour_source() {
    if (contours_loaded_) return;
    const std::string name(fortio::rtrim(A_.CONTFILE));
    std::int32_t istat = 0;
    plot::MAPCHOOSE(A_.CONTFILE, kContourChannel, istat);
    if (istat < 0) platform::stop_with_error("Error: Could not open " + name);
    load_contours(kContourChannel, name, contours_);
    contours_loaded_ = true;
}

void ShlcutRun::draw_section(int i, const sections::SectionLine& s) {
    const int n = static_cast<int>(list_.size());
    double x1 = s.start_east, y1 = s.start_north, x2 = s.end_east, y2 = s.end_north;
    const float zbot = static_cast<float>(s.bottom), ztop = static_cast<float>(s.top);
    const float tol = static_cast<float>(s.half_width);
    const float h = A_.CHRSIZ * P_.row_size;
    const float strip = 2.0f * tol;
    const float base = 8.0f * h + strip;
    plot_.section = {zbot, ztop, A_.VEXAG};

    // The band is subtracted unscaled and no code 42 follows.
    plot_.PLTCORN(kPlotChannel, x1, y1, static_cast<double>(zbot - base), x2, y2, static_cast<double>(ztop));
    // The frame leaves the end points rounded as it labels them; what
    // follows is drawn from those.
    plot_.SECFRAME(x1, y1, x2, y2, h, strip, A_.IPLNGRD, A_.PLNGRD, A_.IPLAN, kPlotChannel, A_.PENTITLE, A_.PENPLAN,
                   A_.PENSECL, A_.PENCOORD, A_.PENGRID, A_.PENFRAME);
    plot_.PLTSIZE(kPlotChannel, h);
    plot_.PLTPEN(kPlotChannel, 1);
    if (A_.IELEV == 1) {
        plot_.PLTPEN(kPlotChannel, A_.PENELEV);
        plot_.SECLBL(x1, y1, x2, y2, A_.ELEVINT, h, strip, kPlotChannel);
    }
    if (A_.ITOPOLN >= 1) {
        plot_.PLTPEN(kPlotChannel, A_.PENTOPO);
        profile(x1, y1, x2, y2, base, kTopography);
        use_.assign(profile_.TPX.size(), 1);
        sections::TPOUT(plot_, profile_.TPX, profile_.TPY, use_, profile_.NTP, kPlotChannel);
    }
    if (A_.IMRGSURF >= 0) profile(x1, y1, x2, y2, base, A_.IMRGSURF);

    platform::kit().put_string(platform::kStatusText, "Opening Contour File");
    load_contour_source();
    plot_.PLTPEN(kPlotChannel, A_.PENPIT);
    OutlineAnswers oa;
    oa.FACEANG = A_.FACEANG, oa.BENCHHT = A_.BENCHHT, oa.IDUMP = A_.IDUMP, oa.ITOES = A_.ITOES;
    oa.IMRGSURF = A_.IMRGSURF;
    OutlineSection where;
    where.x1 = x1, where.y1 = y1, where.x2 = x2, where.y2 = y2;
    where.base = base;
    where.sections = n;
    where.interactive = true;
    // A section whose outline fails keeps its frame; the run goes on.
    outline_.TPOSEC(plot_, kPlotChannel, contours_, oa, where,
                    sections::ProfileView{profile_.TPX, profile_.TPY, profile_.NTP});

    plot_.PLTSIZE(kPlotChannel, h);
    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
    ++plot_.frame_counter;
    plot_.PPFRAME(kPlotChannel);
    if (i < n) plot_.PLTNEXT(kPlotChannel);
}

void ShlcutRun::finish() {
    plot_.SCLOUT(kScaleChannel);
    plot_.PLTEND(kPlotChannel);
}

}  // namespace

int SHLCUT(int argc, char** argv) {
    frame::ProgramInfo info{"SHLCUT"};
    info.log_start = false;
    info.batch_template = false;
    info.flag_length = 128;
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        ShlcutRun r(run);
        r.start();
        r.check_inputs();
        r.open_outputs();
        r.draw_sections();
        r.finish();
    });
}

}  // namespace shlcut
