#pragma once

// A shown web view whose owner records what it is told, against the stub service.

#include "foundation/screenkit/web/webview.h"
#include "foundation/service/serviceuseragent.h"
#include "support/servicetesting.h"
#include "support/webtesting.h"

#include <gtest/gtest.h>

#include <memory>

class WebViewTest : public StubServiceTest
{
protected:
    void SetUp() override
    {
        StubServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        setServiceUserAgent(QString());
        makeView();
    }
    // A new, shown view in place of the one before.
    void makeView()
    {
        view.reset();
        view = std::make_unique<WebView>();
        view->resize(375, 601);
        view->setDelegate(&owner);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        setServiceUserAgent(QString());
        StubServiceTest::TearDown();
    }

    QUrl base() const { return stub().baseUrl(); }

    // Loads a page and waits until it is shown.
    void open(const QString &address)
    {
        const int before = owner.finished;
        view->loadRequest(address);
        ASSERT_TRUE(webtest::waitFor([&] { return owner.finished > before; }, webtest::kPageWaitMs))
            << address.toStdString();
        ASSERT_TRUE(webtest::waitForDocument(view.get()));
    }

    RecordingWebDelegate owner;
    std::unique_ptr<WebView> view;
};
