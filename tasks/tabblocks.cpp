/*
 * Helpers shared by the tab pages. TabBlock paints its own filled rectangle, rounded and bordered
 * when asked. pushPlainWebPage pushes a web page onto the calling screen's navigation stack.
 * addPullHeader hangs a refresh header over a scroll view and forwards its drag events, and
 * endPullLoading later tells that header its loading is over.
 */
#include "tasks/tabblocks.h"

#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/operatorcenter.h"

#include <QPainter>
#include <QPainterPath>

TabBlock::TabBlock(const QColor &color, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_color(color), m_cornerRadius(cornerRadius)
{}

// update() schedules a repaint, so the new border shows without any other change. A width of 0
// removes the line.
void TabBlock::setBorder(qreal width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void TabBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Antialiasing is on only for rounded corners, so square edges stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
    if (m_borderWidth > 0)
        painter.setPen(QPen(m_borderColor, m_borderWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    // The pen is centred on the outline, so insetting by half its width keeps the whole line
    // inside the widget. A 2-point border on a 100×40 block draws the shape from (1,1) to (99,39).
    const qreal inset = m_borderWidth / 2;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_cornerRadius > 0)
        painter.drawRoundedRect(shape, m_cornerRadius, m_cornerRadius);
    else
        painter.drawRect(shape);
}

TWKCustemWebViewController *pushPlainWebPage(ViewController *from, const QString &title, const QString &url)
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    // Returns null without pushing when there is no calling screen, when it has no navigation
    // controller, or when the operator center rejects the address.
    if (!navigation || !OperatorCenter::shareInstance()->isCurrentStringAvailable(url))
        return nullptr;
    auto *page = new TWKCustemWebViewController(title, 1, url, true, false);
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
    return page;
}

QVRefreshHeader *addPullHeader(QVTouchScrollview *scroll, QVRefreshHeaderDelegate *delegate)
{
    // The header sits just above the content, from y -200 to 0. Its width is the scroll view's
    // width now; a later resize does not change it.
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
    // The null checks let a page call this after its header or scroll view has already been
    // destroyed.
    if (header && scroll)
        header->zelRefreshScrollViewDataSourceDidFinishedLoading(scroll);
}
