#pragma once

#include <chrono>
#include <cstdint>

// For benchmarks: with DORTELGPX_REPORT_RUN_TIME=1 in the environment, a
// run's time is written to standard error when it finishes, with how often the
// window's events were handled meanwhile, the longest time they waited and
// the time spent handling them. Without it, it does nothing.
class RunTimeReport {
public:
    RunTimeReport();
    ~RunTimeReport();
    RunTimeReport(const RunTimeReport&) = delete;
    RunTimeReport& operator=(const RunTimeReport&) = delete;

    // The run has ended well: the report is written.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_ = false;
    Clock::time_point start_;
    Clock::time_point lastPump_;
    Clock::duration longestWait_{};
    Clock::duration pumping_{};
    int64_t pumps_ = 0;
};
