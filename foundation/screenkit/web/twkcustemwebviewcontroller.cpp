#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"

#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/logging.h"
#include "foundation/screenkit/web/webviewtoolbar.h"
#include "foundation/util/commandlink.h"
#include "platform/config.h"
#include "platform/dispatch.h"
#include "platform/launcher.h"

#include <utility>

namespace {

const QString kOpenQQ = QStringLiteral("openqq://");
const QString kShowError = QStringLiteral("showerror://");

// Built on first use and shared by every controller. setChatWithCustomerService replaces it, and
// an empty function means no handler is set.
TWKCustemWebViewController::CustomerServiceChat &customerServiceChat()
{
    static TWKCustemWebViewController::CustomerServiceChat chat;
    return chat;
}

} // namespace

TWKCustemWebViewController::TWKCustemWebViewController(const QString &title, int leftButtonType, const QString &url,
                                                       bool scrollEnabled, bool needToolBar, QWidget *parent)
    : TWKCustemWebViewController(title, leftButtonType, url, scrollEnabled, needToolBar,
                                 WebView::UseProtocolCachePolicy, parent)
{}

TWKCustemWebViewController::TWKCustemWebViewController(const QString &title, int leftButtonType, const QString &url,
                                                       bool scrollEnabled, bool needToolBar, quint64 cachePolicy,
                                                       QWidget *parent)
    : CustomViewController(parent), m_navTitle(title), m_urlStr(url), m_scrollEnabled(scrollEnabled),
      m_needToolBar(needToolBar), m_cachePolicy(cachePolicy), m_leftButtonType(leftButtonType)
{}

// The web view is a child deleted after this destructor, so it stops calling back first. An engine
// overlay still up because no load ended is taken down here.
TWKCustemWebViewController::~TWKCustemWebViewController()
{
    if (m_mainWeb)
        m_mainWeb->setDelegate(nullptr);
    if (m_engineOverlay)
        StatusOverlay::dismiss();
}

void TWKCustemWebViewController::setChatWithCustomerService(CustomerServiceChat chat)
{
    customerServiceChat() = std::move(chat);
}

QString TWKCustemWebViewController::qqGroupChatMarker()
{
    return QStringLiteral("http://") + Config::instance().value(QLatin1String(Config::QQGroupChatHost))
           + QLatin1Char('/');
}

void TWKCustemWebViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    m_locationErrer = false;
    // The bar comes first, because initmyWeb places the web view under navigationBar's bottom
    // edge.
    initializedNavigationBar();
    initmyWeb();
    if (!m_stateStr.isEmpty())
        AlertView::showAlert(QString(), m_stateStr, QStringLiteral("确定"));
}

void TWKCustemWebViewController::initializedNavigationBar()
{
    addTopStrip(this)->show();

    const QPixmap left = bundleImage(m_leftButtonType == 1 ? QStringLiteral("navigationBack@2x")
                                                           : QStringLiteral("navigationBarMore@2x"));
    auto *bar = new QVNavigationBar(QRectF(), m_navTitle, left, QString(), QPixmap(), QString(), this);
    QPointer<TWKCustemWebViewController> self(this);
    bar->handleOperationBlock([self](QVNavigationBar *, unsigned index) {
        if (index != 0)
            return;
        // Queued and checked again, since a tap may close the screen before the call runs.
        dispatchMain([self] {
            if (self)
                self->leftButtonTapped();
        });
    });
    bar->show();
    m_navigationBar = bar;
}

