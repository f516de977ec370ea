#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// Runs jobs on a thread of its own, one at a time and in the order they are
// given, while the caller goes on: the next block of a file is read, or the
// last one written, while the caller looks at the one before. Where no
// thread can be had, a job runs at once on the caller's.
class Worker {
public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    // Waits for the job given last; what it raised is dropped.
    ~Worker();

    // Waits for the job before, raising what it raised (this job is then not
    // run), and hands this one over.
    void run(std::function<void()> job);
    // Waits until the job given last has run, raising what it raised.
    void wait();
    // Waits as wait() does, dropping what the job raised.
    void settle() noexcept;

private:
    void start();
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    std::function<void()> job_;
    std::exception_ptr error_;
    // A job has been handed over and has not yet run to its end.
    bool pending_ = false;
    bool noThread_ = false;
    bool stopping_ = false;
};
