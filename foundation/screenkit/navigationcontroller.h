#pragma once

#include "foundation/screenkit/viewcontroller.h"

// A stack of screens with the bar always hidden and swipe-back off.
class NavigationController : public ViewController
{
    Q_OBJECT

public:
    explicit NavigationController(QWidget *parent = nullptr) : ViewController(parent) {}
};
