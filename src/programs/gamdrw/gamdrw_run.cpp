/*
 * Draws one chart per variogram direction and writes the lag vectors to a text file. body takes
 * one GamdrwRun through start, directions and finish, in that order: start loads the project, the
 * variogram run and the plot answers and opens the outputs, and finish ends the plot. For each
 * direction the results block is read and its lags prepared before chart works out the scales and
 * calls points and panel. The answers, the rotation matrix and the plot object are members shared
 * by these steps. Chart positions are plot inches from the origin of the two axes.
 */
#include "programs/gamdrw/gamdrw_run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "plot/plot.hpp"
#include "store/project.hpp"
#include "variogram/display.hpp"
#include "variogram/plot_answers.hpp"

namespace gamdrw {

namespace {

using fortio::pad;
using fortio::rtrim;

// Chart geometry, plot inches.
constexpr float kXAxis = 6.5f, kXStep = 0.65f;  // 10 intervals
constexpr float kYAxis = 5.5f, kYStep = 0.6875f;  // 8 intervals
constexpr float T = 0.075f;    // numbers and panel
constexpr float L = 0.1125f;   // axis labels
constexpr float kTick = 0.025f;
constexpr float kSymbol = 0.05f;
constexpr float kPanelRight = 8.5f;
// With numbers 0.075 high the panel advances 0.0975 inch a line.
constexpr float kLine = 1.3f * T;  // panel line spacing
// A character advances 6/7 of its height; half a character 3/7.
constexpr float W = plot::CHRRAT;
constexpr float H = 0.42857143f;

std::string trimmed(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return std::string(rtrim(s.substr(b)));
}

// Characters of a number as pltnum prints it.
int chars(float v, int ndec) {
    int n = 0, back = 0;
    plot::GETCHR(v, n, back, ndec);
    return n;
}

class GamdrwRun {
public:
    explicit GamdrwRun(frame::Run& run) : run_(run) {}
    void start();
    void directions();
    void finish();

private:
    void read_plot_answers();
    void value_label();
    void open_outputs();
    void direction(int d);
    void chart(int d, const variogram::ResultsBlock& b, float V);
    void points(int d, const variogram::ResultsBlock& b, float xs, float ys);
    void panel(int d, const variogram::ResultsBlock& b, float V);
    void panel_value(float x0, float y, const char* label, float v, int ndec, float at);
    // Pens by use: 1 axis lines and frame, 2 ticks, 3 axis numbers, 4 labels and titles, 5 point
    // symbols, 6 model curve, 7 panel.
    int pen(int k) const { return rec_.get_int("ICOLPLOT", k); }
    // Directions count from 1 here and in the results file calls, while the answer arrays count
    // from 0.
    const variogram::Direction& dir(int d) const { return vr_.answers.dir[static_cast<std::size_t>(d - 1)]; }

