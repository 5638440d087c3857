// Variogram runs for the display tests: a results file written with the
// variogram program's own line writers, and answer sets of GAMVR.ANS.
//
//   support::VarDirection d{"North", 1.2f, 0.8f, 120, 0, 0, 0};
//   d.lag(10.5f, 0.4f, 40);            // distance, value, pairs (mean 1)
//   support::write_results("VARVAL.001", {d, e});
//
//   frame::AnswerRecord a = support::variogram_answers(2);   // GAMVR.ANS record
//
// Header-only: users link the variogram engine.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "variogram/gamvr_answers.hpp"
#include "variogram/results.hpp"

namespace support {

struct VarDirection {
    std::string title;
    float mean = 1, variance = 1;
    std::int64_t N = 100;
    float ANG = 0, DIP = 0, TILT = 0;
    std::vector<variogram::LagResult> lags;

    explicit VarDirection(std::string t = "", float m = 1, float v = 1, std::int64_t n = 100, float ang = 0,
                          float dip = 0, float tilt = 0)
        : title(std::move(t)), mean(m), variance(v), N(n), ANG(ang), DIP(dip), TILT(tilt) {}

    // A lag of average distance `dist` with `value` as its moment-centre
    // (plotted) value; the semivariogram column holds the same value.
    VarDirection& lag(float dist, float value, std::int64_t pairs, double mean_value = 1.0) {
        variogram::LagResult r;
        r.VAR = {dist, 0.0f, value, value};
        r.ICUM = pairs;
        r.average = mean_value;
        lags.push_back(r);
        return *this;
    }
};

inline void write_results(const std::string& file, const std::vector<VarDirection>& dirs, const std::string& label = "AU",
                          bool samples = true) {
    constexpr int kChannel = 99;
    auto& f = fortio::channels().open_text(kChannel, file, fortio::Status::Replace);
    for (const VarDirection& d : dirs) {
        f.write_line(variogram::results_title_line(d.title, samples, label));
        f.write_line(variogram::results_mean_line(d.mean));
        f.write_line(variogram::results_variance_line(d.variance));
        f.write_line(variogram::results_count_line(d.N, static_cast<std::int32_t>(d.lags.size()), d.ANG, d.DIP, d.TILT));
        for (std::size_t k = 0; k < d.lags.size(); ++k)
            f.write_line(variogram::results_lag_line(static_cast<int>(k + 1), d.lags[k]));
    }
    fortio::channels().close(kChannel);
}

// A GAMVR.ANS record of `numdir` directions: samples, value label 1,
// lag width `lag` and 5 lags in every slot, open windows, tilts.
inline frame::AnswerRecord variogram_answers(int numdir, float lag = 10.0f) {
    frame::AnswerRecord r(variogram::gamvr_answers());
    r.set_pointer(1);
    r.set_text("ANSNAME", "Variogram run");
    r.set_int("IDTYPE", 1);
    r.set_int("NUMDIR", numdir);
    for (int i = 1; i <= 32; ++i) {
        r.set_real("CLASS", lag, i);
        r.set_int("KLAG", 5, i);
        r.set_real("XWIN", 90.0f, i);
        r.set_real("ZWIN", 90.0f, i);
        r.set_text("VTITL", "Direction " + std::to_string(i), i);
    }
    r.set_int("TILTTYPE", 1);
    r.set_int("IVALAB", 1);
    return r;
}

// The two-direction run of the display tests: along strike (bearing 30,
// six lags, one without pairs) and down dip (bearing 5, dip 30, tilt 15,
// five lags of width 15).
inline frame::AnswerRecord two_direction_answers() {
    frame::AnswerRecord r = variogram_answers(2);
    r.set_real("ANG", 30, 1);
    r.set_real("ANG", 5, 2);
    r.set_real("DIP", 30, 2);
    r.set_real("TILT", 15, 2);
    r.set_int("KLAG", 6, 1);
    r.set_real("CLASS", 15, 2);
    r.set_text("VTITL", "Along strike", 1);
    r.set_text("VTITL", "Down dip", 2);
    return r;
}
inline std::vector<VarDirection> two_direction_results() {
    VarDirection a("Along strike", 0.82f, 0.0412f, 240, 30);
    a.lag(5.2f, 0.012f, 30).lag(10.4f, 0.021f, 52).lag(19.8f, 0.029f, 61).lag(30.1f, 0.0365f, 70).lag(0, 0, 0)
        .lag(50.3f, 0.0398f, 44);
    VarDirection b("Down dip", 0.82f, 0.0412f, 240, 5, 30, 15);
    b.lag(7.5f, 0.018f, 12).lag(15.2f, 0.027f, 20).lag(29.6f, 0.052f, 18).lag(44.0f, 0.044f, 9).lag(61.0f, 0.047f, 4);
    return {a, b};
}
// Its display answers, in the fields GAMDRW.ANS and GAMPRT.ANS share:
// along strike with its model (spherical and exponential) and variance
// line on automatic axes, down dip without model on fixed axes.
inline void two_direction_display(frame::AnswerRecord& r) {
    r.set_int("IRELAT", 0);
    r.set_int("IOPT", 3, 1);
    r.set_int("PRINTVAR", 1, 1);
    r.set_real("NUGGET", 0.008f);
    r.set_int("NVNEST", 2, 1);
    r.set_int("VXTYPE", 1, 1, 1);
    r.set_real("SILL", 0.022f, 1, 1);
    r.set_real("RANGE", 25.0f, 1, 1);
    r.set_int("VXTYPE", 3, 2, 1);
    r.set_real("SILL", 0.011f, 2, 1);
    r.set_real("RANGE", 30.0f, 2, 1);
    r.set_int("AUTOHZ", 0, 2);
    r.set_real("VSCLHZ", 7.5f, 2);
    r.set_int("AUTOVR", 0, 2);
    r.set_real("VSCLVR", 0.0075f, 2);
}

}  // namespace support
