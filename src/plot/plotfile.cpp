// Plot and scale files: command records, moves, pens, sizes, the running
// extent.
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "plot/numtext.hpp"
#include "plot/plot.hpp"

namespace plot {

namespace {

// A real of the plot file written at `out` (room for kNumberChars), or the
// end of the run when it is not a number: such a record could not be read
// back.
char* put_real(char* out, double v) {
    try {
        // A NaN or infinity ends the run here instead of leaving a record in the file that a
        // reader would fail on.
        return put_number(out, v);
    } catch (const NotFinite&) {
        platform::ERRBOX("ERROR: Attempt to write a value that is not a number to the plot file");
        platform::stop_run("non-finite value in a plot record");
    }
}

// Reals separated by commas, the text of one record.
template <std::size_t N>
class RealsLine {
public:
    // Writes the N values one after another into buf_, a comma before each but the first, and
    // keeps the length used, as no terminating null is written.
    explicit RealsLine(const std::array<double, N>& v) {
        char* p = buf_;
        for (std::size_t i = 0; i < N; ++i) {
            if (i != 0) *p++ = ',';
            p = put_real(p, v[i]);
        }
        len_ = static_cast<std::size_t>(p - buf_);
    }
    // The view points into this object's own buffer. The record writers build the object as a
    // temporary inside the call to line(), so it lasts until the record is written.
    std::string_view text() const { return {buf_, len_}; }

private:
    char buf_[N * (kNumberChars + 1)];
    std::size_t len_ = 0;
};

// A 4-byte real written so that a free-format reader gets it back exactly.
std::string scale_text(float v) {
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float:
    // 0.1f becomes 0.1, where the value widened to double would give 0.10000000149011612.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

void Plot::line(int iunit, std::string_view text) {
    if (capture_) {
        capture_->append(text);
        capture_->append("\r\n");
        return;
    }
    try {
        const fortio::Channels& c = fortio::channels();
        // The kept pointer is used again only for the same channel with the generation unchanged.
        // After an open or close it could point to a file that is gone, so the channel is looked
        // up afresh.
        if (!file_ || iunit != file_unit_ || c.generation() != file_generation_) {
            file_ = &fortio::channels().text(iunit);
            file_unit_ = iunit;
            file_generation_ = c.generation();
        }
        file_->write_line(text);
    } catch (const fortio::FileError& e) {
        platform::ERRBOX("ERROR writing to plot file " + e.path());
        platform::stop_run(e.what());
    }
}

void Plot::put_captured(int iunit, std::string_view text, const Extent& e) {
    try {
        // The captured text already has its CRLF line ends, and it goes straight to the channel
        // even while this plot is capturing.
        fortio::channels().text(iunit).write_lines(text);
    } catch (const fortio::FileError& err) {
        platform::ERRBOX("ERROR writing to plot file " + err.path());
        platform::stop_run(err.what());
    }
    // A capture that widened nothing still has the limits 1e30 and -1e30, which leave this extent
    // as it is.
    extent.xmin = std::fmin(e.xmin, extent.xmin);
    extent.xmax = std::fmax(e.xmax, extent.xmax);
    extent.ymin = std::fmin(e.ymin, extent.ymin);
    extent.ymax = std::fmax(e.ymax, extent.ymax);
}

void Plot::PLTOPEN(int iunit, std::string_view name) {
    try {
        fortio::channels().open_text(iunit, fortio::resolve_path(name), fortio::Status::Unknown);
    } catch (const fortio::FileError& e) {
        platform::ERRBOX("ERROR: Cannot open plot file " + fortio::native_path(name));
        platform::stop_run(e.what());
    }
    // The inverted starting limits let the first point set all four: x = 5 gives xmin = 5 and xmax
    // = 5. The rest of the plot state carries over.
    extent = Extent{};
}

void Plot::PLTICODE(int iunit, std::int32_t i) {
    char buf[16];
    line(iunit, std::string_view(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, i).ptr - buf)));
}

void Plot::PLTREAL(int iunit, float v) { line(iunit, RealsLine<1>({v}).text()); }

void Plot::PLTXY(int iunit, float x, float y) { line(iunit, RealsLine<2>({x, y}).text()); }

void Plot::PLTXYZ6(int iunit, float v1, float v2, float v3, float v4, float v5, float v6) {
    PLTXYZ6D(iunit, v1, v2, v3, v4, v5, v6);
}

void Plot::PLTXYZ6D(int iunit, double v1, double v2, double v3, double v4, double v5, double v6) {
    line(iunit, RealsLine<6>({v1, v2, v3, v4, v5, v6}).text());
}

void Plot::PLTTEXT(int iunit, std::string_view text, int nchar) {
    // The length is the least of nchar, the text's size and 100, or zero for a negative nchar. A
    // blank text still writes an empty line, so the operand lines keep their count.
    std::size_t n = nchar > 0 ? static_cast<std::size_t>(nchar) : 0;
    if (n > text.size()) n = text.size();
    if (n > 100) n = 100;
    std::string_view t = text.substr(0, n);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    line(iunit, t);
}

void Plot::STRTMAIN(int iunit, float x, float y, float z, int icode) {
    switch (icode) {
        case 1:
            corner_[0] = x;
            corner_[1] = y;
            corner_[2] = z;
            return;
        case 2:
            PLTICODE(iunit, 39);
            // Without an earlier call with ICODE 1 the first corner is still 0, 0, 0.
            PLTXYZ6(iunit, corner_[0], corner_[1], corner_[2], x, y, z);
            return;
        case 3:
            PLTICODE(iunit, 40);
            return;
        default:
            platform::ERRBOX(" ILLEGAL ICODE IN S/R STRTMAIN ");
            platform::stop_run("ILLEGAL ICODE IN S/R STRTMAIN");
    }
}

// The doubles keep digits that a float would lose: 1234567.89 would become 1234567.875. Corners do
// not widen the extent.
void Plot::PLTCORN(int iunit, double x1, double y1, double z1, double x2, double y2, double z2) {
    PLTICODE(iunit, 39);
    PLTXYZ6D(iunit, x1, y1, z1, x2, y2, z2);
}

void Plot::PLTSECOR(int iunit, float e, float a) {
    if (e == 1.0f) return;
    PLTICODE(iunit, 42);
    PLTXY(iunit, e, a);
}

void Plot::PLTLEVEL(float z, int iunit) {
    PLTICODE(iunit, 41);
    PLTREAL(iunit, z);
}

void Plot::PLTMOVE(int iunit, int icode, float x, float y) {
    PLTICODE(iunit, icode);
    PLTXY(iunit, x, y);
    EXTUPD(x, y);
}

void Plot::PLTPEN(int iunit, int ipen) {
    PLTICODE(iunit, 6);
    PLTICODE(iunit, ipen);
}

void Plot::PLTSIZE(int iunit, float h) {
    // PLTSIZEI stores inches in the same field, so the unit of text_height is that of the last
    // size call.
    text_height = h;
    PLTICODE(iunit, 8);
    PLTREAL(iunit, h);
}

void Plot::PLTSIZEI(int iunit, float h) {
    text_height = h;
    PLTICODE(iunit, 28);
    PLTREAL(iunit, h);
}

void Plot::PLTNEXT(int iunit) { PLTICODE(iunit, 7); }

void Plot::PLTEND(int iunit) { PLTICODE(iunit, 9); }

void Plot::SCLOUT(int iunit) {
    // With no point drawn, this line holds the starting limits 1e+30 -1e+30 1e+30 -1e+30.
    line(iunit, " " + scale_text(extent.xmin) + " " + scale_text(extent.xmax) + " " + scale_text(extent.ymin) +
                    " " + scale_text(extent.ymax));
    line(iunit, " " + scale_text(allowance));
}

void Plot::EXTUPD(float x, float y) {
    // fmin and fmax pass over a NaN argument, so such a coordinate leaves the limits unchanged.
    extent.xmin = std::fmin(x, extent.xmin);
    extent.xmax = std::fmax(x, extent.xmax);
    extent.ymin = std::fmin(y, extent.ymin);
    extent.ymax = std::fmax(y, extent.ymax);
}

}  // namespace plot
