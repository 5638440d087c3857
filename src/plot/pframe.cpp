// Plot frame: border, title block and scale bar.
#include <string>

#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/stop.hpp"
#include "plot/numtext.hpp"
#include "plot/plot.hpp"
#include "plot/titblock.hpp"
#include "store/project.hpp"

namespace plot {

namespace {

const char* const kFrameMissing = "Plot Frame Answerfile does not exist";

// The current title block answers, or the routine's own messages: a
// missing file ends the run, an unreadable one skips the drawing.
bool current_answers(TitleBlock& t, const char* missing, const char* failed) {
    switch (read_titblock(t)) {
        case TitBlockRead::Ok:
            return true;
        case TitBlockRead::Missing:
            platform::ERRBOX(missing);
            platform::stop_run(std::string(kTitBlockFile) + " missing");
        case TitBlockRead::Failed:
            break;
    }
    platform::ERRBOX(failed);
    return false;
}

// The scale bar's interval written as a whole number without blanks or
// point: 12.5 gives "13"; lengths of 10,000 and more keep all their digits.
std::string interval_text(float l) {
    // A width of 5 leaves four digits beside the point, so 10,000 comes back as asterisks and is
    // written again in 330 characters: ample for the 39 digits of the largest float and within the
    // 500 that fixed_field accepts.
    std::string s = fixed_field(l, 5, 0);
    if (s.find('*') != std::string::npos) s = fixed_field(l, 330, 0);
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '.') out += c;
    return out;
}

}  // namespace

void require_titblock() {
    TitleBlock t;
    // A file that cannot be read is left to the frame: it says so and
    // draws no frame, and the run goes on.
    if (read_titblock(t) == TitBlockRead::Missing) {
        platform::ERRBOX(kFrameMissing);
        platform::stop_run(std::string(kTitBlockFile) + " missing");
    }
}

// 5 March 2009 gives " 5-Mar-09": the day keeps its leading blank while the year gets a zero.
// Years before 2000 count from 1900, so 1999 gives 99. A month outside 1 to 12 is taken as
// January, which keeps the index inside the name table.
std::string tb_date_text(int year, int month, int day) {
    static constexpr const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const int yy = year >= 2000 ? year - 2000 : year - 2000 + 100;
    const int m = month >= 1 && month <= 12 ? month : 1;
    std::string yt = int_field(yy, 2);
    if (yt[0] == ' ') yt[0] = '0';
    return int_field(day, 2) + "-" + std::string(kMonths + 3 * (m - 1), 3) + "-" + yt;
}

void TBDATE(std::string& d) {
    const platform::DateTime t = platform::clock().now();
    d = tb_date_text(t.year, t.month, t.day);
}

void Plot::TBTEXT(std::string& line) const {
    if (!bench.on) return;
    line = fortio::pad(line, 40);
    const auto real = [](float v) { return trim_zeros(fixed_field(v, 15, 3)); };
    // With toe 100 and height 15, %MID% becomes "107.5" and %CREST% becomes "115.", because
    // trim_zeros stops at the point.
    const std::pair<const char*, std::string> keys[] = {
        {"%BENCH%", std::string(fortio::rtrim(fortio::adjustl(int_field(bench.bench, 4))))},
        {"%TOE%", real(bench.toe)},
        {"%MID%", real(bench.toe + 0.5f * bench.height)},
        {"%CREST%", real(bench.toe + bench.height)},
    };
    for (const auto& [key, value] : keys) {
        // The first occurrence of a key is replaced, and the line is then padded to 40 characters
        // again, the count TITLEBLK draws.
        const std::size_t at = line.find(key);
        if (at == std::string::npos) continue;
        line = fortio::pad(line.substr(0, at) + value + line.substr(at + std::string_view(key).size()), 40);
    }
}

