/*
 * Paints a tab button itself. Each paint derives a layout from the widget's size, then draws a
 * selected backdrop, the icon, the title and, after a tap, a fading snapshot of the previous look.
 * Icons are built in device pixels by filling the bundle image's alpha shape with a gradient or
 * brush. A selected icon also gets a halo drawn in overlay mode and an optional gloss. Colours
 * left invalid fall back to fixed or palette defaults through orDefault.
 */
#include "foundation/screenkit/tabbar/qvtabbaritem.h"

#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/palette.h"
#include "foundation/util/fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace {

// An invalid QColor, the default for every colour field here, means unset; with m_textColor never
// set, an unselected title draws in Palette::NoteText.
QColor orDefault(const QColor &color, const QColor &fallback)
{
    return color.isValid() ? color : fallback;
}

// The image's shape (its alpha channel) filled with a brush, at the given size in pixels; the
// brush's coordinates are those pixels.
QImage shapeFilled(const QImage &source, const QSize &pixels, const QBrush &brush)
{
    // Scaling ignores aspect ratio to hit the exact pixel size. The premultiplied format lets
    // SourceIn keep each brush pixel only in proportion to the shape's alpha, giving the brush cut
    // to the icon's silhouette.
    QImage mask = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The scaled copy keeps the bundle image's pixel ratio (2 for an icon drawn at twice its
    // point size), which would stretch a gradient over twice the shape's height.
    mask.setDevicePixelRatio(1.0);
    QPainter p(&mask);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(mask.rect(), brush);
    return mask;
}

// A soft halo of the image's shape: the shape in the colour, spread and faded.
QImage glowOf(const QImage &shape, const QColor &color, int radius)
{
    // Padding of radius on every side leaves room for the offsets below; a copy drawn at (radius,
    // radius) sits in the middle.
    const QSize size = shape.size() + QSize(2 * radius, 2 * radius);
    QImage glow(size, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    QPainter p(&glow);
    const QImage tinted = shapeFilled(shape, shape.size(), color);
    // Stacked offsets with falling opacity approximate a blur of the given radius.
    for (int r = radius; r > 0; r -= 2) {
        // Each ring draws 9 copies at offsets of -r, 0 and r on both axes. For radius 10 the rings
        // are r = 10, 8, 6, 4, 2, giving 45 copies at 0.08 opacity, densest at the centre. A
        // radius of 0 returns a transparent image.
        p.setOpacity(0.08);
        for (int dx = -r; dx <= r; dx += std::max(1, r)) {
            for (int dy = -r; dy <= r; dy += std::max(1, r))
                p.drawImage(radius + dx, radius + dy, tinted);
        }
    }
    return glow;
}

} // namespace

