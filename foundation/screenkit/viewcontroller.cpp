/*
 * Gives each screen its lifecycle: a one-time viewDidLoad, appearance transitions that drop
 * repeated calls and pass on to children, parent/child links held by guarded pointers, deletion
 * tied to a keeper, and modal presentation. Presenting and dismissing link the presenter and the
 * modal through m_presented and m_presenting. Both start the disappear or appear transitions of
 * the outermost covered screen and the modal, slide the modal vertically, and end both transitions
 * in the slide's completion. Because the children list holds QPointers, a deleted child drops out
 * of childViewControllers, and the destructor unlinks both directions.
 */
#include "foundation/screenkit/viewcontroller.h"

#include "foundation/screenkit/logging.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"

#include <QPropertyAnimation>

ViewController::ViewController(QWidget *parent) : QWidget(parent)
{
    // Screens fill the main screen; geometry comes from the screen's bounds, not the container.
    setGeometry(mainScreenBounds());
    setAutoFillBackground(true);
}

ViewController::~ViewController()
{
    // The children's widgets usually go with this one's, after this part of it is gone.
    for (const auto &child : std::as_const(m_children)) {
        if (child)
            child->m_parent = nullptr;
    }
    // Takes this screen out of its parent's children list before its QWidget part is destroyed.
    removeFromParentViewController();
}

void ViewController::setKeptBy(QObject *keeper)
{
    // Only the latest keeper's destruction matters, so the old connection is dropped first. A null
    // keeper leaves no connection at all.
    if (m_keeper)
        disconnect(m_keeper, &QObject::destroyed, this, nullptr);
    m_keeper = keeper;
    if (!keeper)
        return;
    connect(keeper, &QObject::destroyed, this, [this] {
        // Still on a stack, the stack deletes it when it leaves, there being no keeper now.
        if (!parentViewController())
            deleteLater();
    });
}

void ViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before viewDidLoad, so a nested call made from inside viewDidLoad returns at once.
    m_viewLoaded = true;
    viewDidLoad();
    // Qt shows a new child by itself only while its parent has never been shown.
    if (isVisible()) {
        const auto children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            // Windows and children shown or hidden on purpose keep their state; only children left
            // to Qt's default are shown.
            if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
    }
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    if (isAppearing) {
        // Example: an Appeared screen asked to begin appearing returns before any call, and its
        // children are not visited either.
        if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared)
            return;
        loadViewIfNeeded();
        m_appearance = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared)
            return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // Stored so endAppearanceTransition passes the same flag to the did-call.
    m_transitionAnimated = animated;
    for (ViewController *child : childViewControllersForAppearance())
        child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition()
{
    const bool animated = m_transitionAnimated;
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(animated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(animated);
    } else {
        // With no transition under way, end does nothing and does not reach the children.
        return;
    }
    for (ViewController *child : childViewControllersForAppearance())
        child->endAppearanceTransition();
}

QList<ViewController *> ViewController::childViewControllersForAppearance() const
{
    return childViewControllers();
}

NavigationController *ViewController::navigationController() const
{
    // Starts at the parent, so a navigation controller does not find itself.
    for (ViewController *vc = parentViewController(); vc; vc = vc->parentViewController()) {
        if (auto *navigation = qobject_cast<NavigationController *>(vc))
            return navigation;
    }
    return nullptr;
}

QList<ViewController *> ViewController::childViewControllers() const
{
    QList<ViewController *> children;
    for (const auto &child : m_children) {
        if (child)
            children.append(child.data());
    }
    return children;
}

void ViewController::addChildViewController(ViewController *child)
{
    // Ignores null, itself, and a screen that is already its child. Any other screen is first
    // removed from its old parent, so it sits in one children list at most.
    if (!child || child == this || child->m_parent == this)
        return;
    child->removeFromParentViewController();
    child->m_parent = this;
    m_children.append(child);
}

void ViewController::removeFromParentViewController()
{
    if (!m_parent)
        return;
    // Also prunes entries whose screens have already been deleted.
    m_parent->m_children.removeIf([this](const QPointer<ViewController> &c) { return !c || c == this; });
    m_parent = nullptr;
}

