// The apex choice of the cone engine as a priority structure: the candidate
// columns (inner cells of ore class, not used in this run, with a positive
// best profit) keyed by (apex bench, descending; score, descending; row;
// column), the score being the column's profit plus a quarter of each of
// its four neighbours' profits. Entries are updated lazily: a changed cell
// pushes a new entry and the stale ones are dropped when they reach the top.
// Gives exactly the choice of ConeEngine::NEXTAPEXX's scan.
#pragma once

#include <cstdint>
#include <queue>
#include <vector>

namespace pitlimits {

class ConeEngine;
class PackedModel;

class ApexQueue {
public:
    ApexQueue(const ConeEngine& engine, const PackedModel& model);
    // All cells anew (start of a run).
    void rebuild();
    // The cell and its four neighbours after the cell's column changed.
    void touch(std::int32_t row, std::int32_t col);
    // The best candidate, (0, 0) when there is none.
    void top(std::int32_t& row, std::int32_t& col);

private:
    struct Entry {
        std::int32_t level, score, row, col;
        std::uint32_t version;
    };
    struct Worse {
        bool operator()(const Entry& a, const Entry& b) const {
            if (a.level != b.level) return a.level < b.level;
            if (a.score != b.score) return a.score < b.score;
            if (a.row != b.row) return a.row > b.row;
            return a.col > b.col;
        }
    };
    void update(std::int32_t row, std::int32_t col);
    std::size_t cell(std::int32_t row, std::int32_t col) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(ncol_) + static_cast<std::size_t>(col - 1);
    }

    const ConeEngine& engine_;
    const PackedModel& model_;
    std::int32_t nrow_, ncol_;
    std::vector<std::uint32_t> version_;
    std::priority_queue<Entry, std::vector<Entry>, Worse> heap_;
};

}  // namespace pitlimits
