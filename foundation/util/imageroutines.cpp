/*
 * Image helpers that crop, reorient, resize, rotate, round and blur bitmaps, with size checks.
 * Orientation values derived from image reader transformations feed two routines: fixOrientation,
 * which turns the pixels upright, and transformForOrientation, whose transform resizedImage
 * applies while drawing into a y-up space through drawInBitmapContext. resizedImageWithContentMode
 * picks a scale for aspect fit or fill before that resize. Sizes pass through wholePixelsAbove,
 * wholePixelsWithin and withinLimits, so no routine allocates a bitmap wider or taller than
 * kMaxSide. blurredImage runs three box passes whose width blurBoxSize derives from an amount.
 */
#include "foundation/util/imageroutines.h"

#include "foundation/util/logging.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <vector>

namespace {

// The largest side of a bitmap these routines make: a 16384-pixel square is already a gibibyte.
constexpr qreal kMaxSide = 16384;

// Whole pixels for a side of the given length, or 0 where no bitmap can be made: no length, a
// length that is not a number, or one beyond kMaxSide. Sizes that come out of floating-point
// geometry a hair above a whole number are that number.
int wholePixelsAbove(qreal value)
{
    // The negated test also rejects NaN, which fails every comparison.
    if (!(value > 0 && value <= kMaxSide))
        return 0;
    // The epsilon keeps 100.0000001 at 100 pixels, while 100.3 rounds up to 101.
    return qCeil(value - 1e-6);
}

// The same for routines that drop the fraction.
int wholePixelsWithin(qreal value)
{
    if (!(value > 0 && value <= kMaxSide))
        return 0;
    // Truncates, so 100.9 gives 100.
    return int(value);
}

// False, with a warning, for a size whose sides are not numbers or exceed kMaxSide.
bool withinLimits(const QSizeF &size, const char *routine)
{
    // A NaN side fails both comparisons and is refused; negative sides pass here and are left to
    // the pixel checks.
    if (qAbs(size.width()) <= kMaxSide && qAbs(size.height()) <= kMaxSide)
        return true;
    qCWarning(lcImage, "%s: no bitmap of %g x %g points", routine, size.width(), size.height());
    return false;
}

// Draws the bitmap as a bitmap context with its origin at the bottom left would: the user space
// is y-up, the transform is concatenated to it, and the bitmap's first row lands at the top
// (largest y) of the rectangle.
void drawInBitmapContext(QPainter &painter, int contextHeight, const QTransform &transform, const QImage &bitmap,
                         const QRectF &rect)
{
    // The flip maps y to contextHeight minus y, so y = 0 is the bitmap's bottom row; with a height
    // of 100, a point at y 10 lands 10 pixels above the bottom.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, contextHeight));
    painter.setTransform(transform, true);
    // Mirroring the bitmap vertically cancels the flipped user space for the picture's own rows,
    // so its first row ends up on top.
    painter.drawImage(rect, bitmap.mirrored(false, true));
}

} // namespace

ImageOrientation orientationFromTransformations(QImageIOHandler::Transformations transformations)
{
    // Transformations are flags, so they are cast to int to match the combined values as case
    // labels; any combination not listed, including none, gives Up.
    switch (int(transformations)) {
    case QImageIOHandler::TransformationMirror:
        return ImageOrientation::UpMirrored;
    case QImageIOHandler::TransformationRotate180:
        return ImageOrientation::Down;
    case QImageIOHandler::TransformationFlip:
        return ImageOrientation::DownMirrored;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return ImageOrientation::LeftMirrored;
    case QImageIOHandler::TransformationRotate90:
        return ImageOrientation::Right;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return ImageOrientation::RightMirrored;
    case QImageIOHandler::TransformationRotate270:
        return ImageOrientation::Left;
    default:
        return ImageOrientation::Up;
    }
}

