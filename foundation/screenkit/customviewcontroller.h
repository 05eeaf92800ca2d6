#pragma once

#include "foundation/screenkit/viewcontroller.h"
#include "platform/dispatch.h"

#include <functional>

// The base of the application's screens: portrait, full screen, no swipe-back (the navigation
// controller has none), the status bar shown whenever a screen comes into view, and the small
// conveniences every screen uses. The member's shortcuts (userID, phoneNum, money) are free
// functions of the account library (its membershortcuts.h), which sits above this kit.
class CustomViewController : public ViewController
{
    Q_OBJECT

public:
    using UsuaBlock = std::function<void()>;

    explicit CustomViewController(QWidget *parent = nullptr);
    ~CustomViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Dismisses the status overlay, then pops the top screen, animated, while this screen (or the
    // screen that holds it) is still in a navigation stack above its root.
    void backToPreView();

    // The global queue (the thread pool) and the main queue, as values for code that hands a
    // queue around. Screens start their requests through the network engine, not on these.
    static DispatchQueue getGlobalQueue() { return DispatchQueue::globalQueue(); }
    static DispatchQueue getMainQueue() { return DispatchQueue::mainQueue(); }

    // The completion hand-over: the presenting screen hands the child a callback, which the child
    // calls when its job is done. A missing callback keeps the one stored before.
    void handleAUsuaBlock(UsuaBlock block);
    UsuaBlock usuaBlock() const { return m_usuaBlock; }
    void setUsuaBlock(UsuaBlock block) { m_usuaBlock = std::move(block); }

private:
    UsuaBlock m_usuaBlock;
};
