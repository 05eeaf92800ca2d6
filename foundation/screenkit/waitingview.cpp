/*
 * Lays a dimmed overlay with a spinner over a widget, swaps in a caller's own overlay, or takes it
 * off again. The only shared state is the overlay's fixed object name on the widget's direct
 * child: attached() finds it by that name, and every add first checks for or removes an existing
 * one.
 */
#include "foundation/screenkit/waitingview.h"

#include "foundation/screenkit/activityindicatorview.h"

#include <QPainter>
#include <QWidget>

namespace {

const QString kWaitingViewName = QStringLiteral("waiting.view");

class DimmedWaitingView final : public QWidget
{
public:
    explicit DimmedWaitingView(QWidget *parent) : QWidget(parent)
    {
        auto *spinner = new ActivityIndicatorView(ActivityIndicatorView::Style::White, this);
        // Centred on the parent's size at construction only, e.g. a 200 x 100 parent puts the 30 x
        // 30 spinner at (85, 35).
        spinner->setGeometry((parent->width() - 30) / 2, (parent->height() - 30) / 2, 30, 30);
        spinner->startAnimating();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // 0.3 * 255 = 76.5, which rounds to alpha 77.
        painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.3 * 255)));
    }
};

QWidget *attached(const QWidget *widget)
{
    // Direct children only, so an overlay on a nested widget does not count as one on its parent;
    // a null widget gives null.
    return widget ? widget->findChild<QWidget *>(kWaitingViewName, Qt::FindDirectChildrenOnly) : nullptr;
}

void attach(QWidget *widget, QWidget *waitingView)
{
    waitingView->setParent(widget);
    waitingView->setObjectName(kWaitingViewName);
    waitingView->raise();
    waitingView->show();
}

} // namespace

void addWaitingView(QWidget *widget)
{
    if (!widget || attached(widget))
        return;
    auto *view = new DimmedWaitingView(widget);
    view->setGeometry(widget->rect());
    attach(widget, view);
}

void addCustomWaitingView(QWidget *widget, QWidget *waitingView)
{
    if (!widget || !waitingView)
        return;
    removeWaitingView(widget);
    attach(widget, waitingView);
}

void removeWaitingView(QWidget *widget)
{
    if (QWidget *view = attached(widget)) {
        view->hide();
        // Clearing the name first means attached() stops finding the view before the deferred
        // delete runs, so isWaiting() turns false at once and a new overlay can be added.
        view->setObjectName(QString());
        view->deleteLater();
    }
}

bool isWaiting(const QWidget *widget)
{
    return attached(widget) != nullptr;
}
