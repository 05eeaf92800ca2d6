#include "support/appshellfixture.h"

#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "platform/launcher.h"
#include "support/modaltesting.h"
#include "support/testenvironment.h"

#include <QTest>

namespace {

// A page's "openqq://" link reaches the application delegate's chat with customer service.
TEST_F(AppShellTest, APageQQLinkOpensTheCustomerServiceChat)
{
    launch();
    Launcher::shared().setSchemeHandled("mqq", true);
    TWKCustemWebViewController page(QStringLiteral("联系客服"), 1, QString(), true, false);

    EXPECT_FALSE(
        page.shouldStartLoad(nullptr, QStringLiteral("openqq://800012345"), WebView::NavigationTypeLinkClicked, true));

    ASSERT_EQ(Launcher::shared().openedUrls().size(), 1);
    EXPECT_TRUE(Launcher::shared().openedUrls().first().toString().contains("uin=800012345"));

    // Once the delegate is gone the link does nothing.
    delegate.reset();
    QTest::qWait(20);
    EXPECT_FALSE(
        page.shouldStartLoad(nullptr, QStringLiteral("openqq://800012345"), WebView::NavigationTypeLinkClicked, true));
    EXPECT_EQ(Launcher::shared().openedUrls().size(), 1);
}

} // namespace