void Plot::PPFRAME(int iunit) {
    TitleBlock t;
    if (!current_answers(t, kFrameMissing, " Delete TITBLOCK.ANS and rerun program"))
        return;
    PLTICODE(iunit, 10);
    if (extent.xmin > extent.xmax || extent.ymin > extent.ymax) {
        // Nothing was drawn: there is no drawing to frame.
        allowance = 0;
        return;
    }
    Extent b = extent;
    // The margin goes on the copy b, and only while frame_counter is 1; otherwise the border
    // follows the extent as it stands.
    if (frame_counter == 1) {
        b.xmin -= t.margin;
        b.xmax += t.margin;
        b.ymin -= t.margin;
        b.ymax += t.margin;
    }
    PLTICODE(iunit, 36);
    PLTPEN(iunit, t.frame_pen);
    PLTMOVE(iunit, 3, b.xmin, b.ymin);
    PLTMOVE(iunit, 1, b.xmin, b.ymax);
    PLTMOVE(iunit, 2, b.xmax, b.ymax);
    PLTMOVE(iunit, 2, b.xmax, b.ymin);
    PLTMOVE(iunit, 2, b.xmin, b.ymin);
    PLTICODE(iunit, 36);
    // The save must follow the border moves, which widen the extent to the border, and precede
    // TITLEBLK, which takes its corner from saved. xr and yb keep the same corner for ptscale,
    // since the title block widens the running extent.
    EXTSAVE();
    const float xr = extent.xmax, yb = extent.ymin;
    if (t.title_block()) {
        allowance = t.left_w + t.right_w;
        PLTICODE(iunit, 37);
        TITLEBLK(iunit);
        PLTICODE(iunit, 37);
        PLTICODE(iunit, 38);
        ptscale(iunit, xr, yb);
        PLTICODE(iunit, 38);
    } else {
        allowance = 0;
    }
    EXTREST();
}

void Plot::TITLEBLK(int iunit) {
    TitleBlock t;
    if (!current_answers(t, "PLOT FRAME ANSWER FILE DOES NOT EXIST!", " Cannot open TITBLOCK.ANS.  Delete and retry"))
        return;
    if (!t.title_block()) return;
    // The border as PPFRAME left it (the moves below widen the running
    // extent by inch offsets).
    const float xr = saved.xmax, yb = saved.ymin, ytop = saved.ymax;
    // The strip stands against the right side of the border and is w + g wide: six rows of height
    // r from the bottom, with the title box of height tt above them.
    const float w = t.left_w, g = t.right_w, r = t.row_h, tt = t.title_box_h;
    const auto corner = [&] { PLTMOVE(iunit, 3, xr, yb); };

    // Strip outline.
    PLTPEN(iunit, t.frame_pen);
    PLTMOVE(iunit, 3, xr, ytop);
    PLTMOVE(iunit, 31, w + g, 0);
    PLTMOVE(iunit, 12, 0, yb - ytop);
    PLTMOVE(iunit, 2, xr, yb);
    // Row lines of the left column at r .. 5r, ending at (0, 6r).
    PLTPEN(iunit, t.frame_pen);
    // Each pass draws one line to the right and the next back to the left, rising r before each.
    // The last pass returns without drawing, because the line at 6r is drawn with the title box.
    for (int i = 0; i < 3; ++i) {
        PLTMOVE(iunit, 33, 0, r);
        PLTMOVE(iunit, 31, w, 0);
        PLTMOVE(iunit, 33, 0, r);
        PLTMOVE(iunit, i < 2 ? 31 : 33, -w, 0);
    }
    // Title box and the divider between the columns.
    PLTMOVE(iunit, 31, w + g, 0);
    PLTMOVE(iunit, 33, 0, tt);
    PLTMOVE(iunit, 31, -(w + g), 0);
    PLTMOVE(iunit, 33, w, -tt);
    PLTMOVE(iunit, 31, 0, -6.0f * r);

    // Title.
    PLTPEN(iunit, t.text_pen);
    PLTSIZEI(iunit, t.title_frac * tt);
    // The divider left the pen at its foot, (w, 0) from the corner, so this relative move ends at
    // (0, 6r), the lower left of the title box. Another move in between would shift the title.
    PLTMOVE(iunit, 33, -w, 6.0f * r);
    pltcsym(iunit, 0, 0, 90, 48, t.title, w + g, tt, t.title_frac, 0);

    // Left column: labels in the upper half of a row, values in the lower.
    TBDATE(t.date);
    PLTSIZEI(iunit, t.left_frac * r);
    struct Cell {
        float row;
        const char* label;
        const std::string* value;
    };
    // Rows count from the bottom, so DATE at 5 is the top one. A null value leaves only the label
    // in the cell. The values point into t, whose date TBDATE has already replaced with today's.
    const Cell cells[] = {
        {5, "DATE", &t.date},  {4, "DESIGNED", &t.designer}, {3, "DRAFTED", nullptr},
        {2, "CHECKED", nullptr}, {1, "PROJECT", &t.project_no}, {0, "FIGURE", &t.figure},
    };
    for (const auto& c : cells) {
        corner();
        PLTMOVE(iunit, 33, 0, c.row * r);
        pltcsym(iunit, 0, 0, 90, static_cast<int>(std::string_view(c.label).size()), c.label, w, r, t.left_frac, 3);
        if (c.value) {
            corner();
            PLTMOVE(iunit, 33, 0, c.row * r);
            pltcsym(iunit, 0, 0, 90, static_cast<int>(c.value->size()), *c.value, w, r, t.left_frac, 4);
        }
    }

    // Right column.
    PLTSIZEI(iunit, t.right_upper_frac * r);
    // Two lines of 40 characters fill rows 5 and 4. substr throws when its start lies past the
    // end, so right_upper needs at least 40 characters and right_lower, in the loop below, at
    // least 80.
    for (int i = 0; i < 2; ++i) {
        corner();
        PLTMOVE(iunit, 33, w, static_cast<float>(5 - i) * r);
        pltcsym(iunit, 0, 0, 90, 40, t.right_upper.substr(static_cast<std::size_t>(40 * i), 40), g, r,
                t.right_upper_frac, 0);
    }
    PLTSIZEI(iunit, t.right_lower_frac * r);
    for (int i = 0; i < 3; ++i) {
        std::string text = t.right_lower.substr(static_cast<std::size_t>(40 * i), 40);
        TBTEXT(text);
        corner();
        PLTMOVE(iunit, 33, w, static_cast<float>(2 - i) * r);
        pltcsym(iunit, 0, 0, 90, 40, text, g, r, t.right_lower_frac, 0);
    }
}

