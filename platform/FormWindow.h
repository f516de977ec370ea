#pragma once

#include <QWidget>

class TForm;

// The Qt window of a form: passes activation and close requests to it.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TForm* form_;
};
