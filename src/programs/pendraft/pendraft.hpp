// PENDRAFT: a plot file (with its scale file) into HP-GL/2 for the
// large-format plotter, plot by plot.
//
// The run (PENDRAFT) starts outside the run frame (frame/standalone.hpp):
// the command line (read_command_line), the answer set PENDRAFT.ANS (the
// answer-set choice and the input screen HPSCREEN when "IX=" is given), the
// length unit, the scale file, then per plot its placement on the page
// (lay_out), the clip check, the start block and the translation
// (translate.hpp), the output name sequenced from plot to plot. Exit status
// 0 only when the plot file was translated to its end (code 9).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/answers.hpp"
#include "platform/kit.hpp"
#include "plot/scaleread.hpp"
#include "programs/pendraft/translate.hpp"

namespace pendraft {

// --- answers ---------------------------------------------------------------
inline constexpr std::size_t kAnswerRecordLength = 224;
inline constexpr std::size_t kPathLength = 64;  // output and palette fields
inline constexpr int kAnswerChannel = 91;
inline constexpr int kPlotChannel = 1, kScaleChannel = 2, kOutChannel = 4, kUnitChannel = 15;
inline constexpr char kAnswerFile[] = "PENDRAFT.ANS";
inline constexpr char kPickTitle[] = " Plot to HP750C Plotter";
inline constexpr char kWindowTitle[] = " Plot to HP750";

// Plot types.
inline constexpr std::int32_t kScaled = 1, kUnscaled = 2, kReportSized = 3;

// ANSNAME (4, 64), RECLEN (68), OUTFILE (72, 64), PALFILE (136, 64),
// PLTYPE (200), IROTATE (204), IOFFSET (208), PSCALE (212), XOFF (216),
// YOFF (220).
const frame::AnswerTable& pendraft_answers();
// A new set: "Plot to HP750C.OUT", 224, "HP750C.OUT", HP650C.PAL of the
// general per-user folder, scaled at 100, not rotated, no offsets.
frame::AnswerRecord new_answers();
// The palette of a new set: HP650C.PAL in the general per-user folder, cut
// to the answer field.
std::string default_palette();

// --- command line ----------------------------------------------------------
struct CommandLine {
    bool interactive = false;  // "IX=" present
    bool unscaled = false;     // "U..."
    bool rotation_given = false;
    int rotation = kNormal;  // "R..." kRotated, "N..." kNormal
    bool scale_given = false;
    float scale = 0;  // an argument beginning with a digit
    bool output_given = false;
    std::string output;  // "OF="
    bool unit_given = false;
    std::string unit_file;  // "TS="
    std::string plot_file = "PLTDATA.DAT";
    std::string scale_file = "PLTMAX.DAT";
    // A name longer than its field ("FN=" 125, "OF=" 64, "TS=" 15
    // characters): the first such argument, refused by the run.
    std::string too_long;
};
// The arguments of the process (frame::WINFOQ / WINFOS), each tested on its
// first characters, case-sensitively; a later one of a kind wins.
CommandLine read_command_line();

// --- placement and page size ------------------------------------------------
// What one plot is laid out from.
struct PlotSetup {
    std::int32_t type = kScaled;
    float value = 100;     // the scale value (feet per inch, metres per metre)
    float xoff = 0, yoff = 0;  // inches
    float allowance = 0;   // title-block allowance, inches
    bool metric = false;
};
struct Layout {
    Placement where;
    float length = 0, width = 0;  // L and K, plotter units
    // The extent of the plot as drawn: a report-sized plot's is widened by
    // its centring margin.
    plot::ScaleExtents drawn;
};
Layout lay_out(const PlotSetup& p, const plot::ScaleExtents& e);

inline constexpr float kPlotterSize = 36175.0f;
inline constexpr char kClipped[] = "ERROR: Your plot will be clipped at the top.";
// The interactive clip warning: the compared page dimension and the
// plotter's size, each an integer in ten columns.
std::string clip_message(float compared);

// The output name after plot `finished` (1 the first): the three characters
// before the last four, when they read `finished` in three digits, become
// the next plot's number ("CELL001.OUT" -> "CELL002.OUT"); otherwise the
// name stays.
std::string next_output(std::string_view name, int finished);

// --- input screen ----------------------------------------------------------
inline constexpr int kScreen = 101;
inline constexpr int kName = 1002, kOffsets = 1006, kRotate = 1012, kTypeFirst = 1013, kOutput = 1016,
                     kScale = 1018, kPalette = 1021, kSkip = 1022, kOutButton = 1023, kPalButton = 1024,
                     kHelp = 1025, kXOff = 1027, kYOff = 1028;
// Dialog 101, the program's own.
platform::Dialog screen_template();
enum class ScreenEnd { ok, skip, quit };
// The screen on the answers in memory until OK or Skip Plot; a close
// request builds it again. quit: nobody could answer it (the number of a
// page's Cancel, sent only by a kit with nobody to ask).
ScreenEnd HPSCREEN(std::string_view title, frame::AnswerRecord& rec, bool metric);

int PENDRAFT(int argc, char** argv);

}  // namespace pendraft
