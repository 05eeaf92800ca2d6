/*
 * Draws a pill-shaped badge and can keep it centred on a chosen point of a target widget. A free
 * badge takes its size from sizeHint and is shown like any widget. An attached badge reparents
 * itself into the anchor's parent. It filters the events of the target and each ancestor up to the
 * anchor, and recomputes its fractional frame in follow whenever one of them moves, resizes,
 * shows, hides or is reparented. paintEvent draws from that frame, so the pill can sit between
 * pixels even though the widget's geometry is whole pixels.
 */
#include "foundation/screenkit/badgeview.h"

#include "foundation/util/fonts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal kRim = 2;
constexpr qreal kBadgePadding = 8;
} // namespace

BadgeView::BadgeView(QWidget *parent) : QWidget(parent), m_font(boldSystemFontOfSize(13))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

// The badge starts without a parent, and follow moves it into the anchor's parent. m_badgeHidden
// starts true, so the badge stays hidden until the owner calls setBadgeHidden(false).
BadgeView::BadgeView(QWidget *target, Alignment alignment, QWidget *anchor) : BadgeView(static_cast<QWidget *>(nullptr))
{
    m_attached = true;
    m_target = target;
    m_anchor = anchor ? anchor : target;
    m_alignment = alignment;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget::setVisible(false);
    watchChain();
    follow();
}

void BadgeView::setBadgeText(const QString &text)
{
    if (m_badgeText == text)
        return;
    m_badgeText = text;
    // An attached badge resizes inside follow through badgeSize. A free badge resizes to its new
    // sizeHint.
    if (m_attached)
        follow();
    else
        resize(sizeHint());
    update();
}

void BadgeView::setBadgeBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void BadgeView::setBadgeTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void BadgeView::setPositionAdjustment(const QPointF &adjustment)
{
    m_adjustment = adjustment;
    follow();
}

void BadgeView::setBadgeHidden(bool hidden)
{
    m_badgeHidden = hidden;
    if (m_attached)
        follow();
    else
        setVisible(!hidden);
}

QRectF BadgeView::badgeFrame() const
{
    return m_attached ? m_frame : QRectF(geometry());
}

QSizeF BadgeView::badgeSize() const
{
    const qreal textWidth = m_badgeText.isEmpty() ? 0 : QFontMetricsF(m_font).horizontalAdvance(m_badgeText);
    // The text's advance plus 8 on each side is rounded up, with 24 as the minimum. For example, a
    // text 20.3 wide gives ceil(36.3) = 37, so the badge is 37x24. An empty text gives a 24x24
    // circle.
    return QSizeF(std::max(kHeight, std::ceil(textWidth + 2 * kBadgePadding)), kHeight);
}

QSize BadgeView::sizeHint() const
{
    return badgeSize().toSize();
}

void BadgeView::watchChain()
{
    // Filters go off the previously watched chain first. Widgets already destroyed are skipped,
    // because their QPointer is null.
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    if (!m_target || !m_anchor)
        return;
    // Everything from the target up to the anchor moves the badge when it moves or hides.
    for (QWidget *w = m_target; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
        // When the anchor is not an ancestor of the target, the walk runs on to the top-level
        // widget.
        if (w == m_anchor)
            break;
    }
}

void BadgeView::follow()
{
    if (!m_attached)
        return;
    if (!m_target || !m_anchor) {
        QWidget::setVisible(false);
        return;
    }
    QWidget *host = m_anchor->parentWidget();
    // When the anchor has moved to another parent, the badge moves with it and watches the chain
    // again.
    if (parentWidget() != host) {
        setParent(host);
        watchChain();
    }
    // An anchor that has no parent leaves the badge nowhere to live, so the badge hides.
    if (!host) {
        QWidget::setVisible(false);
        return;
    }
    const QPointF origin = m_target->mapTo(host, QPoint(0, 0));
    const QSizeF target = m_target->size();
    qreal x = 0;
    qreal y = 0;
    // The first switch picks x on the target from the column of the alignment, and the second
    // picks y from its row.
    switch (m_alignment) {
    case Alignment::TopLeft:
    case Alignment::CenterLeft:
    case Alignment::BottomLeft:
        x = 0;
        break;
    case Alignment::TopCenter:
    case Alignment::Center:
    case Alignment::BottomCenter:
        x = target.width() / 2;
        break;
    case Alignment::TopRight:
    case Alignment::CenterRight:
    case Alignment::BottomRight:
        x = target.width();
        break;
    }
    switch (m_alignment) {
    case Alignment::TopLeft:
    case Alignment::TopCenter:
    case Alignment::TopRight:
        y = 0;
        break;
    case Alignment::CenterLeft:
    case Alignment::Center:
    case Alignment::CenterRight:
        y = target.height() / 2;
        break;
    case Alignment::BottomLeft:
    case Alignment::BottomCenter:
    case Alignment::BottomRight:
        y = target.height();
        break;
    }
    const QSizeF size = badgeSize();
    // For example, a target at (100, 50) of size 40x40 with TopRight alignment, no adjustment and
    // empty text gives a centre of (140, 50) and a frame of (128, 38, 24, 24).
    const QPointF centre = origin + QPointF(x, y) + m_adjustment;
    m_frame = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
    // toAlignedRect rounds outward, so the widget can be a pixel larger than m_frame.
    setGeometry(m_frame.toAlignedRect());
    const bool onScreen = !m_badgeHidden && m_target->isVisibleTo(host) && m_anchor->isVisibleTo(host);
    QWidget::setVisible(onScreen);
    // Raising keeps the badge above its siblings, the anchor among them.
    if (onScreen)
        raise();
}

bool BadgeView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ZOrderChange:
        follow();
        break;
    // A reparented widget changes the chain of ancestors, so the filters are rebuilt before the
    // badge is placed.
    case QEvent::ParentChange:
        watchChain();
        follow();
        break;
    default:
        break;
    }
    // The event is never consumed, so the watched widgets still handle it themselves.
    return QWidget::eventFilter(watched, event);
}

void BadgeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An attached badge may sit between pixels: draw the pill where its frame says.
    const QRectF area = m_attached ? m_frame.translated(-QPointF(geometry().topLeft())) : QRectF(rect());
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF outer = area.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    painter.fillPath(pill, Qt::white);
    // The white pill shows as a 2-pixel rim around the coloured inner pill. Radii of half the
    // height give both pills fully round ends.
    const QRectF inner = outer.adjusted(kRim, kRim, -kRim, -kRim);
    QPainterPath fill;
    fill.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.fillPath(fill, m_background);
    if (!m_badgeText.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(m_textColor);
        painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, m_badgeText);
    }
}
