#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the real program in console mode with arguments passed byte for byte
// (no text conversion, so paths that are not UTF-8 arrive as they are), from
// workDir, with standard output and error captured.
struct RawRun {
    int status = -1; // the exit status, or -1 when the program was killed
    std::string out;
    std::string err;
};
struct RawLimits {
    // The largest file the program may write, in bytes (0: no limit); a
    // longer write fails as on a full disk.
    uint64_t fileSize = 0;
    // Run as the unprivileged user "nobody" (only when started as root).
    bool asNobody = false;
};
RawRun runRaw(const std::string& binary, const std::vector<std::string>& args,
              const std::string& workDir, RawLimits limits = {}, int timeoutMs = 60000);

// The program's binary, copied into folder with permissions that let any user
// run it (a build folder may be closed to others).
std::string runnableCopy(const std::string& folder);

// The pieces the program made of folder/stem.extension, in order. The header
// time of every piece after the first is set to fixedStamp, as if the
// program's clock had been the tests' fixed one, so checkPieces can judge them.
std::vector<std::string> piecesMade(const std::string& folder, const std::string& stem,
                                    const std::string& extension = ".gpx");
