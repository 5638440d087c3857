// The phase-block model of the phase maps: which phase takes each block of
// the print window, and the recoding of one printed line of phase
// characters into map characters.
//
// A phase is the material between two consecutive surfaces of the list
// topography (label 0), pit PHASE(1), ..., pit PHASE(NPHASE). The phase
// character of a block is '@' + p: p = 0 above every surface (air),
// p = 1..NPHASE taken by phase p, p = NPHASE + 1 below the last pit.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace stgmap {

constexpr std::int64_t kMaxPhaseBlocks = 1000000;  // MAXPHASEBLOCKS
constexpr int kMaxPhases = 20;
constexpr int kFirstSurfaceChannel = 20;

// The print window: rows, columns and levels numbered from 1.
struct Window {
    std::int32_t IROW1 = 1, IROW2 = 1, ICOL1 = 1, ICOL2 = 1, ILEV1 = 1, ILEV2 = 1;
    std::int64_t nrows() const { return std::int64_t{IROW2} - IROW1 + 1; }
    std::int64_t ncols() const { return std::int64_t{ICOL2} - ICOL1 + 1; }
    std::int64_t nlevs() const { return std::int64_t{ILEV2} - ILEV1 + 1; }
    std::int64_t blocks() const { return nrows() * ncols() * nlevs(); }
};

// The code table and printout choice of REFORM and the legend.
struct Coding {
    std::int32_t ICHOICE = 1;  // 1 ore/waste by phase, 2 grade intervals, 3 rock codes
    std::int32_t NCODES = 0;
    std::span<const char> PCODES;   // at least max(NCODES, 1) entries
    std::span<const float> GCODES;  // the same
    float ORECUT = 0;
};

// The abort request of the progress dialog, polled on every call but asked
// of the dialog only once per kEvery calls (the first call included): the
// per-block loops call it far too often for a look at the window each time.
class AbortPoll {
public:
    static constexpr int kEvery = 4096;
    bool aborted();

private:
    int count_ = kEvery - 1;
};

// Prepares the phase list of the answers: a first pit 0 gives one phase,
// down to the pit in the second entry; a second entry 0 gives none.
void prepare_phases(std::array<std::int32_t, kMaxPhases>& PHS, std::int32_t& NPHASE);

// Quantizes a topography value to a multiple of `scale`, truncated toward
// zero through a 16-bit count of steps: a count beyond the 16-bit range
// saturates, and the missing value (or a value that is not a number) is
// lower than every block.
float quantize_topography(float v, float scale);

class PhaseModel {
public:
    PhaseModel() : PHCHAR_(static_cast<std::size_t>(kMaxPhaseBlocks)) {}

    // PHASINIT: records the window and the phase list, opens the surfaces
    // (channels from 20 up) and assigns the phase of every block of the
    // window. 1 after its error box (too many blocks, a surface refused)
    // or a confirmed abort, else 0.
    int PHASINIT(std::span<const std::int32_t> PHS, std::int32_t NPHASE, const Window& w, std::int32_t ncol,
                 float lev_size, float scale, bool interactive);

    // The phase character of a block of the window.
    char GETPHASE(std::int32_t row, std::int32_t col, std::int32_t lev) const {
        const std::int64_t i = (std::int64_t{lev} - w_.ILEV1) * w_.nrows() * w_.ncols() +
                               (std::int64_t{col} - w_.ICOL1) * w_.nrows() + (std::int64_t{row} - w_.IROW1);
        return PHCHAR_[static_cast<std::size_t>(i)];
    }

    // REFORM: recodes line[0..n) from phase characters to map characters
    // with the block grades and rock codes of the same positions. 1 after
    // the illegal-choice error box or a confirmed abort (the rest of the
    // line stays as it was), else 0.
    int REFORM(std::span<char> line, std::span<const float> grade, std::span<const float> rock, const Coding& c,
               bool interactive);

    std::int32_t NPHASE() const { return NPHASE_; }
    std::int32_t PHASE(int e) const { return PHASE_[static_cast<std::size_t>(e)]; }
    const Window& window() const { return w_; }

private:
    std::int32_t NPHASE_ = 0;
    std::array<std::int32_t, 101> PHASE_{};
    std::array<int, 101> INUNIT_{};
    Window w_;
    std::vector<char> PHCHAR_;
    std::vector<float> TOPOVAL_;
    AbortPoll abort_;
};

}  // namespace stgmap
