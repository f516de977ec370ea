#include "platform/FormWindow.h"

#include "platform/Form.h"

#include <QCloseEvent>

FormWindow::FormWindow(TForm* form) : form_(form) {}

bool FormWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        form_->windowActivated();
    }
    return QWidget::event(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (form_->mayClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}
