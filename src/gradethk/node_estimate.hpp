// Estimation of one node of the grade-thickness grid from its neighbour
// list in the sort stream ROWBN.DAT (written by the presort, node by node).
//
//   DROPMISS  (ListReader) reads the node's entry: -1 (not searched) and 0
//             are returned as they are; otherwise the listed points whose
//             value is not exactly -999.99, in list order, at z = 0. At
//             most 32 are kept; the rest of the list is consumed and the
//             node counted in `truncated`.
//   IDP2D     inverse distance over k x k points of the cell (k = IACC + 1,
//             j outer, i inner): per point the weights 1/d^POWER (1e10 at an
//             exact coincidence; d through F(1) when NUMANIS > 0) normalised
//             to 1, averaged over the k x k points; WTMEAN.
//   KMATINV   ordinary kriging without drift through the engine (KSETUP,
//             KSOLVE); a singular system gives a second box, "ERROR in
//             Matrix Inversion", and -999.99; else WTMEAN of the n weights.
//
// Both estimators leave the value alone for n = -1 and give -999.99 for
// n < MINPT, and also for a node without a usable point when MINPT is 0.
// Reading and estimating are apart so that the lists of a row can be read
// in stream order and its nodes estimated on several threads, each with its
// own estimator and engine. Nothing is allocated per node.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

#include "geom/rotation.hpp"
#include "gradethk/chain.hpp"
#include "kriging/kriging.hpp"
#include "store/sortstream.hpp"

namespace gradethk {

// The stream does not belong to the points: a count or point number no
// presort of these points writes, or an end before the end mark.
class StreamMismatch : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kMaxList = 64;
inline constexpr const char* kInversionMessage = "ERROR in Matrix Inversion";

// The usable samples of one node.
struct NodeSamples {
    std::int32_t n = -1;  // -1 not searched
    std::array<float, kriging::kMaxSamples> XS{}, YS{}, ZS{}, VS{};
};

class ListReader {
public:
    ListReader(const PointSet& points, store::SortStream& stream) : points_(points), stream_(stream) {}

    std::int64_t truncated = 0;  // nodes with more than 32 usable points

    // The stream's next value; reading past its last record is a mismatch.
    std::int32_t next();
    // Reads one node's entry into `s`; returns s.n.
    std::int32_t DROPMISS(NodeSamples& s);

private:
    const PointSet& points_;
    store::SortStream& stream_;
};

class NodeEstimator {
public:
    explicit NodeEstimator(kriging::Engine& engine) : engine_(engine) {}

    // Inverse-distance settings.
    float POWER = 2.0f;
    std::int32_t IACC = 0;  // discretisation k = IACC + 1 (any value >= 0)
    std::int32_t NUMANIS = 0;
    geom::Mat3 F1{1, 0, 0, 0, 1, 0, 0, 0, 1};
    float XSIZE = 1.0f, YSIZE = 1.0f;

    // The estimation model from the answers as entered: axis ratios per set,
    // the azimuth made grid-relative (less the project rotation, plus 360
    // when negative), TILTTYPE 1, the set matrices; the engine's cell sizes
    // and discretisation (IACC above 5: point covariances for kriging, while
    // inverse distance still uses (IACC + 1)^2 points).
    void prepare(const kriging::VariogramModel& entered, std::int32_t iacc, float power, float rotation,
                 float xsize, float ysize, float zsize);
    // The same settings for another engine (a worker's copy of a prepared one).
    void settings_of(const NodeEstimator& other);

    std::int32_t IDP2D(const NodeSamples& s, float x, float y, float z, float& value, std::int32_t MINPT);
    std::int32_t KMATINV(const NodeSamples& s, float x, float y, float z, float& value, std::int32_t MINPT);

private:
    kriging::Engine& engine_;
    std::array<float, kriging::kMaxSamples> W_{}, w_{};
    kriging::KMatrix A_;
    kriging::KVector B_{}, S_{};
};

}  // namespace gradethk
