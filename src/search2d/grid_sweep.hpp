// The sweep of a two-dimensional presort over the project's grid: for every
// node, row by row and column by column, its entry in the sort stream: -1
// outside the window IC1..IC2 x IR1..IR2 (or refused by the caller), 0 when
// no point lies in its search box, else CLOSE's or SECT2's list.
//
// The points are sorted once by y; each row takes the band of points within
// HY of its centre by a forward-moving window, sorts the band by x, and each
// node takes the points within HX of its column by a second forward-moving
// window; only those candidates are measured.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search2d/grid_answers.hpp"
#include "search2d/search2d.hpp"
#include "store/sortstream.hpp"

namespace search2d {

// The neighbour stream of a presort run, written on `channel`. When the run
// ends before end() (an error, an abort), the incomplete file is deleted as
// this goes, so that no estimation reads a stream without its end mark.
class PresortStream {
public:
    explicit PresortStream(int channel) : channel_(channel) {}
    ~PresortStream();
    PresortStream(const PresortStream&) = delete;
    PresortStream& operator=(const PresortStream&) = delete;

    // BUFFINIT in write mode of the blank-padded `name`: 0, or 1 when the
    // file cannot be opened.
    std::int32_t open(std::string_view name);
    // The end mark; the file is the caller's from now on.
    void end();

    store::SortStream stream;

private:
    int channel_;
    bool open_ = false, ended_ = false;
};

// The search of a run, from its answers.
struct SearchSetup {
    Search search;
    float HX = 0, HY = 0, HZ = 0;  // half-extents of the search box
    std::int32_t N = 1;            // nearest points, or points per sector
    std::int32_t IOPT = 1;         // 1 nearest, any other value octants
};

// What the searches cannot do, as the text of a refusal ("" when the
// answers can be used): nearest N outside 1..64, fewer than 1 point per
// sector, windows outside 1..NCOL or 1..NROW, an anisotropic search with
// AX(1,1) <= 0.
std::string search_refusal(const GridSearchAnswers& a, std::int32_t NCOL, std::int32_t NROW);

// The report lines of the search answers as entered, from the search type
// to the column window. `octant_for_other` prints the octant line for every
// IOPT other than 1 (else only for 2); an octant search asked for more than
// 6 points per sector gets a warning line.
std::vector<std::string> search_report_lines(const GridSearchAnswers& a, bool octant_for_other);

// R1 = R2 = RANGE; AROT(1) made grid-relative, ratios of AX(.,1), ROTMAT;
// with ISO 1 the box of SRCHBOX. An octant search holds at most 6 points
// per sector.
SearchSetup setup_search(const GridSearchAnswers& a, float project_rotation);

struct SweepGrid {
    std::int32_t NCOL = 0, NROW = 0;
    float XSIZE = 1, YSIZE = 1;
    std::int32_t IC1 = 1, IC2 = 0, IR1 = 1, IR2 = 0;
};

struct SweepHooks {
    // At the start of each searched row (progress, abort).
    std::function<void(std::int32_t row)> row;
    // True for a node of the window that is still not searched.
    std::function<bool(std::int32_t col)> skip;
    // A searched node whose box held candidates but none within range.
    std::function<void(std::int32_t row, std::int32_t col)> none;
};

// Writes one entry per node (NROW x NCOL, an empty row window writing only
// -1) to `out`; X, Y by point number. The level number and the end mark are
// the caller's.
void sweep_grid(const SweepGrid& g, const SearchSetup& s, std::span<const float> X, std::span<const float> Y,
                store::SortStream& out, const SweepHooks& hooks);

}  // namespace search2d
