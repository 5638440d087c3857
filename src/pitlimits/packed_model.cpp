/*
 * Turns the money grids into one short integer vector per column and values height intervals
 * against them. READMODELX first tries reload on the packed files of an earlier run; otherwise
 * build reads the grids row by row, SUMCVECTX sorts each column into ore or waste by its average,
 * and equal waste vectors share a slot. Ore vectors are first gathered in disk_ and moved into
 * whatever slots the waste leaves free, after which store writes both files. Later, MINDEXX makes
 * a column's vector available in a slot, and GETMOD or GETMODAPEX values an interval with that
 * slot and the column's layer tops.
 */
#include "pitlimits/packed_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/run.hpp"
#include "platform/boxes.hpp"
#include "platform/fileops.hpp"
#include "platform/kit.hpp"
#include "store/modelfile.hpp"
#include "store/seamstack.hpp"

namespace pitlimits {

using fortio::fmt_i;

// The missing marker is tested before scaling, and the limit of 32760 keeps a clamped value from
// ever equalling -32767. With monscl 0.5, 100.3 becomes 200.6 and packs as 201.
std::int16_t pack_money(float v, float monscl, bool& clamped) {
    clamped = false;
    if (v == store::kMissing) return kMissingMoney;
    const float q = std::round(v / monscl);
    if (q > static_cast<float>(kMoneyLimit) || q < -static_cast<float>(kMoneyLimit)) {
        clamped = true;
        return q > 0 ? kMoneyLimit : static_cast<std::int16_t>(-kMoneyLimit);
    }
    return static_cast<std::int16_t>(q);
}

void ColumnVectorRecord::encode(std::span<const std::int16_t> v, fortio::Bytes rec) {
    for (std::size_t i = 0; i < v.size(); ++i) fortio::put_i16(rec, 2 * i, v[i]);
}
void ColumnVectorRecord::decode(fortio::CBytes rec, std::span<std::int16_t> v) {
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = fortio::get_i16(rec, 2 * i);
}
// The record is at least 16 bytes long whatever the row count, so the four numbers fit; the rest
// is zeroed.
void PointerHead::encode(fortio::Bytes rec) const {
    std::fill(rec.begin(), rec.end(), std::byte{0});
    fortio::put_i32(rec, 0, maxmem);
    fortio::put_i32(rec, 4, h2);
    fortio::put_i32(rec, 8, h3);
    fortio::put_i32(rec, 12, nv);
}
PointerHead PointerHead::decode(fortio::CBytes rec) {
    return {fortio::get_i32(rec, 0), fortio::get_i32(rec, 4), fortio::get_i32(rec, 8), fortio::get_i32(rec, 12)};
}
void PointerColumn::encode(std::span<const std::int32_t> p, fortio::Bytes rec) {
    std::fill(rec.begin(), rec.end(), std::byte{0});
    for (std::size_t i = 0; i < p.size(); ++i) fortio::put_i32(rec, 4 * i, p[i]);
}
void PointerColumn::decode(fortio::CBytes rec, std::span<std::int32_t> p) {
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = fortio::get_i32(rec, 4 * i);
}

std::string data_file_name(std::int32_t label) { return "G1" + fmt_i(label, 2, 2) + ".CND"; }
std::string pointer_file_name(std::int32_t label) { return "G1" + fmt_i(label, 2, 2) + ".CNP"; }

// m counts missing layers: those before the first value, then those since the last one. A positive
// layer ends the work at once with 0, leaving missing layers as they are. For example, {missing,
// -10, -21, missing} becomes {-10, -10, -21, -21} with sum -62, and -62 / 4 truncates to -15. An
// average truncated to 0, as for {-1, 0, 0}, puts the column in the ore class too.
std::int16_t SUMCVECTX(std::span<std::int16_t> v, std::int32_t row, std::int32_t col, ConeReport& report,
                       bool& warned) {
    const auto n = static_cast<std::int32_t>(v.size());
    std::int32_t m = 0, sum = 0;
    bool seen = false;
    std::int16_t last = 0;
    for (std::int32_t j = 0; j < n; ++j) {
        const std::int16_t w = v[static_cast<std::size_t>(j)];
        if (w == kMissingMoney) {
            ++m;
            continue;
        }
        if (w > 0) return 0;
        if (!seen) {
            for (std::int32_t k = 0; k < j; ++k) v[static_cast<std::size_t>(k)] = w;
            // Counts this layer and the m leading ones just filled with its value.
            sum = (m + 1) * w;
            m = 0;
            seen = true;
            last = w;
            continue;
        }
        // A value after a gap: the result 0 makes build keep the column unshared in the ore class.
        if (m > 0) {
            report.out(" WARNING:  Missing money value (-999.99) between valid values");
            report.out("           in cone column at row/col/lev = " + fmt_i(row, 5) + fmt_i(col, 5) + fmt_i(j + 1, 5));
            report.lines += 2;
            warned = true;
            return 0;
        }
        sum += w;
        last = w;
    }
    if (!seen) {
        report.out(" WARNING:  Money values all -999.99 for cone column");
        report.out("           at row/column = " + fmt_i(row, 5) + fmt_i(col, 5));
        report.lines += 2;
        warned = true;
        return kMissingMoney;
    }
    // Only the trailing run is still missing here; it takes the last value, and the sum follows.
    for (std::int32_t k = n - m; k < n; ++k) v[static_cast<std::size_t>(k)] = last;
    sum += m * last;
    return static_cast<std::int16_t>(sum / n);
}

// Needs n of at least 1 and averages in rising order. The loop keeps avg(lo) <= x < avg(hi), so lo
// ends on the last equal entry: averages -30, -20, -20, -5 with x -20 give place 3. When x lies
// below all of them the answer 1 is no match, and the caller still has to compare.
std::int32_t BINSCONEX(std::span<const std::int16_t> colsum, std::span<const std::int32_t> iptr, std::int32_t n,
                       std::int16_t x) {
    auto avg = [&](std::int32_t i) { return colsum[static_cast<std::size_t>(iptr[static_cast<std::size_t>(i - 1)])]; };
    if (avg(1) > x) return 1;
    if (avg(n) <= x) return n;
    std::int32_t lo = 1, hi = n;
    while (hi > lo + 1) {
        const std::int32_t mid = (lo + hi) / 2;
        if (avg(mid) <= x) lo = mid;
        else hi = mid;
    }
    return lo;
}

// Slot 1 exists even for a maxmem of 0 or less. selev_ takes its size from index_, which works
// because index_ is declared, and so built, before it.
PackedModel::PackedModel(std::int32_t nrow, std::int32_t ncol, std::int32_t nseam, std::int32_t maxmem)
    : nrow_(nrow), ncol_(ncol), nseam_(nseam), maxmem_(maxmem),
      index_(static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol)),
      model_(static_cast<std::size_t>(nseam) * static_cast<std::size_t>(std::max(maxmem, 1))),
      selev_(index_.size() * static_cast<std::size_t>(nseam)) {}

