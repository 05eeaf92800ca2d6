/*
 * Checks NavigationController on top of a PhoneWindow. The screens under test record each
 * lifecycle call in a shared string journal, so the tests can compare the exact order of load,
 * will/did appear and will/did disappear. The Stack fixture builds a shown window whose root is a
 * controller over screen "A". It then clears the journal, so that each test sees only its own
 * calls. The tests cover push, pop, replace, animated slides, interrupting a slide, finding
 * screens by class, and modal presentation. Screens that leave the stack must stay alive until
 * control returns to the event loop, so the tests poll with waitUntil before checking that they
 * are deleted.
 */
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A screen that writes its lifecycle calls into a shared journal as "<name>:<call>".
class JournalScreen : public ViewController
{
    Q_OBJECT

public:
    // The object name is the screen's name, which is what Stack::names() and the failure messages
    // read back.
    JournalScreen(QString name, QStringList *journal) : m_name(std::move(name)), m_journal(journal)
    {
        setObjectName(m_name);
    }
    void viewDidLoad() override
    {
        note(QStringLiteral("load"));
        // The label lets the tests check that a screen's children are shown together with it.
        auto *label = new QLabel(m_name, this);
        label->setObjectName(QStringLiteral("label"));
        label->setGeometry(20, 100, 200, 40);
    }
    void viewWillAppear(bool) override { note(QStringLiteral("willAppear")); }
    void viewDidAppear(bool) override { note(QStringLiteral("didAppear")); }
    void viewWillDisappear(bool) override { note(QStringLiteral("willDisappear")); }
    void viewDidDisappear(bool) override { note(QStringLiteral("didDisappear")); }

private:
    void note(const QString &call) { m_journal->append(m_name + QLatin1Char(':') + call); }
    QString m_name;
    // Not owned; the journal must outlive the screen.
    QStringList *m_journal;
};

// A distinct subclass, used only so that viewControllerOfClass has a type to look for.
class OtherScreen : public JournalScreen
{
    Q_OBJECT

public:
    using JournalScreen::JournalScreen;
};

// A window whose root is a navigation controller over screen "A".
struct Stack
{
    Stack()
    {
        // The window is shown first, so setting the root loads and shows "A" at once.
        window.show();
        navigation = new NavigationController(screen("A"));
        window.setRootViewController(navigation);
        // Clears the load and appear calls of "A", so tests compare only what they trigger.
        journal.clear();
    }
    JournalScreen *screen(const QString &name) { return new JournalScreen(name, &journal); }
    QStringList names() const
    {
        QStringList list;
        for (ViewController *vc : navigation->viewControllers())
            list << vc->objectName();
        return list;
    }
    bool settled() const { return !navigation->isTransitioning(); }

    PhoneWindow window;
    QStringList journal;
    // A QPointer, so a deleted controller reads as null instead of dangling.
    QPointer<NavigationController> navigation;
};

TEST(NavigationControllerTest, RootAppearsWithTheWindow)
{
    PhoneWindow window;
    window.show();
    QStringList journal;
    auto *root = new JournalScreen(QStringLiteral("A"), &journal);
    auto *navigation = new NavigationController(root);
    // Building the controller alone loads nothing; loading starts when the controller is put in a
    // shown window.
    EXPECT_TRUE(journal.isEmpty()) << "nothing loads before the screen is shown";
    EXPECT_EQ(root->navigationController(), navigation);
    window.setRootViewController(navigation);
    EXPECT_EQ(journal, QStringList({"A:load", "A:willAppear", "A:didAppear"}));
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(root->findChild<QLabel *>(QStringLiteral("label"))->isVisible());
    EXPECT_EQ(root->geometry(), navigation->rect());
    // A new controller's navigation bar starts hidden.
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}

