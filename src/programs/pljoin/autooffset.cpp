// Automatic overlay offsets: corner records, kinds of map, the offsets
// along the main plot's axes and the checks that the plots belong together.
#include "programs/pljoin/autooffset.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "plot/plotread.hpp"

namespace pljoin {

namespace {

using plot::Operands;
using plot::PlotRead;

// Works out where overlay plots lie relative to the main plot from the map corners stored in the
// plot files. AUTOCHECK reads the main plot's corners and their kind from MAPTYPE, then does the
// same for each marked overlay, requires the same kind and writes the difference along the main
// plot's axes into the offset arrays. GETCORNERS finds the corners by stepping through the plot's
// commands. Plots are opened one after another on the same unit, so each must be closed before the
// next. Failures show a box and end with r.IERR at 1, which stops the work; CHECKVALUES merely
// warns.
const char kCalculating[] = "Calculating Automatic Offsets";

std::string trimmed(std::string_view s) { return std::string(fortio::rtrim(s)); }

// A warning box of the kit, after a beep: OK and Cancel, the warning icon,
// OK the default; the button pressed is not used.
void warning_box(const std::string& message, std::string_view title) {
    auto& k = platform::kit();
    k.beep_switch(true);
    k.beep();
    k.message_box(platform::Buttons::OKCancel, platform::Icon::Exclamation, platform::kOK, message, title);
}

std::string f10_1(float v) { return fortio::fmt_f(v, 10, 1); }

// Opens plot NAME on IUNIT; false, after the box, when it cannot be.
bool open_plot(int iunit, std::string_view name) {
    try {
        fortio::channels().open_text(iunit, fortio::resolve_path(name), fortio::Status::Old);
        return true;
    } catch (const fortio::FileError&) {
        platform::ERRBOX("ERROR: Main Plot file " + trimmed(name) + "\rdoes not exist.  Check your input");
        return false;
    }
}

// The first corners of plot NAME into LL and UR (zero when it has none);
// false when the plot cannot be opened.
bool read_corners(MergeRun& r, int iunit, std::string_view name, Corner3& ll, Corner3& ur) {
    if (!open_plot(iunit, name)) return false;
    // Zeroed before the scan because GETCORNERS leaves them untouched when it finds none, and
    // MAPTYPE takes all zeros as no corners.
    ll = {};
    ur = {};
    platform::kit().put_string(platform::kStatusText, kCalculating);
    GETCORNERS(ll, ur, iunit, r.IERR);
    // GETCORNERS reports its plot errors through boxes and IERR, so the unit is freed after those
    // too. The result is still true then, and callers must look at IERR and the corners.
    fortio::channels().close(iunit);
    return true;
}

void zero_corners(std::string_view name) {
    platform::ERRBOX("ERROR: Map corners for " + trimmed(name) + "\rare all zero.  Contact Strativa support.");
}

// Skips the operand records of CODE; false when one does not read.
bool skip_operands(plot::PlotReader& in, std::int32_t code, std::string& text) {
    float a = 0, b = 0;
    std::int32_t n = 0;
    const auto ok = [](PlotRead r) { return r == PlotRead::ok; };
    switch (plot::operands_of(code)) {
        case Operands::point:
            return ok(in.pair(a, b));
        case Operands::text:
            return ok(in.pair(a, b)) && ok(in.values({&a})) && ok(in.text(text));
        case Operands::symbol:
            return ok(in.pair(a, b)) && ok(in.values({&a})) && ok(in.values({&n}));
        case Operands::pen:
            return ok(in.values({&n}));
        case Operands::height:
        case Operands::level:
            return ok(in.values({&a}));
        case Operands::rectangle:
            return ok(in.pair(a, b)) && ok(in.pair(a, b));
        case Operands::polygon: {
            // A negative count is refused; zero is valid and reads no points.
            if (!ok(in.values({&n})) || n < 0) return false;
            for (std::int32_t i = 0; i < n; ++i)
                if (!ok(in.pair(a, b))) return false;
            return true;
        }
        case Operands::scale:
            return ok(in.pair(a, b));
        default:
            return true;
    }
}

// IERR is not set here. The corners stay zero, so AUTOCHECK ends the run of offsets through
// kNoCorners.
void read_error() {
    platform::ERRBOX(" PLOT FILE READ ERROR");
    platform::ERRBOX(" PLOT FILE EXISTENCE ERROR");
}

}  // namespace

// The all-zero test must come first, since such corners have equal z and would pass for a plan.
// The comparisons are exact: corners (500, 900, 0) and (500, 100, 50) share x and run down in y,
// so they are a section from the north. Corners that differ in z alone also end as angled;
// AUTOCHECK catches their zero length.
int MAPTYPE(const Corner3& ll, const Corner3& ur) {
    if (ll.x == 0 && ll.y == 0 && ll.z == 0 && ur.x == 0 && ur.y == 0 && ur.z == 0) return kNoCorners;
    if (ll.z == ur.z) return kPlan;
    if (ll.x == ur.x && ll.y > ur.y) return kNorthSouthFromNorth;
    if (ll.x == ur.x && ll.y < ur.y) return kNorthSouthFromSouth;
    if (ll.y == ur.y && ll.x < ur.x) return kEastWestFromWest;
    if (ll.y == ur.y && ll.x > ur.x) return kEastWestFromEast;
    return kAngled;
}

// The cross product over the length gives the distance to the endless line, not to the segment:
// for the line (0, 0)-(10, 0), both (3, 2) and (20, 2) are 2 away. Equal ends would divide by
// zero, so the distance to that point is used.
float line_distance(float px, float py, float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) return std::sqrt((px - x1) * (px - x1) + (py - y1) * (py - y1));
    return std::fabs(dx * (py - y1) - dy * (px - x1)) / len;
}

