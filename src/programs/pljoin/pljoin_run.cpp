/*
 * Carries one merge from the answer file to the finished plot and scale file. The answers give the
 * window, the scale and the offsets; the base plot is then read once to count its parts and
 * collect their corners, rewound, and copied part by part with the overlays and annotations on
 * top. MergeRun is the state shared with the copier, the annotator and the offset check, so its
 * scale and current offset must be set before each of them runs. PLJOIN wraps the merge so that
 * the scale file is also written after most failures.
 */
#include "programs/pljoin/pljoin_run.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/scaleread.hpp"
#include "programs/pljoin/annotate.hpp"
#include "programs/pljoin/autooffset.hpp"
#include "programs/pljoin/merge_state.hpp"
#include "programs/pljoin/pljoin_answers.hpp"
#include "programs/pljoin/plotcopy.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace pljoin {

namespace {

// These must stay clear of channel 4, which holds the merged plot, and of 51 to 62, which hold the
// plots.
constexpr int kAnswerChannel = 2;
constexpr int kScaleChannel = 5;
// Plot i is read on channel 50 + i; the first also reads the scale file.
constexpr int kFirstPlotChannel = 51;
constexpr const char* kAnswerFile = "PLJOIN.ANS";
constexpr const char* kPlotFile = "PLJOIN.PLT";
constexpr const char* kScaleFile = "PLJOIN.SCL";
constexpr float kInchesPerMetre = 39.37f;

const std::string kOverlayWarning =
    " WARNING: the number of multiple plot overlays in one plot file does not \r"
    "match the total number in the first plot file. be sure to use the same starting and ending \r"
    "levels for all plots that are being combined.";
const std::string kElevationWarning =
    " WARNING: Elevation of  overlay plot does not match base plot elevation.\r Check starting/ending levels!";

int plot_channel(int plot) { return 50 + plot; }
std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

class PljoinRun {
public:
    explicit PljoinRun(frame::Run& run) : run_(run), ann_(r_) {}

    void merge();
    // The window into PLJOIN.SCL: the merged window, or the one entered
    // when OVERRIDE is set. Nothing when the scale file is not open.
    void write_scale();
    // The same after a failure, which stays the run's end: a scale file
    // that cannot be written then is left as it is.
    void write_scale_after_failure() {
        // Only a FileError is absorbed. Another exception from here would take the place of the
        // failure being handled.
        try {
            write_scale();
        } catch (const fortio::FileError&) {
        }
    }

private:
    void open_outputs();
    void read_answers();
    void read_window();
    void count_base();
    void merge_part(int j);
    void annotate();
    fortio::TextFile& open_plot(int channel, const std::string& name);
    void status(int control, std::string_view text) {
        if (run_.interactive) platform::kit().put_string(control, text);
    }
    void progress_range(int hi) {
        // With no plots HI is 0; the floor of 1 keeps the range from being empty.
        if (run_.interactive) platform::kit().put_range(platform::kStatusBar, 0, std::max(hi, 1));
    }
    void progress(int pos) {
        if (run_.interactive) platform::kit().put_progress(platform::kStatusBar, pos);
    }
    OverlayPlots overlays() {
        // The spans look into A_ itself, so offsets that AUTOCHECK writes are the ones the later
        // copies use.
        return {A_.NUMPLOTS, A_.PLOTNAME, A_.PLOTXOFF, A_.PLOTYOFF, A_.AUTOOFFSET, A_.MAINPLOT};
    }

