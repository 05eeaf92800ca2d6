/*
 * Keeps a page count and a current page that is clamped into range, and paints one dot per page,
 * centred in the widget. A left-button release inside the widget steps one page toward the side
 * that was tapped.
 */
#include "foundation/screenkit/pagecontrol.h"

#include <QMouseEvent>
#include <QPainter>

PageControl::PageControl(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PageControl::setNumberOfPages(int pages)
{
    m_pages = qMax(0, pages);
    // With no pages both bounds are 0, so the current page becomes 0.
    m_current = qBound(0, m_current, qMax(0, m_pages - 1));
    updateVisibility();
    update();
}

void PageControl::setCurrentPage(int page)
{
    m_current = qBound(0, page, qMax(0, m_pages - 1));
    update();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSinglePage = hides;
    updateVisibility();
}

void PageControl::setPageIndicatorTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor &color)
{
    m_currentTint = color;
    update();
}

void PageControl::updateVisibility()
{
    if (m_hidesForSinglePage)
        setVisible(m_pages > 1);
}

void PageControl::paintEvent(QPaintEvent *)
{
    if (m_pages <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Example: 3 pages give 2 × 16 + 7 = 39 px of dots; in a 100 px wide widget the first dot
    // starts at x 30.5.
    const qreal total = (m_pages - 1) * kDotPitch + kDotSize;
    const qreal left = (width() - total) / 2.0;
    const qreal top = (height() - kDotSize) / 2.0;
    for (int i = 0; i < m_pages; ++i) {
        p.setBrush(i == m_current ? m_currentTint : m_tint);
        p.drawEllipse(QRectF(left + i * kDotPitch, top, kDotSize, kDotSize));
    }
}

void PageControl::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press is what makes the release arrive here.
    event->accept();
}

void PageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!rect().contains(event->position().toPoint()) || event->button() != Qt::LeftButton)
        return;
    const qreal total = (m_pages - 1) * kDotPitch + kDotSize;
    const qreal currentCentre = (width() - total) / 2.0 + m_current * kDotPitch + kDotSize / 2.0;
    const int before = m_current;
    // setCurrentPage clamps the page, so a tap beyond the first or last dot leaves the page
    // unchanged: valueChanged is not sent, but tapped still is.
    setCurrentPage(event->position().x() < currentCentre ? m_current - 1 : m_current + 1);
    if (m_current != before)
        Q_EMIT valueChanged(m_current);
    Q_EMIT tapped();
}
