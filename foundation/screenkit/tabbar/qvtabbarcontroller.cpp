/*
 * A tab controller whose pages sit side by side in a paging ScrollSurface under a bottom tab bar,
 * both inside a QVTabBarContentView that keeps the bar on its bottom edge. Selection arrives from
 * setSelectedIndex or setSelectedViewController, from a tab tap reported to tabBar(), and from a
 * swipe that settles on a page in pageScrollEnded; each keeps m_selectedIndex, the bar's selected
 * item and the scroll offset in line. For navigation pages, navigationWillShow compares the stack
 * before and after each show and slides the bar out or in when the top screen's
 * hidesBottomBarWhenPushed changes. setViewControllers calls loadViewIfNeeded before building
 * pages and calling loadTabs, which works on m_tabBar.
 */
#include "foundation/screenkit/tabbar/qvtabbarcontroller.h"

#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/scrollsurface.h"
#include "foundation/screenkit/tabbar/logging.h"
#include "foundation/screenkit/tabbar/qvtabbaritem.h"

#include <QPropertyAnimation>

namespace {
// How long the bar takes to slide out or back in.
constexpr int kBarSlideMs = 350;
}

QVTabBarContentView::QVTabBarContentView(QWidget *parent) : QWidget(parent) {}

void QVTabBarContentView::setTabBar(QVTabBarView *tabBar)
{
    if (m_tabBar == tabBar)
        return;
    // A replaced bar is deleted once control returns to the event loop rather than at once.
    if (m_tabBar)
        m_tabBar->deleteLater();
    m_tabBar = tabBar;
    if (tabBar) {
        // Raised so it stays above the content, which setContentView lowers.
        tabBar->setParent(this);
        tabBar->show();
        tabBar->raise();
    }
    layoutSubviews();
}

void QVTabBarContentView::setContentView(QWidget *contentView)
{
    if (m_contentView == contentView)
        return;
    if (m_contentView)
        m_contentView->deleteLater();
    m_contentView = contentView;
    if (contentView) {
        contentView->setParent(this);
        // The content ends at the bar's top edge, or fills the view when there is no bar.
        contentView->setGeometry(0, 0, width(), m_tabBar ? m_tabBar->y() : height());
        contentView->lower();
        contentView->show();
    }
    layoutSubviews();
    update();
}

void QVTabBarContentView::layoutSubviews()
{
    if (m_tabBar) {
        const QRect bar = m_tabBar->geometry();
        // Only the bar's y changes: its x may be mid-slide and its size is kept. Example: a
        // 50-high bar in a 640-high view goes to y 590.
        m_tabBar->setGeometry(bar.x(), height() - bar.height(), bar.width(), bar.height());
    }
    if (m_contentView) {
        const int barHeight = m_tabBar ? m_tabBar->height() : 0;
        // While the bar hides, the content takes the full height; otherwise it stops above the
        // bar.
        m_contentView->setGeometry(0, 0, width(), m_isTabBarHidding ? height() : height() - barHeight);
    }
}

void QVTabBarContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

QVTabBarController::QVTabBarController(unsigned tabBarHeight, QWidget *parent) : ViewController(parent)
{
    Q_UNUSED(tabBarHeight) // always 50
    m_tabBarView = new QVTabBarContentView(this);
    m_tabBarView->setGeometry(mainScreenBounds());
}

QVTabBarController::~QVTabBarController() = default;

void QVTabBarController::viewDidLoad()
{
    const QRect bounds = mainScreenBounds();
    m_tabBarView->setGeometry(bounds);
    m_tabBar = new QVTabBarView;
    // The bar lies along the bottom edge, full screen width and m_tabBarHeight high.
    m_tabBar->setGeometry(0, bounds.height() - int(m_tabBarHeight), bounds.width(), int(m_tabBarHeight));
    m_tabBar->setDelegate(this);
    m_tabBarView->setTabBar(m_tabBar);
    // Takes the title of a page selected before the view loaded.
    if (m_selectedViewController)
        setTitle(m_selectedViewController->title());
}

void QVTabBarController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    m_tabBarView->setGeometry(rect());
}

QList<ViewController *> QVTabBarController::viewControllers() const
{
    QList<ViewController *> pages;
    // Pages are held through QPointer and deleted ones are skipped, so indexes here can differ
    // from the list given to setViewControllers.
    for (const auto &page : m_viewControllers) {
        if (page)
            pages.append(page.data());
    }
    return pages;
}

