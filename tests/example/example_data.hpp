// Reading the example project back for checks: the drill-hole data at
// their mid-depth positions, the true block grades, and the summary
// statistics a geologist would look at (declustered mean, experimental
// variogram, correlation).
#pragma once

#include <string>
#include <vector>

#include "store/drillhole.hpp"
#include "store/project.hpp"

namespace exampletest {

struct DataPoint {
    double x = 0, y = 0, z = 0;  // grid frame
    float value = 0;
    int rock = 0;
    int hole = 0;  // 1-based position in the database
};

// The project file of the working folder.
store::Project read_project();

struct Interval {
    float from = 0, to = 0, rock = 0, value = 0;  // value of label 1
    std::vector<float> values;                    // of every label
    double x = 0, y = 0, z = 0;                   // mid-depth, grid frame
};
struct Hole {
    store::HoleHeader header;
    std::vector<store::dh::SurveyRec> surveys;
    std::vector<Interval> intervals;
};
// The composite (or sample) database of the working folder, read through
// the frame's drill-hole routines.
std::vector<Hole> read_holes(bool composites = true);
// Its intervals with a value, as data points.
std::vector<DataPoint> data_points(const std::vector<Hole>& holes);
std::vector<DataPoint> read_drillholes(bool composites = true);

struct TrueBlock {
    int col = 0, row = 0, lev = 0, rock = 0;
    double grade = 0;  // -999.99 for air
};
// TRUEGRADE.CSV of the working folder (or another such file), in file
// order (level, row, column).
std::vector<TrueBlock> read_true_grades(const std::string& file = "TRUEGRADE.CSV");

// Blocks below the surface whose centre lies within `radius` of a data
// point: the drilled volume.
std::vector<TrueBlock> drilled_blocks(const std::vector<TrueBlock>& blocks, const std::vector<DataPoint>& pts,
                                      double block_size, double radius);

// Mean of the values with cell declustering: every occupied cell of
// cell_xy x cell_xy x cell_z weighs the same, its points share the weight.
double declustered_mean(const std::vector<DataPoint>& pts, double cell_xy, double cell_z);

struct Moments {
    long n = 0;
    double mean = 0, variance = 0;
};
Moments moments(const std::vector<double>& v);
Moments moments(const std::vector<DataPoint>& pts);
double correlation(const std::vector<double>& a, const std::vector<double>& b);

// Omnidirectional experimental semivariogram: lag k (1..nlags) takes the
// pairs of separation in ((k - 0.5) lag, (k + 0.5) lag].
struct Lag {
    double distance = 0;  // mean separation of its pairs
    double gamma = 0;
    long pairs = 0;
};
std::vector<Lag> variogram(const std::vector<DataPoint>& pts, double lag, int nlags);

// One direction of a GAMVR results file (VARVAL.nnn, VARVALT.nnn): its
// title line, mean, variance, pair count and lags (mean distance, the
// semivariogram, pairs).
struct ResultBlock {
    std::string title;
    double mean = 0, variance = 0;
    long n = 0;
    int klag = 0;
    std::vector<Lag> lags;
};
std::vector<ResultBlock> read_results(const std::string& file);

}  // namespace exampletest