    frame::Run& run_;
    MergeRun r_;
    // Declared after r_, because members are built in declaration order and this one is handed r_.
    Annotator ann_;
    Answers A_;
    bool scale_open_ = false;
    bool overlay_warned_ = false;
    bool elevation_latched_ = false;
};

// Runs twice, at the start and again after the count. Both files are deleted first, so their
// channels must be closed before the second call.
void PljoinRun::open_outputs() {
    if (!frame::DELOLD(kPlotFile) || !frame::DELOLD(kScaleFile)) platform::stop_run("cannot overwrite");
    r_.plot.PLTOPEN(r_.out, kPlotFile);
    fortio::channels().open_text(kScaleChannel, kScaleFile, fortio::Status::Replace);
    scale_open_ = true;
}

void PljoinRun::read_answers() {
    const store::OpenOldResult o = store::OPENOLD(kAnswerFile, kAnswerChannel);
    if (o.result == 1) platform::stop_with_error("ERROR: Answerfile PLJOIN.ANS does not exist");
    if (o.result != 0 || o.third != static_cast<std::int32_t>(kAnswerRecordLength))
        platform::stop_with_error("ERROR: Answerfile size error " + fortio::pad(kAnswerFile, 12));
    const frame::AnswerTable& t = pljoin_answers();
    frame::open_answer_set(t, kAnswerChannel, kAnswerFile, "ERROR: Answerfile PLJOIN.ANS does not exist");
    // The batch values go in before the record is read back, so A_ holds them already and the
    // checks below cover them too.
    frame::apply_batch_override(t, kAnswerChannel);
    A_ = decode_answers(frame::read_current_answers(t, kAnswerChannel));
    fortio::channels().close(kAnswerChannel);
    run_.title = A_.ANSNAME;
    // The run has room for twelve plots and twelve annotation files, and
    // the automatic offsets refer to a plot it merges.
    if (A_.NUMPLOTS < 0 || A_.NUMPLOTS > kMaxPlots)
        platform::stop_with_error("ERROR: PLJOIN.ANS: the number of plot files " + std::to_string(A_.NUMPLOTS) +
                                  " is not within 0 to 12");
    if (A_.NUMANNOT < 0 || A_.NUMANNOT > kMaxPlots)
        platform::stop_with_error("ERROR: PLJOIN.ANS: the number of annotation files " +
                                  std::to_string(A_.NUMANNOT) + " is not within 0 to 12");
    // MAINPLOT is checked only when an offset will be worked out. A record with MAINPLOT = 0 and
    // no overlay marked passes, since nothing then uses it.
    if (offsets_asked(overlays()) && (A_.MAINPLOT < 1 || A_.MAINPLOT > A_.NUMPLOTS))
        platform::stop_with_error("ERROR: PLJOIN.ANS: the main plot " + std::to_string(A_.MAINPLOT) +
                                  " of the automatic offsets is not within 1 to " + std::to_string(A_.NUMPLOTS));
}

// Sets the starting window: from the scale file when OVERRIDE is 0 and there is a plot, otherwise
// from the answers as entered.
void PljoinRun::read_window() {
    if (A_.OVERRIDE == 0 && A_.NUMPLOTS >= 1) {
        const std::string name(fortio::rtrim(A_.SCALENAME));
        plot::ScaleExtents e;
        bool read = false;
        // A file that cannot be opened leaves READ false, so it meets the same message as one in
        // the wrong format.
        try {
            fortio::TextFile& in =
                fortio::channels().open_text(kFirstPlotChannel, fortio::resolve_path(name), fortio::Status::Old);
            read = plot::read_scale_extents(in, e) == plot::PlotRead::ok;
        } catch (const fortio::FileError&) {
        }
        // Closed on success and failure alike, because AUTOCHECK and then the base plot use this
        // channel next.
        fortio::channels().close_quietly(kFirstPlotChannel);
        if (!read)
            platform::stop_with_error("ERROR: Scale file " + name + "\r does not exist, or is the wrong format.");
        A_.PXMIN = e.xmin, A_.PXMAX = e.xmax, A_.PYMIN = e.ymin, A_.PYMAX = e.ymax;
    }
    r_.WINSAVE = {A_.PXMIN, A_.PXMAX, A_.PYMIN, A_.PYMAX};
}

fortio::TextFile& PljoinRun::open_plot(int channel, const std::string& name) {
    const std::string trimmed(fortio::rtrim(name));
    try {
        return fortio::channels().open_text(channel, fortio::resolve_path(trimmed), fortio::Status::Old);
    } catch (const fortio::FileError&) {
        platform::stop_with_error("ERROR: Plot file " + trimmed + "\rdoes not exist.  Check your input");
    }
}

void PljoinRun::count_base() {
    progress(1);
    status(platform::kStatusCounter, fortio::rtrim(A_.PLOTNAME[0]));
    fortio::TextFile& base = open_plot(kFirstPlotChannel, A_.PLOTNAME[0]);
    // Set before the count, since the copier takes this offset off each corner record it stores.
    r_.XOFFCUR = A_.PLOTXOFF[0], r_.YOFFCUR = A_.PLOTYOFF[0];
    COPYPLOTFILE(r_, base, {.counting = true, .PNUM = 1});
    if (r_.IERR == 1) platform::stop_run("the base plot was not read");
    // The count has read past every part; copying part 1 must begin at the top again.
    base.rewind();
    // The outputs start again empty.
    fortio::Channels& ch = fortio::channels();
    ch.close(r_.out);
    ch.close(kScaleChannel);
    // Between the close and the reopening there is no scale file, so a stop in open_outputs must
    // not try to write one.
    scale_open_ = false;
    open_outputs();
    progress_range(r_.NUMPARTS);
}

void PljoinRun::merge_part(int j) {
    progress(j);
    status(platform::kStatusText, "Merge Plot " + fortio::fmt_i(j, 4) + " of " + fortio::fmt_i(r_.NUMPARTS, 4));
    // The overlays of the previous part left their own offsets here, so the base plot's are put
    // back for each part.
    r_.XOFFCUR = A_.PLOTXOFF[0], r_.YOFFCUR = A_.PLOTYOFF[0];
    const Corners c = r_.corner(j);
    // The copier reads code 39 but never writes it, so the part's corner record has to be written
    // here, ahead of its contents.
    r_.plot.PLTICODE(r_.out, 39);
    r_.plot.PLTXYZ6D(r_.out, c.XN1, c.YN1, c.ZN1, c.XN2, c.YN2, c.ZN2);
    // Copies up to the next code 7 or 9 and leaves the file just behind it, which is where part j
    // + 1 continues.
    COPYPLOTFILE(r_, fortio::channels().text(kFirstPlotChannel),
                 {.keep_frame = A_.SHOWGRID[0] == 1, .SHOWITEM = A_.SHOWITEM, .PNUM = 1});
    if (r_.IERR == 1) platform::stop_run("the base plot was not copied");

    for (int i = 2; i <= A_.NUMPLOTS; ++i) {
        status(platform::kStatusCounter, fortio::rtrim(A_.PLOTNAME[at(i)]));
        r_.XOFFCUR = A_.PLOTXOFF[at(i)], r_.YOFFCUR = A_.PLOTYOFF[at(i)];
        // Each overlay stays open from part 1 on, every part continuing
        // where the last one stopped.
        fortio::TextFile& in =
            j == 1 ? open_plot(plot_channel(i), A_.PLOTNAME[at(i)]) : fortio::channels().text(plot_channel(i));
        // An overlay of two parts under a base of three has met its code 9 in part 2, so part 3
        // goes without it. The box shows once per run, and the annotations are still drawn.
        if (r_.ended(i)) {
            if (!overlay_warned_) platform::ERRBOX(kOverlayWarning);
            overlay_warned_ = true;
            continue;
        }
        COPYPLOTFILE(r_, in, {.keep_frame = A_.SHOWGRID[at(i)] == 1, .SHOWITEM = A_.SHOWITEM, .PNUM = i});
        if (r_.IERR == 1) platform::stop_run("an overlay was not copied");
        // The levels compare as the plots hold them, in 4-byte reals; the
        // warning is for a plan only, but any mismatch takes the latch.
        if (r_.ZLAST != static_cast<float>(c.ZN1) && !elevation_latched_) {
            elevation_latched_ = true;
            if (c.ZN1 == c.ZN2) platform::ERRBOX(kElevationWarning);
        }
    }
    annotate();
    // The code divides parts and does not close them: three parts get two of them, a single part
    // none.
    if (r_.NUMPARTS >= 2 && j < r_.NUMPARTS) r_.plot.PLTICODE(r_.out, 7);
}

// Every annotation file starts from its answers' offsets in every part.
void PljoinRun::annotate() {
    for (int a = 1; a <= A_.NUMANNOT; ++a) {
        // Local copies, so whatever DOANNOT does to its arguments, the answers keep their offsets
        // for the next part.
        float xoff = A_.ANNOTXOFF[at(a)], yoff = A_.ANNOTYOFF[at(a)];
        ann_.DOANNOT(A_.ANNOTNAME[at(a)], r_.PSCALE, r_.out, xoff, yoff);
    }
}

void PljoinRun::merge() {
    // Opened before the answers are read, so a run that stops over its answers already has a scale
    // file to write to.
    open_outputs();
    store::PROJLOAD();
    const std::string unit = store::project().unit;
    r_.IERR = 0;
    if (run_.interactive) {
        platform::PROGOPEN(' ', "Plot Merging");
        status(platform::kStatusText, "Combining plot files");
        status(platform::kStatusPhase, "Process plot");
    }
    read_answers();
    read_window();
    r_.PSCALE = A_.PSCALE;
    // Unless the project unit begins with F or f, the entered scale is divided by 39.37: 3937
    // becomes 100 world units per plot inch. An empty unit is divided as well. This must come
    // before any copying or annotation, as both use PSCALE.
    if (unit.empty() || (unit[0] != 'F' && unit[0] != 'f')) r_.PSCALE /= kInchesPerMetre;
    progress_range(A_.NUMPLOTS);
    AUTOCHECK(r_, kFirstPlotChannel, overlays());
    if (r_.IERR == 1) platform::stop_run("the automatic offsets failed");
    r_.ENDPLOT.fill(false);
    // Without plots the sheet holds the annotations alone, with no corner record and no part
    // divider.
    if (A_.NUMPLOTS < 1) {
        annotate();
    } else {
        count_base();
        for (int j = 1; j <= r_.NUMPARTS; ++j) merge_part(j);
    }
    r_.plot.PLTEND(r_.out);
}

void PljoinRun::write_scale() {
    if (!scale_open_ || !fortio::channels().is_open(kScaleChannel)) return;
    // With OVERRIDE set the window goes out exactly as entered, without what the primitives added
    // to WINSAVE. The order is xmin, xmax, ymin, ymax, as in Window.
    const Window w = A_.OVERRIDE == 0 ? r_.WINSAVE : Window{A_.PXMIN, A_.PXMAX, A_.PYMIN, A_.PYMAX};
    fortio::channels().text(kScaleChannel).write_line(
        fortio::FreeLine(fortio::FreeLine::Numbers::Listed).real(w.xmin).real(w.xmax).real(w.ymin).real(w.ymax).str());
}

}  // namespace

int PLJOIN(int argc, char** argv) {
    return frame::run_program(argc, argv, frame::ProgramInfo{"PLJOIN"}, [](frame::Run& run) {
        run.output = kPlotFile;
        PljoinRun m(run);
        // The scale file is written at every end that reaches the end
        // sequence, before it closes the files.
        try {
            m.merge();
        } catch (const platform::ProgramStop& s) {
            // Other kinds of stop pass on without touching the scale file.
            if (s.kind == platform::ProgramStop::Kind::EndSequence) m.write_scale_after_failure();
            throw;
        } catch (...) {
            m.write_scale_after_failure();
            throw;
        }
        // After a completed merge a scale file that cannot be written is not hidden: the FileError
        // goes on to run_program.
        m.write_scale();
    });
}

}  // namespace pljoin
