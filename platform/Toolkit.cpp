/*
 * Holds the process-wide toolkit pointer; ownership stays with the caller.
 */
#include "platform/Toolkit.h"

namespace {
Toolkit* current = nullptr;
}

Toolkit* toolkit() {
    return current;
}

void setToolkit(Toolkit* toolkit) {
    current = toolkit;
}