// A column outside the slots is copied into slot 1, so its values last only until the next such
// call; finish with one column before asking for another. The sign of the result keeps the class.
std::int32_t PackedModel::MINDEXX(std::int32_t row, std::int32_t col) {
    const std::int32_t p = INDEX(row, col);
    if (std::abs(p) <= maxmem_) return p;
    const std::int16_t* rec = record_data(std::abs(p) - maxmem_);
    std::copy(rec, rec + nseam_, slot_data(1));
    return p < 0 ? -1 : 1;
}

// Walks the layers from the top down and clips each to the interval. With ITOP 30, IBOT 10 and
// FACT 2, a layer from 25 to 15 covers 10 of 20 units and gets x = 1. Height covered by no layer
// adds nothing, so the fractions can sum to less than FACT.
template <bool Apex>
LayerValue PackedModel::value(std::int32_t ITOP, std::int32_t IBOT, std::int32_t islot, float FACT,
                              std::int32_t col, std::int32_t row) const {
    LayerValue r;
    r.ILOW = ITOP;
    if (ITOP <= IBOT) return r;  // an interval of no height holds nothing
    const std::int16_t* w = model_.data() + static_cast<std::size_t>(islot - 1) * nseam_;
    const std::int32_t* top = selev_.data() + cell(row, col) * static_cast<std::size_t>(nseam_);
    const float height = static_cast<float>(ITOP - IBOT);
    bool past_ore = false;
    for (std::int32_t j = 0; j < nseam_; ++j) {
        const std::int32_t upper = top[j];
        const std::int32_t lower = j + 1 < nseam_ ? top[j + 1] : 0;
        // Layers are ordered downwards, so one whose top is at or below IBOT ends the walk; a
        // layer of no thickness ends it as well.
        if (upper == lower || upper <= IBOT) break;
        if (lower >= ITOP) continue;
        const std::int32_t hi = std::min(ITOP, upper), lo = std::max(IBOT, lower);
        const float x = static_cast<float>(hi - lo) / height * FACT;
        if (!(x > 0.0f)) continue;
        const float wx = x * static_cast<float>(w[j]);
        // For an apex block, waste lying over the first positive layer counts as ore, since it
        // comes out with it; everything beneath that layer is waste, even if positive. ILOW then
        // stops at the floor of the ore part, while a slab's ILOW follows every layer valued.
        const bool ore = Apex ? !past_ore : w[j] > 0;
        if (ore) {
            r.POSVAL = r.POSVAL + wx;
            r.POSFR = r.POSFR + x;
            r.ILOW = lo;
            if (Apex && w[j] > 0) past_ore = true;
        } else {
            r.NEGVAL = r.NEGVAL + wx;
            r.NEGFR = r.NEGFR + x;
            if (!Apex) r.ILOW = lo;
        }
    }
    // With FACT 1 and two equal layers of -40 and 30, the ore part is -20 + 15 = -5, so it all
    // moves to waste. A block without positive layers ends here too unless its value is 0. ILOW
    // stays as it was.
    if (Apex && r.POSFR > 0.0f && r.POSVAL < 0.0f) {
        r.NEGVAL = r.NEGVAL + r.POSVAL;
        r.NEGFR = r.NEGFR + r.POSFR;
        r.POSVAL = 0;
        r.POSFR = 0;
    }
    return r;
}

