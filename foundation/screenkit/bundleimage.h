#pragma once

#include <QPixmap>
#include <QString>

// An image of the application's bundle by its phone name, sized in points. Looks under
// ":/bundle/images/" for "<name>.png", then "<name>@2x.png" and "<name>@3x.png", then
// "<name>.svg" (or "<name>@2x.svg"). A name that carries "@2x" or "@3x" itself (as
// "navigationBack@2x") is read at that scale, from its PNG or from the SVG with or without the
// suffix. A PNG "@2x" has half its pixel size in points (device pixel ratio 2); an SVG is drawn at
// twice its size for sharpness. A missing image gives a null pixmap (and a log line).
QPixmap bundleImage(const QString &name);

// Where the images are looked up (tests point it at a folder of their own); forgets the images
// read so far.
void setBundleImageFolder(const QString &folder);
QString bundleImageFolder();
