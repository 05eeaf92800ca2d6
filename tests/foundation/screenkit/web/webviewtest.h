#pragma once

// A shown web view whose owner records what it is told, against the stub service.

#include "foundation/screenkit/web/webview.h"
#include "foundation/service/serviceuseragent.h"
#include "support/servicetesting.h"
#include "support/webtesting.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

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

    // Loads a page and waits until it is shown. A load that fails, or that the view stops
    // following without an end (no load in flight for two seconds, neither finished nor failed:
    // a redirect the view follows afresh leaves a moment between two loads), fails the test at
    // once, with what the stub saw of it.
    void open(const QString &address)
    {
        const int finished = owner.finished;
        const int started = owner.started;
        const qsizetype failed = owner.failures.size();
        const qint64 asked = StubServer::nowUs();
        bool endedSilently = false;
        QElapsedTimer silent;
        view->loadRequest(address);
        const bool ended = webtest::waitFor(
            [&] {
                if (owner.finished > finished || owner.failures.size() > failed)
                    return true;
                // The view counts a load as in flight from the engine's start to its end.
                if (owner.started == started || view->isLoading()) {
                    silent.invalidate();
                    return false;
                }
                if (!silent.isValid())
                    silent.start();
                endedSilently = silent.elapsed() > 2000;
                return endedSilently;
            },
            webtest::kPageWaitMs);
        ASSERT_TRUE(ended) << address.toStdString() << ": the load never ended\n" << stub().saw(asked);
        ASSERT_FALSE(endedSilently) << address.toStdString() << ": the view stopped following the load\n"
                                    << stub().saw(asked);
        ASSERT_EQ(owner.failures.size(), failed)
            << address.toStdString() << ": " << owner.failures.last().description.toStdString() << " ("
            << owner.failures.last().code << ")\n"
            << stub().saw(asked);
        ASSERT_TRUE(webtest::waitForDocument(view.get())) << address.toStdString();
    }

    RecordingWebDelegate owner;
    std::unique_ptr<WebView> view;
};
