#include "foundation/screenkit/screenshot.h"

#include "foundation/screenkit/phonewindow.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QWidget>
#include <QWindow>

QImage screenshot()
{
    const QRect screen = mainScreenBounds();
    QImage image(screen.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // QGuiApplication keeps its windows in the order they were made; the widget list has no
    // order of its own.
    QHash<QWindow *, QWidget *> widgetOf;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (QWindow *handle = widget->windowHandle())
            widgetOf.insert(handle, widget);
    }
    for (QWindow *handle : QGuiApplication::topLevelWindows()) {
        QWidget *window = widgetOf.value(handle);
        if (!window)
            continue;
        // Tool tips and menus are transient decorations, not windows of the phone.
        if (!window->isVisible() || window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup)
            continue;
        window->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    painter.end();
    return image;
}
