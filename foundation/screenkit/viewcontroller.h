#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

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

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    NavigationController *navigationController() const;
    void setNavigationController(NavigationController *controller);

    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }

private:
    bool m_viewLoaded = false;
    bool m_hidesBottomBarWhenPushed = false;
    QString m_title;
    QPointer<QWidget> m_navigationController;
};
