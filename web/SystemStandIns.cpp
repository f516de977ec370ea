// What the C library of emscripten declares and the run-time services call,
// but has no implementation of.

#include <fcntl.h>

// Declared in fcntl.h, as on Linux: asks the system to start writing a file
// to the disk (runtime/FileSystem.cpp, StartWritingBack). The module's files
// are in memory, with no disk to write to.
extern "C" int sync_file_range(int, off_t, off_t, unsigned) {
    return 0;
}
