/*
 * Provides shared building blocks for the earnings screens: a top bar whose left button goes back,
 * a plain-text label factory, and a way to pop one screen without closing the status overlay. Each
 * helper acts only on the screen or parent passed in and keeps no state of its own.
 */
#include "earnings/earningsscreen.h"

#include "app/account/accountstyle.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/util/fonts.h"
#include "platform/dispatch.h"

#include <QLabel>

#include <QPointer>

QVNavigationBar *addBackNavigationBar(CustomViewController *screen, const QString &title, const QString &rightTitle,
                                      std::function<void()> onRight)
{
    fillBackground(screen, AccountStyle::PageBackground);
    addTopStrip(screen);
    auto *bar = new QVNavigationBar(QRectF(), title, bundleImage(QStringLiteral("navigationBack@2x")), QString(),
                                    QPixmap(), rightTitle, screen);
    // The bar's handler can outlive the screen, so it checks this guard before going back.
    QPointer<CustomViewController> guard(screen);
    bar->handleOperationBlock([guard, onRight](QVNavigationBar *, unsigned index) {
        // Index 0 is the left back button; every other index is treated as the right button.
        if (index != 0) {
            if (onRight)
                onRight();
            return;
        }
        // Deferred to the main queue so the pop never runs inside the bar's own click handling.
        dispatchMain([guard] {
            if (guard)
                guard->backToPreView();
        });
    });
    return bar;
}

void leaveKeepingOverlay(CustomViewController *screen)
{
    NavigationController *navigation = screen->navigationController();
    if (!navigation)
        return;
    const QList<ViewController *> stack = navigation->viewControllers();
    const qsizetype index = stack.indexOf(screen);
    // A root screen (index 0) or one not found on the stack (index -1) is left where it is.
    if (index > 0)
        navigation->popToViewController(stack.at(index - 1), true);
}

QLabel *addPlainLabel(QWidget *parent, const QString &objectName, const QString &text, qreal fontSize,
                      const QColor &color)
{
    // Plain text format stops reply texts containing tags from being rendered as markup.
    auto *label = new Label(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFontOfSize(fontSize));
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}
