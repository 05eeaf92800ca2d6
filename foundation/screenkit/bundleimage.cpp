#include "foundation/screenkit/bundleimage.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcBundle, "twk.bundle")

namespace {

const QString kFolder = QStringLiteral(":/bundle/images/");

QPixmap loadPng(const QString &path, qreal ratio)
{
    QPixmap pixmap(path);
    if (!pixmap.isNull())
        pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap renderSvg(const QString &path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const qreal ratio = 2.0;
    QPixmap pixmap((QSizeF(renderer.defaultSize()) * ratio).toSize());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap load(const QString &name)
{
    QString base = name;
    if (base.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        base.chop(4);
    const bool retina = base.endsWith(QLatin1String("@2x"));
    const QString plain = retina ? base.left(base.size() - 3) : base;

    if (QFile::exists(kFolder + base + QLatin1String(".png")))
        return loadPng(kFolder + base + QLatin1String(".png"), retina ? 2.0 : 1.0);
    if (!retina && QFile::exists(kFolder + base + QLatin1String("@2x.png")))
        return loadPng(kFolder + base + QLatin1String("@2x.png"), 2.0);
    for (const QString &candidate : {base, plain}) {
        if (QFile::exists(kFolder + candidate + QLatin1String(".svg")))
            return renderSvg(kFolder + candidate + QLatin1String(".svg"));
    }
    qCWarning(lcBundle) << "no bundle image" << name;
    return {};
}

} // namespace

QPixmap bundleImage(const QString &name)
{
    static QHash<QString, QPixmap> cache;
    if (name.isEmpty())
        return {};
    auto it = cache.constFind(name);
    if (it != cache.cend())
        return *it;
    const QPixmap pixmap = load(name);
    cache.insert(name, pixmap);
    return pixmap;
}
