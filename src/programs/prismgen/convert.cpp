// The plot commands turned into rectangles.
#include <cmath>
#include <string>

#include "fortio/path.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/prismgen/prismgen.hpp"

namespace prismgen {

// The first point becomes the plot's origin in world coordinates. Equal elevations mean a plan;
// otherwise it is a section, and the second point gives its direction. From (100, 200, 0) to (130,
// 240, 50) the plan length is 50 and the unit vector (0.6, 0.8).
void Converter::corner(double x1, double y1, double z1, double x2, double y2, double z2) {
    x1_ = x1;
    y1_ = y1;
    z1_ = z1;
    if (z2 == z1) {
        // The direction keeps its former value here, which does no harm because PLT2XYZ uses it
        // for sections alone.
        plan_ = true;
        return;
    }
    plan_ = false;
    const float X2 = static_cast<float>(x2), Y2 = static_cast<float>(y2);
    const double dx = X2 - x1, dy = Y2 - y1;
    const float L = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    if (L > 0.0f) {
        ux_ = dx / L;
        uy_ = dy / L;
    } else {
        // The two points lie above each other, so there is no direction to divide out; with zeros,
        // every px of the section falls on the origin.
        ux_ = uy_ = 0;
    }
}

void Converter::PLT2XYZ(double px, double py, double& X, double& Y, double& Z) const {
    // In a section px runs along the trace and py is height above z1_. With origin (100, 200, 0)
    // and direction (0.6, 0.8), the plot point (10, 5) is (106, 208, 5) in world coordinates,
    // which WLD2LOC then converts in place using the project origin and rotation.
    if (!plan_) {
        X = x1_ + ux_ * px;
        Y = y1_ + uy_ * px;
        Z = z1_ + py;
        geom::WLD2LOC(o_.E0, o_.N0, o_.Z0, o_.ROT, X, Y, Z);
    } else if (o_.ROT == 0.0f) {
        X = x1_ - o_.E0 + px;
        Y = y1_ - o_.N0 + py;
        Z = z1_;
    } else {
        X = x1_ + px;
        Y = y1_ + py;
        Z = z1_;
    }
}

// Two opposite plot corners become four corners in space, in the order (x1, y2), (x1, y1), (x2,
// y1), (x2, y2): (0, 0) and (4, 3) give (0, 3), (0, 0), (4, 0), (4, 3). In a section the second
// plot coordinate becomes Z, in a plan Y, hence the two forms. The pen is the one read last.
store::Rect3D Converter::rectangle(double px1, double py1, double px2, double py2) const {
    double ax, ay, az, bx, by, bz;
    PLT2XYZ(px1, py1, ax, ay, az);
    PLT2XYZ(px2, py2, bx, by, bz);
    auto f = [](double v) { return static_cast<float>(v); };
    store::Rect3D r;
    if (!plan_)
        r.corner = {{{f(ax), f(ay), f(bz)}, {f(ax), f(ay), f(az)}, {f(bx), f(by), f(az)}, {f(bx), f(by), f(bz)}}};
    else
        r.corner = {{{f(ax), f(by), f(az)}, {f(ax), f(ay), f(az)}, {f(bx), f(ay), f(az)}, {f(bx), f(by), f(az)}}};
    r.pen = NPEN;
    return r;
}

namespace {

using plot::PlotRead;

void info(const std::string& text, const std::string& title) {
    platform::kit().message_box(platform::Buttons::OK, platform::Icon::Information, platform::kOK, text, title);
}

// A value the conversion has no rule of its own for.
[[noreturn]] void unreadable(std::string_view what, std::int32_t code, const plot::PlotReader& in, PlotRead r) {
    platform::stop_with_error("ERROR: " + std::string(r == PlotRead::end_of_file ? "End of plot file" : "Unreadable") +
                              " at the " + std::string(what) + " of plot code " + std::to_string(code) +
                              " (line " + std::to_string(in.line_number()) + ")");
}

// One pass over the plot. Rectangles are the only commands written; corner, level and pen commands
// change the Converter for the rectangles after them. The operands of the other commands are read
// just to bring the reader to the next code, so a wrong operand count here would misread
// everything behind it.
class Conversion {
public:
    Conversion(plot::PlotReader& in, store::RectFileWriter& out, Converter& c) : in_(in), out_(out), c_(c) {}

