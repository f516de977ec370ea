#pragma once

#include "controls/Toolkit.h"

#include <optional>
#include <string>

// The options stored for the user in the registry key
// HKEY_CURRENT_USER\Software\Dortel GPX, one string value (REG_SZ) each:
// "count", "trackPoints", "routePoints", "output", "timeZone" and
// "trackGap", and the check boxes "fix", "join", "skipDuplicates" and
// "trackDays" as "1" (on) or "0".

// What is stored: a missing value reads as empty text, a value of another
// type as "?" (which no check takes for a number or a folder); a check box
// is on only from the text "1", anything else (missing, another text or
// type) is off, the default; nothing where the key does not exist.
std::optional<OptionTexts> loadStoredOptions();
// Creates the key if needed and writes all ten values; "" or the system's
// reason why that failed (UTF-8).
std::string saveStoredOptions(const OptionTexts& values);
