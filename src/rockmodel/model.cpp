/*
 * Reads, checks and initializes the gridded files of a rock model one row record at a time. The
 * topography is loaded whole and searched for missing values, then initialize_model walks the
 * levels, passing each through one WindowRows buffer that is read, overwritten and written back.
 * WindowRows remembers the unit, level and row range of its last read, and write depends on them,
 * so read must come first.
 */
#include "rockmodel/model.hpp"

#include <algorithm>

#include "frame/run.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"

namespace rockmodel {

std::string ModelFile::name() const { return store::DBNAME(kind, sub, label, 0); }

std::vector<float> read_topography(int unit, int ncol, int nrow) {
    std::vector<float> topo(static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow));
    // The grid is addressed as level 1 of a model with nrow rows.
    for (int r = 1; r <= nrow; ++r)
        store::MODRREC(unit, std::span<float>(topo).subspan(static_cast<std::size_t>(r - 1) * ncol, ncol), ncol,
                       store::model_record(1, r, nrow), 1);
    return topo;
}

void check_topography(std::span<const float> topo) {
    // An undetected missing value would be compared as a height in initialize_level.
    if (std::find(topo.begin(), topo.end(), store::kMissing) != topo.end())
        platform::stop_with_error("ERROR: Topography grid contains unestimated values");
}

void initialize_level(std::span<float> level_values, std::span<const float> topo, int ncol, int nrow, int level,
                      float lev_size, float code, AirRule rule) {
    // With lev_size 10, level 3 has its bottom at 20; over a topography of exactly 20 the block is
    // air under BottomAtOrAbove but takes the code under BottomAbove.
    const float bottom = static_cast<float>(level - 1) * lev_size;
    const std::size_t n = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
    for (std::size_t i = 0; i < n; ++i) {
        const bool air = rule == AirRule::BottomAtOrAbove ? bottom >= topo[i] : bottom > topo[i];
        level_values[i] = air ? 0.0f : code;
    }
}

void initialize_model(int unit, std::span<const float> topo, const store::Project& p, float code, AirRule rule) {
    WindowRows rows;
    for (int level = 1; level <= p.NLEV; ++level) {
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        rows.read(unit, p.NCOL, p.NROW, level, 1, p.NROW);
        initialize_level(rows.values(), topo, p.NCOL, p.NROW, level, p.lev_size, code, rule);
        rows.write();
    }
}

void WindowRows::read(int unit, int ncol, int nrow, int level, int first, int last) {
    unit_ = unit, ncol_ = ncol, nrow_ = nrow, level_ = level, first_ = first, last_ = last;
    // A range with last = first - 1 gives an empty buffer, and the loop below then reads nothing.
    values_.resize(static_cast<std::size_t>(std::max(0, last - first + 1)) * static_cast<std::size_t>(ncol));
    for (int r = first; r <= last; ++r) store::MODRREC(unit, row(r), ncol, store::model_record(level, r, nrow), 1);
}

void WindowRows::hold(int ncol, int first, int last, float value) {
    unit_ = 0, ncol_ = ncol, nrow_ = 0, level_ = 0, first_ = first, last_ = last;
    values_.assign(static_cast<std::size_t>(std::max(0, last - first + 1)) * static_cast<std::size_t>(ncol), value);
}

void WindowRows::write() const {
    for (int r = first_; r <= last_; ++r)
        store::MODWREC(unit_,
                       std::span<const float>(values_.data() + static_cast<std::size_t>(r - first_) * ncol_,
                                              static_cast<std::size_t>(ncol_)),
                       ncol_, store::model_record(level_, r, nrow_));
}

}  // namespace rockmodel
