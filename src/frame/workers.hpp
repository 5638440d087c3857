// The worker pool of the block loops: items (the rows of a level, the
// chunks of a pair search) are computed on several threads, while
// everything a user or a file sees happens on the calling thread, item by
// item in item order, exactly as a run on one thread does it.
//
//   frame::WorkerPool pool;                       // frame::thread_count() threads
//   pool.run(nrow,
//            [&](std::int64_t i, int slot) { ...read the inputs of row i into slot...; return true; },
//            [&](std::int64_t i, int slot, int worker) { ...compute row i with worker's own state... },
//            [&](std::int64_t i, int slot) { ...write row i's results... });
//
// prepare(i, slot) runs on the calling thread for i = 0, 1, ... in order; it
// returns false when no item after i is to be prepared (the run stops at
// i, or the input ended). work(i, slot, worker) runs on one of the workers
// 0..threads()-1, each worker one item at a time, so that per-worker state
// needs no lock; the last worker is the calling thread, which computes
// items while it has none to finish. finish(i, slot) runs on the calling
// thread in item order once item i is computed. At most slots() items are
// in flight, each in a slot of its own (0 .. slots()-1, passed to all
// three), whose buffers the caller keeps and reuses.
//
// An error box (ERRBOX, INFOBOX) of work(i) is shown on the calling thread
// just before finish(i); an exception of work(i) is raised there instead of
// finish(i). An exception of prepare(i) is raised after the items before i
// are finished; one of finish(i) at once. Either way nothing is still
// running when run() returns or raises.
//
// With one thread there are no threads at all: prepare, work and finish of
// each item run one after the other on the calling thread, boxes shown at
// once.
//
// The threads of a pool are not its own: it borrows them from the threads
// of the process, which outlive it and wait for the next pool, so that a
// pool costs no starting and ending of threads beyond the first. They come
// at the pool's first run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/boxes.hpp"

namespace frame {

// Threads a run uses: the whole number 1 or more in STRATIVA_THREADS, else
// every hardware thread (1 when that is unknown).
int thread_count();

// One pause of a thread that waits awake for another.
void spin_pause();

class WorkerPool {
public:
    explicit WorkerPool(int threads = thread_count());
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return threads_; }
    int slots() const { return slots_; }

    using Prepare = std::function<bool(std::int64_t item, int slot)>;
    using Work = std::function<void(std::int64_t item, int slot, int worker)>;
    using Finish = std::function<void(std::int64_t item, int slot)>;
    void run(std::int64_t count, const Prepare& prepare, const Work& work, const Finish& finish);

private:
    // Items are numbered across runs (a run's item i is base_ + i), so that
    // nothing has to be reset between runs while a worker still looks at
    // the counters; item g uses slot g % slots_.
    struct alignas(64) Slot {
        std::atomic<std::int64_t> computed{0};  // 1 + the last item computed here
        std::exception_ptr error;
        std::vector<platform::BoxHold::Box> boxes;
    };
    // The borrowed thread's part: serves as `worker` until the pool ends.
    static void serve(WorkerPool* pool, int worker);
    void worker_loop(int worker);
    void compute(std::int64_t g, int worker);
    bool compute_next(int worker);
    void publish(std::int64_t items);
    void wait_computed(std::int64_t g);
    void drain(std::int64_t finished);

    int threads_;
    int slots_;
    std::unique_ptr<Slot[]> slot_;
    const Work* work_ = nullptr;
    std::int64_t base_ = 0;
    // Handing over an item or its result takes no lock: the calling thread
    // publishes items by counting them, workers claim them by counting, and
    // each slot counts what was computed in it. A thread that found nothing
    // to do for a while sleeps; only then does the other side lock and
    // wake it.
    alignas(64) std::atomic<std::int64_t> published_{0};  // items prepared
    alignas(64) std::atomic<std::int64_t> claimed_{0};    // items taken by workers
    alignas(64) std::atomic<int> sleeping_{0};            // workers asleep on ready_
    std::atomic<bool> waiting_{false};                     // the calling thread asleep on done_
    std::atomic<bool> shutdown_{false};
    std::mutex mutex_;
    std::condition_variable ready_, done_, gone_;
    std::atomic<int> returned_{0};  // borrowed threads given back
    bool all_returned_ = false;     // under mutex_
    bool lent_ = false;             // the threads were borrowed (at the first run)
};

}  // namespace frame
