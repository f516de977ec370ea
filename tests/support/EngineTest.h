#pragma once

#include "engine/TrackTimes.h"
#include "support/RecordingReport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Splits through the engine's header alone, in a temporary folder, with the
// clock fixed at fixedStamp and the report recorded. A run's error is kept,
// not raised.
class EngineTest : public ::testing::Test {
protected:
    // Writes input as `name` and splits it at `size` (the size field's text);
    // returns the pieces.
    std::vector<std::string> split(const std::string& input, const std::string& size,
                                   const std::string& name = "in.gpx");
    // Splits the file at `size`; returns its pieces.
    std::vector<std::string> splitFile(const std::string& file, const std::string& size);
    // A new report and no error, for the next run.
    void reset();

    std::string path(const std::string& name) const { return dir.file(name); }
    const std::vector<std::string>& runLog() const { return report.lines; }
    // The run's error, or "" when it ended well.
    const std::string& errorText() const { return error; }
    size_t filesInDir() const { return filesIn(dir.path()); }

    TempDir dir;
    // The folder the pieces go into; empty: beside the input.
    std::string outputFolder;
    // The limits beyond the size; 0: none.
    int64_t elementLimit = 0;
    int64_t trackPointLimit = 0;
    int64_t routePointLimit = 0;
    // Tracks cut by their points' times.
    TrackTimes trackTimes{};
    // Mend what a receiver drops a file for.
    bool mend = false;
    RecordingReport report;
    std::string error;
};
