/*
 * Builds a request from the fixture's fields, runs the engine on it and keeps the text of an
 * exception for the test to inspect.
 */
#include "support/EngineTest.h"

#include "engine/SplitEngine.h"

std::vector<std::string> EngineTest::split(const std::string& input, const std::string& size,
                                           const std::string& name) {
    writeFile(path(name), input);
    return splitFile(path(name), size);
}

std::vector<std::string> EngineTest::splitFile(const std::string& file, const std::string& size) {
    try {
        SplitRequest request{file, size, fixedClock, outputFolder};
        request.elementLimit = elementLimit;
        request.trackPointLimit = trackPointLimit;
        request.routePointLimit = routePointLimit;
        request.trackTimes = trackTimes;
        request.mend = mend;
        ::splitFile(request, report);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Also reached after an error, so tests can check the pieces left behind.
    return listPieces(file);
}

// Limits and the other settings stay as the test set them.
void EngineTest::reset() {
    report = RecordingReport();
    error.clear();
}
