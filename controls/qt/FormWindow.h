#pragma once

#include "controls/Toolkit.h"

#include <QWidget>

// The Qt window of a form: a fixed dialog frame with only the caption and the
// close box. Passes activation, close requests and size changes to the form.
class FormWindow : public QWidget {
public:
    explicit FormWindow(FormEvents events);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FormEvents events_;
};
