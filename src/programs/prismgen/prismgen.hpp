// PRISMGEN: the filled rectangles of a section or plan plot as rectangles
// in three dimensions (the rectangle file, store/rectfile.hpp).
//
// The run (PRISMGEN) starts outside the run frame (frame/standalone.hpp):
// the project, the window position from "IX=" and "IY=", the window size
// from WININFO.DAT in the program's folder, the answer-set choice on
// PRISMGEN.ANS, the input screen (PRISMSCR), the answers saved, the output
// created with its header, then the plot converted command by command
// (convert_plot). Exit status 0 only when the conversion ran to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/answers.hpp"
#include "platform/kit.hpp"
#include "plot/plotread.hpp"
#include "store/rectfile.hpp"

namespace prismgen {

// --- answers ---------------------------------------------------------------
inline constexpr std::size_t kAnswerRecordLength = 1096;
inline constexpr int kAnswerChannel = 91;
inline constexpr int kPlotChannel = 1;
inline constexpr const char* kAnswerFile = "PRISMGEN.ANS";
inline constexpr const char* kTitle = " Plot to 3D Rectangles";

// ANSNAME (4, 64), RECLEN (68), OUTFILE (72, 512), PLTFILE (584, 512).
const frame::AnswerTable& prismgen_answers();
// A new set: "Plot to 3D Rectangles ", 1096, "3DRECT.DAT", "XSECT.PLT".
frame::AnswerRecord new_answers();

// --- start -----------------------------------------------------------------
// The window position of the command line: "IX=" and "IY=" (exact case) on
// the first 100 characters of each argument, the rest read as a free-format
// integer; an unreadable rest keeps the value; -1 when absent.
void read_position(int& IX, int& IY);
// Width and then height from WININFO.DAT in `folder`, free format; what
// cannot be read keeps its value (a missing file keeps both).
void read_wininfo(const std::string& folder, int& width, int& height);

// --- input screen ----------------------------------------------------------
inline constexpr int kScreen = 101;
inline constexpr int kName = 1002, kPlotButton = 1005, kOutButton = 1023, kHelp = 1025;
// Dialog 101, the program's own.
platform::Dialog screen_template();
// The screen on the answer record in memory until OK (true) or Cancel
// (false); a close request shows it again with the answers as they stand.
bool PRISMSCR(std::string_view SUBTITLE, frame::AnswerRecord& rec);

// --- conversion ------------------------------------------------------------
// The project frame the points are turned into.
struct Origin {
    double E0 = 0, N0 = 0, Z0 = 0;
    float ROT = 0;
};

class Converter {
public:
    explicit Converter(const Origin& o) : o_(o) {}
    // Code 39 (x2, y2 taken as 4-byte reals).
    void corner(double x1, double y1, double z1, double x2, double y2, double z2);
    // Code 41.
    void level(double z) { z1_ = z; }
    bool plan() const { return plan_; }
    // A plot point to a 3-D point by the corner record.
    void PLT2XYZ(double px, double py, double& X, double& Y, double& Z) const;
    // Code 15: the rectangle of two opposite plot corners.
    store::Rect3D rectangle(double px1, double py1, double px2, double py2) const;
    // The pen of the last code 6; 1 before any.
    std::int32_t NPEN = 1;

private:
    Origin o_;
    double x1_ = 0, y1_ = 0, z1_ = 0;
    bool plan_ = false;
    double ux_ = 0, uy_ = 0;
};

// How the plot's conversion ended: code 9, or the end of the file (also an
// unreadable code or one of the codes no program writes).
enum class PlotEnd { code9, end_of_plot };

// Converts the plot from where `in` stands, writing one rectangle per code
// 15. The code-42 warning is shown and the reading goes on; a bad code, an
// unreadable pair or a value without handling of its own shows its boxes
// and stops the run (platform::stop_run) with the rectangles so far written.
PlotEnd convert_plot(plot::PlotReader& in, store::RectFileWriter& out, Converter& c);

int PRISMGEN(int argc, char** argv);

}  // namespace prismgen
