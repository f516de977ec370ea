#pragma once

#include <cstdint>
#include <string>

// What a split run tells whoever started it: log lines, the two progress
// bars, the status text, and the moments at which the caller may handle its
// own events (the pump). The run calls these in a fixed order; a window binds
// them to its controls, tests record them.
class SplitReport {
public:
    enum class Bar {
        File,  // the whole input
        Piece, // the piece being written
    };

    virtual ~SplitReport() = default;
    virtual void log(const std::string& line) = 0;
    // A bar's minimum is 0; the run never sets a maximum below it.
    virtual void setBarMax(Bar bar, int64_t max) = 0;
    virtual void setBarPosition(Bar bar, int64_t position) = 0;
    virtual void setStatus(const std::string& text) = 0;
    // The caller may handle what waits for it now (cheaply: it is called at
    // every step of the set-up, once a read block and once a piece).
    virtual void pump() = 0;
    // The piece at path is complete under its name: called once a piece, in
    // order, as soon as the run knows (a piece is flushed and named while the
    // next one is written, so this may come when the next one ends). Pieces
    // that were not made are never named here.
    virtual void pieceMade(const std::string& path) { static_cast<void>(path); }
};
