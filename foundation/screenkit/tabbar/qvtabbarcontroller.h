/*
 * Declares the main tab interface as three cooperating types: a root widget that keeps the bar and
 * the content, the controller that holds the pages, the selection and the look settings, and a
 * delegate interface for selection. The controller is also the bar's own delegate. This lets it
 * take taps from the bar through its tabBar override while holding a QVTabBarControllerDelegate of
 * its own. The pages and the selected page are held through QPointer, so each reads as null once
 * its object is destroyed instead of dangling.
 */
#pragma once

#include "foundation/screenkit/tabbar/qvtabbarview.h"
#include "foundation/screenkit/viewcontroller.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>

// Only pointers to these types appear here, so forward declarations keep their headers out of
// every file that includes this one.
class NavigationController;
class QVTabBarController;
class ScrollSurface;
class QPropertyAnimation;

// Keys of a tab item dictionary.
inline const QString kTabItemInfoTitleKey = QStringLiteral("kTabItemInfoTitleKey");
// Each key string is spelled exactly as its constant's name, so a dictionary filled with literal
// keys must use that same spelling.
inline const QString kTabItemInfoNormalImageKey = QStringLiteral("kTabItemInfoNormalImageKey");
inline const QString kTabItemInfoSelectImageKey = QStringLiteral("kTabItemInfoSelectImageKey");

// An implementer receives the controller and the page it selected; the virtual destructor lets an
// owner delete one through this interface.
class QVTabBarControllerDelegate
{
public:
    virtual ~QVTabBarControllerDelegate() = default;
    virtual void tabBarController(QVTabBarController *tabBarController, ViewController *didSelectViewController) = 0;
};

// The controller's root view: the bar along the bottom edge over the content.
class QVTabBarContentView final : public QWidget
{
    Q_OBJECT

public:
    explicit QVTabBarContentView(QWidget *parent = nullptr);

    QVTabBarView *tabBar() const { return m_tabBar.data(); }
    void setTabBar(QVTabBarView *tabBar);
    QWidget *contentView() const { return m_contentView.data(); }
    void setContentView(QWidget *contentView);
    // The setter only stores the flag; it starts no layout or repaint on its own.
    bool isTabBarHidding() const { return m_isTabBarHidding; }
    void setIsTabBarHidding(bool hidding) { m_isTabBarHidding = hidding; }

    void layoutSubviews();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Held through QPointer, so a bar or content widget deleted elsewhere reads back as null from
    // tabBar and contentView.
    QPointer<QVTabBarView> m_tabBar;
    QPointer<QWidget> m_contentView;
    bool m_isTabBarHidding = false;
};

// The main interface: its pages side by side in a horizontal paging surface, the tab bar over
// the bottom 50 points. A page is selected by a tap on its tab or, while the page shows the
// root of its stack, by swiping; the bar slides away for screens that hide the bottom bar.
class QVTabBarController final : public ViewController, public QVTabBarViewDelegate
{
    Q_OBJECT

public:
    // The bar is 50 points high whatever height is asked for.
    explicit QVTabBarController(unsigned tabBarHeight = 50, QWidget *parent = nullptr);
    ~QVTabBarController() override;

    void setViewControllers(const QList<ViewController *> &viewControllers);
    QList<ViewController *> viewControllers() const;
    ViewController *selectedViewController() const { return m_selectedViewController.data(); }
    void setSelectedViewController(ViewController *controller);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    void selectIndex(int index) { Q_UNUSED(index) }

    void setTabItemsInfo(const QList<QVariantMap> &items) { m_tabItemsInfo = items; }
    QList<QVariantMap> tabItemsInfo() const { return m_tabItemsInfo; }
    void setDelegate(QVTabBarControllerDelegate *delegate) { m_delegate = delegate; }

    unsigned tabBarHeight() const { return m_tabBarHeight; }
    QVTabBarContentView *tabBarView() const { return m_tabBarView; }
    QVTabBarView *tabBar() const { return m_tabBar; }
    ScrollSurface *scrollView() const { return m_scrollView; }

    // These only forward to the two-argument forms with fixed directions: showing always passes
    // fromRight as false and hiding always passes toLeft as true.
    void showTabBarAnimated(bool animated) { showTabBar(false, animated); }
    void hideTabBarAnimated(bool animated) { hideTabBar(true, animated); }
    void showTabBar(bool fromRight, bool animated);
    void hideTabBar(bool toLeft, bool animated);

