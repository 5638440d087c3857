#include "frame/workers.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>

#include "platform/stop.hpp"

namespace frame {

namespace {

// A thread with nothing to do waits awake this long before it sleeps: gaps
// between items are mostly shorter, and waking a sleeping thread costs the
// waker a system call.
constexpr auto kAwake = std::chrono::microseconds(200);

}  // namespace

void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

namespace {

// Spins until done() or kAwake has passed; returns done().
template <class Done>
bool spin_until(Done&& done) {
    const auto until = std::chrono::steady_clock::now() + kAwake;
    for (unsigned k = 1;; ++k) {
        if (done()) return true;
        spin_pause();
        if (k % 64 == 0 && std::chrono::steady_clock::now() > until) return done();
    }
}

// The threads of the process that pools borrow. A thread serves one pool
// at a time and then waits for the next; there are always as many threads
// as pools have asked for at once, so a pool never waits for a thread that
// another holds. The crew is never taken down: its threads wait until the
// process ends.
class Crew {
public:
    using Serve = void (*)(WorkerPool*, int);

    // Runs serve(pool, 0) .. serve(pool, count - 1), each on a thread of
    // its own.
    void lend(Serve serve, WorkerPool* pool, int count) {
        std::lock_guard lock(mutex_);
        // The threads first, then the tasks: when either cannot be had, no
        // task of the pool is left behind (a thread started stays free).
        while (free_ < static_cast<int>(tasks_.size()) + count) {
            const platform::SignalsHeld held;  // a stop signal goes to the thread that acts on it
            std::thread([this] { wait_for_tasks(); }).detach();
            ++free_;
        }
        try {
            for (int w = 0; w < count; ++w) tasks_.push_back({serve, pool, w});
        } catch (...) {
            while (!tasks_.empty() && tasks_.back().pool == pool) tasks_.pop_back();
            throw;
        }
        ready_.notify_all();
    }

private:
    struct Task {
        Serve serve;
        WorkerPool* pool;
        int worker;
    };

    [[noreturn]] void wait_for_tasks() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return !tasks_.empty(); });
            const Task t = tasks_.front();
            tasks_.pop_front();
            --free_;
            lock.unlock();
            t.serve(t.pool, t.worker);
            lock.lock();
            ++free_;
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Task> tasks_;
    int free_ = 0;  // threads not serving a pool
};

Crew& crew() {
    static Crew* const c = new Crew;  // outlives every pool, even static ones
    return *c;
}

}  // namespace

