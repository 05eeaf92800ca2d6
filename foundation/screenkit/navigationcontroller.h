#pragma once

#include "foundation/screenkit/viewcontroller.h"

#include <QList>
#include <QPointer>

#include <optional>

class QParallelAnimationGroup;

// A stack of screens with the bar always hidden and swipe-back off: a screen goes back only by
// its own back button. A pushed screen slides in from the right, a popped one out to the right.
// A screen that leaves the stack is deleted once its slide has finished and control is back in
// the event loop, so a step it queued before going still finds it; one that another screen keeps
// (ViewController::setKeptBy) stays for its next push.
class NavigationController : public ViewController
{
    Q_OBJECT

public:
    explicit NavigationController(QWidget *parent = nullptr);
    explicit NavigationController(ViewController *rootViewController, QWidget *parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController *controller, bool animated);
    // The popped screen (deleted later), or null when only the root is left.
    ViewController *popViewControllerAnimated(bool animated);
    // The popped screens, or none when controller is not in the stack.
    QList<ViewController *> popToViewController(ViewController *controller, bool animated);
    QList<ViewController *> popToRootViewControllerAnimated(bool animated);
    // Replaces the whole stack; a push when the new top is new, else a pop.
    void setViewControllers(const QList<ViewController *> &controllers, bool animated = false);

    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;
    // The top screen, or the screen it presents.
    ViewController *visibleViewController() const;

    // The screen of class T nearest the top of the stack, or null.
    template<class T>
    T *viewControllerOfClass() const
    {
        const QList<ViewController *> stack = viewControllers();
        for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
            if (auto *found = qobject_cast<T *>(*it))
                return found;
        }
        return nullptr;
    }

    bool isNavigationBarHidden() const { return true; }
    bool isTransitioning() const;

Q_SIGNALS:
    // The stack already holds its new screens when these are sent.
    void willShowViewController(NavigationController *navigationController, ViewController *viewController,
                                bool animated);
    void didShowViewController(NavigationController *navigationController, ViewController *viewController,
                               bool animated);

protected:
    QList<ViewController *> childViewControllersForAppearance() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Direction { Push, Pop };
    // What a change of the stack still has to do once the screens are in place (at once, or
    // when the slide has finished).
    struct PendingTransition
    {
        QPointer<ViewController> from;
        QPointer<ViewController> to;
        QList<QPointer<ViewController>> removed;
        bool changed = false;
        bool onShow = false;
        bool animated = false;
    };

    void transition(QList<ViewController *> stack, bool animated, Direction direction);
    // Makes the new screens children and the stack the given one; returns the screens that left.
    QList<QPointer<ViewController>> replaceStack(const QList<ViewController *> &stack);
    void beginAppearance(ViewController *from, ViewController *to, bool onShow, bool animated, bool animate);
    void startSlide(ViewController *from, ViewController *to, Direction direction);
    void completeTransition(const PendingTransition &pending);
    void finishTransition();

    QList<QPointer<ViewController>> m_stack;
    QPointer<QParallelAnimationGroup> m_animation;
    std::optional<PendingTransition> m_pending;
};