LayerValue PackedModel::GETMOD(std::int32_t ITOP, std::int32_t IBOT, std::int32_t islot, float FACT,
                               std::int32_t col, std::int32_t row) const {
    return value<false>(ITOP, IBOT, islot, FACT, col, row);
}

LayerValue PackedModel::GETMODAPEX(std::int32_t ITOP, std::int32_t IBOT, std::int32_t islot, float FACT,
                                   std::int32_t col, std::int32_t row) const {
    return value<true>(ITOP, IBOT, islot, FACT, col, row);
}

namespace {

// The packed files are current when the pointer file has the size of this
// grid and is not older than any money grid or the parameter file.
bool packing_current(const ConeParams& p, const std::string& pointer_file) {
    // One head record plus one record per column. Equal times count as current; only a strictly
    // newer grid or parameter file forces a new packing.
    const std::int64_t expect = (static_cast<std::int64_t>(p.NCOL) + 1) * static_cast<std::int64_t>(pointer_recl(p.NROW));
    if (platform::file_size(pointer_file) != expect) return false;
    const std::int64_t packed = platform::modified_time(pointer_file);
    if (platform::modified_time("APXSC" + fmt_i(p.MONLAB, 2, 2) + ".PRM") > packed) return false;
    for (std::int32_t s = 1; s <= p.NSEAM; ++s)
        if (platform::modified_time(fortio::rtrim(store::DBNAME(15, 1, p.MONLAB, s))) > packed) return false;
    return true;
}

void disk_lines(ConeReport& report, std::int32_t records) {
    report.out("");
    report.out("");
    report.out("  This model required " + fmt_i(records, 5) + " records of disk");
    report.out("  storage to load the money model for coning.");
}

}  // namespace

// Starts from an empty model of the run's size, dropping whatever this object held. The joined
// money copy is made before the packed files are looked at, because build reads its layers from
// that channel.
bool PackedModel::READMODELX(const ConeParams& p, ConeReport& report) {
    *this = PackedModel(p.NROW, p.NCOL, p.NSEAM, p.MAXMEM);
    int ierr = 0;
    store::DBMAKE(kMoneyCopyChannel, 15, 1, p.MONLAB, 0, static_cast<int>(store::model_recl(p.NCOL)),
                  kMoneyCopyFile, ierr);
    if (ierr != 0) return false;

    const std::string pointers = pointer_file_name(p.MONLAB);
    const std::string data = data_file_name(p.MONLAB);
    if (platform::file_exists(pointers)) {
        // The pointers address records of the data file, so neither file is of use without the
        // other and both go.
        if (!packing_current(p, pointers)) {
            platform::INFOBOX("Pointer file not current.  Will delete now and reinitialize.");
            store::DELFILE(data);
            store::DELFILE(pointers);
        } else {
            switch (reload(p)) {
                case Reload::Done:
                    fortio::channels().close(kMoneyCopyChannel, true);
                    return true;
                case Reload::Failed: return false;
                // reload may have filled part of the pointers and slots before giving up, so build
                // gets an empty model again.
                case Reload::Rebuild: *this = PackedModel(p.NROW, p.NCOL, p.NSEAM, p.MAXMEM); break;
            }
        }
    }
    return build(p, report);
}

