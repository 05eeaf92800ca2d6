#pragma once

#include "foundation/screenkit/badgeview.h"

#include <QMarginsF>
#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QLabel;
class StateButton;

// The screens' own top bar: 54 points high, 10 points below the top of the screen, with a centred
// title and two buttons, reporting taps through one callback with the bar and the index of the
// button (0 left, 1 right). Its bottom line and the buttons' badges overhang the bar, so they live
// in the bar's parent, next to the bar, and follow it.
class QVNavigationBar final : public QWidget
{
    Q_OBJECT

public:
    using ResultBlock = std::function<void(QVNavigationBar *bar, unsigned index)>;

    static constexpr int kLeftButtonTag = 2013070201;
    static constexpr int kRightButtonTag = 2013070202;
    static constexpr qreal kTop = 10;
    static constexpr qreal kHeight = 54;

    // The frame is not used: the bar always sits at (0, 10, screen width, 54). A side without
    // image and title still gets its (empty, transparent) button.
    QVNavigationBar(const QRectF &frame, const QString &title, const QPixmap &leftImage, const QString &leftTitle,
                    const QPixmap &rightImage, const QString &rightTitle, QWidget *parent = nullptr);
    ~QVNavigationBar() override;

    StateButton *leftButton() const { return m_leftButton; }
    StateButton *rightButton() const { return m_rightButton; }
    BadgeView *leftBadge() const { return m_leftBadge.data(); }
    BadgeView *rightBadge() const { return m_rightBadge.data(); }
    QLabel *titleLabel() const { return m_titleLabel; }
    QWidget *bottomLine() const { return m_bottomLine.data(); }

    // Stores the tap callback, replacing any earlier one; an empty one clears it.
    void handleOperationBlock(ResultBlock block);
    ResultBlock resultBlock() const { return m_resultBlock; }
    // The buttons' action: calls the callback with 1 for the right button, else 0.
    void navigationBarItemButtonClicked(StateButton *sender);

    // The bar's title. May be called from any thread; the label changes on the main thread.
    void setTitle(const QString &title);
    QString title() const;
    // Index 0 or 1 sets that button's title; any other index sets the bar's title.
    void setTitle(const QString &title, int index);

    void setItemEnable(bool enabled, int index);
    void setItemHidden(bool hidden, int index);
    // Below 1: the badge text becomes "-1" and the badge hides; else it shows the value.
    void setItemBadge(long value, int index);
    void setTitleEdgeInsets(const QMarginsF &insets, int index);
    // The image becomes the button's foreground image and sizes the button to it.
    void setItemImage(const QPixmap &image, int index);

    void setLeftFrame(const QRectF &frame);
    void setRightFrame(const QRectF &frame);
    QRectF leftFrame() const { return m_leftFrame; }
    QRectF rightFrame() const { return m_rightFrame; }
    QRectF titleFrame() const { return m_titleFrame; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    StateButton *makeButton(const QPixmap &image, const QString &title, int tag);
    StateButton *buttonAt(int index) const;
    BadgeView *badgeAt(int index) const;
    void applyTitle();
    void placeLine();

    StateButton *m_leftButton = nullptr;
    StateButton *m_rightButton = nullptr;
    // The badges and the line live in the bar's parent and may go before the bar does.
    QPointer<BadgeView> m_leftBadge;
    QPointer<BadgeView> m_rightBadge;
    QLabel *m_titleLabel = nullptr;
    QPointer<QWidget> m_bottomLine;
    // The parent the line was placed in, watched for views added above it.
    QPointer<QWidget> m_lineHost;
    ResultBlock m_resultBlock;
    QRectF m_leftFrame;
    QRectF m_rightFrame;
    QRectF m_titleFrame;
    mutable QMutex m_titleMutex;
    QString m_title;
};
