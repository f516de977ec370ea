#pragma once

#include <QWidget>

class TForm;

// The Qt window of a form: a fixed dialog frame with only the caption and the
// close box. Passes activation, close requests and size changes to the form.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TForm* form_;
};
