// The page of one direction: titles, model lines and the character chart.
//
// The grid is 116 columns (1..116) by 50 rows (0 bottom .. 49 top): column
// 16 is the value axis and chart columns 0..100 are grid columns 16..116;
// row 0 is the bottom frame and distance axis, rows 1..48 the plot area,
// row 49 the top frame. Later marks overwrite earlier ones: points over the
// model curve over the variance line over the frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "programs/gamprt/gamprt_run.hpp"
#include "variogram/display.hpp"
#include "variogram/model.hpp"

namespace gamprt {

namespace {

using fortio::fmt_f;

constexpr int kColumns = 116;
constexpr int kRows = 50;
constexpr int kAxisColumn = 16;
constexpr int kChartColumns = 100;
constexpr int kChartRows = 48;
constexpr int kModelLine = 126;

// Model labels of the nugget (0) and the types 1..4.
constexpr std::array<std::string_view, 5> VLABEL = {"  (Nugget)", " Spherical", "    Linear", "  Expontl.",
                                                    "  Gaussian"};

class Grid {
public:
    Grid() { rows_.fill(std::string(kColumns, ' ')); }
    // Column 1..116, row 0..49.
    void put(int column, int row, char c) {
        rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)] = c;
    }
    void text(int column, int row, std::string_view s) {
        for (std::size_t k = 0; k < s.size(); ++k) put(column + static_cast<int>(k), row, s[k]);
    }
    // Rows top to bottom, each a blank and its columns up to the last mark.
    void write(fortio::TextFile& out) const {
        for (int r = kRows - 1; r >= 0; --r) {
            const std::string_view row = fortio::rtrim(rows_[static_cast<std::size_t>(r)]);
            if (!row.empty()) out.write_line(" " + std::string(row));
        }
    }

private:
    std::array<std::string, kRows> rows_;
};

// A model-line field of 10 characters at columns 17 + 10 k .. 26 + 10 k.
void field(std::string& line, int k, std::string_view text) { line.replace(static_cast<std::size_t>(16 + 10 * k), 10, text); }

}  // namespace

void PRNLOC_GAMPRT(float XMIN, float XMAX, int NC, float YMIN, float YMAX, int NR, float X, float Y, int& column,
                   int& row, bool& inside, float factor) {
    inside = false;
    const float Yp = Y * factor;
    if (!(XMIN < X && X < XMAX && YMIN < Yp && Yp < YMAX)) return;
    inside = true;
    const float hx = 0.5f * (XMAX - XMIN) / static_cast<float>(NC);
    const float hy = 0.5f * (YMAX - YMIN) / static_cast<float>(NR);
    column = static_cast<int>((X + hx - XMIN) / (XMAX - XMIN) * static_cast<float>(NC));
    row = static_cast<int>((Yp + hy - YMIN) / (YMAX - YMIN) * static_cast<float>(NR));
    column = std::min(column, NC);
    row = std::min(row, NR);
}

