#include "controls/qt/FormWindow.h"

#include <QCloseEvent>

FormWindow::FormWindow(FormEvents events)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      events_(std::move(events)) {}

bool FormWindow::event(QEvent* event) {
    // A minimised window that gets activated (the system may do this when it
    // shows it) has not been seen yet: it counts once it is restored.
    if (event->type() == QEvent::WindowActivate && !isMinimized()) {
        events_.activated();
    }
    return QWidget::event(event);
}

void FormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    if (!isMinimized() && isActiveWindow()) {
        events_.activated();
    }
    if (windowState() == Qt::WindowNoState) {
        // Back from maximised: the frame is fixed again.
        events_.restored();
    }
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (events_.closing()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    events_.resized();
}