void QVTabBarController::setViewControllers(const QList<ViewController *> &viewControllers)
{
    loadViewIfNeeded();
    const QRect bounds = mainScreenBounds();

    // Pages left out of the new list are deleted with the old surface, as children of its content;
    // pages kept are reparented into the new one below before it goes.
    if (m_scrollView)
        m_scrollView->deleteLater();
    m_viewControllers.clear();
    for (ViewController *page : viewControllers)
        m_viewControllers.append(page);

    m_scrollView = new ScrollSurface(m_tabBarView);
    m_scrollView->setObjectName(QStringLiteral("tabPages"));
    m_scrollView->setGeometry(bounds);
    m_scrollView->setBackgroundColor(Qt::white);
    for (qsizetype i = 0; i < viewControllers.size(); ++i) {
        ViewController *page = viewControllers.at(i);
        page->setParent(m_scrollView->contentView());
        // Page i starts i screen widths along: on a 320-wide screen, page 2 starts at x 640.
        page->setGeometry(int(i) * bounds.width(), 0, bounds.width(), bounds.height());
        page->show();
    }
    m_scrollView->setContentSize(QSizeF(bounds.width() * viewControllers.size(), bounds.height() - 50));
    // With paging, each swipe settles on a whole page.
    m_scrollView->setPagingEnabled(true);
    // Only a swipe that ends decelerating reports a page change here; scrolls made in code do not
    // emit this signal.
    connect(m_scrollView, &ScrollSurface::scrollViewDidEndDecelerating, this, [this] { pageScrollEnded(); });
    // Lowered so the tab bar stays drawn above the pages.
    m_scrollView->lower();
    m_scrollView->show();
    for (ViewController *page : viewControllers)
        addChildViewController(page);
    m_scrollView->setScrollEnabled(true);
    loadTabs();
}

void QVTabBarController::loadTabs()
{
    QList<QVTabBarItem *> items;
    const QList<ViewController *> pages = viewControllers();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        m_tabBar->setBackgroundImageName(m_backgroundImageName);
        m_tabBar->setTabColors(m_tabColors);
        m_tabBar->setEdgeColor(m_tabEdgeColor);
        if (m_topEdgeColor.isValid())
            m_tabBar->setTopEdgeColor(m_topEdgeColor);

        QVariantMap info;
        // A page without its own info still gets a tab, with an empty image name and title, and a
        // warning is logged.
        if (i < m_tabItemsInfo.size())
            info = m_tabItemsInfo.at(i);
        else
            qCWarning(lcTabBar) << "no tab item dictionary for page" << i;

        auto *item = new QVTabBarItem;
        item->setObjectName(QStringLiteral("tab%1").arg(i));
        item->setTabImageWithName(info.value(kTabItemInfoNormalImageKey).toString());
        item->setTabTitle(info.value(kTabItemInfoTitleKey).toString());
        item->setTabIconColors(m_iconColors);
        item->setTabIconColorsSelected(m_selectedIconColors);
        item->setTabSelectedColors(m_selectedTabColors);
        item->setTabIconShadowColor(m_iconShadowColor);
        item->setTabIconShadowOffset(m_iconShadowOffset);
        if (m_selectedIconOuterGlowColor.isValid())
            item->setTabIconOuterGlowColorSelected(m_selectedIconOuterGlowColor);
        if (m_tabStrokeColor.isValid())
            item->setStrokeColor(m_tabStrokeColor);
        item->setInnerStrokeColor(m_tabInnerStrokeColor);
        item->setEdgeColor(m_tabEdgeColor);
        if (m_topEdgeColor.isValid())
            item->setTopEdgeColor(m_topEdgeColor);
        if (m_textColor.isValid())
            item->setTextColor(m_textColor);
        if (m_selectedTextColor.isValid())
            item->setSelectedTextColor(m_selectedTextColor);
        if (m_hasTextFont)
            item->setTabTitleFont(m_textFont);
        item->setBackgroundImageName(m_backgroundImageName);
        item->setSelectedBackgroundImageName(m_selectedBackgroundImageName);
        item->setTabIconPreRendered(m_tabIconPreRendered);
        item->setGlossyIsHidden(m_iconGlossyIsHidden);
        item->setTabBarHeight(m_tabBarHeight);
        if (m_minimumHeightToDisplayTitle != 0)
            item->setMinimumHeightToDisplayTitle(m_minimumHeightToDisplayTitle);
        if (m_tabTitleIsHidden)
            item->setTitleIsHidden(true);
        items.append(item);

        if (auto *navigation = qobject_cast<NavigationController *>(pages.at(i))) {
            // Disconnecting first keeps a navigation page from gaining one more connection each
            // time loadTabs runs again.
            disconnect(navigation, &NavigationController::willShowViewController, this, nullptr);
            connect(navigation, &NavigationController::willShowViewController, this,
                    [this](NavigationController *nav, ViewController *shown, bool animated) {
                        navigationWillShow(nav, shown, animated);
                    });
        }
    }
    m_tabBar->setTabs(items);
    // Restores a selection made before the tabs existed, if its index is still in range.
    if (m_selectedIndex >= 0 && m_selectedIndex < items.size())
        m_tabBar->setSelectedTab(items.at(m_selectedIndex));
}