// Takes over the packed files, checking them as it goes, because build can replace a model that
// turns out unusable. On success the data file stays open on its channel, as it does after store.
PackedModel::Reload PackedModel::reload(const ConeParams& p) {
    auto& ch = fortio::channels();
    const std::string pointers = pointer_file_name(p.MONLAB);
    const std::string data = data_file_name(p.MONLAB);
    const std::size_t vrecl = 2u * static_cast<std::size_t>(nseam_);
    // Reached with the pointer file unopened, open or already closed, so the closing has to bear
    // each of these.
    auto rebuild = [&] {
        platform::ERRBOX("ERROR 40 in reading old pointers");
        ch.close_quietly(kPointerChannel, true);
        ch.close_quietly(kDataChannel, true);
        return Reload::Rebuild;
    };
    fortio::DirectFile* pf = nullptr;
    fortio::DirectFile* df = nullptr;
    try {
        pf = &ch.open_direct(kPointerChannel, pointers, fortio::Status::Old, pointer_recl(nrow_));
        df = &ch.open_direct(kDataChannel, data, fortio::Status::Old, vrecl);
    } catch (const fortio::FileError&) {
        return rebuild();
    }
    std::vector<std::byte> rec(pointer_recl(nrow_));
    // An unreadable head ends the run with a message, unlike the later failures, which lead to a
    // new packing.
    if (!pf->read(1, rec)) {
        platform::ERRBOX("ERROR: Could not read prior pointer file " + pointers +
                         "\r(It is probably from an earlier release of\rStrativa).  Delete *.CND and *.CNP and\r"
                         "rerun the apxsc program.");
        return Reload::Failed;
    }
    const PointerHead head = PointerHead::decode(rec);
    // A pointer beyond MAXMEM means record p - MAXMEM, so pointers written under another MAXMEM
    // would address the wrong vectors. The bound on nv keeps the slot copies below inside model_.
    if (head.maxmem != maxmem_ || head.nv < 1 || head.nv > maxmem_) return rebuild();
    for (std::int32_t c = 1; c <= ncol_; ++c) {
        if (!pf->read(c + 1, rec)) return rebuild();
        std::vector<std::int32_t> column(static_cast<std::size_t>(nrow_));
        PointerColumn::decode(rec, column);
        for (std::int32_t r = 1; r <= nrow_; ++r) index_[cell(r, c)] = column[static_cast<std::size_t>(r - 1)];
    }
    ch.close(kPointerChannel);
    // Every record the pointers or the slots address, read once.
    const std::int64_t records = df->records();
    disk_.assign(static_cast<std::size_t>(records) * static_cast<std::size_t>(nseam_), 0);
    std::vector<std::byte> vrec(vrecl);
    for (std::int64_t d = 1; d <= records; ++d) {
        if (!df->read(d, vrec)) return rebuild();
        ColumnVectorRecord::decode(vrec, {record_data(static_cast<std::int32_t>(d)), static_cast<std::size_t>(nseam_)});
    }
    // Slot 1 is the working buffer and is not restored. The choice of record must match the one in
    // store.
    for (std::int32_t k = 2; k <= head.nv; ++k) {
        const std::int64_t d = k < head.h3 ? k : static_cast<std::int64_t>(head.h2) + k;
        if (d > records) return rebuild();
        const std::int16_t* from = record_data(static_cast<std::int32_t>(d));
        std::copy(from, from + nseam_, slot_data(k));
    }
    // Checks each pointer against the records or slots really loaded, so that MINDEXX and slot
    // need no checks of their own.
    for (std::int32_t pv : index_)
        if (std::abs(pv) > maxmem_ ? std::abs(pv) - maxmem_ > records : std::abs(pv) > head.nv) return rebuild();
    nv_ = head.nv;
    return Reload::Done;
}

