#include "engine/SplitEngine.h"
#include "window/Unit1.h"

// fsize ("file size"): the size of the file at path in bytes; a file that
// cannot be opened for reading raises an error naming it and the reason.
int64_t TForm1::fsize(const std::string& path) {
    return inputSize(path);
}
