// The one clock of the process. Every time and date text of the suite and
// every timed wait goes through it.
//
//   platform::clock().now()        broken-down local time (or the fixed time)
//   platform::clock().sleep(sec)   a timed wait
//
// When the environment variable SOURCE_DATE_EPOCH holds a number of seconds
// since 1970, the time is fixed there, read as UTC broken-down time, so
// reports compare byte for byte. Tests install a FakeClock (ScopedClock),
// whose sleep advances its time instead of waiting.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

struct DateTime {
    int year = 1970;    // e.g. 2012
    int month = 1;      // 1..12
    int day = 1;        // 1..31
    int hour = 0;       // 0..23
    int minute = 0;     // 0..59
    int second = 0;     // 0..59
    int millisecond = 0;
};

// Broken-down UTC time of a count of seconds since 1970.
DateTime utc_time(std::int64_t epoch_seconds);

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() = 0;
    // Seconds since 1970 (for elapsed times; fixed clocks still advance
    // through sleep only when fake).
    virtual double seconds() = 0;
    virtual void sleep(double seconds) = 0;
};

// Wall clock, or the fixed time of SOURCE_DATE_EPOCH (real sleeps).
class SystemClock : public Clock {
public:
    SystemClock();  // reads SOURCE_DATE_EPOCH
    DateTime now() override;
    double seconds() override;
    void sleep(double seconds) override;
    bool fixed() const { return fixed_; }

private:
    bool fixed_ = false;
    std::int64_t epoch_ = 0;
};

// A settable clock for tests: sleep() advances the time at once.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::int64_t epoch_seconds = 1341760020) : t_(static_cast<double>(epoch_seconds)) {}
    DateTime now() override { return utc_time(static_cast<std::int64_t>(t_)); }
    double seconds() override { return t_; }
    void sleep(double seconds) override {
        t_ += seconds;
        slept_ += seconds;
        ++sleeps_;
    }
    void set(std::int64_t epoch_seconds) { t_ = static_cast<double>(epoch_seconds); }
    void advance(double seconds) { t_ += seconds; }
    int sleeps() const { return sleeps_; }
    double slept() const { return slept_; }

private:
    double t_;
    double slept_ = 0;
    int sleeps_ = 0;
};

// The process clock (a SystemClock unless replaced).
Clock& clock();
// Replaces the process clock; returns the previous one.
std::unique_ptr<Clock> set_clock(std::unique_ptr<Clock> c);

// Installs a clock for the lifetime of the object (tests).
class ScopedClock {
public:
    explicit ScopedClock(std::unique_ptr<Clock> c) : prev_(set_clock(std::move(c))) {}
    ~ScopedClock() { set_clock(std::move(prev_)); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::unique_ptr<Clock> prev_;
};

}  // namespace platform
