// The plot writer of the drawing programs.
//
// A drawing program records its drawing as a plot file (.PLT): text lines
// of command codes, each followed by its operand lines (integers, reals by
// the number rule, pairs "x,y", six-value records, texts of at most 100
// characters), and beside it a scale file (.SCL) with the extent of the
// drawing and the title-block allowance.
//
// One Plot object holds the plot state of a run: the running and saved
// extent, the current text height, the title-block allowance, the frame
// counter, the colour class tables, the bench annotation of the title block
// and the section settings of the section frame. The drawing program owns
// it and fills the settings it is responsible for; every routine writes to
// the plot file open on the channel it is given.
//
//   plot::Plot p;
//   p.PLTOPEN(2, "LNPLAN.PLT");
//   p.frame_counter = 0;
//   p.PLTCORN(2, x1, y1, z, x2, y2, z);
//   p.PLTPEN(2, 3); p.PLTMOVE(2, 3, 0, 0); p.PLTMOVE(2, 1, 100, 0);
//   p.STRTMAIN(2, 0, 0, 0, 3); ++p.frame_counter; p.PPFRAME(2);
//   p.PLTEND(2); p.SCLOUT(3);
//
// Command codes: 1-3 draw/move/pen-up move (world), 11-13 the same by a
// world offset, 21-23 paper inches, 31-33 by an inch offset; 4 text, 5
// symbol, 6 pen, 7 next plot, 8 text height (world), 9 end of file, 10
// frame start, 14 text at a world offset, 15 filled rectangle, 16 filled
// polygon, 28 text height (inches), 34 text at an inch offset, 35-38 group
// brackets (annotation, border, title block, scale bar), 39 corners of the
// drawn area, 40 end of the program's own drawing, 41 elevation, 42
// section scale, 43 marked point, 44 label.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fortio {
class TextFile;
}

namespace plot {

// Width of a plot character as a fraction of its height (6/7).
inline constexpr float CHRRAT = 0.85714287f;

// Channel of the title block answers.
inline constexpr int kTitleBlockChannel = 45;

struct Extent {
    float xmin = 1.0e30f, xmax = -1.0e30f, ymin = 1.0e30f, ymax = -1.0e30f;
};

// Colour class tables: per set 100 ascending thresholds and 101 pens; pen k
// belongs to the values below threshold k, pen 101 to those at or above the
// last one. Sets are numbered 1..10.
inline constexpr int kClassSets = 10;
inline constexpr int kThresholds = 100;
struct ColourClasses {
    int current = 1;
    std::array<std::array<float, kThresholds>, kClassSets> thresholds{};
    std::array<std::array<std::int32_t, kThresholds + 1>, kClassSets> pens{};
};

// Bench values that the title block writes in place of its keywords.
struct BenchNote {
    bool on = false;
    std::int32_t bench = 0;  // the level's number
    float toe = 0;           // elevation of the level's bottom
    float height = 0;        // bench height
};

// Elevation band of a section plot: bottom and top elevation and the
// vertical scale (plot units per elevation unit).
struct SectionSettings {
    float ZBOT = 0, ZTOP = 0, S = 1;
};

class Plot {
public:
    // --- plot state ---
    Extent extent;        // running extent
    Extent saved;         // EXTSAVE / EXTREST
    float text_height = 0;
    float allowance = 0;  // title-block allowance, paper inches
    int frame_counter = 0;
    ColourClasses classes;
    BenchNote bench;
    SectionSettings section;

    // --- plot and scale files ---
    // Opens NAME on the channel (an existing file is rewritten from its
    // start) and resets the running extent.
    void PLTOPEN(int iunit, std::string_view name);
    // ICODE 1 keeps the first corner, 2 writes code 39 with it and (X,Y,Z),
    // 3 writes code 40; anything else is a fatal error.
    void STRTMAIN(int iunit, float x, float y, float z, int icode);
    void PLTCORN(int iunit, double x1, double y1, double z1, double x2, double y2, double z2);
    // Code 42 unless E is exactly 1.
    void PLTSECOR(int iunit, float e, float a);
    void PLTLEVEL(float z, int iunit);
    // Any move code with a point or offset; the raw values widen the extent.
    void PLTMOVE(int iunit, int icode, float x, float y);
    void PLTPEN(int iunit, int ipen);
    void PLTSIZE(int iunit, float h);
    void PLTSIZEI(int iunit, float h);
    void PLTNEXT(int iunit);
    void PLTEND(int iunit);
    // The two lines of the scale file, on a channel the caller opened.
    void SCLOUT(int iunit);