void TWKCustemWebViewController::initmyWeb()
{
    const QRect screen = mainScreenBounds();
    // This is zero when a subclass made no bar, which puts the web view at y 2.
    const int barBottom = m_navigationBar ? m_navigationBar->geometry().bottom() + 1 : 0;
    // The first web view of the run loads the engine, and its first page takes longer.
    m_engineOverlay = !webEngineLoaded();
    auto *web = new WebView(this);
    // As on the phone, the web view's last 2 points lie below the screen.
    web->setGeometry(0, barBottom + 2, screen.width(), screen.height() - barBottom);
    web->setPageBackgroundColor(Palette::PageBackground);
    web->setScrollEnabled(m_scrollEnabled);
    web->setDelegate(this);
    web->show();
    m_mainWeb = web;
    if (m_engineOverlay) {
        StatusOverlay::show();
        connect(web, &WebView::loadEnded, this, [this] {
            // std::exchange makes the first ended load, success or failure, the only one that
            // dismisses. The connection stays, but later loads find the flag already false.
            if (std::exchange(m_engineOverlay, false))
                StatusOverlay::dismiss();
        });
    }
    // loadRequest asks shouldStartLoad too, so a starting address that is a command link is
    // handled rather than loaded.
    web->loadRequest(m_urlStr, m_cachePolicy);
}

void TWKCustemWebViewController::initializedWebViewToolBar()
{
    if (!m_mainWeb)
        return;
    // Placed one row below the web view's inclusive bottom edge.
    auto *toolBar = new WebViewToolBar(m_mainWeb->geometry().bottom() + 1, mainScreenBounds().width(), this);
    m_goBack = toolBar->backButton();
    m_goForward = toolBar->forwardButton();
    m_refresh = toolBar->reloadButton();
    m_toolBar = toolBar;
    toolBar->followWebView(m_mainWeb);
    toolBar->show();
}

void TWKCustemWebViewController::leftButtonTapped()
{
    if (m_mainWeb && m_mainWeb->canGoBack()) {
        m_mainWeb->goBack();
        return;
    }
    if (m_isPresent) {
        dismissViewControllerAnimated(true);
        return;
    }
    backToPreView();
}

bool TWKCustemWebViewController::shouldStartLoad(WebView *, const QString &rawText, WebView::NavigationType, bool)
{
    if (rawText.contains(kOpenQQ)) {
        m_locationErrer = true;
        const QString number = rawText.mid(kOpenQQ.size());
        if (customerServiceChat())
            customerServiceChat()(number);
        else
            qCWarning(lcWeb) << "a QQ chat was asked for, but nothing handles it";
        return false;
    }
    if (rawText.contains(kShowError)) {
        m_locationErrer = true;
        QPointer<TWKCustemWebViewController> self(this);
        AlertView::showAlert(QString(), percentDecoded(rawText.mid(kShowError.size())), QStringLiteral("确定"), {},
                             [self](int) {
                                 if (!self)
                                     return;
                                 self->m_locationErrer = false;
                                 self->backToPreView();
                             });
        return false;
    }
    // The marker may appear anywhere in the text, so the host check below decides what happens.
    if (rawText.contains(qqGroupChatMarker())) {
        const QUrl url(rawText);
        const QString scheme = url.scheme().toLower();
        const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        // Only the group page itself leaves the app: an address elsewhere that merely carries
        // the group page's address in its query or path loads here like any other page.
        if (web && url.host().compare(QUrl(qqGroupChatMarker()).host(), Qt::CaseInsensitive) != 0)
            return true;
        m_locationErrer = true;
        if (web)
            Launcher::shared().openURL(url);
        else
            qCWarning(lcWeb) << "refused to open a" << scheme << "address that names the QQ group page";
        return false;
    }
    return true;
}

void TWKCustemWebViewController::webViewDidFinishLoad(WebView *)
{
    updateWebViewGoForwardOrBackButtonState();
}

void TWKCustemWebViewController::didFailLoadWithError(WebView *, const WebViewError &)
{
    // A failed load clears the flag that the command links set.
    m_locationErrer = false;
    updateWebViewGoForwardOrBackButtonState();
}

void TWKCustemWebViewController::updateWebViewGoForwardOrBackButtonState()
{
    // The tool bar is null until initializedWebViewToolBar runs, so the buttons are refreshed only
    // once it has been built.
    if (m_toolBar)
        m_toolBar->updateHistoryButtons();
}
