/*
 * Turns the text of a plot file into pictures. The parsed scale file and the options give a
 * Geometry, the parsed palette gives pen colours, and render passes the plot's records to a
 * Renderer that keeps the pen state and draws on a Canvas. World coordinates become pixels through
 * the geometry's px and py before they reach the canvas. A command code fixes which records follow
 * it, so each must be consumed in order, even for commands that draw nothing. Reading errors come
 * back as false with a message that names the line.
 */
#include "render.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/glyphs.hpp"

namespace plt2png {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Longest picture side in pixels; a square of this size already takes 1.2 billion bytes.
constexpr int kMaxSide = 20000;

// --- drawing on an image ---

// A pixel index clamped to [lo, hi], whatever the double (even infinite).
long clamp_index(double v, long lo, long hi) {
    // Written as a negation so that NaN lands on lo. Both bounds are tested before the cast,
    // because casting a double outside the range of long is undefined.
    if (!(v >= static_cast<double>(lo))) return lo;
    if (!(v <= static_cast<double>(hi))) return hi;
    return static_cast<long>(v);
}

class Canvas {
public:
    explicit Canvas(const Geometry& g) {
        img.width = g.width;
        img.height = g.height;
        // Three bytes per pixel, row by row, starting out white.
        img.rgb.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height) * 3, 0xFF);
    }
    Image img;
    // Packed as 0xRRGGBB; it applies to whatever is drawn next.
    std::uint32_t colour = 0;

    void pixel(long x, long y) {
        // Callers rely on this check: a clipped line may still run slightly past the edges, and
        // the fallback point of fill may lie anywhere.
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                               static_cast<std::size_t>(x)) * 3;
        img.rgb[i] = static_cast<std::uint8_t>(colour >> 16);
        img.rgb[i + 1] = static_cast<std::uint8_t>(colour >> 8);
        img.rgb[i + 2] = static_cast<std::uint8_t>(colour);
    }

    // A line between pixel-space points (pixel centres on whole numbers).
    void line(double x0, double y0, double x1, double y1) {
        // Clipping comes before rounding, so the walk below is bounded by the picture's size and
        // not by the plot's coordinates.
        if (!clip(x0, y0, x1, y1)) return;
        long ax = std::lround(x0), ay = std::lround(y0);
        const long bx = std::lround(x1), by = std::lround(y1);
        const long dx = std::labs(bx - ax), dy = -std::labs(by - ay);
        const long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
        // Bresenham's error term, with dy kept negative. From (0, 0) to (4, 2) it starts at 4 - 2
        // = 2, and the loop marks (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
        long err = dx + dy;
        for (;;) {
            pixel(ax, ay);
            if (ax == bx && ay == by) break;
            // Taken once before either step, so that the x and y decisions rest on the same error
            // value.
            const long e2 = 2 * err;
            if (e2 >= dy) err += dy, ax += sx;
            if (e2 <= dx) err += dx, ay += sy;
        }
    }

    // A filled polygon in pixel space (even-odd rule over pixel centres); a
    // polygon smaller than a pixel still marks the pixel it lies in.
    void fill(const std::vector<std::pair<double, double>>& p) {
        // Two points are drawn as a line; a single point or none leaves no mark.
        if (p.size() < 3) {
            for (std::size_t i = 0; i + 1 < p.size(); ++i) line(p[i].first, p[i].second, p[i + 1].first, p[i + 1].second);
            return;
        }
        double ymin = p[0].second, ymax = ymin, cx = 0, cy = 0;
        for (const auto& q : p) {
            ymin = std::min(ymin, q.second);
            ymax = std::max(ymax, q.second);
            cx += q.first;
            cy += q.second;
        }
        // The limits are chosen so that a polygon wholly above or below the picture gives y0 > y1
        // and the loop does not run.
        const long y0 = clamp_index(std::ceil(ymin), 0, img.height);
        const long y1 = clamp_index(std::floor(ymax), -1, img.height - 1);
        bool any = false;
        std::vector<double> xs;
        for (long y = y0; y <= y1; ++y) {
            xs.clear();
            const double yc = static_cast<double>(y);
            for (std::size_t i = 0; i < p.size(); ++i) {
                const auto& a = p[i];
                const auto& b = p[(i + 1) % p.size()];
                // An edge includes its lower end and excludes its upper one, so a vertex where the
                // outline passes through a row counts once. Horizontal edges fail both tests,
                // which also keeps the division from having a zero divisor.
                if ((a.second <= yc && b.second > yc) || (b.second <= yc && a.second > yc))
                    xs.push_back(a.first + (yc - a.second) / (b.second - a.second) * (b.first - a.first));
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings pair up as entry and exit. Crossings at 2.3 and 5.7 fill pixels 3
            // to 5.
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                const long xa = clamp_index(std::ceil(xs[i]), 0, img.width);
                const long xb = clamp_index(std::floor(xs[i + 1]), -1, img.width - 1);
                for (long x = xa; x <= xb; ++x) {
                    pixel(x, y);
                    any = true;
                }
            }
        }
        // A square from 3.2 to 3.6 holds no pixel centre; the mean of its corners, 3.4, marks
        // pixel 3. Small text depends on this, since its glyph squares can be narrower than a
        // pixel.
        if (!any) {
            const double n = static_cast<double>(p.size());
            if (std::isfinite(cx) && std::isfinite(cy)) pixel(std::lround(cx / n), std::lround(cy / n));
        }
    }

