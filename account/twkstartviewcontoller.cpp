/*
 * Runs the start screen: a full-screen launch image chosen by screen size and pixel ratio. After
 * SplashSeconds it either logs in with the stored account and password or shows the login form.
 * showSplashADView waits for the credential store. autoLoginHTTPServer checks the age and
 * availability of the stored credentials before posting, and every path that does not end in
 * adoptLogin reaches showLoginViewImmeditaly. removeSplashADImageView fades and enlarges the image
 * once and then deletes it, so m_splashADView may be null in any later step.
 */
#include "account/twkstartviewcontoller.h"

#include "account/accountshell.h"
#include "account/logging.h"
#include "account/loginrecord.h"
#include "account/loginsession.h"
#include "account/twkloginviewcontroller.h"
#include "foundation/screenkit/activityindicatorview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/imageview.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/util/operatorcenter.h"
#include "platform/credentialstore.h"
#include "platform/dispatch.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

TWKStartViewContoller::TWKStartViewContoller(QWidget *parent) : CustomViewController(parent) {}

QString TWKStartViewContoller::launchImageName(const QSize &size, qreal devicePixelRatio)
{
    QString name;
    // Example: 375×667 at ratio 2 gives "Default-375w-667h@2x". Any size not listed falls to the
    // 414×736 name, which takes "@3x" at every ratio above 1. A ratio of 1 or less gets no suffix.
    if (size == QSize(320, 480))
        name = QStringLiteral("Default");
    else if (size == QSize(320, 568))
        name = QStringLiteral("Default-568h");
    else if (size == QSize(375, 667))
        name = QStringLiteral("Default-375w-667h");
    else
        name = QStringLiteral("Default-414w-736h");
    if (devicePixelRatio <= 1.0)
        return name;
    return name + (name == QLatin1String("Default-414w-736h") ? QStringLiteral("@3x") : QStringLiteral("@2x"));
}

void TWKStartViewContoller::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Qt::white);
    const QRect screen = mainScreenBounds();
    auto *splash = new ImageView(bundleImage(launchImageName(screen.size(), devicePixelRatioF())), this);
    splash->setObjectName(QStringLiteral("splashADView"));
    splash->setContentMode(ImageView::ContentMode::AspectFill);
    splash->setGeometry(screen);
    m_splashADView = splash;
    // The login decision starts SplashSeconds after the view loads.
    dispatchAfter(SplashSeconds, this, [this] { showSplashADView(); });
}

void TWKStartViewContoller::showSplashADView()
{
    // The stored password is read from the keychain while the launch image shows; a keychain
    // slower than that holds the login back, not the window.
    CredentialStore::shared().whenLoaded(this, [this] {
        if (LoginRecord::canAutoLogin())
            autoLoginHTTPServer();
        else
            showLoginViewImmeditaly();
    });
}

void TWKStartViewContoller::showLoginViewImmeditaly()
{
    // The account is read now and captured by value for the new login form.
    const QString account = LoginRecord::account();
    // The switch does not need this screen, which goes with it.
    dispatchMain([account] {
        auto *login = new TWKLoginViewController;
        login->setLastLoginedAccount(account);
        // Without a current shell the login form is deleted and nothing is shown.
        if (AccountShell *shell = AccountShell::current())
            shell->setCurrentViewController(new NavigationController(login));
        else
            delete login;
    });
    // The image starts fading right away, while the switch waits for the main loop.
    removeSplashADImageView();
}

