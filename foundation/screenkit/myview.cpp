/*
 * Draws the ornament without keeping any state: each paint builds one path from the current width
 * and height, so a resize needs no extra handling.
 */
#include "foundation/screenkit/myview.h"

#include <QPainter>
#include <QPainterPath>

myView::myView(QWidget *parent) : QWidget(parent) {}

void myView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const QPointF centre(w / 2.0, height() / 2.0);
    QPainterPath shape;
    // The spindle comes to a point at both side edges and is 3 px thick at the centre, where the 6
    // by 3 oval lies over it.
    shape.moveTo(0, centre.y());
    shape.lineTo(centre.x(), centre.y() - 1.5);
    shape.lineTo(w, centre.y());
    shape.lineTo(centre.x(), centre.y() + 1.5);
    shape.closeSubpath();
    shape.addEllipse(centre, 3.0, 1.5);
    shape.setFillRule(Qt::WindingFill);
    painter.fillPath(shape, Qt::white);
}
