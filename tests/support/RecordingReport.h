#pragma once

#include "engine/SplitReport.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

// A split engine's report kept for the tests to look at: every log line, the
// bars as last set, the last status text, how often the run pumped, and each
// piece named as made with what its file held at that moment.
class RecordingReport : public SplitReport {
public:
    struct BarState {
        int64_t max = 100;
        int64_t position = 0;
    };

    void log(const std::string& line) override { lines.push_back(line); }
    void setBarMax(Bar bar, int64_t max) override { of(bar).max = max; }
    void setBarPosition(Bar bar, int64_t position) override { of(bar).position = position; }
    void setStatus(const std::string& text) override { status = text; }
    void pump() override { ++pumps; }
    void pieceMade(const std::string& path) override {
        made.push_back(path);
        madeBytes.push_back(fileExists(path) ? readFile(path) : "(no file)");
    }

    BarState& of(Bar which) { return which == Bar::File ? file : piece; }

    std::vector<std::string> lines;
    BarState file;
    BarState piece;
    std::string status;
    int64_t pumps = 0;
    std::vector<std::string> made;
    std::vector<std::string> madeBytes;
};
