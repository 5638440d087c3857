// The reserve accumulator and the level records.
//
// Notation (counts of ReserveCounts, pit_design.hpp):
//   p  process 1..NUMPROC
//   i  item 1..NI, NI = NMINSMAX + VARDENS + 1: item 1 tonnage, item 1 + m
//      grade m times tonnage (m = 1..NMINSMAX), item NMINSMAX + 2 volume
//      when VARDENS = 1
//   c  class 1..NC, NC = NCUTSMAX + 1: class F (1..NCUTSMAX) the material
//      whose classification grade reached cut-off F of its process, scaled
//      by the ore fraction (cumulative for ascending cut-offs); class NC all
//      material, tonnage and volume unscaled, grade products scaled
//   r  rock-list entry 1..NRCKS (the seam number in a seam project)
// TONS(p, i, c, r) is held in 8-byte reals, process fastest, then item,
// class and rock: exactly the order of a level record, whose value
// (p, i, c, r) lies at byte 8 x ReserveCounts::index(p, i, c, r).
//
// Level records: a scratch direct-access file on channel 24, record k for
// level k (1 = lowest), each record the TONS of its level with no header.
// The input stage zeroes records 1..NLEV, each level of the pass adds into
// its own record, the ton-file writer and the statements read them back.
//
// ReservePass is the state of one pass that the ton-file writer, the
// statements' volume conversion and basis notes read after the levels.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "reserves/pit_design.hpp"

namespace reserves {

constexpr int kLevelChannel = 24;

// The scratch file of the level records.
class LevelStore {
public:
    // Opens channel 24 as a scratch file of records sized from `counts`
    // and writes records 1..nlev of zeros. A failed write is a
    // fortio::FileError.
    LevelStore(const ReserveCounts& counts, int nlev, int channel = kLevelChannel);
    // An already open scratch file of the right record length on `channel`.
    static LevelStore attach(const ReserveCounts& counts, int nlev, int channel = kLevelChannel);

    const ReserveCounts& counts() const { return counts_; }
    int levels() const { return nlev_; }
    int channel() const { return channel_; }
    std::size_t record_bytes() const { return counts_.level_values() * 8; }

    // Record `level` into `values` (counts().level_values() reals); a
    // missing or short record is a fortio::FileError.
    void read(int level, std::span<double> values) const;
    void write(int level, std::span<const double> values) const;
    // Only rock r's tonnage block of record `level` (block_values() reals),
    // read by its offset.
    void read_rock(int level, int r, std::span<double> block) const;

private:
    LevelStore(const ReserveCounts& counts, int nlev, int channel, bool attach);
    ReserveCounts counts_;
    int nlev_ = 0;
    int channel_ = kLevelChannel;
    mutable std::vector<std::byte> buf_;
};

// TONS of one level.
class Tons {
public:
    explicit Tons(const ReserveCounts& counts);

    const ReserveCounts& counts() const { return counts_; }
    void clear();
    double& at(int p, int i, int c, int r) { return v_[counts_.index(p, i, c, r)]; }
    double at(int p, int i, int c, int r) const { return v_[counts_.index(p, i, c, r)]; }
    std::span<double> values() { return v_; }
    std::span<const double> values() const { return v_; }
    // Rock r's tonnage block (block_values() reals, process fastest).
    std::span<const double> block(int r) const;

    // One block's tonnage t and volume v in process p and rock entry r, ore
    // fraction e, cut-off class L (0..NCUTSMAX): t to class NC; t x e to
    // classes 1..L; with VARDENS = 1 the volume likewise (v, and v x e).
    // The products are formed in 4-byte reals, the sums in 8-byte reals.
    void add_tonnage(int p, int r, int L, float t, float v, float e);
    // One block's grade product t x g x e of grade item m: to class NC and
    // to classes 1..L.
    void add_grade(int p, int r, int L, int m, float product);

    void load(const LevelStore& store, int level) { store.read(level, v_); }
    void save(const LevelStore& store, int level) const { store.write(level, v_); }

private:
    ReserveCounts counts_;
    std::vector<double> v_;
};

// A model of the pit-design record switched on, with its label and sub-type.
struct ModelSwitch {
    bool used = false;
    int label = 0;
    int subtype = 0;
};

// The state of one reserve pass that the writers read after the levels.
struct ReservePass {
    ReserveCounts counts;
    int NLEV = 0;
    std::array<std::int32_t, kMaxRocks> IRPT{};  // rock codes of the list
    std::array<float, kMaxRocks> MYDENS{};       // DENS as stored in KVR.ANS
    std::array<float, kMaxRocks> DENS{};         // after DENSFAC mode 1: full-block tonnage
    bool ITHOU = false;
    int IVOLMODE = 0;
    bool imperial = false;                       // length unit beginning with F
    float XSIZE = 0, YSIZE = 0, ZSIZE = 0;
    ModelSwitch density, void_model, ore_indicator;
    // Sub-category selection (SHLTON answers).
    int SUBCATEGORY = 0;
    int LTYPE = 0;
    int CATLABEL = 0;
    int CATMODEL = 0;
    std::array<std::int32_t, 99> SUBROCK{};
    std::array<std::int32_t, 99> USESUB{};
    std::array<std::string, 99> NAMESUB{};
    // CHKROCK[0] the count, CHKROCK[1..count] the kept codes in answer order.
    std::array<std::int32_t, 100> CHKROCK{};

    // The counts, rock list, densities, units and model switches of a
    // pit-design record and the project's block sizes and unit.
    static ReservePass from(const PitDesign& kvr, int nlev, float xsize, float ysize, float zsize,
                            bool imperial);
    // SUBCATEGORY .. NAMESUB as given, CHKROCK from the codes whose USESUB is 1.
    void set_subcategories(int subcategory, int ltype, int catlabel, int catmodel,
                           std::span<const std::int32_t> subrock, std::span<const std::int32_t> usesub,
                           std::span<const std::string> namesub);
    float block_volume() const { return XSIZE * YSIZE * ZSIZE; }
};

}  // namespace reserves