bool isTransposed(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

QSizeF displayedSize(const QImage &image, ImageOrientation orientation)
{
    const QSizeF size = image.deviceIndependentSize();
    return isTransposed(orientation) ? size.transposed() : size;
}

QImage fixOrientation(const QImage &image, ImageOrientation orientation)
{
    // Up orientations and null images come back unchanged, keeping their device pixel ratio.
    if (orientation == ImageOrientation::Up || image.isNull())
        return image;
    QImage upright;
    switch (orientation) {
    case ImageOrientation::Up:
        break;
    case ImageOrientation::Down:
        upright = image.mirrored(true, true);
        break;
    case ImageOrientation::UpMirrored:
        upright = image.mirrored(true, false);
        break;
    case ImageOrientation::DownMirrored:
        upright = image.mirrored(false, true);
        break;
    case ImageOrientation::Right:
        upright = image.transformed(QTransform().rotate(90));
        break;
    case ImageOrientation::Left:
        upright = image.transformed(QTransform().rotate(270));
        break;
    case ImageOrientation::LeftMirrored:
        upright = image.transformed(QTransform().rotate(90)).mirrored(true, false);
        break;
    case ImageOrientation::RightMirrored:
        upright = image.transformed(QTransform().rotate(270)).mirrored(true, false);
        break;
    }
    // One pixel per point: a picture of scale 2 comes back at its point size.
    const QSizeF points = displayedSize(image, orientation);
    // Truncated to whole pixels: a scale-2 picture of 201 x 100 pixels gives 100 x 50 points and
    // is scaled to that.
    const QSize pixels(int(points.width()), int(points.height()));
    upright.setDevicePixelRatio(1.0);
    if (upright.size() != pixels)
        upright = upright.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Converts back to the source format only when that format is beyond Indexed8; indexed or mono
    // sources keep the format the transform produced.
    if (upright.format() != image.format() && image.format() > QImage::Format_Indexed8)
        upright.convertTo(image.format());
    return upright;
}

QImage croppedImage(const QImage &image, const QRectF &requested)
{
    // A rectangle of non-numbers or endless sides keeps nothing; a finite one is first cut to the
    // bitmap (less a pixel's margin), so that its corners fit the integer grid.
    if (!qIsFinite(requested.x()) || !qIsFinite(requested.y()) || !qIsFinite(requested.right())
        || !qIsFinite(requested.bottom()))
        return QImage();
    // The bitmap rectangle grows by a pixel on each side, so a request starting just past an edge,
    // such as x from -0.5, still keeps the edge pixels after the floor and ceiling below.
    const QRectF rect = requested.normalized().intersected(QRectF(image.rect()).adjusted(-1, -1, 1, 1));
    if (rect.isEmpty())
        return QImage();
    // Rounds outward: x from 1.2 to 3.5 covers pixels 1 through 3, since QRect's right edge is
    // inclusive.
    const QRect whole(QPoint(qFloor(rect.left()), qFloor(rect.top())),
                      QPoint(qCeil(rect.right()) - 1, qCeil(rect.bottom()) - 1));
    const QRect inside = whole.intersected(image.rect());
    if (inside.isEmpty())
        return QImage();
    QImage cropped = image.copy(inside);
    cropped.setDevicePixelRatio(1.0);
    return cropped;
}

QTransform transformForOrientation(ImageOrientation orientation, const QSizeF &newSize)
{
    const qreal w = newSize.width();
    const qreal h = newSize.height();
    QTransform transform;
    switch (orientation) {
    case ImageOrientation::Down:
    case ImageOrientation::DownMirrored:
        // This first switch handles rotation; translating first brings the rotated picture back
        // into the 0..w, 0..h box.
        transform.translate(w, h);
        transform.rotateRadians(M_PI);
        break;
    case ImageOrientation::Left:
    case ImageOrientation::LeftMirrored:
        transform.translate(w, 0);
        transform.rotateRadians(M_PI_2);
        break;
    case ImageOrientation::Right:
    case ImageOrientation::RightMirrored:
        transform.translate(0, h);
        transform.rotateRadians(-M_PI_2);
        break;
    default:
        break;
    }
    switch (orientation) {
    case ImageOrientation::UpMirrored:
    case ImageOrientation::DownMirrored:
        // Mirrored forms are then flipped horizontally about their width; left and right use h
        // because their drawing rectangle is transposed.
        transform.translate(w, 0);
        transform.scale(-1, 1);
        break;
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        transform.translate(h, 0);
        transform.scale(-1, 1);
        break;
    default:
        break;
    }
    return transform;
}

QImage resizedImage(const QImage &image, const QSizeF &newSize, const QTransform &transform, bool drawTransposed,
                    InterpolationQuality quality)
{
    const int width = wholePixelsAbove(newSize.width());
    const int height = wholePixelsAbove(newSize.height());
    if (image.isNull())
        return QImage();
    if (!withinLimits(newSize, "resizedImage") || width <= 0 || height <= 0)
        return QImage();
    // The canvas starts opaque black, so any area the transform leaves uncovered, and any
    // transparent source pixel, shows black.
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, quality != InterpolationQuality::None);
    // Transposed drawing swaps the rectangle's sides: a 200 x 100 target draws the picture into
    // 100 x 200 before the rotation in transform turns it.
    const QRectF rect = drawTransposed ? QRectF(0, 0, height, width) : QRectF(0, 0, width, height);
    drawInBitmapContext(painter, height, transform, image, rect);
    painter.end();
    return bitmap;
}