void Plot::ptscale(int iunit, float xr, float yb) {
    TitleBlock t;
    if (!current_answers(t, " Plot frame answer file does not exist", " Cannot Open TITBLOCK.ANS.  Delete and Retry"))
        return;
    if (t.scale_count == 0) return;
    const int n = t.scale_count;
    const float l = t.scale_length, h = l / 3.0f;

    PLTPEN(iunit, t.scale_pen);
    PLTMOVE(iunit, 3, xr, yb);
    PLTMOVE(iunit, 33, 0, 6.0f * t.row_h + t.title_box_h);
    PLTMOVE(iunit, 13, h, h);
    PLTMOVE(iunit, 11, 0, h);
    // The inner marks reach down half of h and the last one the full h. With n 4 and l 30, h is
    // 10, the inner marks are 5 long and the bar is 120 long.
    for (int i = 0; i < n - 1; ++i) {
        PLTMOVE(iunit, 11, l, 0);
        PLTMOVE(iunit, 12, 0, -h / 2.0f);
        PLTMOVE(iunit, 13, 0, h / 2.0f);
    }
    PLTMOVE(iunit, 11, l, 0);
    PLTMOVE(iunit, 12, 0, -h);

    const std::string label =
        "EACH INTERVAL REPRESENTS " + interval_text(l) + " " + fortio::pad(store::project().unit, 6);
    const int nl = NLEAD(static_cast<int>(label.size()), label);
    // Solves nl * size * CHRRAT = n * l for the size, so that the label spans the length of the
    // bar.
    const float size = static_cast<float>(n) * l / (static_cast<float>(nl) * CHRRAT);
    // The last mark ended h below the bar at its right end; this returns to the left end and stops
    // h above the bar.
    PLTMOVE(iunit, 13, -(static_cast<float>(n) * l), 2.0f * h);
    PLTPEN(iunit, t.text_pen);
    PLTSIZE(iunit, size);
    pltrsym(iunit, 0, 0, 90, nl, label);
}

}  // namespace plot
