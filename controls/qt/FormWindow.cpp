#include "controls/qt/FormWindow.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

FormWindow::FormWindow(FormEvents events)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      events_(std::move(events)) {
    setAcceptDrops(true);
}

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

std::optional<std::vector<std::string>> FormWindow::droppable(const QDropEvent* event) const {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !events_.takesDrop()) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            return std::nullopt;
        }
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

void FormWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (droppable(event)) {
        event->acceptProposedAction();
    }
}

void FormWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (droppable(event)) {
        event->acceptProposedAction();
    }
}

void FormWindow::dropEvent(QDropEvent* event) {
    std::optional<std::vector<std::string>> paths = droppable(event);
    if (!paths) {
        return;
    }
    event->acceptProposedAction();
    // The split runs once the drop is done, so the program the files came
    // from is not kept waiting.
    QTimer::singleShot(0, this, [this, files = std::move(*paths)] { events_.dropped(files); });
}
