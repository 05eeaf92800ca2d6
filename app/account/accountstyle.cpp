/*
 * Two frame helpers for the account screens: a solid palette background, and a white strip 10
 * pixels tall across the top of a screen.
 */
#include "app/account/accountstyle.h"

#include "foundation/screenkit/phonewindow.h"

#include <QPalette>
#include <QWidget>

namespace AccountStyle {

void setBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // Without auto-fill the widget does not paint its Window colour, so changing the palette alone
    // would show nothing.
    widget->setAutoFillBackground(true);
}

QWidget *addTopStrip(QWidget *screen)
{
    auto *strip = new QWidget(screen);
    strip->setObjectName(QStringLiteral("topStrip"));
    strip->setGeometry(0, 0, mainScreenBounds().width(), 10);
    setBackground(strip, Qt::white);
    return strip;
}

} // namespace AccountStyle
