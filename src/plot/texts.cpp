// Plot texts, symbols, number labels and colour classes.
#include <cmath>
#include <string>

#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/numtext.hpp"
#include "plot/plot.hpp"

namespace plot {

namespace {

// Sine and cosine of a plot angle in degrees; exact on the four axes so
// that texts at 0, 90, 180 and 270 give boxes on whole coordinates.
void sincos_deg(float ang, float& s, float& c) {
    float r = std::fmod(ang, 360.0f);
    if (r < 0) r += 360.0f;
    if (r == 0.0f) {
        s = 0, c = 1;
    } else if (r == 90.0f) {
        s = 1, c = 0;
    } else if (r == 180.0f) {
        s = 0, c = -1;
    } else if (r == 270.0f) {
        s = -1, c = 0;
    } else {
        const float a = ang / 57.29578f;
        s = std::sin(a);
        c = std::cos(a);
    }
}

// Characters of a text command: at most nchar, the text's own length and
// 100.
int text_count(int nchar, std::string_view text) {
    // A negative nchar is caught before the conversion, which would turn it into a huge count.
    std::size_t n = nchar > 0 ? static_cast<std::size_t>(nchar) : 0;
    if (n > text.size()) n = text.size();
    if (n > 100) n = 100;
    return static_cast<int>(n);
}

template <class T>
T power10(int n) {
    T p = 1;
    for (int i = 0; i < n; ++i) p *= T(10);
    return p;
}

// V scaled by 10^NDEC lies beyond what a label holds.
template <class T>
bool too_large(T v, int ndec) {
    if (ndec >= 0) v = v * power10<T>(ndec);
    return v > T(2000000000) || v < T(-2000000000);
}

// Rounds v in place to ndec decimals, then counts places: iback before the point, a minus sign
// included, and nch in all. For -12.34 and ndec 1, v becomes -12.3, iback 3 and nch 5. An ndec of
// -1 means no decimals and no point, so nch equals iback.
template <class T>
void getchr_impl(T& v, int& nch, int& iback, int ndec) {
    const T p = power10<T>(ndec);
    if (ndec >= 0) v = v * p;
    if (v > T(2000000000) || v < T(-2000000000)) {
        std::string info = " Value = " + fixed_field(v, 15, 4) + " Iback = " + int_field(ndec, 4);
        std::string msg =
            "ERROR: Attempt to plot number too large for number\r"
            "of digits after decimal.  (Fatal error.)\r"
            "Reduce the number of digits on your numbers.\r\r" +
            info;
        // Retry preselected: an unattended run takes it and goes on.
        if (platform::kit().message_box(platform::Buttons::RetryCancel, platform::Icon::Question, platform::kRetry, msg,
                                        "Cancel Run?") == platform::kCancel)
            platform::stop_run("Cancel Run?: number too large for its label");
    }
    // Rounding has to come before the digit count: 99.97 with one decimal becomes 100.0 and needs
    // three places, not two.
    v = std::round(v);
    if (ndec >= 0) v = v / p;
    if (!std::isfinite(v)) {
        iback = 1;  // labelled as a "#" field by ascin
    } else if (v >= T(1)) {
        iback = static_cast<int>(std::log10(v)) + 1;
    } else if (v >= T(0)) {
        iback = 1;
    } else if (v > T(-1)) {
        iback = 2;
    } else {
        iback = static_cast<int>(std::log10(std::fabs(v))) + 2;
    }
    nch = ndec + iback + 1;
}

// A whole number right-justified in w characters (asterisks when too wide);
// the value is rounded half away from zero, in real arithmetic so that
// values beyond 32 bits are written as they are.
std::string whole_field(double v, int w) {
    // 330 characters hold any finite double, whose whole part has at most 309 digits, so w is
    // compared with the number's real length.
    std::string s = trim_zeros(fixed_field(v, 330, 0));
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s.size() > static_cast<std::size_t>(w)) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Writes v into the first n characters of buf and leaves the rest as it was; a shorter buf grows
// to n. A value too wide for the field fills those n characters with '#'.
template <class T>
void ascin_impl(T v, std::string& buf, int n, int ndec) {
    const int width = ndec < 0 ? (n < 1 ? 1 : n) : n;
    if (width > 64) {
        platform::ERRBOX("Too many digits requested!");
        platform::stop_run("Too many digits requested!");
    }
    if (n > 0 && buf.size() < static_cast<std::size_t>(n)) buf.resize(static_cast<std::size_t>(n), ' ');
    const int e = ndec > 0 ? ndec : 0;
    // Half a unit of the last decimal, 0.05 for ndec 1, lets count allow for rounding. For -12.3,
    // log10(12.35) is 1.09, and adding 1.99999988 gives 3 places, sign included; a field of n = 5
    // has just 5 - 1 - 1 = 3.
    const T half = T(0.5f) / power10<T>(e);
    int count;
    if (!std::isfinite(v)) {
        count = 65;  // never fits
    } else if (v > 0) {
        count = static_cast<int>(std::log10(v + half) + T(0.99999988f));
    } else if (v == 0) {
        count = 1;
    } else {
        count = static_cast<int>(std::log10(std::fabs(v - half)) + T(1.99999988f));
    }
    if (n - ndec - 1 < count) {
        for (int i = 0; i < n; ++i) buf[static_cast<std::size_t>(i)] = '#';
        return;
    }
    const std::string field = ndec < 0 ? whole_field(v, width) : fixed_field(v, width, ndec);
    for (int i = 0; i < n && i < static_cast<int>(field.size()); ++i)
        buf[static_cast<std::size_t>(i)] = field[static_cast<std::size_t>(i)];
}

}  // namespace

void GETCHR(float& v, int& nch, int& iback, int ndec) { getchr_impl(v, nch, iback, ndec); }
// Tells beforehand whether GETCHR would put up its box, leaving v alone. The limit applies to the
// scaled value, so with 3 decimals it falls to 2 million.
bool GETCHR_asks(float v, int ndec) { return too_large(v, ndec); }
void getchrdp(double& v, int& nch, int& iback, int ndec) { getchr_impl(v, nch, iback, ndec); }
void ascin(float v, std::string& buf, int n, int ndec) { ascin_impl(v, buf, n, ndec); }
void ascindp(double v, std::string& buf, int n, int ndec) { ascin_impl(v, buf, n, ndec); }

// Length of the first n characters without their trailing blanks: "AB  " gives 2. A blank text or
// an n below 1 gives 0.
int NLEAD(int n, std::string_view text) {
    int l = n < static_cast<int>(text.size()) ? n : static_cast<int>(text.size());
    while (l > 0 && text[static_cast<std::size_t>(l - 1)] == ' ') --l;
    return l > 0 ? l : 0;
}

// Shared path of several text commands: code, point, angle and text go out in that order, then the
// extents take in the anchor and, through TXTEXT, the other corners of the box. The box uses
// text_height, so the height has to be in force before the call.
void Plot::text_command(int iunit, int code, float x, float y, float ang, int nchar, std::string_view text) {
    const int n = text_count(nchar, text);
    PLTICODE(iunit, code);
    PLTXY(iunit, x, y);
    PLTREAL(iunit, ang);
    PLTTEXT(iunit, text, n);
    EXTUPD(x, y);
    TXTEXT(text_height, ang, n, x, y, CHRRAT);
}

void Plot::pltsym(int iunit, float x, float y, float ang, int nchar, std::string_view text) {
    text_command(iunit, 4, x, y, ang, nchar, text);
}

void Plot::pltrsym(int iunit, float dx, float dy, float ang, int nchar, std::string_view text) {
    text_command(iunit, 14, dx, dy, ang, nchar, text);
}

void Plot::PLTSYMB(int iunit, float x, float y, float size, std::int32_t sym) {
    PLTICODE(iunit, 5);
    PLTXY(iunit, x, y);
    PLTREAL(iunit, size);
    PLTICODE(iunit, sym);
    EXTUPD(x, y);
    TXTEXT(size, 90, 1, x, y, CHRRAT);
}

void Plot::PLTCIRC(int iunit, float x, float y, float diam) {
    PLTICODE(iunit, 43);
    PLTXY(iunit, x, y);
    PLTREAL(iunit, diam);
    PLTICODE(iunit, 1);
    EXTUPD(x, y);
    TXTEXT(diam, 90, 1, x, y, CHRRAT);
}

void Plot::PLTCLAB(int iunit, float x, float y, float ang, int nchar, std::string_view text) {
    text_command(iunit, 44, x, y, ang, nchar, text);
}

// Places a text in a box bw by bh, with rat the text height as a fraction of the box height. It is
// centred unless just says otherwise: 1 bottom, 2 top, 3 upper half, 4 lower half, 5 left, 6
// right. A blank text writes nothing.
void Plot::pltcsym(int iunit, float dx, float dy, float ang, int nchar, std::string_view text, float bw, float bh,
                   float rat, int just) {
    const int l0 = NLEAD(nchar, text);
    if (l0 == 0) return;
    float hh = bh, rr = rat;
    if (just == 3 || just == 4) {
        // Halving the height while doubling the ratio keeps the text size: bh = 2 and rat = 0.3
        // give t = 0.6 either way, with vo = 1.2 for just 3 and 0.2 for just 4.
        hh = bh / 2.0f;
        rr = 2.0f * rat;
    }
    const float t = rr * hh;
    const float s = static_cast<float>(l0) * CHRRAT * t;
    float ho = (bw - s) / 2.0f;
    float vo = (hh - t) / 2.0f;
    switch (just) {
        case 1: vo = 0; break;
        case 2: vo = hh - t; break;
        case 3: vo = (hh - t) / 2.0f + hh; break;
        case 4: break;
        case 5: ho = 0; break;
        case 6: ho = bw - s; break;
        default: break;
    }
    const double a = ang;
    if (a >= 0 && a <= 90) {
        dx += ho, dy += vo;
    } else if (a >= 90 && a <= 180) {
        dx += ho, dy -= vo;
    } else if (a >= 180 && a <= 270) {
        dx -= ho, dy -= vo;
    } else {
        dx -= ho, dy += vo;
    }
    PLTICODE(iunit, 34);
    PLTXY(iunit, dx, dy);
    PLTREAL(iunit, ang);
    PLTTEXT(iunit, text, l0 < 100 ? l0 : 100);
}

// Works on a copy, so the caller's v keeps its decimals. GETCHR comes first because its counts set
// the field: 12.34 with ndec 1 gives iback 2 and a field of 4 for "12.3".
void Plot::pltnum(int iunit, float x, float y, float ang, int ndec, float v) {
    float c = v;
    int nch = 0, iback = 0;
    GETCHR(c, nch, iback, ndec);
    label_.assign(64, ' ');
    ascin(c, label_, iback + ndec + 1, ndec);
    const int n = nch > 0 ? nch : 0;
    text_command(iunit, 4, x, y, ang, n, label_);
}

void Plot::pltnumdp(int iunit, float x, float y, float ang, int ndec, double v) {
    double c = v;
    int nch = 0, iback = 0;
    getchrdp(c, nch, iback, ndec);
    label_.assign(64, ' ');
    ascindp(c, label_, iback + ndec + 1, ndec);
    const int n = nch > 0 ? nch : 0;
    text_command(iunit, 4, x, y, ang, n, label_);
}

// Adds the three box corners besides the anchor, which the callers add themselves. At 90 degrees
// text runs along +x: h = 0.2, nchar = 10 and f = 0.5 cover 1.0 by 0.2, above the anchor.
void Plot::TXTEXT(float h, float ang, int nchar, float x, float y, float f) {
    const float l = static_cast<float>(nchar) * f * h;
    float s, c;
    sincos_deg(ang, s, c);
    const float dx = l * s, dy = l * c;    // along the text
    const float ux = h * -c, uy = h * s;   // up the characters
    EXTUPD(x + ux, y + uy);
    EXTUPD(x + dx, y + dy);
    EXTUPD(x + dx + ux, y + dy + uy);
}

// The class is the first whose threshold lies above v, so a value equal to a threshold belongs to
// the next one: ascending thresholds 10, 20, 30 put 20 in class 3. A value that no threshold
// exceeds gets kThresholds + 1.
int Plot::CLASSIDX(float v) const {
    const int s = classes.current;
    if (s < 1 || s > kClassSets) {
        platform::ERRBOX("ERROR: Colour class set " + std::to_string(s) + " does not exist (1 to 10)");
        platform::stop_run("colour class set out of range");
    }
    const auto& th = classes.thresholds[static_cast<std::size_t>(s - 1)];
    for (int k = 1; k <= kThresholds; ++k)
        if (th[static_cast<std::size_t>(k - 1)] > v) return k;
    return kThresholds + 1;
}

int Plot::COLORIDX(float v) const {
    // CLASSIDX goes first: it stops the run on a class set out of range before current serves as
    // an index here.
    const int k = CLASSIDX(v);
    return classes.pens[static_cast<std::size_t>(classes.current - 1)][static_cast<std::size_t>(k - 1)];
}

}  // namespace plot