TEST(NavigationControllerTest, StackOperations)
{
    enum Op { Push, Pop, PopToRoot, PopToB, Replace };
    struct Case
    {
        const char *name;
        QList<Op> ops;
        QStringList stack;
        QStringList gone;
    };
    // Pushed screens are named B, C, D in order. PopToB creates B if it was never pushed, which
    // gives a target that is not in the stack and leaves the stack unchanged. Replace installs {B,
    // X}, dropping A and C while keeping the shared B.
    const Case cases[] = {
        {"push", {Push}, {"A", "B"}, {}},
        {"push push pop", {Push, Push, Pop}, {"A", "B"}, {"C"}},
        {"pop the root alone", {Pop}, {"A"}, {}},
        {"pop to root", {Push, Push, Push, PopToRoot}, {"A"}, {"B", "C", "D"}},
        {"pop to a screen", {Push, Push, Push, PopToB}, {"A", "B"}, {"C", "D"}},
        {"pop to a screen not in the stack", {PopToB}, {"A"}, {}},
        {"replace keeps the shared screen", {Push, Push, Replace}, {"B", "X"}, {"A", "C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        QHash<QString, QPointer<ViewController>> made;
        made[QStringLiteral("A")] = s.navigation->topViewController();
        int next = 0;
        for (Op op : c.ops) {
            switch (op) {
            case Push: {
                // next counts pushes, so the first push makes "B", the second "C" and so on.
                const QString name = QString(QChar(u'B' + next++));
                made[name] = s.screen(name);
                s.navigation->pushViewController(made[name], false);
                break;
            }
            case Pop:
                s.navigation->popViewControllerAnimated(false);
                break;
            case PopToRoot:
                s.navigation->popToRootViewControllerAnimated(false);
                break;
            case PopToB:
                if (!made.contains(QStringLiteral("B")))
                    made[QStringLiteral("B")] = s.screen(QStringLiteral("B"));
                s.navigation->popToViewController(made[QStringLiteral("B")], false);
                break;
            case Replace:
                made[QStringLiteral("X")] = s.screen(QStringLiteral("X"));
                s.navigation->setViewControllers({made[QStringLiteral("B")], made[QStringLiteral("X")]}, false);
                break;
            }
        }
        EXPECT_EQ(s.names(), c.stack);
        ViewController *top = s.navigation->topViewController();
        // Only the top screen is visible, and every screen in the stack points back to this
        // controller.
        EXPECT_TRUE(top->isVisible());
        for (ViewController *vc : s.navigation->viewControllers()) {
            EXPECT_EQ(vc->navigationController(), s.navigation.data());
            EXPECT_EQ(vc->isVisible(), vc == top) << vc->objectName().toStdString();
        }
        // Leaving screens are still there in this turn, gone once the event loop has run.
        for (const QString &name : c.gone) {
            // Screens that left the stack are detached at once, but they are deleted only after
            // the event loop has run.
            EXPECT_TRUE(made[name]) << name.toStdString();
            EXPECT_FALSE(made[name]->navigationController());
        }
        EXPECT_TRUE(waitUntil([&] {
            return std::all_of(c.gone.begin(), c.gone.end(), [&](const QString &n) { return made[n].isNull(); });
        }));
        for (const QString &name : c.stack)
            EXPECT_TRUE(made[name]) << name.toStdString();
        // Deletes any screen that has no parent, such as a B made for PopToB but never pushed, so
        // it does not leak between cases.
        for (const auto &vc : std::as_const(made)) {
            if (vc && !vc->parentWidget())
                delete vc.data();
        }
    }
}

// Whether a frame of the running transition showed `frame`: a loaded machine may skip frames, so
// the slide is watched as a whole rather than looked at once after a fixed time.
bool seenDuringTransition(NavigationController *navigation, const std::function<bool()> &frame)
{
    bool seen = false;
    // Checks the frame on every loop turn and keeps a hit once seen. It stops once the slide has
    // ended, and then returns whether any frame matched.
    waitUntil([&] {
        seen = seen || frame();
        return seen || !navigation->isTransitioning();
    });
    return seen;
}

TEST(NavigationControllerTest, AnimatedPushSlidesInAndCallsAppearanceInOrder)
{
    Stack s;
    QPointer<ViewController> a = s.navigation->topViewController();
    QStringList willShow;
    QObject::connect(s.navigation, &NavigationController::willShowViewController, s.navigation,
                     [&](NavigationController *nav, ViewController *vc, bool animated) {
                         // The signal fires during the push call, after the stack already holds
                         // the new screen.
                         EXPECT_EQ(nav->topViewController(), vc) << "the stack is already updated";
                         EXPECT_TRUE(animated);
                         willShow << vc->objectName();
                     });
    auto *b = s.screen(QStringLiteral("B"));
    s.navigation->pushViewController(b, true);
    EXPECT_EQ(willShow, QStringList({"B"}));
    // At the start of an animated push only the "will" calls and the load have happened; the "did"
    // calls wait for the slide to end.
    EXPECT_EQ(s.journal, QStringList({"A:willDisappear", "B:load", "B:willAppear"}));
    EXPECT_TRUE(s.navigation->isTransitioning());
    EXPECT_TRUE(seenDuringTransition(s.navigation, [&] {
        return b->x() > 0 && b->x() < s.navigation->width() && a->x() < 0;
    })) << "the new screen slides in from the right, the old one out to the left";
    ASSERT_TRUE(waitUntil([&] { return s.settled(); }));
    EXPECT_EQ(b->pos(), QPoint(0, 0));
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(s.journal, QStringList({"A:willDisappear", "B:load", "B:willAppear", "A:didDisappear", "B:didAppear"}));

    s.journal.clear();
    // The pop returns the screen it removed, and the journal mirrors the push: B's disappear calls
    // wrap A's appear calls.
    EXPECT_EQ(s.navigation->popViewControllerAnimated(true), b);
    EXPECT_TRUE(seenDuringTransition(s.navigation, [&] { return b->x() > 0 && a->x() < 0; }))
        << "the popped screen slides out to the right";
    ASSERT_TRUE(waitUntil([&] { return s.settled(); }));
    EXPECT_EQ(s.journal, QStringList({"B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear"}));
    EXPECT_EQ(a->pos(), QPoint(0, 0));
}

TEST(NavigationControllerTest, PoppedScreenOutlivesItsSlide)
{
    Stack s;
    QPointer<ViewController> b = s.screen(QStringLiteral("B"));
    s.navigation->pushViewController(b, false);
    bool stepRan = false;
    // A step the screen queued before it went back still finds it.
    QMetaObject::invokeMethod(
        b, [&] { stepRan = true; }, Qt::QueuedConnection);
    s.navigation->popViewControllerAnimated(true);
    EXPECT_EQ(b->navigationController(), s.navigation.data()) << "still in the stack while it slides";
    ASSERT_TRUE(waitUntil([&] { return s.settled(); }));
    EXPECT_TRUE(b);
    EXPECT_TRUE(stepRan);
    // Once the slide has ended the screen is detached, and it is deleted only on a later event
    // loop turn.
    EXPECT_FALSE(b->navigationController());
    EXPECT_TRUE(waitUntil([&] { return b.isNull(); }));
}

TEST(NavigationControllerTest, PushDuringASlideFinishesTheFirst)
{
    Stack s;
    auto *b = s.screen(QStringLiteral("B"));
    auto *c = s.screen(QStringLiteral("C"));
    s.navigation->pushViewController(b, true);
    // A second push while the first is sliding jumps the first slide to its end, so B's did calls
    // come before C's load.
    s.navigation->pushViewController(c, true);
    EXPECT_EQ(s.names(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(b->pos(), QPoint(0, 0)) << "the first slide jumps to its end";
    ASSERT_TRUE(waitUntil([&] { return s.settled(); }));
    EXPECT_EQ(s.journal, QStringList({"A:willDisappear", "B:load", "B:willAppear", "A:didDisappear", "B:didAppear",
                                      "B:willDisappear", "C:load", "C:willAppear", "B:didDisappear", "C:didAppear"}));
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(b->isVisible());
}

TEST(NavigationControllerTest, FindsTheScreenOfAClassNearestTheTop)
{
    Stack s;
    auto *first = new OtherScreen(QStringLiteral("O1"), &s.journal);
    auto *second = new OtherScreen(QStringLiteral("O2"), &s.journal);
    s.navigation->pushViewController(first, false);
    s.navigation->pushViewController(second, false);
    s.navigation->pushViewController(s.screen(QStringLiteral("B")), false);
    // Of two OtherScreens, the one nearer the top is returned, and a class absent from the stack
    // gives nullptr.
    EXPECT_EQ(s.navigation->viewControllerOfClass<OtherScreen>(), second);
    EXPECT_EQ(s.navigation->viewControllerOfClass<NavigationController>(), nullptr);
    s.navigation->popToViewController(first, false);
    EXPECT_EQ(s.navigation->viewControllerOfClass<OtherScreen>(), first);
}

TEST(NavigationControllerTest, ModalCoversTheWindowAndGoesAwayOnDismiss)
{
    Stack s;
    ViewController *a = s.navigation->topViewController();
    QPointer<ViewController> modal = new NavigationController(s.screen(QStringLiteral("M")));
    bool presented = false;
    a->presentViewController(modal, true, [&] { presented = true; });
    // The presented controller is parented to the window rather than to the navigation controller,
    // so it covers the whole window.
    EXPECT_EQ(modal->parentWidget(), &s.window);
    EXPECT_EQ(a->presentedViewController(), modal.data());
    EXPECT_EQ(modal->presentingViewController(), a);
    EXPECT_EQ(s.navigation->visibleViewController(), modal.data());
    ASSERT_TRUE(waitUntil([&] { return presented; }));
    EXPECT_EQ(modal->geometry(), s.window.rect());
    // Here M's didAppear comes before A's didDisappear, unlike the push order.
    EXPECT_EQ(s.journal, QStringList({"A:willDisappear", "M:load", "M:willAppear", "M:didAppear", "A:didDisappear"}));

    // A second presentation from the same screen is refused.
    QPointer<ViewController> extra = s.screen(QStringLiteral("X"));
    // A screen that is already presenting ignores a second request. The refused screen is left
    // unowned and must be deleted here.
    a->presentViewController(extra, false);
    EXPECT_EQ(a->presentedViewController(), modal.data());
    delete extra;

    s.journal.clear();
    bool dismissed = false;
    bool aliveAtCompletion = false;
    // The screen inside the presented stack dismisses the whole presentation.
    auto *inner = qobject_cast<NavigationController *>(modal.data())->topViewController();
    // Dismissing from the inner screen ends the whole presentation; the link is cleared during the
    // call, before the slide.
    inner->dismissViewControllerAnimated(true, [&] {
        dismissed = true;
        aliveAtCompletion = !modal.isNull();
    });
    EXPECT_FALSE(a->presentedViewController());
    // Looked at while it slides; a machine so busy that the first look came after the slide's
    // end (and the deletion) has nothing left to show of it.
    EXPECT_TRUE(waitUntil([&] { return !modal || modal->y() > 0; })) << "slides down";
    ASSERT_TRUE(waitUntil([&] { return dismissed; }));
    // The completion runs while the modal still exists, and its deletion waits for the event loop.
    EXPECT_TRUE(aliveAtCompletion) << "deleted only once control is back in the event loop";
    EXPECT_EQ(s.journal, QStringList({"M:willDisappear", "A:willAppear", "M:didDisappear", "A:didAppear"}));
    EXPECT_TRUE(waitUntil([&] { return modal.isNull(); }));
}

} // namespace

#include "test_navigationcontroller.moc"
