/*
 * Builds the four-tab main interface. tabTitles() and tabImages() are parallel lists read by
 * index. build() wraps each tab's first screen from tabRoot() in a NavigationController, gives the
 * tab bar one item per title, and then attaches the delegate, the items and the pages.
 */
#include "app/maininterface.h"

#include "earnings/mydetailsviewcontroller.h"
#include "me/userinfoviewcontroller.h"

#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/tabbar/qvtabbarcontroller.h"
#include "tasks/homepageviewcontroller.h"
#include "tasks/twkmanagecentreviewcontroller.h"

namespace MainInterface {

QStringList tabTitles()
{
    return {QStringLiteral("主页"), QStringLiteral("任务进展"), QStringLiteral("收支明细 "), QStringLiteral("我")};
}

QStringList tabImages()
{
    return {QStringLiteral("home"), QStringLiteral("task@2x"), QStringLiteral("Payment@2x"), QStringLiteral("infor")};
}

namespace {

// Index 3, and any index past it, gives the user page.
ViewController *tabRoot(int index)
{
    switch (index) {
    case 0:
        return new HomePageViewController;
    case 1:
        return new TWKManageCentreViewController;
    case 2:
        return new MyDetailsViewController;
    default:
        return new UserInfoViewController;
    }
}

} // namespace

QVTabBarController *build(QVTabBarControllerDelegate *delegate)
{
    const QStringList titles = tabTitles();
    const QStringList images = tabImages();
    QList<ViewController *> pages;
    QList<QVariantMap> items;
    // The number of titles sets the number of tabs, so tabImages() needs at least as many entries.
    // The same image name is used for the normal and the selected state.
    for (int i = 0; i < titles.size(); ++i) {
        pages.append(new NavigationController(tabRoot(i)));
        items.append({{kTabItemInfoTitleKey, titles.at(i)},
                      {kTabItemInfoNormalImageKey, images.at(i)},
                      {kTabItemInfoSelectImageKey, images.at(i)}});
    }
    auto *controller = new QVTabBarController(50);
    controller->setBackgroundImageName(QStringLiteral("rz_tabbar_bg"));
    controller->setIconGlossyIsHidden(true);
    controller->setDelegate(delegate);
    controller->setTabItemsInfo(items);
    controller->setViewControllers(pages);
    return controller;
}

} // namespace MainInterface
