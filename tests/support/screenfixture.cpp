/*
 * Prepares and takes down what a screen test runs in: an in-memory keychain as the shared
 * credential store, the member state, the phone window and, when asked, a navigation stack over a
 * plain root. openScreens marks the fixture open before anything can fail, so closeScreens, which
 * the destructor and TearDown both call, undoes even a half-finished opening, and does so once per
 * opening. ScreenFixtureTest runs the opening after the stub service's own SetUp and the closing
 * before its TearDown.
 */
#include "support/screenfixture.h"

#include "account/loginrecord.h"
#include "account/userinfo.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/util/operatorcenter.h"
#include "platform/userdefaults.h"
#include "support/modaltesting.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

namespace {

void prepareMember(ScreenMember who)
{
    UserInfo *member = UserInfo::shareInstance();
    // The engines stop in both cases, before the member's fields change.
    member->stopEngines();
    switch (who) {
    case ScreenMember::LoggedIn:
        member->setUserId(QStringLiteral("10086"));
        member->setPhoneNum(QStringLiteral("13800138000"));
        // Made once and kept in the settings, as the application does at its first request.
        OperatorCenter::shareInstance()->udid();
        break;
    case ScreenMember::LoggedOut:
        member->setUserId(QString());
        member->setPhoneNum(QString());
        // Removes the stored login record, so nothing is there to log in with again.
        for (const QString &key :
             {LoginRecord::AccountKey, LoginRecord::PasswordKey, LoginRecord::LastTimeKey, LoginRecord::AutoLoginKey})
            UserDefaults::standard().removeObjectForKey(key);
        break;
    }
}

} // namespace

ScreenFixture::~ScreenFixture()
{
    closeScreens();
}

bool ScreenFixture::openScreens(const ScreenFixtureOptions &options)
{
    // Set first, so a failure below still leaves closeScreens something to clean up.
    m_open = true;
    keychain = std::make_shared<QHash<QString, QString>>();
    CredentialStore::setShared(std::make_unique<MemoryCredentialStore>(keychain));
    prepareMember(options.member);
    // No window here; saveScreen then falls back to the window the application made.
    if (options.window == ScreenWindow::None)
        return true;
    window = std::make_unique<PhoneWindow>();
    window->show();
    if (options.activeWindow) {
        window->activateWindow();
        // On failure the window stays shown; closeScreens removes it later.
        if (!QTest::qWaitForWindowActive(window.get())) {
            ADD_FAILURE() << "the phone window did not become active";
            return false;
        }
    }
    if (options.window == ScreenWindow::PlainRoot) {
        root = new CustomViewController;
        root->setObjectName(QStringLiteral("root"));
        showStack(root);
    }
    return true;
}

void ScreenFixture::closeScreens()
{
    if (!m_open)
        return;
    m_open = false;
    // An answer still open would act on closing (store a password, say): it closes while the
    // keychain in memory is still in place.
    for (int guard = 0; guard < 10 && showingModal(); ++guard) {
        tapModalButton(0);
        QTest::qWait(20);
    }
    StatusOverlay::dismiss();
    // The window goes before the deferred deletions are sent, so its screens' deletions are among
    // them.
    window.reset();
    // The screens' deferred deletions, before the next test builds its own.
    QCoreApplication::processEvents();
    // processEvents alone does not run deferred deletions outside an event loop, so they are sent
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UserInfo::shareInstance()->stopEngines();
    // Dropped last, after everything that could still store into the keychain has gone.
    CredentialStore::setShared(nullptr);
}

void ScreenFixture::showStack(ViewController *first)
{
    navigation = new NavigationController(first);
    window->setRootViewController(navigation);
}

void ScreenFixture::push(CustomViewController *screen)
{
    navigation->pushViewController(screen, false);
    waitForRest();
}

bool ScreenFixture::waitForRest(int timeoutMs) const
{
    // With no stack (never made, or already deleted) the condition never holds and the wait runs
    // out, returning false.
    return waitUntil([&] { return navigation && !navigation->isTransitioning(); }, timeoutMs);
}

void ScreenFixture::saveScreen(const QString &name) const
{
    // The overlay reports itself closed when its fade begins; the spinner is gone once the
    // fade has hidden it.
    if (!StatusOverlay::isShowing() && !waitUntil([] { return !StatusOverlay::view()->isVisible(); }))
        ADD_FAILURE() << "the status overlay did not fade out before the picture " << name.toStdString();
    QWidget *shown = window ? window.get() : PhoneWindow::keyWindow();
    ASSERT_TRUE(shown) << "no phone window to picture";
    saveGallery(shown, name);
}

void ScreenFixture::tapBack(QWidget *screen)
{
    auto *bar = screen->findChild<QVNavigationBar *>();
    ASSERT_TRUE(bar);
    QWidget *button = bar->leftButton();
    // A real click at the button's centre, after a 20 ms delay.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center(), 20);
}

void ScreenFixtureTest::SetUp()
{
    StubServiceTest::SetUp();
    // useCleanStub's assertions return only from that function, so a fatal failure is checked here
    // before any screen opens.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(openScreens(m_options));
}

void ScreenFixtureTest::TearDown()
{
    // Screens close first, while the stub is still in place, since the stub's teardown resets it
    // and waits for running requests.
    closeScreens();
    StubServiceTest::TearDown();
}
