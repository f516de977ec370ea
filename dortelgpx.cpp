/*
 * Hands the command line to ProgramMain without naming a program kind.
 */
#include "window/Program.h"

#include "runtime/CommandLine.h"

int main(int argc, char** argv) {
    ProgramArguments args(argc, argv);
    return ProgramMain(args.argc(), args.argv());
}
