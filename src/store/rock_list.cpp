#include "store/rock_list.hpp"

#include <algorithm>

namespace store {

RockList::RockList(std::span<const std::int32_t> codes, Match match) : dense_(kDense, 0) {
    const int n = static_cast<int>(codes.size());
    for (int k = 1; k <= n; ++k) {
        // The first match wins by setting from the end, the last by setting in order.
        const int r = match == Match::Last ? k : n + 1 - k;
        const float code = static_cast<float>(codes[static_cast<std::size_t>(r - 1)]);
        if (code >= 0.0f && code < static_cast<float>(kDense))
            dense_[static_cast<std::size_t>(code)] = r;
        else
            sparse_.push_back({code, r});
    }
    // One entry per code: the one set last above.
    std::stable_sort(sparse_.begin(), sparse_.end(), [](const Entry& a, const Entry& b) { return a.code < b.code; });
    std::vector<Entry> kept;
    for (const Entry& e : sparse_) {
        if (!kept.empty() && kept.back().code == e.code)
            kept.back() = e;
        else
            kept.push_back(e);
    }
    sparse_ = std::move(kept);
}

int RockList::sparse_position(float v) const {
    const auto it =
        std::lower_bound(sparse_.begin(), sparse_.end(), v, [](const Entry& e, float x) { return e.code < x; });
    return it != sparse_.end() && it->code == v ? it->position : 0;
}

}  // namespace store
