#pragma once

#include "controls/Toolkit.h"

#include <QWidget>

#include <optional>
#include <string>

// The Qt window of a form: a fixed dialog frame with only the caption and the
// close box. Passes activation, close requests and size changes to the form.
class FormWindow : public QWidget {
public:
    explicit FormWindow(FormEvents events);

protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The one local file the drag carries, or nothing.
    std::optional<std::string> droppable(const QDropEvent* event) const;

    FormEvents events_;
};