void print_page(int channel, int& page, const PageInputs& in) {
    const int d = in.d;
    const std::size_t i = static_cast<std::size_t>(d - 1);
    const variogram::GamvrAnswers& R = *in.run;
    const variogram::DisplayAnswers& A = *in.answers;
    const variogram::Direction& D = R.dir[i];
    const variogram::NestedModel& model = A.model[i];
    const variogram::LagTable& lags = *in.lags;
    auto& out = fortio::channels().text(channel);

    // Axes: HMAX at column 116, VMAX (placed units) at row 48.
    const variogram::Axis hz =
        variogram::make_axis(A.AUTOHZ[i] == 1, A.VSCLHZ[i], D.CLASS * static_cast<float>(D.KLAG), 10, false);
    const float top = variogram::value_axis_top(lags, D.KLAG, A.PRINTVAR[i] == 1, in.V, A.IOPT[i] == 3, model);
    const variogram::Axis vr = variogram::make_axis(A.AUTOVR[i] == 1, A.VSCLVR[i], top, 8, true);
    // Automatic: values are multiplied by F before placing. Fixed: placed
    // as they are, the tick numbers carry the factor L.
    const float F = vr.fixed ? 1.0f : vr.factor;
    const float L = vr.fixed ? vr.factor : 1.0f;
    std::array<float, 8> VAL_VINTS{};
    for (int k = 1; k <= 8; ++k)
        VAL_VINTS[static_cast<std::size_t>(k - 1)] =
            vr.fixed ? A.VSCLVR[i] * static_cast<float>(k) : vr.ticks[static_cast<std::size_t>(k - 1)];
    const float VMAX = VAL_VINTS[7], HMAX = hz.ticks[9];

    frame::PRTHEAD(channel, page);
    out.write_line("        Title of Run: " + fortio::pad(in.ZTITL, 64));
    out.write_line("     Variogram Title: " + fortio::pad(R.VTITL[i], 64));
    out.write_line("           Direction:" + fmt_f(D.ANG, 7, 2) + "  Dip:" + fmt_f(D.DIP, 5, 1) +
                   (R.TILTTYPE == 1 ? "  Tilt:" : "  Rake:") + fmt_f(D.TILT, 6, 1) + "  Xwin:" + fmt_f(D.XWIN, 6, 1) +
                   "  Xband:" + fmt_f(D.XBAND, 6, 1) + "  Zwin:" + fmt_f(D.ZWIN, 6, 1) + "  Zband:" +
                   fmt_f(D.ZBAND, 6, 1));

    std::string TXDUMP1(kModelLine, ' '), TXDUMP2(kModelLine, ' '), TXDUMP3(kModelLine, ' ');
    if (A.IOPT[i] == 3) {
        TXDUMP1.replace(0, 15, "       Model(s)");
        TXDUMP2.replace(0, 15, "          Sill:");
        TXDUMP3.replace(0, 15, "         Range:");
        field(TXDUMP1, 0, VLABEL[0]);
        field(TXDUMP2, 0, fmt_f(model.nugget, 10, 4));
        for (int k = 1; k <= model.NVNEST; ++k) {
            const auto s = static_cast<std::size_t>(k - 1);
            const std::int32_t t = model.VXTYPE[s];
            // A type without a label leaves its label field blank.
            if (t >= 0 && t <= 4) field(TXDUMP1, k, VLABEL[static_cast<std::size_t>(t)]);
            field(TXDUMP2, k, fmt_f(model.SILL[s], 10, 4));
            field(TXDUMP3, k, fmt_f(model.RANGE[s], 10, 1));
        }
    }
    for (const std::string* l : {&TXDUMP1, &TXDUMP2, &TXDUMP3}) out.write_line(" " + *l);

    Grid g;
    for (int c = kAxisColumn; c <= kColumns; ++c) {
        g.put(c, kRows - 1, '-');
        g.put(c, 0, '-');
    }
    for (int c = kAxisColumn; c <= kColumns; c += 10) g.put(c, 0, '+');
    for (int r = 1; r <= kChartRows; ++r) g.put(kAxisColumn, r, '|');
    for (int r = 6; r <= kChartRows; r += 6) {
        g.put(kAxisColumn, r, '+');
        g.text(1, r, fmt_f(VAL_VINTS[static_cast<std::size_t>(r / 6 - 1)] * L, 14, 3));
    }
    g.text(1, 26, "VARIANCE");
    g.text(1, 22, vr.caption);
    if (R.ILOG == 1) g.text(1, 28, A.IRELAT == 1 ? "RELATIVE" : "  LOG   ");

    if (A.PRINTVAR[i] == 1) {
        const float p = A.IRELAT == 1 ? std::exp(in.V) - 1.0f : in.V * F;
        const float f = p / VMAX * static_cast<float>(kChartRows);
        // Rows 1..48 only: at or above the top, or below the bottom, no line.
        if (f < static_cast<float>(kChartRows) && f > -1.0f) {
            const int row = static_cast<int>(f) + 1;
            for (int c = kAxisColumn + 1; c <= kColumns; ++c) g.put(c, row, '=');
        }
    }
    int column = 0, row = 0;
    bool inside = false;
    if (A.IOPT[i] == 3)
        for (int k = 1; k <= kChartColumns; ++k) {
            const float h = static_cast<float>(k) * (HMAX / 100.0f);
            PRNLOC_GAMPRT(0, HMAX, kChartColumns, 0, VMAX, kChartRows, h, variogram::GAMVAL(h, model), column, row,
                          inside, F);
            if (inside) g.put(column + kAxisColumn, row, '-');
        }
    for (int k = 0; k < D.KLAG; ++k) {
        const variogram::LagResult& l = lags[static_cast<std::size_t>(k)];
        if (l.ICUM <= 0) continue;
        PRNLOC_GAMPRT(0, HMAX, kChartColumns, 0, VMAX, kChartRows, l.VAR[0], l.VAR[3], column, row, inside, F);
        if (inside) g.put(column + kAxisColumn, row, '*');
    }
    g.write(out);

    std::string numbers(8, ' ');
    numbers += fmt_f(0.0, 10, 1);
    for (int k = 0; k < 10; ++k) numbers += fmt_f(hz.ticks[static_cast<std::size_t>(k)], 10, 1);
    out.write_line(numbers);
    out.write_line(std::string(58, ' ') + (!in.unit.empty() && in.unit[0] == 'F' ? "Distance (Feet)" : "Distance (Meters)"));
}

}  // namespace gamprt
