/*
 * Opens the answers and results of a variogram run, reads the lags of a direction, turns the
 * stored values into the ones to be shown and finds the height of the value axis. Two routes share
 * prepare_values. In the first, open_variogram_run, read_direction and prepare_direction end the
 * run on a fault; in the second, READVARV shows a box and returns a graph without points. The
 * results file is read in sequence, so the first route must take the directions in file order,
 * while READVARV reopens the file on each call.
 */
#include "variogram/display.hpp"

#include <algorithm>
#include <cmath>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "variogram/plot_answers.hpp"

namespace variogram {

namespace {

constexpr int kFitterResultsChannel = 15;
constexpr std::size_t kNameField = 12;

std::string into(std::string_view text, std::size_t field) { return fortio::pad(fortio::rtrim(text), field); }

}  // namespace

// For a type that is not listed, `out` keeps what it held, so the caller must look at the result
// first.
bool display_kind(std::int32_t itype, DisplayKind& out) {
    switch (itype) {
        case 2: out = {"Print topography variogram results", "GAMVRT.ANS", "VARVALT"}; return true;
        case 5: out = {"Print grade variogram results", "GAMVR.ANS", "VARVAL"}; return true;
        case 11: out = {"Print I.K. variogram results", "GAMVRK.ANS", "VARVALK"}; return true;
        default: return false;
    }
}

std::string too_many_directions(std::int32_t NUMDIR) {
    return "ERROR: NUMDIR = " + std::to_string(NUMDIR) + " is more than the " + std::to_string(kMaxDirections) +
           " directions of the answer set";
}

VariogramRun open_variogram_run(const DisplayKind& kind, int answer_channel, int results_channel,
                                std::string_view name_error) {
    const frame::AnswerTable& table = gamvr_answers();
    frame::open_answer_set(table, answer_channel, kind.answer_set,
                           "ERROR: Answerfile " + kind.answer_set + " does not exist.");
    VariogramRun run;
    frame::AnswerRecord head(table);
    // The set number is the pointer in the first record. If that record cannot be read, the set
    // stays at its default of 1.
    if (fortio::channels().direct(answer_channel).read(1, head.bytes())) run.set = head.pointer();
    if (!results_file_name(kind.results_base, run.set, kNameField, run.results_name))
        platform::ERRBOX(name_error);
    const std::string results(fortio::rtrim(run.results_name));
    if (!fortio::find_existing(results))
        platform::stop_with_error("ERROR: File " + run.results_name + " does not exist.");
    // The file was found just above but may still fail to open, for instance for lack of access;
    // the exception is turned into an error box that ends the run.
    try {
        fortio::channels().open_text(results_channel, results, fortio::Status::Old);
    } catch (const fortio::FileError&) {
        platform::stop_with_error("ERROR: Cannot open " + results);
    }
    run.answers = decode_gamvr_answers(frame::read_current_answers(table, answer_channel));
    fortio::channels().close(answer_channel);
    if (run.answers.NUMDIR > kMaxDirections) platform::stop_with_error(too_many_directions(run.answers.NUMDIR));
    // Goes over all the direction slots, not just the first NUMDIR. A KLAG of 40 becomes 25, the
    // size of a LagTable, and -1 becomes 0.
    for (Direction& d : run.answers.dir) d.KLAG = std::clamp(d.KLAG, 0, kMaxLags);
    return run;
}

// Changes the fourth value of the lags in place, so it must run once per block: a second call
// would divide or convert again.
bool prepare_values(LagTable& lags, int nlag, const Preparation& p, float V) {
    const int n = std::clamp(nlag, 0, kMaxLags);
    if (p.kind == kCorrelogram)
        for (int k = 0; k < n; ++k) {
            float& g = lags[static_cast<std::size_t>(k)].VAR[3];
            if (g < 0.0f) g = 0.0f;
        }
    if (p.ILOG == 0 && p.IRELAT == 1)
        for (int k = 0; k < n; ++k) {
            LagResult& l = lags[static_cast<std::size_t>(k)];
            // A lag without pairs has no mean to divide by and keeps its value. With a value of 8
            // and a lag mean of 2 the result is 8 / 4 = 2.
            if (l.ICUM > 0 && l.average != 0.0)
                l.VAR[3] = static_cast<float>(static_cast<double>(l.VAR[3]) / (l.average * l.average));
        }
    if (p.log_conversion()) {
        // Tested before CONVVG touches the lags; a variance of exactly 65 still passes.
        if (V > kMaxLogVariance) return false;
        CONVVG(n, lags, V);
    }
    return true;
}

// `d` serves only the error text and does not position the file: the block read is the next one on
// the channel.
ResultsBlock read_direction(int channel, int d, int nlag, std::string_view results_name) {
    ResultsBlock b;
    try {
        read_results_block(fortio::channels().text(channel), nlag, b);
    } catch (const fortio::ReadError&) {
        platform::stop_with_error("ERROR: Cannot read direction " + std::to_string(d) + " of " +
                                  std::string(fortio::rtrim(results_name)));
    }
    return b;
}

void prepare_direction(LagTable& lags, int nlag, const Preparation& p, float V) {
    if (!prepare_values(lags, nlag, p, V)) platform::stop_with_error(std::string(kLogVarianceTooLarge));
}

float value_axis_top(const LagTable& lags, int nlag, bool with_variance, float variance, bool with_model,
                     const NestedModel& model) {
    float top = 0.0f;
    for (int k = 0; k < std::clamp(nlag, 0, kMaxLags); ++k) top = std::max(top, lags[static_cast<std::size_t>(k)].VAR[3]);
    if (with_variance) top = std::max(top, variance);
    // With a nugget of 0.2 and sills of 0.5 and 0.4 the model reaches 1.1, so lags up to 0.9 and a
    // variance of 1.0 still give a top of 1.1.
    if (with_model) {
        float sills = 0.0f;
        for (int k = 0; k < model.NVNEST; ++k) sills = sills + model.SILL[static_cast<std::size_t>(k)];
        top = std::max(top, model.nugget + sills);
    }
    return top;
}

void READVARV(int d, const FitterRun& run, const frame::AnswerRecord& plot, FitterGraph& g) {
    const DisplayAnswers a = decode_display_answers(plot);
    // A topography run ignores the log flag, both in the caption and in the preparation.
    const std::int32_t ilog = run.itype == 2 ? 0 : run.ILOG;
    std::string base = "VARVAL";
    if (run.itype == 2) base = "VARVALT";
    if (run.itype == 11) base = "VARVALK";
    std::string name;
    results_file_name(base, run.set, kNameField, name);

    // Cleared first, so that an early return does not leave the points of the direction shown
    // before.
    g.m = 0;
    ResultsBlock block;
    bool have = false;
    auto& ch = fortio::channels();
    try {
        ch.open_text(kFitterResultsChannel, fortio::rtrim(name), fortio::Status::Old);
        // Blocks can only be passed over by reading them: for direction 3 three are read, each
        // into the same block, and the third remains. Its own lag count, block.lags, is used
        // below.
        for (int k = 1; k <= d; ++k) read_results_block(ch.text(kFitterResultsChannel), -1, block);
        have = true;
    } catch (const fortio::FileError&) {
        platform::ERRBOX("Cannot Open Variogram data file " + name);
    } catch (const fortio::ReadError&) {
        platform::ERRBOX("ERROR: Cannot read direction " + std::to_string(d) + " of Variogram data file " + name);
    }
    ch.close_quietly(kFitterResultsChannel);

    g.title = into(std::string(fortio::rtrim(block.title)) + " (" + std::string(fortio::rtrim(block.label)) + ")", 128);
    g.xcaption = into(!run.unit.empty() && run.unit[0] == 'M' ? "Lag Distance (Meters)" : "Lag Distance (Feet)", 128);
    std::string_view y;
    // The kind is tested before the log flag, so a pairwise relative variogram or a correlogram
    // keeps its caption whatever ILOG and IRELAT are.
    if (run.kind == kRelative)
        y = "Pairwise Relative Variogram";
    else if (run.kind == kCorrelogram)
        y = "Correlogram";
    else if (ilog == 1)
        y = a.IRELAT == 1 ? "Relative Variogram" : "Log Variogram";
    else
        y = a.IRELAT == 1 ? "General Relative" : "Moment Center";
    g.ycaption = into(y, 128);
    // Directions count from 1 and slots from 0; a direction outside 1 to 32 takes the model of the
    // nearest slot.
    const std::size_t slot = static_cast<std::size_t>(std::clamp(d, 1, kMaxDirections) - 1);
    g.model = a.model[slot];

    if (!have) return;
    g.V = display_variance(a.IAUTOVAR, a.VARIANCE, block.variance);
    Preparation p;
    p.kind = run.kind;
    p.ILOG = ilog;
    // Cleared for a correlogram because prepare_values does not look at the kind before it divides
    // by the squared mean.
    p.IRELAT = run.kind == kCorrelogram ? 0 : a.IRELAT;
    p.topography = run.itype == 2;
    const int nlag = std::clamp(static_cast<int>(block.lags), 0, kMaxLags);
    if (!prepare_values(block.lag, nlag, p, g.V)) {
        platform::ERRBOX(kLogVarianceTooLarge);
        return;
    }
    for (int k = 0; k < nlag && g.m < kMaxGraphPoints; ++k) {
        const LagResult& l = block.lag[static_cast<std::size_t>(k)];
        // Lags without pairs are left out and the points close up: pair counts 0, 12, 30, 0, 8
        // give three points, from lags 2, 3 and 5.
        if (l.ICUM <= 0) continue;
        g.points[static_cast<std::size_t>(g.m++)] = {l.VAR[0], l.VAR[3], l.ICUM};
    }
}

bool CHKITYPE(std::string_view program, std::string_view mask, std::int32_t itype) {
    // Types count from 1 and mask positions from 0, so type 5 looks at mask[4]. The range is
    // tested first, so a type past the end of the mask is refused without being looked up.
    if (itype >= 1 && static_cast<std::size_t>(itype) <= mask.size() && mask[static_cast<std::size_t>(itype - 1)] == 'T')
        return true;
    platform::INFOBOX("Wrong Value of Itype for Program " + std::string(fortio::rtrim(program)));
    return false;
}

}  // namespace variogram
