/*
 * Turns one direction's variogram results into text lines and reads such lines back. The title,
 * mean, variance, count and lag writers give their lines in the order read_results_block consumes
 * them, so a change on either side needs its match on the other. The report functions lay out lag
 * values as a table with distance bounds instead.
 */
#include "variogram/results.hpp"

#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/listread.hpp"
#include "fortio/text.hpp"

namespace variogram {

bool results_file_name(std::string_view base, std::int32_t set, std::size_t field, std::string& name) {
    const std::string number = fortio::fmt_i(set, 3, 3);
    name = fortio::pad(std::string(fortio::rtrim(base)) + "." + number, field);
    return number.find('*') == std::string::npos;
}

void read_results_block(fortio::TextFile& file, int nlag, ResultsBlock& out) {
    static const fortio::Format title("(1X,A64,6X,A6)");
    std::string line;
    if (!file.read_line(line)) throw fortio::ReadError("end of file in " + file.path(), true);
    // 6X skips the " SAMP " or " COMP " mark, so the block does not tell which it was.
    title.read(line, {&out.title, &out.label});
    fortio::list_read(file, {&out.mean});
    fortio::list_read(file, {&out.variance});
    fortio::list_read(file, {&out.N, &out.lags, &out.ANG, &out.DIP, &out.TILT});
    const int n = nlag >= 0 ? nlag : static_cast<int>(out.lags);
    // Clears lags left from an earlier block when `out` is reused.
    out.lag = LagTable{};
    for (int k = 1; k <= n; ++k) {
        // Read only to step over the column: a lag's slot follows from its line's position.
        std::int32_t number = 0;
        LagResult r;
        fortio::list_read(file, {&number, &r.VAR[0], &r.VAR[1], &r.VAR[2], &r.VAR[3], &r.ICUM, &r.average});
        // Lines past the table are still read, so the file stands at the next block's title.
        if (k <= kMaxLags) out.lag[static_cast<std::size_t>(k - 1)] = r;
    }
}

std::string results_title_line(std::string_view VTITL, bool samples, std::string_view label_name) {
    return " " + fortio::pad(VTITL, 64) + (samples ? " SAMP " : " COMP ") + fortio::pad(label_name, 6);
}

std::string results_mean_line(float mean) { return fortio::list_real(mean); }
std::string results_variance_line(float variance) { return fortio::list_real(variance); }

std::string results_count_line(std::int64_t N, std::int32_t KLAG, float ANG, float DIP, float TILT) {
    return fortio::FreeLine(fortio::FreeLine::Numbers::Listed).num(N).num(KLAG).real(ANG).real(DIP).real(TILT).str();
}

std::string results_lag_line(int k, const LagResult& r) {
    static const fortio::Format f("(I5,4E15.5,I10,E15.5)");
    return f.line({k, r.VAR[0], r.VAR[1], r.VAR[2], r.VAR[3], static_cast<long long>(r.ICUM), r.average});
}

std::string report_lag_header() {
    return std::string(16, ' ') + "LAG DISTANCE" + std::string(15, ' ') + "AVERAGE DISTANCE" + std::string(10, ' ') +
           "DRIFT" + std::string(14, ' ') + "GAMMA(H)" + std::string(9, ' ') + "MOMENT CENTER" + std::string(4, ' ') +
           "# OF PAIRS";
}

std::string report_lag_row(int k, float CLASS, const LagResult& r) {
    static const fortio::Format f("(1X,F15.5,'  -  ',5(F15.5,5X),I8)");
    // Lags are centred on (k - 1) * CLASS: with CLASS 10, row 2 spans 5 to 15, while row 1 would
    // start at -5 and is cut to 0.
    const float upper = (static_cast<float>(k) - 0.5f) * CLASS;
    float lower = upper - CLASS;
    if (lower < 0.0f) lower = 0.0f;
    return f.line({lower, upper, r.VAR[0], r.VAR[1], r.VAR[2], r.VAR[3], static_cast<long long>(r.ICUM)});
}

}  // namespace variogram
