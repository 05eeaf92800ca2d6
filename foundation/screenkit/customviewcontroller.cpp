#include "foundation/screenkit/customviewcontroller.h"

#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/statusoverlay.h"
#include "platform/statusbar.h"

CustomViewController::CustomViewController(QWidget *parent) : ViewController(parent) {}

CustomViewController::~CustomViewController() = default;

void CustomViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Full screen under no bars, no automatic insets and no swipe-back: the window, the
    // navigation controller and the scroll surfaces of this kit have none of them to turn off.
}

void CustomViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The launch sequence hides the status bar; every screen that comes into view shows it.
    StatusBar &bar = StatusBar::shared();
    if (bar.isHidden()) {
        bar.setStyle(StatusBar::Style::Default, false);
        bar.setHidden(false, StatusBar::Animation::Slide);
    }
}

void CustomViewController::backToPreView()
{
    StatusOverlay::dismiss();
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    const QList<ViewController *> stack = navigation->viewControllers();
    if (stack.size() < 2)
        return;
    // A reply or a delayed step may arrive after the screen has left: it must not pop another.
    for (ViewController *screen = this; screen; screen = screen->parentViewController()) {
        if (stack.contains(screen)) {
            navigation->popViewControllerAnimated(true);
            return;
        }
    }
}

void CustomViewController::handleAUsuaBlock(UsuaBlock block)
{
    if (block)
        m_usuaBlock = std::move(block);
}
