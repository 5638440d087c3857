/*
 * Supplies the process clock from one replaceable slot, and the system clock that fills it by
 * default. SystemClock reads its environment variable once, when constructed, and from then on
 * answers either with that fixed time or with the running one. Callers reach it through clock(),
 * and set_clock() swaps it.
 */
#include "platform/clock.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace platform {

DateTime utc_time(std::int64_t epoch_seconds) {
    std::time_t t = static_cast<std::time_t>(epoch_seconds);
    std::tm tm {};
    gmtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0: second 0 gives 70 and 0, hence 1970 and 1.
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

SystemClock::SystemClock() {
    const char* s = std::getenv("SOURCE_DATE_EPOCH");
    if (!s || !*s) return;
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    // The whole text must be a number: "12x" leaves the clock running.
    if (end && *end == '\0' && v >= 0) {
        fixed_ = true;
        epoch_ = v;
    }
}

DateTime SystemClock::now() {
    if (fixed_) return utc_time(epoch_);
    auto tp = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(tp);
    std::tm tm {};
    localtime_r(&t, &tm);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count() % 1000);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
}

double SystemClock::seconds() {
    if (fixed_) return static_cast<double>(epoch_);
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void SystemClock::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

namespace {
std::unique_ptr<Clock>& slot() {
    static std::unique_ptr<Clock> c = std::make_unique<SystemClock>();
    return c;
}
}  // namespace

Clock& clock() { return *slot(); }

std::unique_ptr<Clock> set_clock(std::unique_ptr<Clock> c) {
    std::unique_ptr<Clock> prev = std::move(slot());
    // The slot is never left empty: null installs a new SystemClock.
    slot() = c ? std::move(c) : std::make_unique<SystemClock>();
    return prev;
}

}  // namespace platform
