// GAMPRT: the variogram character charts. For every direction of the
// current variogram run one page of GAMPRT.PRN: titles, angles, the nested
// model in three lines and a chart of 50 text lines (frame, value axis,
// variance line, model curve, experimental points) with its distance
// numbers. The print answers come from GAMPRT.ANS.
#pragma once

#include <cstdint>
#include <string>

#include "frame/run.hpp"
#include "variogram/gamvr_answers.hpp"
#include "variogram/plot_answers.hpp"

namespace gamprt {

// Channels of the run.
constexpr int kPrintAnswerChannel = 2;
constexpr int kVariogramAnswerChannel = 3;
constexpr int kReportChannel = 4;
constexpr int kResultsChannel = 5;

inline constexpr const char* kReportFile = "GAMPRT.PRN";
inline constexpr const char* kAnswerFile = "GAMPRT.ANS";

// The cell of a point (X, Y x factor) in a chart of NC columns over
// XMIN..XMAX and NR rows over YMIN..YMAX: the nearest cell, a half going
// up. `inside` false (column and row untouched) for a point on or outside
// the ranges' ends.
void PRNLOC_GAMPRT(float XMIN, float XMAX, int NC, float YMIN, float YMAX, int NR, float X, float Y, int& column,
                   int& row, bool& inside, float factor);

// What one page shows of direction d (1..32).
struct PageInputs {
    int d = 1;
    const variogram::GamvrAnswers* run = nullptr;
    const variogram::DisplayAnswers* answers = nullptr;
    std::string ZTITL;
    const variogram::LagTable* lags = nullptr;  // prepared
    float V = 0;
    std::string unit;  // the project's length unit
};
// Writes the page of a direction to the report on `channel`.
void print_page(int channel, int& page, const PageInputs& in);

// The program's work between the frame's start and end sequences.
void body(frame::Run& run);
// The whole program; returns the exit status.
int GAMPRT(int argc, char** argv);

}  // namespace gamprt
