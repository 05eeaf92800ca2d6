#include "tasks/scrolledwebpage.h"

#include "foundation/screenkit/web/webview.h"

#include <QPointer>

namespace {

// The document's own height, not the view's: scrollHeight of the body grows with the content,
// the element's never drops below the view.
const QString kHeightScript = QStringLiteral(
    "(function(){var b=document.body;return b?Math.ceil(Math.max(b.scrollHeight,b.offsetHeight)):0;})()");

} // namespace

void measurePageHeight(WebView *webView, std::function<void(int height)> apply)
{
    QPointer<WebView> view(webView);
    webView->evaluateJavaScript(kHeightScript, [view, apply = std::move(apply)](const QVariant &result) {
        bool ok = false;
        const int height = result.toInt(&ok);
        if (view && ok && height > 0)
            apply(height);
    });
}

void followPageHeight(WebView *webView, std::function<void(int height)> apply)
{
    QObject::connect(webView, &WebView::loadEnded, webView, [webView, apply](bool finished) {
        if (finished)
            measurePageHeight(webView, apply);
    });
    QObject::connect(webView, &WebView::contentsSizeChanged, webView,
                     [webView, apply](const QSize &) { measurePageHeight(webView, apply); });
}
