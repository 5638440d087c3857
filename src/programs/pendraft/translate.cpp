/*
 * Reads a plot file code by code and turns each code into calls on the plotter writer. The operand
 * kind of a code picks the case, its number picks the reader that moves the current point, and the
 * page origin is added only when a point goes to the writer. Pen state, text height and text
 * buffer are members and outlast a call, while the current point starts at the origin for each
 * plot. A skipped plot is still read to its end code, so the reader then stands at the next plot.
 */
#include "programs/pendraft/translate.hpp"

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "platform/kit.hpp"

namespace pendraft {

namespace {

using plot::PlotRead;

// The current point, in inches of plot from the plot's origin.
struct Point {
    float x = 0.0f, y = 0.0f;
};

// The four point readers: a world position or offset (times the scale), an
// inch position or offset.
PlotRead GETWXY(plot::PlotReader& in, float s, Point& p) {
    float x = 0.0f, y = 0.0f;
    const PlotRead r = in.pair(x, y);
    // The point changes only after a good read, in this reader as in the other three.
    if (r == PlotRead::ok) p = {x * s, y * s};
    return r;
}

PlotRead GETWRXY(plot::PlotReader& in, float s, Point& p) {
    float dx = 0.0f, dy = 0.0f;
    const PlotRead r = in.pair(dx, dy);
    // Adds to the current point: from (2, 3) with a scale of 0.01, an offset of (50, 0) gives
    // (2.5, 3).
    if (r == PlotRead::ok) p = {p.x + dx * s, p.y + dy * s};
    return r;
}

// Takes the scale without using it, so that all four readers fit the one PointReader type.
PlotRead GETIXY(plot::PlotReader& in, float, Point& p) {
    float x = 0.0f, y = 0.0f;
    const PlotRead r = in.pair(x, y);
    if (r == PlotRead::ok) p = {x, y};
    return r;
}

PlotRead GETIRXY(plot::PlotReader& in, float, Point& p) {
    float dx = 0.0f, dy = 0.0f;
    const PlotRead r = in.pair(dx, dy);
    if (r == PlotRead::ok) p = {p.x + dx, p.y + dy};
    return r;
}

using PointReader = PlotRead (*)(plot::PlotReader&, float, Point&);

// The reader of a code's point: world positions in 1-9 (and 15, 16, 43,
// 44), world offsets in 11-14, inch positions in 21-23, inch offsets in 31-34.
PointReader point_reader(std::int32_t code) {
    if (code >= 11 && code <= 14) return GETWRXY;
    if (code >= 21 && code <= 23) return GETIXY;
    if (code >= 31 && code <= 34) return GETIRXY;
    return GETWXY;
}

// The text angle of the plot file (0 along +y, 90 along +x) as the
// plotter's label angle (0 along +x).
float label_angle(float angle) {
    // An angle of 0 gives 90, and 180 gives -90, which becomes 270. At most one full turn is added
    // or taken off.
    float a = 90.0f - angle;
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

// Counts up to the last character that is not a blank; an empty or all-blank text gives 0.
int text_length(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? 0 : static_cast<int>(end + 1);
}

}  // namespace

void plot_box(const std::string& text, const std::string& title) {
    platform::kit().message_box(platform::Buttons::OK, platform::Icon::Information, platform::kOK, text, title);
}

PlotEnd Translation::plot(plot::PlotReader& in, const Placement& where, bool skip) {
    const float s = where.scale;
    Point p;
    // Anything but a good read brings up the box here, so the callers only have to return
    // bad_point.
    auto read_point = [&](std::int32_t code) {
        if (point_reader(code)(in, s, p) == PlotRead::ok) return true;
        plot_box(kPointError, kErrorTitle);
        return false;
    };
    auto move = [&](int state) { hp_.HPMOVE(where.x0 + p.x, where.y0 + p.y, state); };

    for (;;) {
        std::int32_t code = 0;
        if (in.code(code) != PlotRead::ok) return PlotEnd::unreadable;
        switch (plot::operands_of(code)) {
            case plot::Operands::point: {
                if (!read_point(code)) return PlotEnd::bad_point;
                // The last digit sets the pen: 1 lowers it, 3 raises it, and another leaves it as
                // an earlier point set it. This is followed in a skipped plot too, because the
                // state carries over to the next.
                const int kind = code % 10;
                if (kind == 1) pen_state_ = kPenDown;
                if (kind == 3) pen_state_ = kPenUp;
                if (!skip) move(pen_state_);
                break;
            }
            case plot::Operands::text: {
                if (!read_point(code)) return PlotEnd::bad_point;
                float angle = 0.0f;
                if (in.values({&angle}) != PlotRead::ok || in.text(text_) != PlotRead::ok) return PlotEnd::unreadable;
                // Tested only after point, angle and text have been read, or the next code would
                // be looked for in the middle of these operands.
                if (skip) break;
                // Moves with the pen up without changing pen_state_, so a line after the label
                // goes on in the state set before it.
                move(kPenUp);
                hp_.HPLABEL(height_, text_, label_angle(angle), text_length(text_));
                break;
            }
            case plot::Operands::symbol: {
                if (!read_point(code)) return PlotEnd::bad_point;
                float size = 0.0f;
                std::int32_t symbol = 0;
                if (in.values({&size}) != PlotRead::ok || in.values({&symbol}) != PlotRead::ok)
                    return PlotEnd::unreadable;
                if (skip) break;
                move(kPenUp);
                hp_.HPLABEL(size * s, {}, 0.0f, -1);
                break;
            }
            case plot::Operands::pen: {
                std::int32_t pen = 0;
                if (in.values({&pen}) != PlotRead::ok) return PlotEnd::unreadable;
                if (skip) break;
                // The pen is lifted first, so the change of pen does not happen with it down.
                hp_.HPPU();
                hp_.HPPEN(pen);
                break;
            }
            case plot::Operands::height: {
                float h = 0.0f;
                if (in.values({&h}) != PlotRead::ok) return PlotEnd::unreadable;
                // Code 8 gives the height in world units: 20 at a scale of 0.01 becomes 0.2 inch.
                // Other height codes are taken in inches as they stand.
                height_ = code == 8 ? h * s : h;
                break;
            }
            case plot::Operands::rectangle: {
                if (!read_point(code)) return PlotEnd::bad_point;
                // Kept because the second read overwrites the current point; with an offset code
                // the second corner counts from this first one.
                const Point first = p;
                if (!read_point(code)) return PlotEnd::bad_point;
                if (!skip)
                    hp_.HPRECT(where.x0 + first.x, where.y0 + first.y, where.x0 + p.x, where.y0 + p.y);
                break;
            }
            case plot::Operands::polygon: {
                std::int32_t n = 0;
                if (in.values({&n}) != PlotRead::ok) return PlotEnd::unreadable;
                // With an offset code each point counts from the one before, and the last stays
                // the current point. A count of zero or less reads no points.
                for (std::int32_t i = 1; i <= n; ++i) {
                    if (!read_point(code)) return PlotEnd::bad_point;
                    if (!skip) hp_.HPPOLY(where.x0 + p.x, where.y0 + p.y, i == 1 ? kPolyFirst : kPolyNext);
                }
                // A polygon without points would fill the one before it again.
                if (!skip && n > 0) hp_.HPPOLY(0.0f, 0.0f, kPolyClose);
                break;
            }
            case plot::Operands::corner: {
                // Read only to bring the reader past the six values to the next code; the level
                // and scale cases do the same with theirs.
                float v[6];
                if (in.values({&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}) != PlotRead::ok)
                    return PlotEnd::unreadable;
                break;
            }
            case plot::Operands::level: {
                float z = 0.0f;
                if (in.values({&z}) != PlotRead::ok) return PlotEnd::unreadable;
                break;
            }
            case plot::Operands::scale: {
                float a = 0.0f, b = 0.0f;
                if (in.values({&a, &b}) != PlotRead::ok) return PlotEnd::unreadable;
                break;
            }
            case plot::Operands::none:
                // Code 7 ends one plot and leaves the output open; code 9 ends the file and closes
                // the output, even when this plot was skipped.
                if (code == 7) {
                    hp_.HPPEN(-1);
                    if (!skip) hp_.end_plot();
                    return PlotEnd::next_plot;
                }
                if (code == 9) {
                    if (!skip) {
                        hp_.HPMOVE(0.0f, 0.0f, kPenUp);
                        hp_.end_plot();
                    }
                    hp_.close();
                    return PlotEnd::end_of_file;
                }
                break;  // 10, 35-38, 40: nothing
            case plot::Operands::unknown:
                // These codes end the run without a box, while other unknown codes show two, the
                // first chosen by whether the marker file exists.
                if ((code >= 17 && code <= 20) || (code >= 24 && code <= 27) || code == 29 || code == 30)
                    return PlotEnd::end_of_run;
                plot_box(fortio::exists_any_case(kHardMarker) ? kBadCodePost : kBadCodeScreen, kInfoTitle);
                plot_box(kBadCode, kInfoTitle);
                return PlotEnd::bad_code;
        }
    }
}

}  // namespace pendraft