// Memory for whole vectors goes to waste first, since one slot can serve many columns. Nothing is
// written before the end, so a user abort leaves no half-made packed files.
bool PackedModel::build(const ConeParams& p, ConeReport& report) {
    auto& kit = platform::kit();
    auto& ch = fortio::channels();
    const auto nseam = static_cast<std::size_t>(nseam_);
    const auto ncol = static_cast<std::size_t>(ncol_);
    // Holds one grid row with all its layers, the layers of a column side by side, so that a
    // column can be passed on as a span.
    std::vector<std::int16_t> section(nseam * ncol);  // section[(c-1)*nseam + s-1]
    std::vector<float> rowin(ncol);
    // Indexed by slot number, hence the extra entry; iptr lists the same slots in rising order of
    // average.
    std::vector<std::int16_t> colsum(static_cast<std::size_t>(maxmem_) + 1);
    std::vector<std::int32_t> iptr;
    iptr.reserve(static_cast<std::size_t>(maxmem_));
    std::int32_t nv = 1, ndisk = 0, nneg = 0;
    std::int64_t clamped_values = 0;
    disk_.clear();

    kit.put_string(platform::kStatusPhase, "Process Row");
    kit.put_string(platform::kStatusText, "Packing Money Values");
    kit.put_range(platform::kStatusBar, 1, nrow_);
    for (std::int32_t r = 1; r <= nrow_; ++r) {
        kit.put_progress(platform::kStatusBar, r);
        kit.put_string(platform::kStatusCounter, fmt_i(r, 4));
        for (std::int32_t s = 1; s <= nseam_; ++s) {
            if (frame::user_aborted()) return false;
            store::MODRREC(kMoneyCopyChannel, rowin, ncol_, store::model_record(s, r, nrow_), 1);
            for (std::size_t c = 0; c < ncol; ++c) {
                bool clamped = false;
                section[c * nseam + static_cast<std::size_t>(s - 1)] = pack_money(rowin[c], p.MONSCL, clamped);
                clamped_values += clamped;
            }
        }
        for (std::int32_t c = 1; c <= ncol_; ++c) {
            std::span<std::int16_t> v(section.data() + static_cast<std::size_t>(c - 1) * nseam, nseam);
            bool warned = false;
            const std::int16_t a = SUMCVECTX(v, r, c, report, warned);
            std::int32_t& pointer = index_[cell(r, c)];
            // The record number is the vector's place in disk_, so the counter and the append have
            // to stay together.
            auto to_disk = [&](int sign) {
                ++ndisk;
                pointer = sign * (maxmem_ + ndisk);
                disk_.insert(disk_.end(), v.begin(), v.end());
            };
            if (a >= 0) {
                to_disk(1);
                continue;
            }
            // Equal vectors have equal averages, so only the run of entries with average a needs
            // comparing. The walk starts at its last place and stops at the first lower average.
            // Columns of missing values only share a slot this way as well.
            if (nneg > 0) {
                bool shared = false;
                const std::int32_t place = BINSCONEX(colsum, iptr, nneg, a);
                for (std::int32_t f = place; f >= 1; --f) {
                    const std::int32_t k = iptr[static_cast<std::size_t>(f - 1)];
                    if (colsum[static_cast<std::size_t>(k)] < a) break;
                    if (std::equal(v.begin(), v.end(), slot_data(k))) {
                        pointer = -k;
                        shared = true;
                        break;
                    }
                }
                if (shared) continue;
            }
            ++nv;
            // Once the slots are full, new waste vectors go to records unshared, but later columns
            // can still match those already in slots. nv keeps counting past the limit.
            if (nv > maxmem_) {
                to_disk(-1);
                continue;
            }
            pointer = -nv;
            colsum[static_cast<std::size_t>(nv)] = a;
            std::copy(v.begin(), v.end(), slot_data(nv));
            // After the last place whose average is not above a.
            auto at = std::upper_bound(iptr.begin(), iptr.end(), a, [&](std::int16_t x, std::int32_t k) {
                return x < colsum[static_cast<std::size_t>(k)];
            });
            // Inserting after equal averages keeps the rising order that the next search depends
            // on.
            iptr.insert(at, nv);
            ++nneg;
        }
    }
    kit.put_progress(platform::kStatusBar, 1);

    if (clamped_values > 0) {
        report.out(" WARNING: " + fmt_i(clamped_values, 10) + " money values beyond the packing range were set to" +
                   " +-32760 units");
        report.lines += 1;
    }
    const std::int32_t nv0 = nv;
    std::int32_t h2 = 0, h3 = 1, nmoved = 0;
    // With no slot free, every record stays and the slots are filed behind them, at ndisk + k.
    if (nv0 >= maxmem_) {
        disk_lines(report, ndisk);
        h2 = ndisk;
        h3 = 1;
    } else {
        bool all = true;
        // Moves records into the free slots in record order. With MAXMEM 10, nv0 4 and 8 records,
        // records 1 to 6 fill slots 5 to 10 and two stay behind, giving h2 = 2 and h3 = 7.
        for (std::int32_t d = 1; d <= ndisk; ++d) {
            ++nv;
            if (nv > maxmem_) {
                disk_lines(report, ndisk - nmoved);
                all = false;
                break;
            }
            const std::int16_t* from = record_data(d);
            std::copy(from, from + nseam_, slot_data(nv));
            nmoved = d;
        }
        if (all) {
            report.out("");
            report.out("");
            report.out("  This model fit completely into memory.");
            report.out("  No disk storage was needed.");
        }
        h2 = ndisk - nmoved;
        h3 = nmoved + 1;
        // Only pointers to moved records change. In the same case pointer 13 means record 3 and
        // becomes 13 - 10 + 4 = slot 7, while 17 still means record 7; for that reason disk_ is
        // not compacted.
        for (std::int32_t& pv : index_) {
            const std::int32_t a = std::abs(pv);
            if (a > maxmem_ && a <= maxmem_ + nmoved) pv = (pv < 0 ? -1 : 1) * (a - maxmem_ + nv0);
        }
    }
    report.lines += 5;

    ch.close(kMoneyCopyChannel, true);
    report.lines = 3;
    // The count can stand above maxmem after either branch, but the slots end there.
    nv_ = std::min(nv, maxmem_);
    store(p, h2, h3);
    return true;
}

