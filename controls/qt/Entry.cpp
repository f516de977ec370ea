#include "controls/qt/QtToolkit.h"
#include "runtime/Language.h"

#include <QtGlobal>

// The module's one entry point (see toolkitEntry): its texts in `language`.
extern "C" Q_DECL_EXPORT Toolkit* dortelgpx_toolkit(const char* language) {
    UseLanguage(language);
    return qtToolkit();
}
