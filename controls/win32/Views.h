#pragma once

#include "controls/Toolkit.h"

#include <functional>
#include <memory>
#include <string>

#include <windows.h>

class FormWindow;

// The makers of the native views, one file per kind of control.
std::unique_ptr<LabelView> makeLabel(FormWindow& form, const std::string& name,
                                     const std::string& caption);
std::unique_ptr<EditView> makeEdit(FormWindow& form, const std::string& name);
std::unique_ptr<UpDownView> makeUpDown(FormWindow& form, const std::string& name,
                                       std::function<void(int direction)> step);
std::unique_ptr<MemoView> makeMemo(FormWindow& form, const std::string& name);
std::unique_ptr<ProgressBarView> makeProgressBar(FormWindow& form, const std::string& name);
std::unique_ptr<StatusBarView> makeStatusBar(FormWindow& form, const std::string& name);
std::unique_ptr<ButtonView> makeButton(FormWindow& form, const std::string& name,
                                       const std::string& caption, std::function<void()> click);

// The icon resource made of a picture's name (":/icons/choose-disabled.svg"
// is CHOOSE_DISABLED), at size × size pixels.
HICON loadPicture(const std::string& resource, int size);
