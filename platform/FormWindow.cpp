#include "platform/FormWindow.h"

#include "platform/Form.h"

#include <QCloseEvent>

FormWindow::FormWindow(TForm* form)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      form_(form) {}

bool FormWindow::event(QEvent* event) {
    // A minimised window that gets activated (the system may do this when it
    // shows it) has not been seen yet: it counts once it is restored.
    if (event->type() == QEvent::WindowActivate && !isMinimized()) {
        form_->windowActivated();
    }
    return QWidget::event(event);
}

void FormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    if (!isMinimized() && isActiveWindow()) {
        form_->windowActivated();
    }
    if (windowState() == Qt::WindowNoState) {
        // Back from maximised: the frame is fixed again.
        form_->setClientSize(form_->ClientWidth(), form_->ClientHeight());
    }
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (form_->mayClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    form_->layoutControls();
}
