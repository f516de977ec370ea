/*
 * Passes jobs to a thread started by the first run(), through a single slot. run() waits for
 * pending_ to clear, then fills job_; loop() runs the job unlocked, stores its exception in error_
 * and clears pending_. Both sides wait on changed_ under mutex_, but thread_ and noThread_ are
 * unguarded, so calls to run() must not overlap.
 */
#include "runtime/Worker.h"

#include <system_error>
#include <utility>

Worker::~Worker() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !pending_; });
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Worker::run(std::function<void()> job) {
    if (!thread_.joinable() && !noThread_) {
        start();
    }
    wait();
    if (noThread_) {
        // An exception leaves run() directly here and is not kept for wait().
        job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        job_ = std::move(job);
        pending_ = true;
    }
    changed_.notify_all();
}

void Worker::wait() {
    std::exception_ptr error;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !pending_; });
        // Taking the error out makes it raised only once.
        error = std::exchange(error_, nullptr);
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

void Worker::settle() noexcept {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    error_ = nullptr;
}

void Worker::start() {
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
        noThread_ = true;
    }
}

void Worker::loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        // Stopping counts only with no job pending.
        if (!pending_) {
            return;
        }
        std::function<void()> job = std::move(job_);
        lock.unlock();
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        error_ = error;
        pending_ = false;
        changed_.notify_all();
    }
}
