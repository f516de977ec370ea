#include "runtime/CommandLine.h"
#include "window/Program.h"

// The console companion of the Windows program: never a window, the log on
// standard output, messages and errors on standard error.
int main(int argc, char** argv) {
    ProgramArguments args(argc, argv);
    return ProgramMain(args.argc(), args.argv(), ProgramKind::Console);
}
