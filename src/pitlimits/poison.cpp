/*
 * Loads a list of excluded cells and answers membership queries against it. Loading fills two
 * parallel vectors and widens a bounding box round their pairs; a query tests that box first and
 * then scans the pairs.
 */
#include "pitlimits/poison.hpp"

#include <algorithm>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/listread.hpp"
#include "fortio/path.hpp"

namespace pitlimits {

void ExcludedCells::POISONSETX(ConeReport& report) {
    cols_.clear();
    rows_.clear();
    if (!fortio::exists_any_case(kPoisonFile)) return;
    auto& ch = fortio::channels();
    fortio::TextFile& f = ch.open_text(kPoisonChannel, kPoisonFile, fortio::Status::Old);
    for (;;) {
        std::int32_t c = 0, r = 0;
        try {
            fortio::list_read(f, {&c, &r});
        } catch (const fortio::ReadError&) {
            break;
        }
        // Stored only after both numbers have read, so the two vectors stay the same length.
        cols_.push_back(c);
        rows_.push_back(r);
        cmin_ = std::min(cmin_, c);
        cmax_ = std::max(cmax_, c);
        rmin_ = std::min(rmin_, r);
        rmax_ = std::max(rmax_, r);
    }
    ch.close(kPoisonChannel);
    report.out(" Note: " + fortio::fmt_i(count(), 4) + " poisoned blocks used from file POISON.DAT");
}

bool ExcludedCells::POISONX(std::int32_t col, std::int32_t row) const {
    // The box can only reject: pairs (1, 1) and (5, 5) still send (3, 3) on to the scan.
    if (cols_.empty() || col < cmin_ || col > cmax_ || row < rmin_ || row > rmax_) return false;
    for (std::size_t i = 0; i < cols_.size(); ++i)
        if (cols_[i] == col && rows_[i] == row) return true;
    return false;
}

}  // namespace pitlimits
