/*
 * Gives CALCST its input values, titles and rock filter, and writes the thickness catalogue. The
 * project type selects a data kind, which in turn selects the report line and the label table.
 * Grid values come through RowCache, where ReadGrid turns a running cell into a record and calls
 * load when the slot holds a different one. Files are reached through the shared channel table, so
 * a caller must have its file open on the channel it names. Unreadable grid records and catalogue
 * failures write a report line and then stop the run.
 */
#include "programs/calcst/calcst_dataset.hpp"

#include <algorithm>
#include <stdexcept>
#include <unistd.h>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "platform/stop.hpp"
#include "programs/calcst/console.hpp"
#include "store/pitlist.hpp"

namespace calcst {

// ---- the data set of the project type ----------------------------------

DataKind kind_of(int project_type) {
    // Types 3 and 5 reach Models through the default, together with any unknown type.
    switch (project_type) {
        case 1: return DataKind::Samples;
        case 4: return DataKind::Composites;
        case 2: return DataKind::Surfaces;
        default: return DataKind::Models;
    }
}

std::string_view kind_text(DataKind kind) {
    switch (kind) {
        case DataKind::Samples: return "Manipulate Sample Values";
        case DataKind::Composites: return "Manipulate Composite Values";
        case DataKind::Surfaces: return "Manipulate Surface Values";
        case DataKind::Models: break;
    }
    return "Manipulate Grade/Rock Values";
}

// Surfaces have no label table of their own here and share the grade labels with models. The table
// belongs to the project, so the reference must not outlive it.
const store::LabelTable& label_names(const store::Project& p, DataKind kind) {
    switch (kind) {
        case DataKind::Samples: return p.LABSNAM;
        case DataKind::Composites: return p.LABCNAM;
        default: return p.LABGNAM;
    }
}

// ---- row cache ----------------------------------------------------------

RowCache::RowCache(int ncol) : ncol_(ncol) {
    // ReadGrid divides by the column count, so zero has to be refused here.
    if (ncol < 1) throw std::invalid_argument("RowCache: rows of at least one column");
    // The row's size also sets how many bytes load asks for: ncol values of 4 bytes each.
    for (Slot& s : slots_) s.row.assign(static_cast<std::size_t>(ncol), 0.0f);
}

void RowCache::clear() {
    // Records count from 1, so -1 matches none and the next ReadGrid on the slot must read. The
    // old values stay in the row but cannot be reached.
    for (Slot& s : slots_) s.record = -1;
}

RowCache::Slot& RowCache::slot_at(int slot) {
    if (slot < 1 || slot > kSlots) throw std::out_of_range("ReadGrid: slot " + std::to_string(slot));
    return slots_[static_cast<std::size_t>(slot - 1)];
}

// Cell 0 is refused because ReadGrid's arithmetic would turn it into a wrong place: with 10
// columns, (0 - 1) / 10 + 1 is record 1, and the index in the row would be -1.
void RowCache::cell_below_one(std::int64_t cell) {
    if (cell < 0) {
        clear();
        return;
    }
    throw std::out_of_range("ReadGrid: running cell 0");
}

void RowCache::load(Slot& s, std::int64_t rec, int channel) {
    // Counts the attempt, before it is known whether the read succeeds.
    ++s.reads;
    bool ok = false;
    // A channel with no direct file open leaves ok false and ends in the same message as a failed
    // read.
    if (fortio::DirectFile* f = fortio::channels().direct_if(channel)) {
        try {
            ok = f->read(rec, std::as_writable_bytes(std::span(s.row)));
        } catch (const fortio::FileError&) {
            ok = false;
        }
    }
    if (!ok) {
        static const fortio::Format where("('Channel ',I2,'Record ',I8)");
        const std::string text = fortio::pad(where.line({channel, rec}), 64);
        PRNMSG("Error in ReadGrid " + std::string(fortio::trim(text)));
        platform::stop_run("ReadGrid: record unreadable");
    }
    // Set only after a good read, so a slot is never marked with a record it failed to load.
    s.record = rec;
}

// ---- thickness catalogue -----------------------------------------------

void ThicknessRecord::encode(const ThicknessEntry& e, fortio::Bytes rec) {
    // The buffer must hold at least 68 bytes, since the fill runs to kLength without checking.
    std::fill(rec.begin(), rec.begin() + kLength, std::byte{0});
    fortio::layout::encode(e, rec);
}

ThicknessEntry ThicknessRecord::decode(fortio::CBytes rec) {
    ThicknessEntry e;
    fortio::layout::decode(rec, e);
    return e;
}

namespace {

// Never returns, so THKFILE can use its file pointer after the catch block without testing it for
// null.
[[noreturn]] void thickness_stop(const std::string& what) {
    PRNMSG("ERROR: " + what + " thickness catalogue " + kThicknessFile);
    platform::stop_run(what + " " + kThicknessFile);
}

}  // namespace

// Checks the entry before touching any file, so a bad number leaves the catalogue as it was. Then
// it opens or creates the file, marks records free where needed, writes the entry and closes the
// channel.
void THKFILE(std::int32_t entry, std::string_view title, int channel) {
    if (entry < 0 || entry > ThicknessRecord::kRecords)
        thickness_stop("Entry " + std::to_string(entry) + " is outside 0 to 99 of the");
    fortio::Channels& ch = fortio::channels();
    const auto existing = fortio::find_existing(kThicknessFile);
    fortio::DirectFile* f = nullptr;
    try {
        if (existing && ::access(existing->c_str(), W_OK) != 0) throw fortio::FileError(*existing, "not writable");
        f = existing ? &ch.open_direct(channel, *existing, fortio::Status::Old, ThicknessRecord::kLength)
                     : &ch.open_direct(channel, kThicknessFile, fortio::Status::New, ThicknessRecord::kLength);
        // A file that opened for reading only is treated as a failed open, before any record is
        // written.
        if (!f->read_only().empty()) throw fortio::FileError(kThicknessFile, f->read_only());
    } catch (const fortio::FileError&) {
        ch.close_quietly(channel);
        thickness_stop(existing ? "Cannot open the" : "Cannot create the");
    }
    std::array<std::byte, ThicknessRecord::kLength> rec{};
    try {
        // A new catalogue has every entry free before its first one is used.
        if (!existing || entry == 0) {
            // A default entry has number -1 and a blank title, which marks a record free. For
            // entry 5 in a new catalogue, records 1 to 99 are written free and record 5 is then
            // written again with its title.
            ThicknessRecord::encode(ThicknessEntry{}, rec);
            for (std::int32_t n = 1; n <= ThicknessRecord::kRecords; ++n) f->write(n, rec);
        }
        if (entry != 0) {
            ThicknessRecord::encode(ThicknessEntry{entry, fortio::pad(title, 64)}, rec);
            f->write(entry, rec);
        }
        ch.close(channel);
    } catch (const fortio::FileError&) {
        ch.close_quietly(channel, !existing);
        thickness_stop("Cannot write the");
    }
}

// ---- surface titles ------------------------------------------------------

void SURFEXIST(int channel, std::span<std::string, 99> lines) {
    // I2.1 gives two columns with at least one digit, so 7 becomes "(  7 )" and 12 becomes "( 12
    // )", in line with the fixed text of entry 0.
    static const fortio::Format number("('( ',I2.1,' )')");
    for (int n = 1; n <= 99; ++n) {
        store::PitEntry e;
        store::CONEGET(n, e, channel);
        const std::string field = number.line({n});
        lines[static_cast<std::size_t>(n - 1)] =
            fortio::pad(field + (e.start == -1 ? std::string(" No Surface Currently Exists") : e.title),
                        kSurfaceTitleLength);
    }
    fortio::channels().close_quietly(channel);
}

SurfaceTitles surface_titles(int channel) {
    SurfaceTitles t;
    t[0] = fortio::pad("(  0 ) Original Topography Surface", kSurfaceTitleLength);
    // The span starts at the second element, so pit n lands in t[n] and the index equals the pit
    // number.
    SURFEXIST(channel, std::span<std::string, 99>(t.data() + 1, 99));
    return t;
}

// ---- rock types -----------------------------------------------------------

RockList rock_list(const frame::AnswerRecord& answers) {
    RockList r;
    r.count = std::clamp(answers.get_int("NROCKS"), 0, RockList::kMaxCodes);
    // Copies all 99 codes whatever the count is; used() cuts the list to the codes in force.
    for (int i = 1; i <= RockList::kMaxCodes; ++i)
        r.codes[static_cast<std::size_t>(i - 1)] = answers.get_int("VALIDROCK", i);
    return r;
}

// With codes 10, 20, 30 and count 2, code 20 is accepted at position 2 and code 30 is rejected. A
// rejected code leaves position at its earlier value, so read it only when the result is false.
bool ROCKCHK(std::int32_t code, std::int32_t flag, std::int32_t count, std::int64_t& rejected,
             std::int64_t& accepted, std::span<const std::int32_t> codes, std::int32_t& position) {
    if (flag == 0) {
        ++accepted;
        position = 0;
        return false;
    }
    const std::int64_t listed = static_cast<std::int64_t>(codes.size());
    // A negative count becomes 0, which rejects every code while the flag is set.
    const auto k = static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, listed));
    for (std::size_t i = 0; i < k; ++i) {
        if (codes[i] == code) {
            ++accepted;
            position = static_cast<std::int32_t>(i + 1);
            return false;
        }
    }
    ++rejected;
    return true;
}

// ---- drill holes ------------------------------------------------------------

IntervalPoints interval_points(store::DhReadState& st, const store::HoleHeader& h, float from, float to) {
    IntervalPoints p;
    p.from = SURV1(st, h, from);
    p.to = SURV1(st, h, to);
    // The middle is surveyed at its own depth, 15 for an interval from 10 to 20, because on a
    // curved hole the average of the two end points would lie off the path.
    p.mid = SURV1(st, h, (from + to) / 2.0f);
    return p;
}

}  // namespace calcst
