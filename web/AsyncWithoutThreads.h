#pragma once

// Included before runtime/Files.cpp in the web build only, for as long as
// that file hands a finished piece to std::async: the module has no threads,
// and where std::async(std::launch::async, ...) cannot start one, the C++
// library of emscripten (libc++) waits for ever for the job it never started,
// instead of raising std::system_error for the caller's fallback. This
// overload, chosen over the library's template for the one call there, runs
// the job at once and hands back its outcome, which is what the fallback
// would do. Remove it once Files.cpp runs the job without std::async.

#include <cstdio>
#include <exception>
#include <future>
#include <string>

namespace std {
inline future<void> async(launch, void (*job)(FILE*, const string&), FILE* file, string& path) {
    promise<void> done;
    try {
        job(file, path);
        done.set_value();
    } catch (...) {
        done.set_exception(current_exception());
    }
    return done.get_future();
}
} // namespace std
