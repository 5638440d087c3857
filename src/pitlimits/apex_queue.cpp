/*
 * Pairs a heap of candidates with a version counter per cell: an entry counts while its version
 * equals its cell's counter. A rebuild opens a pass, a touch follows each cone tried, and top
 * discards outdated entries but leaves the winner in the heap.
 */
#include "pitlimits/apex_queue.hpp"

#include <cstdlib>

#include "pitlimits/engine.hpp"

namespace pitlimits {

ApexQueue::ApexQueue(const ConeEngine& engine, const PackedModel& model)
    : engine_(engine), model_(model), nrow_(model.nrow()), ncol_(model.ncol()),
      version_(static_cast<std::size_t>(nrow_) * static_cast<std::size_t>(ncol_), 0) {}

void ApexQueue::rebuild() {
    heap_ = {};
    for (auto& v : version_) ++v;
    for (std::int32_t r = 2; r <= nrow_ - 1; ++r)
        for (std::int32_t c = 2; c <= ncol_ - 1; ++c) update(r, c);
}

void ApexQueue::update(std::int32_t row, std::int32_t col) {
    if (row < 2 || row > nrow_ - 1 || col < 2 || col > ncol_ - 1) return;
    // The counter rises before the candidate test, so a cell that no longer qualifies still loses
    // its old entry although nothing new is pushed.
    const std::uint32_t v = ++version_[cell(row, col)];
    std::int32_t level = 0, score = 0;
    if (engine_.candidate(row, col, level, score)) heap_.push({level, score, row, col, v});
}

void ApexQueue::touch(std::int32_t row, std::int32_t col) {
    update(row, col);
    update(row - 1, col);
    update(row + 1, col);
    update(row, col - 1);
    update(row, col + 1);
}

void ApexQueue::top(std::int32_t& row, std::int32_t& col) {
    while (!heap_.empty() && heap_.top().version != version_[cell(heap_.top().row, heap_.top().col)]) heap_.pop();
    if (heap_.empty()) {
        row = col = 0;
        return;
    }
    row = heap_.top().row;
    col = heap_.top().col;
}

}  // namespace pitlimits
