/*
 * Gathers zero-filled value blocks in memory, then encodes a header and the blocks through one
 * reused buffer into a binary file.
 */
#include "support/tonfile_builder.hpp"

#include <fstream>
#include <stdexcept>

namespace support {

TonFileBuilder::Rock& TonFileBuilder::rock(int level, int rock, int code) {
    rocks_.push_back(Rock{{level, rock, code}, std::vector<double>(counts_.block_values(), 0.0), &counts_});
    // The reference points into the vector, so it holds only until the next rock() call, which may
    // move the entries.
    return rocks_.back();
}

void TonFileBuilder::write(const std::filesystem::path& file, const reserves::ReserveCounts& header) const {
    const std::size_t recl = reserves::ton_record_length(counts_);
    std::vector<std::byte> rec(recl);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    reserves::encode_ton_header(header, rec);
    out.write(reinterpret_cast<const char*>(rec.data()), static_cast<std::streamsize>(rec.size()));
    for (const Rock& r : rocks_) {
        // Bytes the encoder leaves untouched would otherwise carry over from the record before.
        std::fill(rec.begin(), rec.end(), std::byte{0});
        reserves::encode_ton_record(r.head, r.block, rec);
        out.write(reinterpret_cast<const char*>(rec.data()), static_cast<std::streamsize>(rec.size()));
    }
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace support
