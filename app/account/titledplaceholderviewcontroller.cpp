/*
 * A placeholder screen built when its view loads: the page background, a top strip and a
 * navigation bar carrying the screen's title, with a back button only when one was asked for.
 */
#include "app/account/titledplaceholderviewcontroller.h"

#include "app/account/accountstyle.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "platform/dispatch.h"

#include <QPointer>

TitledPlaceholderViewController::TitledPlaceholderViewController(const QString &title, bool hasBackButton,
                                                                 QWidget *parent)
    : CustomViewController(parent), m_hasBackButton(hasBackButton)
{
    setTitle(title);
    setObjectName(QStringLiteral("titledPlaceholder"));
}

void TitledPlaceholderViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, AccountStyle::PageBackground);
    addTopStrip(this);
    m_navigationBar = new QVNavigationBar(
        QRectF(), title(), m_hasBackButton ? bundleImage(QStringLiteral("navigationBack@2x")) : QPixmap(), QString(),
        QPixmap(), QString(), this);
    // Without a back button no handler is installed, so taps on the bar do nothing.
    if (!m_hasBackButton)
        return;
    // The QPointer lets the queued back step skip a screen that is already destroyed.
    QPointer<TitledPlaceholderViewController> guard(this);
    m_navigationBar->handleOperationBlock([guard](QVNavigationBar *, unsigned index) {
        if (index != 0)
            return;
        dispatchMain([guard] {
            if (!guard)
                return;
            // A screen that was presented is dismissed, and one that was pushed goes back, so the
            // same button serves both cases.
            if (guard->presentingViewController())
                guard->dismissViewControllerAnimated(true);
            else
                guard->backToPreView();
        });
    });
}
