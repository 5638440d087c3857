/*
 * Copies the grid files of a project's seams one after another into a single direct-access file,
 * row by row through one row buffer. SEAMREAD gives the number of levels, DBNAME the file behind
 * each one, and a level whose file is absent is filled with kMissing. The seam files take turns on
 * channel 15, while the stack stays open on the caller's unit.
 */
#include "store/seamstack.hpp"

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "store/definitions.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace store {

namespace {

constexpr int kSeamChannel = 15;

}  // namespace

void DBMAKE(int unit, int itype, int isub, int label, int /*unused*/, int recl, std::string_view name, int& ierr) {
    ierr = 0;
    if (project().seam_mode != 1) platform::stop_with_error("FATAL ERROR: CALL TO DBMAKE FOR NON-SEAM PROJECT!");
    SeamList seams;
    SEAMREAD(kSeamChannel, seams);
    // Without a hierarchy SEAMREAD lists 100 seams of code 0: there is
    // nothing to stack.
    if (seams.count > 0 && seams.codes[0] == 0) {
        ierr = 1;
        return;
    }

    const std::string stack(fortio::rtrim(name));
    DELFILE(stack);
    fortio::Channels& ch = fortio::channels();
    fortio::DirectFile* out = nullptr;
    try {
        out = &ch.open_direct(unit, stack, fortio::Status::Replace, static_cast<std::size_t>(recl));
    } catch (const fortio::FileError&) {
        platform::stop_with_error("Error opening file " + stack);
    }
    const int ncol = project().NCOL;
    const int nrow = project().NROW;
    std::vector<float> row(static_cast<std::size_t>(ncol));
    // A byte view of row: reading into it or filling row changes the same memory, so row must not
    // be resized while the view is in use.
    const auto bytes = std::as_writable_bytes(std::span<float>(row));

    for (int i = 1; i <= seams.count; ++i) {
        // Level 1 of the seam surfaces is the topography.
        const bool topo = itype == 13 && i == 1;
        // For type 13, level 1 takes the grid named by 2, 2, 0, 0 in place of seam 1's own; the
        // other levels pass i as the seam.
        const int t = topo ? 2 : itype, s = topo ? 2 : isub, l = topo ? 0 : label, e = topo ? 0 : i;
        const std::string file = DBNAME(t, s, l, e);
        // With nrow = 50, level 3 has base 100 and fills records 101 to 150.
        const std::int64_t base = static_cast<std::int64_t>(i - 1) * nrow;
        if (FILESIZE(file) >= 0) {
            if (DBCHECK(kSeamChannel, t, s, l, e) == 1) {
                ierr = 1;
                return;
            }
            // Tells the shared handler which side failed; a failed open of the seam file counts as
            // reading.
            bool reading = true;
            try {
                fortio::DirectFile& in = ch.open_direct(kSeamChannel, fortio::rtrim(file), fortio::Status::Old,
                                                        static_cast<std::size_t>(recl));
                for (int r = 1; r <= nrow; ++r) {
                    reading = true;
                    in.read_or_throw(r, bytes);
                    reading = false;
                    out->write(base + r, bytes);
                }
            } catch (const fortio::FileError&) {
                ch.close(kSeamChannel);
                platform::stop_with_error(reading ? "Error reading file " + std::string(fortio::rtrim(file))
                                                  : "Error writing file " + stack);
            }
            ch.close(kSeamChannel);
        } else {
            FILLW(std::span<float>(row), ncol, kMissing);
            try {
                for (int r = 1; r <= nrow; ++r) out->write(base + r, bytes);
            } catch (const fortio::FileError&) {
                platform::stop_with_error("Error writing file " + stack);
            }
        }
    }
}

}  // namespace store