    // While `text` is set, every record goes to it (each line ended by
    // CRLF) instead of a channel; null writes to the channels again. For
    // a copy of the plot state that draws part of a plot on a worker.
    void capture(std::string* text) { capture_ = text; }
    // Records another plot captured, written on the channel as they are,
    // and that plot's extent merged into this one's.
    void put_captured(int iunit, std::string_view text, const Extent& e);

    // Record writers.
    void PLTICODE(int iunit, std::int32_t i);
    void PLTREAL(int iunit, float v);
    void PLTXY(int iunit, float x, float y);
    void PLTXYZ6(int iunit, float v1, float v2, float v3, float v4, float v5, float v6);
    void PLTXYZ6D(int iunit, double v1, double v2, double v3, double v4, double v5, double v6);
    // A text record: the first nchar characters (at most 100), trailing
    // blanks removed.
    void PLTTEXT(int iunit, std::string_view text, int nchar);

    // Marks at a point, written by the variogram plot: code 5, symbol
    // number `sym` of height `size`; code 43, a filled circle of diameter
    // `diam` (symbol number 1); each widens the extent by the point and
    // the box of one upright character of that size. Code 44, a label
    // beside a circle, is a text record as code 4 is.
    void PLTSYMB(int iunit, float x, float y, float size, std::int32_t sym);
    void PLTCIRC(int iunit, float x, float y, float diam);
    void PLTCLAB(int iunit, float x, float y, float ang, int nchar, std::string_view text);

    // Running extent.
    void EXTUPD(float x, float y);
    void EXTSAVE() { saved = extent; }
    void EXTREST() { extent = saved; }

    // --- texts, symbols and number labels ---
    void pltsym(int iunit, float x, float y, float ang, int nchar, std::string_view text);
    void pltrsym(int iunit, float dx, float dy, float ang, int nchar, std::string_view text);
    // Text centred, aligned or placed in a BW x BH inch box at the current
    // point by JUST (1 bottom, 2 top, 3 upper half, 4 lower half, 5 left,
    // 6 right, else centred); the caller sets the height RAT x BH first.
    void pltcsym(int iunit, float dx, float dy, float ang, int nchar, std::string_view text, float bw, float bh,
                 float rat, int just);
    // V as a label with NDEC decimals (-1: whole number, no point).
    void pltnum(int iunit, float x, float y, float ang, int ndec, float v);
    void pltnumdp(int iunit, float x, float y, float ang, int ndec, double v);
    // Widens the extent by the box of a text of NCHAR characters.
    void TXTEXT(float h, float ang, int nchar, float x, float y, float f);
    int COLORIDX(float v) const;
    int CLASSIDX(float v) const;

    // --- plot frame and title block ---
    void PPFRAME(int iunit);
    void TITLEBLK(int iunit);
    void ptscale(int iunit, float xr, float yb);
    // Bench keywords of a 40-character title block line replaced.
    void TBTEXT(std::string& line) const;

    // --- section frame ---
    // The title is right-aligned under the top edge of the box.
    void SECFRAME(double& x1, double& y1, double& x2, double& y2, float h, float w, int igrid, float gridint,
                  int iplan, int iunit, int ptitle, int pplan, int pline, int pcoord, int pgrid, int pframe,
                  std::string_view title = "CROSS-SECTION");
    void SECLBL(double x1, double y1, double x2, double y2, float zint, float h, float w, int iunit);
    void SECGRID(int iunit, int ic1, int ic2, int ir1, int ir2, float xsize, float ysize, double xorig,
                 double yorig, float rot, float gridint, float tsize);
    void AXTICK(int iunit, float xa, float ya, float xb, float yb, int n);
    void AXLABEL(int iunit, float& xa, float& ya, float& xb, float& yb, double value, float ang, float tsize,
                 std::string_view text, int ltext);

