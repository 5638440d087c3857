/*
 * Keeps the numbered pit entries in one direct-access list and swaps new pit surfaces into place.
 * Reading and writing an entry each open the list on the caller's unit and close it again, so no
 * channel stays open between calls. A read that finds no list has the writer create one full of
 * empty slots. A surface goes the other way round: its rows go to a work file after open(), and
 * commit() must follow once they are complete, or the destructor discards them.
 */
#include "store/pitlist.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <unistd.h>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/fileops.hpp"
#include "platform/stop.hpp"
#include "store/modelfile.hpp"

namespace store {

namespace {

using Record = std::array<std::byte, PitRecord::kLength>;

constexpr int kCreateTries = 3;

void write_empty(fortio::DirectFile& f, std::int32_t rec) {
    Record r{};
    PitRecord::encode_empty(r);
    f.write(rec, r);
}

}  // namespace

// Clears the whole record first, because the fields cover only bytes 0..113 and the caller's
// buffer may hold anything beyond them.
void PitRecord::encode(const PitEntry& e, fortio::Bytes r) {
    std::fill(r.begin(), r.begin() + kLength, std::byte{0});
    fortio::layout::encode(e, r);
}

PitEntry PitRecord::decode(fortio::CBytes r) {
    PitEntry e;
    fortio::layout::decode(r, e);
    return e;
}

void PitRecord::encode_empty(fortio::Bytes r) {
    std::fill(r.begin(), r.begin() + kLength, std::byte{0});
    fortio::put_i32(r, 0, -1);  // the starting pit of an empty slot
}

void CONEGET(std::int32_t pit, PitEntry& e, std::int32_t unit) {
    if (!fortio::exists_any_case(kPitListFile)) {
        // Pit 0 stores no entry, so this only creates the list; whether or not that succeeds, the
        // caller gets -1.
        CONEPUT(0, PitEntry{}, unit);
        e.start = -1;
        return;
    }
    fortio::Channels& ch = fortio::channels();
    fortio::DirectFile* f = nullptr;
    try {
        f = &ch.open_direct(unit, kPitListFile, fortio::Status::Old, PitRecord::kLength);
    } catch (const fortio::FileError&) {
        e.start = -1;
        return;
    }
    Record r{};
    if (f->read(pit, r))
        e = PitRecord::decode(r);
    else
        e.start = -1;
    ch.close_quietly(unit);
}

std::int32_t CONEPUT(std::int32_t pit, const PitEntry& e, std::int32_t unit) {
    if (pit < 0 || pit > PitRecord::kRecords) {
        platform::ERRBOX("ERROR: Illegal pit number in CONEPUT");
        return 1;
    }
    fortio::Channels& ch = fortio::channels();
    fortio::DirectFile* f = nullptr;
    const auto existing = fortio::find_existing(kPitListFile);
    if (existing) {
        // The stored pits are never given up: a file we cannot write is
        // reported and left as it is.
        try {
            // Thrown into the handler below, so a write-protected list ends in the same box and
            // return value as a failing open.
            if (::access(existing->c_str(), W_OK) != 0) throw fortio::FileError(*existing, "not writable");
            f = &ch.open_direct(unit, *existing, fortio::Status::Old, PitRecord::kLength);
        } catch (const fortio::FileError&) {
            platform::ERRBOX("ERROR: Cannot open pit list file CONEPITS.DAT");
            return 1;
        }
    } else {
        // Three tries with a pause of 0.2 s after the first and second; the unit is closed after
        // each failure so the next try can use it again.
        for (int attempt = 1; attempt <= kCreateTries && !f; ++attempt) {
            try {
                f = &ch.open_direct(unit, kPitListFile, fortio::Status::New, PitRecord::kLength);
            } catch (const fortio::FileError&) {
                ch.close(unit);
                if (attempt < kCreateTries) platform::clock().sleep(0.2);
            }
        }
        if (!f) {
            platform::ERRBOX("ERROR: Cannot create pit list file CONEPITS.DAT");
            return 1;
        }
    }

    // Records the file holds before this write; an older list holds 20.
    const std::int64_t had = existing ? f->records() : 0;

    if (pit != 0) {
        Record r{};
        PitRecord::encode(e, r);
        f->write(pit, r);
    }
    // Fills the slots the file lacked, skipping the entry just written. With 20 records and pit
    // 25, this writes 21..24 and 26..99; a list of 99 gets none.
    for (std::int64_t rec = had + 1; rec <= PitRecord::kRecords; ++rec)
        if (rec != pit) write_empty(*f, static_cast<std::int32_t>(rec));
    ch.close(unit);
    return 0;
}

// The name is trimmed because its padding would otherwise end up inside the work file's name.
// grid_ has to stay declared before work_, which is built from it.
PitSurfaceWork::PitSurfaceWork(std::int32_t pit, int unit, std::string_view prefix)
    : unit_(unit), grid_(fortio::rtrim(DBNAME(2, 2, pit, 0))),
      work_(std::string(prefix) + "_Temporary_" + grid_ + ".TMP") {}

PitSurfaceWork::~PitSurfaceWork() {
    if (committed_) return;
    fortio::channels().close_quietly(unit_, true);
    platform::delete_file(work_);
}

void PitSurfaceWork::open(std::int32_t ncol) {
    fortio::channels().open_direct(unit_, work_, fortio::Status::Replace, static_cast<std::size_t>(model_recl(ncol)));
}

void PitSurfaceWork::commit() {
    fortio::channels().close(unit_);
    if (platform::rename_file(work_, grid_) != platform::kOk)
        platform::stop_with_error("ERROR: Cannot overwrite File " + grid_);
    // Set only after the rename, so a stop raised above still lets the destructor remove the work
    // file.
    committed_ = true;
}

}  // namespace store
