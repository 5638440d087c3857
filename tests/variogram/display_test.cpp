// The fitter's reading of one direction (READVARV), the preparation it
// shares with the plot, and the project-type check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fortio/text.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"
#include "support/varval_builder.hpp"
#include "variogram/display.hpp"
#include "variogram/plot_answers.hpp"

namespace {

using support::VarDirection;
using variogram::FitterGraph;
using variogram::FitterRun;

// Drops trailing blanks, so that a padded title or caption compares equal to a plain literal, and
// copies the result into a string of its own.
std::string trim(const std::string& s) { return std::string(fortio::rtrim(s)); }

// Five directions; direction 3 has 12 lags, the first and last without pairs.
void five_directions(const std::string& file = "VARVAL.001") {
    // The variance is 0.5 x d and the lag distance 10 x k + d, so a number read from the wrong
    // direction or lag gives itself away: 23 can only be lag 2 of direction 3.
    std::vector<VarDirection> dirs;
    for (int d = 1; d <= 5; ++d) {
        VarDirection v{"Direction " + std::to_string(d), 2.0f, 0.5f * static_cast<float>(d), 90};
        const int n = d == 3 ? 12 : 4;
        for (int k = 1; k <= n; ++k) {
            const bool empty = d == 3 && (k == 1 || k == 12);
            // The values start at -0.15, -0.05 and 0.05, which covers negative ones. The last
            // argument is the lag mean: 2.0 makes a relative value a quarter of the written one,
            // and the 0.0 of lag 2 covers the mean that cannot divide.
            v.lag(10.0f * static_cast<float>(k) + static_cast<float>(d), 0.1f * static_cast<float>(k) - 0.25f,
                  empty ? 0 : 10 * k, k == 2 ? 0.0 : 2.0);
        }
        dirs.push_back(v);
    }
    support::write_results(file, dirs);
}

// The trailing indexes count from 1: the nest count is given for direction 3, and type, sill and
// range for structure 2 of direction 3. The nugget takes no index.
frame::AnswerRecord plot_answers(std::int32_t irelat) {
    frame::AnswerRecord r = variogram::new_plot_answers(1);
    r.set_int("IRELAT", irelat);
    r.set_real("NUGGET", 0.1f);
    r.set_int("NVNEST", 2, 3);
    r.set_int("VXTYPE", 3, 2, 3);
    r.set_real("SILL", 0.7f, 2, 3);
    r.set_real("RANGE", 55.0f, 2, 3);
    return r;
}

TEST(Readvarv, DirectionThreeOfFive) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    five_directions();
    FitterRun run;
    run.unit = "METERS";
    FitterGraph g;
    variogram::READVARV(3, run, plot_answers(0), g);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(trim(g.title), "Direction 3 (AU)");
    EXPECT_EQ(trim(g.xcaption), "Lag Distance (Meters)");
    EXPECT_EQ(trim(g.ycaption), "Moment Center");
    EXPECT_EQ(g.V, 1.5f);
    // Lags 1 and 12 have no pairs: ten points, the first is lag 2.
    ASSERT_EQ(g.m, 10);
    EXPECT_EQ(g.points[0].x, 23.0f);
    EXPECT_EQ(g.points[0].pairs, 20);
    EXPECT_EQ(g.points[9].x, 113.0f);
    // Every lag is read as written (the file's E15.5 values).
    EXPECT_EQ(g.points[9].y, 0.85f);
    EXPECT_EQ(g.model.NVNEST, 2);
    EXPECT_EQ(g.model.VXTYPE[1], 3);
    EXPECT_EQ(g.model.RANGE[1], 55.0f);
    EXPECT_EQ(g.model.nugget, 0.1f);
}

