/*
 * Keeps the stack as guarded pointers and sends every push, pop and replacement through
 * transition. Transition swaps the stack, starts the appearance callbacks, and then either slides
 * the two top screens or completes at once. The work left after the swap is stored as a pending
 * transition. finishTransition completes it when the slide ends, and also before any later change,
 * so each change starts from a settled stack.
 */
#include "foundation/screenkit/navigationcontroller.h"

#include "foundation/screenkit/logging.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

NavigationController::NavigationController(QWidget *parent) : ViewController(parent) {}

NavigationController::NavigationController(ViewController *rootViewController, QWidget *parent) : ViewController(parent)
{
    if (rootViewController)
        setViewControllers({rootViewController}, false);
}

NavigationController::~NavigationController() = default;

QList<ViewController *> NavigationController::viewControllers() const
{
    // Screens deleted elsewhere leave null pointers in m_stack; they are skipped here, so callers
    // only ever see live screens.
    QList<ViewController *> stack;
    for (const auto &vc : m_stack) {
        if (vc)
            stack.append(vc.data());
    }
    return stack;
}

ViewController *NavigationController::topViewController() const
{
    const QList<ViewController *> stack = viewControllers();
    return stack.isEmpty() ? nullptr : stack.last();
}

ViewController *NavigationController::visibleViewController() const
{
    if (ViewController *presented = presentedViewController())
        return presented;
    ViewController *top = topViewController();
    if (top && top->presentedViewController())
        return top->presentedViewController();
    return top;
}

QList<ViewController *> NavigationController::childViewControllersForAppearance() const
{
    ViewController *top = topViewController();
    return top ? QList<ViewController *>{top} : QList<ViewController *>{};
}

void NavigationController::pushViewController(ViewController *controller, bool animated)
{
    QList<ViewController *> stack = viewControllers();
    // A null screen, this controller itself, or a screen already in the stack is refused with a
    // warning, and the stack is left unchanged.
    if (!controller || controller == this || stack.contains(controller)) {
        qCWarning(lcScreens) << "not pushing" << controller << "onto" << this;
        return;
    }
    stack.append(controller);
    transition(stack, animated, Direction::Push);
}

ViewController *NavigationController::popViewControllerAnimated(bool animated)
{
    QList<ViewController *> stack = viewControllers();
    // The root is never popped: with one screen or none, this returns null and changes nothing.
    if (stack.size() <= 1)
        return nullptr;
    ViewController *popped = stack.takeLast();
    transition(stack, animated, Direction::Pop);
    return popped;
}

QList<ViewController *> NavigationController::popToViewController(ViewController *controller, bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    const qsizetype index = stack.indexOf(controller);
    // Example: with the stack A, B, C, passing A pops B and C and leaves A; passing C, which is
    // already the top, pops nothing.
    if (index < 0 || index == stack.size() - 1)
        return {};
    const QList<ViewController *> popped = stack.mid(index + 1);
    transition(stack.first(index + 1), animated, Direction::Pop);
    return popped;
}

QList<ViewController *> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    const QList<ViewController *> stack = viewControllers();
    if (stack.isEmpty())
        return {};
    return popToViewController(stack.first(), animated);
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers, bool animated)
{
    QList<ViewController *> stack;
    for (ViewController *vc : controllers) {
        // Nulls, this controller and repeats are dropped, keeping the first place, so A, null, B,
        // A becomes A, B.
        if (vc && vc != this && !stack.contains(vc))
            stack.append(vc);
    }
    // A new top that is already in the stack slides in as a pop; a new screen slides in as a push.
    const bool known = !stack.isEmpty() && viewControllers().contains(stack.last());
    transition(stack, animated, known ? Direction::Pop : Direction::Push);
}

void NavigationController::transition(QList<ViewController *> stack, bool animated, Direction direction)
{
    // A slide that is still running is ended and its pending work done first, so old is read from
    // a settled stack.
    finishTransition();
    const QList<ViewController *> old = viewControllers();
    ViewController *from = old.isEmpty() ? nullptr : old.last();
    ViewController *to = stack.isEmpty() ? nullptr : stack.last();
    PendingTransition pending;
    pending.from = from;
    pending.to = to;
    pending.removed = replaceStack(stack);
    pending.changed = to != from;
    // End callbacks are sent only if this controller had fully appeared; while it is still
    // appearing, beginAppearance takes its other path.
    pending.onShow = appearance() == Appearance::Appeared;
    pending.animated = animated;
    // Slides only when asked to, when the top really changes, when there is a screen on both
    // sides, and when this controller is visible.
    const bool animate = animated && pending.changed && from && to && isVisible();

    if (pending.changed) {
        if (to)
            Q_EMIT willShowViewController(this, to, animated);
        beginAppearance(from, to, pending.onShow, animated, animate);
        if (to) {
            if (isVisible())
                to->loadViewIfNeeded();
            to->show();
            // On a push the new screen covers the old one; on a pop it stays beneath the old one,
            // unless there was no old screen.
            if (direction == Direction::Push || !from)
                to->raise();
        }
    }

    // Stored before any slide starts, so that finishTransition can complete it whether it is
    // called at the slide's end or by the next change.
    m_pending = std::move(pending);
    if (animate)
        startSlide(from, to, direction);
    else
        finishTransition();
}

