#pragma once

#include <stdexcept>
#include <string>

// The one error type the program raises. Its text is what the error report
// shows, in the program's language (UTF-8).
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed file operation: carries the file's path (bytes, as given) and the
// system's reason, and names both in its text.
class EInOutError : public Exception {
public:
    EInOutError(std::string what, std::string path, std::string reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// Text that is not a whole number where one is needed.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
