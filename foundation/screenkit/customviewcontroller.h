#pragma once

#include "foundation/screenkit/viewcontroller.h"
#include "platform/dispatch.h"

#include <functional>

class AppDelegate;
class UserInfo;

// The base of the application's screens: portrait, full screen, no swipe-back (the navigation
// controller has none), the status bar shown whenever a screen comes into view, and the small
// conveniences every screen uses.
//
// The member-state shortcuts (userInfo, userID, phoneNum, money) read UserInfo, which lives in the
// account library above this one; they are defined there (app/account) and so can be called from
// any screen of the account, task, earnings and "me" libraries, which all link it. appDelegate is
// defined likewise next to AppDelegate in the application library.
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

    // The queue screens start their requests on, and the main queue.
    static DispatchQueue getGlobalQueue() { return DispatchQueue::globalQueue(); }
    static DispatchQueue getMainQueue() { return DispatchQueue::mainQueue(); }

    AppDelegate *appDelegate() const;
    UserInfo *userInfo() const;
    QString userID() const;
    QString phoneNum() const;
    double money() const;

    // The completion hand-over: the presenting screen hands the child a callback, which the child
    // calls when its job is done. A missing callback keeps the one stored before.
    void handleAUsuaBlock(UsuaBlock block);
    UsuaBlock usuaBlock() const { return m_usuaBlock; }
    void setUsuaBlock(UsuaBlock block) { m_usuaBlock = std::move(block); }

private:
    UsuaBlock m_usuaBlock;
};
