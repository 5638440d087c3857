// The two neighbour searches of the presort.
//
// SECT3_NB: the nearest points of each of six sectors around the block
// centre (+X, +Y, -X, -Y, above, below), written sector by sector, the
// sector with the nearest point first.
// CLOSE_NB: the ISECTPT nearest points inside a search shape, nearest first.
//
// Both walk the candidates of the bucket grid in its fixed order, test them
// in a fixed order, limit the points taken from one drill hole and hand the
// block's entry (the chosen point numbers) to an EntrySink, which writes the
// count and the numbers to the sort stream. All distance arithmetic is in
// 4-byte reals; distances are compared as squares.
#pragma once

#include <cstdint>
#include <span>

#include "presort/context.hpp"

namespace presort {

// Receives the entry of every searched block: its point numbers (the count
// is their number; an empty entry is the count 0).
class EntrySink {
public:
    virtual ~EntrySink() = default;
    virtual void entry(std::span<const std::int32_t> points) = 0;
};

// The per-block arguments of a search.
struct BlockQuery {
    float x = 0, y = 0, z = 0;  // block centre in the search frame (grid frame on the fly)
    float u = 0;                // the block's external value
    int ISECTPT = 1;            // points per sector, or number of nearest points
    float RANGE = 0;
    float UKSLIM = 0;
    int UKRIGE = 0;
    int SQUARECHECK = 0;        // nearest search: 0 sphere, 1 cube, 2 cylinder, 3 the block
    float xsize = 0, ysize = 0, zsize = 0;  // block sizes (shape 3)
    // Radius of the cells visited around the unturned centre when it must
    // exceed RANGE: on the fly a block's matrix may stretch its search
    // ellipsoid beyond RANGE in the grid frame.
    float reach = 0;
    float cell_radius() const { return reach > RANGE ? reach : RANGE; }
};

struct SearchResult {
    std::int32_t holes = 0;   // distinct drill holes among the written points
    std::int32_t points = 0;  // written points
    bool abort = false;       // the run must end; nothing was written
};

// The sector (1..6) of an offset from the block centre.
int sector_of(float dx, float dy, float dz);

// The points and grid come from `ctx`, the settings and work tables from
// `w`: searches on several threads share one Context, each with its own
// SearchWork. The forms without `w` use the Context's own.
SearchResult SECT3_NB(const Context& ctx, SearchWork& w, const BlockQuery& q, EntrySink& out);
SearchResult CLOSE_NB(const Context& ctx, SearchWork& w, const BlockQuery& q, EntrySink& out);
inline SearchResult SECT3_NB(Context& ctx, const BlockQuery& q, EntrySink& out) { return SECT3_NB(ctx, ctx, q, out); }
inline SearchResult CLOSE_NB(Context& ctx, const BlockQuery& q, EntrySink& out) { return CLOSE_NB(ctx, ctx, q, out); }

}  // namespace presort
