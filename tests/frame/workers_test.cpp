// The worker pool: items finished in order whatever the threads, boxes and
// errors of a worker raised on the calling thread at their item, nothing
// left running after an error.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "frame/workers.hpp"
#include "platform/boxes.hpp"
#include "support/box_recorder.hpp"

namespace {

struct Outcome {
    std::vector<std::int64_t> finished;
    std::vector<std::string> boxes;
    std::string error;
};

// 40 items: item i computes i*i into its slot; item `box_at` shows a box,
// item `throw_at` (work) or `stop_at` (prepare) raises.
Outcome run_items(frame::WorkerPool& pool, int box_at, int throw_at, int stop_at, int last = -1) {
    support::BoxRecorder recorder;
    std::vector<std::int64_t> value(static_cast<std::size_t>(pool.slots()));
    std::vector<int> in_use(static_cast<std::size_t>(pool.threads()), 0);
    Outcome out;
    try {
        pool.run(
            40,
            [&](std::int64_t i, int slot) {
                if (i == stop_at) throw std::runtime_error("prepare " + std::to_string(i));
                value[static_cast<std::size_t>(slot)] = -1;
                return i != last;
            },
            [&](std::int64_t i, int slot, int worker) {
                // A worker runs one item at a time.
                EXPECT_EQ(in_use[static_cast<std::size_t>(worker)]++, 0);
                if (i == box_at) platform::ERRBOX("box " + std::to_string(i));
                value[static_cast<std::size_t>(slot)] = i * i;
                --in_use[static_cast<std::size_t>(worker)];
                if (i == throw_at) throw std::runtime_error("work " + std::to_string(i));
            },
            [&](std::int64_t i, int slot) {
                EXPECT_EQ(value[static_cast<std::size_t>(slot)], i * i);
                out.finished.push_back(i);
            });
    } catch (const std::runtime_error& e) {
        out.error = e.what();
    }
    out.boxes = recorder.errors();
    return out;
}

Outcome run_items(int threads, int box_at, int throw_at, int stop_at, int last = -1) {
    frame::WorkerPool pool(threads);
    return run_items(pool, box_at, throw_at, stop_at, last);
}

TEST(WorkerPool, SameItemsBoxesAndErrorsForAnyThreadCount) {
    struct Case {
        int box_at, throw_at, stop_at, last;
        std::size_t finished;
        const char* error;
    };
    const Case cases[] = {
        {-1, -1, -1, -1, 40, ""},       {7, -1, -1, -1, 40, ""},         {7, 12, -1, -1, 12, "work 12"},
        {20, 12, -1, -1, 12, "work 12"}, {-1, -1, 25, -1, 25, "prepare 25"}, {-1, -1, -1, 9, 10, ""},
        {3, 30, 5, -1, 5, "prepare 5"},
    };
    for (const Case& c : cases) {
        const Outcome serial = run_items(1, c.box_at, c.throw_at, c.stop_at, c.last);
        EXPECT_EQ(serial.finished.size(), c.finished);
        EXPECT_EQ(serial.error, c.error);
        for (int threads : {2, 3, 8}) {
            const Outcome t = run_items(threads, c.box_at, c.throw_at, c.stop_at, c.last);
            EXPECT_EQ(t.finished, serial.finished) << threads;
            EXPECT_EQ(t.boxes, serial.boxes) << threads;
            EXPECT_EQ(t.error, serial.error) << threads;
        }
    }
}

// One pool serves the runs of a program one after the other (the levels of
// a presort, the directions of a variogram): a run stopped by an error
// leaves nothing behind for the next.
TEST(WorkerPool, RunsOneAfterTheOtherOnOnePool) {
    struct Run {
        int throw_at, stop_at, last;
        std::size_t finished;
    };
    const Run runs[] = {{-1, -1, -1, 40}, {12, -1, -1, 12}, {-1, -1, -1, 40}, {-1, 3, -1, 3},
                        {-1, -1, 0, 1},   {0, -1, -1, 0},   {-1, -1, -1, 40}, {39, -1, -1, 39}};
    for (int threads : {2, 8}) {
        frame::WorkerPool pool(threads);
        for (int round = 0; round < 3; ++round)
            for (const Run& r : runs) {
                const Outcome o = run_items(pool, -1, r.throw_at, r.stop_at, r.last);
                ASSERT_EQ(o.finished.size(), r.finished) << threads << " threads, round " << round;
                for (std::size_t i = 0; i < o.finished.size(); ++i)
                    EXPECT_EQ(o.finished[i], static_cast<std::int64_t>(i));
            }
    }
}

// Pools borrow their threads from the process: pools made one after the
// other reuse them, and a pool made inside another's work (or beside it on
// another thread) gets threads of its own instead of waiting for the
// outer pool's.
TEST(WorkerPool, PoolsInsideAndBesideOtherPools) {
    const auto inner_sum = [](int threads, std::int64_t base) {
        frame::WorkerPool pool(threads);
        std::vector<std::int64_t> value(static_cast<std::size_t>(pool.slots()));
        std::int64_t sum = 0;
        pool.run(
            20, [](std::int64_t, int) { return true; },
            [&](std::int64_t i, int slot, int) { value[static_cast<std::size_t>(slot)] = base * 100 + i; },
            [&](std::int64_t, int slot) { sum += value[static_cast<std::size_t>(slot)]; });
        return sum;
    };
    const auto expected = [](std::int64_t base) { return base * 100 * 20 + 190; };

    frame::WorkerPool outer(4);
    std::vector<std::int64_t> got(static_cast<std::size_t>(outer.slots()));
    std::vector<std::int64_t> sums;
    outer.run(
        12, [](std::int64_t, int) { return true; },
        [&](std::int64_t i, int slot, int) { got[static_cast<std::size_t>(slot)] = inner_sum(3, i); },
        [&](std::int64_t, int slot) { sums.push_back(got[static_cast<std::size_t>(slot)]); });
    ASSERT_EQ(sums.size(), 12u);
    for (std::size_t i = 0; i < sums.size(); ++i) EXPECT_EQ(sums[i], expected(static_cast<std::int64_t>(i)));

    std::vector<std::int64_t> beside(4, 0);
    {
        std::vector<std::jthread> callers;
        for (std::size_t t = 0; t < beside.size(); ++t)
            callers.emplace_back([&, t] {
                for (int round = 0; round < 10; ++round) beside[t] += inner_sum(2 + static_cast<int>(t), 7);
            });
    }
    for (const std::int64_t b : beside) EXPECT_EQ(b, 10 * expected(7));
}

// A stop signal (Ctrl-C, SIGTERM) is for the thread that runs the program:
// the pool's threads take none, so that it never lands on one of them and
// leaves a question on the terminal waiting.
TEST(WorkerPool, ItsThreadsTakeNoStopSignal) {
    const auto takes_stop_signals = [] {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        return sigismember(&mask, SIGINT) == 0 || sigismember(&mask, SIGTERM) == 0;
    };
    frame::WorkerPool pool(4);
    // Per worker: 0 never ran an item, 1 takes stop signals, 2 takes none.
    std::vector<int> seen(static_cast<std::size_t>(pool.threads()), 0);
    pool.run(
        200, [](std::int64_t, int) { return true; },
        [&](std::int64_t, int, int worker) {
            seen[static_cast<std::size_t>(worker)] = takes_stop_signals() ? 1 : 2;
            std::this_thread::sleep_for(std::chrono::microseconds(100));  // long enough for the others to take items
        },
        [](std::int64_t, int) {});
    const int calling = pool.threads() - 1;
    EXPECT_NE(std::count(seen.begin(), seen.begin() + calling, 2), 0);
    for (int w = 0; w < calling; ++w) EXPECT_NE(seen[static_cast<std::size_t>(w)], 1) << "worker " << w;
    EXPECT_NE(seen[static_cast<std::size_t>(calling)], 2);
    EXPECT_TRUE(takes_stop_signals());
}

TEST(WorkerPool, ThreadCountFromTheEnvironment) {
    const char* old = std::getenv("STRATIVA_THREADS");
    const std::string saved = old != nullptr ? old : "";
    setenv("STRATIVA_THREADS", "3", 1);
    EXPECT_EQ(frame::thread_count(), 3);
    for (const char* bad : {"0", "-2", "x", "2x", ""}) {
        setenv("STRATIVA_THREADS", bad, 1);
        EXPECT_GE(frame::thread_count(), 1) << bad;
        EXPECT_NE(frame::thread_count(), 0) << bad;
    }
    if (old != nullptr)
        setenv("STRATIVA_THREADS", saved.c_str(), 1);
    else
        unsetenv("STRATIVA_THREADS");
}

}  // namespace