private:
    // Cohen-Sutherland against a margin around the image, so that far-away
    // points do not cost a walk across them.
    bool clip(double& x0, double& y0, double& x1, double& y1) const {
        // The border lies a little outside the picture, so the ends of cut lines fall where pixel
        // drops them.
        const double lo_x = -2, lo_y = -2, hi_x = img.width + 1, hi_y = img.height + 1;
        auto code = [&](double x, double y) {
            int c = 0;
            if (x < lo_x) c |= 1;
            if (x > hi_x) c |= 2;
            if (y < lo_y) c |= 4;
            if (y > hi_y) c |= 8;
            return c;
        };
        // An infinite or NaN end would make the cut points below meaningless, so such a line is
        // not drawn.
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
        int c0 = code(x0, y0), c1 = code(x1, y1);
        for (;;) {
            if (!(c0 | c1)) return true;
            // Both ends lie beyond the same side, so no part of the line can be visible.
            if (c0 & c1) return false;
            const int c = c0 ? c0 : c1;
            double x = 0, y = 0;
            // Each pass moves one outside end to a border it lies beyond. The other end is not
            // beyond that border, so the divisor is not zero. With hi_x = 101, the line from (0,
            // 0) to (202, 100) is cut at y = 100 * 101 / 202 = 50.
            if (c & 8) {
                x = x0 + (x1 - x0) * (hi_y - y0) / (y1 - y0), y = hi_y;
            } else if (c & 4) {
                x = x0 + (x1 - x0) * (lo_y - y0) / (y1 - y0), y = lo_y;
            } else if (c & 2) {
                y = y0 + (y1 - y0) * (hi_x - x0) / (x1 - x0), x = hi_x;
            } else {
                y = y0 + (y1 - y0) * (lo_x - x0) / (x1 - x0), x = lo_x;
            }
            // Equal non-zero codes were rejected above, so this comparison identifies which end
            // was moved.
            if (c == c0) {
                x0 = x, y0 = y, c0 = code(x0, y0);
            } else {
                x1 = x, y1 = y, c1 = code(x1, y1);
            }
        }
    }
};

// --- reading records ---