void TWKStartViewContoller::removeSplashADImageView()
{
    ImageView *splash = m_splashADView.data();
    // The "leaving" flag makes repeated calls start the fade only once; an image already deleted
    // also ends the call.
    if (!splash || splash->property("leaving").toBool())
        return;
    splash->setProperty("leaving", true);
    auto *opacity = new QGraphicsOpacityEffect(splash);
    splash->setGraphicsEffect(opacity);
    // Scaled by 2.5 about its centre and moved up by 50 points, as it fades.
    const QRect from = splash->geometry();
    // Example: a 320×480 image ends at 800×1200, with its centre 50 points higher.
    QRect to(0, 0, qRound(from.width() * 2.5), qRound(from.height() * 2.5));
    to.moveCenter(from.center() + QPoint(0, -50));

    // The group and both animations are children of the image and are deleted with it.
    auto *group = new QParallelAnimationGroup(splash);
    auto *fade = new QPropertyAnimation(opacity, "opacity", group);
    fade->setDuration(500);
    // Opacity ends at 0.01, not 0.
    fade->setEndValue(0.01);
    auto *grow = new QPropertyAnimation(splash, "geometry", group);
    grow->setDuration(500);
    grow->setEndValue(to);
    connect(group, &QParallelAnimationGroup::finished, splash, [splash] {
        splash->hide();
        // Deleting the image nulls m_splashADView, and m_progress with it, since the indicator is
        // the image's child.
        splash->deleteLater();
    });
    group->start();
}

void TWKStartViewContoller::autoLoginHTTPServer()
{
    const QString account = LoginRecord::account();
    const QString password = LoginRecord::password();
    // Credentials older than MaximumAgeSeconds go straight to the login form.
    if (LoginRecord::secondsSinceLastLogin() > LoginRecord::MaximumAgeSeconds) {
        showLoginViewImmeditaly();
        return;
    }
    OperatorCenter *center = OperatorCenter::shareInstance();
    if (!center->isCurrentStringAvailable(account) || !center->isCurrentStringAvailable(password)) {
        // With an unavailable account or password the fade starts first, and the form follows
        // after 1.1 s, once the 0.5 s fade is over.
        removeSplashADImageView();
        dispatchAfter(1.1, this, [this] { showLoginViewImmeditaly(); });
        return;
    }

    const QRect screen = mainScreenBounds();
    if (m_splashADView) {
        auto *progress = new ActivityIndicatorView(ActivityIndicatorView::Style::WhiteLarge, m_splashADView);
        progress->setObjectName(QStringLiteral("progress"));
        progress->setColor(Qt::black);
        // A 37-point indicator, centred horizontally and 40 % down; on 320×480 it sits at (142,
        // 177).
        progress->setGeometry(qRound((screen.width() - 37) * 0.5), qRound((screen.height() - 37) * 0.4), 37, 37);
        progress->startAnimating();
        m_progress = progress;
    }

    LoginSession::postLogin(
        this, account, password,
        [this, account](const ServiceEnvelope &reply) {
            const QString userId = LoginSession::userIdFromReply(reply);
            // Only a successful reply with a non-empty user id logs in. Any other answer fades the
            // image and shows the form 0.1 s later.
            if (reply.isSuccess() && !userId.isEmpty()) {
                loginSucceeded(userId, account);
                return;
            }
            removeSplashADImageView();
            dispatchAfter(0.1, this, [this] { showLoginViewImmeditaly(); });
        },
        [this](const ServiceError &error) {
            qCWarning(lcStart).noquote() << "autoLoginHTTPServer:" << error.toString();
            // A network failure shows the form at once, which also starts the fade.
            showLoginViewImmeditaly();
        });
}

void TWKStartViewContoller::loginSucceeded(const QString &userId, const QString &account)
{
    // The stored account and password stay as they are; only the date is renewed.
    LoginSession::adoptLogin({
        .userId = userId,
        .phoneNumber = account,
        .saveLoginInfo = [this] { saveLoginInfo(); },
        .checkUnanswered = {}, // a check without answer goes unmentioned at start
        .mainViewDelay = 0.1,
    });
    // The image fades after the login has been adopted.
    removeSplashADImageView();
}

void TWKStartViewContoller::saveLoginInfo()
{
    // Reached through the saveLoginInfo callback handed to adoptLogin.
    LoginRecord::saveLastTime();
}
