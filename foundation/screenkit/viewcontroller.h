#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class NavigationController;

// A screen: a QWidget with the phone's lifecycle calls, which its container (the navigation
// controller, the window, the tab bar) makes. viewDidLoad runs once, before the first appearance.
class ViewController : public QWidget
{
    Q_OBJECT

public:
    explicit ViewController(QWidget *parent = nullptr);
    ~ViewController() override;

    // Runs viewDidLoad once; containers call it before the first appearance.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated) }

    // How containers make the appearance calls: begin runs viewWillAppear (loading the view
    // first) or viewWillDisappear, end runs the matching did-call. A call that would repeat the
    // screen's current state is dropped, and the children that are on show get the same calls.
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    Appearance appearance() const { return m_appearance; }

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // The navigation controller whose stack holds this screen (or the screen that holds it).
    NavigationController *navigationController() const;

    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }

    // Containment. Adding a child does not place its widget; the container does.
    ViewController *parentViewController() const { return m_parent.data(); }
    QList<ViewController *> childViewControllers() const;
    void addChildViewController(ViewController *child);
    void removeFromParentViewController();

    // A screen that another keeps to push again and again (the album picker of a form): leaving
    // a stack does not delete it; it goes when its keeper goes, once it is out of every stack.
    void setKeptBy(QObject *keeper);
    QObject *keeper() const { return m_keeper.data(); }

    // Modal screens cover the key window, sliding up from the bottom. One screen presents at
    // most one other; a dismissed screen is deleted once its slide has finished.
    void presentViewController(ViewController *controller, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this one presents or, when it presents none, the presented screen
    // that holds this one.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    ViewController *presentedViewController() const { return m_presented.data(); }
    ViewController *presentingViewController() const;

    static constexpr int kTransitionMs = 350;

protected:
    // The children that take part in this screen's appearance calls: all of them by default.
    virtual QList<ViewController *> childViewControllersForAppearance() const;

private:
    ViewController *outermostViewController();

    bool m_viewLoaded = false;
    bool m_hidesBottomBarWhenPushed = false;
    Appearance m_appearance = Appearance::Disappeared;
    QString m_title;
    QPointer<ViewController> m_parent;
    QList<QPointer<ViewController>> m_children;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    QPointer<QObject> m_keeper;
    bool m_transitionAnimated = false;
};
