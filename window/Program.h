#pragma once

// The whole program: options, the choice between a window and the console,
// the application object and its event loop. Returns the exit status.
int ProgramMain(int argc, char** argv);