QList<QPointer<ViewController>> NavigationController::replaceStack(const QList<ViewController *> &stack)
{
    const QList<ViewController *> old = viewControllers();
    QList<QPointer<ViewController>> removed;
    for (ViewController *vc : old) {
        if (!stack.contains(vc))
            removed.append(vc);
    }
    for (ViewController *vc : stack) {
        if (old.contains(vc))
            continue;
        addChildViewController(vc);
        // A screen that is already a child widget of this controller keeps its visibility; any
        // other screen is adopted and hidden until transition shows the top.
        if (vc->parentWidget() != this) {
            vc->setParent(this);
            vc->hide();
        }
        vc->setGeometry(rect());
    }
    m_stack.clear();
    for (ViewController *vc : stack)
        m_stack.append(vc);
    return removed;
}

void NavigationController::beginAppearance(ViewController *from, ViewController *to, bool onShow, bool animated,
                                           bool animate)
{
    if (onShow) {
        if (from)
            from->beginAppearanceTransition(false, animate);
        if (to)
            to->beginAppearanceTransition(true, animate);
    } else if (appearance() == Appearance::Appearing) {
        // This controller is coming on show: the screen it showed never will, and the new top
        // finishes appearing with it.
        if (from) {
            from->beginAppearanceTransition(false, false);
            from->endAppearanceTransition();
        }
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
}

void NavigationController::startSlide(ViewController *from, ViewController *to, Direction direction)
{
    const int width = this->width();
    auto *group = new QParallelAnimationGroup(this);
    // Each widget is moved to its start position at once, then animated horizontally to its end
    // over kTransitionMs.
    auto addSlide = [group](QWidget *widget, int fromX, int toX) {
        auto *animation = new QPropertyAnimation(widget, "pos", group);
        animation->setStartValue(QPoint(fromX, 0));
        animation->setEndValue(QPoint(toX, 0));
        animation->setDuration(kTransitionMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        widget->move(fromX, 0);
        group->addAnimation(animation);
    };
    if (direction == Direction::Push) {
        // Example with a width of 375: a push slides the new screen from x 375 to 0 and the old
        // one from 0 to -375; a pop mirrors this with -375 and 375.
        addSlide(to, width, 0);
        addSlide(from, 0, -width);
    } else {
        // Raised so the leaving screen stays above the one it uncovers.
        from->raise();
        addSlide(to, -width, 0);
        addSlide(from, 0, width);
    }
    m_animation = group;
    connect(group, &QAbstractAnimation::finished, this, [this] {
        m_animation = nullptr;
        finishTransition();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void NavigationController::completeTransition(const PendingTransition &pending)
{
    const QPointer<ViewController> &from = pending.from;
    const QPointer<ViewController> &to = pending.to;
    if (to)
        to->move(0, 0);
    if (pending.changed && from) {
        from->hide();
        from->move(0, 0);
    }
    if (pending.changed && pending.onShow) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
    QPointer<NavigationController> self = this;
    for (const auto &vc : pending.removed) {
        if (!vc)
            continue;
        vc->hide();
        vc->removeFromParentViewController();
        // Twice deferred: whatever the screen queued on its way out still finds it, and a
        // screen pushed again meanwhile (it has a parent again) is kept, as is one that another
        // screen keeps for its next push.
        QMetaObject::invokeMethod(
            this,
            [self, vc] {
                // Deleted only if, when the queued call runs, the screen still exists, has no
                // parent controller, is still this controller's child widget, and has no keeper.
                if (vc && !vc->parentViewController() && vc->parentWidget() == self.data() && !vc->keeper())
                    vc->deleteLater();
            },
            Qt::QueuedConnection);
    }
    // Sent last, after the leaving screens are detached, so a handler sees the finished stack.
    if (pending.changed && to)
        Q_EMIT didShowViewController(this, to.data(), pending.animated);
}

// Ends a running slide at once (its screens in their places) and finishes what the last change
// of the stack left to do.
void NavigationController::finishTransition()
{
    if (QParallelAnimationGroup *group = m_animation) {
        m_animation = nullptr;
        // Disconnected before stopping, so the finished handler from startSlide cannot complete
        // the transition a second time.
        group->disconnect(this);
        group->stop();
        group->deleteLater();
    }
    if (!m_pending)
        return;
    // Taken first: a screen shown by the signals below may change the stack again.
    const PendingTransition pending = std::move(*m_pending);
    m_pending.reset();
    completeTransition(pending);
}

bool NavigationController::isTransitioning() const
{
    return !m_animation.isNull();
}

void NavigationController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    for (ViewController *vc : viewControllers()) {
        // During a slide only the sizes follow, leaving the animated positions alone; otherwise
        // each screen fills this controller at the origin.
        if (isTransitioning())
            vc->resize(size());
        else
            vc->setGeometry(rect());
    }
}
