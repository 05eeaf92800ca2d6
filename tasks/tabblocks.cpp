#include "tasks/tabblocks.h"

#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "platform/notificationcenter.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

TabBlock::TabBlock(const QColor &color, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_color(color), m_cornerRadius(cornerRadius)
{}

void TabBlock::setBorder(qreal width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void TabBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
    if (m_borderWidth > 0)
        painter.setPen(QPen(m_borderColor, m_borderWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const qreal inset = m_borderWidth / 2;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_cornerRadius > 0)
        painter.drawRoundedRect(shape, m_cornerRadius, m_cornerRadius);
    else
        painter.drawRect(shape);
}

StateButton *addTapArea(QWidget *parent, const QRect &frame, const QString &objectName, std::function<void()> action)
{
    auto *area = new StateButton(parent);
    area->setObjectName(objectName);
    area->setBackgroundColor(Qt::transparent);
    area->setGeometry(frame);
    QObject::connect(area, &StateButton::clicked, area, [action = std::move(action)] { action(); });
    area->show();
    return area;
}

QLabel *addPlainLabel(QWidget *parent, const QRect &frame, const QString &text, qreal fontSize, const QColor &color)
{
    auto *label = new Label(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFontOfSize(fontSize));
    label->setGeometry(frame);
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->show();
    return label;
}

TWKCustemWebViewController *pushPlainWebPage(ViewController *from, const QString &title, const QString &url)
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    if (!navigation || !OperatorCenter::shareInstance()->isCurrentStringAvailable(url))
        return nullptr;
    auto *page = new TWKCustemWebViewController(title, 1, url, true, false);
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
    return page;
}

QVRefreshHeader *addPullHeader(QVTouchScrollview *scroll, QVRefreshHeaderDelegate *delegate)
{
    auto *header = new QVRefreshHeader(QRectF(0, -200, scroll->width(), 200), scroll, true);
    header->setDelegate(delegate);
    // The header lives on the scroll view, so neither outlives the other's signals.
    QObject::connect(scroll, &ScrollSurface::scrollViewDidScroll, header,
                     [header](ScrollSurface *surface) { header->zelRefreshScrollViewDidScroll(surface); });
    QObject::connect(scroll, &ScrollSurface::scrollViewDidEndDragging, header,
                     [header](ScrollSurface *surface, bool) { header->zelRefreshScrollViewDidEndDragging(surface); });
    return header;
}

void endPullLoading(QVRefreshHeader *header, QVTouchScrollview *scroll)
{
    if (header && scroll)
        header->zelRefreshScrollViewDataSourceDidFinishedLoading(scroll);
}

void observeMemberRefresh(QObject *owner, const QString &refreshed, const QString &refreshFailed,
                          std::function<void()> redraw, std::function<void()> failed)
{
    // The centre drops an owner's observers when it goes, so the handlers never outlive it.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(owner, refreshed, [redraw = std::move(redraw)](const Notification &) { redraw(); });
    center.addObserver(owner, refreshFailed, [failed = std::move(failed)](const Notification &) { failed(); });
}
