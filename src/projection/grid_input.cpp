/*
 * Prepares the grid array for a drawing, working directly in the caller's storage. The pit surface
 * is built row by row, each row starting from the topography and being lowered while the rock
 * model is read from the top level down; a window can then be shifted to the array's first row and
 * column.
 */
#include "projection/grid_input.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fortio/channels.hpp"
#include "store/modelfile.hpp"

namespace projection {

namespace {

// Row 1 starts at index 0 and row 3 at 2 x kRowWidth, however few columns are in use.
std::size_t row_at(int r) { return static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(store::kRowWidth); }

enum class Read { Ok, EndOfFile, Failed };

Read read_row(fortio::DirectFile& f, std::int64_t rec, std::span<float> row) {
    if (f.read(rec, std::as_writable_bytes(row))) return Read::Ok;
    // A failed read counts as end of file only when the record lies past the last one; inside the
    // file it is a real failure.
    return rec > f.records() ? Read::EndOfFile : Read::Failed;
}

}  // namespace

PitSurface PIT_SURFACE(std::span<float> grid, int rock_channel, int ncol, int nrow, int nlev, float dz,
                       EndOfFile end_of_file) {
    const int recl = static_cast<int>(store::model_recl(ncol));
    if (store::DBCHECK(kPitTopographyChannel, 2, 2, 0, 0) != 0) return PitSurface::CheckFailed;
    fortio::DirectFile& topo = store::DBOPEN(kPitTopographyChannel, 2, 2, 0, 0, recl);
    if (store::DBCHECK(rock_channel, 3, 2, 0, 0) != 0) return PitSurface::CheckFailed;
    fortio::DirectFile& rock = store::DBOPEN(rock_channel, 3, 2, 0, 0, recl);

    const std::size_t n = static_cast<std::size_t>(std::max(ncol, 0));
    std::vector<float> GTEMP(n, 0.0f);
    auto failed = [&](Read r) {
        return r == Read::Failed || (r == Read::EndOfFile && end_of_file == EndOfFile::Fails);
    };
    for (int i = 1; i <= nrow; ++i) {
        const std::span<float> row = grid.subspan(row_at(i), n);
        if (failed(read_row(topo, store::model_record(1, i, nrow), row))) return PitSurface::ReadFailed;
        for (int v = nlev; v >= 1; --v) {
            if (failed(read_row(rock, store::model_record(v, i, nrow), GTEMP))) return PitSurface::ReadFailed;
            const float floor = static_cast<float>(v - 1) * dz;
            bool open = false;  // air or a mined block at this level
            for (std::size_t j = 0; j < n; ++j) {
                const float code = GTEMP[j];
                if (code <= 0.0f) open = true;
                // Lower levels come later and overwrite higher floors: with dz 10, mined blocks at
                // levels 5 and 4 set the column to 40, then 30. Air keeps the descent going but
                // moves nothing.
                if (code < 0.0f) row[j] = floor;
            }
            if (!open) break;
        }
    }
    fortio::channels().close_quietly(kPitTopographyChannel);
    return PitSurface::Done;
}

void move_window(std::span<float> grid, int ic1, int ic2, int ir1, int ir2, int ncol, int nrow) {
    const int nrw = ir2 - ir1 + 1, ncw = ic2 - ic1 + 1;
    if (nrw == nrow && ncw == ncol) return;
    for (int i = 1; i <= nrw; ++i) {
        const std::size_t to = row_at(i), from = row_at(i + ir1 - 1) + static_cast<std::size_t>(ic1 - 1);
        // The source index is never below the target index, which makes the ascending copy work in
        // place: with ir1 2 and ic1 3, row 2 column 3 moves to row 1 column 1.
        for (int j = 0; j < ncw; ++j) grid[to + static_cast<std::size_t>(j)] = grid[from + static_cast<std::size_t>(j)];
    }
}

}  // namespace projection
