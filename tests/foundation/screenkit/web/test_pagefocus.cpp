#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/operatorcenter.h"
#include "support/screenfixture.h"
#include "support/webtesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

using namespace webtest;

// Stands in for the task list: the stub's list page, whose command links push screens as the
// task screens do.
class ListScreen final : public TWKCustemWebViewController
{
public:
    using LinkHandler = std::function<void(const QString &rawText)>;

    ListScreen(const QString &url, LinkHandler onCommand)
        : TWKCustemWebViewController(QStringLiteral("账号任务"), 1, url, true, false), m_onCommand(std::move(onCommand))
    {}

    bool shouldStartLoad(WebView *webView, const QString &rawText, WebView::NavigationType type,
                         bool isMainFrame) override
    {
        if (rawText.startsWith(QLatin1String("objc://")) || rawText.startsWith(QLatin1String("openweb://"))) {
            m_onCommand(rawText);
            return false;
        }
        return TWKCustemWebViewController::shouldStartLoad(webView, rawText, type, isMainFrame);
    }

private:
    LinkHandler m_onCommand;
};

// Counts, in the page, the Return releases that reach it and the clicks on its links (a Return
// on a focused link clicks it).
const QString kCountKeys = QStringLiteral(
    "window.__twkKeys = {returns: 0, clicks: 0};"
    "addEventListener('keyup', function (e) { if (e.key === 'Enter') ++window.__twkKeys.returns; }, true);"
    "addEventListener('click', function () { ++window.__twkKeys.clicks; }, true);"
    "true");

class PageFocusTest : public ScreenFixtureTest
{
protected:
    // Only the active window gives its widgets the keyboard.
    PageFocusTest() : ScreenFixtureTest({.activeWindow = true}) {}

    // A signed service page, as the task screens open them.
    static QString page(const QString &path, QVariantMap parameters)
    {
        parameters.insert(QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid());
        return OperatorCenter::shareInstance()->getUrlWithBaseUrl(stub().baseUrl().toString() + path, parameters);
    }
    int stackSize() const { return int(navigation->viewControllers().size()); }
    int taskPageRequests() { return int(stub().requests(QStringLiteral("task/init_task_detail")).size()); }

    // Waits until the row is drawn (white on the page's grey) and taps it, right of its text.
    void tapRow(WebView *view, const QString &id)
    {
        const QVariantList box = evaluate(view, QStringLiteral("(function () {"
                                                               "  var r = document.getElementById('%1')"
                                                               "              .getBoundingClientRect();"
                                                               "  return [r.right - 20, r.top + r.height / 2];"
                                                               "})()")
                                                    .arg(id))
                                     .toList();
        ASSERT_EQ(box.size(), 2) << id.toStdString();
        const QPoint point(box.at(0).toInt(), box.at(1).toInt());
        ASSERT_TRUE(waitFor(
            [&] {
                const QImage image = view->engineView()->grab().toImage();
                return image.pixelColor(point * image.devicePixelRatio()) == QColor(Qt::white);
            },
            kPageWaitMs))
            << "row " << id.toStdString() << " never drawn";
        tap(view, point);
    }
};

// After a screen pushed from the page is gone, Return goes nowhere: neither as the keyboard
// delivers it nor given straight to the page does it follow the link the member tapped or the
// page's first link. Tab still leads into the page.
TEST_F(PageFocusTest, ReturnTakesNothingAfterGoingBack)
{
    enum class Pushed { NativeScreen, WebPage };
    struct Case
    {
        const char *name;
        QString row;     // the row tapped on the list page
        Pushed pushed;   // what the row's link pushes
        QString address; // the web page's
        QString title;   // the page's title once it is shown
    };
    const Case cases[] = {
        {"a native screen pushed by 图文教程", QStringLiteral("openweb"), Pushed::NativeScreen, {}, {}},
        {"the tutorial page pushed by 图文教程", QStringLiteral("openweb"), Pushed::WebPage,
         stub().baseUrl().toString() + QStringLiteral("web/page?title=tutorial"), QStringLiteral("tutorial")},
        {"the task page pushed by taking the task", QStringLiteral("take"), Pushed::WebPage,
         page(QStringLiteral("task/init_task_detail"), {{QStringLiteral("orderid"), QStringLiteral("9001")}}),
         QStringLiteral("订单 9001")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<CustomViewController> pushed;
        auto *list = new ListScreen(
            page(QStringLiteral("task/query_task_list"), {{QStringLiteral("taobao_account_id"), QStringLiteral("55")}}),
            [&](const QString &) {
                if (c.pushed == Pushed::WebPage)
                    pushed = new TWKCustemWebViewController(QStringLiteral("详情"), 1, c.address, true, false);
                else
                    pushed = new CustomViewController;
                navigation->pushViewController(pushed, false);
            });
        navigation->pushViewController(list, false);
        ASSERT_TRUE(waitFor([&] { return list->mainWeb() && list->mainWeb()->title() == QStringLiteral("账号任务"); },
                            kPageWaitMs));
        ASSERT_TRUE(waitForDocument(list->mainWeb()));
        ASSERT_NO_FATAL_FAILURE(tapRow(list->mainWeb(), c.row));
        ASSERT_TRUE(waitFor([&] { return pushed && stackSize() == 3 && !navigation->isTransitioning(); }, kPageWaitMs));
        if (c.pushed == Pushed::WebPage) {
            auto *webPage = static_cast<TWKCustemWebViewController *>(pushed.data());
            ASSERT_TRUE(waitFor([&] { return webPage->mainWeb()->title() == c.title; }, kPageWaitMs));
            StateButton *back = webPage->navigationBar()->leftButton();
            QTest::mouseClick(back, Qt::LeftButton, Qt::NoModifier, back->rect().center());
        } else {
            pushed->backToPreView();
        }
        ASSERT_TRUE(waitFor([&] { return stackSize() == 2 && !navigation->isTransitioning(); }));
        const int taskPagesBefore = taskPageRequests();

        WebView *view = list->mainWeb();
        ASSERT_TRUE(evaluate(view, kCountKeys).toBool());
        // Where the member's Return goes, then one given to the page's own input widget, which
        // the page sees in any case: once it has, the first has been seen too if it got there.
        QWidget *keyboard = QApplication::focusWidget();
        QTest::keyClick(keyboard ? keyboard : window.get(), Qt::Key_Return);
        QTest::keyClick(view->engineView()->focusProxy(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return evaluate(view, QStringLiteral("window.__twkKeys.returns")).toInt() >= 1; },
                            kPageWaitMs));

        EXPECT_EQ(evaluate(view, QStringLiteral("window.__twkKeys.clicks")).toInt(), 0) << "Return clicked a link";
        EXPECT_EQ(evaluate(view, QStringLiteral("window.__twkKeys.returns")).toInt(), 1) << "the page had the keyboard";
        EXPECT_TRUE(evaluate(view, QStringLiteral("document.activeElement === document.body")).toBool());
        EXPECT_EQ(stackSize(), 2);
        EXPECT_EQ(taskPageRequests(), taskPagesBefore);

        // Tab still takes the member into the page, to its first link.
        keyboard = QApplication::focusWidget();
        QTest::keyClick(keyboard ? keyboard : window.get(), Qt::Key_Tab);
        EXPECT_TRUE(waitFor(
            [&] {
                return evaluate(view, QStringLiteral("document.activeElement.id")).toString() == QLatin1String("take");
            },
            kPageWaitMs));

        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(waitFor([&] { return stackSize() == 1 && !navigation->isTransitioning(); }));
    }
}

} // namespace
