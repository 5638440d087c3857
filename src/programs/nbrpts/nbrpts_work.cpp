#include "programs/nbrpts/nbrpts_run.hpp"

namespace nbrpts {

namespace {

// Until the loader is in place every run finds no data.
class NoPoints : public PointWork {
public:
    LoadOutcome load(const PointSetup&) override { return {0, true}; }
    void build_grid() override {}
    Target target(std::int32_t) const override { return {}; }
    bool search(std::int32_t, const Target&, presort::EntrySink&) override { return false; }
};

}  // namespace

std::unique_ptr<PointWork> make_point_work() { return std::make_unique<NoPoints>(); }

}  // namespace nbrpts