// Writes the state reload expects to find: the head, the pointers by column, then the vectors. The
// pointers must already have their final values.
void PackedModel::store(const ConeParams& p, std::int32_t h2, std::int32_t h3) {
    auto& ch = fortio::channels();
    fortio::DirectFile& pf =
        ch.open_direct(kPointerChannel, pointer_file_name(p.MONLAB), fortio::Status::Replace, pointer_recl(nrow_));
    std::vector<std::byte> rec(pointer_recl(nrow_));
    PointerHead{maxmem_, h2, h3, nv_}.encode(rec);
    pf.write(1, rec);
    std::vector<std::int32_t> column(static_cast<std::size_t>(nrow_));
    for (std::int32_t c = 1; c <= ncol_; ++c) {
        for (std::int32_t r = 1; r <= nrow_; ++r) column[static_cast<std::size_t>(r - 1)] = index_[cell(r, c)];
        PointerColumn::encode(column, rec);
        pf.write(c + 1, rec);
    }
    ch.close(kPointerChannel);

    const std::size_t vrecl = 2u * static_cast<std::size_t>(nseam_);
    fortio::DirectFile& df = ch.open_direct(kDataChannel, data_file_name(p.MONLAB), fortio::Status::Replace, vrecl);
    std::vector<std::byte> vrec(vrecl);
    const auto ndisk = static_cast<std::int32_t>(disk_.size() / static_cast<std::size_t>(nseam_));
    for (std::int32_t d = 1; d <= ndisk; ++d) {
        ColumnVectorRecord::encode({record_data(d), static_cast<std::size_t>(nseam_)}, vrec);
        df.write(d, vrec);
    }
    // Has to follow the loop above, because slots below h3 overwrite records whose vectors moved
    // to memory. With h2 2, h3 7 and 8 records, slots 2 to 6 take records 2 to 6, slots 7 to 10
    // take records 9 to 12, and records 7 and 8, still in use, are spared.
    for (std::int32_t k = 2; k <= nv_; ++k) {
        ColumnVectorRecord::encode(slot(k), vrec);
        df.write(k < h3 ? k : static_cast<std::int64_t>(h2) + k, vrec);
    }
    // The data file stays open on its channel until the end of the run.
}

}  // namespace pitlimits