    frame::Run& run_;
    store::Project P_;
    bool preview_ = false;
    bool topo_ = false;
    variogram::VariogramRun vr_;
    frame::AnswerRecord rec_{variogram::gamdrw_answers()};
    variogram::DisplayAnswers A_;
    // Filled by value_label and then the same for every direction; chart also asks it whether the
    // variance line needs the log conversion.
    variogram::Preparation prep_;
    store::LabelTable labels_;
    std::string ylabel_;
    std::string title_;  // run title with its second output name blanked
    std::string stamp_;
    // Set by direction for the current direction before chart runs; points turns the lag vectors
    // with it.
    geom::Mat3 rot_{};
    plot::Plot p_;
    bool first_chart_ = true;
};

// The order matters: value_label needs the decoded plot answers and the final ILOG, the preview
// file can go only after it has been read, and open_outputs comes last so that the old plot files
// are not deleted here before the answers have been accepted.
void GamdrwRun::start() {
    preview_ = platform::file_exists(kPreviewFile);
    store::PROJLOAD();
    P_ = store::project();
    variogram::DisplayKind kind;
    if (!variogram::display_kind(P_.ITYPE, kind)) platform::stop_with_error(std::string(variogram::kWrongProjectType));
    topo_ = P_.ITYPE == 2;
    platform::PROGOPEN(' ', kind.title);

    std::string name_error = "ERROR write FILEIN_43 (gamdrw)";
    if (P_.ITYPE == 2) name_error = "ERROR write FILEIN_42 (gamdrw)";
    if (P_.ITYPE == 11) name_error = "ERROR write FILEIN_44 (gamdrw)";
    vr_ = variogram::open_variogram_run(kind, kVariogramAnswerChannel, kResultsChannel, name_error);
    // Cleared before value_label and panel look at it, so a topography run gets neither a log
    // caption nor the REL.VAR. line.
    if (topo_) vr_.answers.ILOG = 0;
    labels_ = vr_.answers.IDTYPE == 1 ? P_.LABSNAM : P_.LABCNAM;

    read_plot_answers();
    if (preview_ && !frame::DELOLD(kPreviewFile)) platform::stop_run("cannot delete the preview answers");
    value_label();
    open_outputs();
}

void GamdrwRun::read_plot_answers() {
    const frame::AnswerTable& table = variogram::gamdrw_answers();
    const char* file = preview_ ? kPreviewFile : kAnswerFile;
    frame::open_answer_set(table, kPlotAnswerChannel, file, "ERROR: Answerfile GAMDRW.ANS does not exist");
    rec_ = frame::read_current_answers(table, kPlotAnswerChannel);
    // Closed at once because start deletes the preview file right after this method.
    fortio::channels().close(kPlotAnswerChannel);
    // A set of an older layout would be read across its record boundaries.
    if (rec_.get_int("IRECL") != static_cast<std::int32_t>(variogram::kPlotRecordLength))
        platform::stop_with_error("ERROR: Answerfile " + std::string(file) +
                                  " is of an older version; open it in GAMFITTER to update it");
    A_ = variogram::decode_display_answers(rec_);
    run_.title = A_.ANSNAME;
    if (preview_)
        run_.FL = std::string(run_.FL.size(), ' ');  // a preview names no output in a flag file
    else
        run_.output = kPlotFile;
    frame::STRIPAMP(A_.ANSNAME, title_);
    stamp_ = platform::QXTIME().substr(0, 10);
}

// Later tests override earlier ones, so the variogram type wins over the log and relative answers:
// ILOG 1 with IRELAT 1 gives "REL. VARIOGRAM", but "PAIR-WISE RELATIVE" when IVTYPE is kRelative.
// A correlogram also clears IRELAT, which has to happen before prep_ takes its copy below and
// before panel decides on the REL.VAR. line.
void GamdrwRun::value_label() {
    const std::int32_t ilog = vr_.answers.ILOG;
    if (ilog == 0) ylabel_ = " MOMENT CENTER ";
    if (ilog == 0 && A_.IRELAT == 1) ylabel_ = "GEN RELATIVE";
    if (ilog != 0 && A_.IRELAT != 0) ylabel_ = "REL. VARIOGRAM";
    if (ilog != 0 && A_.IRELAT == 0) ylabel_ = " LOG VARIOGRAM ";
    if (vr_.answers.IVTYPE == variogram::kRelative) ylabel_ = "PAIR-WISE RELATIVE";
    if (vr_.answers.IVTYPE == variogram::kCorrelogram) {
        ylabel_ = "CORRELOGRAM";
        A_.IRELAT = 0;
    }
    prep_.kind = vr_.answers.IVTYPE;
    prep_.ILOG = ilog;
    prep_.IRELAT = A_.IRELAT;
    prep_.topography = topo_;
}

void GamdrwRun::open_outputs() {
    // The text files are opened as New below, so files left from an earlier run have to go first;
    // one that cannot be deleted ends the run.
    for (const char* f : {kPlotFile, kScaleFile, kVectorFile})
        if (!frame::DELOLD(f)) platform::stop_run("cannot overwrite an old output");
    auto& ch = fortio::channels();
    p_.PLTOPEN(kPlotChannel, kPlotFile);
    ch.open_text(kScaleChannel, kScaleFile, fortio::Status::New);
    ch.open_text(kVectorChannel, kVectorFile, fortio::Status::New);
    platform::kit().put_string(platform::kStatusCounter, "Printing Variogram");
    p_.PLTSIZE(kPlotChannel, rec_.get_real("PAIRSIZE"));
    p_.PLTPEN(kPlotChannel, 1);
}

void GamdrwRun::directions() {
    for (int d = 1; d <= vr_.answers.NUMDIR; ++d) direction(d);
}

void GamdrwRun::direction(int d) {
    const variogram::Direction& D = dir(d);
    // The azimuth is taken relative to the project rotation and brought back to a positive angle:
    // 30 with a rotation of 45 gives -15, then 345. Only the matrix uses this value; the panel
    // prints the azimuth as answered.
    float azimuth = D.ANG - P_.rotation;
    if (azimuth < 0.0f) azimuth = azimuth + 360.0f;
    rot_ = geom::search_matrix(vr_.answers.TILTTYPE, {azimuth, D.DIP, D.TILT}, 1, 1, 1);
    static const fortio::Format header("(2I3)");
    fortio::channels().text(kVectorChannel).write_line(header.line({d, 2 * D.KLAG}));

    variogram::ResultsBlock b = variogram::read_direction(kResultsChannel, d, D.KLAG, vr_.results_name);
    const std::size_t i = static_cast<std::size_t>(d - 1);
    // Option 1 means no chart. Returning before first_chart_ is touched keeps the page count
    // right: if direction 1 is left out, direction 2 is still the first chart and calls no
    // PLTNEXT.
    if (A_.IOPT[i] == 1) return;
    const float V = variogram::display_variance(A_.IAUTOVAR, A_.VARIANCE, b.variance);
    // The lags must be prepared before chart, because both the top of the value axis and the
    // plotted points are taken from b.lag.
    variogram::prepare_direction(b.lag, D.KLAG, prep_, V);
    if (!first_chart_) p_.PLTNEXT(kPlotChannel);
    first_chart_ = false;
    chart(d, b, V);
}

void GamdrwRun::chart(int d, const variogram::ResultsBlock& b, float V) {
    const int u = kPlotChannel;
    const std::size_t i = static_cast<std::size_t>(d - 1);
    const variogram::Direction& D = dir(d);
    const variogram::NestedModel& model = A_.model[i];

    // Scales.
    const variogram::Axis hz = variogram::make_axis(A_.AUTOHZ[i] == 1, A_.VSCLHZ[i], D.CLASS * static_cast<float>(D.KLAG),
                                                    10, false);
    // The variance of the results file, not the given one.
    const float top =
        variogram::value_axis_top(b.lag, D.KLAG, A_.PRINTVAR[i] == 1, b.variance, A_.IOPT[i] == 3, model);
    const variogram::Axis vr = variogram::make_axis(A_.AUTOVR[i] == 1, A_.VSCLVR[i], top, 8, true);
    // The last of 10 distance ticks and of 8 value ticks, in the scaled numbers printed at the
    // axes.
    const float xmax = hz.ticks[9], ymax = vr.ticks[7];
    // Inches per unscaled unit. Ticks are already multiplied by the factor, so it is applied here
    // once more to cancel out: a first tick of 50 with factor 1 gives 0.65 / 50 = 0.013, and a lag
    // at 200 lands at 2.6 inches, the fourth tick.
    const float xs = kXStep / hz.ticks[0] * hz.factor;
    const float ys = kYStep / vr.ticks[0] * vr.factor;

    // Calls 1 and 2 pass the lower left corner and the axis end values of this chart; finish makes
    // the closing call 3.
    p_.STRTMAIN(u, 0, 0, -9999, 1);
    p_.STRTMAIN(u, xmax, ymax, -9999, 2);

    // Value axis: label, line, ticks, numbers.
    p_.PLTPEN(u, pen(4));
    p_.PLTSIZE(u, L);
    // The label stands clear of the widest expected number, the top one, by four more characters:
    // if that takes 5 characters, the offset is 9 * 6/7 * 0.075, about 0.58 inch left of the axis.
    const float xl = -(static_cast<float>(chars(ymax, 3) + 4) * W * T);
    const int n = static_cast<int>(ylabel_.size());
    // Angle 0 runs text up the page and 90 runs it to the right. Half the text length is taken
    // from the axis middle at 2.75 to centre it: 15 characters take off 15 * 3/7 * 0.1125, about
    // 0.72 inch.
    p_.pltsym(u, xl, 2.75f - static_cast<float>(n) * H * L, 0, n, ylabel_);
    if (vr.caption != variogram::kNoCaption) p_.pltsym(u, xl + 1.5f * L, 2.75f - 8.0f * H * L, 0, 8, vr.caption);
    p_.PLTPEN(u, pen(1));
    // Within chart, code 3 goes to a start point without drawing, 1 draws the first stroke and 2
    // carries the line on.
    p_.PLTMOVE(u, 3, 0, 0);
    p_.PLTMOVE(u, 1, 0, kYAxis);
    p_.PLTPEN(u, pen(2));
    for (int k = 0; k <= 8; ++k) {
        const float y = static_cast<float>(k) * kYStep;
        p_.PLTMOVE(u, 3, 0, y);
        p_.PLTMOVE(u, 1, -kTick, y);
    }
    p_.PLTSIZE(u, T);
    p_.PLTPEN(u, pen(3));
    // Zero is printed apart because ticks begins at the first interval. The 5 characters of
    // "0.000" put its right end at -0.05, where the numbers of the loop end too.
    p_.pltnum(u, -0.05f - 5.0f * W * T, -T / 2.0f, 90, 3, 0.0f);
    for (int k = 1; k <= 8; ++k) {
        const float v = vr.ticks[static_cast<std::size_t>(k - 1)];
        p_.pltnum(u, -0.05f - static_cast<float>(chars(v, 3)) * W * T, static_cast<float>(k) * kYStep - T / 2.0f, 90,
                  3, v);
    }

    // Distance axis.
    p_.PLTPEN(u, pen(4));
    p_.PLTSIZE(u, L);
    const float yl = -kTick - T - 2.0f * L;
    // Characters in the whole label, 15 of text plus 4 for a unit beginning with F or 6 otherwise,
    // used to centre it under the axis: 21 characters start at 3.25 - 21 * 3/7 * 0.1125 = 2.2375.
    const float c = P_.unit[0] == 'F' ? 19.0f : 21.0f;
    const float x1 = 3.25f - c * H * L;
    p_.pltsym(u, x1, yl, 90, 15, "LAG DISTANCE - ");
    p_.pltsym(u, x1 + 15.0f * W * L, yl, 90, 6, P_.unit);
    if (hz.caption != variogram::kNoCaption) p_.pltsym(u, 3.25f - 8.0f * H * L, yl - 1.5f * L, 90, 8, hz.caption);
    p_.PLTPEN(u, pen(1));
    p_.PLTMOVE(u, 3, 0, 0);
    p_.PLTMOVE(u, 1, kXAxis, 0);
    p_.PLTPEN(u, pen(2));
    for (int k = 0; k <= 10; ++k) {
        const float x = static_cast<float>(k) * kXStep;
        p_.PLTMOVE(u, 3, x, 0);
        p_.PLTMOVE(u, 1, x, -kTick);
    }
    p_.PLTSIZE(u, T);
    p_.PLTPEN(u, pen(3));
    p_.pltnum(u, -3.0f * H * T, -0.05f - T, 90, 1, 0.0f);
    for (int k = 1; k <= 10; ++k) {
        const float v = hz.ticks[static_cast<std::size_t>(k - 1)];
        // Half the width of the number is taken off, so it is centred under its tick, whereas the
        // value axis numbers end at a common edge.
        p_.pltnum(u, static_cast<float>(k) * kXStep - static_cast<float>(chars(v, 1)) * H * T, -0.05f - T, 90, 1, v);
    }

    // Frame and panel box.
    p_.PLTPEN(u, pen(1));
    p_.PLTMOVE(u, 3, kXAxis, 0);
    p_.PLTMOVE(u, 1, kXAxis, kYAxis);
    p_.PLTMOVE(u, 2, 0, kYAxis);
    p_.PLTMOVE(u, 3, kXAxis, kYAxis);
    p_.PLTMOVE(u, 1, kPanelRight, kYAxis);
    p_.PLTMOVE(u, 2, kPanelRight, 0);
    p_.PLTMOVE(u, 2, kXAxis, 0);

    // Titles.
    p_.PLTPEN(u, pen(4));
    // The title and the stamp share a row by this size: 64 characters advance about 54.9 heights,
    // which ends short of the stamp at 60 heights.
    const float h = kXAxis / 80.0f;
    p_.PLTSIZE(u, h);
    p_.pltsym(u, 0, kYAxis + 3.0f * h, 90, 64, title_);
    p_.pltsym(u, 60.0f * h, kYAxis + 3.0f * h, 90, 10, stamp_);
    p_.pltsym(u, 0, kYAxis + 1.5f * T, 90, 64, vr_.answers.VTITL[i]);
    p_.PLTSIZE(u, T);

    points(d, b, xs, ys);

    // Variance line, in the pen of the joining line when one was drawn.
    if (A_.PRINTVAR[i] == 1) {
        // A log variance is converted before scaling, so V = 0.5 is drawn at exp(0.5) - 1, about
        // 0.649. A line that would fall outside the value axis is left out.
        const float y = (prep_.log_conversion() ? std::exp(V) - 1.0f : V) * ys;
        if (y >= 0.0f && y < kYAxis) p_.AXTICK(u, 0, y, kXAxis, y, 51);
    }

    // Model curve, cut at the top of the value axis.
    if (A_.IOPT[i] != 2) {
        p_.PLTPEN(u, pen(6));
        for (int k = 0; k <= 100; ++k) {
            // The end value is divided by the factor because the model and xs work in unscaled
            // distances. With ticks of 50 to 500 and factor 1, k = 50 gives a distance of 250 and
            // x = 3.25, the middle of the axis.
            const float hk = static_cast<float>(k) / 100.0f * xmax / hz.factor;
            const float m = variogram::GAMVAL(hk, model);
            p_.PLTMOVE(u, k == 0 ? 3 : (k == 1 ? 1 : 2), hk * xs, std::min(m * ys, kYAxis));
        }
    }
    panel(d, b, V);
}

// One pass over the lags serves two outputs: the vector file gets its lines first, then the point
// is tested against the axes and drawn. The points kept in XCON and YCON are joined after the
// loop, so the line passes straight over lags that were not drawn.
void GamdrwRun::points(int d, const variogram::ResultsBlock& b, float xs, float ys) {
    const int u = kPlotChannel;
    const std::size_t i = static_cast<std::size_t>(d - 1);
    const variogram::NestedModel& model = A_.model[i];
    static const fortio::Format vector("(3F12.2,2F12.4)");
    static const fortio::Format count("(I10)");
    auto& out = fortio::channels().text(kVectorChannel);
    const std::int32_t symbol = rec_.get_int("ISYMOPT");
    const float pairsize = rec_.get_real("PAIRSIZE");
    // KLAG must not exceed kMaxLags, as drawn can grow to KLAG.
    std::array<float, variogram::kMaxLags> XCON{}, YCON{};
    int drawn = 0;
    for (int k = 0; k < dir(d).KLAG; ++k) {
        const variogram::LagResult& l = b.lag[static_cast<std::size_t>(k)];
        // A lag with no count has no value to show and is left out of both outputs.
        if (l.ICUM <= 0) continue;
        const float D = l.VAR[0], G = l.VAR[3];
        const float x = D * xs, y = G * ys;
        // Option 2 draws no model, and the model column of the vector file is then 0.
        const float m = A_.IOPT[i] == 2 ? 0.0f : variogram::GAMVAL(D, model);
        // Each lag is written in both senses with the same values: a distance of 50 starts as (50,
        // 0, 0) and (-50, 0, 0) along the local x axis, and the rotation turns both into the
        // direction.
        for (float sign : {1.0f, -1.0f}) {
            float vx = sign * D, vy = 0.0f, vz = 0.0f;
            geom::ROTATE3(rot_, vx, vy, vz);
            out.write_line(vector.line({vx, vy, vz, G, m}));
        }
        if (y > kYAxis) continue;
        if (x > kXAxis) break;
        XCON[static_cast<std::size_t>(drawn)] = x;
        YCON[static_cast<std::size_t>(drawn)] = y;
        ++drawn;
        p_.PLTPEN(u, pen(5));
        // Symbol 0 is a plain plot symbol, 1 a circle, and any other value a circle labelled with
        // distance, value and count.
        if (symbol == 0) {
            p_.PLTSYMB(u, x, y, kSymbol, 1);
        } else {
            p_.PLTCIRC(u, x, y, rec_.get_real("CIRCDIAM"));
            if (symbol != 1) {
                auto real = [](float v) { return trimmed(fortio::Format(rtrim(frame::rfmt(v))).line({v})); };
                std::string text = real(D) + " " + real(G) + " " + trimmed(count.line({static_cast<long long>(l.ICUM)}));
                if (text.size() > 64) text.resize(64);
                p_.PLTSIZE(u, rec_.get_real("TXTHGT"));
                p_.PLTCLAB(u, x, y, rec_.get_real("TXTANG"), static_cast<int>(text.size()), text);
            }
        }
        if (pairsize > 0.0f) {
            p_.PLTPEN(u, rec_.get_int("ICOLPAIR"));
            p_.PLTSIZE(u, pairsize);
            p_.pltnum(u, x, y + pairsize / 2.0f, 0, -1, static_cast<float>(l.ICUM));
        }
    }
    // Colour 0 means no joining line, and the test on drawn keeps XCON[0] from being used when no
    // point was kept.
    const std::int32_t line = rec_.get_int("ICOLLINE");
    if (line != 0 && drawn > 0) {
        p_.PLTPEN(u, line);
        p_.PLTMOVE(u, 3, XCON[0], YCON[0]);
        for (int k = 0; k < drawn; ++k)
            p_.PLTMOVE(u, 1, XCON[static_cast<std::size_t>(k)], YCON[static_cast<std::size_t>(k)]);
    }
}

// One panel line: label, "= " and the value with `ndec` decimals from `at`.
void GamdrwRun::panel_value(float x0, float y, const char* label, float v, int ndec, float at) {
    const int u = kPlotChannel;
    p_.pltsym(u, x0, y, 90, 12, label);
    // The label takes 12 characters and a gap one, so the two of "= " end at character 15, the
    // column where callers place the value.
    p_.pltsym(u, x0 + 13.0f * W * T, y, 90, 2, "= ");
    p_.PLTMOVE(u, 3, at, y);
    p_.pltnum(u, at, y, 90, ndec, v);
}

// Writes from the top down, with y carried from block to block, so a part that is left out, such
// as the model under option 2, moves the rest up.
void GamdrwRun::panel(int d, const variogram::ResultsBlock& b, float V) {
    const int u = kPlotChannel;
    const std::size_t i = static_cast<std::size_t>(d - 1);
    const variogram::Direction& D = dir(d);
    const variogram::NestedModel& model = A_.model[i];
    p_.PLTPEN(u, pen(7));
    p_.PLTSIZE(u, T);
    const float x0 = kXAxis + 2.0f * W * T;
    float y = kYAxis - 2.0f * kLine;

    // Basic statistics, their values ending in one column.
    p_.pltsym(u, x0, y, 90, 22, "BASIC STATISTICS      ");
    struct Stat {
        const char* label;
        float v;
        int ndec;
    };
    // The relative variance takes V as a log variance; from 10 upward a fixed 999999 stands in for
    // the exponential.
    std::array<Stat, 4> stats{{{"  MEAN       ", b.mean, 4},
                               {"  VARIANCE   ", V, 4},
                               {"  SAMPLES    ", static_cast<float>(b.N), -1},
                               {"  REL.VAR.   ", V < 10.0f ? std::exp(V) - 1.0f : 999999.0f, 4}}};
    // Only a log run with IRELAT 1 shows REL.VAR., the fourth entry.
    const int nstats = vr_.answers.ILOG == 1 && A_.IRELAT == 1 ? 4 : 3;
    std::array<int, 4> w{};
    int widest = 0;
    for (int k = 0; k < nstats; ++k) {
        Stat& s = stats[static_cast<std::size_t>(k)];
        // Decimals are dropped before the characters are counted, since the width has to match
        // what is printed.
        if (s.v > 100000.0f) s.ndec = -1;
        w[static_cast<std::size_t>(k)] = chars(s.v, s.ndec);
        widest = std::max(widest, w[static_cast<std::size_t>(k)]);
    }
    for (int k = 0; k < nstats; ++k) {
        const Stat& s = stats[static_cast<std::size_t>(k)];
        y = y - kLine;
        // Shorter values start further right: with widths of 6 and 8 they begin at characters 17
        // and 15, and both end at 23.
        panel_value(x0, y, s.label, s.v, s.ndec,
                    x0 + static_cast<float>(15 + widest - w[static_cast<std::size_t>(k)]) * W * T);
    }

    // Direction.
    const float at = x0 + 15.0f * W * T;
    y = y - 2.0f * kLine;
    p_.pltsym(u, x0, y, 90, 22, "DIRECTIONAL PARAMETERS");
    const std::array<std::pair<const char*, float>, 7> angles{{{"  AZIMUTH    ", D.ANG},
                                                               {"  DIP        ", D.DIP},
                                                               {vr_.answers.TILTTYPE == 2 ? "  RAKE       " : "  TILT       ", D.TILT},
                                                               {"  X WINDOW   ", D.XWIN},
                                                               {"  X BAND     ", D.XBAND},
                                                               {"  Z WINDOW   ", D.ZWIN},
                                                               {"  Z BAND     ", D.ZBAND}}};
    for (const auto& [label, v] : angles) {
        y = y - kLine;
        panel_value(x0, y, label, v, 1, at);
    }

    // Model.
    if (A_.IOPT[i] != 2) {
        y = y - 2.0f * kLine;
        p_.pltsym(u, x0, y, 90, 22, "MODEL PARAMETERS      ");
        y = y - kLine;
        panel_value(x0, y, "  NUGGET     ", model.nugget, 4, at);
        for (int k = 0; k < model.NVNEST; ++k) {
            const auto s = static_cast<std::size_t>(k);
            y = y - 2.0f * kLine;
            const std::string_view label = variogram::model_type_label(model.VXTYPE[s]);
            // A type without a label still uses up its line, so the spacing of the sill and range
            // stays the same.
            if (!label.empty()) p_.pltsym(u, x0, y, 90, 13, label);
            y = y - kLine;
            panel_value(x0, y, "    SILL     ", model.SILL[s], 4, at);
            y = y - kLine;
            panel_value(x0, y, "    RANGE    ", model.RANGE[s], 4, at);
        }
    }

    // Input data.
    y = y - 2.0f * kLine;
    p_.pltsym(u, x0, y, 90, 22, "TYPE OF INPUT DATA    ");
    y = y - kLine;
    std::string kind(15, ' ');
    if (P_.ITYPE == 5 && vr_.answers.IDTYPE == 1) kind = "  SAMPLE       ";
    if (P_.ITYPE == 5 && vr_.answers.IDTYPE == 4) kind = "  COMPOSITED   ";
    if (topo_) kind = "  TOPOGRAPHY   ";
    p_.pltsym(u, x0, y, 90, 15, kind);
    if (!topo_) {
        const std::string label =
            vr_.answers.IVALAB == 0 ? std::string(6, ' ') : pad(store::label_name(labels_, vr_.answers.IVALAB), 6);
        p_.pltsym(u, x0 + 16.0f * W * T, y, 90, 6, label);
    }
}

void GamdrwRun::finish() {
    // The closing mark has to come before SCLOUT writes the scale file, and PLTEND ends the plot
    // last.
    p_.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
    p_.SCLOUT(kScaleChannel);
    p_.PLTEND(kPlotChannel);
}

}  // namespace

void body(frame::Run& run) {
    GamdrwRun g(run);
    g.start();
    g.directions();
    g.finish();
}

int GAMDRW(int argc, char** argv) {
    frame::ProgramInfo info{"GAMDRW"};
    info.log_start = false;
    info.batch_template = false;  // TF= is taken and ignored
    return frame::run_program(argc, argv, info, body);
}

}  // namespace gamdrw
