/*
 * Draws the parts of a plot into memory on pool workers and writes them to the channel in part
 * order. A slot holds one part's records, extent and error, while each worker draws on its own
 * copy of the plot. The final step adds the slot's result to the real plot or draws the part again
 * there.
 */
#include "plot/rows.hpp"

#include <exception>
#include <string>
#include <vector>

namespace plot {

void draw_on_workers(frame::WorkerPool& pool, Plot& p, int iunit, std::int64_t count,
                     const std::function<bool(std::int64_t part, int slot)>& prepare,
                     const std::function<bool(Plot& q, std::int64_t part, int slot)>& draw) {
    // A cache line of its own for each, written line by line by its worker.
    struct alignas(64) Made {
        std::string text;
        Extent extent;
        bool again = false;
        std::exception_ptr error;
    };
    std::vector<Made> made(static_cast<std::size_t>(pool.slots()));
    struct alignas(64) Copy {
        Plot plot;
    };
    std::vector<Copy> copies(static_cast<std::size_t>(pool.threads()), Copy{p});
    pool.run(
        count, prepare,
        [&](std::int64_t i, int slot, int worker) {
            Made& m = made[static_cast<std::size_t>(slot)];
            Plot& q = copies[static_cast<std::size_t>(worker)].plot;
            // The slot may still hold an earlier part's result.
            m.text.clear();
            m.again = false;
            m.error = nullptr;
            q.capture(&m.text);
            // The copy serves many parts, so its extent starts empty for each.
            q.extent = Extent{};
            try {
                m.again = !draw(q, i, slot);
            } catch (...) {
                m.error = std::current_exception();
            }
            m.extent = q.extent;
        },
        [&](std::int64_t i, int slot) {
            Made& m = made[static_cast<std::size_t>(slot)];
            if (m.again) {
                draw(p, i, slot);
                return;
            }
            // Written before the rethrow, so the records made ahead of the error reach the file.
            p.put_captured(iunit, m.text, m.extent);
            if (m.error) std::rethrow_exception(m.error);
        });
}

}  // namespace plot