QImage resizedImage(const QImage &image, ImageOrientation orientation, const QSizeF &newSize,
                    InterpolationQuality quality)
{
    // Transposed drawing belongs to the left and right forms only; drawing an upright picture
    // transposed would squeeze it into the wrong shape.
    return resizedImage(image, newSize, transformForOrientation(orientation, newSize), isTransposed(orientation),
                        quality);
}

QImage resizedImageWithContentMode(const QImage &image, ImageOrientation orientation, qint64 contentMode,
                                   const QSizeF &bounds, InterpolationQuality quality)
{
    const QSizeF size = displayedSize(image, orientation);
    // An empty size would divide by zero in the ratios below.
    if (size.isEmpty())
        return QImage();
    const qreal horizontal = bounds.width() / size.width();
    const qreal vertical = bounds.height() / size.height();
    qreal ratio = 0;
    // Fill takes the larger ratio and may overflow the bounds, while fit takes the smaller. A 400
    // x 200 picture into 100 x 100 gives 0.5 to fill (200 x 100) and 0.25 to fit (100 x 50).
    if (contentMode == ContentModeScaleAspectFill) {
        ratio = qMax(horizontal, vertical);
    } else if (contentMode == ContentModeScaleAspectFit) {
        ratio = qMin(horizontal, vertical);
    } else {
        qCWarning(lcImage, "Unsupported content mode: %lld", static_cast<long long>(contentMode));
        return QImage();
    }
    return resizedImage(image, orientation, size * ratio, quality);
}

QImage rotatedByDegrees(const QImage &image, qreal degrees)
{
    if (image.isNull())
        return QImage();
    const QSizeF size = image.deviceIndependentSize();
    // This is the bounding box of the rotated rectangle: a 100 x 50 picture turned 90 degrees
    // needs 50 x 100.
    const QSizeF box = QTransform().rotate(degrees).mapRect(QRectF(QPointF(0, 0), size)).size();
    const int width = wholePixelsAbove(box.width());
    const int height = wholePixelsAbove(box.height());
    if (!withinLimits(box, "rotatedByDegrees") || width <= 0 || height <= 0)
        return QImage();
    QImage rotated(width, height, QImage::Format_ARGB32_Premultiplied);
    rotated.fill(Qt::transparent);
    QPainter painter(&rotated);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing around the box centre keeps the rotated picture centred and leaves the corners
    // transparent.
    painter.translate(box.width() / 2, box.height() / 2);
    painter.rotate(degrees);
    painter.drawImage(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()), image);
    painter.end();
    return rotated;
}

