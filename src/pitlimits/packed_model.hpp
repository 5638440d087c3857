// The packed money model of a seam project: one 16-bit vector of NSEAM
// layer values per grid column (layer 1 the topmost), MAXMEM - 1 of them
// held in memory slots 2..MAXMEM (slot 1 is the working buffer), the rest
// in the data file G1nn.CND; waste columns (every layer 0 or less, a
// negative average) share a vector when they are equal. The pointer of a
// column tells where its vector lives and its class:
//
//   1 < p <= M      ore class, slot p        p > M    ore class, record p - M
//   -M <= p < -1    waste class, slot -p     p < -M   waste class, record -p - M
//
// with M = MAXMEM. The pointer file G1nn.CNP holds a head record (MAXMEM,
// H2, H3, NV) and one record of NROW pointers per column; in-memory slot k
// is kept in the data file at record k when k < H3, else at H2 + k. Both
// files stay in the project folder and are reused by the next run on the
// same money model while they are current.
//
// The column level records (the level of the top of every seam layer of a
// column) are held here too: layer j spans SELEV(j + 1) .. SELEV(j), with
// SELEV(NSEAM + 1) = 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fortio/codec.hpp"
#include "pitlimits/params.hpp"

namespace pitlimits {

constexpr std::int16_t kMissingMoney = -32767;
constexpr std::int16_t kMoneyLimit = 32760;

// Channels of the packing.
constexpr int kDataChannel = 22;
constexpr int kPointerChannel = 23;
constexpr int kMoneyCopyChannel = 115;
inline constexpr const char* kMoneyCopyFile = "CONE_Temporary_Money.TMP";

// Packed value of a money value: round(v / MONSCL) halves away from zero,
// -999.99 the missing marker; values beyond +-32760 units are clamped
// (`clamped` set).
std::int16_t pack_money(float v, float monscl, bool& clamped);

// Record codecs of the two packed files.
struct ColumnVectorRecord {  // G1nn.CND: NSEAM 2-byte values
    static void encode(std::span<const std::int16_t> v, fortio::Bytes rec);
    static void decode(fortio::CBytes rec, std::span<std::int16_t> v);
};
struct PointerHead {  // G1nn.CNP record 1
    std::int32_t maxmem = 0, h2 = 0, h3 = 1, nv = 1;
    void encode(fortio::Bytes rec) const;
    static PointerHead decode(fortio::CBytes rec);
};
struct PointerColumn {  // G1nn.CNP records 2..NCOL + 1: NROW pointers
    static void encode(std::span<const std::int32_t> p, fortio::Bytes rec);
    static void decode(fortio::CBytes rec, std::span<std::int32_t> p);
};
// Record length of the pointer file.
inline std::size_t pointer_recl(std::int32_t nrow) { return 4u * static_cast<std::size_t>(nrow < 4 ? 4 : nrow); }
// "G1nn.CND" and "G1nn.CNP".
std::string data_file_name(std::int32_t label);
std::string pointer_file_name(std::int32_t label);

// Prepares one column vector in place (missing layers before the first and
// after the last value take their neighbour's value) and returns its
// average: 0 for a column with a positive layer or a gap of missing values
// between values (both lines warned), -32767 for a column of missing values
// only (warned), else the sum over NSEAM truncated. Warnings go to the
// report; `warned` is set for them.
std::int16_t SUMCVECTX(std::span<std::int16_t> v, std::int32_t row, std::int32_t col, ConeReport& report,
                       bool& warned);

// Last list place (1-based) of `iptr`'s first n entries whose average
// (colsum[iptr[i]]) is not above x; 1 when x lies below the first.
std::int32_t BINSCONEX(std::span<const std::int16_t> colsum, std::span<const std::int32_t> iptr, std::int32_t n,
                       std::int16_t x);

// Ore and waste parts of a level interval of one column.
struct LayerValue {
    float POSFR = 0, POSVAL = 0, NEGFR = 0, NEGVAL = 0;
    std::int32_t ILOW = 0;  // floor reached
};

class PackedModel {
public:
    PackedModel() = default;
    PackedModel(std::int32_t nrow, std::int32_t ncol, std::int32_t nseam, std::int32_t maxmem);

    std::int32_t nrow() const { return nrow_; }
    std::int32_t ncol() const { return ncol_; }
    std::int32_t nseam() const { return nseam_; }
    std::int32_t maxmem() const { return maxmem_; }
    std::int32_t slots_used() const { return nv_; }

    std::int32_t INDEX(std::int32_t row, std::int32_t col) const { return index_[cell(row, col)]; }
    // The slot of the column's vector (1 after a data file record was put
    // into the working buffer), signed by its class.
    std::int32_t MINDEXX(std::int32_t row, std::int32_t col);
    std::span<const std::int16_t> slot(std::int32_t k) const {
        return {model_.data() + static_cast<std::size_t>(k - 1) * nseam_, static_cast<std::size_t>(nseam_)};
    }
    // Level of the top of seam layer j (1..NSEAM + 1) of a column.
    std::int32_t SELEV(std::int32_t row, std::int32_t col, std::int32_t j) const {
        return j > nseam_ ? 0 : selev_[cell(row, col) * static_cast<std::size_t>(nseam_) + static_cast<std::size_t>(j - 1)];
    }
    void set_SELEV(std::int32_t row, std::int32_t col, std::int32_t j, std::int32_t level) {
        selev_[cell(row, col) * static_cast<std::size_t>(nseam_) + static_cast<std::size_t>(j - 1)] = level;
    }

    // The layer valuation of the interval IBOT..ITOP of a column, with its
    // vector in slot `islot`: each layer's share of the interval times FACT
    // goes to the ore part (positive value) or the waste part.
    LayerValue GETMOD(std::int32_t ITOP, std::int32_t IBOT, std::int32_t islot, float FACT, std::int32_t col,
                      std::int32_t row) const;
    // The same for an apex block: the ore part takes every layer down to and
    // including the first positive one; a negative ore part joins the waste.
    LayerValue GETMODAPEX(std::int32_t ITOP, std::int32_t IBOT, std::int32_t islot, float FACT, std::int32_t col,
                          std::int32_t row) const;

    // Packs the money grids (or reloads the packed files when they are
    // current); false when the run must end (box shown, or the user aborted).
    bool READMODELX(const ConeParams& p, ConeReport& report);

private:
    std::size_t cell(std::int32_t row, std::int32_t col) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(ncol_) + static_cast<std::size_t>(col - 1);
    }
    std::int16_t* slot_data(std::int32_t k) { return model_.data() + static_cast<std::size_t>(k - 1) * nseam_; }
    std::int16_t* record_data(std::int32_t d) { return disk_.data() + static_cast<std::size_t>(d - 1) * nseam_; }
    template <bool Apex>
    LayerValue value(std::int32_t ITOP, std::int32_t IBOT, std::int32_t islot, float FACT, std::int32_t col,
                     std::int32_t row) const;
    enum class Reload { Done, Rebuild, Failed };
    Reload reload(const ConeParams& p);
    bool build(const ConeParams& p, ConeReport& report);
    void store(const ConeParams& p, std::int32_t h2, std::int32_t h3);

    std::int32_t nrow_ = 0, ncol_ = 0, nseam_ = 1, maxmem_ = 1, nv_ = 1;
    std::vector<std::int32_t> index_;
    std::vector<std::int16_t> model_;  // slots 1..MAXMEM
    std::vector<std::int16_t> disk_;   // the data file's records, as the pointers address them
    std::vector<std::int32_t> selev_;
};

}  // namespace pitlimits
