/*
 * Turns one block's item values into one line of text, delimited or in fixed columns. VALOUT and
 * both layouts take their text from value_text, which checks the decimals and formats into 16
 * characters. WRITEME_TX collects the line in line_ and writes it at the end, so a width error
 * leaves no partial line in the export.
 */
#include "programs/txdump/line_writer.hpp"

#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"

namespace txdump {

namespace {

constexpr std::size_t kField = 16;
// The missing value as stored, widened.
constexpr double kMissing8 = static_cast<double>(store::kMissing);

// The text of VALOUT without its padding, formatted in `buf`.
std::string_view value_text(double value, std::int32_t ndig, std::string& buf) {
    if (!valid_decimals(ndig)) {
        platform::ERRBOX("Strativa FATAL ERROR:  Bad Ndec value in Function VALOUT");
        platform::stop_now(1, "bad number of decimals");
    }
    buf.clear();
    fortio::append_f(buf, value, static_cast<int>(kField), ndig < 0 ? 0 : ndig);
    // Decimals of -1 are formatted as 0 decimals and then lose the point: 7.0 gives "7." and then
    // "7". A field filled with asterisks does not end in a point and stays as it is.
    if (ndig < 0 && buf.size() == kField && buf.back() == '.') buf.back() = ' ';
    // The view points into buf, so it holds only until buf is next changed.
    return fortio::trim(buf);
}

}  // namespace

std::string VALOUT(double value, std::int32_t ndig) {
    std::string buf;
    return fortio::pad(value_text(value, ndig, buf), kField);
}

int LineWriter::WRITEME_TX(const LineItems& it, std::int32_t IDELIM, fortio::TextFile& out, fortio::TextFile& report) {
    line_.clear();
    const auto n = static_cast<std::size_t>(it.NITEMS);
    if (IDELIM == Fixed) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view text = value_text(it.GVAL[i], it.NDIG[i], field_);
            const auto width = static_cast<std::size_t>(std::max(it.COLWIDTH[i], 0));
            if (text.size() > width) {
                platform::ERRBOX(" Column Width for column " + fortio::fmt_i(static_cast<std::int64_t>(i) + 1, 2) +
                                 " not wide enough for value " + std::string(text));
                report.write_line(" FATAL ERROR: Bad column width for fixed format");
                report.write_line("");
                return 1;
            }
            line_.append(width - text.size(), ' ');
            line_ += text;
        }
        out.write_line(fortio::rtrim(line_));
        return 0;
    }
    // The space layout builds with "!" so that no separator is a trailing
    // blank, and turns them into blanks at the end.
    const char sep = IDELIM == Comma ? ',' : IDELIM == Tab ? '\t' : '!';
    for (std::size_t i = 0; i < n; ++i) {
        // The exact comparison works because a stored missing float widens to this same double.
        const bool empty = it.BLANKMISS[i] == 1 && it.GVAL[i] == kMissing8;
        if (!empty) line_ += value_text(it.GVAL[i], it.NDIG[i], field_);
        // A single item still gets its separator: 7.0 with 0 decimals in the comma layout gives
        // "7.,".
        if (i == 0 || i + 1 < n) line_ += sep;
    }
    if (sep == '!')
        for (char& c : line_)
            if (c == '!') c = ' ';
    out.write_line(fortio::rtrim(line_));
    return 0;
}

}  // namespace txdump
