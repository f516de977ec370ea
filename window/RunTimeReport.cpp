/*
 * Measures one run by watching how often the application handles its events. The constructor notes
 * the start and installs a watch that updates the members, finish prints the totals, and the
 * destructor takes the watch away.
 */
#include "window/RunTimeReport.h"

#include "controls/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The watch captures this, so the object must stay where it is until the destructor has removed
// it.
RunTimeReport::RunTimeReport() {
    const char* report = std::getenv("DORTELGPX_REPORT_RUN_TIME");
    enabled_ = report && std::strcmp(report, "1") == 0;
    if (!enabled_) {
        return;
    }
    start_ = lastPump_ = Clock::now();
    Application->setPumpWatch([this](Clock::time_point began, Clock::duration took) {
        // Waits run from the start of one pump to the start of the next, the pumping included.
        longestWait_ = std::max(longestWait_, began - lastPump_);
        lastPump_ = began;
        pumping_ += took;
        ++pumps_;
    });
}

RunTimeReport::~RunTimeReport() {
    if (enabled_) {
        Application->setPumpWatch({});
    }
}

void RunTimeReport::finish() {
    if (!enabled_) {
        return;
    }
    const auto now = Clock::now();
    // The stretch after the last pump counts too: pumps at 40 and 100 ms and an end at 180 ms give
    // 80 ms, not 60.
    const auto longestWait = std::max(longestWait_, now - lastPump_);
    using Seconds = std::chrono::duration<double>;
    using Milliseconds = std::chrono::duration<double, std::milli>;
    std::fprintf(stderr, "run-time: %.6f s, pumps: %lld, longest wait: %.1f ms, pumping: %.1f ms\n",
                 Seconds(now - start_).count(), static_cast<long long>(pumps_),
                 Milliseconds(longestWait).count(), Milliseconds(pumping_).count());
    std::fflush(stderr);
}
