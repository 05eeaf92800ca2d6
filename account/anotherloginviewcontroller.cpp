/*
 * Builds the forced-logout screen when its view loads. A white panel below the navigation bar
 * holds the wrapped message, and an accent button under the panel asks the registered shell to
 * return to the login form. The navigation bar is created here and kept for navigationBar(), and
 * taps on it are swallowed.
 */
#include "account/anotherloginviewcontroller.h"

#include "account/accountshell.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/fonts.h"

#include <QLabel>

AnOtherLoginViewController::AnOtherLoginViewController(QWidget *parent) : CustomViewController(parent) {}

void AnOtherLoginViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    const int w = mainScreenBounds().width();
    fillBackground(this, Palette::PageBackground);
    addTopStrip(this);
    initializedNavigationBar();

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("anotherLoginPanel"));
    // The panel starts 10 points below the bar's bottom edge, with the bar's position and height
    // rounded to whole points.
    const int panelY = qRound(QVNavigationBar::kTop + QVNavigationBar::kHeight) + 10;
    panel->setGeometry(0, panelY, w, 120);
    fillBackground(panel, Qt::white);

    // A fixed text of ours, so rich text is safe here: it carries the doubled line height.
    auto *message = new Label(panel);
    message->setObjectName(QStringLiteral("anotherLoginMessage"));
    message->setGeometry(50, 10, w - 100, 80);
    message->setWordWrap(true);
    message->setTextFormat(Qt::RichText);
    message->setFont(systemFontOfSize(15));
    message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // QColor::name() fills %1 with "#rrggbb", and the fixed sentence fills %2.
    message->setText(
        QStringLiteral("<div style=\"line-height:200%; color:%1\">%2</div>")
            .arg(Palette::DarkText.name(), QStringLiteral("您的帐号已在其他手机登录，为保证安全，请重新登录")));

    // At panelY + 130 the button sits 10 points under the 120-point panel, with 25-point margins
    // on either side.
    StateButton *button = addAccentButton(QStringLiteral("立即登录"), this, QRect(25, panelY + 130, w - 50, 40));
    button->setObjectName(QStringLiteral("anotherLoginButton"));
    connect(button, &StateButton::clicked, this, &AnOtherLoginViewController::goLoginAction);
}

void AnOtherLoginViewController::initializedNavigationBar()
{
    m_navigationBar =
        new QVNavigationBar(QRectF(), QStringLiteral("重新登录"), QPixmap(), QString(), QPixmap(), QString(), this);
    // Taps on the bar do nothing here.
    m_navigationBar->handleOperationBlock([](QVNavigationBar *, unsigned) {});
}

void AnOtherLoginViewController::goLoginAction()
{
    // Without a registered shell the tap does nothing.
    if (AccountShell *shell = AccountShell::current())
        shell->backToLoginView();
}
