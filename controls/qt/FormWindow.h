#pragma once

#include "controls/Toolkit.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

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
    // The local files the drag carries, or nothing when it carries anything
    // else, or nothing, or the form takes no drop now.
    std::optional<std::vector<std::string>> droppable(const QDropEvent* event) const;

    FormEvents events_;
};
