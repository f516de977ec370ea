#pragma once

// Which programs the entry starts: the window's (a window when a display is
// there, else the console) or the console companion's (the console always).
enum class ProgramKind { Window, Console };

// The whole program: options, the choice between a window and the console,
// the application object and its event loop. argv is UTF-8. Returns the exit
// status.
int ProgramMain(int argc, char** argv, ProgramKind kind = ProgramKind::Window);
