#pragma once

#include "controls/Toolkit.h"

#include <functional>
#include <optional>
#include <string>

#include <windows.h>

// The options dialog "Možnosti" (see Toolkit::editOptions), modal over owner
// (none: over the screen), its controls in the given font (none: the
// system's) and sized by that font's line height as the form's are.
std::optional<OptionTexts>
runOptionsDialog(HWND owner, HFONT font, const OptionTexts& values,
                 const std::function<std::string(const OptionTexts&)>& check);

// The system's folder chooser over owner, opened at folder where there is
// one: the folder chosen, or nothing when cancelled.
std::optional<std::wstring> chooseFolder(HWND owner, const std::wstring& folder);