    PlotEnd run() {
        for (;;) {
            std::int32_t code = 0;
            // A code that cannot be read, including at the end of the file, ends the conversion
            // without a message.
            if (in_.code(code) != PlotRead::ok) return PlotEnd::end_of_plot;
            switch (plot::operands_of(code)) {
                case plot::Operands::none:
                    if (code == 9) return PlotEnd::code9;
                    break;
                case plot::Operands::point: pair_of(code); break;
                case plot::Operands::text:
                    pair_of(code);
                    if (!value(real_) || !text()) return PlotEnd::end_of_plot;
                    break;
                case plot::Operands::symbol:
                    pair_of(code);
                    if (!value(real_)) return PlotEnd::end_of_plot;
                    // Failures are not all treated alike. A missing symbol number, point count,
                    // corner or level stops the program with the line number, a bad pair stops it
                    // after a message box, and a bad pen, height, text or scale ends the plot
                    // quietly.
                    if (PlotRead r = in_.values({&int_}); r != PlotRead::ok) unreadable("symbol number", code, in_, r);
                    break;
                case plot::Operands::pen:
                    // Read straight into the Converter, so it holds for the rectangles that follow
                    // until the next pen command.
                    if (!value(c_.NPEN)) return PlotEnd::end_of_plot;
                    break;
                case plot::Operands::height:
                    if (!value(real_)) return PlotEnd::end_of_plot;
                    break;
                case plot::Operands::rectangle: {
                    double x1, y1, x2, y2;
                    world(x1, y1);
                    world(x2, y2);
                    out_.write(c_.rectangle(x1, y1, x2, y2));
                    break;
                }
                case plot::Operands::polygon: {
                    std::int32_t n = 0;
                    if (PlotRead r = in_.values({&n}); r != PlotRead::ok) unreadable("point count", code, in_, r);
                    double x, y;
                    // Reads at least one pair, even when the count is 0 or negative; a count of 3
                    // reads three.
                    for (std::int32_t i = 0; i < n || i == 0; ++i) world(x, y);
                    break;
                }
                case plot::Operands::corner: {
                    double v[6];
                    if (PlotRead r = in_.values({&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}); r != PlotRead::ok)
                        unreadable("corner values", code, in_, r);
                    c_.corner(v[0], v[1], v[2], v[3], v[4], v[5]);
                    break;
                }
                case plot::Operands::level: {
                    double z;
                    if (PlotRead r = in_.values({&z}); r != PlotRead::ok) unreadable("level", code, in_, r);
                    c_.level(z);
                    break;
                }
                case plot::Operands::scale: {
                    float a, ZSTART;
                    if (in_.values({&a, &ZSTART}) != PlotRead::ok) return PlotEnd::end_of_plot;
                    // This is only a warning: the conversion goes on and neither value is applied
                    // to the rectangles.
                    if (ZSTART != 1.0f) platform::ERRBOX("WARNING: Exagerrated vertical scale not valid in 3D plot!");
                    break;
                }
                case plot::Operands::unknown:
                    // Codes within 1..44 that have no operand rule end the plot normally; a code
                    // outside that range stops the program.
                    if (code >= 1 && code <= 44) return PlotEnd::end_of_plot;  // codes no program writes
                    bad_code();
            }
        }
    }

private:
    template <class T>
    bool value(T& v) {
        return in_.values({&v}) == PlotRead::ok;
    }
    bool text() { return in_.text(line_) == PlotRead::ok; }

    // The pair of a point or text command: world positions as 8-byte
    // reals (READWXY), the others as 4-byte ones.
    void pair_of(std::int32_t code) {
        double x, y;
        float a, b;
        if (code <= 5 || code >= 43)
            world(x, y);
        else
            checked(in_.pair(a, b));
    }
    void world(double& x, double& y) { checked(in_.pair(x, y)); }
    void checked(PlotRead r) {
        if (r == PlotRead::ok) return;
        // The end of the file inside a pair counts as an error too, unlike the end of the file
        // where a code is expected.
        info(" Error in reading plot input file \"PLTDATA.DAT\".", "Strativa Error");
        platform::stop_run("unreadable pair at line " + std::to_string(in_.line_number()));
    }

    [[noreturn]] void bad_code() {
        // Whether HARD.TMP exists decides only the wording; the run stops in both cases.
        info(fortio::exists_any_case("HARD.TMP") ? " Error in plot file \"PLTDATA.DAT\" in POSTP"
                                                 : " Error in plot file \"PLTDATA.DAT\" in POSTS",
             "Plot Info");
        info(" Bad code \"ICODE\" ", "Plot Info");
        platform::stop_run("bad plot code at line " + std::to_string(in_.line_number()));
    }

    // References to the caller's objects, which must outlive the conversion.
    plot::PlotReader& in_;
    store::RectFileWriter& out_;
    Converter& c_;
    // Scratch for operands that are read and then dropped; neither this nor the two members below
    // carries a value from one command to the next.
    float real_ = 0;
    std::int32_t int_ = 0;
    std::string line_;
};

}  // namespace

// The Conversion lives for this call alone, while c keeps the last corner and pen. The writer is
// left open for the caller to close.
PlotEnd convert_plot(plot::PlotReader& in, store::RectFileWriter& out, Converter& c) {
    return Conversion(in, out, c).run();
}

}  // namespace prismgen
