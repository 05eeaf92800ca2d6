#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QVTabBarItem;
class QVTabBarView;
class BadgeView;

class QVTabBarViewDelegate
{
public:
    virtual ~QVTabBarViewDelegate() = default;
    virtual void tabBar(QVTabBarView *tabBar, int DidSelectTabAtIndex) = 0;
};

// The bar at the bottom of the main interface: one item per tab side by side with 1-point white
// gaps, a line across the top, and a badge per item. Badges stand partly above the bar, so
// they live in the bar's parent (Qt clips children) and follow the bar.
class QVTabBarView final : public QWidget
{
    Q_OBJECT

public:
    explicit QVTabBarView(QWidget *parent = nullptr);
    ~QVTabBarView() override;

    void setDelegate(QVTabBarViewDelegate *delegate) { m_delegate = delegate; }
    QVTabBarViewDelegate *delegate() const { return m_delegate; }

    QList<QVTabBarItem *> tabs() const;
    void setTabs(const QList<QVTabBarItem *> &tabs);
    QVTabBarItem *selectedTab() const;
    void setSelectedTab(QVTabBarItem *tab);

    void setTopEdgeColor(const QColor &color)
    {
        m_topEdgeColor = color;
        update();
    }
    void setEdgeColor(const QColor &color) { m_edgeColor = color; }
    void setTabColors(const QList<QColor> &colors) { m_tabColors = colors; }
    void setBackgroundImageName(const QString &name) { m_backgroundImageName = name; }
    QString backgroundImageName() const { return m_backgroundImageName; }

    // Badges: below 0 hides (the text stays), 0 shows an empty badge, 1-99 the number, from
    // 100 "99+". The index is clamped to the tabs; with no tabs nothing happens.
    void setBadgeValue(long value, int withIndex);
    void showBadgeWithIndex(int index);
    void hideBadgeWithIndex(int index);
    int getBadgeWithIndex(int index) const;
    BadgeView *getCurrentBadgeViewWithIndex(int index) const;

    // The items' x and width for a bar width and item count.
    struct Slot
    {
        int x;
        int width;
    };
    static QList<Slot> layoutSlots(int barWidth, int count);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void tabSelected(QVTabBarItem *item);
    void layoutTabs();
    void placeBadges();
    int clampedIndex(int index) const;

    QVTabBarViewDelegate *m_delegate = nullptr;
    QList<QPointer<QVTabBarItem>> m_tabs;
    QPointer<QVTabBarItem> m_selectedTab;
    QList<QPointer<BadgeView>> m_badgeViews;
    QColor m_topEdgeColor;
    QColor m_edgeColor;
    QList<QColor> m_tabColors;
    QString m_backgroundImageName;
};