class Records {
public:
    // Splits the text into lines and drops the carriage return of CR LF endings. A last line
    // without a newline is kept.
    explicit Records(const std::string& text) {
        std::string cur;
        for (char c : text) {
            if (c == '\n') {
                if (!cur.empty() && cur.back() == '\r') cur.pop_back();
                lines_.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) lines_.push_back(cur);
    }
    bool done() const { return next_ >= lines_.size(); }
    // next_ counts the lines taken, which is also the number, from 1, of the latest one. Error
    // messages use it.
    std::size_t line_number() const { return next_; }  // of the last line taken

    // Takes one line and requires exactly count values on it, separated by blanks or commas. "1.5,
    // 2" satisfies a count of 2, while a blank line has no values and fails for the counts used
    // here. The line is used up even when it is rejected.
    bool numbers(std::size_t count, std::vector<double>& out, std::string& error) {
        out.clear();
        if (done()) return fail("record missing at the end of the file", error);
        std::string s = lines_[next_++];
        for (char& c : s)
            if (c == ',') c = ' ';
        std::istringstream in(s);
        std::string tok;
        while (in >> tok) {
            char* end = nullptr;
            const double v = std::strtod(tok.c_str(), &end);
            // The whole token must be a number, so "12x" fails. strtod does accept "inf" and
            // "nan", which is why the drawing code checks for them.
            if (*end != '\0') return fail("not a number: \"" + tok + "\"", error);
            out.push_back(v);
        }
        if (out.size() != count)
            return fail("expected " + std::to_string(count) + " values, found " + std::to_string(out.size()), error);
        return true;
    }
    bool integer(long& v, std::string& error) {
        // Reading through double lets "7.0" pass as 7. NaN is refused because it does not equal
        // its own floor.
        std::vector<double> n;
        if (!numbers(1, n, error)) return false;
        // Whole numbers beyond the range of long (and infinities) are none.
        if (n[0] != std::floor(n[0]) || !(n[0] >= -9223372036854775808.0 && n[0] < 9223372036854775808.0))
            return fail("not an integer", error);
        v = static_cast<long>(n[0]);
        return true;
    }
    // The line is taken as it stands, commas and blanks included, and an empty one is a valid
    // text.
    bool text(std::string& out, std::string& error) {
        if (done()) return fail("text record missing at the end of the file", error);
        out = lines_[next_++];
        if (out.size() > 100) return fail("text record longer than 100 characters", error);
        return true;
    }
    bool fail(const std::string& what, std::string& error) const {
        error = "line " + std::to_string(next_) + ": " + what;
        return false;
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// --- the plot state of the renderer ---

struct Pen {
    double x = 0, y = 0;  // current point, world
    bool down = false;
    double height = 0;    // text height, world units
};

// Interprets the commands in file order. Current point, pen position, text height and pen number
// carry over from one plot to the next; the canvas alone is replaced. The geometry and options are
// held by reference and must outlive this object.
class Renderer {
public:
    Renderer(const Geometry& g, const Options& o) : g_(g), opt_(o), canvas_(g) { set_pen(1); }

    bool run(Records& r, std::vector<Image>& out, std::string& error) {
        std::vector<double> v;
        while (!r.done()) {
            long code = 0;
            if (!r.integer(code, error)) return false;
            // For moves and draws the tens digit says how the coordinates are meant and the unit
            // says what the pen does: 23 splits into 2 and 3.
            const int tens = static_cast<int>(code / 10), unit = static_cast<int>(code % 10);
            if (code >= 1 && code <= 33 && unit >= 1 && unit <= 3) {  // moves and draws
                if (!r.numbers(2, v, error)) return false;
                move(tens, unit, v[0], v[1]);
                continue;
            }
            switch (code) {
                case 4:
                case 14:
                case 34:
                case 44: {
                    // A text command has three more records: position, angle and characters. Codes
                    // 4 and 44 give a world position, 14 an offset from the current point, and 34
                    // an offset multiplied by the scale. The current point does not move.
                    if (!r.numbers(2, v, error)) return false;
                    const double x = v[0], y = v[1];
                    std::vector<double> a;
                    std::string t;
                    if (!r.numbers(1, a, error) || !r.text(t, error)) return false;
                    if (code == 14)
                        text(p_.x + x, p_.y + y, a[0], t);
                    else if (code == 34)
                        text(p_.x + x * g_.scale, p_.y + y * g_.scale, a[0], t);
                    else
                        text(x, y, a[0], t);
                    break;
                }
                case 5:
                case 43: {
                    if (!r.numbers(2, v, error)) return false;
                    const double x = v[0], y = v[1];
                    std::vector<double> s;
                    // Read to step past its record; the drawn symbol does not depend on it.
                    long n = 0;
                    if (!r.numbers(1, s, error) || !r.integer(n, error)) return false;
                    symbol(code == 5, x, y, s[0]);
                    break;
                }
                case 6: {
                    long pen = 0;
                    if (!r.integer(pen, error)) return false;
                    set_pen(static_cast<int>(pen));
                    break;
                }
                case 7:
                    out.push_back(std::move(canvas_.img));
                    // The move empties the pixel data but leaves width and height, so the canvas
                    // must be replaced before anything is drawn.
                    canvas_ = Canvas(g_);
                    // A new canvas starts with colour 0, so the current pen's colour has to be set
                    // again.
                    set_pen(pen_);
                    break;
                case 8:
                case 28:
                    if (!r.numbers(1, v, error)) return false;
                    // Code 28 gives the height in units of the scale: 0.1 at a scale of 100 is 10
                    // world units.
                    p_.height = code == 8 ? v[0] : v[0] * g_.scale;
                    break;
                case 9:
                    // The end record delivers the current picture, even a blank one, and whatever
                    // follows in the file is not read.
                    out.push_back(std::move(canvas_.img));
                    return true;
                // These codes have no further records and change nothing. Codes 39, 41 and 42 draw
                // nothing either, but their records must be taken, or the next read would treat
                // them as a command code.
                case 10:
                case 35:
                case 36:
                case 37:
                case 38:
                case 40:
                    break;
                case 15:
                    if (!r.numbers(2, v, error)) return false;
                    {
                        // The first corner is saved because v is reused for the opposite one,
                        // which then becomes the current point.
                        const double x1 = v[0], y1 = v[1];
                        if (!r.numbers(2, v, error)) return false;
                        canvas_.fill({{g_.px(x1), g_.py(y1)}, {g_.px(v[0]), g_.py(y1)},
                                      {g_.px(v[0]), g_.py(v[1])}, {g_.px(x1), g_.py(v[1])}});
                        p_.x = v[0], p_.y = v[1];
                    }
                    break;
                case 16: {
                    long n = 0;
                    if (!r.integer(n, error)) return false;
                    if (n < 0) return r.fail("negative vertex count", error);
                    std::vector<std::pair<double, double>> poly;
                    // Vertices are added as they are read, with no space reserved for n, so an
                    // exaggerated count ends in a missing-record error.
                    for (long i = 0; i < n; ++i) {
                        if (!r.numbers(2, v, error)) return false;
                        poly.push_back({g_.px(v[0]), g_.py(v[1])});
                    }
                    canvas_.fill(poly);
                    break;
                }
                case 39:
                    if (!r.numbers(6, v, error)) return false;
                    break;
                case 41:
                    if (!r.numbers(1, v, error)) return false;
                    break;
                case 42:
                    if (!r.numbers(2, v, error)) return false;
                    break;
                default:
                    return r.fail("unknown command code " + std::to_string(code), error);
            }
        }
        // Running out of records is an error, and the picture in progress is not added to out.
        return r.fail("the plot file has no end record (code 9)", error);
    }

private:
    void set_pen(int pen) {
        pen_ = pen;
        // The palette takes precedence; a pen it does not list gets its colour from the fixed
        // table.
        const auto it = opt_.palette.find(pen);
        canvas_.colour = it != opt_.palette.end() ? it->second : fixed_pen_colour(pen);
    }

    void move(int tens, int unit, double x, double y) {
        double tx = x, ty = y;
        // With a scale of 100 and the current point at (500, 200), the values 2, 1 give (700, 300)
        // for tens digit 3. For tens digit 2 with xmin 400 and ymin 0 they give (600, 100). Tens
        // digit 0 takes them as world coordinates.
        switch (tens) {
            case 1: tx = p_.x + x, ty = p_.y + y; break;
            case 2: tx = g_.scl.xmin + x * g_.scale, ty = g_.scl.ymin + y * g_.scale; break;
            case 3: tx = p_.x + x * g_.scale, ty = p_.y + y * g_.scale; break;
            default: break;
        }
        // Unit 1 lowers the pen, 3 raises it and 2 leaves it. This comes before the drawing, so a
        // unit 1 command draws its own segment and a unit 3 command does not.
        if (unit == 1) p_.down = true;
        if (unit == 3) p_.down = false;
        if (p_.down) canvas_.line(g_.px(p_.x), g_.py(p_.y), g_.px(tx), g_.py(ty));
        p_.x = tx, p_.y = ty;
    }

    // Characters 6/7 of the height wide, each a 5 x 7 glyph of squares of
    // a seventh of the height.
    void text(double x, double y, double ang, const std::string& t) {
        const double a = ang * kDegToRad;
        // Angles run clockwise from the positive y axis: 90 degrees gives dx = 1 and dy = 0, so
        // the text runs along x with its characters upright along y.
        const double dx = std::sin(a), dy = std::cos(a);  // writing direction
        const double ux = -dy, uy = dx;                   // up the characters
        const double q = p_.height / 7.0;
        // The height starts at 0, so text ahead of any height command is not drawn.
        if (!(q > 0)) return;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const auto& rows = platform::glyph(t[i]);
            const double cell = 6.0 * q * static_cast<double>(i);
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c) {
                    // Bit 0x10 is the leftmost of the five columns.
                    if (!(rows[static_cast<std::size_t>(r)] & (0x10 >> c))) continue;
                    const double a0 = cell + c * q, a1 = a0 + q;
                    // Glyph row 0 is the top one. At height 7, where q is 1, it covers 6 to 7
                    // above the baseline, and the second character starts 6 along it.
                    const double b0 = (6 - r) * q, b1 = b0 + q;
                    auto pt = [&](double s, double u) {
                        return std::pair<double, double>{g_.px(x + s * dx + u * ux), g_.py(y + s * dy + u * uy)};
                    };
                    canvas_.fill({pt(a0, b0), pt(a1, b0), pt(a1, b1), pt(a0, b1)});
                }
        }
    }

    void symbol(bool plus, double x, double y, double size) {
        // The size is the full width: 4 around x = 10 reaches from 8 to 12, for the cross as well
        // as for the square outline.
        const double h = size / 2;
        if (plus) {
            canvas_.line(g_.px(x - h), g_.py(y), g_.px(x + h), g_.py(y));
            canvas_.line(g_.px(x), g_.py(y - h), g_.px(x), g_.py(y + h));
        } else {
            canvas_.line(g_.px(x - h), g_.py(y - h), g_.px(x + h), g_.py(y - h));
            canvas_.line(g_.px(x + h), g_.py(y - h), g_.px(x + h), g_.py(y + h));
            canvas_.line(g_.px(x + h), g_.py(y + h), g_.px(x - h), g_.py(y + h));
            canvas_.line(g_.px(x - h), g_.py(y + h), g_.px(x - h), g_.py(y - h));
        }
    }

    const Geometry& g_;
    const Options& opt_;
    Canvas canvas_;
    Pen p_;
    int pen_ = 1;
};

}  // namespace

