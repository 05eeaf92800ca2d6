#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QVRefreshHeader;
class QVRefreshHeaderDelegate;
class QVTouchScrollview;
class TWKCustemWebViewController;
class ViewController;

// A filled block of a tab page, optionally with rounded corners (Qt has no layer corner radius
// for plain widgets, so the block paints its own fill).
class TabBlock final : public QWidget
{
    Q_OBJECT

public:
    TabBlock(const QColor &color, qreal cornerRadius, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // A line of the width inside the block's edge.
    void setBorder(qreal width, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    qreal m_cornerRadius;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
};

// Pushes the service's page at the address, unsigned, with the title over the screen's stack
// (bottom bar hidden). A blank address pushes nothing.
TWKCustemWebViewController *pushPlainWebPage(ViewController *from, const QString &title, const QString &url);

// The pull-to-refresh header of a tab page, hung over the scroll view (the usual 200 points
// above its content) and fed the scroll view's drag events.
QVRefreshHeader *addPullHeader(QVTouchScrollview *scroll, QVRefreshHeaderDelegate *delegate);
// Tells the header that loading has ended, successfully or not.
void endPullLoading(QVRefreshHeader *header, QVTouchScrollview *scroll);
