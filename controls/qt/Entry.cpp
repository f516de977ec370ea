#include "controls/qt/QtToolkit.h"

#include <QtGlobal>

// The module's one entry point (see toolkitEntry).
extern "C" Q_DECL_EXPORT Toolkit* dortelgpx_toolkit() {
    return qtToolkit();
}
