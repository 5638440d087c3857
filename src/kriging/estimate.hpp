// The estimators of one target (a block or a point): sample gathering from
// the sort stream (GETSAMP), kriging (KRIGBLK), inverse distance (IDPBLK)
// and the estimate statistics they add to.
//
//   kriging::Estimator est(engine, points, reader, stream);
//   est.POWER = 2; est.SECONDOUT = 1;           // inverse-distance options
//   est.KRIGBLK(x, y, z, e, v, uk, n, MINPT, NUMUKLAB, detail, E0, N0, Z0, angle, 10, rock);
//
// Each call consumes the target's entry of the sort stream. A target the
// presort did not search gives n = -1. A target that cannot be estimated
// gives -999.99 in both outputs, and so does one whose estimate or second
// output would not be a finite float. Estimates are added to `stats`; detail
// modes 1 (model coordinates) and 2 (world coordinates) write the detail
// lines to the text file on channel `detail_channel` (777), reading the
// samples' hole records from the hole file on the channel passed.
//
// Gathering: the count m of the target, then its m point numbers. A point
// up to the tables' limit comes from memory, one beyond it from the point
// file (RDPOINT, log-transformed there when the run's log transform is on).
// A point is dropped when its value is missing, or when U.K. values are
// gathered (nu > 0) and its U.K. value is missing, or when its logarithm is
// undefined; the same rule holds in memory and from the file. A point
// number outside the point file ends the run (RDPOINT). The first 32
// usable points are kept; all m numbers are consumed either way, and a
// target that had more usable points counts in `truncated_targets`.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kriging/kriging.hpp"
#include "kriging/points.hpp"
#include "store/sortstream.hpp"

namespace kriging {

constexpr int kMaxTargetList = 64;
constexpr int kDetailChannel = 777;

// Gathered samples in five parallel lists, in the order of the target list
// (one more value place for a known mean), with their point numbers.
struct Samples {
    std::array<float, kMaxSamples + 1> X{}, Y{}, Z{}, V{}, U{};
    std::array<std::int32_t, kMaxTargetList> P{};
};

// Counts and 8-byte sums of the estimates and of the first gathered sample
// of each estimated target (squares and logarithms formed in 4 bytes).
struct EstimateStats {
    std::int32_t n = 0;    // estimates
    double S1 = 0, S2 = 0;  // sum e, sum e*e
    std::int32_t nL = 0;   // estimates > 0
    double L1 = 0, L2 = 0;  // sum ln e, sum (ln e)^2 over them
    double N1 = 0, N2 = 0;  // sum v, sum v*v of the nearest samples
    std::int32_t nM = 0;   // nearest samples > 0
    double M1 = 0, M2 = 0;  // sum ln v, sum (ln v)^2 over them

    void add(float e, float v);
};

// Figures of the statistics report, all 8-byte. Guards: a count of 1 gives
// variances and relative variances of 0; a mean of 0 leaves the relative
// variance not finite (the report prints asterisks). The lognormal
// nearest-sample figures divide by their own count nM.
struct StatsFigures {
    double mean = 0, var = 0, rel = 0;
    double nn_mean = 0, nn_var = 0, nn_rel = 0;
    double smoothing = 0;  // only meaningful when nn_var > 0
    double log_mean = 0, log_var = 0, log_rel = 0;
    double log_nn_mean = 0, log_nn_var = 0, log_nn_rel = 0;
    double log_smoothing = 0;  // only meaningful when log_nn_rel > 0
};
StatsFigures stats_figures(const EstimateStats& s);

// The statistics section of a report: the normal section (n >= 1), the
// lognormal section (nL >= 1), the closing dashes and the completion line.
// `itsort` 1 samples, 4 composites; `title` the 64-character run title;
// `date` 11 and `time` 8 characters.
std::vector<std::string> statistics_report(const EstimateStats& s, int itsort, std::string_view title,
                                           std::string_view date, std::string_view time);

class Estimator {
public:
    Estimator(Engine& engine, const PointTables& points, PointReader& reader, store::SortStream& stream,
              const HoleLayout& holes);

    // Inverse-distance options: the power and the second output
    // (0 none, 1 estimation error, 2 distance to the nearest sample).
    float POWER = 2.0f;
    std::int32_t SECONDOUT = 0;
    int detail_channel = kDetailChannel;
    // Targets are data points (cross-validation): KRIGBLK takes est on entry
    // as the target's measured value for its detail lines, whatever the sign
    // of the rock code (a code of 0 has no negative form).
    bool data_points = false;

    EstimateStats stats;
    std::int64_t truncated_targets = 0;

