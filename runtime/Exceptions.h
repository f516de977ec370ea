#pragma once

#include <stdexcept>
#include <string>

// The one error type the program raises. Its text is what the error report
// shows, in the program's language (UTF-8).
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed file operation; its text names what failed, the file (its path as
// given) and the system's reason.
class EInOutError : public Exception {
public:
    EInOutError(const std::string& what, const std::string& path, const std::string& reason);
};

// The error of a file completed in the background (OutputTextFile), raised
// later; piece is the file's path.
class EPieceError : public Exception {
public:
    EPieceError(const std::string& what, std::string path)
        : Exception(what), piece(std::move(path)) {}
    std::string piece;
};

// Text that is not a whole number where one is needed.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
