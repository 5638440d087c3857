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
// i, or the input ended). work(i, slot, worker) runs on one of the pool's
// threads, worker 0..threads()-1, each worker one item at a time, so that
// per-worker state needs no lock. finish(i, slot) runs on the calling
// thread in item order once item i is computed. At most slots() items are
// in flight; item i uses slot i % slots(), whose buffers the caller keeps
// and reuses.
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
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/boxes.hpp"

namespace frame {

// Threads a run uses: the whole number 1 or more in STRATIVA_THREADS, else
// every hardware thread (1 when that is unknown).
int thread_count();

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
    struct Slot {
        enum class State { Free, Ready, Working, Done } state = State::Free;
        std::int64_t item = 0;
        std::exception_ptr error;
        std::vector<platform::BoxHold::Box> boxes;
    };
    void worker_loop(int worker);
    void drain(std::unique_lock<std::mutex>& lock);

    int threads_;
    int slots_;
    std::vector<Slot> slot_;
    std::mutex mutex_;
    std::condition_variable ready_, done_;
    const Work* work_ = nullptr;
    std::int64_t next_work_ = 0, prepared_ = 0;
    bool cancel_ = false, shutdown_ = false;
    // Short gaps between items are waited out awake, watching these, so
    // that handing over an item or its result seldom wakes a sleeping
    // thread (a system call on the calling thread for every item).
    std::atomic<std::int64_t> published_{0};           // prepared_
    std::unique_ptr<std::atomic<bool>[]> computed_;    // per slot: its item is Done
    int sleeping_ = 0;                                  // workers waiting on ready_
    std::vector<std::jthread> pool_;
};

}  // namespace frame