    // Covariances between two samples that were both samples of the
    // previous target (same points, same model and transforms, same U.K.
    // mode) are taken from that target's system instead of being computed
    // again; the result is the same bit for bit. Off: every covariance is
    // computed.
    bool reuse_covariances = true;
    // Forgets the systems kept for reuse (after the points or the model
    // changed in another way than through the model).
    void forget_systems() { kcache_.valid = icache_.valid = false; }

    // Entries read from `entries` (a copy of the stream's) instead of the
    // stream, until read_from_stream(); the caller keeps them whole.
    void read_from(std::span<const std::int32_t> entries) {
        list_ = entries.data();
        list_end_ = entries.data() + entries.size();
    }
    void read_from_stream() { list_ = list_end_ = nullptr; }

    // Reads one target's entry; n = the count when it is below 1, else the
    // number of gathered samples (0..32). U.K. values are gathered and
    // tested when nu > 0.
    void GETSAMP(Samples& s, std::int32_t& n, int nu);

    // Kriging of one target; `rock` negative selects the sample variant
    // (est in: the measured value) and is replaced by its magnitude.
    void KRIGBLK(float x0, float y0, float z0, float& est, float& var, std::span<const float> u0,
                 std::int32_t& n, std::int32_t minimum, std::int32_t mode, std::int32_t detail, double E0,
                 double N0, double Z0, float angle, int hole_channel, float& rock);

    // Inverse distance to the power POWER over the discretisation grid of
    // the block; `err` gets the second output SECONDOUT asks for.
    void IDPBLK(float x0, float y0, float z0, float& est, float& err, std::span<const float> u0,
                std::int32_t& n, std::int32_t minimum, std::int32_t mode, std::int32_t detail, double E0,
                double N0, double Z0, float angle, int hole_channel, float rock);

    // Inverse distance to the power POWER at a data point (cross-validation):
    // the distances from the point itself; `err` gets the second output
    // SECONDOUT asks for (1: the estimation variance of the weights against
    // the point variance C0, 2: the distance to the nearest sample) and is
    // left as it is for 0. An unsearched target (n = -1) changes nothing.
    void INTP3D(float x0, float y0, float z0, float& est, float& err, std::span<const float> u0, std::int32_t& n,
                std::int32_t minimum);

    // The weights of the last estimate (kriging or inverse distance).
    const KVector& kriging_weights() const { return W_; }
    const std::array<float, kMaxSamples>& idp_weights() const { return a_; }
    const Samples& kriging_samples() const { return ks_; }
    const Samples& idp_samples() const { return is_; }

private:
    // Places of a system's samples by point number, open addressing.
    struct Places {
        static constexpr int kSlots = 2 * kMaxTargetList;
        std::array<std::int32_t, kSlots> point{};
        std::array<std::int8_t, kSlots> place{};  // -1: an empty slot
        void clear() { place.fill(-1); }
        // The place of point p, -1 when it is not there.
        int find(std::int32_t p) const;
        // Enters point p at `at`; false when p is there already.
        bool insert(std::int32_t p, int at);
    };
    // The last system assembled and the one being assembled, each with its
    // samples' places.
    struct SystemCache {
        bool valid = false;
        int last = 0;  // A[last]: the last system
        VariogramModel model;  // in force when it was assembled
        std::int32_t mode = 0;  // its U.K. mode (a substituted axis changes the covariances)
        std::array<KMatrix, 2> A;
        std::array<Places, 2> places;
    };
    // KSETUP into the cache's next system, with the reuse above; that system
    // becomes the last.
    const KMatrix& assemble(const Samples& s, int n, float x0, float y0, float z0, float u0, std::int32_t mode,
                            SystemCache& cache);

    float raw_idp_weights(const Samples& s, int n, float gx, float gy, float gz);
    static float nearest_distance(const Samples& s, int n, float x0, float y0, float z0);
    bool fetch(std::int64_t p, int nu, PointValues& out);
    std::int32_t next_entry_value() { return list_ != list_end_ ? *list_++ : stream_.Sortbuffer(); }
    HoleValues hole(int hole_channel, std::int64_t p);
    void write_detail(const std::string& line);
    std::string head(std::string_view text, float x0, float y0, float z0, float rock) const;
    void sample_lines(const Samples& s, std::span<const float> w, int n, int detail, double E0, double N0,
                      double Z0, float angle, int hole_channel, const char* prefix);

    Engine& engine_;
    const PointTables& points_;
    PointReader& reader_;
    store::SortStream& stream_;
    HoleLayout holes_;
    const std::int32_t* list_ = nullptr;
    const std::int32_t* list_end_ = nullptr;

    Samples ks_, is_;  // kriging and inverse-distance storage
    SystemCache kcache_, icache_;
    KVector B_{}, W_{};
    std::array<float, kMaxSamples> w_{}, h_{}, a_{};
};

}  // namespace kriging