void CHECKVALUES(float overlay, float main, std::string_view name, std::string_view main_file,
                 std::string_view overlay_file) {
    // A difference of exactly 1.0 passes, and so does a NaN, for which the comparison is false.
    if (!(std::fabs(overlay - main) > 1.0f)) return;
    std::string msg = "Warning: ";
    msg += name;
    msg += " of Overlay Plot " + trimmed(overlay_file) + "\rdoes not match that of Main Plot " + trimmed(main_file);
    // Both labels are 14 characters long and f10_1 has a fixed width, which keeps the two values
    // in matching positions.
    msg += "\r\r Overlay Plot ";
    msg += name;
    msg += f10_1(overlay) + "\r    Main Plot ";
    msg += name;
    msg += f10_1(main);
    warning_box(msg, "PLOT File Warning");
}

// The first code 39 wins and the scan stops at code 7, so corners in a later plot of the file are
// not seen. ierr becomes 1 for a code outside 1-44; the other faults show their box and leave it
// 0.
void GETCORNERS(Corner3& ll, Corner3& ur, int iunit, int& ierr) {
    ierr = 0;
    plot::PlotReader in(fortio::channels().text(iunit));
    std::string text;
    for (;;) {
        std::int32_t code = 0;
        if (in.code(code) != PlotRead::ok) return read_error();
        if (code < 1 || code > 44) {
            platform::ERRBOX("Error in plot file.  Illegal Plot Code.  Please\rsave this file and contact Strativa support");
            ierr = 1;
            return;
        }
        switch (code) {
            case 39: {
                // Read into a local array so that a record that fails halfway leaves ll and ur
                // unchanged.
                float v[6] = {0, 0, 0, 0, 0, 0};
                if (in.values({&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}) != PlotRead::ok) return read_error();
                ll = {v[0], v[1], v[2]};
                ur = {v[3], v[4], v[5]};
                return;
            }
            case 7:
                return;
            case 9:
                platform::ERRBOX(" PLOT FILE EXISTENCE ERROR");
                return;
            default:
                // Without knowing the operands there is no telling where the next code starts, so
                // the scan cannot go on.
                if (plot::operands_of(code) == Operands::unknown) {
                    platform::ERRBOX(" PLOT FILE EXISTENCE ERROR");
                    return;
                }
                if (!skip_operands(in, code, text)) return read_error();
        }
    }
}

namespace {

// Bounded by the name table, so that a plot number from 1 to this count, less one, is a valid
// index into it.
int merged_plots(const OverlayPlots& p) { return std::min<int>(p.NUMPLOTS, static_cast<int>(p.PLOTNAME.size())); }
bool marked(const OverlayPlots& p, int j) {
    // Plot numbers are 1-based. The main plot is not marked even if its own flag is set, since the
    // others are measured against it.
    return j != p.MAINPLOT && p.AUTOOFFSET[static_cast<std::size_t>(j - 1)] == 1;
}

}  // namespace

bool offsets_asked(const OverlayPlots& p) {
    if (p.NUMPLOTS == 1) return false;
    for (int j = 1; j <= merged_plots(p); ++j)
        if (marked(p, j)) return true;
    return false;
}

