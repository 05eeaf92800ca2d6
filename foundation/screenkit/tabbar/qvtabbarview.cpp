/*
 * Lays out a row of tab items across the bar's width and keeps one badge per item floating over
 * it. The badges are created in the bar's parent, so they can extend past the bar's edges. Because
 * of that, the bar itself has to hide, show, move and delete them. setTabs rebuilds the items and
 * badges together, so badge index i always belongs to live tab i. Layout runs in this order:
 * layoutSlots splits the width, layoutTabs sets each item's geometry, and placeBadges positions
 * the badges over the items. The resize, move, show, hide and parent-change handlers rerun the
 * relevant steps. A tap is reported to the delegate by index, and the selection changes only
 * through setSelectedTab.
 */
#include "foundation/screenkit/tabbar/qvtabbarview.h"

#include "foundation/screenkit/badgeview.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/tabbar/logging.h"
#include "foundation/screenkit/tabbar/qvtabbaritem.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {
// Where a badge sits on its item: centred this far right of the item's centre and below its top.
constexpr int kBadgeOffsetX = 20;
constexpr int kBadgeOffsetY = 10;
} // namespace

QVTabBarView::QVTabBarView(QWidget *parent) : QWidget(parent)
{
    // Every pixel is filled by paintEvent, so Qt can skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QVTabBarView::~QVTabBarView()
{
    // Badges usually have the bar's parent as their Qt parent, so destroying the bar would not
    // take them with it.
    for (const auto &badge : std::as_const(m_badgeViews))
        delete badge.data();
}

QList<QVTabBarItem *> QVTabBarView::tabs() const
{
    QList<QVTabBarItem *> result;
    for (const auto &tab : m_tabs) {
        // Items already destroyed elsewhere leave null guards behind, and these are skipped so
        // indexes count only live tabs.
        if (tab)
            result.append(tab.data());
    }
    return result;
}

void QVTabBarView::setTabs(const QList<QVTabBarItem *> &tabs)
{
    // When the same list is passed again, the items and their badges are kept and only laid out
    // again.
    if (tabs == this->tabs()) {
        layoutTabs();
        return;
    }
    for (const auto &old : std::as_const(m_tabs)) {
        // Items that also appear in the new list are kept alive; only dropped ones are detached
        // and deleted later.
        if (old && !tabs.contains(old.data())) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    // All badges are rebuilt, so badge text and the "shown" flag reset whenever the tab list
    // changes.
    for (const auto &badge : std::as_const(m_badgeViews))
        delete badge.data();
    m_badgeViews.clear();
    m_tabs.clear();

    for (QVTabBarItem *item : tabs) {
        item->setParent(this);
        item->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // Dropping any earlier connection first stops a reused item from reporting each tap twice.
        disconnect(item, &QAbstractButton::clicked, this, nullptr);
        connect(item, &QAbstractButton::clicked, this, [this, item] { tabSelected(item); });
        item->show();
        m_tabs.append(item);

        auto *badge = new BadgeView(parentWidget() ? parentWidget() : this);
        // The badge lets clicks through to the item underneath it.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->hide();
        m_badgeViews.append(badge);
    }
    layoutTabs();
}

QVTabBarItem *QVTabBarView::selectedTab() const
{
    return m_selectedTab.data();
}

void QVTabBarView::setSelectedTab(QVTabBarItem *tab)
{
    // Reselecting the current tab, or passing null twice, does nothing.
    if (m_selectedTab == tab)
        return;
    if (m_selectedTab)
        m_selectedTab->setTabSelected(false);
    m_selectedTab = tab;
    if (tab)
        tab->setTabSelected(true);
}

void QVTabBarView::tabSelected(QVTabBarItem *item)
{
    // The bar does not change the selection itself; its delegate decides.
    const int index = static_cast<int>(tabs().indexOf(item));
    if (m_delegate && index >= 0)
        m_delegate->tabBar(this, index);
}

QList<QVTabBarView::Slot> QVTabBarView::layoutSlots(int barWidth, int count)
{
    QList<Slot> slots;
    if (count <= 0)
        return slots;
    // Each slot has width base, with a 1-pixel gap between neighbours, and the remaining pixels go
    // one each to the leftmost slots. Example: width 320 with 4 tabs gives base floor(321/4 - 1) =
    // 79 and leftover 320 - 316 - 3 = 1. That yields widths 80, 79, 79, 79 at x 0, 81, 161 and
    // 241, ending exactly at 320.
    const float base = std::floor(float(barWidth + 1) / float(count) - 1.0f);
    const int baseWidth = static_cast<int>(base);
    int leftover = barWidth - count * baseWidth - (count - 1);
    int x = 0;
    for (int i = 0; i < count; ++i) {
        int width = baseWidth;
        if (leftover > 0) {
            width += 1;
            --leftover;
        }
        slots.append({x, width});
        x += width + 1;
    }
    return slots;
}

void QVTabBarView::layoutTabs()
{
    const QList<QVTabBarItem *> items = tabs();
    const QList<Slot> slots = layoutSlots(width(), static_cast<int>(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        items.at(i)->setGeometry(slots.at(i).x, 0, slots.at(i).width, height());
    placeBadges();
    update();
}

void QVTabBarView::placeBadges()
{
    const QList<QVTabBarItem *> items = tabs();
    for (qsizetype i = 0; i < items.size() && i < m_badgeViews.size(); ++i) {
        BadgeView *badge = m_badgeViews.at(i);
        if (!badge)
            continue;
        QWidget *host = badge->parentWidget();
        const QRect itemRect = items.at(i)->geometry();
        // Item geometry is in the bar's coordinates. Example: an item at x 81 with width 79 gives
        // a centre at qRound(120.5) + 20 = 141, y 10. This point is then mapped into the parent
        // when the badge lives there.
        QPoint centre(qRound(itemRect.x() + itemRect.width() / 2.0) + kBadgeOffsetX, itemRect.top() + kBadgeOffsetY);
        if (host != this)
            centre = mapTo(host, centre);
        const QSize size = badge->sizeHint();
        badge->setGeometry(QRect(QPoint(centre.x() - size.width() / 2, centre.y() - size.height() / 2), size));
        badge->raise();
    }
}

int QVTabBarView::clampedIndex(int index) const
{
    if (m_badgeViews.isEmpty())
        return -1;
    // An index past either end snaps to the nearest badge. For example, with 3 tabs, 7 becomes 2
    // and -4 becomes 0.
    return std::clamp(index, 0, static_cast<int>(m_badgeViews.size()) - 1);
}

void QVTabBarView::setBadgeValue(long value, int withIndex)
{
    const int index = clampedIndex(withIndex);
    if (index < 0)
        return;
    BadgeView *badge = m_badgeViews.at(index);
    if (!badge)
        return;
    if (value < 0) {
        badge->hide();
        return;
    }
    // Example: 150 shows "99+", 0 shows an empty badge and 42 shows "42".
    badge->setBadgeText(value == 0 ? QString() : value >= 100 ? QStringLiteral("99+") : QString::number(value));
    placeBadges();
    // The badge becomes visible only while the bar is visible. The "shown" flag lets showEvent
    // bring it back later.
    badge->setVisible(isVisible());
    badge->setProperty("shown", true);
}

void QVTabBarView::showBadgeWithIndex(int index)
{
    const int i = clampedIndex(index);
    if (i < 0 || !m_badgeViews.at(i))
        return;
    m_badgeViews.at(i)->setProperty("shown", true);
    placeBadges();
    m_badgeViews.at(i)->setVisible(isVisible());
}

void QVTabBarView::hideBadgeWithIndex(int index)
{
    const int i = clampedIndex(index);
    if (i < 0 || !m_badgeViews.at(i))
        return;
    m_badgeViews.at(i)->setProperty("shown", false);
    m_badgeViews.at(i)->hide();
}

int QVTabBarView::getBadgeWithIndex(int index) const
{
    const int i = clampedIndex(index);
    if (i < 0 || !m_badgeViews.at(i))
        return 0;
    // Text that is not a plain number, such as "99+" or an empty badge, reads as 0.
    return m_badgeViews.at(i)->badgeText().toInt();
}

BadgeView *QVTabBarView::getCurrentBadgeViewWithIndex(int index) const
{
    const int i = clampedIndex(index);
    return i < 0 ? nullptr : m_badgeViews.at(i).data();
}

void QVTabBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), m_topEdgeColor.isValid() ? m_topEdgeColor : Palette::PageBackground);
    // Each item gets a 1-pixel white column just left of it, down to the top line.
    for (QVTabBarItem *item : tabs())
        painter.fillRect(QRect(item->x() - 1, 1, 1, height() - 1), Qt::white);
}

void QVTabBarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTabs();
}

void QVTabBarView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The badges are positioned in the parent's coordinates, so they must move whenever the bar
    // moves.
    placeBadges();
}

void QVTabBarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    for (const auto &badge : std::as_const(m_badgeViews)) {
        // Only badges flagged by setBadgeValue or showBadgeWithIndex reappear.
        if (badge && badge->property("shown").toBool())
            badge->show();
    }
    placeBadges();
}

void QVTabBarView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    for (const auto &badge : std::as_const(m_badgeViews)) {
        // The badges are not the bar's children, so hiding the bar would otherwise leave them on
        // screen.
        if (badge)
            badge->hide();
    }
}

bool QVTabBarView::event(QEvent *event)
{
    // Badges live in the parent: follow the bar when it is re-parented.
    if (event->type() == QEvent::ParentChange) {
        for (const auto &badge : std::as_const(m_badgeViews)) {
            if (badge && parentWidget())
                badge->setParent(parentWidget());
        }
        placeBadges();
    }
    return QWidget::event(event);
}
