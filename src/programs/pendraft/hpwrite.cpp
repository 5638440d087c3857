/*
 * Writes HP-GL/2 text for plots whose positions arrive in inches. HPINIT sets the channel and has
 * to run before the other writers; end_plot finishes a page but leaves the file open, so a
 * following HPINIT on the same file appends to it. Drawing text is built in the shared buffer
 * line_, the file is fetched through out(), and memory_ holds the last pen state so that HPMOVE
 * can leave out repeated PU and PD lines.
 */
#include "programs/pendraft/hpwrite.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"

namespace pendraft {

namespace {

constexpr char kEtx = '\x03';
constexpr float kUnitsPerInch = 1016.0f;

// The integer part of v, held to the 8-byte range.
std::int64_t truncated(float v) {
    // NaN fails both comparisons below and its cast to an integer is undefined, so it becomes 0
    // first. The limit lies under 2^63, about 9.22e18, which keeps the final cast in range.
    if (std::isnan(v)) return 0;
    constexpr float kLimit = 9.0e18f;
    if (v >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (v <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Inches to plotter units.
std::int64_t units(float inches) { return truncated(inches * kUnitsPerInch); }

// Two numbers of a pair: each in its columns, one blank between.
void append_units(std::string& line, std::int64_t x, std::int64_t y) {
    append_int(line, x, 6);
    line += ' ';
    append_int(line, y, 6);
}

void append_reals(std::string& line, float a, float b) {
    append_fixed(line, a, 9, 4);
    line += ' ';
    append_fixed(line, b, 9, 4);
}

}  // namespace

fortio::TextFile& HpWriter::out() {
    fortio::Channels& ch = fortio::channels();
    if (!out_ || generation_ != ch.generation()) {
        out_ = &ch.text(channel_);
        generation_ = ch.generation();
    }
    return *out_;
}

bool HpWriter::is_open() const { return channel_ != 0 && fortio::channels().is_open(channel_); }

void HpWriter::HPINIT(int channel, std::string_view output, int rotation, float length, float width,
                      std::string_view palette) {
    const std::string path = fortio::resolve_path(output);
    const std::optional<int> held = fortio::channels().find(path);
    channel_ = channel;
    out_ = nullptr;
    if (held != channel) fortio::channels().open_text(channel, path, fortio::Status::Replace);
    fortio::TextFile& f = out();
    f.write_line("\x1b" "E");
    f.write_line("\x1b%-1B");
    f.write_line(" IN");
    f.write_line("BP5,1");
    const std::int64_t lt = truncated(length), kt = truncated(width);
    // A page shorter than it is wide gets a turn command. A rotated plot also swaps the PS numbers
    // below: 20321 by 10170 goes out as 10170 20321, with no RO line because it is longer than
    // wide.
    if (lt < kt) f.write_line(rotation == kRotated ? " RO270" : " RO 90");
    std::string& line = line_;
    line = " PS ";
    if (rotation == kRotated)
        append_units(line, kt, lt);
    else
        append_units(line, lt, kt);
    f.write_line(line);
    write_palette(palette, channel + 1, pens_, f);
}

void HpWriter::HPMOVE(float x, float y, int state) {
    fortio::TextFile& f = out();
    if (state == kEndOfPlot) {
        f.write_line("PU");
        pen_lifted();
        f.write_line("PA     0      0");
        f.write_line("SP0");
        return;
    }
    if (state == kPenDown && memory_ != kPenDown) f.write_line("PD");
    if (state == kPenUp && memory_ != kPenUp) f.write_line("PU");
    memory_ = state;
    std::string& line = line_;
    line = "PA";
    append_units(line, units(x), units(y));
    HPPUT(line);
}

void HpWriter::HPPU() {
    out().write_line("PU");
    pen_lifted();
}

void HpWriter::HPLABEL(float h, std::string_view text, float a, int count) {
    // SI takes centimetres: a height of 0.1 inch gives hc 0.254 and a character width wc of about
    // 0.145.
    const float hc = 2.54f * h;
    const float wc = hc * 6.0f / 7.0f / 1.5f;
    std::string& line = line_;
    line = "SI";
    append_reals(line, wc, hc);
    if (count < 0) {
        line += ";LO5;DI";
        append_reals(line, 1.0f, 0.0f);
        HPPUT(line);
        HPPUT("LB+\x03");
        return;
    }
    if (a > 359.9f && a < 360.1f) a = 0.0f;
    if (a < 0.0f) a += 360.0f;
    if (a > 360.0f) a -= 360.0f;
    float run = 0.0f, rise = 0.0f;
    if (a == 0.0f) {
        run = 1.0f;
    } else if (a == 90.0f) {
        rise = 1.0f;
    } else if (a == 180.0f) {
        run = -1.0f;
    } else if (a == 270.0f) {
        rise = -1.0f;
    } else {
        rise = a > 0.0f && a < 180.0f ? 5.0f : -5.0f;
        // DI takes a direction as run and rise. The fixed rise of 5 or -5 picks the upper or lower
        // half and the tangent gives the run: 135 degrees becomes -5, 5. Near-horizontal angles
        // hit the clamp: 1 degree gives about 286, cut to 127.9. The exact quarter turns are
        // handled above, without the tangent.
        run = rise / std::tan(a * 3.141593f / 180.0f);
        run = std::clamp(run, -127.9f, 127.9f);
        // Held off zero so that four decimals still print a nonzero run with its sign.
        if (run >= 0.0f && run < 0.0001f) run = 0.0001f;
        if (run < 0.0f && run > -0.0001f) run = -0.0001f;
    }
    line += ";LO1;DI";
    append_reals(line, run, rise);
    HPPUT(line);
    line = "LB";
    line.append(text.substr(0, static_cast<std::size_t>(count)));
    line += kEtx;
    HPPUT(line);
}

void HpWriter::HPRECT(float x1, float y1, float x2, float y2) {
    fortio::TextFile& f = out();
    std::string& line = line_;
    line = "PU;PA";
    append_units(line, units(x1), units(y1));
    f.write_line(line);
    pen_lifted();
    line = "RA";
    append_units(line, units(x2), units(y2));
    f.write_line(line);
}

void HpWriter::HPPOLY(float x, float y, int mode) {
    fortio::TextFile& f = out();
    std::string& line = line_;
    if (mode == kPolyFirst) {
        line = "PU;PA";
        append_units(line, units(x), units(y));
        f.write_line(line);
        pen_lifted();
        f.write_line("PM0");
    } else if (mode == kPolyNext) {
        line = "PD";
        append_units(line, units(x), units(y));
        f.write_line(line);
    } else if (mode == kPolyClose) {
        f.write_line("PM2FP");
    }
}

void HpWriter::HPPUT(std::string_view line) {
    const std::size_t end = line.find_last_not_of(std::string_view(" \0", 2));
    line = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
    std::string& put = put_;
    put.clear();
    // Blanks inside a label are part of its text, so label lines skip the squeezing below. The
    // trim above stops at the terminator, which is not a blank, so trailing blanks of the text
    // survive too.
    if (line.starts_with("LB")) {
        put.assign(line);
        put.back() = kEtx;
    } else {
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i] != ' ' || i == 0 || line[i - 1] != ' ') put += line[i];
    }
    out().write_line(put);
}

void HpWriter::end_plot() {
    HPMOVE(0.0f, 0.0f, kEndOfPlot);
    out().write_line(" PG;");
}

void HpWriter::close() {
    out_ = nullptr;
    if (channel_ != 0) fortio::channels().close(channel_);
}

}  // namespace pendraft
