/*
 * Shows the message centre on the web page screen: navigation requests pass the base screen's
 * filter first, then main-frame ones feed the reload bookkeeping, whose verdict is acted on when a
 * load finishes. The back button walks the page's history before leaving, and leaving asks for a
 * fresh unread count.
 */
#include "me/mymessageviewcontroller.h"

#include "account/userinfo.h"
#include "foundation/util/operatorcenter.h"
#include "me/logging.h"

#include <QUrl>

MyMessageViewController::MyMessageViewController(const QString &title, int leftButtonType, const QString &url,
                                                 bool scrollEnabled, bool needToolBar, quint64 cachePolicy,
                                                 QWidget *parent)
    : TWKCustemWebViewController(title, leftButtonType, url, scrollEnabled, needToolBar, cachePolicy, parent)
{
    setObjectName(QStringLiteral("myMessage"));
    setTitle(title);
}

MyMessageViewController::~MyMessageViewController() = default;

bool MyMessageViewController::isSameAddress(const QString &address, const QString &listAddress)
{
    const auto normal = [](const QString &text) {
        // Both sides are rewritten in one percent-encoded spelling before comparing, so
        // differences in how escapes are written drop out; a text QUrl finds invalid is compared
        // unchanged.
        const QUrl url(text);
        return url.isValid() ? url.toString(QUrl::FullyEncoded) : text;
    };
    return OperatorCenter::shareInstance()->isCurrentStringA(normal(address), normal(listAddress));
}

bool MyMessageViewController::shouldStartLoad(WebView *webView, const QString &rawText,
                                              WebView::NavigationType navigationType, bool isMainFrame)
{
    // The web page screen's own links (QQ chat, error text, the QQ group page) never load.
    if (!TWKCustemWebViewController::shouldStartLoad(webView, rawText, navigationType, isMainFrame))
        return false;
    // A frame inside the page does not replace the list.
    if (isMainFrame)
        m_bookkeeping.willLoad(isSameAddress(rawText, urlStr()));
    return true;
}

void MyMessageViewController::webViewDidFinishLoad(WebView *webView)
{
    TWKCustemWebViewController::webViewDidFinishLoad(webView);
    // didFinishLoad has already reset both flags, so if the reload passes through shouldStartLoad
    // it counts as the list's first load and schedules no further reload.
    if (!m_bookkeeping.didFinishLoad() || !mainWeb())
        return;
    ++m_reloads;
    qCDebug(lcMessages) << "the message list is shown again: reloading it";
    mainWeb()->reload();
}

void MyMessageViewController::leftButtonTapped()
{
    if (mainWeb() && mainWeb()->canGoBack()) {
        mainWeb()->goBack();
        return;
    }
    // Reached only once the page has no history left, on the way out of the screen.
    UserInfo::shareInstance()->getMessageCount();
    backToPreView();
}
