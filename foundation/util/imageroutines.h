#pragma once

#include <QColor>
#include <QImage>
#include <QImageIOHandler>
#include <QSizeF>
#include <QTransform>

// Picture operations on QImage. A picture's size in points is its pixel size divided by its
// device pixel ratio (the phone's image scale). No routine makes a bitmap with a side beyond
// 16384 pixels or from geometry that is not a finite number: it gives a null image instead
// (with a logged warning).

// How a stored bitmap is to be shown, as a camera records it (a photo's Exif orientation).
// QImage::load and QImage::fromData ignore it: read photos with QImageReader and pass
// orientationFromTransformations(reader.transformation()) along, or let the reader apply it
// (setAutoTransform(true)) and treat the result as Up.
enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

ImageOrientation orientationFromTransformations(QImageIOHandler::Transformations transformations);
bool isTransposed(ImageOrientation orientation);
// The picture's size in points as shown (width and height exchanged for the left and right forms).
QSizeF displayedSize(const QImage &image, ImageOrientation orientation = ImageOrientation::Up);

// The picture redrawn upright: a new bitmap of its shown point size (scale 1). An Up picture
// comes back as the very same image.
QImage fixOrientation(const QImage &image, ImageOrientation orientation = ImageOrientation::Up);

enum class InterpolationQuality { Default = 0, None = 1, Low = 2, High = 3, Medium = 4 };

// The content modes resizedImageWithContentMode knows.
constexpr qint64 ContentModeScaleAspectFit = 1;
constexpr qint64 ContentModeScaleAspectFill = 2;

// The part of the bitmap inside the rectangle (pixels, widened to whole pixels and kept within
// the bitmap); a null image when nothing is left.
QImage croppedImage(const QImage &image, const QRectF &rect);

// The transform that draws a bitmap of the given orientation upright into a bitmap context of
// newSize, in the context's own coordinates (origin bottom-left, y upwards).
QTransform transformForOrientation(ImageOrientation orientation, const QSizeF &newSize);

// Draws the bitmap under the transform into a new opaque bitmap of newSize (widened to whole
// pixels), into the rectangle with width and height exchanged when drawTransposed.
QImage resizedImage(const QImage &image, const QSizeF &newSize, const QTransform &transform, bool drawTransposed,
                    InterpolationQuality quality);
// The picture upright at newSize.
QImage resizedImage(const QImage &image, ImageOrientation orientation, const QSizeF &newSize,
                    InterpolationQuality quality);
// Scales by the ratio of the bounds to the shown size: the larger ratio for aspect fill, the
// smaller for aspect fit. Any other mode is refused with a null image and a logged warning.
QImage resizedImageWithContentMode(const QImage &image, ImageOrientation orientation, qint64 contentMode,
                                   const QSizeF &bounds, InterpolationQuality quality);

// The picture turned clockwise by the angle about its centre, on a transparent bitmap as large
// as the turned picture's bounding box; a null image for an angle that is not a finite number.
QImage rotatedByDegrees(const QImage &image, qreal degrees);

// A 1 x 1 point picture of the colour.
QImage imageWithColor(const QColor &color);

// The picture stretched to size, outside corners of the radius transparent.
QImage createRoundedRectImage(const QImage &image, const QSizeF &size, qint64 radius);

// Three passes of a square box filter over all four channels, edges extended; the result is
// opaque. The box is amount x 40 made odd; an amount outside 0...1 (or not a number) counts as
// 0.5.
QImage blurredImage(const QImage &image, qreal amount);
int blurBoxSize(qreal amount);
