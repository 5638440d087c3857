// GAMFITTER: the interactive fitting of nested variogram models to the
// experimental variograms of a variogram run, one direction at a time, in
// the window "Variogram Modeling". It edits and saves the plot answer set
// GAMDRW.ANS, and leaves "GAMFITTER_FLAG_FILE_RUNOK.DAT" when it ends with
// Run.
//
// Its own start and end (not frame::run_program): only IX= and IY= are
// read; there is no log, batch template, report or status dialog. The kit
// backend is the one a test installed, else the window when a display is
// there, else the terminal or unattended one.
//
//   options.cpp   the options screen (dialog 11901)
//   panel.cpp     the model panel (dialog 11900): loading, drags, typed values
//   graph.cpp     the graph pane
//   colours.cpp   SETCOLOR, COLSWATCH, COLNAME, PICKCOLOR
//   help.cpp      HELPGD, FLDHELP
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/answers.hpp"
#include "variogram/display.hpp"
#include "variogram/fitting.hpp"
#include "variogram/gamvr_answers.hpp"
#include "variogram/plot_answers.hpp"

namespace gamfitter {

int GAMFITTER(int argc, char** argv);

inline constexpr std::string_view kFlagFile = "GAMFITTER_FLAG_FILE_RUNOK.DAT";
inline constexpr std::string_view kSavedNotice = "*Parameters have been saved*";
constexpr int kAnswerChannel = 1;

// Menu 11903.
constexpr int kMenuSillLock = 40002;
constexpr int kMenuVariance = 40003;
constexpr int kMenuNothing = 40004;
constexpr int kMenuCounts = 40005;
constexpr int kMenuExit = 40006;
constexpr int kMenuPrint = 40007;
constexpr int kMenuBitmap = 40008;
constexpr int kMenuHelp = 40009;

// One numeric field of the panel: field number, value shown, drag limit.
struct EditEntry {
    int field = 0;
    float value = 0, limit = 0;
};

// The program's state for the whole run.
struct Fitter {
    // The run: nothing loaded until both answer sets are chosen.
    bool loaded = false;
    variogram::FitterRun run;
    variogram::GamvrAnswers vg;
    std::int32_t NUMDIR = 0;
    frame::AnswerRecord rec{variogram::gamdrw_answers()};
    std::int32_t n = 0;  // the plot answer set
    std::array<int, variogram::kMaxDirections> SHOWDIR{}, MODELON{};
    int IDIR = 0;
    bool leave = false, quit = false;
    // Run settings, not saved.
    bool show_counts = true, show_variance = false, sill_locked = false;

    // The direction shown and its working model.
    variogram::FitterGraph g;
    std::array<std::int32_t, variogram::kPanelStructures> WTYPE{1, 1, 1, 1};
    std::array<float, variogram::kPanelStructures> WSILL{}, WRANGE{};
    float WNUGGET = 0;
    int ICOMP = 1;
    float DSPFAC = 1, XMAX = 0, YMAX = 0;
    std::string factor_caption = std::string(12, ' ');
    std::array<EditEntry, 9> EDITTAB{};
    std::string value_format = "(F15.3)", distance_format = "(F15.2)";
    variogram::ModelCurve curve;

    // A drag of the left button.
    bool dragging = false;
    enum class Mode { None, Vertical, Horizontal } mode = Mode::None;
    bool first_move = true;
    float X0 = 0, Y0 = 0, VS = 0, RS = 0;

    bool correlogram() const { return run.kind == variogram::kCorrelogram; }
    std::int32_t nvnest(int d) const { return rec.get_int("NVNEST", d); }
    // The working model as a nested model (slots 1..count).
    variogram::NestedModel working(int count) const;
};

// Options screen (dialog 11901): on return IDIR names the first shown
// direction, or the end flags are set.
void OPTSCR_GAMFITTER(Fitter& f);
// The notice of dialog 11904.
void no_direction_notice();

// Model panel.
void load_panel(Fitter& f);
void HINT_GAMFITTER(const Fitter& f);
void mouse_down(Fitter& f, int button, float fx, float fy);
void mouse_move(Fitter& f, float fx, float fy);
void mouse_up(Fitter& f);
void field_left(Fitter& f, int field);
void sync_sills(Fitter& f);
// After an event: true when the direction must be loaded again.
bool read_back(Fitter& f);
void store_model(Fitter& f, int d);
// IOPT from SHOWDIR and MODELON.
void set_iopt(Fitter& f);

// Graph pane.
void DRAWVG_GAMFITTER(Fitter& f);
// The model curve alone in exclusive-or mode (drags): the one drawn last
// again (which takes it off), or the working model's.
void draw_curve_xor(Fitter& f, bool recompute);
// The suggested name of the saved view.
std::string bitmap_name(const Fitter& f);

}  // namespace gamfitter
