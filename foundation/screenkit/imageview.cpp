/*
 * Draws a pixmap, placed by its content mode, inside an optionally rounded clip over an optional
 * background colour. It can also fetch the pixmap from an address through RemoteImageLoader. Each
 * setImageWithURL bumps m_loadSerial and captures it in the loader's callback, so only the latest
 * request may replace the picture or emit imageLoaded. Every setter schedules a repaint.
 */
#include "foundation/screenkit/imageview.h"

#include "foundation/screenkit/remoteimageloader.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

ImageView::ImageView(QWidget *parent) : QWidget(parent)
{
    // Where no background colour is set, and outside rounded corners, the parent shows through.
    setAttribute(Qt::WA_TranslucentBackground);
}

ImageView::ImageView(const QPixmap &image, QWidget *parent) : ImageView(parent)
{
    setImage(image);
}

void ImageView::setImage(const QPixmap &image)
{
    m_image = image;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    update();
}

void ImageView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void ImageView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void ImageView::setImageWithURL(const QUrl &url, const QPixmap &placeholder)
{
    m_url = url;
    const quint64 serial = ++m_loadSerial;
    setImage(placeholder);
    // The placeholder is set and loading is cleared before the address is checked, so an address
    // the loader rejects leaves the view idle and emits no signal.
    m_loading = false;
    if (!RemoteImageLoader::isLoadable(url))
        return;
    m_loading = true;
    // The QPointer lets the callback notice a view deleted before its load ended.
    const QPointer<ImageView> self(this);
    RemoteImageLoader::shared().load(url, this, [self, serial, url](const QImage &image) {
        // Only the last address set may change the picture.
        if (!self || self->m_loadSerial != serial)
            return;
        self->m_loading = false;
        // A failed load keeps the placeholder but still reports ok as false.
        if (!image.isNull())
            self->setImage(QPixmap::fromImage(image));
        Q_EMIT self->imageLoaded(url, !image.isNull());
    });
}

QRectF ImageView::targetRect(const QSizeF &image, const QRectF &bounds, ContentMode mode)
{
    if (image.isEmpty())
        return {};
    QSizeF size = image;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::AspectFit:
        size.scale(bounds.size(), Qt::KeepAspectRatio);
        break;
    case ContentMode::AspectFill:
        size.scale(bounds.size(), Qt::KeepAspectRatioByExpanding);
        break;
    case ContentMode::Center:
        break;
    }
    // Example: a 200×100 image in 100×100 bounds under AspectFit scales to 100×50, with its
    // top-left at (0, 25). Under Center the natural size is kept, and any overflow is cut by the
    // clip in paintEvent.
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
        p.setClipPath(clip);
    } else {
        p.setClipRect(bounds);
    }
    if (m_background.isValid())
        p.fillRect(bounds, m_background);
    if (m_image.isNull())
        return;
    // The point size rather than the pixel size, so a high-DPI pixmap lands at its intended size.
    const QRectF target = targetRect(m_image.deviceIndependentSize(), bounds, m_contentMode);
    p.drawPixmap(target, m_image, QRectF(m_image.rect()));
}
