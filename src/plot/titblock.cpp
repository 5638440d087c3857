/*
 * Converts title block records between bytes and TitleBlock through the codec's layout functions,
 * and fetches the current answers by following the record number held in record 1.
 */
#include "plot/titblock.hpp"

#include <array>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/record_layout.hpp"
#include "plot/plot.hpp"

namespace plot {

using namespace fortio;

TitleBlock decode_titblock(CBytes r) {
    TitleBlock t;
    fortio::layout::decode(r, t);
    return t;
}

void encode_titblock(const TitleBlock& t, Bytes r) {
    // The items end at kSize, so the tail is zeroed here; r must hold a full record.
    for (std::size_t i = TitleBlock::kSize; i < kTitBlockRecl; ++i) r[i] = std::byte{0};
    fortio::layout::encode(t, r);
}

TitBlockRead read_titblock(TitleBlock& out) {
    const auto path = find_existing(kTitBlockFile);
    if (!path) return TitBlockRead::Missing;
    auto& ch = channels();
    std::array<std::byte, kTitBlockRecl> rec{};
    TitBlockRead result = TitBlockRead::Failed;
    try {
        DirectFile& f = ch.open_direct(kTitleBlockChannel, *path, Status::Old, kTitBlockRecl);
        if (f.read(1, rec)) {
            const std::int32_t cur = decode_titblock(rec).current;  // record 1 names the current one
            // A number of 1 reuses the record already read; 0 or a negative one leaves the result
            // Failed and out untouched.
            if (cur == 1 || (cur > 1 && f.read(cur, rec))) {
                out = decode_titblock(rec);
                result = TitBlockRead::Ok;
            }
        }
    } catch (const FileError&) {
        result = TitBlockRead::Failed;
    }
    ch.close_quietly(kTitleBlockChannel);
    return result;
}

}  // namespace plot