std::uint32_t fixed_pen_colour(int pen) {
    static constexpr std::uint32_t kTable[16] = {
        0x000000, 0x000000, 0xD00000, 0x00A000, 0x0000D0, 0xB0A000, 0xC000C0, 0x00A0B0,
        0x808080, 0x800000, 0x006000, 0x000080, 0xFF8000, 0x8000FF, 0x008080, 0x804000,
    };
    // The remainder of a negative number is negative in C++, so 16 is added before the second one:
    // pen -1 gives 15 and pen 17 gives 1.
    const int i = ((pen % 16) + 16) % 16;
    return kTable[i];
}

Geometry geometry(const ScaleFile& scl_in, const Options& opt) {
    Geometry g;
    g.scl = scl_in;
    // The negated tests also catch NaN, so reversed or undefined extents fall back to a unit
    // square.
    if (!(g.scl.xmin <= g.scl.xmax) || !(g.scl.ymin <= g.scl.ymax)) {
        g.scl.xmin = 0, g.scl.xmax = 1, g.scl.ymin = 0, g.scl.ymax = 1;
    }
    const double wx = g.scl.xmax - g.scl.xmin, wy = g.scl.ymax - g.scl.ymin;
    // Without a requested scale, the longer side becomes 8 units: extents of 800 by 400 give 100.
    g.scale = opt.scale > 0 ? opt.scale : std::max(wx, wy) / 8.0;
    // Extents of a single point give a scale of 0, which would be divided by below.
    if (!(g.scale > 0) || !std::isfinite(g.scale)) g.scale = 1;
    g.dpi = opt.dpi > 0 ? opt.dpi : 50;
    g.pad = opt.pad >= 0 ? opt.pad : 0;
    const double allow = std::isfinite(g.scl.allowance) && g.scl.allowance > 0 ? g.scl.allowance : 0;
    // The last 1 is there because pixel centres lie on whole numbers, so 400 steps need 401
    // pixels. Extents of 800 by 400 at scale 100 and 50 dpi, without padding or allowance, give
    // 401 by 201. The allowance is in scaled units and widens the picture only.
    const double w = std::ceil((wx / g.scale + allow) * g.dpi) + 2 * g.pad + 1;
    const double h = std::ceil(wy / g.scale * g.dpi) + 2 * g.pad + 1;
    // The limit is applied while the value is still a double, so the cast stays in range. An
    // oversized plot is cut off at the limit, not shrunk.
    g.width = static_cast<int>(std::min<double>(w, kMaxSide));
    g.height = static_cast<int>(std::min<double>(h, kMaxSide));
    return g;
}

