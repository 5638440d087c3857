/*
 * Gives the record layouts of the presort files and checks that their sizes agree.
 */
#include "programs/xvald/xvald_files.hpp"


namespace xvald {

kriging::PointLayout point_layout(int nuk) {
    return kriging::point_layout_of<presort::ValidationPointRec, presort::ValidationPointRec::kUkOffset>(nuk);
}

kriging::HoleLayout hole_layout() {
    return kriging::hole_layout_of<presort::HoleRec>(presort::ValidationHoleRec::kSize);
}

// Returns the number of points, or -1 when the sizes disagree; three empty files give 0. With
// 100-byte point records, 500 bytes of points need exactly 60 bytes of targets, while the hole
// file may be longer than five records. The record length must not be zero.
std::int64_t presort_count(const PresortSizes& s, std::size_t point_recl) {
    constexpr std::int64_t kTargetRecord = 12;  // framing, one integer, framing
    const auto recl = static_cast<std::int64_t>(point_recl);
    if (s.points < 0 || s.holes < 0 || s.targets < 0) return -1;
    if (s.points % recl != 0 || s.targets % kTargetRecord != 0) return -1;
    const std::int64_t n = s.points / recl;
    if (s.targets / kTargetRecord != n) return -1;
    if (s.holes < n * static_cast<std::int64_t>(presort::ValidationHoleRec::kSize)) return -1;
    return n;
}

}  // namespace xvald
