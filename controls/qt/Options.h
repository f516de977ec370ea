#pragma once

#include "controls/Toolkit.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

// The options dialog and the stored options of the Qt toolkit (see
// Toolkit::editOptions, loadOptions, saveOptions).
std::optional<OptionTexts>
editOptionsDialog(QWidget* parent, const OptionTexts& values,
                  const std::function<std::string(const OptionTexts&)>& check);
// Stored with QSettings in "Dortel GPX/dortelgpx.conf" of the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config).
std::optional<OptionTexts> loadStoredOptions();
std::string saveStoredOptions(const OptionTexts& values);
