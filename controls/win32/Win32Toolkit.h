#pragma once

#include "controls/Toolkit.h"

// The toolkit on the Windows API: native controls, the system's message loop,
// timers and dialogs. It is linked into the Windows program.
Toolkit* win32Toolkit();
