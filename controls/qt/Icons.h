#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Pictures drawn as SVG in the program's resources, rendered by Qt SVG.

// The picture at this size in pixels; a null pixmap when the resource is missing.
QPixmap svgPixmap(const QString& resource, int size);
// An icon with the picture rendered at the usual icon sizes.
QIcon svgIcon(const QString& resource);
