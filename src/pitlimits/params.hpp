// The run parameters of a floating-cone run and its report state.
//
// ConeParams is filled once from the answer set, the money parameter file,
// the project record and the seam hierarchy before any stage starts; the
// packing, the level reading and the engine only read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pitlimits/slopes.hpp"

namespace pitlimits {

struct ConeParams {
    std::string PIT_TITLE = std::string(64, ' ');
    std::int32_t IPITST = 0;  // starting pit (0 = the original topography)
    std::int32_t IPITEN = 1;  // number of the resulting pit
    std::string APXFIL;       // apex limit polygon file
    float TOPRND = 1;         // rounding unit of every height
    float MINPRF = 0;         // minimum profit per ore block mined
    float BOTRAD = 0;         // bottom radius of the cone
    float BOTRDR = 0;         // BOTRAD / TOPRND
    std::int32_t LOWLEV = 1;  // lowest level to mine from
    std::int32_t MONLAB = 1;  // grade label of the money model
    std::int32_t MAXSCR = 0;  // scour runs after the main run
    bool LAPXLM = false;      // apex limit polygon in force
    std::string APXTTL = std::string(64, ' ');
    float MONSCL = 1;  // money of one packed unit
    SlopeTable slopes;
    std::int32_t NROW = 1, NCOL = 1, NLEV = 1;
    double XORIG = 0, YORIG = 0, ZORIG = 0;
    float ROTANG = 0;
    float XBLK = 1, YBLK = 1, ZBLK = 1;  // block sizes in rounding units
    std::int32_t IXBLK = 1, IYBLK = 1, IZBLK = 1;
    std::int32_t NSEAM = 1;
    std::int32_t MAXMEM = 1;  // packed vectors held in memory
    std::string MONNAM = std::string(6, ' ');
};

// Column vectors held in memory: slots of NSEAM values within this budget.
constexpr std::int32_t kMemoryBudget = 10000;
inline std::int32_t memory_slots(std::int32_t nseam) { return kMemoryBudget / nseam - 1; }

// Level index of a height: whole rounding units, halves away from zero.
std::int32_t level_index(float height, float toprnd);

// Money of one packed unit for a money model between `minimum` and
// `maximum`: every value of the range fits in +-32760 units.
float money_scale(float minimum, float maximum);

// The report CONE.PRN: channel, page and line count shared by every stage.
struct ConeReport {
    static constexpr int kPageLines = 58;
    int channel = 1;
    int page = 1;
    int lines = 1;

    void out(std::string_view line) const;
    // A new page with its page line (PRTHEAD).
    void new_page();
    // A new page (line count 3) unless `lines` more fit on this one, that is
    // unless the line count exceeds kPageLines - lines.
    void make_room(int more);
};

}  // namespace pitlimits