ViewController *ViewController::presentingViewController() const
{
    // Starts at this screen, so both the modal itself and any screen nested inside it find the
    // presenter.
    for (const ViewController *vc = this; vc; vc = vc->parentViewController()) {
        if (vc->m_presenting)
            return vc->m_presenting.data();
    }
    return nullptr;
}

ViewController *ViewController::outermostViewController()
{
    ViewController *vc = this;
    while (vc->parentViewController())
        vc = vc->parentViewController();
    return vc;
}

namespace {

// Moves widget from one place to another, over the transition time when animated, and then
// runs done (at once when not animated).
void slide(QWidget *widget, QPoint from, QPoint to, bool animated, std::function<void()> done)
{
    if (!animated) {
        widget->move(to);
        done();
        return;
    }
    widget->move(from);
    // The animation is a child of the widget and deletes itself when it stops. done runs only when
    // it finishes, in the widget's context.
    auto *animation = new QPropertyAnimation(widget, "pos", widget);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(ViewController::kTransitionMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QAbstractAnimation::finished, widget, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void ViewController::presentViewController(ViewController *controller, bool animated, std::function<void()> completion)
{
    if (!controller || controller == this)
        return;
    if (m_presented) {
        qCWarning(lcScreens) << this << "already presents" << m_presented.data() << "; not presenting" << controller;
        return;
    }
    PhoneWindow *window = PhoneWindow::keyWindow();
    if (!window) {
        qCWarning(lcScreens) << "no window to present" << controller << "over";
        return;
    }
    m_presented = controller;
    controller->m_presenting = this;
    // Guarded pointers let the completion skip any screen deleted while the slide runs.
    QPointer<ViewController> covered = outermostViewController();
    QPointer<ViewController> presented = controller;

    // The covered screen begins disappearing before the modal begins appearing, which also loads
    // the modal's view. The completion ends the modal first, then the covered screen.
    if (covered)
        covered->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    window->addOverlay(controller);
    const QRect bounds = window->rect();
    // The modal starts one window height below the top and slides up to 0.
    slide(controller, QPoint(0, bounds.height()), QPoint(0, 0), animated,
          [covered, presented, completion = std::move(completion)] {
              if (presented)
                  presented->endAppearanceTransition();
              if (covered)
                  covered->endAppearanceTransition();
              if (completion)
                  completion();
          });
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // Example: a screen inside a presented navigation stack presents nothing, so the walk up its
    // ancestors finds the screen that presented the stack.
    ViewController *presenter = m_presented ? this : presentingViewController();
    if (!presenter || !presenter->m_presented) {
        qCWarning(lcScreens) << this << "has nothing to dismiss";
        return;
    }
    QPointer<ViewController> presented = presenter->m_presented;
    QPointer<ViewController> uncovered = presenter->outermostViewController();
    // The links are cleared before the slide, so a second dismiss made while it runs finds nothing
    // and warns.
    presenter->m_presented = nullptr;
    presented->m_presenting = nullptr;

    // A screen presented over this one goes with it.
    if (presented->m_presented)
        presented->m_presented->dismissViewControllerAnimated(false);

    presented->beginAppearanceTransition(false, animated);
    if (uncovered)
        uncovered->beginAppearanceTransition(true, animated);
    QWidget *window = presented->parentWidget();
    // The modal slides down by its parent's height, or by its own when it has no parent.
    const int height = window ? window->height() : presented->height();
    slide(presented, presented->pos(), QPoint(0, height), animated,
          [presented, uncovered, completion = std::move(completion)] {
              if (presented) {
                  presented->endAppearanceTransition();
                  // Hidden, then deleted, only after its did-disappear call, and the uncovered
                  // screen's did-appear call follows.
                  presented->hide();
                  presented->deleteLater();
              }
              if (uncovered)
                  uncovered->endAppearanceTransition();
              if (completion)
                  completion();
          });
}