QVTabBarItem::QVTabBarItem(QWidget *parent) : QAbstractButton(parent)
{
    // With no focus and no auto-filled background, everything visible comes from paintEvent, and
    // an unselected item lets the bar behind show through.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void QVTabBarItem::setTabImageWithName(const QString &name)
{
    m_tabImageWithName = name;
    update();
}

void QVTabBarItem::setTabTitle(const QString &title)
{
    m_tabTitle = title;
    setAccessibleName(title);
    update();
}

QFont QVTabBarItem::tabTitleFont() const
{
    return m_hasTitleFont ? m_tabTitleFont : boldSystemFontOfSize(11);
}

void QVTabBarItem::setTabTitleFont(const QFont &font)
{
    m_tabTitleFont = font;
    m_hasTitleFont = true;
    update();
}

void QVTabBarItem::setTabSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QImage QVTabBarItem::iconImage() const
{
    if (m_tabImageWithName.isEmpty())
        return {};
    return bundleImage(m_tabImageWithName).toImage();
}

QVTabBarItem::Layout QVTabBarItem::layoutForSize(const QSizeF &size)
{
    Layout layout;
    const qreal w = size.width();
    const qreal h = size.height();
    // For the default 80 by 50 item, content is (4, 6, 72, 40).
    layout.content = QRectF(4, 6, w - 8, h - 10);

    // The flag is sticky: once a name has been set, later clearing it still counts as having an
    // icon for the title rule below.
    if (!m_tabImageWithName.isNull())
        m_iconPresent = true;
    // A 0 minimum is replaced once and stored: with a 50-point bar it becomes 49, so the title
    // shows at heights of 48 and up.
    if (m_minimumHeightToDisplayTitle == 0)
        m_minimumHeightToDisplayTitle = m_tabBarHeight - 1;

    const QImage icon = iconImage();
    const QSizeF imageSize = icon.isNull() ? QSizeF() : QSizeF(icon.size()) / icon.devicePixelRatio();

    const qreal titleHeight = m_tabTitle.isEmpty() ? 0 : std::ceil(QFontMetricsF(tabTitleFont()).height());
    layout.titleShown = !m_titleIsHidden && (h + 1 >= m_minimumHeightToDisplayTitle || !m_iconPresent);

    // For an 80 by 50 item with a 30 by 30 icon and a 14-point title: block = 30 + 14 + 2 = 46,
    // clamped to 40, so blockY = 6 and the title spans y 32 to 46.
    qreal blockHeight = std::max(imageSize.width(), imageSize.height());
    if (layout.titleShown)
        blockHeight += titleHeight + 2;
    blockHeight = std::min(blockHeight, layout.content.height());
    const qreal blockY = std::floor(layout.content.y() + (layout.content.height() - blockHeight) / 2);
    layout.block = QRectF(layout.content.x(), blockY, layout.content.width(), blockHeight);

    if (layout.titleShown)
        layout.title = QRectF(layout.block.x(), layout.block.bottom() - titleHeight, layout.block.width(), titleHeight);

    const QRectF area(layout.block.x(), layout.block.y(), layout.block.width(),
                      layout.block.height() - (layout.titleShown ? titleHeight + 2 : 0));
    // Continuing, the area above the title is 24 high, so smallest = min(30, 72, 24) = 24 and the
    // icon is 24 by 24 at x = 28, y = 6. The icon is never scaled past its own height.
    if (!imageSize.isEmpty()) {
        const qreal ratio = imageSize.width() / imageSize.height();
        const qreal smallest = std::min({imageSize.height(), area.width(), area.height()});
        qreal iconW = 0;
        qreal iconH = 0;
        if (imageSize.width() >= imageSize.height()) {
            iconW = smallest;
            iconH = std::floor(iconW / ratio);
        } else {
            iconH = smallest;
            iconW = std::floor(ratio * iconH);
        }
        const qreal x = std::floor(area.x() + (area.width() - iconW) / 2);
        const qreal y = std::floor(area.y() + (area.height() - iconH) / 2);
        layout.icon = QRectF(x, y, iconW, iconH);
    }
    return layout;
}

void QVTabBarItem::drawIcon(QPainter &painter, const QRectF &rect)
{
    const QImage icon = iconImage();
    if (icon.isNull() || rect.isEmpty())
        return;
    if (m_tabIconPreRendered) {
        painter.drawImage(rect, icon);
        return;
    }
    // The shape is built at device-pixel size and then tagged with the ratio, so it draws at the
    // rect's size in points without blurring on high-density screens.
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (rect.size() * dpr).toSize();

    if (!m_selected) {
        // Fewer than two colours fall back to the default greys; entries past the second are
        // ignored.
        const QList<QColor> colors =
            m_tabIconColors.size() >= 2 ? m_tabIconColors : QList<QColor>{QColor(156, 156, 156), QColor(90, 90, 90)};
        QLinearGradient gradient(0, 0, 0, pixels.height());
        gradient.setColorAt(0, colors.at(0));
        gradient.setColorAt(1, colors.at(1));
        QImage shape = shapeFilled(icon, pixels, gradient);
        shape.setDevicePixelRatio(dpr);
        painter.drawImage(rect.topLeft(), shape);
        return;
    }

    // Outer glow first, in the overlay blend mode, then the filled shape.
    const int radius = int(10 * dpr);
    // glowOf pads by radius pixels, so the glow is drawn radius / dpr points up and left of the
    // icon to line up with it.
    QImage glow = glowOf(icon.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                         orDefault(m_outerGlowColor, QColor::fromRgbF(0.169f, 0.418f, 0.547f)), radius);
    glow.setDevicePixelRatio(dpr);
    painter.save();
    // The glow reaches as far as the top edge; the edge line stays as it is.
    painter.setClipRect(QRectF(0, 1, width(), height() - 1));
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    painter.drawImage(rect.topLeft() - QPointF(radius / dpr, radius / dpr), glow);
    painter.restore();

    // The accent colour fills the shape unless at least two selected colours are given.
    const QList<QColor> colors = m_tabIconColorsSelected;
    QBrush fill(Palette::Accent);
    if (colors.size() >= 2) {
        QLinearGradient gradient(0, 0, 0, pixels.height());
        gradient.setColorAt(0, colors.at(0));
        gradient.setColorAt(1, colors.at(1));
        fill = QBrush(gradient);
    }
    QImage shape = shapeFilled(icon, pixels, fill);
    if (!m_glossyIsHidden) {
        QPainter gloss(&shape);
        gloss.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // The circle is centred 1.2 icon heights above the icon with a radius of 1.7 heights, so
        // its lower edge reaches halfway down: only the top half gets the white sheen. SourceAtop
        // keeps the sheen inside the shape, and the clip stops the gradient's padding beyond the
        // rim.
        QRadialGradient radial(QPointF(pixels.width() / 2.0, -pixels.height() * 1.2), pixels.height() * 1.7);
        radial.setColorAt(0, QColor(255, 255, 255, 128));
        radial.setColorAt(1, QColor(255, 255, 255, 38));
        QPainterPath circle;
        circle.addEllipse(radial.center(), radial.radius(), radial.radius());
        gloss.setClipPath(circle);
        gloss.fillRect(shape.rect(), radial);
    }
    shape.setDevicePixelRatio(dpr);
    painter.drawImage(rect.topLeft(), shape);
}

void QVTabBarItem::drawTitle(QPainter &painter, const QRectF &rect)
{
    const QFont font = tabTitleFont();
    painter.setFont(font);
    painter.setPen(m_selected ? orDefault(m_selectedTextColor, Palette::Accent)
                              : orDefault(m_textColor, Palette::NoteText));
    // A long title is shortened in the middle to fit the rect's width on one line.
    const QString text = QFontMetricsF(font).elidedText(m_tabTitle, Qt::ElideMiddle, rect.width());
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

void QVTabBarItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal w = width();
    const qreal h = height();
    const Layout layout = layoutForSize(QSizeF(w, h));

    // A selected item paints an opaque backdrop, a one-point top edge, and one-point side strokes
    // from y = 2 blended in overlay mode.
    if (m_selected) {
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRectF(0, 0, w, 1), orDefault(m_topEdgeColor, Palette::PageBackground));
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Overlay);
        const QColor stroke = orDefault(m_strokeColor, QColor::fromRgbF(0.7f, 0.7f, 0.7f, 0.4f));
        painter.fillRect(QRectF(0, 2, 1, h - 2), stroke);
        painter.fillRect(QRectF(w - 1, 2, 1, h - 2), stroke);
        painter.restore();
    }
    drawIcon(painter, layout.icon);
    if (layout.titleShown && !m_tabTitle.isEmpty())
        drawTitle(painter, layout.title);

    // Drawn last, so at full opacity the snapshot hides the new drawing and then fades to reveal
    // it.
    if (m_fadeOpacity > 0 && !m_fadeFrom.isNull()) {
        painter.setOpacity(m_fadeOpacity);
        painter.drawImage(QPointF(0, 0), m_fadeFrom);
    }
}

void QVTabBarItem::mouseReleaseEvent(QMouseEvent *event)
{
    // The fade starts before the base class handles the release, which is where QAbstractButton
    // emits clicked, so the snapshot shows the look from before the tap.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside)
        animateContentWithDuration(0.15);
    QAbstractButton::mouseReleaseEvent(event);
}

void QVTabBarItem::animateContentWithDuration(double seconds)
{
    // Cross-fade from what the item showed to what it draws next.
    m_fadeOpacity = 0;
    // Opacity is zeroed first because grab repaints the item, and a fade still running would
    // otherwise be baked into the new snapshot.
    m_fadeFrom = grab().toImage();
    // Parented to the item and deleted when stopped; 0.15 seconds runs 150 ms from opacity 1 to 0,
    // and finishing drops the snapshot.
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(int(seconds * 1000));
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fadeOpacity = value.toReal();
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, [this] {
        m_fadeOpacity = 0;
        m_fadeFrom = QImage();
        update();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
