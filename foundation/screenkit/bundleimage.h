#pragma once

#include <QPixmap>
#include <QString>

// An image of the application's bundle (":/bundle/images/"). A name ending in "@2x", or a file
// found as "<name>@2x.png", has half its pixel size in points (device pixel ratio 2); an SVG is
// rendered at twice its size in points. A missing image gives a null pixmap.
QPixmap bundleImage(const QString &name);
