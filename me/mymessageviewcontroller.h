#pragma once

#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"

// When the message list loads again. The list's first load counts once; every later arrival at
// the list's own address inside the page (a link or a redirect back to it) is followed, once
// that load has finished, by exactly one fresh reload, so read messages drop out of the list.
struct MessageReloadBookkeeping
{
    // The list's own address has not been loaded since the last reload.
    bool firstIn = true;
    // Reload once the current load finishes.
    bool shouldReload = false;

    // A main-frame address is about to load; same: it is the list's own address.
    void willLoad(bool same)
    {
        if (same && firstIn)
            firstIn = false;
        else
            shouldReload = same;
    }
    // A load finished; true when the list is to be reloaded now.
    bool didFinishLoad()
    {
        if (!shouldReload)
            return false;
        shouldReload = false;
        firstIn = true;
        return true;
    }
};

// The message centre: the service's signed message list in the web page screen. Leaving it
// refreshes the unread count (and with it the "我" tab's badge); the back button first walks
// back through the page's own history.
class MyMessageViewController final : public TWKCustemWebViewController
{
    Q_OBJECT

public:
    MyMessageViewController(const QString &title, int leftButtonType, const QString &url, bool scrollEnabled,
                            bool needToolBar, quint64 cachePolicy, QWidget *parent = nullptr);
    ~MyMessageViewController() override;

    const MessageReloadBookkeeping &bookkeeping() const { return m_bookkeeping; }
    bool firstIn() const { return m_bookkeeping.firstIn; }
    bool shouldReload() const { return m_bookkeeping.shouldReload; }
    // How many times the list was reloaded by the bookkeeping.
    int reloadCount() const { return m_reloads; }

    // Whether an address is the list's own (ignoring case and how its escapes are written).
    static bool isSameAddress(const QString &address, const QString &listAddress);

    bool shouldStartLoad(WebView *webView, const QString &rawText, WebView::NavigationType navigationType,
                         bool isMainFrame) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void leftButtonTapped() override;

private:
    MessageReloadBookkeeping m_bookkeeping;
    int m_reloads = 0;
};
