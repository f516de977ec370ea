#pragma once

#include "controls/Toolkit.h"

// The toolkit on Qt Widgets. The program loads it as a module; tests link it.
Toolkit* qtToolkit();
