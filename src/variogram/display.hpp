// What the display programs (the plot GAMDRW, the character chart GAMPRT
// and the interactive fitter) take from a variogram run: the inputs of a
// project type, the run's answers and results file, the preparation of a
// direction's values, the fitter's reading of one direction (READVARV) and
// its project-type check (CHKITYPE).
//
// Preparation of a direction's values (the fourth value of each lag):
//   correlogram        negative values become 0 (and the caller clears
//                      IRELAT for the run);
//   general relative   ILOG 0, IRELAT 1: value / (lag mean)^2, for the lags
//                      with pairs and a lag mean other than 0;
//   relative from log  ILOG 1, IRELAT 1, not a topography run: CONVVG with
//                      the variance V, refused when V is above 65 (e^V would
//                      leave the 4-byte range).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/answers.hpp"
#include "variogram/gamvr_answers.hpp"
#include "variogram/model.hpp"
#include "variogram/results.hpp"

namespace variogram {

inline constexpr std::string_view kWrongProjectType = "ERROR: Itype must be surface, grade, or I.K.";
inline constexpr std::string_view kLogVarianceTooLarge = "ERROR: Log variance is too large for this program";
// The largest log variance whose relative variogram can be computed.
constexpr float kMaxLogVariance = 65.0f;

// Inputs of a project type (2 topography, 5 grade, 11 indicator): the
// progress title, the variogram answer set and the results base name.
struct DisplayKind {
    std::string title, answer_set, results_base;
};
bool display_kind(std::int32_t itype, DisplayKind& out);

// The text that refuses more directions than an answer set holds.
std::string too_many_directions(std::int32_t NUMDIR);

// The current variogram answers with the results file open on
// `results_channel`: a missing answer set ("ERROR: Answerfile NAME does not
// exist.") or results file ("ERROR: File NAME does not exist.", the name
// in its 12-character field) ends the run; a set number that does not fit
// the name shows `name_error` and the run goes on. NUMDIR above 32 ends the
// run; KLAG is held to 0..25, the lags a results file holds.
struct VariogramRun {
    GamvrAnswers answers;
    std::int32_t set = 1;
    std::string results_name;  // 12 characters
};
VariogramRun open_variogram_run(const DisplayKind& kind, int answer_channel, int results_channel,
                                std::string_view name_error);

// How a direction's values are prepared.
struct Preparation {
    std::int32_t kind = 0;    // IVTYPE (2 correlogram)
    std::int32_t ILOG = 0;    // 1: the values were log-transformed
    std::int32_t IRELAT = 0;  // 1: shown as relative
    bool topography = false;
    bool log_conversion() const { return ILOG == 1 && IRELAT == 1 && !topography; }
};
// Lags 1..nlag. False, with nothing converted, when the log conversion is
// due and V is above 65.
bool prepare_values(LagTable& lags, int nlag, const Preparation& p, float V);

// The next direction's block from the results file open on `channel`
// (`nlag` lag lines); a file that ends early or holds a value that cannot
// be read ends the run with an error box naming the direction.
ResultsBlock read_direction(int channel, int d, int nlag, std::string_view results_name);
// prepare_values, ending the run with the log-variance error box when it
// refuses.
void prepare_direction(LagTable& lags, int nlag, const Preparation& p, float V);

// The top an automatic value axis must show: the largest of 0 and the
// lags' values, the variance when its line is drawn, and the nugget plus
// the sills when the model is drawn.
float value_axis_top(const LagTable& lags, int nlag, bool with_variance, float variance, bool with_model,
                     const NestedModel& model);

// The variance a direction is shown with: the results file's when IAUTOVAR
// is 1, else the given one.
inline float display_variance(std::int32_t IAUTOVAR, float VARIANCE, float results_variance) {
    return IAUTOVAR == 1 ? results_variance : VARIANCE;
}

// --- the fitter ---

constexpr int kMaxGraphPoints = 32;
struct GraphPoint {
    float x = 0, y = 0;
    std::int64_t pairs = 0;
};
struct FitterGraph {
    std::string title = std::string(128, ' ');
    std::string xcaption = std::string(128, ' ');
    std::string ycaption = std::string(128, ' ');
    float V = 0;
    int m = 0;  // points in use
    std::array<GraphPoint, kMaxGraphPoints> points{};
    NestedModel model;
};
// What the fitter knows of the run: project type and length unit, the
// variogram set, its kind and log flag.
struct FitterRun {
    std::int32_t itype = 5;
    std::string unit = "FEET  ";
    std::int32_t set = 1;
    std::int32_t kind = 0;
    std::int32_t ILOG = 0;
};
// Reads direction d (1..32) of the run's results file on channel 15 into
// `g`: the lags with pairs as points, prepared as GAMDRW prepares them, the
// title and captions, and the direction's model from the plot answers. A
// missing or unreadable file, or a log variance too large, is an error box
// and leaves no points; the captions and model are set all the same.
void READVARV(int d, const FitterRun& run, const frame::AnswerRecord& plot, FitterGraph& g);

// True when position `itype` of the mask ("FTFFTFFFFFT": types 2, 5, 11)
// holds "T"; otherwise the information box "Wrong Value of Itype for
// Program NAME" and false.
bool CHKITYPE(std::string_view program, std::string_view mask, std::int32_t itype);
inline constexpr std::string_view kFitterTypes = "FTFFTFFFFFT";

}  // namespace variogram
