// Plot files for tests, command by command as the drawing programs write
// them: a code line, then its operand lines.
//
//   support::PlotFileBuilder b;
//   b.corners(0, 0, 350, 100, 100, 350).pen(3).move(3, 0, 0).move(1, 100, 0).code(40).code(9);
//   b.write("BASE.PLT");
//   b.code(4).point(1, 2).line("90.").line("LABEL");   // any code, operands as written
#pragma once

#include <charconv>
#include <string>
#include <vector>

#include "support/text_file_builder.hpp"

namespace support {

class PlotFileBuilder {
public:
    // A number as the shortest text that reads back as the same double.
    static std::string num(double v) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    }

    // A code line alone.
    PlotFileBuilder& code(int c) { return line(std::to_string(c)); }
    // Any line as written.
    PlotFileBuilder& line(std::string text) {
        lines_.push_back(std::move(text));
        return *this;
    }
    // An "x,y" operand line.
    PlotFileBuilder& point(double x, double y) { return line(num(x) + "," + num(y)); }
    // A code with its point.
    PlotFileBuilder& move(int c, double x, double y) { return code(c).point(x, y); }
    PlotFileBuilder& pen(int p) { return code(6).line(std::to_string(p)); }
    // Code 39 and its six values.
    PlotFileBuilder& corners(double x1, double y1, double z1, double x2, double y2, double z2) {
        return code(39).line(num(x1) + "," + num(y1) + "," + num(z1) + "," + num(x2) + "," + num(y2) + "," +
                             num(z2));
    }
    // A text command (4, 14, 34, 44): point, angle, text line.
    PlotFileBuilder& text(int c, double x, double y, double angle, const std::string& t) {
        return move(c, x, y).line(num(angle)).line(t);
    }

    const std::vector<std::string>& lines() const { return lines_; }
    // CRLF line ends, as the plot writer ends them.
    void write(const std::string& path) const { write_lines(path, lines_, true); }

private:
    std::vector<std::string> lines_;
};

}  // namespace support
