/*
 * Small builders that screens share: a navigation bar whose left item goes back, a step back to
 * the screen below, invisible tap areas, accent-coloured buttons and their enabled look, and
 * observers for a refresh and its failure. Each takes the screen or widget it works on as an
 * argument, and none keeps state of its own between calls.
 */
#include "foundation/screenkit/screenparts.h"

#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"

#include <QPointer>

QVNavigationBar *addBackNavigationBar(CustomViewController *screen, const QString &title, const QString &rightTitle,
                                      std::function<void()> onRight)
{
    addTopStrip(screen);
    auto *bar = new QVNavigationBar(QRectF(), title, bundleImage(QStringLiteral("navigationBack@2x")), QString(),
                                    QPixmap(), rightTitle, screen);
    // The back step reaches the screen only through this QPointer and does nothing once the screen
    // has been deleted.
    QPointer<CustomViewController> guard(screen);
    bar->handleOperationBlock([guard, onRight](QVNavigationBar *, unsigned index) {
        // Index 0 is the back item; any other index runs onRight, when one was given.
        if (index != 0) {
            if (onRight)
                onRight();
            return;
        }
        // Going back is handed to dispatchMain instead of running inside the bar's own handler,
        // and the guard is checked when it runs.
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
    // Pops to the controller directly below this screen; a root screen (index 0) or one not on the
    // stack (−1) stays where it is.
    const qsizetype index = stack.indexOf(screen);
    if (index > 0)
        navigation->popToViewController(stack.at(index - 1), true);
}

StateButton *addTapArea(QWidget *parent, const QRect &frame, const QString &objectName, std::function<void()> action)
{
    auto *area = new StateButton(parent);
    area->setObjectName(objectName);
    area->setBackgroundColor(Qt::transparent);
    area->setGeometry(frame);
    // The area is the connection's context, so the action is dropped along with the area.
    QObject::connect(area, &StateButton::clicked, area, [action = std::move(action)] { action(); });
    // A child created under a widget already on screen stays hidden until it is shown.
    area->show();
    return area;
}

StateButton *addAccentButton(const QString &title, QWidget *parent, const QRect &geometry)
{
    auto *button = new StateButton(title, parent);
    button->setGeometry(geometry);
    button->setBackgroundColor(Palette::Accent);
    button->setBackgroundColor(Palette::DisabledButton, StateButton::State::Disabled);
    button->setTitleColor(Qt::white);
    button->setCornerRadius(4);
    return button;
}

void setAccentButtonEnabled(StateButton *button, bool enabled)
{
    if (!button)
        return;
    const QColor background = enabled ? Palette::Accent : Palette::DisabledButton;
    // Both states get the same colour, so the look follows enabled whichever state the button
    // draws.
    button->setBackgroundColor(background);
    button->setBackgroundColor(background, StateButton::State::Disabled);
    button->setEnabled(enabled);
}

void observeRefresh(QObject *owner, const QString &refreshed, const QString &refreshFailed,
                    std::function<void()> redraw, std::function<void()> failed)
{
    // The centre drops an owner's observers when it goes, so the handlers never outlive it.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The notification's contents are ignored; each handler only calls its function.
    center.addObserver(owner, refreshed, [redraw = std::move(redraw)](const Notification &) { redraw(); });
    center.addObserver(owner, refreshFailed, [failed = std::move(failed)](const Notification &) { failed(); });
}
