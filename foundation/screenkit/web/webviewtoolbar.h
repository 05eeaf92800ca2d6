#pragma once

#include <QPointer>
#include <QWidget>

class StateButton;
class WebView;

// The web pages' tool bar: white, 44 points high, a hairline along its top and three 44 x 44
// buttons: back at x 10, forward at x 64, reload 54 points from the right edge.
// Object names for tests: "webToolBar", "webToolBarBack", "webToolBarForward", "webToolBarReload".
class WebViewToolBar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 44;

    // Spans the given width at y; the line sits in the bar's top point.
    WebViewToolBar(int y, int width, QWidget *parent);

    // The buttons go back, forward and reload in the web view; back and forward are enabled by
    // its history, refreshed after each tap and each load.
    void followWebView(WebView *webView);
    void updateHistoryButtons();

    StateButton *backButton() const { return m_back; }
    StateButton *forwardButton() const { return m_forward; }
    StateButton *reloadButton() const { return m_reload; }

private:
    QPointer<WebView> m_webView;
    StateButton *m_back = nullptr;
    StateButton *m_forward = nullptr;
    StateButton *m_reload = nullptr;
};