bool parse_scale(const std::string& text, ScaleFile& out, std::string& error) {
    std::istringstream in(text);
    std::string l1, l2;
    std::getline(in, l1);
    std::getline(in, l2);
    auto nums = [](std::string s) {
        for (char& c : s)
            if (c == ',' || c == '\r') c = ' ';
        std::istringstream ls(s);
        std::vector<double> v;
        std::string tok;
        while (ls >> tok) {
            char* end = nullptr;
            const double d = std::strtod(tok.c_str(), &end);
            // One bad token empties the whole list, which the count check below then reports.
            if (*end != '\0') return std::vector<double>{};
            v.push_back(d);
        }
        return v;
    };
    // A merged plot's scale file holds the extents alone: no allowance.
    const auto a = nums(l1), b = l2.find_first_not_of(" \r") == std::string::npos ? std::vector<double>{0.0} : nums(l2);
    if (a.size() != 4 || b.size() != 1) {
        error = "scale file: expected four numbers on line 1 and one or none on line 2";
        return false;
    }
    // The order in the file is both x limits and then both y limits. out is left untouched when
    // parsing fails.
    out.xmin = a[0], out.xmax = a[1], out.ymin = a[2], out.ymax = a[3], out.allowance = b[0];
    return true;
}

std::map<int, std::uint32_t> parse_palette(const std::string& text) {
    std::map<int, std::uint32_t> pal;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);  // title
    auto field = [](const std::string& l, std::size_t from, std::size_t len) {
        // A line that ends early gives 0 for its missing fields.
        if (from >= l.size()) return 0L;
        return std::strtol(l.substr(from, len).c_str(), nullptr, 10);
    };
    // At most 101 entries are read, enough for the indexes 0 to 100; a negative index ends the
    // list sooner.
    for (int n = 0; n < 101 && std::getline(in, line); ++n) {
        const long idx = field(line, 0, 6);
        if (idx < 0) break;
        auto c = [](long v) { return static_cast<std::uint32_t>(std::clamp(v, 0L, 255L)); };
        // Indexes above 100 share entry 100, where the last one read wins. Columns are fixed, 6
        // characters for the index and 5 for each colour part; an index of 3 with 255, 128 and 0
        // stores 0xFF8000 for pen 3.
        pal[static_cast<int>(std::min(idx, 100L))] =
            (c(field(line, 6, 5)) << 16) | (c(field(line, 11, 5)) << 8) | c(field(line, 16, 5));
    }
    return pal;
}

bool render(const std::string& plt, const Geometry& g, const Options& opt, std::vector<Image>& out,
            std::string& error) {
    // Pictures from an earlier call are dropped. After a failure, out may still hold the plots
    // completed before the error.
    out.clear();
    Records r(plt);
    Renderer rd(g, opt);
    return rd.run(r, out, error);
}

}  // namespace plt2png