    // --- plan frame ---
    // pens: global grid, local internal lines, local perimeter, local
    // numbers, tick marks.
    void PLANFRAME(int iunit, int nc, int nr, float xsize, float ysize, int ic1, int ic2, int ir1, int ir2,
                   float tsize, double xorig, double yorig, float rot, int iframe, int igrid, float gridint,
                   const std::array<int, 5>& pens);
    void PLANBOX(int iunit, int nc, int nr, float xsize, float ysize);
    void PLANTICKY(int iunit, int ic1, int ic2, int ir1, int ir2, float xsize, float ysize, int numpen);
    void PLANTICKX(int iunit, int ic1, int ic2, int ir1, int ir2, float xsize, float ysize, int numpen);
    void TICKNUM(int iunit, int ic1, int ic2, int ir1, int ir2, float xsize, float ysize);
    void PLANGRID(int iunit, int ic1, int ic2, int ir1, int ir2, float xsize, float ysize, double xorig,
                  double yorig, float rot, float gridint, float tsize);

private:
    // One record on the channel's text file; the file is kept between
    // records while no channel opens or closes.
    void line(int iunit, std::string_view text);
    fortio::TextFile* file_ = nullptr;
    int file_unit_ = 0;
    std::uint64_t file_generation_ = 0;
    std::string label_;  // the text of a number label, kept for the next
    std::string* capture_ = nullptr;
    void text_command(int iunit, int code, float x, float y, float ang, int nchar, std::string_view text);
    float corner_[3] = {0, 0, 0};  // first corner kept by STRTMAIN ICODE 1
};

// --- number labels ---
// Rounds V in place to NDEC decimals; NCH = characters of its label, IBACK
// = characters before the point (sign included). A value beyond 2e9 once
// scaled asks "Cancel Run?"; Cancel stops the run.
void GETCHR(float& v, int& nch, int& iback, int ndec);
// Whether GETCHR of V with NDEC decimals asks "Cancel Run?" (a question
// only the thread of the window may ask).
bool GETCHR_asks(float v, int ndec);
void getchrdp(double& v, int& nch, int& iback, int ndec);
// V right-justified into buf[0, N) with NDEC decimals ("#" when it does
// not fit); buf is lengthened with blanks when shorter than N.
void ascin(float v, std::string& buf, int n, int ndec);
void ascindp(double v, std::string& buf, int n, int ndec);
// Position (1-based) of the last non-blank of text[0, n), 0 when none.
int NLEAD(int n, std::string_view text);

// --- title block answers ---
// For a drawing program before it deletes its old plot: without
// TITBLOCK.ANS the first PPFRAME would stop the run with its plot cut
// short, so a missing file shows PPFRAME's message and stops the run now.
void require_titblock();

// --- date of the title block ---
// " 5-Mar-07" for the 5th of March 2007.
std::string tb_date_text(int year, int month, int day);
// The date of the run from the process clock.
void TBDATE(std::string& d);

// --- clipping and window geometry ---
// Clips A-B to LO <= coordinate K (1 x, 2 y, 3 z) <= HI in place; false
// when the segment lies wholly outside (then it is not clipped, but its ends
// are exchanged when A's coordinate K was the greater).
bool ORDSEG(float& xa, float& ya, float& za, float& xb, float& yb, float& zb, float lo, float hi, int k);
inline bool ORDSEGE(float& xa, float& ya, float& za, float& xb, float& yb, float& zb, float lo, float hi,
                    int k) {
    return ORDSEG(xa, ya, za, xb, yb, zb, lo, hi, k);
}
// Clips A-B to LO <= coordinate K (1 x, 2 y, 3 z) <= HI in place, moving
// an end that lies outside to the limit and its other coordinates along the
// segment; the ends keep their order. INSIDE is -1 when some of the segment
// lies within the limits, 0 when none does (the segment is then left as it
// was).
void SFRAME3(float& xa, float& ya, float& za, float& xb, float& yb, float& zb, float lo, float hi, int& inside,
             int k);
// Clips a segment given by its clipped coordinate V and two others A, B.
void CLIPSEGF(float lo, float hi, float& v1, float& v2, int& flag, float& a1, float& a2, float& b1, float& b2);
void CLIPSEG(float lo, float hi, float& v1, float& v2, float& a1, float& a2, float& b1, float& b2);
// World position of a block window's lower-left corner and its size.
void PLANWIN(int ic1, int ic2, int ir1, int ir2, double xorig, double yorig, float rot, float xsize, float ysize,
             double& xw, double& yw, int& nc, int& nr);
// The two points where a grid line through (XL, YL) with bearing ANG meets
// the edges of the NC x NR window.
void GRIDSTEP(float xl, float yl, float ang, int nc, int nr, float xsize, float ysize, float& x1, float& y1,
              float& x2, float& y2);
float PTDIST(float x1, float y1, float x2, float y2);

// First and last global grid line values of the plan grid for an extent
// edge (lines on or within a tenth of an interval of the edge left out).
double plan_grid_first(double mn, double g);
double plan_grid_last(double mx, double g);
// First section grid line above a window minimum.
double section_grid_first(double mn, double k);

}  // namespace plot
