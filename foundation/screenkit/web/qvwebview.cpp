/*
 * Builds a web screen in viewDidLoad: a navigation bar, a web view filling the space down to a
 * bottom tool bar, and that tool bar. The web view reports back through the delegate methods. Load
 * start and end toggle the waiting view and refresh the history buttons, and shouldStartLoad
 * diverts App Store addresses to the system launcher. The left bar button either calls the result
 * block or leaves the screen.
 */
#include "foundation/screenkit/web/qvwebview.h"

#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/waitingview.h"
#include "foundation/screenkit/web/webviewtoolbar.h"
#include "foundation/service/failuretexts.h"
#include "foundation/util/operatorcenter.h"
#include "platform/dispatch.h"
#include "platform/launcher.h"

namespace {

// The App Store's web pages: opened by the system, not shown here.
const QString kAppStoreHost = QStringLiteral("itunes.apple.com");
const QString kAppStoreMarker = QStringLiteral("mt=8");

} // namespace

QVWebView::QVWebView(QWidget *parent) : CustomViewController(parent) {}

// Qt deletes the child web view only later, in the QWidget destructor, so the web view must first
// stop calling back into this half-destroyed screen.
QVWebView::~QVWebView()
{
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

void QVWebView::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    const QRect screen = mainScreenBounds();

    addTopStrip(this)->show();

    auto *bar = new QVNavigationBar(QRectF(), m_webTitle, bundleImage(QStringLiteral("navigationBarMore@2x")),
                                    QString(), QPixmap(), QString(), this);
    QPointer<QVWebView> self(this);
    // Index 0 is the left button, and a set result block replaces going back. Leaving is queued
    // and rechecked, since the screen may close before the call runs.
    bar->handleOperationBlock([self](QVNavigationBar *, unsigned index) {
        if (!self || index != 0)
            return;
        if (self->m_resultBlock) {
            self->m_resultBlock(1, 0);
            return;
        }
        dispatchMain([self] {
            if (self)
                self->backToPreView();
        });
    });
    bar->show();
    m_navigationBar = bar;

    // QRect::bottom is inclusive: a bar at y 20 that is 44 high ends at row 63, so the web view
    // starts at 64.
    const int top = bar->geometry().bottom() + 1;
    auto *web = new WebView(this);
    // The web view ends where the tool bar starts. With a screen height of 800, a tool bar height
    // of 50 and a top of 64, it is 686 high and covers rows 64 to 749.
    web->setGeometry(0, top, screen.width(), screen.height() - WebViewToolBar::kHeight - top);
    web->setDelegate(this);
    web->show();
    m_webView = web;

    // Built after m_webView is set, because the tool bar follows that view and the first load goes
    // through it.
    initializedWebViewToolBar();
}

void QVWebView::initializedWebViewToolBar()
{
    const QRect screen = mainScreenBounds();
    auto *toolBar = new WebViewToolBar(screen.height() - WebViewToolBar::kHeight, screen.width(), this);
    m_goBack = toolBar->backButton();
    m_goForward = toolBar->forwardButton();
    m_refresh = toolBar->reloadButton();
    m_toolBar = toolBar;
    toolBar->followWebView(m_webView);
    toolBar->show();

    if (OperatorCenter::shareInstance()->isCurrentURLAvaliable(m_webRequestURL))
        m_webView->loadRequest(m_webRequestURL);
    else
        m_webView->loadHTMLString(m_webRequestURL);
}

bool QVWebView::shouldStartLoad(WebView *, const QString &rawText, WebView::NavigationType, bool)
{
    // These are substring tests, and either one is enough: a query holding "mt=8" on any host also
    // counts.
    if (!rawText.contains(kAppStoreHost) && !rawText.contains(kAppStoreMarker))
        return true;
    StatusOverlay::showSuccessWithStatus(QStringLiteral("App Store跳转中"), 1.0);
    dispatchAfter(1.0, this, [this] { openAppStore(); });
    // False keeps the web view from loading the page itself, so only the launcher opens it.
    return false;
}

void QVWebView::openAppStore()
{
    Launcher::shared().openURL(QUrl(m_webRequestURL));
}

void QVWebView::webViewDidStartLoad(WebView *webView)
{
    addWaitingView(webView);
}

void QVWebView::webViewDidFinishLoad(WebView *webView)
{
    removeWaitingView(webView);
    updateWebViewGoForwardOrBackButtonState();
}

void QVWebView::didFailLoadWithError(WebView *webView, const WebViewError &)
{
    // On any failure, whatever its kind, the same poor-network notice shows for one second.
    removeWaitingView(webView);
    StatusOverlay::showErrorWithStatus(FailureTexts::PoorNetwork, 1.0);
    updateWebViewGoForwardOrBackButtonState();
}

void QVWebView::updateWebViewGoForwardOrBackButtonState()
{
    if (m_toolBar)
        m_toolBar->updateHistoryButtons();
}
