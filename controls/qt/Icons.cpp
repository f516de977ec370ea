/*
 * Renders SVG resources to pixmaps; svgIcon collects one per size and skips null ones, so a bad
 * resource gives an empty icon.
 */
#include "controls/qt/Icons.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap svgPixmap(const QString& resource, int size) {
    QSvgRenderer renderer(resource);
    if (!renderer.isValid()) {
        return {};
    }
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon svgIcon(const QString& resource) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QPixmap pixmap = svgPixmap(resource, size);
        if (!pixmap.isNull()) {
            icon.addPixmap(pixmap);
        }
    }
    return icon;
}
