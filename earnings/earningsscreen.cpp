#include "earnings/earningsscreen.h"

#include "app/account/accountstyle.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "platform/dispatch.h"

#include <QPointer>

QVNavigationBar *addBackNavigationBar(CustomViewController *screen, const QString &title)
{
    fillBackground(screen, AccountStyle::PageBackground);
    addTopStrip(screen);
    auto *bar = new QVNavigationBar(QRectF(), title, bundleImage(QStringLiteral("navigationBack@2x")), QString(),
                                    QPixmap(), QString(), screen);
    QPointer<CustomViewController> guard(screen);
    bar->handleOperationBlock([guard](QVNavigationBar *, unsigned index) {
        if (index != 0)
            return;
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
    if (index > 0)
        navigation->popToViewController(stack.at(index - 1), true);
}
