#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVRefreshHeader;
class QVRefreshHeaderDelegate;
class QVTouchScrollview;
class StateButton;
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

// A transparent button over the given frame that runs the action on a tap; it never takes the
// focus, so an edit elsewhere is not ended by it.
StateButton *addTapArea(QWidget *parent, const QRect &frame, const QString &objectName, std::function<void()> action);

// A label with a plain text (nothing from a reply is read as markup), the system font of the
// size and the colour.
QLabel *addPlainLabel(QWidget *parent, const QRect &frame, const QString &text, qreal fontSize, const QColor &color);

// Pushes the service's page at the address, unsigned, with the title over the screen's stack
// (bottom bar hidden). A blank address pushes nothing.
TWKCustemWebViewController *pushPlainWebPage(ViewController *from, const QString &title, const QString &url);

// The pull-to-refresh header of a tab page, hung over the scroll view (the usual 200 points
// above its content) and fed the scroll view's drag events.
QVRefreshHeader *addPullHeader(QVTouchScrollview *scroll, QVRefreshHeaderDelegate *delegate);
// Tells the header that loading has ended, successfully or not.
void endPullLoading(QVRefreshHeader *header, QVTouchScrollview *scroll);

// Observes the member state's pair of notifications for the owner (until it goes): redraw on a
// refresh, failed on a failed one.
void observeMemberRefresh(QObject *owner, const QString &refreshed, const QString &refreshFailed,
                          std::function<void()> redraw, std::function<void()> failed);
