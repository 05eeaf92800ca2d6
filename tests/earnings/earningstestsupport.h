#pragma once

#include "account/accountshell.h"
#include "account/memberrecords.h"
#include "foundation/screenkit/tabbar/qvtabbarcontroller.h"
#include "support/screenfixture.h"

#include <QPointer>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>

class FormTextField;
class TableView;

// Passes the status overlay on as the application delegate does and records a forced logout.
class EarningsShell final : public AccountShell
{
public:
    EarningsShell() { AccountShell::setCurrent(this); }
    ~EarningsShell() override { AccountShell::setCurrent(nullptr); }

    void showAnOtherLoginView() override { calls.append(QStringLiteral("showAnOtherLoginView")); }
    void setMessageBadge(int) override {}
    void showErrorWithStatus(const QString &text) override;
    void dismissStatusOverlay() override;
    // Recorded, and passed on to the tab bar a test gives.
    void selectTab(int index) override;

    QStringList calls;
    QPointer<QVTabBarController> tabs;
};

// A card record with the given fields, as the member state holds one.
bankCardModel cardRecord(std::initializer_list<std::pair<const char *, const char *>> fields);

// The stub's member logged in (no card record unless a test gives one), in a phone window whose
// root is a navigation stack over a plain first screen, active so fields take the keyboard.
class EarningsScreenTest : public ScreenFixtureTest
{
protected:
    EarningsScreenTest() : ScreenFixtureTest({.activeWindow = true}) {}
    void SetUp() override;
    void TearDown() override;

    // Pushes the screen without animation and waits until it is on top.
    void push(CustomViewController *screen);
    template<class T>
    T *topAs() const
    {
        return qobject_cast<T *>(top());
    }
    // Waits until the stack has come to rest with a screen of class T on top.
    template<class T>
    T *waitForTop(int timeoutMs = 15000)
    {
        waitUntil([&] { return !navigation->isTransitioning() && topAs<T>(); }, timeoutMs);
        return topAs<T>();
    }
    // Waits until the stack has come back to its first screen, and answers the top screen.
    ViewController *waitForRoot(int timeoutMs = 15000);

    // A real tap in the middle of the widget.
    static void tap(QWidget *widget);
    // Waits until the table has the row, then taps it.
    static bool tapRow(TableView *table, int row);
    // The texts of the table's rows, in order.
    static QStringList rowTexts(TableView *table);
    // Text as an input method commits it (how Chinese arrives), after a tap that gives the field
    // the keyboard.
    static void commitText(FormTextField *field, const QString &text);
    // Typed as a user types it: key by key, Chinese through the input method.
    static void typeKeys(FormTextField *field, const QString &text);

    std::unique_ptr<EarningsShell> shell;
};
