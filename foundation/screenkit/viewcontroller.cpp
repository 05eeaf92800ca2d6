#include "foundation/screenkit/viewcontroller.h"

#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"

ViewController::ViewController(QWidget *parent) : QWidget(parent)
{
    // Screens fill the main screen; geometry comes from the screen's bounds, not the container.
    setGeometry(mainScreenBounds());
    setAutoFillBackground(true);
}

ViewController::~ViewController() = default;

void ViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    m_viewLoaded = true;
    viewDidLoad();
}

NavigationController *ViewController::navigationController() const
{
    return qobject_cast<NavigationController *>(m_navigationController.data());
}

void ViewController::setNavigationController(NavigationController *controller)
{
    m_navigationController = controller;
}
