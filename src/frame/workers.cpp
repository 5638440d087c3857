#include "frame/workers.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace frame {

namespace {

// About 50 microseconds of waiting awake before a thread sleeps.
constexpr int kSpins = 4000;

void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until done() or kSpins rounds have passed.
template <class Done>
void spin_until(Done&& done) {
    for (int k = 0; k < kSpins && !done(); ++k) spin_pause();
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

WorkerPool::WorkerPool(int threads) : threads_(std::max(threads, 1)), slots_(threads_ == 1 ? 1 : 2 * threads_ + 2) {
    if (threads_ == 1) return;
    slot_.resize(static_cast<std::size_t>(slots_));
    computed_ = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(slots_));
    pool_.reserve(static_cast<std::size_t>(threads_));
    for (int w = 0; w < threads_; ++w) pool_.emplace_back([this, w] { worker_loop(w); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        shutdown_ = true;
    }
    ready_.notify_all();
    pool_.clear();  // joins
}

void WorkerPool::worker_loop(int worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!shutdown_ && next_work_ >= prepared_) {
            const std::int64_t taken = next_work_;
            lock.unlock();
            spin_until([&] { return published_.load(std::memory_order_acquire) > taken; });
            lock.lock();
            ++sleeping_;
            ready_.wait(lock, [this] { return shutdown_ || next_work_ < prepared_; });
            --sleeping_;
        }
        if (shutdown_) return;
        const std::int64_t item = next_work_++;
        const int slot = static_cast<int>(item % slots_);
        Slot& s = slot_[static_cast<std::size_t>(slot)];
        s.state = Slot::State::Working;
        const bool skip = cancel_;
        lock.unlock();
        if (!skip) {
            platform::BoxHold hold;
            try {
                (*work_)(item, slot, worker);
            } catch (...) {
                s.error = std::current_exception();
            }
            platform::BoxHold::take(s.boxes);
        }
        lock.lock();
        s.state = Slot::State::Done;
        computed_[static_cast<std::size_t>(slot)].store(true, std::memory_order_release);
        done_.notify_all();
    }
}

// Lets nothing prepared start any more and waits for what is running.
void WorkerPool::drain(std::unique_lock<std::mutex>& lock) {
    cancel_ = true;
    done_.wait(lock, [this] {
        if (next_work_ < prepared_) return false;
        return std::none_of(slot_.begin(), slot_.end(), [](const Slot& s) { return s.state == Slot::State::Working; });
    });
    cancel_ = false;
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

    std::unique_lock lock(mutex_);
    work_ = &work;
    next_work_ = prepared_ = 0;
    published_.store(0, std::memory_order_release);
    for (std::size_t k = 0; k < slot_.size(); ++k) {
        Slot& s = slot_[k];
        s.state = Slot::State::Free;
        s.error = nullptr;
        s.boxes.clear();
        computed_[k].store(false, std::memory_order_relaxed);
    }
    lock.unlock();

    std::int64_t finished = 0;
    bool preparing = true;
    std::exception_ptr prepare_error;
    try {
        for (;;) {
            // prepared_ changes only here, so this thread reads it unlocked.
            while (preparing && prepared_ < count && prepared_ - finished < slots_) {
                const std::int64_t i = prepared_;
                const int slot = static_cast<int>(i % slots_);
                bool more = true;
                try {
                    more = prepare(i, slot);
                } catch (...) {
                    prepare_error = std::current_exception();
                    preparing = false;
                    break;
                }
                bool wake = false;
                {
                    std::lock_guard guard(mutex_);
                    Slot& s = slot_[static_cast<std::size_t>(slot)];
                    s.state = Slot::State::Ready;
                    s.item = i;
                    ++prepared_;
                    published_.store(prepared_, std::memory_order_release);
                    wake = sleeping_ > 0;
                }
                if (wake) ready_.notify_one();
                if (!more) preparing = false;
            }
            if (finished == prepared_) break;
            const int slot = static_cast<int>(finished % slots_);
            Slot& s = slot_[static_cast<std::size_t>(slot)];
            std::atomic<bool>& computed = computed_[static_cast<std::size_t>(slot)];
            spin_until([&] { return computed.load(std::memory_order_acquire); });
            lock.lock();
            done_.wait(lock, [&s] { return s.state == Slot::State::Done; });
            lock.unlock();
            platform::BoxHold::show(s.boxes);
            if (s.error) {
                std::exception_ptr e = s.error;
                s.error = nullptr;
                std::rethrow_exception(e);
            }
            finish(finished, slot);
            lock.lock();
            s.state = Slot::State::Free;
            computed.store(false, std::memory_order_relaxed);
            lock.unlock();
            ++finished;
        }
    } catch (...) {
        if (!lock.owns_lock()) lock.lock();
        drain(lock);
        throw;
    }
    if (prepare_error) std::rethrow_exception(prepare_error);
}

}  // namespace frame