QList<ViewController *> QVTabBarController::stackOf(ViewController *page)
{
    // A navigation page gives its stack, a plain page a one-screen stack, and null an empty list.
    if (auto *navigation = qobject_cast<NavigationController *>(page))
        return navigation->viewControllers();
    return page ? QList<ViewController *>{page} : QList<ViewController *>{};
}

ViewController *QVTabBarController::visibleScreenOf(ViewController *page)
{
    if (auto *navigation = qobject_cast<NavigationController *>(page))
        return navigation->visibleViewController();
    return page;
}

void QVTabBarController::setSelectedViewController(ViewController *controller)
{
    const int index = static_cast<int>(viewControllers().indexOf(controller));
    // Controllers that are not live pages, and a repeat of the current selection, are ignored.
    if (index < 0 || controller == m_selectedViewController)
        return;
    m_selectedIndex = index;
    m_selectedViewController = controller;
    // The page's stack becomes the baseline navigationWillShow compares its next show against.
    m_prevViewControllers.clear();
    for (ViewController *screen : stackOf(controller))
        m_prevViewControllers.append(screen);
    // Only the visible screen is told it will appear, without animation.
    if (ViewController *visible = visibleScreenOf(controller))
        visible->viewWillAppear(false);
    const QRect bounds = mainScreenBounds();
    if (m_scrollView)
        m_scrollView->scrollRectToVisible(QRectF(index * bounds.width(), 0, bounds.width(), bounds.height() - 60),
                                          false);
    // The bar is matched to the page's visible screen before the bar's selection is changed.
    syncBarWithPage(controller, false);
    const QList<QVTabBarItem *> items = m_tabBar->tabs();
    if (index < items.size())
        m_tabBar->setSelectedTab(items.at(index));
}

void QVTabBarController::setSelectedIndex(int index)
{
    const QList<ViewController *> pages = viewControllers();
    if (index < 0 || index >= pages.size()) {
        qCWarning(lcTabBar) << "ignored selection of tab" << index << "of" << pages.size();
        return;
    }
    setSelectedViewController(pages.at(index));
}

void QVTabBarController::syncBarWithPage(ViewController *page, bool animated)
{
    ViewController *visible = visibleScreenOf(page);
    const bool hides = visible && visible->hidesBottomBarWhenPushed();
    // The bar is shown or hidden only when it disagrees with the visible screen's
    // hidesBottomBarWhenPushed, so repeated calls do nothing.
    if (m_tabBar->isHidden() && !hides)
        showTabBarAnimated(animated);
    else if (!m_tabBar->isHidden() && hides)
        hideTabBarAnimated(animated);
}

void QVTabBarController::tabBar(QVTabBarView *, int index)
{
    const QList<ViewController *> pages = viewControllers();
    if (index < 0 || index >= pages.size()) {
        qCWarning(lcTabBar) << "ignored tap on tab" << index << "of" << pages.size();
        return;
    }
    ViewController *page = pages.at(index);
    // Tapping the current tab pops a navigation page to its root; for other pages the tap does
    // nothing.
    if (page == m_selectedViewController) {
        if (auto *navigation = qobject_cast<NavigationController *>(page))
            navigation->popToRootViewControllerAnimated(true);
        return;
    }
    setTitle(page->title());
    setSelectedViewController(page);
    // The delegate hears only of a change of page, not of a repeated tap.
    if (m_delegate)
        m_delegate->tabBarController(this, page);
}

