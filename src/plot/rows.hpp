// Parts of a plot (the rows of a plan, say) drawn on the workers of a pool
// and written in their order by the calling thread, so that the plot file
// and the extent are those of drawing the parts one after another on one
// plot, for any number of threads.
//
//   frame::WorkerPool pool;
//   plot::draw_on_workers(pool, p, iunit, nrow,
//       [&](std::int64_t i, int slot) { ...read row i into slot...; return true; },
//       [&](plot::Plot& q, std::int64_t i, int slot) { ...draw row i on q...; return true; });
//
// prepare(i, slot) runs on the calling thread in part order (reads, status
// texts, abort checks; false when no part after i is to be prepared); an
// exception of it comes after the parts before i are written. draw(q, i,
// slot) runs on a worker on its own copy q of p, taken at the start, whose
// records go to memory: it must read no channel and ask nothing, and set
// whatever of q's state it uses that an earlier part may have changed. It
// returns false to have the part drawn again, on p itself on the calling
// thread (where it may ask), the records it made dropped. An error of
// draw(i) is raised once the records it made before it are written.
// p's own state other than its extent stays as it was.
#pragma once

#include <cstdint>
#include <functional>

#include "frame/workers.hpp"
#include "plot/plot.hpp"

namespace plot {

void draw_on_workers(frame::WorkerPool& pool, Plot& p, int iunit, std::int64_t count,
                     const std::function<bool(std::int64_t part, int slot)>& prepare,
                     const std::function<bool(Plot& q, std::int64_t part, int slot)>& draw);

}  // namespace plot
