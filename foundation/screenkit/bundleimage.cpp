/*
 * Loads bundle images by name, trying PNG scales first and then SVG, and caches each pixmap it
 * finds under the exact name requested. bundleImage checks the cache, calls load, and logs a
 * warning on a miss. Misses are not cached, so a missing name is searched for again on every call.
 * setBundleImageFolder changes the folder for all later lookups and empties the cache.
 */
#include "foundation/screenkit/bundleimage.h"

#include "foundation/screenkit/logging.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace {

QString &folder()
{
    // The path is held in a static so that setBundleImageFolder can replace it for every later
    // lookup.
    static QString path = QStringLiteral(":/bundle/images/");
    return path;
}

QHash<QString, QPixmap> &cache()
{
    // Pixmaps belong to the main thread, and so does this cache.
    static QHash<QString, QPixmap> images;
    return images;
}

QPixmap readPng(const QString &path, qreal scale)
{
    QPixmap pixmap;
    if (!QFile::exists(path) || !pixmap.load(path))
        return {};
    // The device pixel ratio turns pixels into points: an 88x88 "@2x" file draws as 44x44.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QPixmap renderSvg(const QString &path)
{
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    constexpr qreal scale = 2.0;
    const QSize points = renderer.defaultSize();
    // An SVG with a default size of 20x20 becomes a 40x40 pixmap at ratio 2.
    QPixmap pixmap(points * scale);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QPixmap load(const QString &requested)
{
    QString name = requested;
    // "back.png" and "back" find the same files. The cache is keyed by the requested name, though,
    // so each spelling is loaded once on its own.
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        name.chop(4);
    static const QRegularExpression scaled(QStringLiteral("^(.*)@([23])x$"));
    const QRegularExpressionMatch match = scaled.match(name);
    if (match.hasMatch()) {
        const QString base = match.captured(1);
        QPixmap image = readPng(folder() + name + QStringLiteral(".png"), match.captured(2).toInt());
        if (image.isNull())
            image = renderSvg(folder() + name + QStringLiteral(".svg"));
        return image.isNull() ? renderSvg(folder() + base + QStringLiteral(".svg")) : image;
    }
    // A plain name takes the first PNG found at scales 1, 2 and 3, in that order.
    for (int scale = 1; scale <= 3; ++scale) {
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
        QPixmap png = readPng(folder() + name + suffix + QStringLiteral(".png"), scale);
        if (!png.isNull())
            return png;
    }
    QPixmap svg = renderSvg(folder() + name + QStringLiteral(".svg"));
    return svg.isNull() ? renderSvg(folder() + name + QStringLiteral("@2x.svg")) : svg;
}

} // namespace

QPixmap bundleImage(const QString &name)
{
    const auto it = cache().constFind(name);
    if (it != cache().constEnd())
        return *it;
    // An empty name is never searched for and logs as a miss.
    QPixmap pixmap = name.isEmpty() ? QPixmap() : load(name);
    if (pixmap.isNull())
        qCWarning(lcBundleImage) << "no bundle image" << name;
    else
        cache().insert(name, pixmap);
    return pixmap;
}

void setBundleImageFolder(const QString &path)
{
    // A slash is appended when missing, because lookups add the file name straight onto the
    // folder.
    folder() = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    cache().clear();
}

QString bundleImageFolder()
{
    return folder();
}
