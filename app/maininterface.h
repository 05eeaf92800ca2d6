#pragma once

#include <QStringList>

class QVTabBarController;
class QVTabBarControllerDelegate;

// The main interface: four tabs, each a navigation controller with a hidden bar over the tab's
// first screen (home, task progress, earnings details, the user page), in the application's
// tab bar controller. Built in this one place.
namespace MainInterface {

// The tab titles in order ("收支明细 " ends in a blank) and their icons.
QStringList tabTitles();
QStringList tabImages();

QVTabBarController *build(QVTabBarControllerDelegate *delegate);

} // namespace MainInterface
