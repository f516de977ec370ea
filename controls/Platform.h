#pragma once

#include "controls/Toolkit.h"

#include <string>

// What the program asks of the system itself rather than of a toolkit, some
// of it before there is an application object.

// Whether a window can be shown: on Linux a display is named in DISPLAY or
// WAYLAND_DISPLAY; QT_QPA_PLATFORM=offscreen asks for none anywhere.
bool DisplayAvailable();

// The way the program was asked to show its window. Only Windows passes such
// a request to a starting program; elsewhere the window shows normally.
FormView::State RequestedWindowState();

// The folder of the running program (bytes).
std::string ProgramFolder();

// The toolkit of the window, from its module: beside the program (the build
// tree) or in the program's folder under lib (installed), so that a run
// without a window loads no toolkit library. nullptr when it cannot be
// loaded, with why in `reason`.
Toolkit* LoadWindowToolkit(std::string& reason);

// The module's file name, for messages.
const char* WindowToolkitModule();
