// Ton files for tests of their readers (STGTAB, STEPPLAN):
//
//   reserves::ReserveCounts c{1, 2, 3, 0, 4};
//   support::TonFileBuilder ton(c);
//   ton.rock(2, 1, 10).set(1, 1, 4, 250.0);   // level 2, rock index 1, code 10:
//                                             // TONS(p 1, item 1, class 4)
//   ton.rock(2, 3, 30).fill(1.0);
//   ton.write("PHASE1.TON");                  // header and records, in order added
//   ton.write("BAD.TON", /*header counts*/ other);
//
// Records are written through the ton-file writer's layout
// (reserves/tonfile.hpp), numbered from 2 in the order they were added.
#pragma once

#include <filesystem>
#include <vector>

#include "reserves/tonfile.hpp"

namespace support {

class TonFileBuilder {
public:
    struct Rock {
        reserves::TonRecordHead head;
        std::vector<double> block;
        const reserves::ReserveCounts* counts;
        Rock& set(int p, int i, int c, double v) {
            block[counts->index(p, i, c, 1)] = v;
            return *this;
        }
        Rock& fill(double v) {
            for (double& x : block) x = v;
            return *this;
        }
    };

    explicit TonFileBuilder(const reserves::ReserveCounts& counts) : counts_(counts) {}

    Rock& rock(int level, int rock, int code);
    // Header and records with the builder's counts; `header` writes other
    // counts into record 1 (the record length stays the builder's).
    void write(const std::filesystem::path& file) const { write(file, counts_); }
    void write(const std::filesystem::path& file, const reserves::ReserveCounts& header) const;

private:
    reserves::ReserveCounts counts_;
    std::vector<Rock> rocks_;
};

}  // namespace support