void AUTOCHECK(MergeRun& r, int iunit, const OverlayPlots& p) {
    const int n = merged_plots(p);
    const auto index = [](int plot) { return static_cast<std::size_t>(plot - 1); };
    // Comes before the range check, so a main plot number out of range does not matter when no
    // overlay asks for an offset.
    if (!offsets_asked(p)) return;
    // The run refuses a main plot it does not merge before it gets here.
    if (p.MAINPLOT < 1 || p.MAINPLOT > n) throw std::invalid_argument("AUTOCHECK: main plot out of range");

    const std::string& main_name = p.PLOTNAME[index(p.MAINPLOT)];
    Corner3 mll, mur;
    if (!read_corners(r, iunit, main_name, mll, mur)) {
        r.IERR = 1;
        return;
    }
    const int t = MAPTYPE(mll, mur);
    if (t == kNoCorners) {
        zero_corners(main_name);
        r.IERR = 1;
    }
    // Also catches an illegal code met by GETCORNERS, which sets IERR itself.
    if (r.IERR == 1) return;
    const float main_xoff = p.PLOTXOFF[index(p.MAINPLOT)], main_yoff = p.PLOTYOFF[index(p.MAINPLOT)];

    for (int j = 1; j <= n; ++j) {
        if (!marked(p, j)) continue;
        const std::string& name = p.PLOTNAME[index(j)];
        Corner3 ll, ur;
        if (!read_corners(r, iunit, name, ll, ur)) {
            r.IERR = 1;
            return;
        }
        const int t2 = MAPTYPE(ll, ur);
        if (t2 == kNoCorners) {
            zero_corners(name);
            r.IERR = 1;
        }
        // The main plot has corners by now, so an overlay without them differs in kind as well and
        // shows this box after its own. Sections seen from opposite ends are different kinds too.
        // The overlay's offsets are not touched.
        if (t2 != t) {
            platform::ERRBOX("ERROR: Plot type for " + trimmed(name) +
                             "\ris not the same as that of main plot.\rCannot automatically set offset.\r\r"
                             "In order to use automatic offset, all maps\rmust be of similar type (plan, N-S "
                             "section,\rE-W section).");
            r.IERR = 1;
        } else {
            // References into the offset arrays: the results reach the caller through them
            // although p is const.
            float& xoff = p.PLOTXOFF[index(j)];
            float& yoff = p.PLOTYOFF[index(j)];
            switch (t) {
                case kPlan:
                    // Warns without stopping, and the offset is set all the same. With main and
                    // overlay lower-left x at 1000 and 1200, xoff is 200 before the main plot's
                    // own offset is added.
                    CHECKVALUES(ll.z, mll.z, "Elevation", main_name, name);
                    xoff = ll.x - mll.x;
                    yoff = ll.y - mll.y;
                    break;
                case kNorthSouthFromNorth:
                case kNorthSouthFromSouth:
                    CHECKVALUES(ll.x, mll.x, "Easting", main_name, name);
                    // The horizontal axis runs from ll to ur, so a section from the north counts
                    // falling y as positive: main 5000 and overlay 4800 give 200. Height is the
                    // vertical axis in all sections.
                    xoff = t == kNorthSouthFromNorth ? mll.y - ll.y : ll.y - mll.y;
                    yoff = ll.z - mll.z;
                    break;
                case kEastWestFromWest:
                case kEastWestFromEast:
                    CHECKVALUES(ll.y, mll.y, "Northing", main_name, name);
                    xoff = t == kEastWestFromWest ? ll.x - mll.x : mll.x - ll.x;
                    yoff = ll.z - mll.z;
                    break;
                default: {  // angled: the overlay must lie on the main section's line
                    const float t1 = line_distance(ll.x, ll.y, mll.x, mll.y, mur.x, mur.y);
                    const float t2d = line_distance(ur.x, ur.y, mll.x, mll.y, mur.x, mur.y);
                    // Both ends must lie within 1.0 of the main section's line, extended beyond
                    // its ends; how far along they lie does not matter.
                    if (t1 > 1.0f || t2d > 1.0f) {
                        warning_box("Angled plot does not pass proximity check to main plot\r" +
                                        trimmed(" T1 = " + f10_1(t1) + " T2 = " + f10_1(t2d)) +
                                        "\rThis is a fatal error.  Use manual offset, or\rcheck your plots.",
                                    "Automatic Offset Error");
                        r.IERR = 1;
                        return;
                    }
                    const float dx = mur.x - mll.x, dy = mur.y - mll.y;
                    const float length = std::sqrt(dx * dx + dy * dy);
                    // Must precede the division below, where both dx and dy would be zero.
                    if (length == 0.0f) {
                        warning_box(" Overlay coordinate error.  Left and Right Ends at same\r location.",
                                    "PLOT File Warning");
                        r.IERR = 1;
                        return;
                    }
                    // The fraction of the way along the main section, taken on the longer
                    // component to avoid dividing by a value near zero. For a main section (0,
                    // 0)-(30, 40) of length 50 and an overlay starting at (15, 20), dy is used: 20
                    // / 40 = 0.5, so xoff is 25. An overlay that starts before the main section
                    // gets a negative offset.
                    const float f = std::fabs(dx) > std::fabs(dy) ? (ll.x - mll.x) / dx : (ll.y - mll.y) / dy;
                    xoff = f * length;
                    yoff = ll.z - mll.z;
                }
            }
            // The differences are relative to the main plot, so its own offset is added to keep
            // the overlay in register with it.
            xoff += main_xoff;
            yoff += main_yoff;
        }
        // Overlays handled before a failure keep the offsets already written.
        if (r.IERR == 1) return;
    }
}

}  // namespace pljoin
