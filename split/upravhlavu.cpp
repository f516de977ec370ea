#include "engine/SplitEngine.h"
#include "split/FormReport.h"
#include "window/Unit1.h"

// upravhlavu ("fix header"): the header with a fresh time stamp, which the
// status line shows; a header without a time element is logged.
std::string TForm1::upravhlavu(const std::string& header) {
    FormReport report(*this);
    return refreshHeader(report, header, Now);
}
