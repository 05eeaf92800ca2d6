// The picture parts of OperatorCenter.
#include "foundation/util/dataadditions.h"
#include "foundation/util/logging.h"
#include "foundation/util/operatorcenter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

namespace {

// Answers empty bytes both for a null image and for a failed write, so callers test isEmpty only.
// A negative quality leaves the writer's own default in place.
QByteArray encodedImage(const QImage &image, const char *format, int quality = -1)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

// The picture as it is sent: JPEG where it can be written, else PNG; the type names the bytes.
struct UploadEncoding
{
    QByteArray bytes;
    QString type;
};

// JPEG at quality 50 is tried first, then PNG. When neither can be written, the bytes are empty
// and the type is "unknow".
UploadEncoding uploadEncoding(const QImage &image)
{
    if (QByteArray jpeg = encodedImage(image, "jpeg", 50); !jpeg.isEmpty())
        return {jpeg, QStringLiteral("jpg")};
    if (QByteArray png = encodedImage(image, "png"); !png.isEmpty())
        return {png, QStringLiteral("png")};
    return {{}, QStringLiteral("unknow")};
}

} // namespace

QImage OperatorCenter::fixOrientation(const QImage &image, ImageOrientation orientation) const
{
    return ::fixOrientation(image, orientation);
}

// Each call runs the whole encoding, so asking for the data and then the type encodes the picture
// twice.
QByteArray OperatorCenter::image2Data(const QImage &image) const
{
    return uploadEncoding(image).bytes;
}

QString OperatorCenter::getImageType(const QImage &image) const
{
    return uploadEncoding(image).type;
}

// A null image, or one that no format can write, gives "". The picture is turned upright first,
// then halved when it is more than 300 wide and more than 600 high in device-independent units.
// For example, 640x1136 is sent as 320x568, while 640x600 is sent whole. With appendExtentions the
// text reads "jpg,<base64>".
QString OperatorCenter::image2String(const QImage &image, bool appendExtentions, ImageOrientation orientation) const
{
    if (image.isNull())
        return QStringLiteral("");
    QImage upload = ::fixOrientation(image, orientation);
    const QSizeF size = upload.deviceIndependentSize();
    if (size.width() > 300 && size.height() > 600)
        upload = scaleFromImage(upload, size * 0.5);
    const UploadEncoding encoding = uploadEncoding(upload);
    if (encoding.bytes.isEmpty()) {
        qCWarning(lcUtil) << "a picture of" << upload.size() << "could not be encoded for upload";
        return QStringLiteral("");
    }
    const QString text = base64Encoded(encoding.bytes);
    return appendExtentions ? encoding.type + QLatin1Char(',') + text : text;
}

// Fits srcSize inside size while keeping its aspect ratio, and the smaller factor decides. For
// example, a box of 200x200 with a source of 400x100 gives sw 0.5 and sh 2, so the result is
// 200x50. A source side of 0.2 or less returns the box unchanged.
QSizeF OperatorCenter::getAdjustSize(const QSizeF &size, const QSizeF &srcSize) const
{
    if (srcSize.width() <= 0.2 || srcSize.height() <= 0.2)
        return size;
    const qreal sw = size.width() / srcSize.width();
    const qreal sh = size.height() / srcSize.height();
    if (sw < sh)
        return QSizeF(size.width(), std::floor(float(srcSize.height() * sw)));
    return QSizeF(std::floor(float(srcSize.width() * sh)), size.height());
}

QImage OperatorCenter::scaleFromImage(const QImage &image, const QSizeF &toSize, ImageOrientation orientation) const
{
    const QImage upright = ::fixOrientation(image, orientation);
    if (upright.isNull())
        return QImage();
    const QSizeF fit = getAdjustSize(toSize, upright.deviceIndependentSize());
    // The sizes are truncated, so a fitted side below 1 becomes 0 and the result is a null image.
    const QSize pixels(int(fit.width()), int(fit.height()));
    if (pixels.isEmpty())
        return QImage();
    QImage scaled = upright.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With a ratio of 1, the pixel size equals the fitted logical size.
    scaled.setDevicePixelRatio(1.0);
    return scaled;
}

// Crops the centre square whose side is the shorter side. For example, 400x300 gives a 300x300
// square with the picture drawn from (-50, 0). The 1e-6 keeps a whole side from rounding up
// through float noise, while 300.4 still gives 301. The transparent fill covers any strip the
// drawing leaves.
QImage OperatorCenter::generateSquareImageBaseOnWidth(const QImage &image, ImageOrientation orientation) const
{
    const QImage upright = ::fixOrientation(image, orientation);
    if (upright.isNull())
        return QImage();
    const QSizeF size = upright.deviceIndependentSize();
    const qreal side = qMin(size.width(), size.height());
    const int pixels = qCeil(side - 1e-6);
    if (pixels <= 0)
        return QImage();
    QImage square(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF offset =
        size.width() > size.height() ? QPointF(-(size.width() - side) / 2, 0) : QPointF(0, -(size.height() - side) / 2);
    painter.drawImage(QRectF(offset, size), upright);
    painter.end();
    return square;
}

QImage OperatorCenter::generateImage(const QImage &image, qreal forWHScale, qreal forWidth) const
{
    // The box height is forWidth / forWHScale. For example, a scale of 2 with a width of 300 gives
    // a 300x150 box, and the picture is then fitted inside it.
    return scaleFromImage(image, QSizeF(forWidth, forWidth / forWHScale));
}

// Reads both forms that image2String writes: only the text after the last comma is decoded, so a
// "jpg," prefix is skipped. Text rejected by isCurrentStringAvailable, or malformed Base64, gives
// a null image.
QImage OperatorCenter::string2Image(const QString &text) const
{
    if (!isCurrentStringAvailable(text))
        return QImage();
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    const QString payload = comma >= 0 ? text.mid(comma + 1) : text;
    const auto bytes = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return QImage();
    return QImage::fromData(*bytes);
}
