#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

// A red count badge with a white rim. An empty text is a plain round badge.
//
// Badges stand over a corner of another view. The phone drew them as subviews that overhang
// their target; Qt clips children, so a badge is a sibling instead. Two ways to use it:
// - placed by its owner: made with a parent, moved, shown and hidden like any widget;
// - attached to a target: it lives next to an anchor (the target itself or one of its
//   ancestors), in the anchor's parent, and follows the target as it moves, resizes, shows and
//   hides. The alignment names the point of the target (its top-left corner, the middle of its
//   top edge, ...) on which the badge's centre sits; the position adjustment then moves it.
//   Whether it shows is setBadgeHidden; it never takes touches.
class BadgeView final : public QWidget
{
    Q_OBJECT

public:
    enum class Alignment {
        TopLeft,
        TopCenter,
        TopRight,
        CenterLeft,
        Center,
        CenterRight,
        BottomLeft,
        BottomCenter,
        BottomRight
    };

    static constexpr qreal kHeight = 24;

    explicit BadgeView(QWidget *parent = nullptr);
    // Attached to target, in the parent of anchor (by default the target); starts hidden.
    BadgeView(QWidget *target, Alignment alignment, QWidget *anchor = nullptr);

    QString badgeText() const { return m_badgeText; }
    void setBadgeText(const QString &text);
    void setBadgeBackgroundColor(const QColor &color);
    void setBadgeTextColor(const QColor &color);

    QPointF positionAdjustment() const { return m_adjustment; }
    void setPositionAdjustment(const QPointF &adjustment);
    Alignment alignment() const { return m_alignment; }
    bool isAttached() const { return m_attached; }

    // Attached badges: whether the owner wants the badge shown; it is on screen only while its
    // target is too.
    bool isBadgeHidden() const { return m_badgeHidden; }
    void setBadgeHidden(bool hidden);

    // Where the badge sits, in its parent's coordinates (fractional for attached badges).
    QRectF badgeFrame() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF badgeSize() const;
    void watchChain();
    void follow();

    QString m_badgeText;
    QColor m_background{255, 0, 0};
    QColor m_textColor{Qt::white};
    QFont m_font;

    bool m_attached = false;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_anchor;
    Alignment m_alignment = Alignment::TopLeft;
    QPointF m_adjustment;
    bool m_badgeHidden = true;
    QRectF m_frame;
    QList<QPointer<QWidget>> m_watched;
};
