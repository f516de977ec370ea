#include "platform/Files.h"
#include "window/Unit1.h"

// The size of the file in bytes. A file that cannot be opened for reading
// raises an error naming it and the reason.
int64_t TForm1::fsize(const std::string& path) {
    InputFile file;
    file.open(path);
    const int64_t size = file.size();
    file.close();
    return size;
}
