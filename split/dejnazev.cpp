#include "engine/SplitEngine.h"
#include "split/FormReport.h"
#include "window/Unit1.h"

// dejnazev ("give name"): the name of piece `number` of the input at path,
// also shown in the status line.
std::string TForm1::dejnazev(const std::string& path, int number) {
    FormReport report(*this);
    return namePiece(report, path, number);
}