    // Look settings, handed to the bar and every item when the tabs are built.
    void setBackgroundImageName(const QString &name) { m_backgroundImageName = name; }
    void setSelectedBackgroundImageName(const QString &name) { m_selectedBackgroundImageName = name; }
    void setIconGlossyIsHidden(bool hidden) { m_iconGlossyIsHidden = hidden; }
    void setIconColors(const QList<QColor> &colors) { m_iconColors = colors; }
    void setSelectedIconColors(const QList<QColor> &colors) { m_selectedIconColors = colors; }
    void setTabColors(const QList<QColor> &colors) { m_tabColors = colors; }
    void setSelectedTabColors(const QList<QColor> &colors) { m_selectedTabColors = colors; }
    void setIconShadowColor(const QColor &color) { m_iconShadowColor = color; }
    void setSelectedIconOuterGlowColor(const QColor &color) { m_selectedIconOuterGlowColor = color; }
    void setTabStrokeColor(const QColor &color) { m_tabStrokeColor = color; }
    void setTabInnerStrokeColor(const QColor &color) { m_tabInnerStrokeColor = color; }
    void setTabEdgeColor(const QColor &color) { m_tabEdgeColor = color; }
    void setTopEdgeColor(const QColor &color) { m_topEdgeColor = color; }
    void setTextColor(const QColor &color) { m_textColor = color; }
    void setSelectedTextColor(const QColor &color) { m_selectedTextColor = color; }
    void setIconShadowOffset(const QSizeF &offset) { m_iconShadowOffset = offset; }
    QSizeF iconShadowOffset() const { return m_iconShadowOffset; }
    // The flag records that a font was chosen, since a default-constructed QFont cannot be told
    // apart from one set on purpose.
    void setTextFont(const QFont &font)
    {
        m_textFont = font;
        m_hasTextFont = true;
    }
    void setTabIconPreRendered(bool preRendered) { m_tabIconPreRendered = preRendered; }
    void setTabTitleIsHidden(bool hidden) { m_tabTitleIsHidden = hidden; }
    void setMinimumHeightToDisplayTitle(qreal height) { m_minimumHeightToDisplayTitle = height; }

    // The bar's delegate call: a tap on tab index.
    void tabBar(QVTabBarView *tabBar, int DidSelectTabAtIndex) override;

    void viewDidLoad() override;

protected:
    QList<ViewController *> childViewControllersForAppearance() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadTabs();
    void navigationWillShow(NavigationController *navigationController, ViewController *viewController, bool animated);
    void pageScrollEnded();
    void syncBarWithPage(ViewController *page, bool animated);
    static ViewController *visibleScreenOf(ViewController *page);
    static QList<ViewController *> stackOf(ViewController *page);
    void slideBar(int fromX, int toX, bool animated, std::function<void()> done);

    unsigned m_tabBarHeight = 50;
    // A page destroyed elsewhere stays in the list as a null entry rather than a dangling pointer.
    QList<QPointer<ViewController>> m_viewControllers;
    QPointer<ViewController> m_selectedViewController;
    // Starts at 0, the first page.
    int m_selectedIndex = 0;
    QVTabBarContentView *m_tabBarView = nullptr;
    QVTabBarView *m_tabBar = nullptr;
    ScrollSurface *m_scrollView = nullptr;
    QList<QPointer<ViewController>> m_prevViewControllers;
    QVTabBarControllerDelegate *m_delegate = nullptr;
    QList<QVariantMap> m_tabItemsInfo;
    // Reads as null once the animation object is deleted, so a running slide can be told from one
    // that has ended and been deleted.
    QPointer<QPropertyAnimation> m_barAnimation;

    QString m_backgroundImageName;
    QString m_selectedBackgroundImageName;
    bool m_iconGlossyIsHidden = false;
    QList<QColor> m_iconColors;
    QList<QColor> m_selectedIconColors;
    QList<QColor> m_tabColors;
    QList<QColor> m_selectedTabColors;
    // Each colour field starts as an invalid QColor until its setter runs.
    QColor m_iconShadowColor;
    QColor m_selectedIconOuterGlowColor;
    QColor m_tabStrokeColor;
    QColor m_tabInnerStrokeColor;
    QColor m_tabEdgeColor;
    QColor m_topEdgeColor;
    QColor m_textColor;
    QColor m_selectedTextColor;
    // Defaults to one point upward until setIconShadowOffset replaces it.
    QSizeF m_iconShadowOffset{0, -1};
    QFont m_textFont;
    bool m_hasTextFont = false;
    bool m_tabIconPreRendered = false;
    bool m_tabTitleIsHidden = false;
    // QVTabBarItem treats a 0 minimum as unset and derives one from the bar height.
    qreal m_minimumHeightToDisplayTitle = 0;
};
