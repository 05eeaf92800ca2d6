#include "stubservice.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace {

QByteArray pngOf(const QColor &color, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

StubResponse picture(const QByteArray &bytes)
{
    return StubResponse::withContent(QByteArrayLiteral("image/png"), bytes);
}

} // namespace

// Pictures for the remote-image loader: two plain colours of different shapes, and one that
// claims to be a PNG but is not.
TWK_STUB_ROUTES(registerImageRoutes)
{
    service.route(
        QStringLiteral("__images/red.png"),
        [](StubService &, const StubRequest &) { return picture(pngOf(QColor(255, 0, 0), QSize(80, 40))); }, false);
    service.route(
        QStringLiteral("__images/blue.png"),
        [](StubService &, const StubRequest &) { return picture(pngOf(QColor(0, 0, 255), QSize(40, 80))); }, false);
    service.route(
        QStringLiteral("__images/broken.png"),
        [](StubService &, const StubRequest &) { return picture(QByteArrayLiteral("not a picture")); }, false);
}