QImage imageWithColor(const QColor &color)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage createRoundedRectImage(const QImage &image, const QSizeF &size, qint64 radius)
{
    const int width = wholePixelsWithin(size.width());
    const int height = wholePixelsWithin(size.height());
    if (image.isNull() || !withinLimits(size, "createRoundedRectImage") || width <= 0 || height <= 0)
        return QImage();
    QImage rounded(width, height, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF rect(0, 0, width, height);
    // The radius is clamped to half the shorter side, so 80 on a 100 x 60 image becomes 30; a zero
    // or negative radius draws square corners without a clip.
    const qreal r = qBound<qreal>(0, qreal(radius), qMin(width, height) / 2.0);
    if (r > 0) {
        QPainterPath path;
        path.addRoundedRect(rect, r, r);
        painter.setClipPath(path);
    }
    painter.drawImage(rect, image);
    painter.end();
    return rounded;
}

int blurBoxSize(qreal amount)
{
    // Written so that a non-number counts as outside too.
    if (!(amount >= 0.0 && amount <= 1.0))
        amount = 0.5;
    // Or-ing with 1 makes the box odd, so it has a centre pixel. An amount of 0.5 gives 21, 1
    // gives 41, and 0 gives 1, which leaves pixels unchanged.
    return int(amount * 40) | 1;
}

namespace {

// One pass of a box x box filter over four 8-bit channels, the edge pixels extended outward.
void boxPass(const uchar *in, uchar *out, int width, int height, qsizetype stride, int box)
{
    // The filter is separable: a horizontal running sum per row goes into rows, then a vertical
    // running sum over those sums runs per column and is divided by box squared.
    const int r = box / 2;
    const quint32 area = quint32(box) * quint32(box);
    std::vector<quint32> rows(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const uchar *line = in + y * stride;
        quint32 *sums = rows.data() + size_t(y) * size_t(width) * 4;
        for (int c = 0; c < 4; ++c) {
            quint32 sum = 0;
            // The window starts centred on x = 0; the clamped indices count the first pixel again
            // for each of the r positions left of the edge.
            for (int i = -r; i <= r; ++i)
                sum += line[qBound(0, i, width - 1) * 4 + c];
            for (int x = 0; x < width; ++x) {
                sums[x * 4 + c] = sum;
                // Slides the window by adding the pixel entering on the right and removing the one
                // leaving on the left.
                sum += line[qBound(0, x + r + 1, width - 1) * 4 + c];
                sum -= line[qBound(0, x - r, width - 1) * 4 + c];
            }
        }
    }
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 4; ++c) {
            auto at = [&](int y) {
                return rows[(size_t(qBound(0, y, height - 1)) * size_t(width) + size_t(x)) * 4 + c];
            };
            quint32 sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += at(i);
            for (int y = 0; y < height; ++y) {
                // Adding half the area rounds to the nearest value: with a 3 x 3 box and a sum of
                // 14, (14 + 4) / 9 gives 2.
                out[y * stride + x * 4 + c] = uchar((sum + area / 2) / area);
                sum += at(y + r + 1);
                sum -= at(y - r);
            }
        }
    }
}

} // namespace

QImage blurredImage(const QImage &image, qreal amount)
{
    if (image.isNull())
        return QImage();
    const int box = blurBoxSize(amount);
    // Premultiplied four-byte pixels let the passes treat every channel alike; this copy also
    // serves as the buffer the second pass writes into.
    QImage first = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    first.setDevicePixelRatio(1.0);
    QImage second(first.size(), first.format());
    const int width = first.width();
    const int height = first.height();
    const qsizetype stride = first.bytesPerLine();
    boxPass(first.constBits(), second.bits(), width, height, stride, box);
    boxPass(second.constBits(), first.bits(), width, height, stride, box);
    boxPass(first.constBits(), second.bits(), width, height, stride, box);
    // Read back without alpha: the alpha byte of every pixel is set opaque.
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(second.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] |= 0xFF000000u;
    }
    // Format_RGB32 expects the alpha byte to be 0xFF, which the loop above ensures, so
    // reinterpreting avoids a copy when Qt allows it.
    return second.reinterpretAsFormat(QImage::Format_RGB32) ? second : second.convertToFormat(QImage::Format_RGB32);
}
