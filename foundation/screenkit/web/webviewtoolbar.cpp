/*
 * Builds the web pages' tool bar, a white strip with a hairline on top and three square image
 * buttons, and wires those buttons to one web view. followWebView connects each button's click to
 * a WebView action through a guarded pointer, so a tap after the view is destroyed does nothing.
 * Back and forward are enabled from the view's history, which is read again after every tap and
 * every loadEnded.
 */
#include "foundation/screenkit/web/webviewtoolbar.h"

#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/web/webview.h"

#include <QPainter>

namespace {

// The phone dims a disabled button's image.
QPixmap dimmed(const QPixmap &image)
{
    QPixmap result(image.size());
    // Keeping the source's device pixel ratio makes the dimmed copy draw at the same logical size
    // on high-density screens.
    result.setDevicePixelRatio(image.devicePixelRatio());
    // A new QPixmap's pixels are undefined, so it starts transparent before the faded image is
    // painted over it.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(0.35);
    painter.drawPixmap(0, 0, image);
    return result;
}

StateButton *toolButton(const QString &imageName, int x, const QString &name, QWidget *parent)
{
    auto *button = new StateButton(parent);
    button->setObjectName(name);
    const QPixmap image = bundleImage(imageName);
    button->setBackgroundImage(image);
    // A missing image leaves the button with no disabled variant rather than a dimmed empty one.
    if (!image.isNull())
        button->setBackgroundImage(dimmed(image), StateButton::State::Disabled);
    button->setGeometry(x, 0, WebViewToolBar::kHeight, WebViewToolBar::kHeight);
    return button;
}

} // namespace

WebViewToolBar::WebViewToolBar(int y, int width, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("webToolBar"));
    setGeometry(0, y, width, kHeight);
    fillBackground(this, Qt::white);

    auto *line = new QWidget(this);
    line->setGeometry(0, 0, width, 1);
    fillBackground(line, Palette::Hairline);

    m_back = toolButton(QStringLiteral("ios7_webview_btn_backlink"), 10, QStringLiteral("webToolBarBack"), this);
    m_forward = toolButton(QStringLiteral("ios7_webview_btn_nextlink"), 64, QStringLiteral("webToolBarForward"), this);
    // The reload button sits 54 points in from the right edge: at a width of 375 it starts at x
    // 321 and its 44 points end at 365.
    m_reload =
        toolButton(QStringLiteral("ios7_webview_btn_reloadlink"), width - 54, QStringLiteral("webToolBarReload"), this);
}

void WebViewToolBar::followWebView(WebView *webView)
{
    m_webView = webView;
    // Turns a WebView member function into a click slot; the QPointer check turns a tap on a
    // destroyed view into a plain refresh.
    const auto act = [this](void (WebView::*action)()) {
        return [this, action] {
            if (m_webView)
                (m_webView.data()->*action)();
            updateHistoryButtons();
        };
    };
    connect(m_back, &StateButton::clicked, this, act(&WebView::goBack));
    connect(m_forward, &StateButton::clicked, this, act(&WebView::goForward));
    connect(m_reload, &StateButton::clicked, this, act(&WebView::reload));
    // With a null view the clicks stay connected but do nothing, and no load can refresh the
    // buttons.
    if (webView)
        connect(webView, &WebView::loadEnded, this, &WebViewToolBar::updateHistoryButtons);
    updateHistoryButtons();
}

void WebViewToolBar::updateHistoryButtons()
{
    if (!m_webView)
        return;
    m_back->setEnabled(m_webView->canGoBack());
    m_forward->setEnabled(m_webView->canGoForward());
}
