#include "foundation/screenkit/badgeview.h"

#include "foundation/util/fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal kHeight = 24;
constexpr qreal kRim = 2;
constexpr qreal kPadding = 8;
} // namespace

BadgeView::BadgeView(QWidget *parent) : QWidget(parent), m_font(boldSystemFontOfSize(13))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

void BadgeView::setBadgeText(const QString &text)
{
    if (m_badgeText == text)
        return;
    m_badgeText = text;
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

QSize BadgeView::sizeHint() const
{
    const qreal textWidth = m_badgeText.isEmpty() ? 0 : QFontMetricsF(m_font).horizontalAdvance(m_badgeText);
    const qreal width = std::max(kHeight, std::ceil(textWidth + 2 * kPadding));
    return QSize(int(width), int(kHeight));
}

void BadgeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    painter.fillPath(pill, Qt::white);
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
