// NBRPTS, the point presort for cross-validation: every loaded point of one
// data set and label is in turn a target; the run writes, for each point,
// the sources around it as a sort stream beside the point file, the hole
// file and the target list that XVALD reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "frame/run.hpp"
#include "geom/rotation.hpp"
#include "presort/context.hpp"
#include "presort/search.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"
#include "store/project.hpp"

namespace nbrpts {

// Channels by role.
inline constexpr int kHeaderUnit = 3;    // drill-hole headers
inline constexpr int kIntervalUnit = 4;  // drill-hole intervals
inline constexpr int kStreamUnit = 6;
inline constexpr int kPointUnit = 7;
inline constexpr int kReportUnit = 8;
inline constexpr int kHoleUnit = 13;
inline constexpr int kTargetUnit = 22;

inline constexpr const char* kReport = "NBRPTS.PRN";

// What the run hands the loader: the corrected answers, the project, the
// data set and the frames.
struct PointSetup {
    const Answers* answers = nullptr;
    const store::Project* project = nullptr;
    int nlabels = 0;  // labels of the data set
    int nholes = 0;   // drill holes of the data set
    int n_classes = 0;
    geom::Mat3 FROT{1, 0, 0, 0, 1, 0, 0, 0, 1};  // search transform
    presort::Window model;    // model window, project-local
    presort::Window extents;  // grid extents, search frame
    std::int64_t max_points = presort::kMaxPoints;
};

struct LoadOutcome {
    std::int64_t count = 0;  // points accepted (written to both files)
    bool no_data = false;
};

// A loaded point as the target loop reads it.
struct Target {
    float x = 0, y = 0, z = 0;  // search frame
    float rock = 0;
    float u = 0;
    std::int32_t hole = 0;
    std::int32_t hole_class = 0;
    bool above_window = false;  // loaded above the window's top (EXTEND 1)
};

// The loader, the bucket grid and the two searches.
class PointWork {
public:
    virtual ~PointWork() = default;
    // Loads the points, writing the point file on kPointUnit and the hole
    // file on kHoleUnit (opened by the run).
    virtual LoadOutcome load(const PointSetup& setup) = 0;
    virtual void build_grid() = 0;
    virtual Target target(std::int32_t point) const = 0;
    // Searches one target and appends its entry; false when the run must end.
    virtual bool search(std::int32_t point, const Target& t, presort::EntrySink& sink) = 0;
};

std::unique_ptr<PointWork> make_point_work();

// Settings of a run that tests may change.
struct Options {
    std::int64_t max_points = presort::kMaxPoints;
    std::function<std::unique_ptr<PointWork>()> work = make_point_work;
};

// The run inside the run frame: true when a neighbour list holds a source
// (false after a completed run in which no target found one; the report
// says why).
bool run_presort(frame::Run& run, const Options& opt);

// Exit status of a completed run that wrote no neighbour list.
inline constexpr int kNoNeighbours = 2;

// The program: the exit status.
int NBRPTS(int argc, char** argv);

}  // namespace nbrpts