void QVTabBarController::pageScrollEnded()
{
    const int width = mainScreenBounds().width();
    if (width <= 0 || !m_scrollView)
        return;
    // The page index comes from the offset: 640 on a 320-wide screen is page 2, and a fractional
    // result is truncated.
    const int index = static_cast<int>(m_scrollView->contentOffset().x() / width);
    const QList<QVTabBarItem *> items = m_tabBar->tabs();
    if (index < 0 || index == m_selectedIndex || index >= items.size())
        return;
    m_tabBar->setSelectedTab(items.at(index));
    // Goes through the tap handler, so the title, selection and delegate behave as they do for a
    // tap.
    tabBar(m_tabBar, index);
    m_selectedIndex = index;
    syncBarWithPage(viewControllers().value(index), false);
}

void QVTabBarController::navigationWillShow(NavigationController *navigationController, ViewController *viewController,
                                            bool animated)
{
    const QList<ViewController *> stack = navigationController->viewControllers();
    if (m_prevViewControllers.isEmpty()) {
        // Nothing seen yet (no tab was selected): the stack before this show is the one without
        // the screen being pushed. Taking the stack as it is now would compare the pushed screen
        // with itself, and the first push of a screen that hides the bar would leave it on show.
        for (ViewController *screen : stack)
            m_prevViewControllers.append(screen);
        // The pushed screen is dropped only when it is already on top of a stack of more than one
        // screen.
        if (stack.size() > 1 && stack.last() == viewController)
            m_prevViewControllers.removeLast();
    }
    const qsizetype previousCount = m_prevViewControllers.size();
    const qsizetype newCount = stack.size();
    const QPointer<ViewController> previousTop =
        m_prevViewControllers.isEmpty() ? nullptr : m_prevViewControllers.last();
    // previousTop is a QPointer, so a screen that was popped and deleted counts as not hiding the
    // bar.
    const bool previousHides = previousTop && previousTop->hidesBottomBarWhenPushed();
    const bool newHides = viewController && viewController->hidesBottomBarWhenPushed();
    m_prevViewControllers.clear();
    for (ViewController *screen : stack)
        m_prevViewControllers.append(screen);

    if (m_scrollView)
        m_scrollView->setScrollEnabled(newCount == 1);

    // Equal counts (a replaced top) count as a push: on a push the bar leaves to the left and
    // comes back from the right, on a pop the reverse.
    const bool push = previousCount <= newCount;
    if (!previousHides && newHides)
        hideTabBar(push, animated);
    else if (previousHides && !newHides)
        showTabBar(push, animated);
}

void QVTabBarController::slideBar(int fromX, int toX, bool animated, std::function<void()> done)
{
    // Stopping a running slide does not emit finished, so its done callback never runs; the
    // animation deletes itself, having been started with DeleteWhenStopped.
    if (m_barAnimation)
        m_barAnimation->stop();
    // The bar is set to fromX on both paths, so an unanimated move still lands on toX and runs
    // done at once.
    m_tabBar->move(fromX, m_tabBar->y());
    if (!animated) {
        m_tabBar->move(toX, m_tabBar->y());
        done();
        return;
    }
    auto *animation = new QPropertyAnimation(m_tabBar, "pos", this);
    animation->setDuration(kBarSlideMs);
    animation->setStartValue(QPoint(fromX, m_tabBar->y()));
    animation->setEndValue(QPoint(toX, m_tabBar->y()));
    connect(animation, &QPropertyAnimation::finished, this, std::move(done));
    m_barAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVTabBarController::hideTabBar(bool toLeft, bool animated)
{
    // The content view is marked as hiding the bar at once; the bar itself is hidden and put back
    // at x 0 only when the slide ends, so a later show starts from a known place.
    m_tabBarView->setIsTabBarHidding(true);
    const int width = m_tabBarView->width();
    slideBar(m_tabBar->x(), toLeft ? -width : width, animated, [this] {
        m_tabBar->hide();
        m_tabBar->move(0, m_tabBar->y());
    });
}

void QVTabBarController::showTabBar(bool fromRight, bool animated)
{
    // The bar is made visible before it slides in, and the content gives room back only once the
    // slide has ended.
    m_tabBar->show();
    const int width = m_tabBarView->width();
    slideBar(fromRight ? width : -width, 0, animated, [this] {
        m_tabBarView->setIsTabBarHidding(false);
        m_tabBarView->layoutSubviews();
    });
}

QList<ViewController *> QVTabBarController::childViewControllersForAppearance() const
{
    // Every live page, not only the selected one, is reported as a child for appearance.
    return viewControllers();
}
