/*
 * Loads an example project's results from disk into plain structs and computes the statistics that
 * checks compare. Drill holes come through the store's channel routines, are moved into the grid
 * frame and flattened into data points. Those points then feed the block selection, declustering,
 * moments and variogram. The project and drill-hole readers take no path and work on the current
 * folder, so a caller must change directory first. Block grades and variogram results are parsed
 * from text files named by the caller.
 */
#include "example_data.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "fortio/channels.hpp"
#include "geom/rotation.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"

namespace exampletest {

store::Project read_project() {
    store::Project p;
    store::read_project_file(store::kProjectFile, p);
    return p;
}

// Holds channels 3 and 4 from the opens to the closes at the end, so neither may be in use by the
// caller.
std::vector<Hole> read_holes(bool composites) {
    const store::Project p = read_project();
    const int type = composites ? 4 : 1;
    const int nlab = composites ? p.n_composite_labels : p.n_sample_labels;
    const int nholes = composites ? p.composite_holes : p.sample_holes;
    constexpr int kHead = 3, kData = 4;
    store::DBOPEN(kHead, type, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
    store::DBOPEN(kData, type, 2, 0, 0, static_cast<int>(store::dh::interval_recl(nlab)));
    store::DhReadState st;
    std::vector<float> values(static_cast<std::size_t>(nlab));
    std::vector<Hole> out;
    for (int i = 1; i <= nholes; ++i) {
        // The read state is shared by all holes; dropping the flag keeps one hole's survey table
        // from serving the next.
        st.survey.loaded = false;
        Hole hole;
        hole.header = store::Readhead(st, kHead);
        const store::HoleHeader& h = hole.header;
        // The loop never changes rec itself: it relies on Readlabel to move it on to the next
        // interval.
        std::int32_t rec = h.first_interval;
        for (int k = 0; k < h.n_intervals; ++k) {
            Interval iv;
            store::Readlabel(kData, nlab, iv.from, iv.to, rec, iv.rock, values);
            // Label 1 sits at index 0, so the database must have at least one label.
            iv.value = values[0];
            iv.values = values;
            // The position is taken at mid-depth: an interval from 10 to 20 is placed at depth 15
            // along the surveyed hole.
            const store::HolePoint w =
                store::READSURV(st, h.east, h.north, h.elev, h.azimuth, h.dip, (iv.from + iv.to) * 0.5f);
            iv.x = w.east;
            iv.y = w.north;
            iv.z = w.elev;
            // Converts x, y and z in place from world to grid coordinates.
            geom::WLD2LOC(p.origin_east, p.origin_north, p.origin_elev, p.rotation, iv.x, iv.y, iv.z);
            hole.intervals.push_back(iv);
        }
        // The survey arrays are filled from index 1, hence the + 1 on each subscript.
        for (int k = 0; k < st.survey.count; ++k)
            hole.surveys.push_back({st.survey.depth[static_cast<std::size_t>(k) + 1],
                                    st.survey.azimuth[static_cast<std::size_t>(k) + 1],
                                    st.survey.dip[static_cast<std::size_t>(k) + 1]});
        out.push_back(std::move(hole));
    }
    fortio::channels().close(kHead);
    fortio::channels().close(kData);
    return out;
}

std::vector<DataPoint> data_points(const std::vector<Hole>& holes) {
    std::vector<DataPoint> out;
    for (std::size_t i = 0; i < holes.size(); ++i)
        for (const auto& iv : holes[i].intervals) {
            // Missing values are marked by an exact number, which would distort every statistic if
            // it passed as a grade.
            if (iv.value == store::kMissing) continue;
            out.push_back(
                {iv.x, iv.y, iv.z, iv.value, static_cast<int>(std::lround(iv.rock)), static_cast<int>(i) + 1});
        }
    return out;
}

std::vector<DataPoint> read_drillholes(bool composites) { return data_points(read_holes(composites)); }

std::vector<TrueBlock> read_true_grades(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("no TRUEGRADE.CSV");
    std::string line;
    std::getline(in, line);  // heading
    std::vector<TrueBlock> out;
    while (std::getline(in, line)) {
        // Stripping the carriage return first lets a blank line with a CRLF ending count as empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::istringstream ss(line);
        TrueBlock b;
        // These take the separators, whose characters are not checked.
        char c1, c2, c3, c4;
        if (!(ss >> b.col >> c1 >> b.row >> c2 >> b.lev >> c3 >> b.rock >> c4 >> b.grade))
            throw std::runtime_error("bad TRUEGRADE.CSV line: " + line);
        out.push_back(b);
    }
    return out;
}

std::vector<TrueBlock> drilled_blocks(const std::vector<TrueBlock>& blocks, const std::vector<DataPoint>& pts,
                                      double block_size, double radius) {
    std::vector<TrueBlock> out;
    const double r2 = radius * radius;
    for (const auto& b : blocks) {
        if (b.rock == 0) continue;
        // Indices are 1-based and blocks are cubes: column 3 at size 20 has its centre at x = 50.
        const double x = (b.col - 0.5) * block_size, y = (b.row - 0.5) * block_size, z = (b.lev - 0.5) * block_size;
        for (const auto& d : pts)
            if ((d.x - x) * (d.x - x) + (d.y - y) * (d.y - y) + (d.z - z) * (d.z - z) <= r2) {
                out.push_back(b);
                // One point within reach is enough; going on would add the block once per point.
                break;
            }
    }
    return out;
}

// Averages the cell means: values 1 and 3 in one cell and 5 in another give (2 + 5) / 2 = 3.5,
// where the plain mean is 3. No points give 0.
double declustered_mean(const std::vector<DataPoint>& pts, double cell_xy, double cell_z) {
    std::map<std::tuple<long, long, long>, std::pair<double, long>> cells;
    for (const auto& d : pts) {
        // With 10 m cells, floor puts x = -5 in cell -1 and x = 5 in cell 0; truncation would
        // merge the two.
        auto& c = cells[{std::lround(std::floor(d.x / cell_xy)), std::lround(std::floor(d.y / cell_xy)),
                         std::lround(std::floor(d.z / cell_z))}];
        c.first += d.value;
        ++c.second;
    }
    double sum = 0;
    for (const auto& [key, c] : cells) sum += c.first / static_cast<double>(c.second);
    return cells.empty() ? 0 : sum / static_cast<double>(cells.size());
}

// Divides by n, not n - 1, so 1 and 3 give mean 2 and variance 1. An empty list returns all zeros.
Moments moments(const std::vector<double>& v) {
    Moments m;
    m.n = static_cast<long>(v.size());
    if (v.empty()) return m;
    for (double x : v) m.mean += x;
    m.mean /= static_cast<double>(m.n);
    for (double x : v) m.variance += (x - m.mean) * (x - m.mean);
    m.variance /= static_cast<double>(m.n);
    return m;
}

Moments moments(const std::vector<DataPoint>& pts) {
    std::vector<double> v;
    for (const auto& d : pts) v.push_back(d.value);
    return moments(v);
}

// Covariance and variances share the divisor n. Both lists must vary, since the variances end up
// in the denominator.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size() || a.size() < 2) throw std::invalid_argument("correlation of unequal or short lists");
    const Moments ma = moments(a), mb = moments(b);
    double cov = 0;
    for (std::size_t i = 0; i < a.size(); ++i) cov += (a[i] - ma.mean) * (b[i] - mb.mean);
    cov /= static_cast<double>(a.size());
    return cov / std::sqrt(ma.variance * mb.variance);
}

std::vector<Lag> variogram(const std::vector<DataPoint>& pts, double lag, int nlags) {
    std::vector<Lag> out(static_cast<std::size_t>(nlags));
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size(); ++j) {
            const double dx = pts[i].x - pts[j].x, dy = pts[i].y - pts[j].y, dz = pts[i].z - pts[j].z;
            const double h = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Makes the upper bound inclusive: with lag 10, h = 15 gives k = 1 and h = 15.1 gives
            // k = 2, while h = 5 gives 0 and is skipped.
            const long k = std::lround(std::ceil(h / lag - 0.5));
            if (k < 1 || k > nlags) continue;
            Lag& l = out[static_cast<std::size_t>(k - 1)];
            const double dv = pts[i].value - pts[j].value;
            l.distance += h;
            l.gamma += 0.5 * dv * dv;
            ++l.pairs;
        }
    // Turns sums into means; a lag without pairs stays at zero.
    for (auto& l : out)
        if (l.pairs) {
            l.distance /= static_cast<double>(l.pairs);
            l.gamma /= static_cast<double>(l.pairs);
        }
    return out;
}

std::vector<ResultBlock> read_results(const std::string& file) {
    std::ifstream in(file);
    std::vector<ResultBlock> out;
    std::string line;
    while (std::getline(in, line)) {
        ResultBlock b;
        b.title = line;
        std::string l2, l3, l4;
        // A block cut off within its four heading lines is dropped, and reading ends.
        if (!std::getline(in, l2) || !std::getline(in, l3) || !std::getline(in, l4)) break;
        b.mean = std::stod(l2);
        b.variance = std::stod(l3);
        std::istringstream(l4) >> b.n >> b.klag;
        // The count is tested before getline, so the next block's title is not consumed here.
        for (int k = 0; k < b.klag && std::getline(in, line); ++k) {
            std::istringstream ss(line);
            int lag = 0;
            double dist = 0, drift = 0, gamma = 0, moment = 0;
            long pairs = 0;
            // Drift and moment are read only to reach the pair count behind them.
            ss >> lag >> dist >> drift >> gamma >> moment >> pairs;
            b.lags.push_back({dist, gamma, pairs});
        }
        out.push_back(b);
    }
    return out;
}

}  // namespace exampletest
