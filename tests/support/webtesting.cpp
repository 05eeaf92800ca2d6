#include "support/webtesting.h"

#include "support/performanceprobes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace webtest {

bool waitFor(const std::function<bool()> &pred, int timeoutMs)
{
    return runEventLoop(pred, timeoutMs, 2);
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitForRefusal(const LogCapture &log, int timeoutMs)
{
    return waitFor(
        [&] {
            const QString text = log.text();
            return text.contains(QLatin1String("refused a link from a page outside the service"))
                   || text.contains(QLatin1String("navigation that bypassed the link reader"));
        },
        timeoutMs);
}

QVariant evaluate(WebView *view, const QString &script, int timeoutMs)
{
    // The result may come after the wait gave up: it must not reach this frame then.
    struct Outcome
    {
        bool done = false;
        QVariant result;
    };
    auto outcome = std::make_shared<Outcome>();
    view->evaluateJavaScript(script, [outcome](const QVariant &value) {
        outcome->result = value;
        outcome->done = true;
    });
    waitFor([&] { return outcome->done; }, timeoutMs);
    return outcome->result;
}

bool waitForDocument(WebView *view, int timeoutMs)
{
    return waitFor(
               [&] {
                   return evaluate(view, QStringLiteral("document.readyState"), 1000).toString()
                          == QLatin1String("complete");
               },
               timeoutMs)
           && view->engineView()->focusProxy() != nullptr;
}

bool waitForLoad(WebView *view, int timeoutMs)
{
    bool ended = false;
    bool finished = false;
    const QMetaObject::Connection connection = QObject::connect(view, &WebView::loadEnded, [&](bool ok) {
        ended = true;
        finished = ok;
    });
    // A load the view stopped following without an end (the engine dropped it) ends the wait
    // too: nothing more will come of it. A redirect that the view loads afresh leaves a moment
    // between two loads, hence the grace.
    const qint64 asked = StubServer::nowUs();
    bool sawLoading = view->isLoading();
    bool droppedSilently = false;
    QElapsedTimer idle;
    waitFor(
        [&] {
            if (ended)
                return true;
            if (view->isLoading()) {
                sawLoading = true;
                idle.invalidate();
                return false;
            }
            if (!sawLoading)
                return false;
            if (!idle.isValid())
                idle.start();
            droppedSilently = idle.elapsed() > 2000;
            return droppedSilently;
        },
        timeoutMs);
    QObject::disconnect(connection);
    if (!ended) {
        std::printf("%s: %s\n%s\n", qPrintable(view->url().toString()),
                    droppedSilently ? "the view stopped following its load without an end" : "the load never ended",
                    sharedStub().saw(asked).c_str());
    }
    return ended && (!finished || waitForDocument(view, timeoutMs));
}

bool waitForDrawn(WebView *view, int timeoutMs)
{
    // Frames drawn by this document: after a few, what shows on screen is this page and input
    // reaches it (a grab right after a load may still show the page before, and a tap before
    // the first frame is dropped).
    const QString frames =
        QStringLiteral("(function () {"
                       "  if (window.__twkFrames === undefined) {"
                       "    window.__twkFrames = 0;"
                       "    (function tick() { if (++window.__twkFrames < 3) requestAnimationFrame(tick); })();"
                       "  }"
                       "  return window.__twkFrames;"
                       "})()");
    // A frame of this host must have its own page in place: until then the grab below may still
    // show the box of the page before, and a tap would land on an empty frame.
    const QString framesLoaded =
        QStringLiteral("Array.prototype.every.call(document.querySelectorAll('iframe'), function (f) {"
                       "  try { var d = f.contentDocument; } catch (e) { return true; }"
                       "  if (!d) return true;"
                       "  return d.readyState === 'complete' && d.location.href !== 'about:blank';"
                       "})");
    return waitFor(
        [&] { return evaluate(view, framesLoaded, 1000).toBool() && evaluate(view, frames, 1000).toInt() >= 3; },
        timeoutMs);
}

bool waitForTapBox(WebView *view, int timeoutMs)
{
    // The box is drawn in the accent colour.
    return waitForDrawn(view, timeoutMs)
           && waitFor(
               [&] {
                   const QImage image = view->engineView()->grab().toImage();
                   const QColor colour = image.pixelColor(QPoint(10, 10) * image.devicePixelRatio());
                   return qAbs(colour.red() - 0xea) < 8 && qAbs(colour.green() - 0x27) < 8
                          && qAbs(colour.blue() - 0x60) < 8;
               },
               timeoutMs);
}

void tap(WebView *view, QPoint point)
{
    QWidget *target = view->engineView()->focusProxy();
    QTest::mouseMove(target, point);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
}

} // namespace webtest
