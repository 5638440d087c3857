/*
 * Keeps the tonnages of a reserve pass, one level in memory and the others in a scratch file, and
 * builds the pass state its writers read. Tons adds up single blocks by process, item, class and
 * rock, and its array has the order of a level record, so load and save move it without
 * rearranging. LevelStore passes the bytes through one buffer per object and finds its file by
 * channel number, so the channel must stay open while a store is used. ReservePass takes its
 * figures from the pit design first and the sub-category choice through a separate call.
 */
#include "reserves/tons.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"

namespace reserves {

namespace {

// The scratch file's name while it exists (it is removed when its channel
// closes).
constexpr const char* kLevelFile = "KVR_Temporary_Levels.TMP";

}  // namespace

// ---------------------------------------------------------------------------
// Level records

LevelStore::LevelStore(const ReserveCounts& counts, int nlev, int channel, bool attach)
    : counts_(counts), nlev_(nlev), channel_(channel), buf_(counts.level_values() * 8) {
    auto& ch = fortio::channels();
    if (attach) {
        // Only the record length is compared; that records 1..nlev exist is left to the caller.
        if (ch.direct(channel_).recl() != record_bytes())
            throw std::logic_error("level records of another length on channel " + std::to_string(channel_));
        return;
    }
    ch.open_direct(channel_, kLevelFile, fortio::Status::Scratch, record_bytes());
    std::fill(buf_.begin(), buf_.end(), std::byte{0});
    auto& f = ch.direct(channel_);
    // Every level gets a full record at once, so one that receives no tonnage reads back as zeros
    // instead of failing as missing.
    for (int k = 1; k <= nlev_; ++k) f.write(k, buf_);
}

LevelStore::LevelStore(const ReserveCounts& counts, int nlev, int channel) : LevelStore(counts, nlev, channel, false) {}

LevelStore LevelStore::attach(const ReserveCounts& counts, int nlev, int channel) {
    return LevelStore(counts, nlev, channel, true);
}

void LevelStore::read(int level, std::span<double> values) const {
    if (values.size() != counts_.level_values()) throw std::logic_error("level record of the wrong size");
    fortio::channels().direct(channel_).read_or_throw(level, buf_);
    // Little-endian 8-byte reals, one after another (fortio/codec.hpp).
    if (!buf_.empty()) std::memcpy(values.data(), buf_.data(), buf_.size());
}

void LevelStore::read_rock(int level, int r, std::span<double> block) const {
    const std::size_t n = counts_.block_values();
    if (block.size() != n || r < 1 || r > counts_.NRCKS) throw std::logic_error("rock block out of range");
    // Borrows the front of the record-sized buffer; the range test on r above ensures that a block
    // fits in it.
    const fortio::Bytes part(buf_.data(), 8 * n);
    auto& f = fortio::channels().direct(channel_);
    // With 12 values per block, rock 3 starts 8 x 12 x 2 = 192 bytes into the record.
    if (!f.read_part(level, 8 * n * static_cast<std::size_t>(r - 1), part))
        throw fortio::FileError(f.path(), "level record " + std::to_string(level) + " missing or short");
    if (n) std::memcpy(block.data(), buf_.data(), 8 * n);
}

// Replaces the whole record, so adding to a level means loading it first and saving it afterwards.
void LevelStore::write(int level, std::span<const double> values) const {
    if (values.size() != counts_.level_values()) throw std::logic_error("level record of the wrong size");
    if (!buf_.empty()) std::memcpy(buf_.data(), values.data(), buf_.size());
    fortio::channels().direct(channel_).write(level, buf_);
}

// ---------------------------------------------------------------------------
// Accumulator

Tons::Tons(const ReserveCounts& counts) : counts_(counts), v_(counts.level_values(), 0.0) {}

void Tons::clear() { std::fill(v_.begin(), v_.end(), 0.0); }

std::span<const double> Tons::block(int r) const {
    const std::size_t n = counts_.block_values();
    return std::span<const double>(v_).subspan(n * static_cast<std::size_t>(r - 1), n);
}

// With t = 100, e = 0.5 and L = 2, class NC gains 100 and classes 1 and 2 gain 50 each; with L = 0
// only class NC changes. When NMINSMAX is 3 the volume is item 5, after tonnage and three grades.
void Tons::add_tonnage(int p, int r, int L, float t, float v, float e) {
    const int NC = counts_.classes();
    const int vol = counts_.NMINSMAX + 2;
    at(p, 1, NC, r) += t;
    if (counts_.VARDENS == 1) at(p, vol, NC, r) += v;
    // Formed as floats before being added to the 8-byte sums; widening the factors first would
    // change the low digits of the totals.
    const float te = t * e;
    const float ve = v * e;
    for (int F = 1; F <= L; ++F) {
        at(p, 1, F, r) += te;
        if (counts_.VARDENS == 1) at(p, vol, F, r) += ve;
    }
}

// The product arrives already multiplied by the ore fraction, so class NC takes the same amount as
// the cut-off classes, unlike in add_tonnage. Item m + 1 skips the tonnage in item 1.
void Tons::add_grade(int p, int r, int L, int m, float product) {
    at(p, m + 1, counts_.classes(), r) += product;
    for (int F = 1; F <= L; ++F) at(p, m + 1, F, r) += product;
}

// ---------------------------------------------------------------------------
// Pass state

ReservePass ReservePass::from(const PitDesign& kvr, int nlev, float xsize, float ysize, float zsize, bool imperial) {
    ReservePass s;
    s.counts = kvr.counts();
    s.NLEV = nlev;
    // Runs over the full arrays, not just the NRCKS entries in use. DENS starts as a copy of
    // MYDENS, which keeps the stored density when DENS is later turned into block tonnage.
    for (int r = 1; r <= kMaxRocks; ++r) {
        s.IRPT[r - 1] = kvr.rock_code(r);
        s.MYDENS[r - 1] = kvr.density(r);
        s.DENS[r - 1] = kvr.density(r);
    }
    s.ITHOU = kvr.ITHOU();
    s.IVOLMODE = kvr.IVOLMODE();
    s.imperial = imperial;
    s.XSIZE = xsize;
    s.YSIZE = ysize;
    s.ZSIZE = zsize;
    const frame::AnswerRecord& rec = kvr.record();
    s.density = {kvr.VARDENS() == 1, rec.get_int("DENSLABEL"), MDX(rec.get_int("DENSKIND"))};
    s.void_model = {rec.get_int("IVOID") == 1, rec.get_int("VOIDLABEL"), MDX(rec.get_int("VOIDKIND"))};
    s.ore_indicator = {rec.get_int("IOREIND") == 1, rec.get_int("OREINDLABEL"), MDX(rec.get_int("OREINDKIND"))};
    return s;
}

void ReservePass::set_subcategories(int subcategory, int ltype, int catlabel, int catmodel,
                                    std::span<const std::int32_t> subrock, std::span<const std::int32_t> usesub,
                                    std::span<const std::string> namesub) {
    SUBCATEGORY = subcategory;
    LTYPE = ltype;
    CATLABEL = catlabel;
    CATMODEL = catmodel;
    // Cleared first, or a shorter selection would leave codes of an earlier call behind the new
    // count.
    CHKROCK.fill(0);
    int n = 0;
    // Lists shorter than 99 are filled up with 0 and blank names; entries beyond 99 are ignored.
    for (std::size_t i = 0; i < SUBROCK.size(); ++i) {
        SUBROCK[i] = i < subrock.size() ? subrock[i] : 0;
        USESUB[i] = i < usesub.size() ? usesub[i] : 0;
        NAMESUB[i] = i < namesub.size() ? namesub[i] : std::string(32, ' ');
        // Counting up before storing leaves slot 0 free for the count, and 99 codes at most fit
        // the 100 slots. Codes 5, 7, 9 with flags 1, 0, 1 give CHKROCK = 2, 5, 9.
        if (USESUB[i] == 1) CHKROCK[static_cast<std::size_t>(++n)] = SUBROCK[i];
    }
    CHKROCK[0] = n;
}

}  // namespace reserves
