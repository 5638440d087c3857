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

}  // namespace support
