// A list of rock codes looked up by a model's rock values: the list
// position of the code of a block, found in constant time for the usual
// small whole codes, in place of a search along the list per block.
//
//   store::RockList list(codes, store::RockList::Match::First);
//   int r = list.position(rock[j]);   // 1..codes.size(), 0 when not listed
//
// A block's code is taken by its absolute value (mined blocks count as
// their rock) and compared with each listed code as a 4-byte real.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace store {

class RockList {
public:
    // Which position a code listed more than once takes.
    enum class Match { First, Last };
    RockList(std::span<const std::int32_t> codes, Match match);

    int position(float rock) const {
        const float v = std::fabs(rock);
        if (v < static_cast<float>(kDense)) {  // not for NaN
            const auto i = static_cast<std::int32_t>(v);
            const std::int32_t p = dense_[static_cast<std::size_t>(i)];
            return static_cast<float>(i) == v ? p : 0;
        }
        return sparse_position(v);
    }

private:
    static constexpr int kDense = 1 << 16;
    int sparse_position(float v) const;
    struct Entry {
        float code;
        int position;
    };
    std::vector<std::int32_t> dense_;
    std::vector<Entry> sparse_;  // codes outside 0..65535, sorted, one per code
};

}  // namespace store