int thread_count() {
    if (const char* v = std::getenv("STRATIVA_THREADS"); v != nullptr && *v != '\0') {
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        if (*end == '\0' && n >= 1) return static_cast<int>(std::min(n, 1024L));
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : static_cast<int>(hw);
}

WorkerPool::WorkerPool(int threads) : threads_(std::max(threads, 1)), slots_(threads_ == 1 ? 1 : 4 * threads_ + 2) {
    if (threads_ == 1) return;
    slot_ = std::make_unique<Slot[]>(static_cast<std::size_t>(slots_));
}

WorkerPool::~WorkerPool() {
    if (!lent_) return;
    std::unique_lock lock(mutex_);
    shutdown_.store(true);
    ready_.notify_all();
    gone_.wait(lock, [this] { return all_returned_; });
}

void WorkerPool::serve(WorkerPool* pool, int worker) {
    pool->worker_loop(worker);
    // Counting itself out is the last a thread does with the pool, except
    // for the last thread, which tells the pool under the lock: the pool
    // may be gone once that is released.
    const int borrowed = pool->threads_ - 1;
    if (pool->returned_.fetch_add(1) + 1 < borrowed) return;
    std::lock_guard lock(pool->mutex_);
    pool->all_returned_ = true;
    pool->gone_.notify_one();
}

void WorkerPool::worker_loop(int worker) {
    const auto more = [this] {
        return shutdown_.load() || published_.load() > claimed_.load();
    };
    for (;;) {
        if (shutdown_.load(std::memory_order_acquire)) return;
        if (compute_next(worker) || spin_until(more)) continue;
        std::unique_lock lock(mutex_);
        sleeping_.fetch_add(1);
        ready_.wait(lock, more);
        sleeping_.fetch_sub(1);
    }
}

// Computes item g, taken by `worker`. The run it belongs to waits for it,
// so base_, work_ and the slot stay as they were published.
void WorkerPool::compute(std::int64_t g, int worker) {
    Slot& s = slot_[static_cast<std::size_t>(g % slots_)];
    {
        platform::BoxHold hold;
        try {
            (*work_)(g - base_, static_cast<int>(g % slots_), worker);
        } catch (...) {
            s.error = std::current_exception();
        }
        platform::BoxHold::take(s.boxes);
    }
    s.computed.store(g + 1);
    if (waiting_.load()) {
        std::lock_guard lock(mutex_);
        done_.notify_one();
    }
}

// Takes the next published item no one has taken yet and computes it as
// `worker`; false when there is none.
bool WorkerPool::compute_next(int worker) {
    std::int64_t g = claimed_.load(std::memory_order_relaxed);
    while (g < published_.load(std::memory_order_acquire))
        if (claimed_.compare_exchange_weak(g, g + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
            compute(g, worker);
            return true;
        }
    return false;
}

// Hands items up to `items` (counted across runs) to the workers.
void WorkerPool::publish(std::int64_t items) {
    published_.store(items);
    if (sleeping_.load() > 0) {
        { std::lock_guard lock(mutex_); }
        ready_.notify_one();
    }
}

// Waits until item g (counted across runs) is computed.
void WorkerPool::wait_computed(std::int64_t g) {
    std::atomic<std::int64_t>& computed = slot_[static_cast<std::size_t>(g % slots_)].computed;
    const auto done = [&computed, g] { return computed.load(std::memory_order_acquire) > g; };
    if (spin_until(done)) return;
    std::unique_lock lock(mutex_);
    waiting_.store(true);
    done_.wait(lock, [&computed, g] { return computed.load() > g; });
    waiting_.store(false);
}

// Lets no worker take a published item any more and waits for the items
// taken, from the run's item `finished` on.
void WorkerPool::drain(std::int64_t finished) {
    const std::int64_t end = published_.load();
    std::int64_t taken = claimed_.load();
    while (taken < end && !claimed_.compare_exchange_weak(taken, end)) {
    }
    for (std::int64_t g = base_ + finished; g < taken; ++g) wait_computed(g);
}

void WorkerPool::run(std::int64_t count, const Prepare& prepare, const Work& work, const Finish& finish) {
    if (count <= 0) return;
    if (threads_ == 1) {
        for (std::int64_t i = 0; i < count; ++i) {
            const bool more = prepare(i, 0);
            work(i, 0, 0);
            finish(i, 0);
            if (!more) break;
        }
        return;
    }

    // Every item of earlier runs is computed or was never taken: the slots
    // and these fields are the calling thread's until it publishes.
    work_ = &work;
    base_ = published_.load(std::memory_order_relaxed);
    for (int k = 0; k < slots_; ++k) {
        Slot& s = slot_[static_cast<std::size_t>(k)];
        s.error = nullptr;
        s.boxes.clear();
    }
    // The threads join at the first run, so that they find items waiting
    // rather than wait for them. The calling thread is the last worker: it
    // computes items too while it has nothing to finish.
    if (!lent_) {
        crew().lend(&WorkerPool::serve, this, threads_ - 1);
        lent_ = true;
    }

    std::int64_t finished = 0, prepared = 0;
    bool preparing = true;
    std::exception_ptr prepare_error;
    try {
        for (;;) {
            while (preparing && prepared < count && prepared - finished < slots_) {
                const int slot = static_cast<int>((base_ + prepared) % slots_);
                bool more = true;
                try {
                    more = prepare(prepared, slot);
                } catch (...) {
                    prepare_error = std::current_exception();
                    preparing = false;
                    break;
                }
                publish(base_ + ++prepared);
                if (!more) preparing = false;
            }
            if (finished == prepared) break;
            const std::int64_t g = base_ + finished;
            const int slot = static_cast<int>(g % slots_);
            Slot& s = slot_[static_cast<std::size_t>(slot)];
            if (s.computed.load(std::memory_order_acquire) <= g) {
                if (compute_next(threads_ - 1)) continue;
                wait_computed(g);
            }
            platform::BoxHold::show(s.boxes);
            if (s.error) {
                std::exception_ptr e = s.error;
                s.error = nullptr;
                std::rethrow_exception(e);
            }
            finish(finished, slot);
            ++finished;
        }
    } catch (...) {
        drain(finished);
        throw;
    }
    if (prepare_error) std::rethrow_exception(prepare_error);
}

}  // namespace frame