TEST(Readvarv, CaptionsAndValuesByKind) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    five_directions();
    // The itype 2 case reads this name, while the itype 5 cases read VARVAL.001.
    five_directions("VARVALT.001");
    struct Case {
        // A correlogram keeps its caption even with irelat 1; for kind 0 the caption follows from
        // ilog and irelat together. MILES is captioned in meters and YARDS in feet.
        std::int32_t itype, kind, ilog, irelat;
        const char* unit;
        const char* xcap;
        const char* ycap;
    } cases[] = {
        {5, 1, 0, 0, "FEET", "Lag Distance (Feet)", "Pairwise Relative Variogram"},
        {5, 2, 0, 1, "FEET", "Lag Distance (Feet)", "Correlogram"},
        {5, 0, 1, 1, "MILES", "Lag Distance (Meters)", "Relative Variogram"},
        {5, 0, 1, 0, "YARDS", "Lag Distance (Feet)", "Log Variogram"},
        {5, 0, 0, 1, "FEET", "Lag Distance (Feet)", "General Relative"},
        {2, 0, 1, 1, "FEET", "Lag Distance (Feet)", "General Relative"},  // topography: no log flag
    };
    for (const Case& c : cases) {
        FitterRun run{c.itype, c.unit, 1, c.kind, c.ilog};
        FitterGraph g;
        variogram::READVARV(1, run, plot_answers(c.irelat), g);
        EXPECT_EQ(trim(g.xcaption), c.xcap);
        EXPECT_EQ(trim(g.ycaption), c.ycap);
        ASSERT_EQ(g.m, 4);
        const float c1 = -0.15f;  // lag 1's value as written
        if (c.kind == 2) {
            EXPECT_EQ(g.points[0].y, 0.0f);  // negative correlation drawn at 0
            EXPECT_NEAR(g.points[2].y, 0.05f, 1e-7f);  // no relative division for a correlogram
        } else if (c.ilog == 1 && c.irelat == 1 && c.itype != 2) {
            // Direction 1 has variance 0.5, so the value -0.15 gives exp(0.5) - exp(0.65), about
            // -0.27. The lag mean takes no part.
            EXPECT_EQ(g.points[0].y, std::exp(0.5f) - std::exp(0.5f - c1));
        } else if (c.irelat == 1) {
            // The divisor is the square of the lag mean 2: -0.15 / 4 = -0.0375, divided in double
            // and then rounded to float for the exact comparison.
            EXPECT_EQ(g.points[0].y, static_cast<float>(static_cast<double>(c1) / 4.0));
            EXPECT_NEAR(g.points[1].y, -0.05f, 1e-7f);  // a lag mean of 0 leaves the value
        } else {
            // Reached by the pairwise relative case and by the log case with irelat 0, whose value
            // stays as written.
            EXPECT_EQ(g.points[0].y, c1);
        }
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(Readvarv, MissingFileAndTooLargeLogVariance) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    FitterRun run{11, "FEET", 7, 0, 0};
    FitterGraph g;
    // Stands for a count left by an earlier read. The failed open must reset it, yet still fill in
    // the caption and the model.
    g.m = 3;
    variogram::READVARV(1, run, plot_answers(0), g);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"Cannot Open Variogram data file VARVALK.007"});
    EXPECT_EQ(g.m, 0);
    EXPECT_EQ(trim(g.ycaption), "Moment Center");
    EXPECT_EQ(g.model.nugget, 0.1f);

    // The fitter refuses what the plot refuses: a log variance above 65.
    boxes.clear();
    support::write_results("VARVAL.001", {VarDirection{"High", 1, 65.01f, 9}.lag(5, 1, 3)});
    // irelat 1 together with ilog 1 leads to the exponential formula, which needs the variance.
    // Until IAUTOVAR is set to 0 below, that is the file's 65.01, just over the limit.
    frame::AnswerRecord a = plot_answers(1);
    variogram::READVARV(1, FitterRun{5, "FEET", 1, 0, 1}, a, g);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Log variance is too large for this program"});
    EXPECT_EQ(g.m, 0);
    // With IAUTOVAR 0 the given variance decides.
    boxes.clear();
    a.set_int("IAUTOVAR", 0);
    a.set_real("VARIANCE", 2.0f);
    variogram::READVARV(1, FitterRun{5, "FEET", 1, 0, 1}, a, g);
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_EQ(g.m, 1);
    EXPECT_EQ(g.V, 2.0f);
    EXPECT_EQ(g.points[0].y, std::exp(2.0f) - std::exp(1.0f));

    // A file that ends inside the direction.
    boxes.clear();
    support::write_results("VARVAL.001", {VarDirection{"One", 1, 1, 9}.lag(5, 1, 3)});
    // The file holds one direction, so asking for the second runs off its end. The point left in g
    // by the read before must be gone.
    variogram::READVARV(2, FitterRun{5, "FEET", 1, 0, 0}, plot_answers(0), g);
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"ERROR: Cannot read direction 2 of Variogram data file VARVAL.001"});
    EXPECT_EQ(g.m, 0);
}

TEST(Chkitype, FitterProjectTypes) {
    support::BoxRecorder boxes;
    for (int t : {2, 5, 11}) EXPECT_TRUE(variogram::CHKITYPE(variogram::kFitterName, variogram::kFitterTypes, t));
    EXPECT_TRUE(boxes.boxes().empty());
    for (int t : {8, 1, 0, 12}) EXPECT_FALSE(variogram::CHKITYPE(variogram::kFitterName, variogram::kFitterTypes, t));
    // Each refused type raises one info box, not an error, hence four equal texts.
    EXPECT_EQ(boxes.infos(), std::vector<std::string>(4, "Wrong Value of Itype for Program RURURORE"));
}

}  // namespace
